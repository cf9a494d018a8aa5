/*
 * Implements PEMB::wget. It checks that the root directory's "wget" file and the file WGETRC names
 * both exist, screens the address, and derives the fetched directory from it. It then runs the
 * program by absolute path and confirms that the fetched directory resolves below "crawl". The
 * helpers are called in that order inside wget, and runToCompletion is the only place a process is
 * started. Each refusal goes through report before -1 is returned.
 */
#include "Extractor/src/dvmDocumentProcessor/Wget.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CMessage.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"

// Handed to posix_spawn so the child inherits this process's environment, WGETRC included.
extern char** environ;

namespace PEMB {

namespace {

const int kEnvironmentNotDefined = 1287;
const int kFileNotFound = 1288;
const int kWgetFailed = 1291;
const char kScheme[] = "http://";
const char kProgram[] = "wget";
const char kCrawl[] = "crawl";

// Does nothing without a callback; otherwise the message text is the catalogue text for the id
// followed by the detail.
void report(ICallback* callback, int id, const std::string& detail) {
  if (callback == nullptr) return;
  callback->reportMessage(
      CMessage(id, CMessage::MSG_INFORMATION, messageText(id) + detail, "windows-1252"));
}

bool isRegularFile(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Decodes %2e / %2E into '.' so that encoded dots count as dots.
std::string decodedDots(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two bytes after the '%': "a%2e" gives "a.", while a trailing "%2" is copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && text[i + 1] == '2' &&
        (text[i + 2] == 'e' || text[i + 2] == 'E')) {
      out += '.';
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The part of an address after "http://" must not climb out of "crawl" nor
// smuggle bytes into a path.
bool isSafeAddressRest(const std::string& rest) {
  for (unsigned char c : rest) {
    // Checked on the raw bytes, before any decoding.
    if (c < 0x20 || c == 0x7F || c == '\\') return false;
  }
  const std::string path = decodedDots(rest);
  size_t start = 0;
  // Walks the '/'-separated segments up to the first '?' or '#', so a ".." inside a query does not
  // count: "h/a/%2E%2E/b" decodes to "h/a/../b" and fails, while "h/x?y=../z" passes.
  while (start <= path.size()) {
    size_t end = path.find_first_of("/?#", start);
    if (end == std::string::npos) end = path.size();
    if (end - start == 2 && path.compare(start, 2, "..") == 0) return false;
    if (end == path.size() || path[end] != '/') break;
    start = end + 1;
  }
  return true;
}

std::string realPath(const std::string& path) {
  char resolved[PATH_MAX];
  // Empty when the path cannot be resolved; otherwise links and "."/".." are resolved away, which
  // the containment test at the end of wget relies on.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

// Runs `program` with `argument` in `directory`; true when it exits with 0
// within the time limit. A run past the limit is killed and reaped.
bool runToCompletion(const std::string& program, const std::string& argument,
                     const std::string& directory, int timeLimitSeconds) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return false;
  // Sets only the child's working directory; the calling process keeps its own.
  bool ok = posix_spawn_file_actions_addchdir_np(&actions, directory.c_str()) == 0;
  pid_t child = -1;
  if (ok) {
    std::string name = kProgram;
    std::string address = argument;
    // posix_spawn takes non-const char pointers, so argv points into local copies rather than into
    // the constants.
    char* argv[] = {&name[0], &address[0], nullptr};
    ok = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ) == 0;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return false;

  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(std::max(timeLimitSeconds, 0));
  int status = 0;
  for (;;) {
    // Polls every 20 ms: waitpid answers 0 while the child runs, and -1 with EINTR when
    // interrupted, which just retries.
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done == -1 && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child, SIGKILL);
      // Reaps the killed child so no zombie is left; EINTR retries the wait.
      while (::waitpid(child, &status, 0) == -1 && errno == EINTR) {
      }
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Only a normal exit with status 0 counts; a death by signal does not.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int wget(const std::string& address, const std::string& rootDirectory,
         std::string& fetchedDirectory, ICallback* callback, int timeLimitSeconds) {
  int result = 0;
  const std::string program = rootDirectory + "/" + kProgram;
  // A missing program is only noted here, so WGETRC is still checked and one call can report both
  // problems before answering -1.
  if (!isRegularFile(program)) {
    report(callback, kFileNotFound,
           std::string(" : Wget executable file doesn't exist (") + kProgram + ")");
    result = -1;
  }
  const char* configuration = std::getenv("WGETRC");
  if (configuration == nullptr) {
    report(callback, kEnvironmentNotDefined, " (WGETRC)");
    return -1;
  }
  if (result != 0) return result;
  if (!isRegularFile(configuration)) {
    report(callback, kFileNotFound,
           std::string(" : Wget configuration file (") + configuration + ")");
    return -1;
  }

  const size_t schemeLength = sizeof kScheme - 1;
  std::string rest = address.size() > schemeLength ? address.substr(schemeLength) : "";
  const std::string failure = " : Can't get URL: " + address;
  if (!xt::StringUtil::startsWithIgnoringCase(address, kScheme) || !isSafeAddressRest(rest)) {
    report(callback, kWgetFailed, failure);
    return -1;
  }
  const size_t lastSlash = rest.rfind('/');
  if (lastSlash != std::string::npos) rest.erase(lastSlash);
  fetchedDirectory = rootDirectory + "/" + kCrawl + "/" + rest;

  // The file that was checked, by absolute path: no search path decides.
  const std::string absoluteRoot = realPath(rootDirectory);
  // A root that cannot be resolved means nothing is run and the fetch is refused.
  const std::string absoluteProgram = absoluteRoot.empty() ? "" : absoluteRoot + "/" + kProgram;
  if (absoluteProgram.empty() ||
      !runToCompletion(absoluteProgram, address, rootDirectory, timeLimitSeconds)) {
    report(callback, kWgetFailed, failure);
    return -1;
  }
  const std::string crawl = realPath(rootDirectory + "/" + kCrawl);
  const std::string fetched = realPath(fetchedDirectory);
  // The fetched directory must exist and resolve strictly below crawl: with crawl at "/r/crawl",
  // "/r/crawl/host" passes, while "/r/crawl" itself or "/r/crawlx" fail.
  if (crawl.empty() || fetched.size() <= crawl.size() + 1 ||
      fetched.compare(0, crawl.size() + 1, crawl + "/") != 0) {
    report(callback, kWgetFailed, failure);
    return -1;
  }
  return 0;
}

}  // namespace PEMB

#include "platform/launcher/LinuxLaunchPlatform.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "common/CallerSignals.h"
#include "platform/launcher/PropertyList.h"
#include "platform/launcher/StringsTable.h"

extern char** environ;

namespace morvb {

namespace {

// Texts the launcher needs when the bundle brings none.
const std::map<std::string, std::string>& BuiltInTexts() {
  static const std::map<std::string, std::string> texts = {
      {"MainClassNameRequired",
       "The application cannot start: its Info.plist names no main class (JVMMainClassName)."},
  };
  return texts;
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return path.substr(0, slash);
}

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return bytes.str();
}

void Complain(const std::string& line) {
  std::fprintf(stderr, "morvbLauncher: %s\n", line.c_str());
}

// Puts back a signal's action when the wait is over.
class IgnoredSignal {
 public:
  explicit IgnoredSignal(int signal) : signal_(signal) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    saved_ = sigaction(signal_, &ignore, &previous_) == 0;
  }
  ~IgnoredSignal() {
    if (saved_) sigaction(signal_, &previous_, nullptr);
  }
  IgnoredSignal(const IgnoredSignal&) = delete;
  IgnoredSignal& operator=(const IgnoredSignal&) = delete;

 private:
  int signal_;
  bool saved_ = false;
  struct sigaction previous_ {};
};

// The child a stop request is passed on to while the launcher waits; 0 when
// none runs.
volatile sig_atomic_t g_child = 0;

// A request to stop (SIGTERM, SIGHUP, SIGINT from a process) goes to the child,
// whose end the launcher still waits for and reports. An interrupt from the
// terminal has reached the child already, with its whole process group.
void PassOn(int signal, siginfo_t* info, void*) {
  const pid_t child = g_child;
  if (child <= 0 || (signal == SIGINT && info->si_code == SI_KERNEL)) return;
  const int saved = errno;
  kill(child, signal);
  errno = saved;
}

constexpr int kPassedOn[] = {SIGTERM, SIGHUP, SIGINT};

sigset_t PassedOnSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kPassedOn) sigaddset(&set, signal);
  return set;
}

// For its lifetime, the requests to stop are held back (until Release) and
// then passed on to the child named by Release; the actions before are put
// back at its end. A request the launcher was started with ignored stays
// ignored, for the child too.
class StopRelay {
 public:
  StopRelay() {
    const sigset_t held = PassedOnSet();
    masked_ = sigprocmask(SIG_BLOCK, &held, &mask_) == 0;
    struct sigaction relay {};
    relay.sa_sigaction = PassOn;
    relay.sa_flags = SA_SIGINFO;
    relay.sa_mask = held;
    for (size_t i = 0; i < std::size(kPassedOn); ++i) {
      saved_[i] = PEMB::CatchUnlessIgnored(kPassedOn[i], relay, &previous_[i]);
    }
  }
  ~StopRelay() {
    // Held back first: a request that comes once the child is gone takes the
    // launcher's own action, not the relay's.
    const sigset_t held = PassedOnSet();
    sigprocmask(SIG_BLOCK, &held, nullptr);
    g_child = 0;
    for (size_t i = 0; i < std::size(kPassedOn); ++i) {
      if (saved_[i]) sigaction(kPassedOn[i], &previous_[i], nullptr);
    }
    if (masked_) sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  StopRelay(const StopRelay&) = delete;
  StopRelay& operator=(const StopRelay&) = delete;

  // The mask the launcher had, which the child starts with.
  const sigset_t& mask() const { return mask_; }
  // The requests passed on, which the child takes with their default action.
  sigset_t relayed() const {
    sigset_t set;
    sigemptyset(&set);
    for (size_t i = 0; i < std::size(kPassedOn); ++i) {
      if (saved_[i]) sigaddset(&set, kPassedOn[i]);
    }
    return set;
  }
  // Passes on to `child` what came meanwhile and what comes from now on.
  void Release(pid_t child) {
    g_child = child;
    if (masked_) sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }

 private:
  bool masked_ = false;
  sigset_t mask_{};
  bool saved_[std::size(kPassedOn)] = {};
  struct sigaction previous_[std::size(kPassedOn)]{};
};

}  // namespace

std::string OwnExecutablePath() {
  char buffer[PATH_MAX + 1];
  const ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
  if (length <= 0) return std::string();
  return std::string(buffer, static_cast<size_t>(length));
}

std::string BundleOfExecutable(const std::string& executable) {
  std::string path = executable;
  if (char* resolved = realpath(executable.c_str(), nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  for (int level = 0; level < 3; ++level) path = Parent(path);
  return path;
}

std::string CurrentLocaleName() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  const char* selected = std::setlocale(LC_CTYPE, "");
  const std::string name = selected != nullptr ? selected : "C";
  std::setlocale(LC_CTYPE, saved.c_str());
  return name;
}

std::optional<std::vector<std::string>> ListDirectory(const std::string& path) {
  DIR* directory = opendir(path.c_str());
  if (directory == nullptr) return std::nullopt;
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(directory)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  const bool failed = errno != 0;
  closedir(directory);
  if (failed) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> ReadUtf8File(const std::string& path) {
  std::optional<std::string> bytes = ReadFile(path);
  if (!bytes || bytes->size() > static_cast<size_t>(INT32_MAX)) return std::nullopt;
  const std::string& text = *bytes;
  // Measuring the UTF-16 form checks every sequence without converting.
  UErrorCode status = U_ZERO_ERROR;
  int32_t units = 0;
  u_strFromUTF8(nullptr, 0, &units, text.data(), static_cast<int32_t>(text.size()), &status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  return bytes;
}

ChildEnd SpawnAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment) {
  std::vector<std::string> variables;
  variables.reserve(environment.size());
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  ChildEnd end;
  posix_spawnattr_t attributes;
  if (const int error = posix_spawnattr_init(&attributes); error != 0) {
    end.failure = std::strerror(error);
    return end;
  }
  StopRelay relay;
  sigset_t defaults = relay.relayed();
  if (!PEMB::SignalIgnored(SIGQUIT)) sigaddset(&defaults, SIGQUIT);
  const IgnoredSignal quit(SIGQUIT);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &relay.mask());
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid = -1;
  const int error =
      posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  if (error != 0) {
    end.failure = std::strerror(error);
    return end;
  }
  end.started = true;
  relay.Release(pid);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited == -1 && errno == EINTR);
  if (waited == -1) {
    // Someone else reaped it; its end is unknown.
    end.code = 1;
  } else if (WIFSIGNALED(status)) {
    end.signalled = true;
    end.code = WTERMSIG(status);
  } else {
    end.code = WEXITSTATUS(status);
  }
  return end;
}

LinuxLaunchPlatform::LinuxLaunchPlatform(const std::string& executable)
    : bundle_(BundleOfExecutable(executable)) {}

InfoDictionary LinuxLaunchPlatform::infoDictionary() {
  const std::string path = bundle_ + "/Contents/Info.plist";
  InfoDictionary dictionary;
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 && errno == ENOENT) return dictionary;
  const std::optional<std::string> text = ReadFile(path);
  std::string error = "cannot be read";
  if (!text || !ParsePropertyList(*text, dictionary, error)) {
    Complain(path + ": " + error);
    dictionary.clear();
  }
  return dictionary;
}

std::string LinuxLaunchPlatform::localizedString(const std::string& key) {
  if (!strings_) {
    strings_.emplace();
    const std::string path = bundle_ + "/Contents/Resources/en.lproj/Localizable.strings";
    if (const std::optional<std::string> text = ReadFile(path)) {
      std::string error;
      if (!ParseStringsTable(*text, *strings_, error)) Complain(path + ": " + error);
    }
  }
  if (const auto found = strings_->find(key); found != strings_->end()) return found->second;
  if (const auto found = BuiltInTexts().find(key); found != BuiltInTexts().end()) {
    return found->second;
  }
  return key;
}

std::string LinuxLaunchPlatform::homeDirectory() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr) {
    return found->pw_dir;
  }
  return "/";
}

Environment LinuxLaunchPlatform::environment() {
  Environment variables;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    // The first of two equal names is the one getenv sees.
    variables.emplace(std::string(*entry, static_cast<size_t>(equals - *entry)),
                      std::string(equals + 1));
  }
  return variables;
}

void LinuxLaunchPlatform::alert(const std::string& message) { Complain(message); }

bool LinuxLaunchPlatform::changeDirectory(const std::string& path) {
  return chdir(path.c_str()) == 0;
}

}  // namespace morvb

// serve-feeds: serves the feed files of a folder on 127.0.0.1 for the web-feed
// node's example, and optionally runs one command while it does.
//
//   serve-feeds FOLDER URLS_FILE [COMMAND [ARGUMENTS...]]
//
// Every regular file of FOLDER (not its subfolders) whose name ends in
// ".rss", ".rdf" or ".atom" is served at "/" + its name on an ephemeral port.
// URLS_FILE receives their addresses, one a line in name order: the node's
// "urls" value, which a parameters file takes with the line "urls<URLS_FILE".
// With a COMMAND, the command runs (searched along PATH) while the feeds are
// served, the server stops when it ends, and serve-feeds exits with its exit
// status (128 + the signal when a signal ended it). Without one, the feeds are
// served until standard input ends. The last line on standard error counts
// the requests served: "serve-feeds: N requests".
//
// Exit status beside the command's: 2 bad usage, a folder without feeds or a
// URLS_FILE that cannot be written; 125 a command that cannot be started.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "testsupport/LocalHttpServer.h"
#include "testsupport/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: serve-feeds FOLDER URLS_FILE [COMMAND [ARGUMENTS...]]\n"
    "Serves the .rss, .rdf and .atom files of FOLDER on 127.0.0.1, writes their addresses\n"
    "to URLS_FILE (one a line), and runs COMMAND while it serves (without one: until\n"
    "standard input ends).\n";

const char* ContentType(const std::string& extension) {
  if (extension == ".atom") return "application/atom+xml";
  if (extension == ".rdf") return "application/rdf+xml";
  return "application/rss+xml";
}

// The feed files of `folder`, by name.
std::vector<fs::path> Feeds(const fs::path& folder) {
  std::vector<fs::path> feeds;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() &&
        (extension == ".rss" || extension == ".rdf" || extension == ".atom")) {
      feeds.push_back(entry.path());
    }
  }
  std::sort(feeds.begin(), feeds.end());
  return feeds;
}

// Runs argv[0..] and waits for it; its exit status as a shell gives it.
int Run(char** argv) {
  pid_t child = 0;
  const int spawned = ::posix_spawnp(&child, argv[0], nullptr, nullptr, argv, environ);
  if (spawned != 0) {
    std::fprintf(stderr, "serve-feeds: cannot run %s: %s\n", argv[0], std::strerror(spawned));
    return 125;
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return 125;
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::vector<fs::path> feeds = Feeds(argv[1]);
  if (feeds.empty()) {
    std::fprintf(stderr, "serve-feeds: no .rss, .rdf or .atom file in %s\n", argv[1]);
    return 2;
  }
  pemb_test::LocalHttpServer server;
  if (server.port() == 0) return 2;
  std::string urls;
  for (const fs::path& feed : feeds) {
    const std::string path = "/" + feed.filename().string();
    server.serve(path, pemb_test::ReadWholeFile(feed.string()),
                 ContentType(feed.extension().string()));
    urls += server.url(path) + "\n";
  }
  std::ofstream(argv[2], std::ios::binary) << urls;
  if (pemb_test::ReadWholeFile(argv[2]) != urls) {
    std::fprintf(stderr, "serve-feeds: cannot write %s\n", argv[2]);
    return 2;
  }

  int status = 0;
  if (argc > 3) {
    status = Run(argv + 3);
  } else {
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
  }
  server.stop();
  std::fprintf(stderr, "serve-feeds: %zu requests\n", server.requests().size());
  return status;
}

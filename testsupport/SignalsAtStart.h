// For tests of how a program treats the signals its caller set: a command
// prefix that starts a program with chosen requests to stop ignored, as
// nohup (SIGHUP) or a shell's background job (SIGINT, SIGQUIT) does, and the
// signals a running process ignores.
//
// Thread-safety: no shared state.
#ifndef PEMB_TESTSUPPORT_SIGNALSATSTART_H_
#define PEMB_TESTSUPPORT_SIGNALSATSTART_H_

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace pemb_test {

// Words for a shell command line that run the program after them with
// `ignored` ignored and the other requests to stop (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM) at their default, whatever this process has; for example
// "env --default-signal=1,2,3,15 --ignore-signal=1 ".
inline std::string StartIgnoring(const std::vector<int>& ignored) {
  std::string words = "env --default-signal=";
  const char* comma = "";
  for (const int number : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    words += comma + std::to_string(number);
    comma = ",";
  }
  comma = " --ignore-signal=";
  for (const int number : ignored) {
    words += comma + std::to_string(number);
    comma = ",";
  }
  return words + " ";
}

// Those of `numbers` that process `pid` ignores, in the order given (from
// its /proc status); none when that cannot be read.
inline std::vector<int> IgnoredOf(pid_t pid, std::initializer_list<int> numbers) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::uint64_t mask = 0;
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, 7, "SigIgn:") == 0) mask = std::stoull(line.substr(7), nullptr, 16);
  }
  std::vector<int> ignored;
  for (const int number : numbers) {
    if (number >= 1 && number <= 64 && (mask >> (number - 1) & 1) != 0) ignored.push_back(number);
  }
  return ignored;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_SIGNALSATSTART_H_

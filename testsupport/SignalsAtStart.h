// For tests of how a program treats the signals its caller set: a command
// prefix that starts a program with chosen requests to stop ignored, as
// nohup (SIGHUP) or a shell's background job (SIGINT, SIGQUIT) does, the
// same for a child forked by the test, the handler a signal has here, and
// the signals a running process ignores. A test that sends a program a
// request to stop starts it through these, so that it runs the same under
// nohup or in the background.
//
// Thread-safety: no shared state.
#ifndef PEMB_TESTSUPPORT_SIGNALSATSTART_H_
#define PEMB_TESTSUPPORT_SIGNALSATSTART_H_

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/ProcStatus.h"

namespace pemb_test {

inline constexpr int kStopSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// Words for a shell command line that run the program after them with
// `ignored` ignored and the other requests to stop (kStopSignals) at their
// default, whatever this process has; for example
// "env --default-signal=1,2,3,15 --ignore-signal=1 ".
inline std::string StartIgnoring(const std::vector<int>& ignored) {
  std::string words = "env --default-signal=";
  const char* comma = "";
  for (const int number : kStopSignals) {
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

// Puts the requests to stop at their default, in a child of the test
// between fork and exec (async-signal-safe).
inline void StopSignalsAtDefault() {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const int number : kStopSignals) ::sigaction(number, &fallback, nullptr);
}

using SignalHandler = void (*)(int);

// Gives this process's signals the handlers given (SIG_IGN, SIG_DFL or a
// function), or `ignored` SIG_IGN and `defaulted` SIG_DFL, while the object
// lives and puts their actions back at its end: for a test whose own process
// stands for a program started so.
class ScopedSignalActions {
 public:
  explicit ScopedSignalActions(const std::vector<std::pair<int, SignalHandler>>& handlers) {
    for (const auto& [number, handler] : handlers) Set(number, handler);
  }
  ScopedSignalActions(const std::vector<int>& ignored, const std::vector<int>& defaulted) {
    for (const int number : ignored) Set(number, SIG_IGN);
    for (const int number : defaulted) Set(number, SIG_DFL);
  }
  ~ScopedSignalActions() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      ::sigaction(it->first, &it->second, nullptr);
    }
  }
  ScopedSignalActions(const ScopedSignalActions&) = delete;
  ScopedSignalActions& operator=(const ScopedSignalActions&) = delete;

 private:
  void Set(int number, SignalHandler handler) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    struct sigaction before {};
    if (::sigaction(number, &action, &before) == 0) saved_.emplace_back(number, before);
  }

  std::vector<std::pair<int, struct sigaction>> saved_;
};

// The handler signal `number` has now in this process (SIG_DFL, SIG_IGN or
// a function); null for a three-argument handler or one that cannot be read.
inline SignalHandler HandlerOf(int number) {
  struct sigaction now {};
  if (::sigaction(number, nullptr, &now) != 0 || (now.sa_flags & SA_SIGINFO) != 0) return nullptr;
  return now.sa_handler;
}

// Those of `numbers` that process `pid` ignores, in the order given (from
// its /proc status); none when that cannot be read.
inline std::vector<int> IgnoredOf(pid_t pid, std::initializer_list<int> numbers) {
  const std::string field = ProcStatusLine(pid, "SigIgn:");
  const std::uint64_t mask = field.empty() ? 0 : std::stoull(field, nullptr, 16);
  std::vector<int> ignored;
  for (const int number : numbers) {
    if (number >= 1 && number <= 64 && (mask >> (number - 1) & 1) != 0) ignored.push_back(number);
  }
  return ignored;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_SIGNALSATSTART_H_

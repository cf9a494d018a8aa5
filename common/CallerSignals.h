// Signals as the caller of a process set them. A signal that is ignored when
// the process starts (nohup ignores SIGHUP, a shell's background job SIGINT
// and SIGQUIT) stays ignored: it gets no handler, is not passed on, and the
// process's children inherit it ignored. Only a signal left at its default
// is caught.
//
// Thread-safety: dispositions belong to the process; call these while no
// other thread changes them. Errors: a signal whose disposition cannot be
// set counts as not caught.
#ifndef PEMB_COMMON_CALLERSIGNALS_H_
#define PEMB_COMMON_CALLERSIGNALS_H_

#include <signal.h>

namespace PEMB {

// Whether `number` is ignored now.
inline bool SignalIgnored(int number) {
  struct sigaction current;
  return ::sigaction(number, nullptr, &current) == 0 && (current.sa_flags & SA_SIGINFO) == 0 &&
         current.sa_handler == SIG_IGN;
}

// Gives `number` the action `action` unless it is ignored; true when it got
// it. `previous`, when given, receives the action before.
inline bool CatchUnlessIgnored(int number, const struct sigaction& action,
                               struct sigaction* previous = nullptr) {
  return !SignalIgnored(number) && ::sigaction(number, &action, previous) == 0;
}

}  // namespace PEMB

#endif  // PEMB_COMMON_CALLERSIGNALS_H_

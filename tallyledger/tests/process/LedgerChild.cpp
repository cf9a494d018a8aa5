// The helper program the crash and concurrency tests start: one or more
// session-store operations on the root <dir>/Session/, with an optional
// fault first. Every result is one line on standard output, written at once
// (no buffering), so a parent reads all that happened before a kill; what the
// library itself prints there goes to standard error.
//
//   tallyledger_child <dir> [--kill-at STEP] [--hold-at STEP] [--fsize BYTES] OP...
//
// --kill-at: the process dies by SIGKILL when a procedure reaches STEP.
// --hold-at: at STEP (the table locked) it writes "held STEP" and waits for a
//   byte or the end of its input before going on.
// --fsize: RLIMIT_FSIZE of BYTES with SIGXFSZ ignored, so an over-long write
//   is cut short or refused (EFBIG), whoever runs the program.
//
// OP: "create DESC" ("created ID"), "update ID STATUS" ("updated ID"),
// "delete ID" ("deleted ID"), "delete-nonpersistent" ("deleted"); "churn TAG
// SEED": creates, updates and deletes sessions until killed, announcing each
// step before ("begin-...") and after; "work TAG ROUNDS": waits for a line on
// its input, then runs RunLedgerWork.
// A PEMB::CException ends the program with "error CODE MESSAGE".
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "common/CException.h"
#include "tallyledger/src/FaultPoint.h"
#include "tallyledger/src/TallyLedger.h"
#include "tallyledger/tests/process/LedgerWork.h"

namespace {

// The pipe to the parent; the library's own lines on standard output (a
// directory name already taken, ...) go with its standard error instead.
int g_report = 1;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(g_report, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) std::_Exit(4);
    done += static_cast<size_t>(n);
  }
}

// Blocks until a byte or the end of the input.
void AwaitInput() {
  char byte;
  while (::read(0, &byte, 1) < 0 && errno == EINTR) {
  }
}

// Reads the input up to a line end.
void AwaitLine() {
  char byte;
  for (;;) {
    const ssize_t n = ::read(0, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == '\n') return;
  }
}

void HoldHere(PEMB::LedgerStep step) {
  Say(std::string("held ") + PEMB::LedgerStepName(step));
  AwaitInput();
}

[[noreturn]] void Usage(const std::string& why) {
  Say("usage " + why);
  std::_Exit(2);
}

PEMB::LedgerStep Step(const std::string& name) {
  PEMB::LedgerStep step;
  if (!PEMB::LedgerStepFromName(name, &step)) Usage("unknown step " + name);
  return step;
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Until killed: keeps two to five live sessions of user "churn", creating,
// updating and deleting at random.
void Churn(const std::string& tag, unsigned seed) {
  std::deque<std::string> live;
  std::vector<PEMB::IDSession*> sessions = PEMB::GetAllSessions(std::string("churn"));
  for (PEMB::IDSession* s : sessions) {
    // A record whose directory is gone (a kill between deleting it and
    // rewriting the table) cannot be removed; leave it be.
    if (DirectoryExists(s->GetTempStoragePath())) live.push_back(s->GetSessionID());
  }
  PEMB::FreeSessionTable(sessions);
  Say("ready");
  std::mt19937 random(seed);
  for (int n = 0; n < 100000; ++n) {
    // Half the steps update: a deletion takes longest, so would draw most kills.
    int pick = static_cast<int>(random() % 4);
    if (live.size() < 2) pick = 0;
    if (live.size() > 4) pick = 3;
    if (pick == 0) {
      const std::string description = tag + "-" + std::to_string(n);
      Say("begin-create " + description);
      const std::string id = PEMB::CreateSession("churn", description, "test", false);
      Say("created " + id + " " + description);
      live.push_back(id);
    } else if (pick < 3) {
      const std::string& id = live[random() % live.size()];
      const std::string status = "s-" + tag + "-" + std::to_string(n);
      Say("begin-update " + id + " " + status);
      PEMB::SetStatus(id, status);
      Say("updated " + id);
    } else {
      const std::string id = live.front();
      live.pop_front();
      Say("begin-delete " + id);
      PEMB::DeleteSession(id);
      Say("deleted " + id);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  g_report = ::dup(1);
  if (g_report < 0 || ::dup2(2, 1) < 0) return 5;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) Usage("no root");
  PEMB::SetSessionRootPath(args[0]);
  size_t at = 1;
  for (; at + 1 < args.size() && args[at].compare(0, 2, "--") == 0; at += 2) {
    const std::string& value = args[at + 1];
    if (args[at] == "--kill-at") {
      PEMB::SetLedgerFault(Step(value), &PEMB::KillAtLedgerStep);
    } else if (args[at] == "--hold-at") {
      PEMB::SetLedgerFault(Step(value), &HoldHere);
    } else if (args[at] == "--fsize") {
      ::signal(SIGXFSZ, SIG_IGN);
      rlimit limit;
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = std::strtoull(value.c_str(), nullptr, 10);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) Usage("setrlimit");
    } else {
      Usage("unknown option " + args[at]);
    }
  }
  if (at >= args.size()) Usage("no operation");
  const std::string op = args[at];
  const auto arg = [&](size_t i) -> const std::string& {
    if (at + i >= args.size()) Usage(op + " needs more arguments");
    return args[at + i];
  };
  try {
    if (op == "create") {
      Say("created " + PEMB::CreateSession("proc", arg(1), "test", false));
    } else if (op == "update") {
      PEMB::SetStatus(arg(1), arg(2));
      Say("updated " + arg(1));
    } else if (op == "delete") {
      PEMB::DeleteSession(arg(1));
      Say("deleted " + arg(1));
    } else if (op == "delete-nonpersistent") {
      PEMB::DeleteAllSessions();
      Say("deleted");
    } else if (op == "churn") {
      Churn(arg(1), static_cast<unsigned>(std::strtoul(arg(2).c_str(), nullptr, 10)));
    } else if (op == "work") {
      AwaitLine();
      pemb_test::RunLedgerWork(arg(1), std::atoi(arg(2).c_str()), Say);
    } else {
      Usage("unknown operation " + op);
    }
  } catch (const PEMB::CException& e) {
    Say("error " + std::to_string(e.getErrorCode()) + " " + e.getMessage());
    return 1;
  }
  return 0;
}

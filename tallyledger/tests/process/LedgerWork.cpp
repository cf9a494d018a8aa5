/*
 * Runs one party's create, update and delete rounds on the current root and reports each step
 * through the callback. Each round rescans every session, including other parties', and flags any
 * id that is not 32 hex digits. It then reads back its own session to compare with what it wrote.
 * IsWholeId is the check used on the scan.
 */
#include "tallyledger/tests/process/LedgerWork.h"

#include <cctype>
#include <vector>

#include "tallyledger/src/TallyLedger.h"

namespace pemb_test {

namespace {

bool IsWholeId(const std::string& id) {
  if (id.size() != 32) return false;
  for (char c : id) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

void RunLedgerWork(const std::string& tag, int rounds,
                   const std::function<void(const std::string&)>& report) {
  std::string previous;
  for (int i = 0; i < rounds; ++i) {
    const std::string description = tag + "-" + std::to_string(i);
    const bool persist = i % 3 == 0;
    // Created with persist false; the persist flag reaches the record only through
    // SetPersistSession, an update.
    const std::string id = PEMB::CreateSession("work", description, tag, false);
    report("created " + id + " " + description);
    const std::string status = "done-" + description;
    PEMB::SetStatus(id, status);
    if (persist) PEMB::SetPersistSession(id);
    report("updated " + id);

    // Every session returned here must be released through FreeSessionTable.
    std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions(std::string());
    for (const PEMB::IDSession* s : all) {
      if (!IsWholeId(s->GetSessionID())) report("torn " + s->GetSessionID());
    }
    PEMB::FreeSessionTable(all);
    PEMB::IDSession* mine = PEMB::GetSession(id);
    // A null result short-circuits before any getter is called and is reported as a mismatch.
    if (mine == nullptr || mine->GetDescription() != description || mine->GetStatus() != status ||
        mine->GetRole() != tag || mine->GetPersistFlag() != persist) {
      report("mismatch " + id);
    }
    PEMB::FreeSession(mine);

    // i is at least 1 here, so previous is always set. With 4 rounds, sessions 0 and 2 are deleted
    // and 1 and 3 stay; with an odd count, the last round's session also stays.
    if (i % 2 == 1) {
      PEMB::DeleteSession(previous);
      report("deleted " + previous);
    }
    previous = id;
  }
  // "end" is reported only when no exception left the loop.
  report("end");
}

}  // namespace pemb_test

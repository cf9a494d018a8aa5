// One party's share of a concurrency test: rounds of create, update and
// delete on the current root, run by a helper process ("work") or by a
// thread of a test. Each step is reported as a line; a party checks its own
// sessions as it goes and reports what it found wrong.
//
// Lines: "created ID DESCRIPTION", "updated ID", "deleted ID", "torn ID" (a
// scan gave a session whose id is not 32 hex digits), "mismatch ID" (a
// look-up of our own session did not give what we wrote), "end".
// Every round's description is TAG-i, its status "done-TAG-i", its role TAG;
// the sessions of rounds 0, 3, 6, ... persist, and an odd round deletes the
// session of the round before. PEMB::CException passes to the caller.
//
// Thread-safety: any number of parties at once, each with its own tag.
#ifndef PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERWORK_H_
#define PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERWORK_H_

#include <functional>
#include <string>

namespace pemb_test {

void RunLedgerWork(const std::string& tag, int rounds,
                   const std::function<void(const std::string&)>& report);

}  // namespace pemb_test

#endif  // PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERWORK_H_

// A fresh session root for one test case: a scratch directory <dir> whose
// "Session/" subdirectory the store of this process and every helper program
// started through Start() use. The scratch directory goes with the object.
//
// Setting the root is process-wide (SetSessionRootPath), so one LedgerRoot is
// in use at a time. Not thread-safe.
#ifndef PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERROOT_H_
#define PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERROOT_H_

#include <memory>
#include <string>
#include <vector>

#include "tallyledger/tests/process/ChildProcess.h"
#include "tallyledger/tests/process/LedgerTable.h"
#include "testsupport/TempDir.h"

namespace pemb_test {

class LedgerRoot {
 public:
  LedgerRoot();

  // "<dir>/Session/" and the table in it.
  const std::string& root() const { return root_; }
  const std::string& table() const { return table_; }

  // The helper program on this root with `args` after the root; its standard
  // error goes to a file of its own, read by ChildErrors().
  std::unique_ptr<ChildProcess> Start(const std::vector<std::string>& args) const;
  std::string ChildErrors() const;

  TableImage Table() const { return ReadTable(table_, root_); }
  // The raw bytes of the table.
  std::string TableBytes() const;
  // Names in the root other than the table, "TG_..." directories and the
  // update's redo file with no update pending: a leftover.
  std::vector<std::string> Strays() const;
  // How many "TG_..." directories the root holds.
  size_t SessionDirectories() const;

 private:
  TempDir dir_;
  std::string root_;
  std::string table_;
};

}  // namespace pemb_test

#endif  // PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERROOT_H_

/*
 * Sets up one test's session root under a scratch directory and points this process's store at it.
 * It then offers views of that root: it starts the helper program with the scratch directory as
 * its first argument, and it reads back the child's standard error and the raw table. Strays and
 * SessionDirectories both walk the root and count any entry that starts with "TG_" and is a
 * directory as a session directory.
 */
#include "tallyledger/tests/process/LedgerRoot.h"

#include "tallyledger/src/TallyLedger.h"

namespace pemb_test {

// Members start in declaration order (dir_, root_, table_), so dir_ already has its path when
// root_ is built, and table_ is built from root_.
LedgerRoot::LedgerRoot() : root_(dir_.path() + "/Session/"), table_(root_ + "SessionTable.dat") {
  PEMB::SetSessionRootPath(dir_.path());
}

std::unique_ptr<ChildProcess> LedgerRoot::Start(const std::vector<std::string>& args) const {
  // Start({"create", "x"}) runs the helper with {scratch dir, "create", "x"}.
  std::vector<std::string> all{dir_.path()};
  all.insert(all.end(), args.begin(), args.end());
  return std::make_unique<ChildProcess>(LEDGER_CHILD, all, dir_.file("child.err"));
}

std::string LedgerRoot::ChildErrors() const { return ReadWholeFile(dir_.file("child.err")); }

std::string LedgerRoot::TableBytes() const { return ReadWholeFile(table_); }

std::vector<std::string> LedgerRoot::Strays() const {
  std::vector<std::string> strays;
  for (const std::string& name : ListDirectory(root_)) {
    if (name == "SessionTable.dat") continue;
    if (name == "SessionTable.dat.redo") {
      // Kept once made; only its mark, the last 8 bytes, says it is pending.
      const std::string redo = ReadWholeFile(root_ + name);
      // Only an 856-byte redo file whose last 8 bytes are all zero counts as settled; any other
      // size or mark is reported as "SessionTable.dat.redo (pending)".
      if (redo.size() == 856 && redo.compare(848, 8, std::string(8, '\0')) == 0) continue;
      strays.push_back(name + " (pending)");
      continue;
    }
    // Only the prefix is checked here, not the full name shape; a plain file named "TG_..." is
    // still a stray.
    if (name.compare(0, 3, "TG_") == 0 && IsDirectory(root_ + name)) continue;
    strays.push_back(name);
  }
  return strays;
}

size_t LedgerRoot::SessionDirectories() const {
  size_t count = 0;
  for (const std::string& name : ListDirectory(root_)) {
    if (name.compare(0, 3, "TG_") == 0 && IsDirectory(root_ + name)) ++count;
  }
  return count;
}

}  // namespace pemb_test

// The session table and the root as the crash and concurrency tests see
// them: the raw bytes of "SessionTable.dat" cut into 840-byte records and
// checked field by field, and the entries of the root directory. Read
// straight from the files, without the library, so a record the library
// would mend or skip is still seen as it lies on the disk.
//
// Plain functions and values; no state. Errors: an unreadable table reads as
// empty with `readable` false.
#ifndef PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERTABLE_H_
#define PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERTABLE_H_

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace pemb_test {

inline constexpr size_t kRecordSize = 840;

struct TableRecord {
  std::string id;
  std::string description;
  int64_t created = 0;
  std::string userName;
  std::string path;
  int persist = 0;
  std::string status;
  std::string dataCache;
  std::string role;
  // Empty when every field is well formed (a 32-hex-digit id, text fields
  // zero-filled after their value, a TG_ directory right below `root`, a
  // persist byte of 0 or 1, zero reserved bytes); else what is wrong.
  std::string fault;
};

struct TableImage {
  bool readable = false;
  std::vector<TableRecord> records;
  size_t tail = 0;  // bytes after the last whole record
};

// The records of the table file at `tablePath`; `root` ends in "/".
TableImage ReadTable(const std::string& tablePath, const std::string& root);

// The names in directory `dir` ("." and ".." left out).
std::set<std::string> ListDirectory(const std::string& dir);

bool IsDirectory(const std::string& path);

// "description/status ..." of the records, in order, one space apart.
std::string Summary(const std::vector<TableRecord>& records);

// "id desc status; ..." for failure messages.
std::string Describe(const std::vector<TableRecord>& records);

}  // namespace pemb_test

#endif  // PEMB_TALLYLEDGER_TESTS_PROCESS_LEDGERTABLE_H_

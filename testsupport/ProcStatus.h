// For tests that look at a running process from outside: one line of its
// /proc status (its ids, the signals it ignores).
//
// Thread-safety: no shared state.
#ifndef PEMB_TESTSUPPORT_PROCSTATUS_H_
#define PEMB_TESTSUPPORT_PROCSTATUS_H_

#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

namespace pemb_test {

// What follows `key` (e.g. "Uid:" or "SigIgn:") on its line of process
// `pid`'s status, the fields separated by single blanks; "" when the line
// cannot be read.
inline std::string ProcStatusLine(pid_t pid, const std::string& key) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.compare(0, key.size(), key) != 0) continue;
    std::istringstream words(line.substr(key.size()));
    std::string fields;
    for (std::string word; words >> word;) fields += (fields.empty() ? "" : " ") + word;
    return fields;
  }
  return "";
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_PROCSTATUS_H_

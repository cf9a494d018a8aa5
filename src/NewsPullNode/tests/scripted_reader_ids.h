// The process ids the scripted feed reader (fake_java) writes to "pids" in
// its folder once it hangs, for the tests that stop or kill it.
#ifndef PEMB_SRC_NEWSPULLNODE_TESTS_SCRIPTED_READER_IDS_H_
#define PEMB_SRC_NEWSPULLNODE_TESTS_SCRIPTED_READER_IDS_H_

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace pemb_test {

// The ids in `dir`/pids once there are at least `atLeast` (waits up to five
// seconds; fewer, or none, after that).
inline std::vector<pid_t> ReaderIds(const std::string& dir, size_t atLeast = 1) {
  std::vector<pid_t> ids;
  for (int i = 0; i < 500; ++i) {
    ids.clear();
    std::ifstream file(dir + "/pids");
    for (pid_t id; file >> id;) ids.push_back(id);
    if (ids.size() >= atLeast) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ids;
}

}  // namespace pemb_test

#endif  // PEMB_SRC_NEWSPULLNODE_TESTS_SCRIPTED_READER_IDS_H_

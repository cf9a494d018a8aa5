// The descriptors of this process in tests: how many are open, and
// DescriptorLimit, which leaves the process exactly `spare` free descriptors
// for the length of a scope, as a low `ulimit -n` would: the soft
// RLIMIT_NOFILE is lowered to just above the highest descriptor open, the
// free numbers below it are filled with /dev/null, and the limit is raised
// by `spare`. Everything is put back when the scope ends.
//
// Thread-safety: descriptors are process-wide; use only where no other
// thread opens files at the same time.
#ifndef PEMB_TESTSUPPORT_DESCRIPTORLIMIT_H_
#define PEMB_TESTSUPPORT_DESCRIPTORLIMIT_H_

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace pemb_test {

// The number of entries of /proc/self/fd (the listing's own descriptor
// among them), to compare before and after a step that must leave none.
inline int OpenDescriptorCount() {
  int count = 0;
  if (DIR* dir = ::opendir("/proc/self/fd")) {
    while (::readdir(dir) != nullptr) ++count;
    ::closedir(dir);
  }
  return count;
}

class DescriptorLimit {
 public:
  explicit DescriptorLimit(int spare) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
    int highest = 2;
    if (DIR* open = ::opendir("/proc/self/fd")) {
      while (const dirent* entry = ::readdir(open)) {
        const int fd = std::atoi(entry->d_name);
        if (fd > highest && fd != ::dirfd(open)) highest = fd;
      }
      ::closedir(open);
    }
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(highest) + 1;
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) fillers_.push_back(fd);
    lowered.rlim_cur += static_cast<rlim_t>(spare);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorLimit() {
    for (int fd : fillers_) ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

 private:
  rlimit saved_{};
  std::vector<int> fillers_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_DESCRIPTORLIMIT_H_

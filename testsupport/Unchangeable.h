// A directory whose entries cannot be added or removed while an object
// lives, also for root: mode 0500 for a user, the immutable flag for root.
// The files in it stay as writable as they were. ok() is false where
// neither holds (root without the flag's capability).
//
// Thread-safety: one object per directory.
#ifndef PEMB_TESTSUPPORT_UNCHANGEABLE_H_
#define PEMB_TESTSUPPORT_UNCHANGEABLE_H_

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace pemb_test {

class Unchangeable {
 public:
  explicit Unchangeable(const std::string& path) : path_(path) {
    if (::geteuid() != 0) {
      ok_ = ::chmod(path.c_str(), 0500) == 0;
    } else {
      ok_ = SetImmutable(true);
    }
  }
  ~Unchangeable() {
    if (!ok_) return;
    if (::geteuid() != 0) {
      ::chmod(path_.c_str(), 0700);
    } else {
      SetImmutable(false);
    }
  }
  Unchangeable(const Unchangeable&) = delete;
  Unchangeable& operator=(const Unchangeable&) = delete;
  bool ok() const { return ok_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
  }

  std::string path_;
  bool ok_ = false;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_UNCHANGEABLE_H_

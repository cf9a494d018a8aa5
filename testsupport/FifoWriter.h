// A FIFO put where a file was expected, for tests of code that must not wait
// on one. While the object lives, a thread answers every reader that opens the
// FIFO: it opens the other end, writes `bytes` and closes it. Code that opens
// the FIFO with a blocking open therefore comes back (and the test can see
// that it opened and read it) instead of hanging the test; served() counts
// the readers answered.
#ifndef PEMB_TESTSUPPORT_FIFOWRITER_H_
#define PEMB_TESTSUPPORT_FIFOWRITER_H_

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace pemb_test {

class FifoWriter {
 public:
  FifoWriter(const std::string& path, const std::string& bytes) : path_(path), bytes_(bytes) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0600), 0) << path_;
    thread_ = std::thread([this] { Serve(); });
  }
  ~FifoWriter() {
    stop_ = true;
    thread_.join();
  }
  FifoWriter(const FifoWriter&) = delete;
  FifoWriter& operator=(const FifoWriter&) = delete;

  int served() const { return served_; }

 private:
  void Serve() {
    // A reader may close before the bytes are written (one that opened twice,
    // say): the write then fails with EPIPE instead of killing the test.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!stop_) {
      // Without a reader the open fails with ENXIO at once.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      ++served_;
      if (::write(fd, bytes_.data(), bytes_.size()) < 0 && errno != EPIPE) {
        ADD_FAILURE() << "write " << errno;
      }
      ::close(fd);
    }
  }

  const std::string path_;
  const std::string bytes_;
  std::atomic<bool> stop_{false};
  std::atomic<int> served_{0};
  std::thread thread_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_FIFOWRITER_H_

#include "platform/wyframework/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/CallerSignals.h"

namespace wyframework {

namespace {

const size_t kFlushAt = 64 * 1024;
const int kRowsPerClockCheck = 64;
constexpr std::chrono::milliseconds kFlushAfter{500};

// The temporary output while it exists, for the signal handlers to remove.
char g_temporaryPath[PATH_MAX + 64];
volatile sig_atomic_t g_haveTemporary = 0;

// The run's fate as the handlers and Commit settle it, each by one
// compare-and-swap from 0, so that a stop and the rename never both win:
// the first stop signal's number, or kInPlace once Commit renames.
constexpr int kInPlace = -1;
const char kStopped[] = "stopped before it was put in place";
std::atomic<int> g_outcome{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler sets it");

void RemoveTemporaryAndDie(int number) {
  if (g_haveTemporary) ::unlink(g_temporaryPath);
  ::signal(number, SIG_DFL);
  ::raise(number);
}

// Keeps stop `number` unless the run's fate is settled. What it was: 0 when
// this stop is the first, kInPlace when it comes too late to keep the
// earlier output (the run has succeeded), else the first stop's number.
int SettleStop(int number) {
  int before = 0;
  g_outcome.compare_exchange_strong(before, number);
  return before;
}

extern "C" void StopAndRemove(int number) {
  if (SettleStop(number) != kInPlace) RemoveTemporaryAndDie(number);
}

// For CancelOnSignals.
int g_notify = -1;

extern "C" void CancelOrDie(int number) {
  const int before = SettleStop(number);
  if (before == kInPlace) return;
  if (before != 0) {
    // A second stop while cancelling.
    RemoveTemporaryAndDie(number);
    return;
  }
  const int saved = errno;
  const char byte = 1;
  if (::write(g_notify, &byte, 1) < 0) {
    // The pipe is full or gone: Signalled() still tells.
  }
  errno = saved;
}

void Catch(void (*handler)(int), int flags) {
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction caught;
  std::memset(&caught, 0, sizeof caught);
  caught.sa_handler = handler;
  caught.sa_flags = flags;
  // One handler at a time, so that the first signal is the one kept.
  sigemptyset(&caught.sa_mask);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&caught.sa_mask, number);
  for (const int number : {SIGINT, SIGTERM, SIGHUP}) PEMB::CatchUnlessIgnored(number, caught);
}

// A folder as kept (its trailing "/", "" for the working folder) as a name
// to show.
std::string FolderName(const std::string& folder) {
  if (folder.empty()) return ".";
  return folder.size() > 1 ? folder.substr(0, folder.size() - 1) : folder;
}

// Makes a rename in `folder` survive a crash. A folder the user may write
// but not read cannot be opened to sync, and a file system that cannot sync
// folders says EINVAL: neither is a failure.
bool SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd == -1) return errno == EACCES;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
}

}  // namespace

void OutputFile::RemoveOnSignals() { Catch(StopAndRemove, 0); }

void OutputFile::CancelOnSignals(int notify) {
  g_notify = notify;
  // The run goes on after the first one: its calls are not to fail with EINTR.
  Catch(CancelOrDie, SA_RESTART);
}

int OutputFile::Signalled() {
  const int outcome = g_outcome.load();
  return outcome > 0 ? outcome : 0;
}

void OutputFile::EndBySignal(int number) {
  ::signal(number, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(number);
  std::_Exit(128 + number);
}

bool OutputFile::Open(const std::string& path, const std::string& tool) {
  name_ = path;
  // An earlier output put in place is done with; a stop already kept stays.
  int inPlace = kInPlace;
  g_outcome.compare_exchange_strong(inPlace, 0);
  if (path == "-") {
    std::fflush(stdout);
    fd_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd_ == -1 || ::dup2(STDERR_FILENO, STDOUT_FILENO) == -1) return Failed();
    name_ = "standard output";
    return true;
  }
  struct stat info;
  const bool exists = ::stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    return fd_ != -1 || Failed();
  }
  char real[PATH_MAX];
  target_ = exists && ::realpath(path.c_str(), real) != nullptr ? std::string(real) : path;
  const size_t slash = target_.rfind('/');
  folder_ = slash == std::string::npos ? std::string() : target_.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  const std::string pattern = folder_ + "." + base + "." + tool + "-XXXXXX";
  if (pattern.size() >= sizeof g_temporaryPath) {
    errno = ENAMETOOLONG;
    return Failed();
  }
  // The handler must never see a half-copied name.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  std::memcpy(g_temporaryPath, pattern.c_str(), pattern.size() + 1);
  fd_ = ::mkostemp(g_temporaryPath, O_CLOEXEC);
  if (fd_ != -1) {
    g_haveTemporary = 1;
    temporary_ = g_temporaryPath;
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (fd_ == -1) {
    // The output itself may be writable: the folder is what refuses.
    return Failed("no temporary file can be made in its folder " + FolderName(folder_) + ": " +
                  std::strerror(errno));
  }
  mode_t mode = 0;
  if (exists) {
    mode = info.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(fd_, mode) != 0) return Failed();
  return true;
}

bool OutputFile::Write(const std::string& line, int rows) {
  if (failed_) return false;
  buffer_ += line;
  if (rows == 0) return true;
  rowEnds_.push_back(buffer_.size());
  if (rows_ == 0 || buffer_.size() >= kFlushAt) return Flush();
  if (++sinceClockCheck_ < kRowsPerClockCheck) return true;
  sinceClockCheck_ = 0;
  return std::chrono::steady_clock::now() - lastFlush_ < kFlushAfter || Flush();
}

bool OutputFile::Flush() {
  if (failed_) return false;
  size_t done = 0;
  bool ok = true;
  while (done < buffer_.size()) {
    const ssize_t wrote = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      ok = Failed();
      break;
    }
    done += static_cast<size_t>(wrote);
  }
  size_t whole = 0;
  while (whole < rowEnds_.size() && rowEnds_[whole] <= done) ++whole;
  rows_ += static_cast<long>(whole);
  buffer_.clear();
  rowEnds_.clear();
  lastFlush_ = std::chrono::steady_clock::now();
  return ok;
}

bool OutputFile::Commit() {
  if (!Flush()) return false;
  // A direct output keeps what was handed out before the stop.
  if (Signalled() != 0) return Failed(kStopped);
  if (temporary_.empty()) return true;
  const bool synced = ::fsync(fd_) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!synced) errno = syncError;
  if (!synced || !closed) return Failed();
  int outcome = 0;
  if (!g_outcome.compare_exchange_strong(outcome, kInPlace)) return Failed(kStopped);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    const int saved = errno;
    g_outcome.store(0);
    errno = saved;
    return Failed();
  }
  g_haveTemporary = 0;
  temporary_.clear();
  inPlace_ = true;
  // Without this a crash could bring the earlier output back.
  const std::string folder = FolderName(folder_);
  if (SyncFolder(folder)) return true;
  return Failed("the new output is in place but may not survive a crash: its folder " + folder +
                " was not synced: " + std::strerror(errno));
}

std::string OutputFile::failure() const {
  return inPlace_ ? name_ + ": " + error_ : "writing " + name_ + " failed: " + error_;
}

void OutputFile::Abandon() {
  if (temporary_.empty()) Flush();
  Discard();
}

void OutputFile::Discard() {
  if (!temporary_.empty()) {
    g_haveTemporary = 0;
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
  if (fd_ != -1) ::close(fd_);
  fd_ = -1;
}

bool OutputFile::Failed() { return Failed(std::strerror(errno)); }

bool OutputFile::Failed(const std::string& why) {
  if (!failed_) error_ = why;
  failed_ = true;
  return false;
}

}  // namespace wyframework

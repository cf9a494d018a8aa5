#include "src/NewsPullNode/ShellChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "common/CMessage.h"

namespace {

const char kEncoding[] = "windows-1252";
const size_t kReadSize = 512;
// How often a read waits before it looks for a stop, and how long a reader
// asked to stop may take before it is killed.
const int kPollMilliseconds = 100;
const int kGraceMilliseconds = 500;
// Texts past this size grow into room set aside for the whole limit.
const size_t kSetAsideFrom = size_t{1} << 20;
// The exit code of a child that could not start the program.
const int kChildFailed = 255;

struct Marker {
  const char* text;
  size_t length;
};
// Begin markers first, then end markers, each as status, error, result.
const Marker kMarkers[] = {
    {"BeginStatusMessage", 18}, {"BeginErrorMessage", 17}, {"BeginResultMessage", 18},
    {"EndStatusMessage", 16},   {"EndErrorMessage", 15},   {"EndResultMessage", 16},
};
enum { kBeginStatus, kBeginError, kBeginResult, kEndStatus, kEndError, kEndResult };

const char kWord[] = "Message";
const size_t kWordLength = 7;
const size_t kLongestMarker = 18;

// The marker whose closing "Message" is at `word` and which starts at or
// after `floor`; -1 for none.
int MarkerEndingAt(const char* word, const char* floor) {
  for (int m = 0; m < 6; ++m) {
    const size_t head = kMarkers[m].length - kWordLength;
    if (static_cast<size_t>(word - floor) >= head &&
        std::memcmp(word - head, kMarkers[m].text, head) == 0) {
      return m;
    }
  }
  return -1;
}

// Whether [at, end) is a proper prefix of a marker.
bool IsMarkerPrefix(const char* at, const char* end) {
  const size_t available = static_cast<size_t>(end - at);
  for (const Marker& marker : kMarkers) {
    if (available < marker.length && std::memcmp(at, marker.text, available) == 0) return true;
  }
  return false;
}

const char* Find(const char* from, const char* end, const char* word, size_t length) {
  return static_cast<const char*>(::memmem(from, static_cast<size_t>(end - from), word, length));
}

// Moves a descriptor that landed on 0, 1 or 2 (a host that closed its
// standard streams) above them, so that the child's redirections cannot
// overwrite one pipe end with another.
bool AboveStandardStreams(int& fd) {
  if (fd > 2) return true;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  fd = moved;
  return moved >= 0;
}

bool MakePipe(int& readEnd, int& writeEnd) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  readEnd = ends[0];
  writeEnd = ends[1];
  // Both are moved (or closed) even when the first move fails.
  const bool readMoved = AboveStandardStreams(readEnd);
  const bool ok = AboveStandardStreams(writeEnd) && readMoved;
  if (!ok) {
    if (readEnd >= 0) ::close(readEnd);
    if (writeEnd >= 0) ::close(writeEnd);
    readEnd = writeEnd = -1;
  }
  return ok;
}

// In the child between fork and exec: only async-signal-safe calls.

#ifndef CLOSE_RANGE_CLOEXEC
#define CLOSE_RANGE_CLOEXEC (1U << 2)
#endif

// Marks every descriptor above the standard streams close-on-exec, so that
// the program starts with the standard streams only while the failure report
// stays open until the program starts.
void OnlyStandardStreamsAcrossExec() {
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  // Kernels before 5.11: the open descriptors as the process lists them.
  const int dir = ::open("/proc/self/fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  alignas(8) char buffer[4096];
  for (;;) {
    const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
    if (n <= 0) break;
    for (long at = 0; at < n;) {
      // struct linux_dirent64: inode (8), offset (8), record length (2),
      // type (1), name.
      unsigned short length = 0;
      std::memcpy(&length, buffer + at + 16, sizeof length);
      const char* name = buffer + at + 19;
      int fd = 0;
      bool number = *name != '\0';
      for (; *name != '\0'; ++name) {
        if (*name < '0' || *name > '9') number = false;
        fd = fd * 10 + (*name - '0');
      }
      if (number && fd > 2) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      at += length;
    }
  }
  ::close(dir);
}

[[noreturn]] void ChildFails(int report) {
  const int error = errno;
  while (::write(report, &error, sizeof error) < 0 && errno == EINTR) {
  }
  ::_exit(kChildFailed);
}

// Becomes the reader: `input` and `output` its standard input and output,
// `report` the pipe on which a failure to start it is told to the parent.
[[noreturn]] void RunChild(pid_t parent, int input, int output, int report, char* const* argv) {
  // The reader runs wholly as the less privileged of the host's real and
  // effective ids: the effective ones unless they are root's, else the real
  // ones (a root service that lowered its effective id, a setuid-root host).
  // Groups first, while the rights to change them last; this thread is the
  // child's only one, so the raw calls change the whole process.
  gid_t groups[3];
  uid_t users[3];
  if (::getresgid(&groups[0], &groups[1], &groups[2]) != 0 ||
      ::getresuid(&users[0], &users[1], &users[2]) != 0) {
    ChildFails(report);
  }
  const gid_t group = groups[1] != 0 ? groups[1] : groups[0];
  const uid_t user = users[1] != 0 ? users[1] : users[0];
  if ((groups[0] != group || groups[1] != group || groups[2] != group) &&
      ::syscall(SYS_setresgid, group, group, group) != 0) {
    ChildFails(report);
  }
  if ((users[0] != user || users[1] != user || users[2] != user) &&
      ::syscall(SYS_setresuid, user, user, user) != 0) {
    ChildFails(report);
  }
  // After the ids: a change of them clears the death signal.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // A parent that ended before the line above sent no signal: nothing is
  // left to serve.
  if (::getppid() != parent) ::_exit(kChildFailed);
  ::setpgid(0, 0);
  // The host may ignore SIGPIPE for itself; the reader gets it back. Other
  // signals the host ignores stay ignored, those it handles become default.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(SIGPIPE, &fallback, nullptr);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // Both ends lie above the standard streams (MakePipe), so neither
  // overwrites the other; dup2 leaves the copies open across exec.
  if (::dup2(input, STDIN_FILENO) < 0 || ::dup2(output, STDOUT_FILENO) < 0) ChildFails(report);
  OnlyStandardStreamsAcrossExec();
  ::execv(argv[0], argv);
  ChildFails(report);
}

void SleepMilliseconds(int milliseconds) {
  timespec pause{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) == -1 && errno == EINTR) {
  }
}

// Blocks SIGPIPE on this thread for its lifetime, so that a write to a pipe
// whose reader is gone fails with EPIPE instead of ending the process. A
// SIGPIPE raised meanwhile is consumed before the old mask comes back; one
// that was already pending is left alone. Dispositions are never touched.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeBlock() {
    if (raised_ && !wasPending_) {
      const timespec now{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &now) == -1 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;
  void sawBrokenPipe() { raised_ = true; }

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool wasPending_ = false;
  bool raised_ = false;
};

}  // namespace

CShellChildProcess::CShellChildProcess(ProcessCallback& callback, size_t blockLimit)
    : callback_(callback), blockLimit_(blockLimit) {}

CShellChildProcess::~CShellChildProcess() {
  closeFd(inRead_);
  closeFd(inWrite_);
  closeFd(outRead_);
  closeFd(outWrite_);
  stopChild();
}

void CShellChildProcess::closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void CShellChildProcess::ErrorExit(const std::string& text) {
  callback_.reportMessage(PEMB::CMessage(-1, PEMB::CMessage::MSG_ERROR, text, kEncoding));
}

bool CShellChildProcess::Init() {
  if (!MakePipe(outRead_, outWrite_)) {
    ErrorExit("Read CreatePipe");
    return false;
  }
  if (!MakePipe(inRead_, inWrite_)) {
    closeFd(outRead_);
    closeFd(outWrite_);
    ErrorExit("Write CreatePipe");
    return false;
  }
  // The request is written between reads, never blocking on a full pipe.
  ::fcntl(inWrite_, F_SETFL, ::fcntl(inWrite_, F_GETFL) | O_NONBLOCK);
  return true;
}

bool CShellChildProcess::CreateChildProcess(const std::vector<std::string>& arguments) {
  bool started = false;
  int reportRead = -1;
  int reportWrite = -1;
  if (!arguments.empty() && inRead_ >= 0 && outWrite_ >= 0 && MakePipe(reportRead, reportWrite)) {
    // Everything the child needs is made before the fork: it may not allocate.
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) RunChild(parent, inRead_, outWrite_, reportWrite, argv.data());
    closeFd(reportWrite);
    if (child > 0) {
      // Both sides make the group, so that it exists whichever runs first.
      ::setpgid(child, child);
      child_ = child;
      // The report pipe closes at the start of the program, or carries the
      // error that kept it from starting.
      int error = 0;
      ssize_t n;
      while ((n = ::read(reportRead, &error, sizeof error)) < 0 && errno == EINTR) {
      }
      started = n == 0;
      if (!started) reapChild();
    }
    closeFd(reportRead);
  }
  if (!started) {
    closeFd(inRead_);
    closeFd(inWrite_);
    closeFd(outRead_);
    closeFd(outWrite_);
    ErrorExit("CreateProcess");
    return false;
  }
  // The child holds its own copies; the parent keeps only its two ends, so
  // that the child sees the end of its input and the parent the end of the
  // output.
  closeFd(inRead_);
  closeFd(outWrite_);
  return true;
}

void CShellChildProcess::WriteToPipe(const std::string& request) {
  request_ = request;
  requestSent_ = 0;
  writePending();
}

void CShellChildProcess::writePending() {
  if (inWrite_ < 0) return;
  {
    SigpipeBlock block;
    while (requestSent_ < request_.size()) {
      const size_t left = std::min<size_t>(request_.size() - requestSent_, SSIZE_MAX);
      const ssize_t n = ::write(inWrite_, request_.data() + requestSent_, left);
      if (n > 0) {
        requestSent_ += static_cast<size_t>(n);
      } else if (n < 0 && errno == EINTR) {
        continue;
      } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;  // the pipe is full: the rest goes when the child has read
      } else {
        if (n < 0 && errno == EPIPE) block.sawBrokenPipe();
        break;  // the child reads no more: the request ends here
      }
    }
  }
  closeFd(inWrite_);
  std::string().swap(request_);
}

void CShellChildProcess::ReadFromPipe() {
  char buffer[kReadSize];
  while (outRead_ >= 0) {
    if (stopRequested()) {
      ending_ = Ending::kCancelled;
      break;
    }
    pollfd fds[2] = {{outRead_, POLLIN, 0}, {inWrite_, POLLOUT, 0}};
    const nfds_t count = inWrite_ >= 0 ? 2 : 1;
    if (::poll(fds, count, kPollMilliseconds) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (count == 2 && fds[1].revents != 0) writePending();
    if (fds[0].revents == 0) continue;
    const ssize_t n = ::read(outRead_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Each read counts up to its first zero byte.
    feed(buffer, ::strnlen(buffer, static_cast<size_t>(n)));
    if (tooLarge_) {
      ending_ = Ending::kBlockTooLarge;
      break;
    }
  }
  // Closing both ends first lets a child that still writes or reads see it.
  closeFd(inWrite_);
  closeFd(outRead_);
  if (ending_ == Ending::kReaderEnded) {
    // A reader may close its output and linger: the wait looks for a stop too.
    while (child_ > 0 && !exitedWithin(kPollMilliseconds)) {
      if (stopRequested()) {
        ending_ = Ending::kCancelled;
        break;
      }
    }
  }
  stopChild();
}

bool CShellChildProcess::stopRequested() {
  return stopAsked_.load() || callback_.isCancelRequested();
}

bool CShellChildProcess::exitedWithin(int milliseconds) {
  int waited = 0;
  for (int step = 1;; step = std::min(step * 2, 20)) {
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      if (errno == EINTR) continue;
      return true;  // not a child of ours any more: nothing to wait for
    }
    if (info.si_pid == child_) return true;
    if (waited >= milliseconds) return false;
    SleepMilliseconds(step);
    waited += step;
  }
}

void CShellChildProcess::stopChild() {
  if (child_ <= 0) return;
  const bool ended = exitedWithin(0);
  if (!ended) {
    // The group first, so that what the reader started stops with it.
    if (::kill(-child_, SIGTERM) != 0) ::kill(child_, SIGTERM);
    exitedWithin(kGraceMilliseconds);
  }
  // Whatever is left of the group; the leader is still unreaped, so its id
  // names no other group yet.
  if (!ended || ending_ != Ending::kReaderEnded) {
    if (::kill(-child_, SIGKILL) != 0) ::kill(child_, SIGKILL);
  }
  reapChild();
}

void CShellChildProcess::reapChild() {
  if (child_ <= 0) return;
  int status = 0;
  while (::waitpid(child_, &status, 0) == -1 && errno == EINTR) {
  }
  child_ = -1;
}

void CShellChildProcess::ParseReadPipe(const std::string& chunk, long length) {
  feed(chunk.data(), length <= 0 ? 0 : std::min(chunk.size(), static_cast<size_t>(length)));
}

void CShellChildProcess::feed(const char* data, size_t size) {
  if (tooLarge_) return;
  // Only a possible marker prefix waits between chunks, so the common case
  // parses the chunk where it lies and the copy below stays short.
  if (unconsumed_.empty()) {
    const size_t consumed = parse(data, size);
    unconsumed_.assign(data + consumed, size - consumed);
  } else {
    unconsumed_.append(data, size);
    unconsumed_.erase(0, parse(unconsumed_.data(), unconsumed_.size()));
  }
}

void CShellChildProcess::appendText(const char* begin, const char* end) {
  // Past the bound block_ is kNone: nothing more is kept.
  if (begin == end || block_ == kNone) return;
  const size_t size = static_cast<size_t>(end - begin);
  const size_t held =
      status_.size() + error_.size() + result_.size() + callback_.keptResult().size();
  if (size > blockLimit_ - std::min(held, blockLimit_)) {
    tooLarge_ = true;
    block_ = kNone;
    std::string().swap(status_);
    std::string().swap(error_);
    std::string().swap(result_);
    callback_.clearKeptResult();
    ErrorExit("The feed reader's output blocks exceed the limit of " + std::to_string(blockLimit_) +
              " bytes");
    return;
  }
  std::string& text = block_ == kStatus ? status_ : block_ == kResult ? result_ : error_;
  // Growing by copies would hold the old text and its copy at once: past a
  // megabyte, room for the largest text allowed is set aside instead.
  if (text.size() + size > text.capacity() && text.size() + size > kSetAsideFrom) {
    text.reserve(blockLimit_);
  }
  text.append(begin, end);
}

size_t CShellChildProcess::parse(const char* data, size_t size) {
  const char* const end = data + size;
  const char* text = data;  // start of the text not yet handed to its block
  const char* at = data;
  // No marker begins inside another, so markers are the leftmost
  // non-overlapping matches; each ends in the rare word "Message", which a
  // fast search finds, and is then checked backwards from it.
  while (const char* word = Find(at, end, kWord, kWordLength)) {
    const int marker = MarkerEndingAt(word, text);
    if (marker < 0) {
      at = word + 1;
      continue;
    }
    const char* start = word + kWordLength - kMarkers[marker].length;
    appendText(text, start);
    if (tooLarge_) return size;
    text = at = word + kWordLength;
    onMarker(marker);
  }
  // What may still be the beginning of a marker waits for the next chunk.
  const char* wait = std::max(text, end - std::min<size_t>(size, kLongestMarker - 1));
  while (wait < end && ((*wait != 'B' && *wait != 'E') || !IsMarkerPrefix(wait, end))) ++wait;
  appendText(text, wait);
  return static_cast<size_t>(wait - data);
}

void CShellChildProcess::onMarker(int marker) {
  switch (marker) {
    case kBeginStatus:
      status_.clear();
      block_ = kStatus;
      break;
    case kBeginError:
      error_.clear();
      block_ = kError;
      break;
    case kBeginResult:
      result_.clear();
      resultHandedOver_ = false;
      block_ = kResult;
      break;
    case kEndStatus:
      block_ = kNone;
      callback_.reportMessage(PEMB::CMessage(0, PEMB::CMessage::MSG_PROGRESS, status_, kEncoding));
      break;
    case kEndError:
      block_ = kNone;
      callback_.reportMessage(PEMB::CMessage(0, PEMB::CMessage::MSG_ERROR, error_, kEncoding));
      break;
    case kEndResult:
      block_ = kNone;
      // The text moves to the callback; a second end marker before the next
      // begin marker changes nothing.
      if (!resultHandedOver_) callback_.setKeptResult(std::move(result_));
      result_.clear();
      resultHandedOver_ = true;
      break;
  }
}

int CShellChildProcess::ParseCommandLineForUnix(char* line, char** argv) {
  int count = 0;
  char* at = line;
  while (*at != '\0') {
    while (*at == '\t' || *at == '\n') *at++ = '\0';
    if (count == kMaxArgumentEntries - 1) break;  // no room: the rest is dropped
    argv[count++] = at;
    while (*at != '\0' && *at != '\t' && *at != '\n') ++at;
  }
  argv[count] = nullptr;
  return count;
}

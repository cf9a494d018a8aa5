#include "src/NewsPullNode/ShellChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "common/CMessage.h"

extern char** environ;

namespace {

const char kEncoding[] = "windows-1252";
const size_t kReadSize = 512;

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

CShellChildProcess::CShellChildProcess(ProcessCallback& callback) : callback_(callback) {}

CShellChildProcess::~CShellChildProcess() {
  closeFd(inRead_);
  closeFd(inWrite_);
  closeFd(outRead_);
  closeFd(outWrite_);
  if (child_ > 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) == -1 && errno == EINTR) {
    }
  }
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
  if (!arguments.empty() && inRead_ >= 0 && outWrite_ >= 0) {
    std::vector<std::string> copies(arguments);
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) == 0) {
      if (posix_spawnattr_init(&attributes) == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        bool ready =
            posix_spawn_file_actions_adddup2(&actions, inRead_, STDIN_FILENO) == 0 &&
            posix_spawn_file_actions_adddup2(&actions, outWrite_, STDOUT_FILENO) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_RESETIDS | POSIX_SPAWN_SETSIGMASK |
                                                      POSIX_SPAWN_SETSIGDEF) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
            posix_spawnattr_setsigdefault(&attributes, &pipe) == 0;
        pid_t child = -1;
        if (ready &&
            posix_spawn(&child, argv[0], &actions, &attributes, argv.data(), environ) == 0) {
          child_ = child;
          started = true;
        }
        posix_spawnattr_destroy(&attributes);
      }
      posix_spawn_file_actions_destroy(&actions);
    }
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
    pollfd fds[2] = {{outRead_, POLLIN, 0}, {inWrite_, POLLOUT, 0}};
    const nfds_t count = inWrite_ >= 0 ? 2 : 1;
    if (::poll(fds, count, -1) < 0) {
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
  }
  // Closing both ends first lets a child that still writes or reads see it.
  closeFd(inWrite_);
  closeFd(outRead_);
  if (child_ > 0) {
    int status = 0;
    while (::waitpid(child_, &status, 0) == -1 && errno == EINTR) {
    }
    child_ = -1;
  }
}

void CShellChildProcess::ParseReadPipe(const std::string& chunk, long length) {
  feed(chunk.data(), length <= 0 ? 0 : std::min(chunk.size(), static_cast<size_t>(length)));
}

void CShellChildProcess::feed(const char* data, size_t size) {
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
  if (begin == end) return;
  switch (block_) {
    case kStatus:
      status_.append(begin, end);
      break;
    case kResult:
      result_.append(begin, end);
      break;
    case kError:
      error_.append(begin, end);
      break;
    case kNone:
      break;
  }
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
      // The text moves to the callback; until the next begin marker it stays
      // equal to what the callback keeps, so a second end marker changes
      // nothing.
      if (!resultHandedOver_) callback_.setKeptResult(std::move(result_));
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

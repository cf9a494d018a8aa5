/*
 * Starts a helper program with its standard input and output as pipes to the test and its standard
 * error in a file, then lets the test exchange lines with it and reap it. readLine keeps bytes
 * past the last full line in pending_, so later reads and outputWaiting see them first. Every read
 * and wait has a deadline and fails the test instead of hanging. reaped_ keeps the process from
 * being killed or waited for twice, whether by wait, a failed start or the destructor.
 */
#include "tallyledger/tests/process/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Passed to posix_spawn so the child inherits the test's environment.
extern char** environ;

namespace pemb_test {

namespace {

// Resetting to -1 makes a second call harmless, e.g. the destructor after closeInput.
void CloseIfOpen(int* fd) {
  if (*fd >= 0) ::close(*fd);
  *fd = -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::string& errorPath) {
  // A child that dies before reading its input must not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  int toChild[2], fromChild[2];
  // Close-on-exec keeps the test's pipe ends out of the child; the dup2 copies onto 0 and 1 do not
  // carry the flag, so they survive the exec.
  if (::pipe2(toChild, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    ::close(toChild[0]);
    ::close(toChild[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const int rc = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  // After this, the test closes the child's pipe ends, so it reads end of file once the child
  // exits and the child sees end of input when in_ is closed.
  posix_spawn_file_actions_destroy(&actions);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  in_ = toChild[1];
  out_ = fromChild[0];
  // posix_spawn returns the error number itself rather than setting errno, hence strerror(rc).
  if (rc != 0) {
    ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(rc);
    // Marking it reaped stops the destructor and wait from calling kill or waitpid with pid -1.
    pid_ = -1;
    reaped_ = true;
    CloseIfOpen(&in_);
    CloseIfOpen(&out_);
  }
}

ChildProcess::~ChildProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  CloseIfOpen(&in_);
  CloseIfOpen(&out_);
}

bool ChildProcess::readLine(std::string* line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Lines left from an earlier read come first: with pending_ "a\nb", this returns "a" and keeps
    // "b".
    const size_t end = pending_.find('\n');
    if (end != std::string::npos) {
      *line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return true;
    }
    if (out_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    // The deadline covers the whole call, so a spent budget counts as a timeout without polling.
    const int ready = left.count() > 0 ? ::poll(&p, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ADD_FAILURE() << "no line from child " << pid_ << " within " << timeoutMs << " ms";
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file; the descriptor is closed so later calls return at once.
    if (n <= 0) {
      // A last line without its line end still counts.
      CloseIfOpen(&out_);
      if (pending_.empty()) return false;
      *line = pending_;
      pending_.clear();
      return true;
    }
    pending_.append(buffer, static_cast<size_t>(n));
  }
}

bool ChildProcess::outputWaiting() {
  if (!pending_.empty()) return true;
  if (out_ < 0) return false;
  pollfd p{out_, POLLIN, 0};
  // A zero timeout makes this a check that never blocks.
  return ::poll(&p, 1, 0) > 0;
}

std::vector<std::string> ChildProcess::readRest(int timeoutMs) {
  std::vector<std::string> lines;
  std::string line;
  while (readLine(&line, timeoutMs)) lines.push_back(line);
  return lines;
}

void ChildProcess::send(const std::string& text) {
  size_t done = 0;
  while (in_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "cannot write to child " << pid_ << ": " << std::strerror(errno);
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void ChildProcess::closeInput() { CloseIfOpen(&in_); }

void ChildProcess::kill() {
  if (!reaped_) ::kill(pid_, SIGKILL);
}

int ChildProcess::wait(int timeoutMs) {
  if (reaped_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // WNOHANG lets the loop check the deadline, polling every 2 ms.
    const pid_t done = ::waitpid(pid_, &status_, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "child " << pid_ << " still running after " << timeoutMs << " ms";
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Set even after a waitpid error, so later calls return status_ and the destructor does nothing.
  reaped_ = true;
  return status_;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exited " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "wait status " + std::to_string(status);
}

}  // namespace pemb_test

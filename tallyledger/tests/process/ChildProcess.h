// A helper program started by a test (fork and exec through posix_spawn):
// its standard input and output are pipes to the test, its standard error
// goes to a file, so the library's diagnostic lines can be read afterwards.
//
// Ownership: the object owns the process; the destructor kills and reaps it
// when the test did not wait for it. Not thread-safe: one thread drives a
// child. Errors: a failure to start, read or write fails the current test
// (gtest ADD_FAILURE) and leaves the object inert.
#ifndef PEMB_TALLYLEDGER_TESTS_PROCESS_CHILDPROCESS_H_
#define PEMB_TALLYLEDGER_TESTS_PROCESS_CHILDPROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

namespace pemb_test {

class ChildProcess {
 public:
  // Runs `program` with `args` (argv[1] on); standard error goes to
  // `errorPath`, truncated.
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const std::string& errorPath);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }

  // The next line of the child's output without its line end; false at the
  // end of the output or when nothing came within `timeoutMs` (a failure).
  bool readLine(std::string* line, int timeoutMs = 20000);
  // Whether more output is at hand right now: the child has gone on since
  // the last line read.
  bool outputWaiting();
  // Every line the child writes until it closes its output.
  std::vector<std::string> readRest(int timeoutMs = 20000);

  // Writes `text` to the child's input; closeInput() gives it end of file.
  void send(const std::string& text);
  void closeInput();

  void kill();
  // The raw wait status (WIFEXITED etc.); waits at most `timeoutMs`, then
  // kills the child and fails the test.
  int wait(int timeoutMs = 60000);

 private:
  pid_t pid_ = -1;
  int in_ = -1;   // our end of the child's standard input
  int out_ = -1;  // our end of the child's standard output
  std::string pending_;
  bool reaped_ = false;
  int status_ = 0;
};

// "exited 0", "killed by signal 9", ...: a wait status for failure messages.
std::string DescribeStatus(int status);

}  // namespace pemb_test

#endif  // PEMB_TALLYLEDGER_TESTS_PROCESS_CHILDPROCESS_H_

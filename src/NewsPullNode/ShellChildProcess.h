// CShellChildProcess: one run of the feed reader as a child process, with the
// pipes to and from it and the parser of the marked blocks it writes.
//
// Use, in this order: Init() makes the pipe out of the child, then the pipe
// into it; CreateChildProcess(arguments) starts arguments[0] as the program
// with that vector (no split, no PATH search) with the pipes as its standard
// input and output and its standard error the host's; WriteToPipe(request)
// hands over the request; ReadFromPipe() writes the request while it reads the
// output in reads of at most 512 bytes, feeding each to ParseReadPipe, then
// reaps the child. A step that fails reports through ErrorExit, closes what
// was made, and returns false; the caller then skips the later steps.
//
// The block parser: the output is one stream of text; six markers are
// recognised at its front whatever the read boundaries. "BeginStatusMessage",
// "BeginErrorMessage", "BeginResultMessage" empty their block's text and open
// it (closing any other); "EndStatusMessage" and "EndErrorMessage" close every
// block and report their text (level 0 and 5, id 0, "windows-1252");
// "EndResultMessage" closes every block and makes the callback's kept result a
// copy of the result text. Any other byte goes to the open block's text, or is
// dropped outside blocks. An output that ends inside a block leaves that block
// unreported. The parser consumes from the front in linear time; at most one
// possible marker prefix waits for the next chunk.
//
// Signals: no SIGPIPE reaches the host's process (it is blocked on the writing
// thread around each write, one it raised is consumed, the mask restored; the
// process's dispositions are never changed). A reader that stops reading ends
// the request (EPIPE), not the fetch. The child keeps no elevated ids (its
// effective ids are reset to the real ones), gets SIGPIPE at its default and
// an empty signal mask, and inherits no other descriptor of the host: every
// descriptor made here is close-on-exec.
//
// Ownership: the process borrows the callback, which must outlive it. The
// destructor closes any pipe end still open and reaps a child that was started
// but not yet waited for (waiting until it ends).
//
// Thread-safety: one thread uses an object; StopChildProcess may be called
// from any thread and does nothing.
#ifndef PEMB_SRC_NEWSPULLNODE_SHELLCHILDPROCESS_H_
#define PEMB_SRC_NEWSPULLNODE_SHELLCHILDPROCESS_H_

#include <sys/types.h>

#include <string>
#include <vector>

#include "src/NewsPullNode/ProcessCallback.h"

class CShellChildProcess {
 public:
  // Room of the argument vector ParseCommandLineForUnix fills: 63 arguments
  // and the closing null.
  static constexpr int kMaxArgumentEntries = 64;

  explicit CShellChildProcess(ProcessCallback& callback);
  ~CShellChildProcess();
  CShellChildProcess(const CShellChildProcess&) = delete;
  CShellChildProcess& operator=(const CShellChildProcess&) = delete;

  // Makes both pipes; false after reporting "Read CreatePipe" or "Write
  // CreatePipe".
  bool Init();
  // Starts the program; false after reporting "CreateProcess" when it cannot
  // be started (also a program that does not exist or cannot be run).
  bool CreateChildProcess(const std::vector<std::string>& arguments);
  // Hands the request over: what the pipe takes now is written at once, the
  // rest by ReadFromPipe as the child reads. The child sees the end of its
  // input after the last byte.
  void WriteToPipe(const std::string& request);
  // Writes the rest of the request while reading the output to its end, then
  // waits for the child to end (its exit status is not looked at).
  void ReadFromPipe();
  // Feeds the first `length` bytes of `chunk` (at most its size) to the block
  // parser.
  void ParseReadPipe(const std::string& chunk, long length);

  // Reports a failure of the parent's side: id -1, level 5, "windows-1252".
  void ErrorExit(const std::string& text);
  // A fetch runs until the reader ends: does nothing.
  void StopChildProcess() {}

  // Splits `line` in place at runs of TAB and LF, which become zero bytes: a
  // run at the very start is skipped, each argument begins after a run, a run
  // at the very end yields one empty last argument. Fills `argv` (room for
  // kMaxArgumentEntries) and ends it with a null entry; past 63 arguments the
  // rest of the line is dropped. Returns the number of arguments.
  static int ParseCommandLineForUnix(char* line, char** argv);

 private:
  enum Block { kNone, kStatus, kResult, kError };

  void closeFd(int& fd);
  // Writes what the pipe into the child takes now; closes it when the request
  // is all written or the child no longer reads.
  void writePending();
  // Parses the bytes after what waits from the last chunk.
  void feed(const char* data, size_t size);
  // Appends [begin, end) to the open block's text, or drops it.
  void appendText(const char* begin, const char* end);
  // Parses [data, data + size) into the blocks; returns how many bytes were
  // consumed (the rest is a possible marker prefix).
  size_t parse(const char* data, size_t size);
  void onMarker(int marker);

  int inRead_ = -1;  // pipe into the child
  int inWrite_ = -1;
  int outRead_ = -1;  // pipe out of the child
  int outWrite_ = -1;
  pid_t child_ = -1;
  ProcessCallback& callback_;
  Block block_ = kNone;
  std::string status_;
  std::string result_;
  bool resultHandedOver_ = false;  // result_ moved to the callback
  std::string error_;
  std::string unconsumed_;  // a possible marker prefix, at most one marker long
  std::string request_;
  size_t requestSent_ = 0;
};

#endif  // PEMB_SRC_NEWSPULLNODE_SHELLCHILDPROCESS_H_

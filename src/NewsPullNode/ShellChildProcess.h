// CShellChildProcess: one run of the feed reader as a child process, with the
// pipes to and from it and the parser of the marked blocks it writes.
//
// Use, in this order: Init() makes the pipe out of the child, then the pipe
// into it; CreateChildProcess(arguments) starts arguments[0] as the program
// with that vector (no split, no PATH search) with the pipes as its standard
// input and output and its standard error the host's; WriteToPipe(request)
// hands over the request; ReadFromPipe() writes the request while it reads the
// output in reads of at most 512 bytes, feeding each to ParseReadPipe, then
// reaps the child; ending() tells how the run ended. A step that fails
// reports through ErrorExit, closes what was made, and returns false; the
// caller then skips the later steps.
//
// The block parser: the output is one stream of text; six markers are
// recognised at its front whatever the read boundaries. "BeginStatusMessage",
// "BeginErrorMessage", "BeginResultMessage" empty their block's text and open
// it (closing any other); "EndStatusMessage" and "EndErrorMessage" close every
// block and report their text (level 0 and 5, id 0, "windows-1252");
// "EndResultMessage" closes every block and moves the result text into the
// callback's kept result. Any other byte goes to the open block's text, or is
// dropped outside blocks. An output that ends inside a block leaves that block
// unreported. The parser consumes from the front in linear time; at most one
// possible marker prefix waits for the next chunk.
//
// Limits: the block texts held at once (status, error, the result being read
// and a finished result kept by the callback) stay within the block limit
// given at construction (kMaxBlockBytes unless said). Past it the parser
// reports "The feed reader's output blocks exceed the limit of N bytes" (id
// -1, level 5), drops every text it holds (the kept result too) and ignores
// the rest of the output; ReadFromPipe then stops the reader and ends with
// kBlockTooLarge. A growing text is never copied to make room: past a
// megabyte the room of the whole limit is set aside at once (address space;
// its pages are touched only as text arrives), so the memory held stays
// about the size of the text.
//
// Stopping: ReadFromPipe polls at least every tenth of a second for a stop,
// asked by StopChildProcess (from any thread) or by the callback's
// isCancelRequested. A stop (and a block past the limit) sends SIGTERM to the
// reader's process group, SIGKILL to what is left of it after half a second,
// reaps the reader and ends with kCancelled; a stopped run ends within about
// a second whatever the reader does. Without a stop a run lasts until the
// reader closes its output and ends.
//
// The child: it is the leader of a process group of its own, keeps no
// elevated ids (its effective ids are reset to the real ones) and, after
// that change, dies with SIGKILL when the thread that started it ends (so it
// never outlives the host's process, whatever the host's ids; the fetching
// thread waits for it). It gets SIGPIPE at its default and an empty signal
// mask; other signals the host ignores stay ignored (a reader that ignores
// SIGTERM is stopped by SIGKILL). It holds no descriptor beyond its two pipe
// ends and the standard error: every other descriptor of the host is closed
// at the start of the program, whether or not it was opened close-on-exec.
// Between the fork and the start of the program the child runs only
// async-signal-safe calls.
//
// Signals: no SIGPIPE reaches the host's process (it is blocked on the writing
// thread around each write, one it raised is consumed, the mask restored; the
// process's dispositions are never changed). A reader that stops reading ends
// the request (EPIPE), not the fetch. Every descriptor made here is
// close-on-exec.
//
// Ownership: the process borrows the callback, which must outlive it. The
// destructor closes any pipe end still open and stops and reaps a child that
// was started but not yet waited for.
//
// Thread-safety: one thread uses an object; StopChildProcess may be called
// from any thread.
#ifndef PEMB_SRC_NEWSPULLNODE_SHELLCHILDPROCESS_H_
#define PEMB_SRC_NEWSPULLNODE_SHELLCHILDPROCESS_H_

#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "src/NewsPullNode/ProcessCallback.h"

class CShellChildProcess {
 public:
  // Room of the argument vector ParseCommandLineForUnix fills: 63 arguments
  // and the closing null.
  static constexpr int kMaxArgumentEntries = 64;
  // The block texts held at once, in bytes: 256 MB.
  static constexpr size_t kMaxBlockBytes = size_t{256} << 20;

  // How a run ended.
  enum class Ending {
    kReaderEnded,    // the reader closed its output and ended
    kCancelled,      // stopped on request
    kBlockTooLarge,  // stopped at the block limit
  };

  explicit CShellChildProcess(ProcessCallback& callback, size_t blockLimit = kMaxBlockBytes);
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
  // waits for the child to end (its exit status is not looked at); or stops
  // the child, as above.
  void ReadFromPipe();
  Ending ending() const { return ending_; }
  // Feeds the first `length` bytes of `chunk` (at most its size) to the block
  // parser.
  void ParseReadPipe(const std::string& chunk, long length);

  // Reports a failure of the parent's side: id -1, level 5, "windows-1252".
  void ErrorExit(const std::string& text);
  // Asks ReadFromPipe to stop the reader; any thread, any time.
  void StopChildProcess() { stopAsked_.store(true); }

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
  // Whether the run is asked to stop.
  bool stopRequested();
  // Whether the child ended within `milliseconds`; it is left unreaped.
  bool exitedWithin(int milliseconds);
  // TERM to the child's group, KILL after the grace period, then reaps it.
  void stopChild();
  void reapChild();

  int inRead_ = -1;  // pipe into the child
  int inWrite_ = -1;
  int outRead_ = -1;  // pipe out of the child
  int outWrite_ = -1;
  pid_t child_ = -1;
  ProcessCallback& callback_;
  const size_t blockLimit_;
  std::atomic<bool> stopAsked_{false};
  Ending ending_ = Ending::kReaderEnded;
  bool tooLarge_ = false;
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

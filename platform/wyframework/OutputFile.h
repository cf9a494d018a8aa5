// wyframework::OutputFile: where the run tools (wy-run, morvext-run) write
// their output CSV, so that a run that does not end well leaves an earlier
// output as it was.
//
// A regular (or new) file is written as a temporary file beside it, named
// ".<name>.<tool>-XXXXXX", and renamed over it by Commit, keeping the old
// file's mode (a new one gets 0666 less the umask); a link keeps pointing at
// the output, as the file it names is the one replaced. Commit syncs the
// file before the rename and its folder after it, so that a crash leaves
// the earlier output or the new one whole. The rename is the run's one
// step past which it has succeeded: a stop signal (below) that comes before
// it keeps the earlier output, one that comes after it is disregarded. A folder that takes no new file
// fails Open with an error naming it, whether or not the output itself could
// be written, and the output stays as it was. A device, a pipe or
// "-" (standard output) is written directly. For "-" the CSV keeps the
// original standard output and descriptor 1 becomes standard error, so that
// whatever else the process prints cannot mix into the CSV.
//
// Rows are counted once their last byte has been written; the first failed
// write ends all writing and is kept as error(). The first row goes out at
// once, later ones by 64 KiB or after half a second.
//
// Ownership and signals: one OutputFile at a time per process. Its temporary
// file is removed by Abandon, by the destructor, and, after
// RemoveOnSignals(), by SIGINT, SIGTERM and SIGHUP, which then end the
// process as they would have; RemoveOnSignals also ignores SIGPIPE, so a
// closed reader shows as a write error. Of the three, a signal the process
// was started with ignored (nohup, a background job) stays ignored and is
// not caught (common/CallerSignals.h). A tool that ends its run well on
// such a signal calls CancelOnSignals instead: the first of them is kept
// (Signalled) and one byte is written to `notify`, a non-blocking
// descriptor that must stay open until the process ends; the tool then
// ends the run as cancelled and calls EndBySignal. A second one while
// cancelling removes the temporary file and ends the process at once.
// Thread-safety: one thread; Signalled from any.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_OUTPUTFILE_H_
#define PEMB_PLATFORM_WYFRAMEWORK_OUTPUTFILE_H_

#include <chrono>
#include <string>
#include <vector>

namespace wyframework {

class OutputFile {
 public:
  OutputFile() {}
  ~OutputFile() { Discard(); }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  static void RemoveOnSignals();
  static void CancelOnSignals(int notify);
  // The first signal caught, unless Commit had put the output in place
  // before it; 0 for none.
  static int Signalled();
  // Ends the process as signal `number` would have.
  [[noreturn]] static void EndBySignal(int number);

  // `tool` names the temporary file. False with the reason in error().
  bool Open(const std::string& path, const std::string& tool);

  // Queues one line holding `rows` rows (0 for the header); false once a
  // write has failed.
  bool Write(const std::string& line, int rows);
  // Writes what is queued; false on the first failure.
  bool Flush();
  // Writes the rest and puts the output in place, durably. False with
  // error(): before the rename (also when a stop signal came first, for a
  // direct output too) the earlier output stays; a folder that could not be
  // synced fails after it, with inPlace() true.
  bool Commit();
  // After a failed run: a temporary file is dropped (the old output stays);
  // a direct output gets what was handed out before the failure.
  void Abandon();

  // True once Commit has put the new output in place.
  bool inPlace() const { return inPlace_; }
  long rows() const { return rows_; }
  // The path, or "standard output".
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  // The line a tool reports after a failed Commit: "writing NAME failed:
  // ERROR", or "NAME: ERROR" once the output is in place.
  std::string failure() const;

 private:
  void Discard();
  // False, keeping the first failure's reason (errno's text, or `why`).
  bool Failed();
  bool Failed(const std::string& why);

  std::string name_, target_, folder_, temporary_, buffer_, error_;
  std::vector<size_t> rowEnds_;
  int fd_ = -1;
  bool failed_ = false;
  bool inPlace_ = false;
  long rows_ = 0;
  int sinceClockCheck_ = 0;
  std::chrono::steady_clock::time_point lastFlush_ = std::chrono::steady_clock::now();
};

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_OUTPUTFILE_H_

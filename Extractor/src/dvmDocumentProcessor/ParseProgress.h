// Progress of a long engine step (loading, preprocessing, extraction,
// indexing and the rest), sent to the caller's PEMB::ICallback, and the
// caller's chance to cancel; plus the day:month:year reader of sort dates.
//
// ParseProgress is a plain record filled by its owner (the step) before
// startProgress; a value-initialised record (`ParseProgress p{};` or a
// member) is all zeros with the processor clock as its clock. Messages carry
// the id 1900 + step and the step's name in the callback's language (the
// tables of common/DvorexProgressMsg.h).
//
// Ownership: the callback is borrowed and must outlive the step; the record
// owns its per-thread counters.
// Thread-safety: the threads of a step share one record, each writing only
// its own counter; the other fields and the three operations belong to one
// thread at a time (the record takes no lock).
// Errors: updateProgress throws PEMB::CException code 0 "Execution cancelled
// by user" when the callback asks to cancel; nothing else is thrown but
// std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PARSEPROGRESS_H_
#define PEMB_EXTRACTOR_PARSEPROGRESS_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <vector>

namespace PEMB {

class ICallback;

struct ParseProgress {
  // An unknown total: percentages come from the document counts.
  static const uint64_t kUnknownTotal = UINT64_MAX;

  ICallback* callback = nullptr;
  int stepId = 0;  // 1900 + step number
  uint64_t total = 0;
  std::vector<int> threadCounters;  // the size of each thread's document
  uint64_t done = 0;                // bytes of finished documents
  uint64_t expectedDocuments = 0;
  uint64_t reportInterval = 0;  // in documents
  uint64_t startedDocuments = 0;
  double ratio = 0;  // original size to text length
  uint64_t lastPercentage = 0;
  std::clock_t lastCheck = 0;
  // Processor time; replaceable so tests can drive the cancellation check.
  std::clock_t (*clock)() = &std::clock;
  // When updateProgress last read the standard processor clock: that read is
  // a system call, so it is made at most once a millisecond of wall time (the
  // cancellation check is then at most that late). An injected clock is read
  // at every update.
  std::chrono::steady_clock::time_point lastClockRead{};
  std::clock_t lastClock = 0;  // what that read answered

  // With more than one thread the counters become that many zeros; done and
  // the check time restart (from a standard clock read less than a
  // millisecond of wall time old, if any); 0 % is sent.
  void startProgress(int nbThreads);
  // 100 % is sent.
  void endProgress();
  // Restarts the record for a pass over a corpus of `size` bytes (unknown
  // when 0) in `files` files, reported every hundredth file from 100 files
  // on, else every 10 documents, then startProgress(nbThreads).
  void startCorpus(uint64_t size, long files, int nbThreads);
  // A document of `sourceSize` bytes and `textLength` bytes of text starts
  // on `thread`'s counter (made when missing): counted, its ratio noted.
  // Returns the counter's slot.
  size_t startDocument(int thread, long sourceSize, size_t textLength);
  // The document of `slot` is finished: its size joins the total, then
  // updateProgress(0).
  void endDocument(size_t slot);
  // Asks the callback about cancelling after 2 s of processor time, then sends
  // the new percentage when it is above the last one sent: with a known total
  // (bytes + done) / total, not limited to 100; with an unknown total, every
  // reportInterval started documents, started / expected, at most 100.
  void updateProgress(unsigned long bytes);

 private:
  void send(int percentage);
  // Reads the processor clock into lastClock when a read is due; whether it
  // did.
  bool readClockIfDue();
};

// The local calendar time of 00:00:00 on a "day:month:year" date; -1 for a
// text shorter than 10 characters (so "01:02:2003", not "1:2:2003").
std::time_t FSMkTime(const char* text);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PARSEPROGRESS_H_

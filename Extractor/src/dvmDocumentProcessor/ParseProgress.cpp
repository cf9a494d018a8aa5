/*
 * Runs the progress record of an engine step and reads sort dates. startCorpus sets the total and
 * report interval, then startProgress sends 0 %. Each document goes through startDocument and
 * endDocument, and endDocument calls updateProgress. updateProgress asks the callback about
 * cancelling and sends a percentage only when it rises. Reads of the processor clock pass through
 * readClockIfDue.
 */
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>

#include "common/CException.h"
#include "common/DvorexProgressMsg.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

const std::clock_t kCancelCheckSeconds = 2;
const std::chrono::milliseconds kClockReadInterval(1);

// Truncates, keeping a value too large for an int at INT_MAX.
int truncatedPercentage(double percentage) {
  // Written as a negated comparison so that NaN, which compares false, also gives INT_MAX; 250.7
  // gives 250.
  if (!(percentage < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(percentage);
}

}  // namespace

void ParseProgress::send(int percentage) {
  if (callback == nullptr) return;
  reportDvorexStep(*callback, stepId - DVOREX_STEP_BASE_ID, percentage);
}

void ParseProgress::startProgress(int nbThreads) {
  // One thread or none leaves the counters as they are; startDocument grows them on demand.
  if (nbThreads > 1) threadCounters.assign(static_cast<size_t>(nbThreads), 0);
  // The scoring module starts a corpus per record: a read of the processor
  // clock less than a millisecond old stands for a new one.
  readClockIfDue();
  lastCheck = lastClock;
  done = 0;
  send(0);
}

void ParseProgress::endProgress() { send(100); }

void ParseProgress::startCorpus(uint64_t size, long files, int nbThreads) {
  // A size of 0 switches to count-based percentages. Example: 2500 files give an interval of 25
  // documents, 40 files give 10, and a negative count gives 0 expected, so no count-based
  // percentage is sent.
  total = size == 0 ? kUnknownTotal : size;
  expectedDocuments = files < 0 ? 0 : static_cast<uint64_t>(files);
  reportInterval = files >= 100 ? static_cast<uint64_t>(files / 100) : 10;
  startedDocuments = 0;
  lastPercentage = 0;
  startProgress(nbThreads);
}

size_t ParseProgress::startDocument(int thread, long sourceSize, size_t textLength) {
  const size_t slot = static_cast<size_t>(thread < 0 ? 0 : thread);
  if (threadCounters.size() <= slot) threadCounters.resize(slot + 1, 0);
  ++startedDocuments;
  // An empty text keeps the ratio of the last document that had text.
  if (textLength != 0) ratio = static_cast<double>(sourceSize) / static_cast<double>(textLength);
  threadCounters[slot] = static_cast<int>(sourceSize);
  return slot;
}

void ParseProgress::endDocument(size_t slot) {
  done += static_cast<uint64_t>(threadCounters[slot]);
  updateProgress(0);
}

bool ParseProgress::readClockIfDue() {
  // Only the standard clock is rate-limited, recognised by its function address; an injected clock
  // is read at every call.
  if (clock == &std::clock) {
    const std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    if (wall - lastClockRead < kClockReadInterval) return false;
    lastClockRead = wall;
  }
  lastClock = clock();
  return true;
}

void ParseProgress::updateProgress(unsigned long bytes) {
  if (readClockIfDue() && (lastClock - lastCheck) / CLOCKS_PER_SEC >= kCancelCheckSeconds) {
    if (callback != nullptr && callback->isCancelRequested()) {
      throw CException(0, _PEMBCommonErrorMsg[0], __FILE__, __LINE__);
    }
    lastCheck = lastClock;
  }
  int percentage;
  if (total != kUnknownTotal) {
    // An empty corpus has no percentage to give.
    if (total == 0) return;
    // Example: done 300, bytes 50 and total 1000 give 35.
    percentage = truncatedPercentage((static_cast<double>(bytes) + static_cast<double>(done)) /
                                     static_cast<double>(total) * 100.0);
  } else {
    if (reportInterval == 0 || expectedDocuments == 0) return;
    // Example: with 200 expected and an interval of 10, the 50th started document sends 25 % and
    // the 55th sends nothing.
    if (startedDocuments % reportInterval != 0) return;
    percentage = truncatedPercentage(static_cast<double>(startedDocuments) /
                                     static_cast<double>(expectedDocuments) * 100.0);
    if (percentage > 100) percentage = 100;
  }
  if (static_cast<uint64_t>(percentage) <= lastPercentage) return;
  lastPercentage = static_cast<uint64_t>(percentage);
  send(percentage);
}

std::time_t FSMkTime(const char* text) {
  if (text == nullptr || std::strlen(text) < 10) return -1;
  int day = 0, month = 0, year = 0;
  // Fields that are missing stay 0, as the date reader has always done.
  std::sscanf(text, "%d:%d:%d", &day, &month, &year);
  std::tm date{};
  date.tm_mday = day;
  // Example: "05:03:2004" gives tm_mday 5, tm_mon 2, tm_year 104. A tm_isdst of -1 lets mktime
  // choose daylight saving, and mktime normalises out-of-range fields, so month 0 lands in
  // December of the previous year.
  date.tm_mon = month - 1;
  date.tm_year = year - 1900;
  date.tm_isdst = -1;
  return std::mktime(&date);
}

}  // namespace PEMB

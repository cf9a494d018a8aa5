/*
 * Tests ParseProgress, which reports a step's progress through a callback as percentages and asks
 * that callback about cancellation once enough processor time has passed. Percentages come from
 * bytes against a known total, or from started documents against an expected count when the total
 * is unknown. Each test builds its object through Prepared, which wires in a recording callback, a
 * step id and FakeClock. Setting gNow then moves processor time without waiting. The file also
 * checks the localised step names, including the Shift_JIS Japanese table, and FSMkTime's
 * day:month:year parsing.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "common/CException.h"
#include "common/DvorexProgressMsg.h"
#include "common/ICUEncodingConv.h"
#include "testsupport/CodePage.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::ParseProgress;
using pemb_test::RecordingCallback;

// The injected processor clock.
std::clock_t gNow = 0;
// Has std::clock's signature, so the same clock pointer can hold either this function or the real
// clock.
std::clock_t FakeClock() { return gNow; }

// Resets gNow to zero so time left over from an earlier case or test never makes a cancellation
// check due; the message id becomes 1900 + step, so step 2 sends 1902.
ParseProgress Prepared(RecordingCallback& callback, int step) {
  ParseProgress progress{};
  progress.callback = &callback;
  progress.stepId = 1900 + step;
  progress.clock = &FakeClock;
  gNow = 0;
  return progress;
}

// Collects the percentage of every recorded message in order, so a case's expected vector is
// exactly the sequence that was sent.
std::vector<int> Percentages(const RecordingCallback& callback) {
  std::vector<int> out;
  for (const auto& m : callback.messages()) out.push_back(m.getProgressStatus());
  return out;
}

TEST(ParseProgressTest, StartsValueInitialised) {
  ParseProgress progress{};
  EXPECT_EQ(nullptr, progress.callback);
  EXPECT_EQ(0u, progress.total);
  EXPECT_EQ(0u, progress.done);
  EXPECT_EQ(0u, progress.lastPercentage);
  EXPECT_TRUE(progress.threadCounters.empty());
}

TEST(ParseProgressTest, StartAndEndSendTheStepMessage) {
  RecordingCallback callback;
  callback.language = PEMB::LANG_ENGLISH;
  ParseProgress progress = Prepared(callback, 2);
  // A stale count shows that startProgress clears done back to 0.
  progress.done = 99;
  progress.startProgress(4);
  EXPECT_EQ(4u, progress.threadCounters.size());
  EXPECT_EQ(0u, progress.done);
  progress.endProgress();
  ASSERT_EQ(2u, callback.messages().size());
  for (const auto& m : callback.messages()) {
    EXPECT_EQ(1902, m.getMessageID());
    EXPECT_EQ(PEMB::CMessage::MSG_PROGRESS, m.getMessageLevel());
    EXPECT_EQ("EXTRACTION", m.getMessage());
  }
  EXPECT_EQ((std::vector<int>{0, 100}), Percentages(callback));
  // Restarting with fewer threads keeps the four counters already allocated.
  progress.startProgress(1);
  EXPECT_EQ(4u, progress.threadCounters.size()) << "one thread keeps the counters";
}

TEST(ParseProgressTest, PercentagesFromBytesAndFromDocuments) {
  struct Update {
    unsigned long bytes;
    uint64_t startedDocuments;
  };
  struct Case {
    const char* name;
    uint64_t total;
    uint64_t expected;
    uint64_t interval;
    std::vector<Update> updates;
    std::vector<int> sent;
  };
  const uint64_t unknown = ParseProgress::kUnknownTotal;
  // A percentage is (done + bytes) * 100 / total, truncated and not clamped. With a total of 200,
  // the byte counts 20, 50, 50 and 200 give 10, 25, a repeat that is suppressed, and 100. With 250
  // of 100 the result is 250. With an unknown total, started documents count against expected: 10,
  // 20 and 50 of 50 give 20, 40 and 100, while 15 and then 60 send nothing. A zero interval, zero
  // expected documents or a zero total send nothing at all.
  const Case cases[] = {
      {"known total", 200, 0, 0, {{20, 0}, {50, 0}, {50, 0}, {200, 0}}, {10, 25, 100}},
      {"known total smaller than the bytes", 100, 0, 0, {{250, 0}}, {250}},
      {"same percentage twice sends once", 1000, 0, 0, {{101, 0}, {105, 0}}, {10}},
      {"unknown total, every interval",
       unknown,
       50,
       10,
       {{0, 10}, {0, 15}, {0, 20}, {0, 50}, {0, 60}},
       {20, 40, 100}},
      {"unknown total with no interval", unknown, 50, 0, {{0, 10}}, {}},
      {"unknown total with no expected documents", unknown, 0, 10, {{0, 10}}, {}},
      {"empty corpus", 0, 0, 0, {{0, 0}, {10, 0}}, {}},
  };
  for (const Case& c : cases) {
    RecordingCallback callback;
    ParseProgress progress = Prepared(callback, 6);
    progress.total = c.total;
    progress.expectedDocuments = c.expected;
    progress.reportInterval = c.interval;
    for (const Update& u : c.updates) {
      progress.startedDocuments = u.startedDocuments;
      progress.updateProgress(u.bytes);
    }
    EXPECT_EQ(c.sent, Percentages(callback)) << c.name;
  }
}

// done holds bytes already finished, so 40 plus a current 10 out of 100 gives 50.
TEST(ParseProgressTest, DoneBytesCount) {
  RecordingCallback callback;
  ParseProgress progress = Prepared(callback, 6);
  progress.total = 100;
  progress.startProgress(1);
  progress.done = 40;
  progress.updateProgress(10);
  EXPECT_EQ((std::vector<int>{0, 50}), Percentages(callback));
}

// The check fires at exactly two seconds of processor time since the last check, not before. A
// pending cancel then surfaces as a CException with code 0.
TEST(ParseProgressTest, CancelIsAskedAfterTwoSecondsOfProcessorTime) {
  RecordingCallback callback;
  ParseProgress progress = Prepared(callback, 6);
  progress.total = 100;
  progress.startProgress(1);
  callback.requestCancel();
  gNow = 2 * CLOCKS_PER_SEC - 1;
  EXPECT_NO_THROW(progress.updateProgress(1)) << "under two seconds nobody is asked";
  gNow = 2 * CLOCKS_PER_SEC;
  try {
    progress.updateProgress(2);
    FAIL() << "no cancellation";
  } catch (const PEMB::CException& e) {
    EXPECT_EQ(0, e.getErrorCode());
    EXPECT_EQ("Execution cancelled by user", e.getMessage());
  }
}

TEST(ParseProgressTest, CheckTimeMovesOnWhenNotCancelled) {
  RecordingCallback callback;
  ParseProgress progress = Prepared(callback, 6);
  progress.total = 100;
  progress.startProgress(1);
  // The check at three seconds finds no cancel and moves the last check to three seconds. At four
  // seconds only one second has passed, so the cancel requested since is not yet seen.
  gNow = 3 * CLOCKS_PER_SEC;
  progress.updateProgress(1);
  callback.requestCancel();
  gNow = 4 * CLOCKS_PER_SEC;
  EXPECT_NO_THROW(progress.updateProgress(2)) << "one second since the last check";
}

// The processor clock is read sparingly; a check that is due still comes.
TEST(ParseProgressTest, TheProcessorClockStillLeadsToTheCheck) {
  RecordingCallback callback;
  ParseProgress progress = Prepared(callback, 2);
  progress.clock = &std::clock;
  progress.total = 100;
  progress.startProgress(1);
  progress.updateProgress(1);
  callback.requestCancel();
  // Backdating the last check by three seconds makes a check due at once without sleeping.
  progress.lastCheck = std::clock() - 3 * CLOCKS_PER_SEC;
  const auto start = std::chrono::steady_clock::now();
  bool cancelled = false;
  // Due within a millisecond of wall time; a second is ample.
  while (!cancelled && std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
    try {
      progress.updateProgress(2);
    } catch (const PEMB::CException& e) {
      EXPECT_EQ(0, e.getErrorCode());
      cancelled = true;
    }
  }
  EXPECT_TRUE(cancelled);
}

TEST(ParseProgressTest, StepNamesFollowTheCallbackLanguage) {
  struct Case {
    int language;
    int step;
    const char* utf8Name;
  };
  // Languages without a table of their own, including the raw value 13, get the English names. The
  // Japanese table keeps some names in English, such as step 10. getMessage yields UTF-8 even
  // though that table holds Shift_JIS bytes.
  const Case cases[] = {
      {PEMB::LANG_ENGLISH_FRENCH, 0, "LOAD DATA CACHE"},
      {PEMB::LANG_ALL, 12, "TLA COMPILATION"},
      {13, 1, "PREPROCESSING"},
      {PEMB::LANG_FRENCH, 0, "Chargement des données"},
      {PEMB::LANG_GERMAN, 11, "WÖRTERBUCHKOMPILIERUNG"},
      {PEMB::LANG_SPANISH, 8, "ÍNDICE DE REPOSITORIO"},
      {PEMB::LANG_ITALIAN, 9, "CALCOLO DEL PUNTEGGIO"},
      {PEMB::LANG_JAPANESE, 0, "データの取り込み"},
      {PEMB::LANG_JAPANESE, 10, "CONCEPT MAP INDEX"},
      {PEMB::LANG_JAPANESE, 12, "TLA コンパイル"},
  };
  for (const Case& c : cases) {
    RecordingCallback callback;
    callback.language = static_cast<PEMB::eLang>(c.language);
    ParseProgress progress = Prepared(callback, c.step);
    progress.startProgress(1);
    ASSERT_EQ(1u, callback.messages().size());
    EXPECT_EQ(c.utf8Name, callback.messages()[0].getMessage())
        << "language " << c.language << " step " << c.step;
  }
}

// The Japanese names are Shift_JIS bytes: ICU reads them back as the names.
TEST(ParseProgressTest, JapaneseNamesAreShiftJis) {
  const char* const utf8[] = {"データの取り込み",
                              "前処理",
                              "抽出",
                              "強制語の追加",
                              "タイプの識別",
                              "再グループ化",
                              "インデクセーション",
                              "結果の取得",
                              "インデックスの作成",
                              "カテゴリへのドキュメントの割り当て",
                              "CONCEPT MAP INDEX",
                              "辞書のコンパイル",
                              "TLA コンパイル"};
  PEMB::ICUEncodingConv converter;
  // The table has 13 entries, indexed by step 0 to 12. The converter returns a new[] buffer that
  // the unique_ptr releases.
  for (int step = 0; step < 13; ++step) {
    const char* bytes = PEMB::_DvorexProgressMsg_JA[step];
    std::unique_ptr<char[]> back(
        converter.convertToUTF8("shift_jis", bytes, static_cast<int>(std::strlen(bytes)), 4));
    EXPECT_STREQ(utf8[step], back.get()) << "step " << step;
  }
}

TEST(FSMkTimeTest, ReadsDayMonthYear) {
  // The value is copied before setenv, because setenv may overwrite the string getenv returned.
  const char* savedTz = std::getenv("TZ");
  const std::string saved = savedTz != nullptr ? savedTz : "";
  setenv("TZ", "UTC", 1);
  tzset();
  struct Case {
    const char* text;
    std::time_t expected;
  };
  // Fields must have two digits, so "1:2:2003" fails like the empty text. UTC makes the expected
  // epoch seconds independent of the machine's zone, and the original TZ is restored afterwards
  // for later tests.
  const Case cases[] = {
      {"01:02:2003", 1044057600},  // 1 February 2003, 00:00 UTC
      {"1:2:2003", -1},
      {"", -1},
      {"31:12:1999", 946598400},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, PEMB::FSMkTime(c.text)) << c.text;
  EXPECT_EQ(-1, PEMB::FSMkTime(nullptr));
  if (savedTz != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace

// The web-feed node's records: the feed entries of a run turned into records
// of seven fields, the reader's problem entries into status messages, and
// each run on one peer handing out its own entries only. The run itself
// goes through the scripted reader; the entries are then parsed into the
// peer's feed result as the run would have parsed them.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "src/NewsPullNode/tests/newspull_test_support.h"

namespace {

using newspull_test::Drained;
using newspull_test::NewsPullTest;
using PEMB::NewsPullNodePeer;

std::string Feed(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>" + entries + "</feed>";
}

// An entry of the given problem type (0 a feed entry) and title or message.
std::string Entry(int type, const std::string& text) {
  if (type == 0) return "<entry><title>" + text + "</title></entry>";
  return "<entry><problem_type>" + std::to_string(type) + "</problem_type><problem_msg>" + text +
         "</problem_msg></entry>";
}

// Where the published date starts in a drained record line.
size_t DatesStart(const std::string& record) {
  size_t start = 0;
  for (int bar = 0; bar < NewsPullNodePeer::kPublishedDateField; ++bar) {
    start = record.find('|', start) + 1;
  }
  return start;
}

// The record lines without their two dates (each ends in "|").
std::vector<std::string> WithoutDates(std::vector<std::string> records) {
  for (std::string& record : records) record.erase(DatesStart(record));
  return records;
}

class NewsPullRecordsTest : public NewsPullTest {
 protected:
  void SetUp() override {
    NewsPullTest::SetUp();
    peer_ = ConfiguredPeer({{"urls", "http://a/"}});
  }

  // A run whose reader returned `entries`: its records, and the status
  // lines it sent.
  Drained Run(const std::string& entries, std::vector<std::string>& statuses) {
    const size_t from = host_.statusDetails.size();
    int detail = 0;
    EXPECT_EQ(peer_->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
    EXPECT_TRUE(peer_->getFeedResult().m_entries.empty());
    peer_->getFeedResult().parseFromString(Feed(entries));
    Drained drained = Drain(*peer_);
    statuses = Statuses(from);
    return drained;
  }

  std::unique_ptr<NewsPullNodePeer> peer_;
};

TEST_F(NewsPullRecordsTest, EntriesBecomeRecords) {
  const std::string dated = "<title>t</title><summary>s</summary><content>c</content>";
  struct Case {
    const char* name;
    std::string entries;
    std::vector<std::string> records;
    std::vector<std::string> statuses;
  };
  const Case cases[] = {
      {"the seven fields",
       "<entry>" + dated +
           "<published>2000</published><updated>1999</updated>"
           "<author><name>Ann</name></author><author><name>Bob</name></author>"
           "<contributor><name>Ann</name></contributor><contributor><name>Bob</name>"
           "</contributor></entry>",
       {"t|s|c|Ann, Bob|Ann , Bob |2|1"},
       {}},
      {"nothing but a title",
       "<entry><title>t</title><published>-1500</published>"
       "<updated>abcd</updated></entry>",
       {"t|||||-1|0"},
       {}},
      {"thirteen digits of milliseconds",
       "<entry><published>1234567890123</published><updated>+0004000</updated></entry>",
       {"|||||1234567890|4"},
       {}},
      {"types 3, 0, 2, 0",
       Entry(3, "note") + Entry(0, "one") + Entry(2, "careful") + Entry(0, "two"),
       {"one|||||", "two|||||"},
       {"information: Info: note []", "warning: careful"}},
      {"types 0, 1, 0: the error ends the run",
       Entry(0, "one") + Entry(1, "broken") + Entry(0, "never"),
       {"one|||||"},
       {"fatal 0: broken"}},
      {"only a warning",
       Entry(2, "careful"),
       {},
       {"warning: careful", "fatal 0: No valid data has been processed"}},
      {"no entries", "", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> statuses;
    const long long before = static_cast<long long>(std::time(nullptr));
    const Drained drained = Run(c.entries, statuses);
    const long long after = static_cast<long long>(std::time(nullptr));
    EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS) << c.name;
    // Short date texts are the time of the run, which the rows cannot know:
    // the rows end in "|" there, and the times are checked here.
    std::vector<std::string> records = drained.records;
    for (std::string& record : records) {
      if (c.records.empty() || c.records[0].back() != '|') break;
      const size_t published = DatesStart(record);
      const std::string dates = record.substr(published);
      const size_t bar = dates.find('|');
      for (const std::string& time : {dates.substr(0, bar), dates.substr(bar + 1)}) {
        EXPECT_GE(std::stoll(time), before) << c.name;
        EXPECT_LE(std::stoll(time), after) << c.name;
      }
      record.erase(published);
    }
    EXPECT_EQ(records, c.records) << c.name;
    EXPECT_EQ(statuses, c.statuses) << c.name;
    int detail = 0;
    EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);
  }
}

TEST_F(NewsPullRecordsTest, TimesAreMillisecondsSince1970) {
  struct Case {
    const char* text;
    long long seconds;  // -7: the current time
  } cases[] = {
      {"2000", 2},      {"1999", 1},
      {"-1500", -1},    {"123", -7},
      {"", -7},         {"abcd", 0},
      {"  42000x", 42}, {"1234567890123", 1234567890},
      {"-999", 0},      {"99999999999999999999", 9223372036854775},
  };
  for (const Case& c : cases) {
    const long long before = static_cast<long long>(std::time(nullptr));
    const long long seconds = NewsPullNodePeer::convertToTimestamp(c.text);
    if (c.seconds == -7) {
      EXPECT_GE(seconds, before) << c.text;
      EXPECT_LE(seconds, static_cast<long long>(std::time(nullptr))) << c.text;
    } else {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

TEST_F(NewsPullRecordsTest, EachRunHandsOutItsOwnEntries) {
  std::vector<std::string> statuses;
  Drained drained = Run(Entry(0, "one") + Entry(1, "broken") + Entry(0, "never"), statuses);
  EXPECT_EQ(WithoutDates(drained.records), std::vector<std::string>{"one|||||"});
  EXPECT_EQ(statuses, std::vector<std::string>{"fatal 0: broken"});
  // The error stays the end of this run.
  int detail = 0;
  EXPECT_EQ(peer_->nextRecord(&detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(Statuses(host_.statusDetails.size() - 1), std::vector<std::string>{"fatal 0: broken"});
  EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);

  // The next run starts from its own entries, past the earlier error.
  drained = Run(Entry(0, "two") + Entry(0, "three"), statuses);
  EXPECT_EQ(WithoutDates(drained.records), (std::vector<std::string>{"two|||||", "three|||||"}));
  EXPECT_EQ(statuses, std::vector<std::string>());
  EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);

  // And reports that it emitted nothing, whatever earlier runs emitted.
  drained = Run(Entry(3, "note"), statuses);
  EXPECT_EQ(drained.records, std::vector<std::string>());
  EXPECT_EQ(statuses, (std::vector<std::string>{"information: Info: note []",
                                                "fatal 0: No valid data has been processed"}));
  EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);
}

TEST_F(NewsPullRecordsTest, CancelBetweenRecordsAnswers12) {
  std::vector<std::string> statuses;
  int detail = 0;
  ASSERT_EQ(peer_->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  peer_->getFeedResult().parseFromString(Feed(Entry(0, "one") + Entry(0, "two")));
  ASSERT_EQ(peer_->nextRecord(&detail), MORVEXT_OK);
  EXPECT_EQ(peer_->cancelExecution(&detail), MORVEXT_OK);
  void* value = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(peer_->getRecordValue(0, &value, &size, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(peer_->nextRecord(&detail), MORVEXT_CANCELLED);
  EXPECT_EQ(peer_->getRecordValue(0, &value, &size, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);
  // The next run clears the flag.
  const Drained drained = Run(Entry(0, "three"), statuses);
  EXPECT_EQ(WithoutDates(drained.records), std::vector<std::string>{"three|||||"});
  EXPECT_EQ(peer_->endExecution(&detail), MORVEXT_OK);
}

}  // namespace

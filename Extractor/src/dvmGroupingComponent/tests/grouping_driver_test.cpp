/*
 * Runs doTermGrouping through the GroupingTest fixture. It checks the word-count message, the
 * skipped Japanese language, leads and progress values, the frequency threshold, cancellation at
 * given progress polls, identical groups over two runs, and grouping through the public facade.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmGroupingComponent/tests/grouping_test_util.h"
#include "Extractor/src/dvorexApi/IDvorex.h"
#include "testsupport/ErrorCode.h"

namespace {

using pemb_test::ErrorCode;
using pemb_test::GroupingTest;
using pemb_test::kProduct;
using pemb_test::kUnknown;

// "data base" and "database" make three distinct words: data, base and database.
TEST_F(GroupingTest, CreationCountsTheWords) {
  Add("data base");
  Add("database");
  Grouping();
  bool found = false;
  for (const PEMB::CMessage& m : callback.messages()) {
    if (m.getMessageID() == 0 && m.getMessageLevel() == PEMB::CMessage::MSG_INFORMATION) {
      EXPECT_EQ(m.getMessage(), "Grouping/Number of words: 3");
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

// Japanese sends no message at all and sets no lead.
TEST_F(GroupingTest, JapaneseIsNotGrouped) {
  project.resource.language = PEMB::LANG_JAPANESE;
  Add("data base");
  Add("database");
  Grouping().doTermGrouping();
  EXPECT_TRUE(callback.messages().empty());
  EXPECT_EQ(Lead("data base"), "");
  EXPECT_EQ(Lead("database"), "");
}

// "database" wins on extraction count, 5 against 3. Its grouped count is 3 + 5 = 8, and a second
// run without clearing must not make it 16.
TEST_F(GroupingTest, GroupingGivesEveryConceptALeadAndSendsItsProgress) {
  Add("data base", kUnknown, 3);
  Add("database", kUnknown, 5);
  Add("lonely", kUnknown, 1);
  Grouping().doTermGrouping();
  EXPECT_EQ(Lead("data base"), "database");
  EXPECT_EQ(Lead("database"), "database");
  EXPECT_EQ(Lead("lonely"), "lonely");
  // The driver sends 30 before the key step starts its own count at 30.
  EXPECT_EQ(Progress(), (std::vector<int>{0, 20, 30, 30, 50, 70, 90, 100}));
  EXPECT_EQ(Find("database")->getXtrGroupedCounter(), 8) << "the follower is attached";
  Grouping().doTermGrouping();
  EXPECT_EQ(Find("database")->getXtrGroupedCounter(), 8) << "again, without clearing: once";
}

// The group's grouped count is 3 + 5 = 8. Only a frequency above 8, here 9, sets lead and follower
// aside; 8 itself keeps them indexed. A forced lead keeps them indexed at 9 too.
TEST_F(GroupingTest, FrequencyThreshold) {
  struct Case {
    const char* name;
    int frequency;
    bool forcedLead;
    PEMB::MATCH_TYPE expected;
  } const cases[] = {
      {"frequency 0", 0, false, PEMB::MATCH_INDEXED_TERM},
      {"frequency 1", 1, false, PEMB::MATCH_INDEXED_TERM},
      {"a lead below the threshold takes its followers", 9, false, PEMB::MATCH_SET_ASIDE_LEAD},
      {"grouped count equal to the threshold", 8, false, PEMB::MATCH_INDEXED_TERM},
      {"a forced lead protects its followers", 9, true, PEMB::MATCH_INDEXED_TERM},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh dictionary and resource.
    StartAgain();
    project.resource.frequency = c.frequency;
    Add("data base", kUnknown, 3);
    Add("database", kUnknown, 5)->setForcedTerm(c.forcedLead);
    Grouping().doTermGrouping();
    ASSERT_EQ(Lead("data base"), "database") << c.name;
    EXPECT_EQ(Find("data base")->getMatchType(), c.expected) << c.name;
    EXPECT_EQ(Find("database")->getMatchType(), c.expected) << c.name;
  }
}

// cancelAfter(n) lets n polls pass before asking to cancel. Cancelling gives error code 0. With
// two concepts the key step sends 30 and 30 + 60*1/2 = 60, then the driver sends 90.
TEST_F(GroupingTest, Cancellation) {
  struct Case {
    const char* name;
    int pollsBeforeCancel;
    std::vector<int> progress;
    bool keyStepRan;
  } const cases[] = {
      {"requested from the start", 0, {0, 20}, false},
      {"requested at 20 %", 1, {0, 20, 30}, false},
      {"requested at 30 %", 2, {0, 20, 30, 30, 60, 90}, true},
  };
  for (const Case& c : cases) {
    StartAgain();
    Add("data base", kUnknown, 3);
    Add("database", kUnknown, 5);
    callback.cancelAfter(c.pollsBeforeCancel);
    // Progress values pile up across cases, so only those sent by this run are compared.
    const size_t before = Progress().size();
    EXPECT_EQ(ErrorCode([&] { Grouping().doTermGrouping(); }), 0) << c.name;
    std::vector<int> sent = Progress();
    sent.erase(sent.begin(), sent.begin() + before);
    EXPECT_EQ(sent, c.progress) << c.name;
    EXPECT_EQ(Lead("data base") == "database", c.keyStepRan) << c.name;
    // Lifts the cancel request so later cases and teardown run to the end.
    callback.cancelAfter(1000000);
  }
}

TEST_F(GroupingTest, TwoGroupingsInARowGiveTheSameGroups) {
  for (const char* form : {"data base", "database", "bank", "banks", "big banks", "big bank",
                           "e-mail", "email", "model", "models", "bank loans", "loan banks"}) {
    Add(form, kUnknown, 2);
  }
  auto leads = [&] {
    std::map<std::string, std::string> out;
    std::unique_ptr<PEMB::IDvmConceptIterator> it(dico->createConceptIterator(false));
    while (it->hasMore()) {
      PEMB::DvmConcept* concept = it->next();
      out[concept->getForm()] = concept->getLeadTerm() ? concept->getLeadTerm() : "";
    }
    return out;
  };
  Grouping().doTermGrouping();
  const std::map<std::string, std::string> first = leads();
  // The second run starts from cleared groups, so equal maps show grouping depends only on the
  // concepts.
  dico->clearGrouping();
  Grouping().doTermGrouping();
  EXPECT_EQ(leads(), first);
  EXPECT_EQ(first.at("banks"), "bank") << "inflected forms group by their normal form";
  EXPECT_EQ(first.at("loan banks"), first.at("bank loans"))
      << "permuted inflected forms meet only through the normalised list";
}

// Uses a real facade with the standard model in a temporary root. Grouping must return 0, send
// progress message 1905, and allow clearGrouping afterwards.
TEST(GroupingFacade, TheFacadeGroupsItsDictionary) {
  pemb_test::RecordingCallback callback;
  pemb_test::TempDir root;
  std::unique_ptr<PEMB::IDvorex> facade(PEMB::DvorexFactory::createDvorex(callback, 0));
  std::string dir = root.path();
  facade->setRootDir(dir);
  facade->setResourceWithXML(pemb_test::StandardModel().Get());
  EXPECT_EQ(facade->doTermGrouping(), 0);
  EXPECT_TRUE(callback.hasMessageId(1905));
  EXPECT_NO_THROW(facade->clearGrouping());
}

}  // namespace

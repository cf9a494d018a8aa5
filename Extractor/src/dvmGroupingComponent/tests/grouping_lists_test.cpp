/*
 * Tests the grouping steps that work from lists and settings. They cover attaching a one-word
 * Unknown to the Person whose form ends in it, the persons setting that gates this inside
 * doTermGrouping, collecting follow terms under their lead with summed counts, and suppressing
 * whole groups through the excluded-terms list. Each test adds concepts through the GroupingTest
 * fixture and sets leads by hand where a step reads them. It then runs one step of Grouping() and
 * reads back leads, types, match types and counters. Table-driven tests call StartAgain per row,
 * so every row begins with a fresh dictionary and grouping.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmGroupingComponent/tests/grouping_test_util.h"

namespace {

using pemb_test::GroupingTest;
using pemb_test::kPerson;
using pemb_test::kProduct;
using pemb_test::kUnknown;

// A one-word Unknown goes under the Person with the higher count. For example, anna smith 4 and
// john smith 9 put "smith" under john smith. A tie is settled only by an existing lead relation,
// and an expected lead of "" means the single concept keeps no leader.
TEST_F(GroupingTest, OneWordUnknownGoesUnderThePersonOfItsSurname) {
  struct Person {
    const char* form;
    int count;
  };
  struct Case {
    const char* name;
    std::vector<Person> persons;
    bool firstLeadsSecond;
    const char* single;
    int singleType;
    const char* lead;
  } const cases[] = {
      {"the higher count wins",
       {{"anna smith", 4}, {"john smith", 9}},
       false,
       "smith",
       kUnknown,
       "john smith"},
      {"equal counts, neither leading: left alone",
       {{"anna smith", 4}, {"john smith", 4}},
       false,
       "smith",
       kUnknown,
       ""},
      {"equal counts, the first leading the second",
       {{"anna smith", 4}, {"john smith", 4}},
       true,
       "smith",
       kUnknown,
       "john smith"},
      {"one person", {{"anna smith", 1}}, false, "smith", kUnknown, "anna smith"},
      {"a one-word Person is not moved", {{"anna smith", 4}}, false, "smith", kPerson, ""},
      {"a two-word Unknown is not moved", {{"anna smith", 4}}, false, "mr smith", kUnknown, ""},
      {"no person of that surname", {{"anna smith", 4}}, false, "jones", kUnknown, ""},
  };
  for (const Case& c : cases) {
    StartAgain();
    std::vector<PEMB::DvmConcept*> persons;
    for (const Person& p : c.persons) persons.push_back(Add(p.form, kPerson, p.count));
    // The second person is made its own lead before the first is put under it. This gives the tie
    // between equal counts a lead relation that the grouping can follow.
    if (c.firstLeadsSecond) {
      persons[1]->setLeadTerm(persons[1], false, false);
      persons[0]->setLeadTerm(persons[1], false, false);
    }
    PEMB::DvmConcept* single = Add(c.single, c.singleType, 1);
    Grouping().groupUnkwownWithPerson();
    // getTermLeader may return null. Null is compared as "", so the rows expecting no move match
    // it.
    const PEMB::DvmConcept* lead = single->getTermLeader();
    EXPECT_EQ(lead ? lead->getForm() : "", std::string(c.lead)) << c.name;
    // The type is checked only for rows where a move is expected; a concept left alone keeps its
    // own type.
    if (*c.lead != '\0') {
      EXPECT_EQ(single->getTypeId(), kPerson) << c.name << ": takes the person's type";
    }
  }
}

// With the setting off, doTermGrouping still makes "smith" its own lead, so Lead returns "smith"
// rather than "".
TEST_F(GroupingTest, PersonGroupingFollowsItsSetting) {
  for (bool on : {false, true}) {
    StartAgain();
    project.resource.persons = on;
    Add("anna smith", kPerson, 4);
    Add("smith", kUnknown, 1);
    Grouping().doTermGrouping();
    EXPECT_EQ(Lead("smith"), on ? "anna smith" : "smith") << "person grouping " << on;
  }
}

// "data base" follows "database", so the lead's grouped counter is 5 + 3 = 8. The lead itself is
// counted but not listed among its attached terms, and a lead of type 0 collects no followers.
TEST_F(GroupingTest, FollowTermsAreAttachedToTheirLead) {
  PEMB::DvmConcept* lead = Add("database", kProduct, 5);
  PEMB::DvmConcept* follower = Add("data base", kProduct, 3);
  PEMB::DvmConcept* antiLead = Add("nothing", 0, 1);
  PEMB::DvmConcept* underAntiLead = Add("nothing much", 0, 1);
  lead->setLeadTerm(lead, false, true);
  follower->setLeadTerm(lead, false, true);
  antiLead->setLeadTerm(antiLead, false, true);
  underAntiLead->setLeadTerm(antiLead, false, true);
  Grouping().createFollowtermsList();
  EXPECT_TRUE(lead->isAttachedTerm(follower));
  EXPECT_FALSE(lead->isAttachedTerm(lead)) << "a lead is not its own follower";
  EXPECT_FALSE(antiLead->isAttachedTerm(underAntiLead)) << "a lead of type 0 gets no followers";
  EXPECT_EQ(lead->getXtrGroupedCounter(), 8);
}

// "central bank" is excluded, and its follower "federal reserve" loses its type and count with it.
// "stock market" was never added, yet processDicoSup leaves a concept for it marked excluded. The
// two wildcard entries create nothing and leave "john's" indexed.
TEST_F(GroupingTest, ExcludedTermsSuppressTheirWholeGroup) {
  project.resource.excluded = {"bank", "*'s", "*-", "stock market"};
  PEMB::DvmConcept* lead = Add("central bank", kProduct, 5);
  PEMB::DvmConcept* follower = Add("federal reserve", kProduct, 3);
  PEMB::DvmConcept* kept = Add("river side", kProduct, 2);
  PEMB::DvmConcept* possessive = Add("john's", kProduct, 2);
  lead->setLeadTerm(lead, false, true);
  follower->setLeadTerm(lead, false, true);
  kept->setLeadTerm(kept, false, true);
  possessive->setLeadTerm(possessive, false, true);
  Grouping().createFollowtermsList();
  Grouping().processDicoSup();
  struct Case {
    const char* form;
    PEMB::MATCH_TYPE kind;
    int type;
    int count;
  } const cases[] = {
      {"central bank", PEMB::MATCH_EXCLUDED_TERM, 0, 0},
      {"federal reserve", PEMB::MATCH_EXCLUDED_TERM, 0, 0},
      {"river side", PEMB::MATCH_INDEXED_TERM, kProduct, 2},
      {"john's", PEMB::MATCH_INDEXED_TERM, kProduct, 2},
      {"stock market", PEMB::MATCH_EXCLUDED_TERM, 0, 0},
  };
  for (const Case& c : cases) {
    PEMB::DvmConcept* concept = Find(c.form);
    ASSERT_NE(concept, nullptr) << c.form;
    EXPECT_EQ(concept->getMatchType(), c.kind) << c.form;
    EXPECT_EQ(concept->getTypeId(), c.type) << c.form;
    EXPECT_EQ(concept->getXtrCounter(), c.count) << c.form;
  }
  // Neither wildcard entry becomes a concept of its own.
  EXPECT_EQ(Find("*'s"), nullptr) << "the two patterns are ignored";
  EXPECT_EQ(Find("*-"), nullptr);
}

}  // namespace

/*
 * Tests the key-based grouping machinery. It covers the block allocator that holds key text, the
 * order of a concept's keys, the tie-breaking rules of findCandidate, the precedence of
 * rule-target counts in findCandidate2, grouping of concepts that share a key, the progress
 * percentages of the key step, and the recount when the dictionary grows. Fixture tests build
 * concepts first and create the grouping component before calling its static helpers or steps. The
 * TabCharFactory test stands alone without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Extractor/src/dvmGroupingComponent/tests/grouping_test_util.h"

namespace {

using pemb_test::GroupingTest;
using pemb_test::kUnknown;

// With blocks of 10, a text stays in the current block only while used + length + 1 < 10. For
// example, "abcd" leaves used at 5, and then "efgh" gives 5 + 4 + 1 = 10, so it opens a second
// block and used becomes 5. A text longer than a block gets a block of its own, and the next short
// text still goes to the current block: after "ab" (used 3), "c" makes 5.
TEST(TabCharFactory, AKeyNeverStraddlesTwoBlocks) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    size_t blocks;
    size_t used;
  } const cases[] = {
      {"fits with room to spare", {"abc", "de"}, 1, 7},
      {"used + length + 1 reaching the size takes a new block", {"abcd", "efgh"}, 2, 5},
      {"exactly filling the rest of a block goes to a new block", {"abcd", "abcd"}, 2, 5},
      {"one byte less stays", {"abcd", "abc"}, 1, 9},
      {"a text longer than a block gets one of its own", {"ab", "0123456789ab", "c"}, 2, 5},
  };
  for (const Case& c : cases) {
    PEMB::TabCharFactory blocks(10);
    // createTab opens the first block, so the first copy has somewhere to go.
    blocks.createTab();
    std::vector<const char*> copies;
    for (const std::string& text : c.texts) copies.push_back(blocks.copy(text));
    for (size_t i = 0; i < copies.size(); ++i)
      EXPECT_STREQ(copies[i], c.texts[i].c_str()) << c.name;
    EXPECT_EQ(blocks.blockCount(), c.blocks) << c.name;
    EXPECT_EQ(blocks.used(), c.used) << c.name;
  }
}

// The keys come in a fixed order. The "1_" key appears only with fuzzy grouping and then comes
// first. The last key, "5_", holds the form with its blanks removed: "data base" becomes
// "5_database".
TEST_F(GroupingTest, KeysOfAConceptInTheirOrder) {
  PEMB::DvmConcept* concept = Add("data base");
  Grouping();
  struct Case {
    const char* name;
    bool fuzzy;
    std::vector<std::string> prefixes;
  } const cases[] = {
      {"fuzzy grouping off: no 1_ key", false, {"0_", "2_", "3_", "4_", "5_"}},
      {"fuzzy grouping on: the 1_ key first", true, {"1_", "0_", "2_", "3_", "4_", "5_"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys;
    PEMB::DvmGroupingImp0::computeKeys(*concept, c.fuzzy, keys);
    ASSERT_EQ(keys.size(), c.prefixes.size()) << c.name;
    for (size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(keys[i].substr(0, 2), c.prefixes[i]) << c.name << " key " << i;
    }
    EXPECT_EQ(keys.back(), "5_database") << c.name;
  }
}

// findCandidate settles a pair in this order. First, a pseudo term never beats another kind, and
// of two pseudo terms the first is kept. Next, full substitution wins, and when both are
// substituted the single word wins. After that come the higher count, not inflected over
// inflected, the shorter form, and the byte-wise smaller form. For example, "iotas" beats "theta"
// at equal length 5 because 'i' < 't'.
TEST_F(GroupingTest, ChoiceOfTheLeadBetweenTwoConcepts) {
  struct Term {
    const char* form;
    int count;
    bool inflected;
    PEMB::MATCH_TYPE kind;
    bool substituted;
  };
  struct Case {
    const char* name;
    Term a, b;
    const char* lead;
  } const cases[] = {
      {"the higher count",
       {"alpha", 3, false, PEMB::MATCH_INDEXED_TERM, false},
       {"beta", 5, false, PEMB::MATCH_INDEXED_TERM, false},
       "beta"},
      {"not inflected over inflected",
       {"gamma", 4, true, PEMB::MATCH_INDEXED_TERM, false},
       {"delta", 4, false, PEMB::MATCH_INDEXED_TERM, false},
       "delta"},
      {"the shorter form",
       {"epsilon", 4, false, PEMB::MATCH_INDEXED_TERM, false},
       {"eta", 4, false, PEMB::MATCH_INDEXED_TERM, false},
       "eta"},
      {"the byte-wise smaller form",
       {"theta", 4, false, PEMB::MATCH_INDEXED_TERM, false},
       {"iotas", 4, false, PEMB::MATCH_INDEXED_TERM, false},
       "iotas"},
      {"a pseudo term never leads another kind",
       {"kappa", 9, false, PEMB::MATCH_PSEUDO_TERM, false},
       {"lambda", 1, false, PEMB::MATCH_INDEXED_TERM, false},
       "lambda"},
      {"two pseudo terms keep the first",
       {"mu", 1, false, PEMB::MATCH_PSEUDO_TERM, false},
       {"nu", 9, false, PEMB::MATCH_PSEUDO_TERM, false},
       "mu"},
      {"a fully substituted concept wins",
       {"omicron", 1, false, PEMB::MATCH_INDEXED_TERM, true},
       {"pi", 9, false, PEMB::MATCH_INDEXED_TERM, false},
       "omicron"},
      {"both substituted: the single word",
       {"rho sigma", 9, false, PEMB::MATCH_INDEXED_TERM, true},
       {"tau", 1, false, PEMB::MATCH_INDEXED_TERM, true},
       "tau"},
  };
  // The counts stay empty, so no row is decided by rule targets. All rows share one dictionary,
  // which works because their forms are distinct.
  PEMB::RuleTargetCounts counts;
  for (const Case& c : cases) {
    PEMB::DvmConcept* concepts[2];
    const Term* terms[2] = {&c.a, &c.b};
    for (int i = 0; i < 2; ++i) {
      concepts[i] = Add(terms[i]->form, kUnknown, terms[i]->count);
      concepts[i]->setInflectedTerm(terms[i]->inflected);
      concepts[i]->setMatchType(terms[i]->kind);
      if (terms[i]->substituted) concepts[i]->setIsFullySubstitued();
    }
    Grouping();
    EXPECT_STREQ(PEMB::findCandidate(counts, concepts[0], concepts[1])->getForm(), c.lead)
        << c.name;
  }
}

// The lead of a, "chi", has a rule-target count of 2. That makes a the choice despite b's count of
// 9; with empty counts the higher count wins again.
TEST_F(GroupingTest, RuleTargetCountsComeFirst) {
  PEMB::DvmConcept* a = Add("upsilon", kUnknown, 1);
  PEMB::DvmConcept* b = Add("phi", kUnknown, 9);
  PEMB::DvmConcept* target = Add("chi", kUnknown, 1);
  target->setLeadTerm(target, false, true);
  a->setLeadTerm(target, false, true);
  PEMB::RuleTargetCounts counts{{"chi", 2}};
  EXPECT_EQ(PEMB::findCandidate2(counts, a, b), a);
  EXPECT_EQ(PEMB::findCandidate2(PEMB::RuleTargetCounts(), a, b), b);
}

// "data base" and "database" share the blank-free key, and the one with count 5 leads. "lonely"
// shares no key, so it gets no lead at all, not even itself.
TEST_F(GroupingTest, ConceptsSharingAKeyGoUnderTheChosenLead) {
  Add("data base", kUnknown, 3);
  Add("database", kUnknown, 5);
  Add("lonely", kUnknown, 2);
  PEMB::RuleTargetCounts counts;
  Grouping().groupTermWithKeys(counts, false);
  EXPECT_EQ(Lead("data base"), "database");
  EXPECT_EQ(Lead("database"), "database");
  EXPECT_EQ(Lead("lonely"), "") << "a key of one concept gives no lead";
}

// Progress percentages start at 30 and rise strictly below 90. With one thread and three concepts
// they are 30, 50, 70. The 200-concept row checks only the order and the range.
TEST_F(GroupingTest, KeyStepProgress) {
  struct Case {
    const char* name;
    int threads;
    int concepts;
    std::vector<int> expected;
  } const cases[] = {
      {"one thread, three concepts", 1, 3, {30, 50, 70}},
      {"one concept", 1, 1, {30}},
      {"more threads than concepts", 4, 2, {30, 60}},
      {"many concepts: each percentage once", 2, 200, {}},
  };
  const char* const words[] = {"alpha", "beta", "gamma", "delta", "epsilon"};
  for (const Case& c : cases) {
    StartAgain();
    project.resource.threads = c.threads;
    for (int i = 0; i < c.concepts; ++i) {
      // The appended index keeps all 200 forms distinct while reusing five words.
      Add(std::string(words[i % 5]) + " " + std::to_string(i), kUnknown, 1);
    }
    // StartAgain does not clear the callback, so messages from earlier rows are counted here and
    // dropped before comparing.
    const size_t before = Progress().size();
    PEMB::RuleTargetCounts counts;
    Grouping().groupTermWithKeys(counts, false);
    std::vector<int> sent = Progress();
    sent.erase(sent.begin(), sent.begin() + before);
    if (!c.expected.empty()) {
      EXPECT_EQ(sent, c.expected) << c.name;
    }
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_LT(sent[i - 1], sent[i]) << c.name;
    ASSERT_FALSE(sent.empty()) << c.name;
    EXPECT_EQ(sent.front(), 30) << c.name;
    EXPECT_LT(sent.back(), 90) << c.name;
  }
}

// A second groupTermWithKeys recounts the indexed terms, 2 then 3, instead of reusing the first
// count. The concept added in between is visited and joins the existing "database" group.
TEST_F(GroupingTest, ADictionaryThatGrewIsCountedAgain) {
  Add("data base", kUnknown, 3);
  Add("database", kUnknown, 5);
  PEMB::RuleTargetCounts counts;
  Grouping().groupTermWithKeys(counts, false);
  EXPECT_EQ(Grouping().getNbIndexedTerms(), 2);
  Add("base data", kUnknown, 1);
  Grouping().groupTermWithKeys(counts, false);
  EXPECT_EQ(Grouping().getNbIndexedTerms(), 3);
  EXPECT_EQ(Lead("base data"), "database") << "the new concept is visited";
}

}  // namespace

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/tests/test_term.h"

namespace {

using PEMB::MatchResult;
using PEMB::MatchTypeSet;
using pemb_test::TestTerm;

TEST(MatchedElemTest, DefaultsAndKind) {
  struct Bare : PEMB::MatchedElem {
    const char* getForm() const override { return ""; }
  } bare;
  EXPECT_EQ(bare.getMatchType(), PEMB::MATCH_UNKNOWN_WORD);
  EXPECT_TRUE(bare.hasAposS());
  bare.init(PEMB::MATCH_FORCED_TERM);
  EXPECT_EQ(bare.getMatchType(), PEMB::MATCH_FORCED_TERM);
  TestTerm term("x", PEMB::MATCH_INDEXED_TERM);
  EXPECT_EQ(term.getMatchType(), PEMB::MATCH_INDEXED_TERM);
  EXPECT_TRUE(term.hasAposS());
}

TEST(MatchedElemTest, CharAtWithoutAposS) {
  struct Case {
    const char* name;
    const char* form;
    bool quoteFlag;
    unsigned position;
    bool hyphenSensitive;
    bool quoteTolerant;
    char expected;
  };
  const Case cases[] = {
      {"apostrophe-s skipped", "john's car", true, 5, false, true, 'c'},
      {"apostrophe-s counted", "john's car", true, 5, false, false, 's'},
      {"flag clear reads the stored byte", "john's car", false, 4, false, true, '\''},
      {"apostrophe-s glued to a word counts", "it'sa", true, 3, false, true, 's'},
      {"final quote skipped", "dogs'", true, 4, false, true, 0},
      {"quote before blank skipped", "dogs' toys", true, 4, false, true, ' '},
      {"quote inside a word counts", "don't", true, 3, false, true, '\''},
      {"hyphen reads as blank", "e-mail", true, 1, false, false, ' '},
      {"hyphen sensitive", "e-mail", true, 1, true, false, '-'},
      {"flag clear keeps the hyphen", "e-mail", false, 1, false, false, '-'},
      {"past the end", "ab", true, 7, false, true, 0},
  };
  for (const Case& c : cases) {
    TestTerm term(c.form, PEMB::MATCH_INDEXED_TERM);
    term.setHasAposS(c.quoteFlag);
    EXPECT_EQ(term.getCharAtWithoutAposS(c.position, c.hyphenSensitive, c.quoteTolerant),
              c.expected)
        << c.name;
  }
}

TEST(MatchTypeSetTest, MasksAndKindsOutOfRange) {
  const MatchTypeSet indexedAndForced(192);
  for (int type = 0; type <= 9; ++type) {
    EXPECT_EQ(indexedAndForced.test(type), type == 6 || type == 7) << type;
    EXPECT_TRUE(MatchTypeSet(1023).test(type)) << type;
  }
  EXPECT_EQ(MatchTypeSet(4).to_ulong(), 4u);
  for (int type : {10, -1, 1000}) {
    try {
      MatchTypeSet(1023).test(type);
      ADD_FAILURE() << "no exception for " << type;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "bitset test argument out of range");
    }
  }
}

TEST(MatchResultTest, RecordingRule) {
  const std::string text = "the cat sat";
  const auto at = [&text](size_t offset) { return text.begin() + offset; };
  TestTerm word("w", PEMB::MATCH_INDEXED_TERM);
  TestTerm other("o", PEMB::MATCH_INDEXED_TERM);
  const MatchTypeSet indexed(64);
  const MatchTypeSet all(1023);

  struct Step {
    const char* name;
    PEMB::MatchedElem* element;
    PEMB::MATCH_TYPE type;
    size_t end;
    const MatchTypeSet* set;
    bool kept;
  };
  // One lookup from the start of the text, candidate after candidate.
  const Step steps[] = {
      {"kind outside the set", &word, PEMB::MATCH_FORCED_TERM, 7, &indexed, false},
      {"empty match", &word, PEMB::MATCH_INDEXED_TERM, 0, &indexed, false},
      {"word ending on a blank", &word, PEMB::MATCH_INDEXED_TERM, 4, &indexed, false},
      {"first candidate", &word, PEMB::MATCH_INDEXED_TERM, 3, &indexed, true},
      {"equal length stays with the first", &other, PEMB::MATCH_INDEXED_TERM, 3, &indexed, false},
      {"shorter", &other, PEMB::MATCH_INDEXED_TERM, 2, &indexed, false},
      {"longer", &other, PEMB::MATCH_INDEXED_TERM, 7, &indexed, true},
      {"blanks may end on a blank", nullptr, PEMB::MATCH_BLANKS, 8, &all, true},
  };
  MatchResult result;
  result.init(text.begin(), text.end());
  EXPECT_FALSE(result.isValidMatch());
  EXPECT_FALSE(result.isFullMatch());
  for (const Step& step : steps) {
    EXPECT_EQ(result.record(step.element, step.type, text.begin(), at(step.end), *step.set),
              step.kept)
        << step.name;
  }
  EXPECT_TRUE(result.isValidMatch());
  EXPECT_EQ(result.getElem(), nullptr);
  EXPECT_EQ(result.getMatchType(), PEMB::MATCH_BLANKS);
  EXPECT_EQ(result.validKeepedMatch(), at(8));
  EXPECT_EQ(result.getSurface(), "the cat ");
  EXPECT_FALSE(result.isFullMatch());

  EXPECT_TRUE(result.record(&word, PEMB::MATCH_INDEXED_TERM, text.begin(), text.end(), indexed));
  EXPECT_TRUE(result.isFullMatch());

  result.init(text.begin(), text.end());
  EXPECT_FALSE(result.isValidMatch());
  EXPECT_EQ(result.getElem(), nullptr);
  EXPECT_TRUE(result.record(&word, PEMB::MATCH_INDEXED_TERM, text.begin(), at(3), indexed))
      << "a new lookup starts afresh";
}

}  // namespace

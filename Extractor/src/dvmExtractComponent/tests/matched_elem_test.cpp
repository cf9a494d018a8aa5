/*
 * Tests MatchedElem's defaults, its logical character reading that can skip apostrophes and blank
 * out hyphens, and FormReader's agreement with that reading, then MatchTypeSet's bit masks and the
 * MatchResult rule for keeping the best candidate of a lookup. Character reading is checked twice,
 * against a hand-traced table and against referenceCharAt over random forms. MatchResult is driven
 * through one lookup candidate by candidate, then re-initialised to show that init starts a new
 * lookup.
 */
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/tests/test_term.h"

namespace {

using PEMB::MatchResult;
using PEMB::MatchTypeSet;
using pemb_test::TestTerm;

// A subclass that only supplies getForm shows the base defaults: the unknown-word kind and
// hasAposS true. These hold until init sets the kind.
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
  // Traced example: "john's car" at 5 with quote tolerance skips the "'s", giving j0 o1 h2 n3
  // blank4 c5, so 'c'. Without tolerance the 's' sits at 5. "it'sa" keeps its 's' because a
  // letter, not a blank or the end, follows. The final quote of "dogs'" is dropped, so position 4
  // is past the end and reads 0.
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

// The character at a logical position, read by walking the form from its
// start: the obviously correct reading.
char referenceCharAt(const std::string& form, bool quoteFlag, unsigned position,
                     bool hyphenSensitive, bool quoteTolerant) {
  // With the flag clear the form is read raw, so position == size yields the terminating zero and
  // anything further yields 0.
  if (!quoteFlag) return position <= form.size() ? form.c_str()[position] : 0;
  unsigned count = 0;
  for (size_t i = 0; i < form.size(); ++i) {
    const char c = form[i];
    const char next = i + 1 < form.size() ? form[i + 1] : 0;
    const char after = i + 2 < form.size() ? form[i + 2] : 0;
    // A quote followed by the end or a blank is dropped and not counted.
    if (quoteTolerant && c == '\'' && (next == 0 || next == ' ')) continue;
    // A quote plus 's' followed by the end or a blank drops both; the ++i also skips the 's'.
    if (quoteTolerant && c == '\'' && next == 's' && (after == 0 || after == ' ')) {
      ++i;
      continue;
    }
    // Only the kept characters are counted; a hyphen reads as a blank unless hyphenSensitive is
    // set.
    if (count++ == position) return c == '-' && !hyphenSensitive ? ' ' : c;
  }
  return 0;
}

// Every position of random forms of quotes, 's', hyphens and blanks, read
// directly and by a reader moving on from each position.
TEST(MatchedElemTest, ReadersAgreeWithTheReference) {
  // The fixed seed makes every failing form reproducible.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> length(0, 8);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int round = 0; round < 2000; ++round) {
    std::string form;
    for (int n = length(random); n > 0; --n) form.push_back("'s- ab"[pick(random)]);
    for (bool quoteFlag : {false, true}) {
      TestTerm term(form, PEMB::MATCH_INDEXED_TERM);
      term.setHasAposS(quoteFlag);
      for (int settings = 0; settings < 4; ++settings) {
        const bool hyphenSensitive = settings & 1;
        const bool quoteTolerant = settings & 2;
        // With the flag set, positions up to two past the end are probed, and each must read 0.
        // With the flag clear the probe stops at size, the last position the reference reads raw.
        const unsigned last =
            quoteFlag ? static_cast<unsigned>(form.size()) + 2 : static_cast<unsigned>(form.size());
        for (unsigned position = 0; position <= last; ++position) {
          const char expected =
              referenceCharAt(form, quoteFlag, position, hyphenSensitive, quoteTolerant);
          ASSERT_EQ(term.getCharAtWithoutAposS(position, hyphenSensitive, quoteTolerant), expected)
              << "'" << form << "' at " << position << " settings " << settings;
          // FormReader is checked only with the flag set and from position 1 on: it is built one
          // position back and advanced, and must land on the same character as the direct read.
          if (position == 0 || !quoteFlag) continue;
          PEMB::FormReader reader(term, position - 1, hyphenSensitive, quoteTolerant);
          reader.advance();
          ASSERT_EQ(reader.current(), expected)
              << "reader on '" << form << "' to " << position << " settings " << settings;
        }
      }
    }
  }
}

TEST(MatchTypeSetTest, MasksAndKindsOutOfRange) {
  // 192 is 64 + 128, so only kinds 6 and 7 are set; 1023 sets all ten kinds 0 to 9.
  const MatchTypeSet indexedAndForced(192);
  for (int type = 0; type <= 9; ++type) {
    EXPECT_EQ(indexedAndForced.test(type), type == 6 || type == 7) << type;
    EXPECT_TRUE(MatchTypeSet(1023).test(type)) << type;
  }
  EXPECT_EQ(MatchTypeSet(4).to_ulong(), 4u);
  // Kinds outside 0 to 9 make test throw std::out_of_range, and the message text is checked
  // exactly.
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

  // Each step is one candidate offered to the same lookup; kept says whether record accepts it as
  // the new best.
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
  // Before any record the result holds no valid match and no full match.
  MatchResult result;
  result.init(text.begin(), text.end());
  EXPECT_FALSE(result.isValidMatch());
  EXPECT_FALSE(result.isFullMatch());
  for (const Step& step : steps) {
    EXPECT_EQ(result.record(step.element, step.type, text.begin(), at(step.end), *step.set),
              step.kept)
        << step.name;
  }
  // The blanks candidate, ending at 8 with a null element, is the last one kept, so the surface is
  // the text up to 8.
  EXPECT_TRUE(result.isValidMatch());
  EXPECT_EQ(result.getElem(), nullptr);
  EXPECT_EQ(result.getMatchType(), PEMB::MATCH_BLANKS);
  EXPECT_EQ(result.validKeepedMatch(), at(8));
  EXPECT_EQ(result.getSurface(), "the cat ");
  EXPECT_FALSE(result.isFullMatch());

  // A match reaching the text's end counts as full.
  EXPECT_TRUE(result.record(&word, PEMB::MATCH_INDEXED_TERM, text.begin(), text.end(), indexed));
  EXPECT_TRUE(result.isFullMatch());

  // init drops the kept match, so a shorter candidate is accepted again.
  result.init(text.begin(), text.end());
  EXPECT_FALSE(result.isValidMatch());
  EXPECT_EQ(result.getElem(), nullptr);
  EXPECT_TRUE(result.record(&word, PEMB::MATCH_INDEXED_TERM, text.begin(), at(3), indexed))
      << "a new lookup starts afresh";
}

// A result made not to fill its surface keeps it empty and still answers the
// match and its end.
TEST(MatchResultTest, WithoutSurface) {
  const std::string text = "the cat";
  TestTerm word("the", PEMB::MATCH_INDEXED_TERM);
  for (bool fills : {true, false}) {
    // The constructor flag decides whether record copies the matched text into the surface; the
    // end and the element are kept either way.
    MatchResult result(fills);
    result.init(text.begin(), text.end());
    ASSERT_TRUE(result.record(&word, PEMB::MATCH_INDEXED_TERM, text.begin(), text.begin() + 3,
                              MatchTypeSet(64)));
    EXPECT_EQ(result.validKeepedMatch(), text.begin() + 3) << fills;
    EXPECT_EQ(result.getSurface(), fills ? "the" : "") << fills;
    EXPECT_EQ(result.getElem(), &word) << fills;
  }
}

}  // namespace

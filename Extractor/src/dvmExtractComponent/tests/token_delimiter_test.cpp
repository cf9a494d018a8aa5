/*
 * Tests the verdict TokenDelimiter::isDelimiter gives for the byte at a position, under a language
 * number, an optional normalisation manager and the process's default encoding set through
 * ScopedZefo. A table pins single verdicts, and a second test feeds runs of 100000 hyphens or
 * apostrophes. A last test checks that wordEnd stops where the first verdict other than 4 falls,
 * for every start and position in a set of texts. Verdict 4 is the one that lets wordEnd move on.
 */
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::TokenDelimiter;

// Passed as the normalisation flag: a case with it gets a CNormalizationManager, and false passes
// none.
constexpr bool kNorm = true;  // with the project's normalisation manager

// The verdict at `position` of `text`, the whole text being the lookup.
unsigned verdictAt(const std::string& text, size_t position, int language, bool normalisation) {
  xt::CSpecialCharManagerProps props(language);
  xt::CAbbreviationManager abbreviations(&props);
  xt::CNormalizationManager normaliser(&props);
  normaliser.initialize();
  TokenDelimiter delimiter(language, "", &abbreviations, normalisation ? &normaliser : nullptr);
  delimiter.init();
  return delimiter.isDelimiter(text.begin(), text.begin() + position, text.end(), true);
}

// The language numbers follow the case names: 1 French, 2 English, 3 English and French, 4 German,
// 5 Spanish, 6 Dutch, 8 Portuguese, 10 Italian, 12 Japanese and 0 any language.
TEST(TokenDelimiterTest, VerdictTable) {
  struct Case {
    const char* name;
    std::string text;
    size_t position;
    int language;
    bool normalisation;
    const char* encoding;
    unsigned verdict;
  };
  // The manager turns some inner bytes from 4 to 0, such as the dot in "e.g", the slash in "km/h"
  // and the bracket in "a(b", but leaves "R&D" and "1/2" at 4. Byte 138 after a letter changes
  // verdict with the encoding alone.
  const Case cases[] = {
      {"thousands comma", "1,000", 1, 2, false, "windows-1252", 4},
      {"comma before blank", "a, b", 1, 2, false, "windows-1252", 0},
      {"comma first", ",a", 0, 2, false, "windows-1252", 0},
      {"decimal dot", "3.14", 1, 2, false, "windows-1252", 4},
      {"leading dot before digit", ".5", 0, 2, false, "windows-1252", 4},
      {"dot ending a word", "end. x", 3, 2, false, "windows-1252", 0},
      {"dot between letters", "e.g", 1, 2, false, "windows-1252", 4},
      {"dot between letters, manager", "e.g", 1, 2, kNorm, "windows-1252", 0},
      {"ampersand", "R&D", 1, 2, false, "windows-1252", 4},
      {"ampersand, manager", "R&D", 1, 2, kNorm, "windows-1252", 4},
      {"ampersand before #", "a&#38;", 1, 2, false, "windows-1252", 0},
      {"slash in km/h", "km/h", 2, 2, false, "windows-1252", 4},
      {"slash in km/h, manager", "km/h", 2, 2, kNorm, "windows-1252", 0},
      {"slash in 1/2", "1/2", 1, 2, false, "windows-1252", 4},
      {"slash in 1/2, manager", "1/2", 1, 2, kNorm, "windows-1252", 4},
      {"slash after <", "</b>", 1, 2, false, "windows-1252", 4},
      {"slash first", "/a", 0, 2, false, "windows-1252", 0},
      {"colon in a time", "10:30", 2, 2, false, "windows-1252", 4},
      {"plus before a letter", "c++", 1, 2, false, "windows-1252", 4},
      {"plus before a blank", "a+ b", 1, 2, false, "windows-1252", 0},
      {"plus at the end", "c+", 1, 2, false, "windows-1252", 0},
      {"closing bracket before letter", "a)b", 1, 2, false, "windows-1252", 4},
      {"closing bracket before blank", "a) b", 1, 2, false, "windows-1252", 0},
      {"closing bracket first", ")a", 0, 2, false, "windows-1252", 0},
      {"opening bracket inside a word", "a(b", 1, 2, false, "windows-1252", 4},
      {"opening bracket after +", "+(b", 1, 2, false, "windows-1252", 0},
      {"opening bracket, manager", "a(b", 1, 2, kNorm, "windows-1252", 0},
      {"hyphen in e-mail", "e-mail", 1, 2, false, "windows-1252", 4},
      {"hyphen before blank, German", "e- x", 1, 4, false, "windows-1252", 4},
      {"hyphen before blank, Dutch", "e- x", 1, 6, false, "windows-1252", 4},
      {"hyphen before blank, English", "e- x", 1, 2, false, "windows-1252", 0},
      {"first of two hyphens between letters", "a--b", 1, 2, false, "windows-1252", 4},
      {"first of two hyphens before blank", "a-- b", 1, 2, false, "windows-1252", 0},
      {"hyphen first", "-a", 0, 4, false, "windows-1252", 0},
      {"French elision l'", "l'homme", 1, 1, false, "windows-1252", 1},
      {"French elision d'", "aujourd'hui", 7, 1, false, "windows-1252", 1},
      {"French elision after c cedilla", "\xE7'a", 1, 1, false, "windows-1252", 1},
      {"French apostrophe after r", "pour'a", 4, 1, false, "windows-1252", 4},
      {"French apostrophe before comma", "dogs',", 4, 1, false, "windows-1252", 0},
      {"French apostrophe before blank", "dogs' x", 4, 1, false, "windows-1252", 3},
      {"Spanish apostrophe-s", "Juan's x", 4, 5, false, "windows-1252", 2},
      {"Italian elision", "l'acqua", 1, 10, false, "windows-1252", 1},
      {"Portuguese apostrophe-s glued", "d'sa", 1, 8, false, "windows-1252", 0},
      {"English apostrophe-s", "John's car", 4, 2, false, "windows-1252", 2},
      {"English apostrophe-s at the end", "it's", 2, 2, false, "windows-1252", 2},
      {"English apostrophe-s glued", "it'sa", 2, 2, false, "windows-1252", 0},
      {"English don't", "don't", 3, 2, false, "windows-1252", 4},
      {"English plural apostrophe", "dogs' toys", 4, 2, false, "windows-1252", 3},
      {"English apostrophe before comma", "dogs',", 4, 2, false, "windows-1252", 3},
      {"German apostrophe before comma", "dogs',", 4, 4, false, "windows-1252", 3},
      {"English two apostrophes", "a''b", 1, 2, false, "windows-1252", 0},
      {"English apostrophe first", "'a", 0, 2, false, "windows-1252", 0},
      {"English and French, capital S", "John'S car", 4, 3, false, "windows-1252", 1},
      {"English and French, apostrophe-s", "John's car", 4, 3, false, "windows-1252", 2},
      {"English and French, elision", "l'homme", 1, 3, false, "windows-1252", 1},
      {"English and French, after r", "pour'a", 4, 3, false, "windows-1252", 4},
      {"any language", "a'b", 1, 0, false, "windows-1252", 4},
      {"Japanese", "a'", 1, 12, false, "windows-1252", 4},
      {"letter after an apostrophe", "l'homme", 2, 1, false, "windows-1252", 1},
      {"letter after a blank", "a b", 2, 2, false, "windows-1252", 0},
      {"letter after a carriage return", "a\rb", 2, 2, false, "windows-1252", 0},
      {"letter after a line feed", "a\nb", 2, 2, false, "windows-1252", 0},
      {"next byte 0xFE", "ab\xFE", 1, 2, false, "windows-1252", 0},
      {"next byte 0xFF", "a\xFF", 0, 2, false, "windows-1252", 0},
      {"byte 0xFE itself", "a\xFE", 1, 2, false, "windows-1252", 4},
      {"control byte", "a\x01z", 1, 2, false, "windows-1252", 0},
      {"accented letter", pemb_test::ToCodePage("café"), 3, 2, false, "windows-1252", 4},
      {"multiplication sign", pemb_test::ToCodePage("a×b"), 1, 2, false, "windows-1252", 0},
      {"byte 138, windows-1252", "a\x8A", 1, 2, false, "windows-1252", 0},
      {"byte 138, iso-8859-1", "a\x8A", 1, 2, false, "iso-8859-1", 0},
      {"byte 138, shift_jis", "a\x8A", 1, 2, false, "shift_jis", 4},
      {"byte 191, shift_jis", "a\xBF", 1, 2, false, "shift_jis", 4},
      {"byte 139, shift_jis", "a\x8B", 1, 2, false, "shift_jis", 0},
  };
  for (const Case& c : cases) {
    // Each case opens its own ScopedZefo and sets the encoding before verdictAt builds its
    // managers.
    pemb_test::ScopedZefo zefo;
    zefo.setDefaultEncoding(c.encoding);
    EXPECT_EQ(verdictAt(c.text, c.position, c.language, c.normalisation), c.verdict) << c.name;
  }
}

// A separator line of a mail is a long run of one character; the verdict
// must come without deepening the stack.
TEST(TokenDelimiterTest, LongRunsOfHyphensAndApostrophes) {
  // Worked: with 100000 hyphens after "a", position 1 answers 4 when a letter follows the run and
  // 0 when a blank does, so the answer depends on the byte past the whole run.
  const std::string hyphens(100000, '-');
  EXPECT_EQ(verdictAt("a" + hyphens + "b", 1, 2, false), 4u);
  EXPECT_EQ(verdictAt("a" + hyphens + " b", 1, 2, false), 0u);
  const std::string quotes(100000, '\'');
  // The letter after the run takes the verdict of the run's first apostrophe.
  EXPECT_EQ(verdictAt("x" + quotes + "y", quotes.size() + 1, 2, false), 0u);
  EXPECT_EQ(verdictAt("x" + quotes, quotes.size(), 2, false), 0u);
}

// wordEnd answers what asking isDelimiter byte after byte answers, from
// every start and every position after it: a shortcut for plain letters must
// not skip a byte whose neighbours decide.
TEST(TokenDelimiterTest, WordEndAgreesWithTheVerdictOfEachByte) {
  // The texts gather the table's hard cases, high bytes and control characters, so a shortcut over
  // plain letters meets them at every offset.
  const std::string texts[] = {
      "plain words here",
      "l'homme d'affaires qu'il",
      "John's car's 'tis it''s x' y",
      "R&D c++ km/h 1,000 3.14 e.g. a(b)c (tm) [c]",
      "x-ray --- a--b -a b-",
      "ab\xFEgh\xFFz \xFE\xFF",
      "line\nfeed\rreturn\ttab",
      "caf\xE9 \x8A\x8Ax \xBFy \xD7z",
      "a#1 $5 @me 99%",
  };
  struct Setting {
    const char* name;
    int language;
    bool normalisation;
    const char* encoding;
  } const settings[] = {
      {"English", 2, false, "windows-1252"},
      {"English, manager", 2, kNorm, "windows-1252"},
      {"French", 1, false, "windows-1252"},
      {"French, manager", 1, kNorm, "windows-1252"},
      {"English and French", 3, false, "windows-1252"},
      {"German", 4, false, "shift_jis"},
      {"other language", 7, false, "windows-1252"},
      {"Japanese", 12, false, "shift_jis"},
  };
  // Each setting gets its own ScopedZefo and managers. One delimiter then serves every text, start
  // and position of that setting.
  for (const Setting& setting : settings) {
    pemb_test::ScopedZefo zefo;
    zefo.setDefaultEncoding(setting.encoding);
    xt::CSpecialCharManagerProps props(setting.language);
    xt::CAbbreviationManager abbreviations(&props);
    xt::CNormalizationManager normaliser(&props);
    normaliser.initialize();
    TokenDelimiter delimiter(setting.language, "", &abbreviations,
                             setting.normalisation ? &normaliser : nullptr);
    delimiter.init();
    for (const std::string& text : texts) {
      // Every pair of start and from is tried, with from at or after start, so each byte serves
      // both as a lookup start and as a position.
      for (auto start = text.begin(); start != text.end(); ++start) {
        for (auto from = start; from != text.end(); ++from) {
          // The reference end steps from `from` while isDelimiter answers 4 and stops at the first
          // other verdict, keeping it. When the loop reaches the text end, the expected verdict
          // stays 4, so wordEnd must then report 4 too.
          auto expected = from;
          unsigned expectedVerdict = 4;
          while (expected != text.end() && (expectedVerdict = delimiter.isDelimiter(
                                                start, expected, text.end(), true)) == 4) {
            ++expected;
          }
          // Seeded with 99, a value no case expects, so a wordEnd that leaves the verdict unset
          // fails.
          unsigned verdict = 99;
          const auto end = delimiter.wordEnd(start, from, text.end(), verdict);
          // ASSERT stops the test at the first disagreement, naming the setting, text, start and
          // from.
          ASSERT_EQ(end - text.begin(), expected - text.begin())
              << setting.name << ": '" << text << "' from " << (start - text.begin()) << ", "
              << (from - text.begin());
          ASSERT_EQ(verdict, expectedVerdict)
              << setting.name << ": '" << text << "' from " << (start - text.begin()) << ", "
              << (from - text.begin());
        }
      }
    }
  }
}

}  // namespace

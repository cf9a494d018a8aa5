// The Boost.Regex expression matcher of the entity kinds.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extractor/src/nonling/NonLingRegexMatcher.h"
#include "Extractor/src/nonling/tests/NonLingTestResources.h"

namespace {

using PEMB::NonLingRegexMatcher;

// One table row: the expressions and sensitivity flags a fresh matcher is built from, then a call
// on `text` from byte `start` looking at most `maxLength` bytes; `result` is the expected length
// of the match, or -1 for none, and `matched` the expected bytes.
struct MatchCase {
  const char* name;
  std::vector<std::string> expressions;
  bool caseSensitive;
  bool accentSensitive;
  std::string text;
  int start;
  int maxLength;
  int result;
  std::string matched;
};

// Rows sharing a text show the rules: "b+" on "abbb" finds nothing from 0 because matching is
// anchored at `start`, yet 3 from 1; with "a", "abc?" and "ab" the longest of all the expressions
// ("abc", 3) wins, not the first listed.
TEST(RegexMatcher, AnchoredLongestAndFolded) {
  const MatchCase cases[] = {
      {"anchored at the start", {"b+"}, true, true, "abbb", 0, 10, -1, ""},
      {"from a later start", {"b+"}, true, true, "abbb", 1, 10, 3, "bbb"},
      {"longest over the expressions", {"a", "abc?", "ab"}, true, true, "abcd", 0, 10, 3, "abc"},
      {"within the allowed length", {"a+"}, true, true, "aaaa", 0, 2, 2, "aa"},
      {"beyond the text", {"a+"}, true, true, "aa", 0, 100, 2, "aa"},
      {"empty match is none", {"x*"}, true, true, "abc", 0, 3, -1, ""},
      {"start at the end", {"x*"}, true, true, "abc", 3, 3, -1, ""},
      {"start past the end", {"a"}, true, true, "abc", 4, 3, -1, ""},
      {"case sensitive by default", {"may"}, true, true, "MAY 5", 0, 5, -1, ""},
      {"case insensitive", {"may"}, false, true, "MAY 5", 0, 5, 3, "MAY"},
      {"case insensitive accented", {"\xE9t\xE9"}, false, true, "\xC9T\xC9", 0, 5, 3, "\xC9T\xC9"},
      {"accented case sensitive", {"\xE9"}, true, true, "\xC9", 0, 5, -1, ""},
      {"accent insensitive text", {"fevrier"}, true, false, "f\xE9vrier", 0, 20, 7, "f\xE9vrier"},
      {"accent insensitive expression", {"caf\xE9"}, true, false, "cafe", 0, 20, 4, "cafe"},
      {"accent folding keeps case", {"e"}, true, false, "\xC9", 0, 5, -1, ""},
      {"both insensitive", {"e"}, false, false, "\xC9", 0, 5, 1, "\xC9"},
      {"class with accents", {"[a-z\xE0-\xFF]+"}, false, true, "\xC0la", 0, 5, 3, "\xC0la"},
      {"perl syntax", {"\\d{2}(?:st|nd)\\b"}, true, true, "22nd x", 0, 6, 4, "22nd"},
      {"no expression", {}, true, true, "abc", 0, 3, -1, ""},
  };
  for (const MatchCase& c : cases) {
    NonLingRegexMatcher matcher;
    for (const std::string& e : c.expressions) matcher.addExpression(e);
    // The flags count at compile time, whenever they were set.
    matcher.setCaseSensitive(c.caseSensitive);
    matcher.setAccentSensitive(c.accentSensitive);
    ASSERT_EQ(0, matcher.compile()) << c.name;
    std::string matched;
    // The same row is checked twice, through the pointer form and the iterator form, and both must
    // give the same length and bytes.
    EXPECT_EQ(c.result, matcher.match(c.text.c_str(), c.start, c.maxLength, matched)) << c.name;
    // The output string is checked only when something matched; the expected answers say nothing
    // of its contents after -1.
    if (c.result > 0) {
      EXPECT_EQ(c.matched, matched) << c.name;
    }
    // A start past the end has no valid iterator (cbegin() + 4 on "abc" would leave the string),
    // so the range form is run only up to the end.
    if (c.start <= static_cast<int>(c.text.size())) {
      // The range is the pointer form's window cut to the text: "aaaa" from 0 with 2 gives [0, 2)
      // and "aa"; "aa" with 100 gives [0, 2), not [0, 100).
      const std::size_t end =
          std::min(c.text.size(), static_cast<std::size_t>(c.start + c.maxLength));
      std::string ranged;
      EXPECT_EQ(c.result,
                matcher.matchRange(c.text.cbegin() + c.start, c.text.cbegin() + end, ranged))
          << c.name;
      if (c.result > 0) {
        EXPECT_EQ(c.matched, ranged) << c.name;
      }
    }
  }
}

// The first-byte shortcut must never change an answer: every match is
// compared with plain Boost searches over every expression.
TEST(RegexMatcher, SameAnswersAsPlainBoostSearches) {
  // The expressions bring in a lookahead, a word boundary, an inline case flag, optional and
  // repeated prefixes and "$", which can match only the empty string, so the matcher's answer can
  // be compared with Boost's on varied leading bytes.
  const std::vector<std::string> expressions = {"[0-9]+(?:[.,][0-9]+)*",
                                                "(?:May|Dec)\\.? [0-9]{1,2}",
                                                "\\bab+",
                                                "(?=a)[a-z]{2}",
                                                "x?b",
                                                "(?:a|-)*:",
                                                "[^ ]+/",
                                                "\\s*1",
                                                "(?i:b)a",
                                                "$"};
  // A fixed seed makes the 3000 texts the same on every run, so a failure reproduces.
  std::mt19937 random(7);
  const std::string alphabet = "aAbBxM019 .-:/()ayDec";
  for (bool caseSensitive : {true, false}) {
    NonLingRegexMatcher matcher;
    std::vector<boost::regex> plain;
    for (const std::string& e : expressions) {
      matcher.addExpression(e);
      plain.emplace_back(
          e, caseSensitive ? boost::regex::perl : boost::regex::perl | boost::regex::icase);
    }
    matcher.setCaseSensitive(caseSensitive);
    ASSERT_EQ(0, matcher.compile());
    for (int round = 0; round < 3000; ++round) {
      std::string text;
      // Lengths run from 1 to 12 bytes (random() % 12 is 0 to 11).
      const int length = 1 + static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
      // Zero stays when no expression matched or only empty matches were found; either becomes the
      // expected -1, as in the "empty match is none" row.
      long best = 0;
      boost::cmatch m;
      for (const boost::regex& r : plain) {
        // match_continuous anchors each search at the first byte, like match from start 0.
        if (boost::regex_search(text.c_str(), text.c_str() + text.size(), m, r,
                                boost::match_continuous) &&
            m[0].length() > best) {
          best = m[0].length();
        }
      }
      std::string matched;
      // A maxLength of 100 is longer than any text here, so the answer is never cut by the window.
      EXPECT_EQ(best > 0 ? best : -1, matcher.match(text.c_str(), 0, 100, matched))
          << "\"" << text << "\" case sensitive " << caseSensitive;
    }
  }
}

TEST(RegexMatcher, WholeText) {
  NonLingRegexMatcher matcher;
  matcher.addExpression("[0-9]+");
  matcher.addExpression("caf\xE9");
  matcher.setAccentSensitive(false);
  ASSERT_EQ(0, matcher.compile());
  // Only a match covering every byte counts: the trailing blank turns "123 " into 0, and "cafe"
  // matches "caf\xE9" because accents were folded at compile time.
  EXPECT_EQ(1, matcher.matchWhole("123"));
  EXPECT_EQ(0, matcher.matchWhole("123 "));
  EXPECT_EQ(1, matcher.matchWhole("cafe"));
  EXPECT_EQ(0, matcher.matchWhole(""));
}

TEST(RegexMatcher, BadExpressionLeavesTheOthersServing) {
  NonLingRegexMatcher matcher;
  matcher.addExpression("(unclosed");
  matcher.addExpression("ok");
  matcher.addExpression("[z-a]");
  // A failing expression makes compile return a negative value, while "ok" still matches;
  // "(unclosed" as text finds nothing, and after release the matcher matches nothing.
  EXPECT_GT(0, matcher.compile());
  std::string matched;
  EXPECT_EQ(2, matcher.match("ok", 0, 2, matched));
  EXPECT_EQ(-1, matcher.match("(unclosed", 0, 9, matched));
  matcher.release();
  EXPECT_EQ(-1, matcher.match("ok", 0, 2, matched));
}

TEST(RegexMatcher, NullAndNegativeArgumentsFindNothing) {
  NonLingRegexMatcher matcher;
  matcher.addExpression("a");
  ASSERT_EQ(0, matcher.compile());
  std::string matched;
  // A null text, a negative start, a negative length and an empty range each give -1 rather than
  // failing.
  EXPECT_EQ(-1, matcher.match(nullptr, 0, 1, matched));
  EXPECT_EQ(-1, matcher.match("a", -1, 1, matched));
  EXPECT_EQ(-1, matcher.match("a", 0, -5, matched));
  const std::string empty;
  EXPECT_EQ(-1, matcher.matchRange(empty.cbegin(), empty.cend(), matched));
}

TEST(RegexMatcher, CatastrophicBacktrackingReachesTheEntityAsAnException) {
  // 128 'a' bytes with no 'c' make "(?:a|aa)*" try a huge number of splits, and Boost.Regex stops
  // with an exception derived from std::runtime_error.
  const std::string text(128, 'a');
  NonLingRegexMatcher matcher;
  matcher.addExpression("(?:a|aa)*c");
  ASSERT_EQ(0, matcher.compile());
  std::string matched;
  EXPECT_THROW(matcher.match(text.c_str(), 0, 128, matched), std::runtime_error);

  pemb_test::ScratchNativeResource resource(PEMB::LANG_ENGLISH);
  resource.file("RegExp.ini", "[Digit]\nregexp = (?:a|aa)*c\n");
  // The entity reads the same expression from the resource's RegExp.ini; its match must absorb the
  // exception, return -1 and leave message 1303 on the resource's callback.
  PEMB::CNonLingEntities owner(resource.get());
  PEMB::CNonLingEntity entity(owner, "Digit", 1, "Noun", PEMB::LANG_ENGLISH);
  entity.setMatcher(new NonLingRegexMatcher());
  entity.initialize(resource.get());
  EXPECT_EQ(-1, entity.match(text.c_str(), 0, 128, matched));
  EXPECT_TRUE(resource.callback().hasMessageId(1303));
}

}  // namespace

/*
 * Checks the rule-line helpers from SynoTable.h through table-driven cases. parseSynoField splits
 * a "source TAB target" line and refuses malformed ones. sanitizeTerm rewrites hyphens and
 * possessive endings. escapeDollarAtEnd and unescapeDollarAtEnd must round-trip a final dollar.
 * The prefix, suffix and infix matchers test single words against star patterns. Each check
 * streams its case's name or input, so a failing row can be told apart from the others.
 */
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/SynoTable.h"

namespace {

TEST(SynoRulesTest, ParseSynoField) {
  // Each row gives parseSynoField's expected return code, and the source and target it should
  // yield. The rows show that blanks around each half are trimmed ("  new york  \t  NY  " gives
  // "new york" and "NY"), anchors stay inside the source ("^ new york $"), and a leading "!" stays
  // on the target. A source that starts with a star or a hyphen, or is only an anchor, is refused.
  // So is a target that is only "^", "$" or "!", a second TAB, or a half that is empty after
  // trimming.
  struct Case {
    const char* name;
    std::string line;
    int result;
    const char* source;
    const char* target;
  } cases[] = {
      {"plain", "new york\tNY", 0, "new york", "NY"},
      {"blanks around both sides", "  new york  \t  NY  ", 0, "new york", "NY"},
      {"anchored", "^ new york $\tNYC", 0, "^ new york $", "NYC"},
      {"literal target", "bank\t!Bank", 0, "bank", "!Bank"},
      {"no TAB", "new york NY", -1, "", ""},
      {"star source", "*york\tNY", -1, "", ""},
      {"star source after blanks", "  *york\tNY", -1, "", ""},
      {"hyphen source", "-york\tNY", -1, "", ""},
      {"lone caret source", "^\tNY", -1, "", ""},
      {"lone dollar source", " $ \tNY", -1, "", ""},
      {"lone caret target", "york\t^", -1, "", ""},
      {"lone dollar target", "york\t$", -1, "", ""},
      {"lone bang target", "york\t!", -1, "", ""},
      {"two TABs", "york\tNY\tx", -1, "", ""},
      {"empty source", "   \tNY", -1, "", ""},
      {"empty target", "york\t   ", -1, "", ""},
      {"empty line", "", -1, "", ""},
  };
  for (const Case& c : cases) {
    std::string source, target;
    EXPECT_EQ(PEMB::parseSynoField(c.line, source, target), c.result) << c.name;
    // Source and target are compared only for accepted lines; for a refused line the test makes no
    // claim about what they hold.
    if (c.result == 0) {
      EXPECT_EQ(source, c.source) << c.name;
      EXPECT_EQ(target, c.target) << c.name;
    }
  }
}

TEST(SynoRulesTest, SanitizeTerm) {
  // changed is the return value. The rows give it as true exactly where out differs from the term:
  // "john's" with dropPossessives set becomes "john". "students' union" loses its trailing
  // apostrophe. "it'sx" and "l'avion" stay as they are, because their apostrophe does not end a
  // word with "s" or follow one. Without keepHyphens each hyphen becomes a blank, so "a--b" gives
  // "a  b" with two blanks.
  struct Case {
    const char* term;
    bool keepHyphens;
    bool dropPossessives;
    const char* out;
    bool changed;
  } cases[] = {
      {"-x-y", false, true, "-x-y", false},
      {"john's car", true, true, "john car", true},
      {"john's", true, true, "john", true},
      {"john's", true, false, "john's", false},
      {"l'avion", true, true, "l'avion", false},
      {"students' union", true, true, "students union", true},
      {"it'sx", true, true, "it'sx", false},
      {"e-mail", false, false, "e mail", true},
      {"e-mail", true, false, "e-mail", false},
      {"a--b", false, false, "a  b", true},
      {"", false, true, "", false},
  };
  for (const Case& c : cases) {
    // out starts with other text, so every row also proves that sanitizeTerm replaces its content
    // rather than appending to it, even for the empty term.
    std::string out = "left over";
    EXPECT_EQ(PEMB::sanitizeTerm(c.term, out, c.keepHyphens, c.dropPossessives), c.changed)
        << c.term;
    EXPECT_EQ(out, c.out) << c.term;
  }
}

TEST(SynoRulesTest, DollarAtEnd) {
  // Only a dollar that ends the form and follows a blank is escaped: "price $" becomes "price \$".
  // "price$", a lone "$" and a leading "$" are left as they are.
  struct Case {
    const char* form;
    const char* escaped;
  } cases[] = {
      {"price $", "price \\$"}, {"price$", "price$"},   {"$", "$"},
      {" $", " \\$"},           {"$ price", "$ price"}, {"", ""},
  };
  for (const Case& c : cases) {
    std::string escaped = PEMB::escapeDollarAtEnd(c.form);
    EXPECT_EQ(escaped, c.escaped) << c.form;
    // Unescaping the escaped string must give back the original form, so each row also checks the
    // round trip.
    PEMB::unescapeDollarAtEnd(escaped);
    EXPECT_EQ(escaped, c.form) << c.form;
  }
}

TEST(SynoRulesTest, PatternWords) {
  struct Case {
    const char* pattern;
    const char* word;
    bool match;
  } cases[] = {
      {"bank*", "banking", true}, {"bank*", "bank", true},   {"bank*", "ban", false},
      {"bank*", "abank", false},  {"*ing", "banking", true}, {"*ing", "ingot", false},
      {"*ing", "ng", false},      {"*an*", "bank", true},    {"*an*", "bonk", false},
      {"**", "anything", true},   {"*", "x", true},
  };
  for (const Case& c : cases) {
    const std::string pattern = c.pattern;
    bool match;
    // The size test keeps a lone "*" out of the infix branch; it then counts as a prefix pattern
    // with an empty prefix, which matches any word such as "x". "**" is the infix pattern with
    // nothing between its stars. "*ing" fails on "ng" because the word is shorter than the suffix.
    if (pattern.size() >= 2 && pattern.front() == '*' && pattern.back() == '*') {
      match = PEMB::infixPatternMatches(pattern, c.word);
    } else if (pattern.back() == '*') {
      match = PEMB::prefixPatternMatches(pattern, c.word);
    } else {
      match = PEMB::suffixPatternMatches(pattern, c.word);
    }
    EXPECT_EQ(match, c.match) << c.pattern << " " << c.word;
  }
}

}  // namespace

// The text-link pattern language: rewrites, expansion, parts, word lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Extractor/src/patterns/PtnExpansable.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::Pattern;
using PEMB::PtnMatcher;
using PEMB::PtnSet;

// Collects the value of each part in order; getPatternParts hands back an iterator the caller
// owns, so it is deleted here once hasMore turns false.
std::vector<std::string> partsOf(Pattern& pattern) {
  std::vector<std::string> out;
  PEMB::IPatternPartIterator* it = pattern.getPatternParts();
  while (it->hasMore()) out.push_back(it->next()->getValue());
  delete it;
  return out;
}

// Each value is built into a pattern and compared after expansion. An apostrophe reads as a blank
// and runs of blanks fold into one, as in "a ' ' b" giving "a b", and no blank is kept before ")"
// or "|". Macro bodies are normalised the same way: "$Verb for" gives "(works| worked) for".
TEST(PatternLanguage, ExpansionAndNormalisation) {
  struct Case {
    const char* name;
    const char* value;
    const char* expanded;
  } cases[] = {
      {"apostrophe reads as blank", "don't stop", "don t stop"},
      {"no blank before ) or |", "( a | b )", "( a| b)"},
      {"trailing blank stays one", "a  ", "a "},
      {"blank run and apostrophes", "a ' ' b", "a b"},
      {"unknown reference stays", "$noSuchName works", "$noSuchName works"},
      {"macro expanded", "$Verb for", "(works| worked) for"},
      {"nested macros", "$Job", "(works| worked) for $Org"},
      {"underscored macro name", "$Big_Verb", "(hires|employs)"},
  };
  PtnMatcher matcher;
  matcher.addMacro("Verb", "(works | worked)", 1);
  // A macro body may use another macro: expanding "$Job" also expands its "$Verb", while "$Org",
  // which names no macro, stays as written.
  matcher.addMacro("Job", "$Verb for $Org", 1);
  // The macro name holds a blank, and the last case reaches it as "$Big_Verb".
  matcher.addMacro("Big Verb", "(hires|employs)", 2);
  PtnSet set(1, "s", 1);
  for (const Case& c : cases) {
    Pattern pattern(1, matcher, set, c.name, c.value);
    EXPECT_EQ(c.expanded, std::string(pattern.getExpansedValue())) << c.name;
  }
}

// Only a type name holding a blank is rewritten, with underscores for its blanks. The rewrite
// applies inside longer words and without a "$", so "New Yorker" turns into "New_Yorker", and the
// name "York" adds no rewrite.
TEST(PatternLanguage, NameRewritesApplyAnywhere) {
  PtnMatcher matcher;
  matcher.addTypeName("New York");
  matcher.addTypeName("York");  // no blank: no rewrite
  PtnSet set(1, "s", 1);
  Pattern pattern(1, matcher, set, "p", "$New York and New Yorker");
  EXPECT_EQ("$New_York and New_Yorker", pattern.getValue());
  EXPECT_EQ(1u, matcher.getTypeNameRewrites().size());
}

// A "?" standing between blanks is a part of its own. A "?" joined to a word or group is left out
// of that part, even inside a group, as "((a b)? d)@x" shows. A repeat count such as "{2}" stays
// with its word, and an empty value has no parts.
TEST(PatternLanguage, Parts) {
  struct Case {
    const char* value;
    std::vector<std::string> parts;
  } cases[] = {
      {"$Person (works|worked) for? $Org", {"$Person", "(works|worked)", "for", "$Org"}},
      {"a ? b", {"a", "?", "b"}},
      {"a? b", {"a", "b"}},
      {"((a b)? d)@x e", {"((a b) d)@x", "e"}},
      {"$New York works", {"$New_York", "works"}},
      {"a{2} b", {"a{2}", "b"}},
      {"", {}},
  };
  PtnMatcher matcher;
  matcher.addTypeName("New York");
  PtnSet set(1, "s", 1);
  for (const Case& c : cases) {
    Pattern pattern(1, matcher, set, "p", c.value);
    EXPECT_EQ(c.parts, partsOf(pattern)) << c.value;
  }
}

// A macro that leads back to itself, directly or through another, is expanded until the reference
// comes round again and is then left as written: "$A" gives "x $B", then "x y $A", and stops
// there.
TEST(PatternLanguage, SelfReferringMacroWarnsAndStops) {
  PtnMatcher matcher;
  matcher.addMacro("A", "x $B", -1);
  matcher.addMacro("B", "y $A", -1);
  matcher.addMacro("C", "z $C", -1);
  PtnSet set(1, "s", 1);
  Pattern loop(1, matcher, set, "loop", "$A end");
  EXPECT_EQ("x y $A end", std::string(loop.getExpansedValue()));
  Pattern self(2, matcher, set, "self", "$C");
  EXPECT_EQ("z $C", std::string(self.getExpansedValue()));
}

TEST(PatternLanguage, VariableNamesAndMacroTypes) {
  PtnMatcher matcher;
  matcher.addMacro("Verb", "$Act|$Do", 7);
  PtnSet set(1, "s", 1);
  Pattern pattern(1, matcher, set, "p", "$Person $Verb (for|$Org)");
  std::set<std::string> names;
  // The names come without "$", from the pattern and from the bodies of the macros it uses. The
  // macro's own name "Verb" is not among them.
  pattern.getVariableList(names);
  EXPECT_EQ((std::set<std::string>{"Act", "Do", "Org", "Person"}), names);
  // The lookup takes the name with its "$", and an unknown name gives -1.
  EXPECT_EQ(7, matcher.getMacroTypeId("$Verb"));
  EXPECT_EQ(-1, matcher.getMacroTypeId("Nothing"));
  EXPECT_EQ(0, matcher.getMacroTypeId(""));
}

TEST(PatternLanguage, OutputFormatTokens) {
  // "$1" and "#1" stay whole, while each blank and each tab is a token of its own, so the two
  // blanks give two tokens.
  PEMB::PtnOutputFmt format("$1\t#1  x\t");
  EXPECT_EQ((std::vector<std::string>{"$1", "\t", "#1", " ", " ", "x", "\t"}),
            format.getOutputFmtByTokens());
}

// A hyphen reads as a blank, a period joining letters is dropped ("a.b" gives "ab"), and blanks at
// the end are trimmed.
TEST(PatternLanguage, CleanTermForRexo) {
  struct Case {
    const char* term;
    const char* out;
  } cases[] = {
      {"New-York", "New York"}, {"U.S.A.", "US A"}, {"a.b", "ab"},
      {"ab  cd ", "ab cd"},     {" x  y", "xy"},    {"", ""},
  };
  for (const Case& c : cases) {
    std::string out;
    PEMB::cleanTermForRexo(c.term, out);
    EXPECT_EQ(c.out, out) << c.term;
  }
}

// Words that share leading words are grouped under them, and "|" joins the branches. A word that
// ends where a longer one goes on makes the rest optional: "new york" and "new york city" give
// "(new ((york (city)?)))". A duplicate counts once, a lone one-word entry stays bare, and an
// empty set gives an empty string.
TEST(PatternLanguage, FactorizeRexobool) {
  struct Case {
    std::multiset<std::string> words;
    const char* out;
  } cases[] = {
      {{"new york", "new york city", "paris"}, "(new ((york (city)?)))|paris"},
      {{"new york"}, "(new (york))"},
      {{"paris", "paris"}, "paris"},
      {{"a b", "a e"}, "(a (b|e))"},
      {{"nyc"}, "nyc"},
      {{}, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    PEMB::factorizeRexobool(c.words, out);
    EXPECT_EQ(c.out, out) << c.out;
  }
}

}  // namespace

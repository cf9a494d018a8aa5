// Pattern sets: order keys, the joined expression, compilation, refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/patterns/PtnExpansable.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "common/CMessage.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::Pattern;
using PEMB::PtnMatcher;
using PEMB::PtnSet;
using ::testing::HasSubstr;

// Lets a test set the thread count the resource reports, which is two unless changed.
class ThreadedResource : public pemb_test::FakeResource {
 public:
  int getNbThreads() override { return threads; }
  int threads = 2;
};

struct Fixture {
  // The callback is hooked into the resource so that the messages init sends can be counted by the
  // tests.
  Fixture() { resource.callback = &callback; }
  void add(PtnSet& set, const std::string& key, const std::string& value) {
    // The pattern is named "p" followed by its key, which lets tests tell the stored patterns
    // apart by name.
    set.addPattern(key, Pattern(0, matcher, set, "p" + key, value));
  }
  pemb_test::RecordingCallback callback;
  ThreadedResource resource;
  PtnMatcher matcher;
};

// Counts only the messages of warning level, ignoring information and others.
int warnings(const pemb_test::RecordingCallback& callback) {
  int n = 0;
  for (const PEMB::CMessage& m : callback.messages()) {
    if (m.getMessageLevel() == PEMB::CMessage::MSG_WARNING) ++n;
  }
  return n;
}

// Runs the set's first compiled expression over the whole text. In these tests the result is the
// clause number of the pattern that matched, counted from 1 in key order.
int run(PtnSet& set, const std::string& text) {
  RexoResult result;
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  return rexoexec(set.getRexoExp(0), begin, begin + text.size(), &result);
}

// Keys order as strings, not as numbers, so "10" comes before "9". A second pattern under a key
// already used is not stored. The joined expression lists one pattern per line, followed by a
// quoted clause number for each.
TEST(PatternSet, ClausesFollowKeyOrder) {
  Fixture f;
  PtnSet set(1, "s", 2);
  f.add(set, "9", "$Person works for $Org");
  f.add(set, "10", "$Org hires $Person");
  f.add(set, "10", "never stored");
  // init prints to standard output, as the refusal test shows, so the output is captured here to
  // keep the test log quiet.
  testing::internal::CaptureStdout();
  ASSERT_EQ(0, set.init(&f.resource, false));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(set.isCompiled());
  EXPECT_EQ("$Org hires $Person\n$Person works for $Org\n'1'\n'2'\n", set.getExpression());
  EXPECT_EQ(2, set.getNbPatterns());
  EXPECT_EQ("p10", set.getPattern(0)->getName());
  EXPECT_EQ(nullptr, set.getPattern(2));
  // "$Person works for $Org" is stored under key "9", which comes second, so the match is reported
  // as clause 2.
  EXPECT_EQ(2, run(set, "$Person works for $Org"));
  EXPECT_EQ(1, run(set, "$Org hires $Person"));
  EXPECT_NE(nullptr, set.getRexoExp(1));
  EXPECT_EQ(nullptr, set.getRexoExp(2));
  EXPECT_EQ(nullptr, set.getRexoExp(-1));
  // The stored copy's parts point at the stored copy.
  EXPECT_EQ(set.getPattern(0), &set.getPattern(0)->getParts()[0]->getPattern());
  // Positions follow patterns added after a lookup.
  f.add(set, "1", "$Org");
  // In string order "1" comes before "10" and "9", so the new pattern takes position 0 and "p9"
  // moves from position 1 to position 2.
  EXPECT_EQ("p1", set.getPattern(0)->getName());
  EXPECT_EQ("p9", set.getPattern(2)->getName());
}

// A pattern that is empty, blank, spread over lines or holding a double quote is left out with one
// warning. The pattern after it then becomes clause '1', and its number stays in line with its
// place in the expression.
TEST(PatternSet, PatternsThatWouldShiftClausesAreLeftOut) {
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"empty", ""},
      {"blank", "   "},
      {"line break", "a\nb"},
      {"quote", "\"a\" b"},
  };
  for (const Case& c : cases) {
    Fixture f;
    PtnSet set(1, "s", 1);
    f.add(set, "1", c.value);
    f.add(set, "2", "second");
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, set.init(&f.resource, false)) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("second\n'1'\n", set.getExpression()) << c.name;
    EXPECT_EQ(1, warnings(f.callback)) << c.name;
    EXPECT_EQ(1, run(set, "the second")) << c.name;
  }
}

// An unbalanced group makes init return -1. It prints where the match failed along with the
// expression, leaves the set uncompiled, and keeps the error text on the set.
TEST(PatternSet, RefusalReportsOnStandardOutput) {
  Fixture f;
  PtnSet set(1, "s", 2);
  f.add(set, "1", "a ( b");
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, set.init(&f.resource, false));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Matching error in expression at char: "));
  EXPECT_THAT(out, HasSubstr("Expression: a ( b"));
  EXPECT_FALSE(set.isCompiled());
  EXPECT_FALSE(set.getError().empty());
}

TEST(PatternSet, EmptySetIsRefused) {
  Fixture f;
  PtnSet set(1, "s", 1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(-1, set.init(&f.resource, false));
  // With no patterns the failure is reported at the first character.
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("at char: 0\n"));
}

TEST(PatternSet, TooManySubExpressions) {
  Fixture f;
  PtnSet set(1, "s", 1);
  // The keys are all six digits long, so string order matches the order of i.
  for (int i = 0; i < 1100; ++i) f.add(set, std::to_string(100000 + i), "w" + std::to_string(i));
  testing::internal::CaptureStdout();
  EXPECT_EQ(-10, set.init(&f.resource, false));
  testing::internal::GetCapturedStdout();
}

// Patterns come from outside: 100,000 nested groups, alternatives or words
// compile or are refused with the set's error (today: the automaton's
// limits), never take the process down.
TEST(PatternSet, DeepAndWidePatterns) {
  constexpr int kCount = 100000;
  std::string deep = std::string(kCount, '(') + "w" + std::string(kCount, ')');
  std::string wide = "(";
  for (int i = 0; i < kCount; ++i) wide += (i == 0 ? "w" : "|w") + std::to_string(i);
  wide += ")";
  std::string sequence;
  for (int i = 0; i < kCount; ++i) sequence += (i == 0 ? "w" : " w") + std::to_string(i);
  struct Case {
    const char* name;
    std::string pattern;
    std::string text;  // matched when the set compiles
  } const cases[] = {{"deep", deep, "w"}, {"wide", wide, "w99999"}, {"long", sequence, sequence}};
  for (const Case& c : cases) {
    Fixture f;
    PtnSet set(1, "s", 1);
    f.add(set, "1", c.pattern);
    testing::internal::CaptureStdout();
    const int result = set.init(&f.resource, false);
    testing::internal::GetCapturedStdout();
    // A refusal is accepted as long as it leaves the set uncompiled and carrying an error. A set
    // that does compile must still match its text as clause 1.
    if (result < 0) {
      EXPECT_FALSE(set.isCompiled()) << c.name;
      EXPECT_FALSE(set.getError().empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(set.isCompiled()) << c.name;
    EXPECT_EQ(1, run(set, c.text)) << c.name;
  }
}

TEST(PatternSet, Excerpts) {
  const std::string text(400, 'x');
  struct Case {
    int p;
    size_t start;
    size_t length;
    size_t prefix;
  } cases[] = {{150, 50, 250, 100}, {30, 0, 130, 30}, {0, 0, 100, 0}, {390, 290, 110, 100}};
  for (const Case& c : cases) {
    EXPECT_EQ(text.substr(c.start, c.length), PtnSet::excerpt(text, c.p)) << c.p;
    // The excerpt begins at most 100 characters before p. The caret prefix is as long as the
    // distance from that start to p, which is 100, 30, 0 and 100 in these cases, so a caret
    // printed after it falls under p.
    EXPECT_EQ(c.prefix, PtnSet::caretPrefix(text, c.p).size()) << c.p;
  }
}

TEST(PatternSet, CheckModeReportsEachRefusedPattern) {
  Fixture f;
  PtnSet set(1, "s", 1);
  f.add(set, "1", "good words");
  f.add(set, "2", "bad ) pattern");
  // In check mode init returns 0 even though a pattern is refused, and it compiles nothing.
  EXPECT_EQ(0, set.init(&f.resource, true));
  EXPECT_FALSE(set.isCompiled());
  ASSERT_EQ(1u, f.callback.messages().size());
  const PEMB::CMessage& m = f.callback.messages()[0];
  EXPECT_EQ(PEMB::CMessage::MSG_INFORMATION, m.getMessageLevel());
  EXPECT_THAT(m.getMessage(), HasSubstr("Rule Order: 2\nValue: bad ) pattern\n"));
  EXPECT_THAT(m.getMessage(), HasSubstr("STATUS: ERROR\nError at char 3\n"));
  // The error position counts in the normalised expression, where "bad ) pattern" has lost its
  // blank before ")": character 3 is the ")", and the Where line shows the text up to it followed
  // by a caret.
  EXPECT_THAT(m.getMessage(), HasSubstr("Expression: bad) pattern\nWhere:      bad^\n"));
}

}  // namespace

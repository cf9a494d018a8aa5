// librexo27 through its six exported functions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/CMessage.h"
#include "rexo/rexo.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/ZefoFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A compiled pattern set, freed at the end of the scope.
class Compiled {
 public:
  // The handle is zero-filled because rexocomp expects it that way, and it gets the folding flags
  // (default 2, lower case). Standard output is captured, so the count and compile-time line a
  // successful compile writes stays out of the test log and is kept in `out` for
  // RexoCompile.DiagnosticLines.
  explicit Compiled(const std::string& patterns, uint64_t flags = 2,
                    PEMB::ICallback* callback = nullptr) {
    std::memset(static_cast<void*>(&handle), 0, sizeof handle);
    handle.flags = flags;
    testing::internal::CaptureStdout();
    result = rexocomp(&handle, patterns.c_str(), callback);
    out = testing::internal::GetCapturedStdout();
  }
  // rexofree runs whatever the result was. A failed or empty compile leaves the pointers null, and
  // freeing clears them, so this is also harmless after a test has freed the handle itself.
  ~Compiled() { rexofree(&handle); }
  // A copy would hold the same pointers. Once one object freed and cleared its own handle, the
  // other would still free the memory it points to.
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;

  RexoHandle handle;
  int result;
  std::string out;
};

// The end pointer must not precede the begin pointer, or the length cast wraps.
std::string slice(const unsigned char* begin, const unsigned char* end) {
  return std::string(reinterpret_cast<const char*>(begin), static_cast<size_t>(end - begin));
}

// A hit in readable form.
struct Hit {
  int returned = 0;
  RexoResult raw{};
  std::vector<std::string> matches;             // text of each sub-expression match
  std::vector<std::vector<std::string>> words;  // text of each triple
  std::vector<std::vector<int>> tags;           // tag of each triple
};

// The text is passed without its terminator. When the result is not positive, the readable vectors
// stay empty, since RexoResult means something only after a hit. The pointers in `raw` point into
// the caller's `text`, so they are valid only while that string lives; the readable fields are
// copies.
Hit match(RexoHandle& handle, const std::string& text) {
  Hit hit;
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  hit.returned = rexoexec(&handle, begin, begin + text.size(), &hit.raw);
  if (hit.returned <= 0) return hit;
  for (const tmatchedWords& m : hit.raw.words) {
    hit.matches.push_back(slice(m.begin, m.end));
    hit.words.emplace_back();
    hit.tags.emplace_back();
    for (const REXO::CTriple& t : m.triples) {
      hit.words.back().push_back(slice(t.begin, t.end));
      hit.tags.back().push_back(t.tag);
    }
  }
  return hit;
}

// ------------------------------------------------------------ matching table

struct MatchCase {
  const char* name;
  const char* patterns;
  const char* text;
  int clause;                        // 0: no match
  std::vector<std::string> matches;  // text of each sub-expression match, in match order
  // Most cases fold to lower case. The folding cases set 1 for exact case or 6 for case and
  // accents.
  uint64_t flags = 2;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTable : public ::testing::TestWithParam<MatchCase> {};

// Asserting on the compile result first makes a mistyped pattern report the pattern itself, not a
// misleading match failure.
TEST_P(MatchTable, ReportsClauseAndMatchedWords) {
  const MatchCase& c = GetParam();
  Compiled compiled(c.patterns, c.flags);
  ASSERT_GT(compiled.result, 0) << c.patterns;
  const Hit hit = match(compiled.handle, c.text);
  EXPECT_EQ(hit.returned, c.clause);
  // Clause number and matches are compared only when a hit is expected. After a miss, the result's
  // fields carry no meaning.
  if (c.clause > 0) {
    EXPECT_EQ(hit.raw.clause, c.clause);
    EXPECT_EQ(hit.raw.count, hit.raw.words.size());
    EXPECT_EQ(hit.matches, c.matches);
  }
}

// Two sub-expressions under one clause, 1 then 2. The double-quoted form accepts them in either
// order.
const char* const kAcquireOrdered = "acquire\ncompany\n'1 2'";
const char* const kAcquireUnordered = "acquire\ncompany\n\"1 2\"";

// The gap cases pin maxGap 3: in "acquire the small new company" three words lie between the
// matches and it hits, while four words miss. In SecondStartWord, the first word "company" cannot
// begin clause 1, so the search moves on to "acquire". In the Missing and Empty clause cases,
// clause 1 names no usable sub-expression and clause 2 wins. Per these cases, a{0} behaves like
// a?, taking "a" in "x a b".
INSTANTIATE_TEST_SUITE_P(
    Cases, MatchTable,
    ::testing::Values(
        // Gap between the matches of one clause: up to three words.
        MatchCase{"TwoWordsBetween",
                  kAcquireOrdered,
                  "to acquire the small company now",
                  1,
                  {"acquire", "company"}},
        MatchCase{"ThreeWordsBetween",
                  kAcquireOrdered,
                  "acquire the small new company",
                  1,
                  {"acquire", "company"}},
        MatchCase{"FourWordsBetween", kAcquireOrdered, "acquire the very small new company", 0, {}},
        MatchCase{"OrderedNeedsOrder", kAcquireOrdered, "company to acquire", 0, {}},
        MatchCase{"UnorderedEitherOrder",
                  kAcquireUnordered,
                  "company to acquire",
                  1,
                  {"company", "acquire"}},
        MatchCase{
            "UnorderedInOrder", kAcquireUnordered, "acquire a company", 1, {"acquire", "company"}},
        MatchCase{"SecondStartWord",
                  kAcquireOrdered,
                  "company, then acquire the company",
                  1,
                  {"acquire", "company"}},
        // Clause 2 completes first in search order; clause 1 still wins.
        MatchCase{"FirstFoundAmongOneClause", "x\ny\nx y\n'1 2'-'3'", "x y", 1, {"x", "y"}},
        MatchCase{"LowerClauseWinsReversed", "x\ny\nx y\n'3'-'1 2'", "x y", 1, {"x y"}},
        MatchCase{"OptionalGroupAbsent", "big (red|green)? car", "a big car", 1, {"big car"}},
        MatchCase{
            "OptionalGroupPresent", "big (red|green)? car", "big red car", 1, {"big red car"}},
        // A match starts on a listed word.
        MatchCase{"AnyWordCannotStartOnUnlisted", "@ car", "a car", 0, {}},
        MatchCase{"AnyWordAfterListed", "car @", "car dealer", 1, {"car dealer"}},
        MatchCase{"NotUnlistedStart", "!red car", "blue car", 0, {}},
        MatchCase{"NotExcludedWord", "!red car", "red car", 0, {}},
        MatchCase{"NotOtherListedWord", "!red car", "car car", 1, {"car car"}},
        MatchCase{"NotGroup", "!(a|b) c", "a c b c c c", 1, {"c c"}},
        MatchCase{"EmptyText", "car", "", 0, {}},
        MatchCase{"SeparatorsOnly", "car", " ,;. \t\n", 0, {}},
        // Every alternative of a shared first word is kept.
        MatchCase{"AlternationFirstBranch", "a b|a c", "a b", 1, {"a b"}},
        MatchCase{"AlternationSecondBranch", "a b|a c", "a c", 1, {"a c"}},
        MatchCase{"AlternationNeither", "a b|a c", "a d", 0, {}},
        MatchCase{"OptionalThenSame", "a? a", "a", 1, {"a"}},
        MatchCase{"OptionalThenSameTwice", "a? a", "a a", 1, {"a a"}},
        MatchCase{"StarThenSame", "a* a", "a a a", 1, {"a a a"}},
        MatchCase{"AnyWordBranchAndWordBranch", "(@ b)|(a c)", "a b", 1, {"a b"}},
        MatchCase{"RepeatTooFew", "a{2,3}", "a", 0, {}},
        MatchCase{"RepeatLongest", "a{2,3}", "a a a a", 1, {"a a a"}},
        MatchCase{"RepeatOptional", "a{0,2} b", "b", 1, {"b"}},
        MatchCase{"RepeatZeroActsAsOptional", "a{0} b", "b a b", 1, {"b"}},
        MatchCase{"RepeatZeroTakesOne", "x a{0} b", "x a b", 1, {"x a b"}},
        MatchCase{"ValueOfClause", "a\nb\n'1 2'[7]", "a b", 1, {"a", "b"}},
        MatchCase{"MissingSubExpressionNeverMatches", "a\n'5'-'1'", "a", 2, {"a"}},
        MatchCase{"EmptyClauseNeverMatches", "a\n''-'1'", "a", 2, {"a"}},
        MatchCase{"ThreeUnordered", "a\nb\nc\n\"1 2 3\"", "c then a, b", 1, {"c", "a", "b"}},
        MatchCase{"UnorderedNeedsAll", "a\nb\nc\n\"1 2 3\"", "c then a", 0, {}},
        MatchCase{
            "SeparatorsInsideText", "acquire company", "acquire, company", 1, {"acquire, company"}},
        MatchCase{"ExactCaseMisses", "Car", "car", 0, {}, 1},
        MatchCase{"ExactCaseHits", "Car", "a Car", 1, {"Car"}, 1},
        MatchCase{"LowerCaseFolds", "Car", "CAR", 1, {"CAR"}, 2},
        MatchCase{"AccentFolds", "caf\xE9", "CAFE", 1, {"CAFE"}, 6},
        MatchCase{"AccentKeptWithoutFolding", "caf\xE9", "cafe", 0, {}, 2},
        MatchCase{"AccentedCapitalLowered", "caf\xE9", "CAF\xC9", 1, {"CAF\xC9"}, 2}),
    [](const ::testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ hit details

TEST(RexoMatch, TriplesCarryElementTags) {
  // "big" is element 1, the optional group is element 2 and "car" is element 3. Without the group,
  // the tags skip 2 and give 1, 3; "green" takes 2.
  Compiled compiled("big (red|green)? car");
  ASSERT_EQ(compiled.result, 1);
  Hit hit = match(compiled.handle, "big car");
  ASSERT_EQ(hit.returned, 1);
  EXPECT_THAT(hit.words, ElementsAre(ElementsAre("big", "car")));
  EXPECT_THAT(hit.tags, ElementsAre(ElementsAre(1, 3)));
  hit = match(compiled.handle, "big green car");
  ASSERT_EQ(hit.returned, 1);
  EXPECT_THAT(hit.words, ElementsAre(ElementsAre("big", "green", "car")));
  EXPECT_THAT(hit.tags, ElementsAre(ElementsAre(1, 2, 3)));
}

// A triple's tag is the number of the top-level element that took the word,
// counted whether or not an earlier optional element took any: the text-link
// matcher maps tags to pattern parts. Postfix operators belong to their
// element, including on the first one.
TEST(RexoMatch, ElementTagsCountElementsNotOperators) {
  struct Case {
    const char* pattern;
    const char* text;
    std::vector<std::string> words;
    std::vector<int> tags;
  };
  // In "(a b)? c" the group with its ? is element 1, so "a" and "b" both get tag 1 and "c" gets 2.
  // In "x{0,2}[3] b" the repeat and the score are both postfix on x, so "b" is still element 2.
  const Case cases[] = {
      {"x? b c", "b c", {"b", "c"}, {2, 3}},
      {"x? b c", "x b c", {"x", "b", "c"}, {1, 2, 3}},
      {"a x? c", "a c", {"a", "c"}, {1, 3}},
      {"a x? c", "a x c", {"a", "x", "c"}, {1, 2, 3}},
      {"(a b)? c", "c", {"c"}, {2}},
      {"(a b)? c", "a b c", {"a", "b", "c"}, {1, 1, 2}},
      {"a c?", "a", {"a"}, {1}},
      {"a c?", "a c", {"a", "c"}, {1, 2}},
      {"x* b", "b", {"b"}, {2}},
      {"x* b", "x x b", {"x", "x", "b"}, {1, 1, 2}},
      {"x{2} b", "x x b", {"x", "x", "b"}, {1, 1, 2}},
      {"x{0,2}[3] b", "b", {"b"}, {2}},
      {"x?* b", "b", {"b"}, {2}},
      {"a[5] b", "a b", {"a", "b"}, {1, 2}},
      {"(x? b) c", "b c", {"b", "c"}, {1, 2}},
      {"!x? b", "b b", {"b", "b"}, {1, 2}},
  };
  // Each pattern is compiled on a fresh handle. ASSERT stops at the first pattern that fails and
  // names the pattern and the text.
  for (const Case& c : cases) {
    Compiled compiled(c.pattern);
    ASSERT_EQ(compiled.result, 1) << c.pattern;
    const Hit hit = match(compiled.handle, c.text);
    ASSERT_EQ(hit.returned, 1) << c.pattern << " / " << c.text;
    ASSERT_EQ(hit.words.size(), 1u) << c.pattern << " / " << c.text;
    EXPECT_EQ(hit.words[0], c.words) << c.pattern << " / " << c.text;
    EXPECT_EQ(hit.tags[0], c.tags) << c.pattern << " / " << c.text;
  }
}

// An automaton state reached from several elements keeps the tag of the one
// its states meet first, however the words happen to be numbered.
TEST(RexoMatch, SharedStateTagDoesNotDependOnWordNumbers) {
  struct Case {
    const char* patterns;
    const char* text;
    std::vector<int> tags;
  };
  // Where a line comes before the tested line, it enters its words into the dictionary first, so
  // the tested line's words are numbered in another order. The clause '2' makes only the tested
  // line count.
  const Case cases[] = {
      {"a|b", "a", {1}},
      {"a|b", "b", {1}},
      {"b\na|b\n'2'", "a", {1}},
      {"b\na|b\n'2'", "b", {1}},
      {"d\na|b c|d\n'2'", "a", {1}},
      {"d\na|b c|d\n'2'", "d", {1}},
      {"c\na|b c|d\n'2'", "b c", {2, 1}},
  };
  for (const Case& c : cases) {
    Compiled compiled(c.patterns);
    ASSERT_EQ(compiled.result, 1) << c.patterns;
    const Hit hit = match(compiled.handle, c.text);
    ASSERT_EQ(hit.returned, 1) << c.patterns << " / " << c.text;
    ASSERT_EQ(hit.tags.size(), 1u);
    EXPECT_EQ(hit.tags[0], c.tags) << c.patterns << " / " << c.text;
  }
}

// "car" spans bytes [0, 3). The word "dealer" is not in the pattern and is taken by "@". It starts
// at byte 4, one past the end of "car" across the single blank, and ends at byte 10, the text's
// length.
TEST(RexoMatch, UnlistedWordBeginsOneByteAfterThePreviousWord) {
  Compiled compiled("car @");
  const std::string text = "car dealer";
  const Hit hit = match(compiled.handle, text);
  ASSERT_EQ(hit.returned, 1);
  const auto* base = reinterpret_cast<const unsigned char*>(text.data());
  ASSERT_EQ(hit.raw.words.size(), 1u);
  const auto& triples = hit.raw.words[0].triples;
  ASSERT_EQ(triples.size(), 2u);
  EXPECT_EQ(triples[0].begin - base, 0);
  EXPECT_EQ(triples[0].end - base, 3);
  EXPECT_EQ(triples[1].begin, triples[0].end + 1);
  EXPECT_EQ(triples[1].end - base, 10);
}

// The score 7 sums a[5] and b[2] on the winning path, and the value 42 comes from the clause
// token. "x" cannot start a match. "y" is one gap word between "a b" and "c", within maxGap 3, so
// the count is 2.
TEST(RexoMatch, ValueScoreAndCount) {
  Compiled compiled("a[5] b[2]\nc\n'1 2'[42]");
  ASSERT_EQ(compiled.result, 1);
  const Hit hit = match(compiled.handle, "x a b y c");
  ASSERT_EQ(hit.returned, 1);
  EXPECT_EQ(hit.raw.value, 42);
  EXPECT_EQ(hit.raw.score, 7);
  EXPECT_EQ(hit.raw.count, 2u);
  EXPECT_THAT(hit.matches, ElementsAre("a b", "c"));
}

// The last word runs up to the end of the text with no separator after it, so this checks that the
// final word is still read and matched.
TEST(RexoMatch, HitAtTheEndOfTheTextWithoutSeparator) {
  Compiled compiled("small company");
  const Hit hit = match(compiled.handle, "a small company");
  ASSERT_EQ(hit.returned, 1);
  EXPECT_THAT(hit.matches, ElementsAre("small company"));
}

// Many sub-expressions that match every word and one unordered clause over all
// of them plus one that never matches: every subset is a dead end, and the
// search must still come back (the ctest timeout is the guard here).
TEST(RexoMatch, LargeUnorderedClauseWithoutHitFinishes) {
  std::string patterns;
  std::string clause = "\"";
  for (int i = 1; i <= 24; ++i) {
    patterns += "@\n";
    clause += std::to_string(i) + " ";
  }
  patterns += "word never\n";
  clause += "25\"";
  Compiled compiled(patterns + clause);
  ASSERT_EQ(compiled.result, 1);
  std::string text;
  for (int i = 0; i < 10; ++i) text += "word ";
  EXPECT_EQ(match(compiled.handle, text).returned, 0);
}

// The clause lists w12 down to w1, and the text holds them in yet another order. The first and
// last matches, w7 and w10, show that matches come back in text order, not in clause order.
TEST(RexoMatch, LargeUnorderedClauseWithHit) {
  std::string patterns;
  std::string clause = "\"";
  for (int i = 1; i <= 12; ++i) {
    patterns += "w" + std::to_string(i) + "\n";
    clause += std::to_string(13 - i) + " ";
  }
  clause += "\"";
  Compiled compiled(patterns + clause);
  ASSERT_EQ(compiled.result, 1);
  const Hit hit = match(compiled.handle, "w7 w3 w12 w1 w2 w9 w4 w5 w6 w11 w8 w10");
  ASSERT_EQ(hit.returned, 1);
  EXPECT_EQ(hit.raw.count, 12u);
  EXPECT_EQ(hit.matches.front(), "w7");
  EXPECT_EQ(hit.matches.back(), "w10");
}

// ------------------------------------------------------------ compilation

struct CompileCase {
  const char* name;
  std::string patterns;
  int result;
};

void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

class CompileTable : public ::testing::TestWithParam<CompileCase> {};

// Standard error is captured so the diagnostic line of a failing pattern set can be checked.
TEST_P(CompileTable, Result) {
  const CompileCase& c = GetParam();
  testing::internal::CaptureStderr();
  Compiled compiled(c.patterns);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(compiled.result, c.result);
  // For result 0 (empty text) the pointers are null because the handle was zero-filled. For the
  // negative codes they are null because rexocomp freed the handle.
  if (compiled.result < 1) {
    // Nothing is left to free (freeing again is harmless).
    EXPECT_EQ(compiled.handle.dictionary, nullptr);
    EXPECT_EQ(compiled.handle.dfas, nullptr);
    EXPECT_EQ(compiled.handle.combo, nullptr);
  }
  // Too many sub-expressions prints a different line, and the text of a bad clause's line is not
  // checked here. Every other negative code, too-complex included, must print the
  // invalid-expression line.
  if (compiled.result < 0 && c.result != REXO_TOO_MANY_SUBEXPRESSIONS &&
      c.result != REXO_BAD_CLAUSE) {
    EXPECT_THAT(err, HasSubstr("REXO: INVALID EXPRESSION - "));
  }
}

// Returns n copies of the line, each ending in a line end.
std::string lines(int n, const std::string& line) {
  std::string out;
  for (int i = 0; i < n; ++i) out += line + "\n";
  return out;
}

// Offsets count bytes of the line. In "a b )" the ")" is at offset 4, giving -4. In "abcdefghi )"
// it is at offset 10, which gets its own code because -10 is the too-many code. In "a{1000000}"
// the digits at offsets 2 to 5 make 1000, and the digit at offset 6 passes kMaxRepeat. In
// "a[99999999999]" the tenth nine, at offset 11, passes 2147483647. Three hundred nested groups
// exceed 200, and (a{1000}){1000} needs about a million NFA states.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompileTable,
    ::testing::Values(
        CompileCase{"OneLineOneClause", "big car", 1},
        CompileCase{"ThreeClauses", "a\nb\n'1'-'2'\n'1 2'", 3},
        CompileCase{"CarriageReturnsIgnored", "a\r\nb\r\n'1'-'2'\r\n'1 2'\r\n", 3},
        CompileCase{"EmptyLinesVanish", "\n\na\n\n'1'\n\n", 1}, CompileCase{"EmptyText", "", 0},
        CompileCase{"OnlyLineEnds", "\r\n\n", 0}, CompileCase{"StartsWithClauseLine", "'1'\na", 0},
        CompileCase{"MaximumSubExpressions", lines(1024, "a b"), 1},
        CompileCase{"TooManySubExpressions", lines(1025, "a b"), REXO_TOO_MANY_SUBEXPRESSIONS},
        CompileCase{"CloseAloneAtOffset0", ")", REXO_INVALID_AT_OFFSET_0},
        CompileCase{"CloseAfterJoin", "a b )", -4},
        CompileCase{"BadTokenAtOffset10", "abcdefghi )", REXO_INVALID_AT_OFFSET_10},
        CompileCase{"BadTokenAtOffset11", "abcdefghij )", -11},
        CompileCase{"InvalidSecondLine", "a\nb |", -2}, CompileCase{"DoubleBlank", "a  b", -2},
        CompileCase{"TrailingBlank", "a ", -1}, CompileCase{"TrailingBar", "a|", -1},
        CompileCase{"UnclosedGroup", "(a", -1}, CompileCase{"EmptyGroup", "()", -1},
        CompileCase{"WordAfterElement", "x@", -1},
        CompileCase{"RepeatBoundsReversed", "a{3,2}", -5},
        CompileCase{"RepeatTooLarge", "a{1000000}", -6},
        CompileCase{"ScoreTooLarge", "a[99999999999]", -11},
        CompileCase{"ScoreUnclosed", "a[12", -4}, CompileCase{"NotAtEnd", "a !", -2},
        CompileCase{"NestingTooDeep", std::string(300, '(') + "a" + std::string(300, ')'),
                    REXO_TOO_COMPLEX},
        CompileCase{"RepeatedRepeatTooLarge", "(a{1000}){1000}", REXO_TOO_COMPLEX},
        CompileCase{"AutomatonTooLarge", "(a|b)* a (a|b){16}", REXO_TOO_COMPLEX},
        CompileCase{"ValueRightAfterKind", "a\n'[3]", REXO_BAD_CLAUSE},
        CompileCase{"ClauseWithoutBody", "a\n'", REXO_BAD_CLAUSE},
        CompileCase{"ValueNotDigits", "a\n'1'[1x]", REXO_BAD_CLAUSE},
        CompileCase{"ValueTooLarge", "a\n'1'[2147483648]", REXO_BAD_CLAUSE},
        CompileCase{"UnorderedZero", "a\n\"0 1\"", REXO_BAD_CLAUSE},
        CompileCase{"UnorderedTooLarge", "a\n\"1 1025\"", REXO_BAD_CLAUSE},
        CompileCase{"OrderedTooLarge", "a\n'99999999999'", REXO_BAD_CLAUSE},
        CompileCase{"ValueUnclosed", "a\n'1'[12", 1},
        CompileCase{"OnlyAnyWords", "@\n@ @\n\"1 2\"", 1}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return std::string(info.param.name); });

// Only the two special codes and the open range between REXO_INVALID_AT_OFFSET_0 and 0 decode to
// an offset. The too-many code, zero, positive counts and the other low codes give -1.
TEST(RexoCompile, InvalidOffsetsDecode) {
  EXPECT_EQ(rexoInvalidOffset(REXO_INVALID_AT_OFFSET_0), 0);
  EXPECT_EQ(rexoInvalidOffset(REXO_INVALID_AT_OFFSET_10), 10);
  EXPECT_EQ(rexoInvalidOffset(-4), 4);
  EXPECT_EQ(rexoInvalidOffset(REXO_TOO_MANY_SUBEXPRESSIONS), -1);
  EXPECT_EQ(rexoInvalidOffset(0), -1);
  EXPECT_EQ(rexoInvalidOffset(3), -1);
  EXPECT_EQ(rexoInvalidOffset(REXO_BAD_CLAUSE), -1);
  EXPECT_EQ(rexoInvalidOffset(REXO_TOO_COMPLEX), -1);
  EXPECT_EQ(rexoInvalidOffset(REXO_FAILED), -1);
}

// Compiling stops at the first invalid line, so only "bad |" is reported and "worse )" is never
// parsed. The successful compile's standard output carries the clause count, here 3.
TEST(RexoCompile, DiagnosticLines) {
  testing::internal::CaptureStderr();
  { Compiled bad("good\nbad |\nworse )"); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "REXO: INVALID EXPRESSION - bad |\n");

  testing::internal::CaptureStderr();
  { Compiled many(lines(1025, "a")); }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "rexo: Maximum number of sub-expression 1024 have reached\n");

  Compiled good("a\nb\n'1'-'2'\n'1 2'");
  EXPECT_THAT(good.out, HasSubstr("number of TLA patterns: 3\n"));
  EXPECT_THAT(good.out, HasSubstr("overall time to compile TLA patterns: "));
}

// The offsets pin the 80-byte layout, one field or field pair per 64-bit word. Compiling sets
// maxGap to 3 and replaces flags 3 with lower-case folding, so "A B" matches.
TEST(RexoCompile, HandleLayoutAndSettings) {
  EXPECT_EQ(sizeof(RexoHandle), 80u);
  EXPECT_EQ(offsetof(RexoHandle, maxGap), 0u);
  EXPECT_EQ(offsetof(RexoHandle, flags), 8u);
  EXPECT_EQ(offsetof(RexoHandle, clauseCount), 16u);
  EXPECT_EQ(offsetof(RexoHandle, dictionary), 24u);
  EXPECT_EQ(offsetof(RexoHandle, wordReader), 32u);
  EXPECT_EQ(offsetof(RexoHandle, dfas), 40u);
  EXPECT_EQ(offsetof(RexoHandle, cursors), 48u);
  EXPECT_EQ(offsetof(RexoHandle, clauseDfa), 56u);
  EXPECT_EQ(offsetof(RexoHandle, unordered), 64u);
  EXPECT_EQ(offsetof(RexoHandle, combo), 72u);

  Compiled compiled("a\nb\n'1 2'", 3);
  ASSERT_EQ(compiled.result, 1);
  EXPECT_EQ(compiled.handle.flags, 2u);  // 3 is no mode: lower case
  EXPECT_EQ(compiled.handle.maxGap, 3);
  EXPECT_EQ(compiled.handle.clauseCount, 1u);
  EXPECT_EQ(match(compiled.handle, "A B").returned, 1);
}

// Empty text returns before the handle is touched: flags 77 is not turned into 2, and maxGap stays
// 0.
TEST(RexoCompile, EmptyTextLeavesHandleUntouched) {
  RexoHandle handle;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = 77;
  EXPECT_EQ(rexocomp(&handle, "", nullptr), 0);
  EXPECT_EQ(handle.flags, 77u);
  EXPECT_EQ(handle.maxGap, 0);
}

// Both free functions clear what they free, so a second call finds null pointers. A handle freed
// this way matches nothing, which the final call checks by expecting 0.
TEST(RexoCompile, FreeingTwiceIsHarmless) {
  RexoHandle handle;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = 2;
  testing::internal::CaptureStdout();
  ASSERT_EQ(rexocomp(&handle, "a b\n\"1\"", nullptr), 1);
  testing::internal::GetCapturedStdout();
  RexoHandle copy;
  ASSERT_EQ(rexodup(&handle, &copy), 1);
  rexodupfree(&copy);
  rexodupfree(&copy);
  rexofree(&handle);
  rexofree(&handle);
  const unsigned char text[] = "a b";
  RexoResult result{};
  EXPECT_EQ(rexoexec(&handle, text, text + 3, &result), 0);
}

// The set has 30 separator characters, in the order listed in rexo.h.
TEST(RexoCompile, BlanksSet) {
  const std::string blanks = rexoblanks();
  ASSERT_EQ(blanks.size(), 30u);
  EXPECT_EQ(blanks.front(), ' ');
  EXPECT_EQ(blanks.back(), '|');
  EXPECT_EQ(blanks, std::string(" ,?;.:!\"'`()\t\r\v\f\n<>[]{}\\/-+@*|"));
}

// ------------------------------------------------------------ progress

TEST(RexoProgress, StepMessagesFromZeroToHundred) {
  pemb_test::RecordingCallback callback;
  std::string patterns;
  // Eight one-word lines and no clause line, so the one default clause is compiled.
  for (int i = 0; i < 8; ++i) patterns += "w" + std::to_string(i) + "\n";
  Compiled compiled(patterns, 2, &callback);
  ASSERT_EQ(compiled.result, 1);
  const auto& messages = callback.messages();
  ASSERT_GE(messages.size(), 3u);
  // Starting below 0 lets the first message, at 0, pass the strictly-increasing check.
  int last = -1;
  for (const PEMB::CMessage& m : messages) {
    EXPECT_EQ(m.getMessageID(), 1912);
    EXPECT_EQ(m.getMessageLevel(), PEMB::CMessage::MSG_PROGRESS);
    EXPECT_EQ(m.getMessage(), "TLA COMPILATION");
    EXPECT_GT(m.getProgressStatus(), last);
    last = m.getProgressStatus();
  }
  EXPECT_EQ(messages.front().getProgressStatus(), 0);
  EXPECT_EQ(messages.back().getProgressStatus(), 100);
  // 8 lines: 12 % after the second, 25 % after the third, ...
  EXPECT_EQ(messages[1].getProgressStatus(), 12);
}

// The step name follows the callback's language. Dutch and the out-of-range value 40 both give the
// English text.
TEST(RexoProgress, StepNameInTheCallersLanguage) {
  struct Case {
    PEMB::eLang language;
    const char* utf8;
  };
  const Case cases[] = {
      {PEMB::LANG_FRENCH, "Compilation du TLA"},
      {PEMB::LANG_GERMAN, "TLA-KOMPILATION"},
      {PEMB::LANG_SPANISH, "COMPILACI\xC3\x93N TLA"},
      {PEMB::LANG_ITALIAN, "COMPILAZIONE TLA"},
      {PEMB::LANG_JAPANESE, "TLA \xE3\x82\xB3\xE3\x83\xB3\xE3\x83\x91\xE3\x82\xA4\xE3\x83\xAB"},
      {PEMB::LANG_DUTCH, "TLA COMPILATION"},
      {static_cast<PEMB::eLang>(40), "TLA COMPILATION"},
  };
  for (const Case& c : cases) {
    pemb_test::RecordingCallback callback;
    callback.language = c.language;
    Compiled compiled("a", 2, &callback);
    ASSERT_FALSE(callback.messages().empty());
    EXPECT_EQ(callback.messages().front().getMessage(), c.utf8) << c.language;
  }
}

// With empty text, compiling returns after the start message, so no 100 percent message follows.
TEST(RexoProgress, EmptyTextSendsOnlyTheStart) {
  pemb_test::RecordingCallback callback;
  Compiled compiled("", 2, &callback);
  EXPECT_EQ(compiled.result, 0);
  ASSERT_EQ(callback.messages().size(), 1u);
  EXPECT_EQ(callback.messages()[0].getProgressStatus(), 0);
}

// ------------------------------------------------------------ duplicates

const char* const kThreadPatterns =
    "acquire\ncompany\nbig (red|green)? car\n!red car\nsell @ shares\n"
    "'1 2'-\"2 1\"-'3'[4]-'4'\n'5'";

// A function-local static is built once, even when first reached from a thread. After that the
// threads only read it.
const std::vector<std::string>& threadTexts() {
  static const std::vector<std::string> texts = {
      "to acquire the small company now", "company, then acquire", "a big red car and a car car",
      "they sell all shares today",       "nothing here at all",   "red car, blue car, car car",
      "the company will acquire nothing", "sell shares",
  };
  return texts;
}

// The target is pre-filled with 0xAB to show that rexodup ignores what it held. Dictionary and
// automata pointers must equal the source's, while cursors and the unordered-clause state must be
// the duplicate's own.
TEST(RexoDuplicate, MatchesExactlyWhatTheSourceMatches) {
  Compiled source(kThreadPatterns);
  ASSERT_EQ(source.result, 5);
  RexoHandle dup;
  std::memset(static_cast<void*>(&dup), 0xAB, sizeof dup);  // whatever it held
  ASSERT_EQ(rexodup(&source.handle, &dup), 5);
  EXPECT_EQ(dup.dictionary, source.handle.dictionary);
  EXPECT_EQ(dup.dfas, source.handle.dfas);
  EXPECT_EQ(dup.clauseDfa, source.handle.clauseDfa);
  EXPECT_NE(dup.cursors, source.handle.cursors);
  EXPECT_NE(dup.unordered, source.handle.unordered);
  for (const std::string& text : threadTexts()) {
    const Hit a = match(source.handle, text);
    const Hit b = match(dup, text);
    EXPECT_EQ(a.returned, b.returned) << text;
    EXPECT_EQ(a.matches, b.matches) << text;
    EXPECT_EQ(a.raw.value, b.raw.value) << text;
  }
  rexodupfree(&dup);
}

// With no compiled set in the source, rexodup returns 0 and leaves the target's word reader null,
// so rexodupfree on it has nothing to free.
TEST(RexoDuplicate, OfAnUncompiledHandleIsEmpty) {
  RexoHandle source;
  std::memset(static_cast<void*>(&source), 0, sizeof source);
  RexoHandle dup;
  EXPECT_EQ(rexodup(&source, &dup), 0);
  EXPECT_EQ(dup.wordReader, nullptr);
  rexodupfree(&dup);
}

// The expected hits come from the source before the threads start. Each thread then matches only
// on its own duplicate and counts into its own slot, so no two threads write the same handle or
// counter.
TEST(RexoDuplicate, TwoThreadsMatchInParallel) {
  Compiled source(kThreadPatterns);
  ASSERT_EQ(source.result, 5);
  std::vector<Hit> expected;
  for (const std::string& text : threadTexts()) expected.push_back(match(source.handle, text));

  RexoHandle dups[2];
  for (RexoHandle& d : dups) ASSERT_EQ(rexodup(&source.handle, &d), 5);
  int mismatches[2] = {0, 0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 300; ++round) {
        for (size_t i = 0; i < threadTexts().size(); ++i) {
          const Hit hit = match(dups[t], threadTexts()[i]);
          if (hit.returned != expected[i].returned || hit.matches != expected[i].matches)
            ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(mismatches[0], 0);
  EXPECT_EQ(mismatches[1], 0);
  for (RexoHandle& d : dups) rexodupfree(&d);
}

// Each thread compiles, matches and frees its own handle. In thread 0 there is no clause line, so
// it gets the default clause '1' over "alpha beta". Thread 1's clause '2 1' wants "alpha beta"
// then "gamma", one word apart. `sizeof text - 1` leaves out the terminator.
TEST(RexoDuplicate, CompilesOnTwoThreadsAtOnce) {
  std::vector<int> results(2, -1);
  std::vector<int> hits(2, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 20; ++round) {
        RexoHandle handle;
        std::memset(static_cast<void*>(&handle), 0, sizeof handle);
        handle.flags = 2;
        results[t] =
            rexocomp(&handle, t == 0 ? "alpha beta\ngamma" : "gamma\nalpha beta\n'2 1'", nullptr);
        const unsigned char text[] = "alpha beta then gamma";
        RexoResult result{};
        hits[t] = rexoexec(&handle, text, text + sizeof text - 1, &result);
        rexofree(&handle);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  EXPECT_EQ(hits[0], 1);
  EXPECT_EQ(hits[1], 1);
}

// ------------------------------------------------------------ code pages

class RexoCodePage : public pemb_test::ZefoFixture {};

TEST_F(RexoCodePage, CentralEuropeanAccentsFold) {
  // The code page is set before compiling, because pattern words are folded as they enter the
  // dictionary. With flags 6, case and accents both fold, so both spellings of the text match.
  zefo_.setDefaultEncoding("windows-1250");
  Compiled compiled("\212koda", 6);  // Škoda
  ASSERT_EQ(compiled.result, 1);
  EXPECT_EQ(match(compiled.handle, "SKODA").returned, 1);
  EXPECT_EQ(match(compiled.handle, "\232koda").returned, 1);
}

}  // namespace

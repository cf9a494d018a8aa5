// The text-link matcher: set-up from the resource, preparing and matching a
// sentence, the parts and renderings of hits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/PtnMatcher.h"
#include "Extractor/src/patterns/PtnSet.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/Variable.h"
#include "Extractor/src/patterns/tests/TlaResource.h"
#include "common/CMessage.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::PtnMatch;
using PEMB::PtnMatcher;
using PEMB::SentenceForPtnmatching;
using pemb_test::TlaPattern;
using pemb_test::TlaResource;
using pemb_test::TlaSet;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tags the fixture's types give Person and Organization; renderings show them as "3" and "5".
constexpr int kPerson = 3;
constexpr int kOrg = 5;

// A word of a sentence: its tag (-1 a plain word) and lead term.
struct Word {
  const char* value;
  int tag;
  // An empty lead means none; repeats are then found by value, as in the "IBM and IBM" case.
  const char* lead;
};

// Keeps one resource and one matcher across a test's set-ups, so each Init reads the resource as
// changed so far.
class MatcherTest : public ::testing::Test {
 protected:
  MatcherTest() {
    // Each type is tag, name and one-letter code. Tag 1, "Unknown", is what a rendering reports
    // for a part that is missing.
    resource.callback = &callback;
    resource.types = {{kPerson, "Person", "P"}, {kOrg, "Organization", "O"}, {1, "Unknown", "U"}};
  }

  int Init(bool checkMode = false) {
    // Type info is rebuilt from resource.types before every set-up, so a test may add types first.
    resource.initTypeInfo();
    testing::internal::CaptureStdout();
    const int result = matcher.initFromResource(&resource, nullptr, checkMode);
    // Kept for tests that check what set-up printed; Match overwrites it.
    stdout_ = testing::internal::GetCapturedStdout();
    return result;
  }

  // Prepares and matches the words; the hits.
  std::list<PtnMatch> Match(const std::vector<Word>& words) {
    // Every word gets offset 0; only values, tags and lead terms matter to these tests.
    PEMB::Sentence sentence;
    for (const Word& w : words) sentence.addToken(w.value, 0, w.tag, w.lead);
    // A new prepared sentence each call; it outlives Match so tests can inspect the last one.
    prepared.reset(new SentenceForPtnmatching());
    matcher.prepareSentence(sentence, *prepared, 0);
    std::list<PtnMatch> hits;
    testing::internal::CaptureStdout();
    // What matching prints replaces whatever Init left in stdout_.
    matcher.getMatches(*prepared, hits, 0);
    stdout_ = testing::internal::GetCapturedStdout();
    return hits;
  }

  // Counts warnings over every message recorded since the fixture was made, so several Init calls
  // add up.
  int Warnings() const {
    int n = 0;
    for (const PEMB::CMessage& m : callback.messages()) {
      if (m.getMessageLevel() == PEMB::CMessage::MSG_WARNING) ++n;
    }
    return n;
  }

  static std::vector<std::string> Parts(const PtnMatch& hit) {
    std::vector<std::string> out;
    for (const PEMB::PtnMatchPart& part : hit.getParts()) {
      // firstRank -1 marks an optional part that matched nothing; it shows as "-".
      out.push_back(part.firstRank() == -1 ? "-" : part.getMatchedText(PEMB::PTNMATCH_FMT_ORIG));
    }
    return out;
  }

  pemb_test::RecordingCallback callback;
  TlaResource resource;
  PtnMatcher matcher;
  std::unique_ptr<SentenceForPtnmatching> prepared;
  std::string stdout_;
};

// A type name with a blank becomes an underscored variable: the pattern, the variable table and
// the tag table all use "Organization_Name". A token that matched it still reports the name with
// its blank.
TEST_F(MatcherTest, TypeNamesWithBlanksBecomeVariables) {
  resource.types.push_back({8, "Organization Name", ""});
  resource.sets = {{"s", {{"p", "1", "$Organization Name works", {}, {}}}}};
  ASSERT_EQ(0, Init());
  PEMB::Pattern* pattern = matcher.getSets().at("s")->getPattern(0);
  EXPECT_EQ("$Organization_Name works", pattern->getValue());
  EXPECT_TRUE(matcher.isVariable("$Organization_Name"));
  EXPECT_EQ(8, matcher.getVariableTable().at("Organization_Name")->getTagType());
  EXPECT_EQ("Organization_Name", matcher.getTagTable().at(8));

  // A hit carries the type's own name again.
  std::list<PtnMatch> hits = Match({{"Acme Corp", 8, ""}, {"works", -1, ""}});
  ASSERT_EQ(1u, hits.size());
  EXPECT_EQ("Organization Name", prepared->getNthToken(0, PEMB::kAnyTokenType)->getVarName());
}

// Two warnings, in this order: first Job, which has a word list but no type, then Nobody; $SEP
// raises none. Having a word-list variable is enough to create the variable-word matcher.
TEST_F(MatcherTest, ReferencedNamesAndWarnings) {
  resource.variables = {{"Job", {"engineer|nurse"}, {}}};
  resource.sets = {
      {"s", {{"a", "1", "$Person $SEP $Nobody", {}, {}}, {"b", "2", "$Nobody $Job", {}, {}}}}};
  ASSERT_EQ(0, Init());
  // Person is a type: its variable is made and bound.
  EXPECT_EQ(kPerson, matcher.getVariableTable().at("Person")->getTagType());
  EXPECT_EQ("Person", matcher.getTagTable().at(kPerson));
  // One warning for Nobody however often it is used, one for the word-list
  // variable without a type.
  ASSERT_EQ(2, Warnings());
  EXPECT_THAT(callback.messages()[0].getMessage(), HasSubstr("\"Job\" is not defined"));
  EXPECT_EQ("TLA macro/variable \"Nobody\" is not defined", callback.messages()[1].getMessage());
  EXPECT_NE(nullptr, matcher.getVariableWordMatcher());
}

// A macro is expanded until it reaches itself again, which stays as written, so "$A" gives "x "
// then B's "y $A". The expression lists each pattern line and then each id in quotes, and each
// self-referring macro warns once.
TEST_F(MatcherTest, SelfReferringMacrosWarnOnce) {
  resource.macros = {{"A", "x $B", -1}, {"B", "y $A", -1}, {"C", "z $C", -1}};
  resource.sets = {{"s", {{"p", "1", "$A end", {}, {}}, {"q", "2", "$C", {}, {}}}}};
  ASSERT_EQ(0, Init());
  EXPECT_EQ("x y $A end\nz $C\n'1'\n'2'\n", matcher.getSets().at("s")->getExpression());
  ASSERT_EQ(2, Warnings());
  EXPECT_THAT(callback.messages()[0].getMessage(), HasSubstr("\"A\" refers to itself"));
  EXPECT_THAT(callback.messages()[1].getMessage(), HasSubstr("\"C\" refers to itself"));
}

// Sets of the same name merge ("b" gets both patterns) and the empty set is not kept, leaving two.
// With no word-list variable there is no variable-word matcher. A second Init rebuilds rather than
// adds, so "b" still has two patterns.
TEST_F(MatcherTest, SetsAndRepeatedSetUp) {
  resource.sets = {{"b", {{"p1", "1", "one", {}, {}}}},
                   {"empty", {}},
                   {"b", {{"p2", "2", "two", {}, {}}}},
                   {"a", {{"p3", "1", "three", {}, {}}}}};
  ASSERT_EQ(0, Init());
  ASSERT_EQ(2u, matcher.getSets().size());
  EXPECT_EQ(2, matcher.getSets().at("b")->getNbPatterns());
  EXPECT_EQ(nullptr, matcher.getVariableWordMatcher());
  // A second set-up starts from empty tables.
  ASSERT_EQ(0, Init());
  EXPECT_EQ(2, matcher.getSets().at("b")->getNbPatterns());
  EXPECT_EQ(3, matcher.getSets().at("a")->getPattern(0)->getId());
}

// A macro whose name has a blank gives one name rewrite. A later set-up without that macro has
// none, and a set-up that fails after a good one clears the initialised state.
TEST_F(MatcherTest, SecondSetUpKeepsNothingOfTheFirst) {
  resource.macros = {{"Big Firm", "corp", -1}};
  resource.sets = {{"a", {{"p", "1", "$Big_Firm", {}, {}}}}};
  ASSERT_EQ(0, Init());
  EXPECT_TRUE(matcher.isInitialised());
  EXPECT_EQ(1u, matcher.getMacroNameRewrites().size());

  // Another resource: none of the first one's macro-name rewrites applies.
  resource.macros.clear();
  resource.sets = {{"a", {{"p", "1", "one", {}, {}}}}};
  ASSERT_EQ(0, Init());
  EXPECT_TRUE(matcher.getMacroNameRewrites().empty());

  // A refused set-up after a good one leaves the matcher uninitialised.
  resource.sets = {{"a", {{"bad", "1", "x ( y", {}, {}}}}};
  EXPECT_EQ(-1, Init());
  EXPECT_FALSE(matcher.isInitialised());
}

// The failure of set "a" stops set-up before "b": the last error names "a" and the engine's
// message goes to stdout. Matching afterwards reports "b" as not compiled rather than compiling it
// then.
TEST_F(MatcherTest, RefusedSetStopsSetUp) {
  resource.sets = {{"a", {{"bad", "1", "x ( y", {}, {}}}}, {"b", {{"ok", "1", "z", {}, {}}}}};
  EXPECT_EQ(-1, Init());
  EXPECT_FALSE(matcher.isInitialised());
  EXPECT_THAT(matcher.getLastError(), HasSubstr("set \"a\""));
  EXPECT_THAT(stdout_, HasSubstr("Matching error in expression at char: "));
  // Matching after the failure neither compiles again nor runs a set.
  EXPECT_TRUE(Match({{"z", -1, ""}}).empty());
  EXPECT_THAT(stdout_, HasSubstr("TLA set \"b\" is not compiled"));
  EXPECT_THAT(stdout_, ::testing::Not(HasSubstr("Matching error")));
}

// Check mode returns 0 even with a pattern that cannot compile, reports through one information
// message, and leaves every set uncompiled for matching.
TEST_F(MatcherTest, CheckModeReportsAndNeverRuns) {
  resource.sets = {{"a", {{"bad", "1", "x ) y", {}, {}}, {"ok", "2", "y", {}, {}}}}};
  EXPECT_EQ(0, Init(true));
  int information = 0;
  for (const PEMB::CMessage& m : callback.messages()) {
    if (m.getMessageLevel() == PEMB::CMessage::MSG_INFORMATION) ++information;
  }
  EXPECT_EQ(1, information);
  // Its sets are not compiled: skipped, reported once.
  EXPECT_TRUE(Match({{"y", -1, ""}}).empty());
  EXPECT_THAT(stdout_, HasSubstr("TLA set \"a\" is not compiled"));
  EXPECT_TRUE(Match({{"y", -1, ""}}).empty());
  // The second Match prints nothing: the not-compiled report is given once.
  EXPECT_EQ("", stdout_);
}

// The two words of "New York" merge into one $City token whose value keeps both words, so "love
// $City" hits with parts "love" and "New York".
TEST_F(MatcherTest, VariableWordsAreMerged) {
  resource.variables = {{"City", {"New York|NYC"}, {}}};
  resource.sets = {{"s", {{"p", "1", "love $City", {"$1\t\t$2\t"}, {}}}}};
  ASSERT_EQ(0, Init());
  std::list<PtnMatch> hits =
      Match({{"I", -1, ""}, {"love", -1, ""}, {"New", -1, ""}, {"York", -1, ""}});
  EXPECT_EQ(std::string("I love $City"), prepared->getTextForPtnmatching(false));
  const Token* city = prepared->getNthToken(0, Token::TOK_VAR);
  ASSERT_NE(nullptr, city);
  EXPECT_EQ(std::string("New York"), city->getValue());
  EXPECT_EQ("City", city->getVarName());
  ASSERT_EQ(1u, hits.size());
  EXPECT_THAT(Parts(hits.front()), ElementsAre("love", "New York"));
}

// A prepared sentence owns its tokens: preparing the next sentence leaves
// it as it was. One that already holds tokens gets the same tokens after
// them.
TEST_F(MatcherTest, PreparedSentencesOwnTheirTokens) {
  // Repeat marking is on: "Smith" has the same lead term as the earlier "John", so it becomes
  // $DBL.
  resource.manageDBL = true;
  resource.variables = {{"City", {"New York|NYC"}, {}}};
  resource.sets = {{"s", {{"p", "1", "love $City", {}, {}}}}};
  ASSERT_EQ(0, Init());
  auto fill = [](PEMB::Sentence& sentence, const std::vector<Word>& words) {
    for (const Word& w : words) sentence.addToken(w.value, 0, w.tag, w.lead);
  };
  PEMB::Sentence sentence;
  fill(sentence, {{"John", kPerson, "john smith"},
                  {",", -1, ""},
                  {"Smith", kPerson, "john smith"},
                  {"loves", -1, ""},
                  {"New", -1, ""},
                  {"York", -1, ""}});
  const std::string text = "$Person $SEP $DBL loves $City";
  SentenceForPtnmatching first;
  // The count takes in the blanks put between tokens: five tokens ($Person $SEP $DBL loves $City)
  // and four blanks make 9.
  EXPECT_EQ(9u, matcher.prepareSentence(sentence, first, 0));
  EXPECT_EQ(text, first.getTextForPtnmatching(false));
  const std::string bracketed = "$Person[John] $SEP[,] $DBL[Smith] loves $City[New York]";

  PEMB::Sentence other;
  fill(other, {{"NYC", -1, ""}, {"Smith", kPerson, "john smith"}, {"smiles", -1, ""}});
  SentenceForPtnmatching second;
  matcher.prepareSentence(other, second, 0);
  // Here "Smith" is the first with its lead term in its own sentence, so it stays $Person, while
  // the first prepared sentence is untouched.
  EXPECT_EQ("$City[NYC] $Person[Smith] smiles", std::string(second.getTextForPtnmatching(true)));
  EXPECT_EQ(bracketed, first.getTextForPtnmatching(true)) << "the first is kept";

  SentenceForPtnmatching prefilled;
  prefilled.addToken("x", 0, -1, nullptr);
  // The prefilled "x" and a blank come first: 1 + 1 + 9 = 11.
  EXPECT_EQ(11u, matcher.prepareSentence(sentence, prefilled, 0));
  EXPECT_EQ("x " + text, prefilled.getTextForPtnmatching(false));
  EXPECT_EQ("x " + bracketed, prefilled.getTextForPtnmatching(true));
  // The first prepared sentence still has its 9.
  EXPECT_EQ(9u, first.getNbToken(PEMB::kAnyTokenType));
}

// However a prepared sentence gets its tokens, they are those of the adding
// rules: a fresh sentence ends as one that held a word already, after it,
// and both keep to the cap.
TEST_F(MatcherTest, FreshAndFilledPreparationsAgree) {
  resource.variables = {{"City", {"New York|NYC"}, {}}};
  resource.sets = {{"s", {{"p", "1", "love $City", {}, {}}}}};
  ASSERT_EQ(0, Init());
  const std::vector<Word> repeated = {
      {"John", kPerson, "j"}, {",", -1, ""}, {"Smith", kPerson, "j"}};
  // Words side by side, as given without the adding rules: the scratch copy
  // puts blanks between them and fills up to 202 tokens.
  std::vector<Word> overTheCap = {{".", -1, ""}};
  // 301 words in all, more than the cap.
  for (int i = 0; i < 300; ++i) overTheCap.push_back({"w", -1, ""});
  struct Case {
    const char* name;
    bool repeats;
    bool trusted;  // the words given as they are (addTrustedToken)
    std::vector<Word> words;
    const char* bracketed;  // null: not compared
    unsigned tokens;
  } cases[] = {
      {"nothing to merge", false, false, repeated, "$Person[John] $SEP[,] $Person[Smith]", 5},
      {"repeats marked", true, false, repeated, "$Person[John] $SEP[,] $DBL[Smith]", 5},
      {"words merged", false, false, {{"I", -1, ""}, {"NYC", -1, ""}}, "I $City[NYC]", 3},
      {"over the cap", false, true, overTheCap, nullptr, PEMB::Sentence::kMaxTokens + 1},
  };
  for (const Case& c : cases) {
    resource.manageDBL = c.repeats;
    PEMB::Sentence sentence;
    // A deque keeps each Token at its address as more are added, which matters because
    // addTrustedToken is given a pointer to it.
    std::deque<Token> given;
    for (const Word& w : c.words) {
      if (c.trusted) {
        given.emplace_back(w.value, 0, w.tag, w.lead);
        sentence.addTrustedToken(&given.back());
      } else {
        sentence.addToken(w.value, 0, w.tag, w.lead);
      }
    }
    SentenceForPtnmatching fresh;
    // Three words give three tokens and two blanks, 5; "I NYC" gives two tokens and a blank, 3.
    EXPECT_EQ(c.tokens, matcher.prepareSentence(sentence, fresh, 0)) << c.name;
    // The cap case checks only the count.
    if (c.bracketed == nullptr) continue;
    EXPECT_EQ(c.bracketed, std::string(fresh.getTextForPtnmatching(true))) << c.name;
    SentenceForPtnmatching filled;
    filled.addToken("x", 0, -1, nullptr);
    // Two more than fresh: the prefilled "x" and the blank after it.
    EXPECT_EQ(c.tokens + 2, matcher.prepareSentence(sentence, filled, 0)) << c.name;
    EXPECT_EQ("x " + std::string(c.bracketed), filled.getTextForPtnmatching(true)) << c.name;
  }
}

// Taking a sentence's tokens prepares what copying them does, token by
// token, and leaves the sentence empty but for its id; the kept scratch
// acts as new whatever came before it.
TEST_F(MatcherTest, TakingTokensPreparesWhatCopyingDoes) {
  resource.variables = {{"City", {"New York|NYC"}, {}}};
  resource.sets = {{"s", {{"p", "1", "love $City", {}, {}}}}};
  ASSERT_EQ(0, Init());
  struct Case {
    const char* name;
    bool repeats;
    std::vector<Word> words;
  } const cases[] = {
      {"plain words", false, {{"I", -1, ""}, {"love", -1, ""}, {"it", -1, ""}}},
      {"repeats by lead term",
       true,
       {{"John", kPerson, "j"}, {",", -1, ""}, {"Smith", kPerson, "j"}}},
      {"repeats by value without lead term",
       true,
       {{"IBM", kOrg, ""}, {"and", -1, ""}, {"IBM", kOrg, ""}}},
      {"words merged", false, {{"I", -1, ""}, {"love", -1, ""}, {"New", -1, ""}, {"York", -1, ""}}},
      {"separators and a comma word",
       false,
       {{"(", -1, ""}, {"Acme", kOrg, "acme"}, {")", -1, ""}, {",x", -1, ""}, {".", -1, ""}}},
      {"empty", false, {}},
  };
  // Renders both texts and every field of each token, offsets and ranks included, so any
  // difference between the two preparations shows in one string.
  auto describe = [](SentenceForPtnmatching& sentence) {
    std::string out = std::string(sentence.getTextForPtnmatching(false)) + " | " +
                      sentence.getTextForPtnmatching(true);
    for (unsigned i = 0; i < sentence.getNbToken(PEMB::kAnyTokenType); ++i) {
      const Token& t = *sentence.getNthToken(i, PEMB::kAnyTokenType);
      out += " | " + std::string(t.typeToStr()) + ":" + t.getValueString() + ":" + t.getVarName() +
             ":" + t.getLeadterm() + ":" + std::to_string(t.getTag()) + ":" +
             std::to_string(t.getDocOffset()) + ":" + std::to_string(t.getOffset()) + ":" +
             std::to_string(t.getRank());
    }
    return out;
  };
  // Round two runs the cases in reverse, so results must not depend on which case prepared before.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[round == 0 ? k : std::size(cases) - 1 - k];
      resource.manageDBL = c.repeats;
      // Both sentences get id 7 and the same tokens at offsets 0, 4, 8, ...
      PEMB::Sentence copied(7);
      PEMB::Sentence taken(7);
      int offset = 0;
      for (const Word& w : c.words) {
        copied.addToken(w.value, offset, w.tag, w.lead);
        taken.addToken(w.value, offset, w.tag, w.lead);
        offset += 4;
      }
      SentenceForPtnmatching byCopy;
      SentenceForPtnmatching byTaking;
      const unsigned count = matcher.prepareSentence(copied, byCopy, 0);
      // Taking must return the same count as copying.
      EXPECT_EQ(count, matcher.prepareTakingTokens(taken, byTaking, 0)) << c.name;
      EXPECT_EQ(describe(byTaking), describe(byCopy)) << c.name << ", round " << round;
      // Copying leaves the source its tokens; only the empty case has none.
      EXPECT_EQ(copied.getNbToken(PEMB::kAnyTokenType) == 0, c.words.empty())
          << c.name << ": the copied sentence keeps its tokens";
      // Taking leaves no tokens and no text, but the id stays.
      EXPECT_EQ(taken.getNbToken(PEMB::kAnyTokenType), 0u) << c.name;
      EXPECT_STREQ(taken.getText(), "") << c.name;
      EXPECT_EQ(taken.getId(), 7u) << c.name;
      // The emptied sentence fills again from its new pool.
      taken.addToken("again", 0, -1, nullptr);
      EXPECT_STREQ(taken.getText(), "again") << c.name;
      // The token added afterwards must not reach byTaking.
      EXPECT_EQ(describe(byTaking), describe(byCopy)) << c.name << ": refilling takes nothing back";
    }
  }
}

TEST_F(MatcherTest, RefusedWordListMergesNothing) {
  // One word of 250 parts nests its alternation deeper than the engine takes.
  std::string deep = "a";
  for (int i = 0; i < 249; ++i) deep += " a";
  resource.variables = {{"City", {"NYC|" + deep}, {}}};
  resource.sets = {{"s", {{"p", "1", "love $City", {}, {}}}}};
  ASSERT_EQ(0, Init());
  // The deep word is refused, so the variable-word matcher has no compiled set, "NYC" is not
  // merged either, and "love $City" cannot hit.
  EXPECT_TRUE(Match({{"love", -1, ""}, {"NYC", -1, ""}}).empty());
  EXPECT_FALSE(matcher.getVariableWordMatcher()->hasCompiledSet());
  EXPECT_EQ(std::string("love NYC"), prepared->getTextForPtnmatching(false));
}

// Tag 42 is not among the fixture's types, so the word is not replaced by a variable.
TEST_F(MatcherTest, UnknownTypeStaysPlain) {
  resource.sets = {{"s", {{"p", "1", "a", {}, {}}}}};
  ASSERT_EQ(0, Init());
  Match({{"a", 42, ""}});
  EXPECT_EQ(std::string("a"), prepared->getTextForPtnmatching(false));
}

// Each case sets up the matcher again with its own single pattern. An absent optional part inside
// the pattern shows as "-", but an absent one at its end is not listed: "a b? c d?" on "a c" gives
// three parts.
TEST_F(MatcherTest, HitsAndParts) {
  struct Case {
    const char* name;
    const char* pattern;
    std::vector<Word> words;
    std::vector<std::vector<std::string>> parts;  // per hit, "-" an absent part
  } cases[] = {
      {"every part",
       "$Person works for $Organization",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"for", -1, ""}, {"Acme", kOrg, ""}},
       {{"John", "works", "for", "Acme"}}},
      {"optional middle part absent, optional last part left out",
       "a b? c d?",
       {{"a", -1, ""}, {"c", -1, ""}},
       {{"a", "-", "c"}}},
      {"optional first part present",
       "x? b c",
       {{"x", -1, ""}, {"b", -1, ""}, {"c", -1, ""}},
       {{"x", "b", "c"}}},
      {"optional first part absent", "x? b c", {{"b", -1, ""}, {"c", -1, ""}}, {{"-", "b", "c"}}},
      {"optional first group absent", "(x y)? b", {{"b", -1, ""}}, {{"-", "b"}}},
      {"two hits in text order",
       "a b",
       {{"a", -1, ""}, {"b", -1, ""}, {"a", -1, ""}, {"b", -1, ""}},
       {{"a", "b"}, {"a", "b"}}},
      {"no hit", "zzz", {{"a", -1, ""}}, {}},
  };
  for (const Case& c : cases) {
    resource.sets = {{"s", {{"p", "1", c.pattern, {}, {}}}}};
    resource.initTypeInfo();
    testing::internal::CaptureStdout();
    ASSERT_EQ(0, matcher.initFromResource(&resource, nullptr, false)) << c.name;
    testing::internal::GetCapturedStdout();
    std::list<PtnMatch> hits = Match(c.words);
    ASSERT_EQ(c.parts.size(), hits.size()) << c.name;
    size_t i = 0;
    for (const PtnMatch& hit : hits) EXPECT_EQ(c.parts[i++], Parts(hit)) << c.name;
  }
}

// The pattern's parts are 1 $Person, 2 $Verb, 3 for? and 4 $Organization. $n gives a part's text
// in lead-term form and #n its type number, or its name with typeNames; the result is padded with
// Null to twelve tab fields. Verb carries macro type 9, which #2 shows.
TEST_F(MatcherTest, Renderings) {
  resource.macros = {{"Verb", "(works|worked)", 9}};
  resource.sets = {{"s", {{"p", "1", "$Person $Verb for? $Organization", {}, {}}}}};
  ASSERT_EQ(0, Init());
  struct Case {
    const char* name;
    const char* format;
    std::vector<Word> words;
    bool typeNames;
    const char* out;
  } cases[] = {
      {"pairs filled with Null",
       "$1\t#1\t$4\t#4",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"for", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "john\t3\tacme\t5\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"type names, missing part",
       "$1\t#1\t$9\t#9",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       true,
       "john\tPerson\tunknown\tUnknown\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"missing part by id",
       "#9",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "1\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"absent optional part empties the rendering",
       "$1\t#1\t$3\t#3",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       ""},
      {"absent part after literal text",
       "$1\t#1\tat $3\tX",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "john\t3\tat\tX\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"macro type of a two-token part, lead-term form",
       "$2\t#2",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "works\t9\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"literal type code",
       "$1\tO",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "john\t5\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"empty field keeps its place",
       "$1\t\t$4\t#4",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"for", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "john\t\tacme\t5\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"a term ending the format is not written; odd fields filled to twelve",
       "$1\t#1\t$4",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"for", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "john\t3\t\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"format Null",
       "Null",
       {{"John", kPerson, ""}, {"works", -1, ""}, {"Acme", kOrg, ""}},
       false,
       "\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
  };
  for (const Case& c : cases) {
    std::list<PtnMatch> hits = Match(c.words);
    ASSERT_EQ(1u, hits.size()) << c.name;
    PEMB::PtnOutputFmt format(c.format);
    std::string out;
    EXPECT_EQ(c.out, hits.front().getOutput(format, out, PEMB::PTNMATCH_FMT_LEADTERM, c.typeNames))
        << c.name;
  }
}

// A part given association type "obj" can be named as $obj. A bare "$" names the first part, "$0"
// names none ("unknown"), and "$obj" ending the format writes nothing, as with any term ending a
// format.
TEST_F(MatcherTest, ReferenceByAssociationType) {
  resource.sets = {{"s", {{"p", "1", "a b", {}, {}}}}};
  ASSERT_EQ(0, Init());
  matcher.getSets().at("s")->getPattern(0)->getParts()[1]->setAssType("obj");
  std::list<PtnMatch> hits = Match({{"a", -1, ""}, {"b", -1, ""}});
  ASSERT_EQ(1u, hits.size());
  struct Case {
    const char* format;
    const char* first;
  } cases[] = {{"$obj\t", "b"}, {"$\t", "a"}, {"$0\t", "unknown"}, {"$obj", ""}};
  for (const Case& c : cases) {
    PEMB::PtnOutputFmt format(c.format);
    std::string out;
    hits.front().getOutput(format, out, PEMB::PTNMATCH_FMT_ORIG, true);
    EXPECT_EQ(c.first, out.substr(0, out.find('\t'))) << c.format;
  }
}

// The original form joins the part's tokens with the blank and "-" shrunk to one space and the
// closing "." dropped; the lead-term form puts "lead" in place of y.
TEST_F(MatcherTest, PartTextsShrinkSeparators) {
  resource.sets = {{"s", {{"p", "1", "a", {}, {}}}}};
  ASSERT_EQ(0, Init());
  PEMB::Sentence sentence;
  sentence.addToken("x", 0, -1, "");
  sentence.addToken(" ", 0, -1, "");
  sentence.addToken("-", 0, -1, "");
  sentence.addToken("y", 0, -1, "lead");
  sentence.addToken(".", 0, -1, "");
  PEMB::Pattern& pattern = *matcher.getSets().at("s")->getPattern(0);
  // A hit built by hand over tokens 0 to 4, without running the matcher.
  PtnMatch hit(pattern, 0, sentence.getNbToken(PEMB::kAnyTokenType) - 1);
  hit.addMatchPart(pattern.getParts()[0].get(), 0,
                   static_cast<int>(sentence.getNbToken(PEMB::kAnyTokenType)) - 1, sentence);
  EXPECT_EQ("x y", hit.getParts().front().getMatchedText(PEMB::PTNMATCH_FMT_ORIG));
  EXPECT_EQ("x lead", hit.getParts().front().getMatchedText(PEMB::PTNMATCH_FMT_LEADTERM));
  // One token with a tag takes the tag as type.
  PtnMatch typed(pattern, 0, 0);
  PEMB::Sentence one;
  one.addToken("z", 0, 7, "");
  typed.addMatchPart(pattern.getParts()[0].get(), 0, 0, one);
  EXPECT_EQ(7, typed.getParts().front().getMatchedType());
}

}  // namespace

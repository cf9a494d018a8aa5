// Cutting runs of language-dictionary terms into candidates: the longest
// pattern, ties, the terms no pattern covers, the bare capital pattern,
// apostrophe joins and the trace messages.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::LanguageDictionnaryTerm;
using PEMB::PoSManager;
using PEMB::PoSNode;

// One term wanted in a run: its form, its list of part-of-speech codes, and the forced, type and
// inflection values set on it.
struct RunTerm {
  std::string form;
  std::string codes;
  bool forced = false;
  int typeId = -1;
  bool inflected = false;
};

// Terms are constructed in place and then filled, keeping the order of the given list.
PoSNode::Run MakeRun(const std::vector<RunTerm>& terms) {
  PoSNode::Run run;
  for (const RunTerm& wanted : terms) {
    run.emplace_back();
    LanguageDictionnaryTerm& term = run.back();
    term.init(wanted.form, wanted.codes);
    term.setForced(wanted.forced);
    term.setTypeId(wanted.typeId);
    term.setInflected(wanted.inflected);
  }
  return run;
}

// A run of words "w", one for each code list.
PoSNode::Run RunOfCodes(const std::vector<std::string>& codeLists) {
  std::vector<RunTerm> terms;
  for (const std::string& codes : codeLists) terms.push_back({"w", codes});
  return MakeRun(terms);
}

// A fatal assertion here only leaves this helper, so a rejected pattern fails the test but later
// statements still run.
void AddPatterns(PoSManager& manager, const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) ASSERT_TRUE(manager.addPoSPattern(pattern));
}

// Traced example: with patterns n and an, the run a, n, v matches "an" on its first two terms. "n"
// needs the first term to have code n and fails. For a tie, ab against cd over the run ca, bd: cd
// uses each term's first code ('c' at 0) while ab needs 'a' at 1, so cd wins.
TEST(PoSMatcherTest, LongestPatternOfTheRunsHead) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<std::string> runCodes;  // one entry per term: its codes
    std::string expected;
  } cases[] = {
      {"two terms over one", {"n", "an"}, {"a", "n", "v"}, "an"},
      {"second code leads further", {"n", "ann"}, {"an", "n", "n"}, "ann"},
      {"run too short for the long one", {"n", "ann"}, {"an", "n"}, "n"},
      {"tie goes to the term's first code", {"ab", "cd"}, {"ca", "bd"}, "cd"},
      {"tie, codes the other way", {"ab", "cd"}, {"ac", "db"}, "ab"},
      {"longer through a later code", {"a", "bc"}, {"ab", "c"}, "bc"},
      {"no pattern", {"n"}, {"v"}, ""},
      {"pattern longer than the run", {"nnn"}, {"n", "n"}, ""},
      {"expanded m", {"mm"}, {"n", "u"}, "nu"},
      {"prefix of a pattern only", {"nn"}, {"n", "v"}, ""},
      {"empty run", {"n"}, {}, ""},
      {"entity code", {"\xD1"}, {"\xD1x"}, "\xD1"},
      {"code behind many others", {"n", "an"}, {"abcdefghijklmopqrstuvwxyz", "xyzn"}, "an"},
      {"codes of a signed char's both halves", {"\xE9n", "\x7Fn"}, {"\x7F\xE9", "n"}, "\x7Fn"},
  };
  for (const Case& c : cases) {
    PoSManager manager;
    AddPatterns(manager, c.patterns);
    PoSNode::Run run = RunOfCodes(c.runCodes);
    EXPECT_EQ(manager.getMatcher().match(run), c.expected) << c.name;
    // match only returns the pattern string; it does not take terms off the run.
    EXPECT_EQ(run.size(), c.runCodes.size()) << c.name << ": matching leaves the run";
  }
}

// The plain reading of the longest match: every pattern (after 'm' is
// expanded) that the head of the run matches, the longest kept, of equal
// lengths the one whose codes come first in the terms' code lists.
std::string PlainLongestMatch(const std::vector<std::string>& patterns,
                              const std::vector<std::string>& runCodes) {
  // best is the longest expansion matched so far, and bestPlaces holds, per term, the index in
  // that term's code list of the code used.
  std::string best;
  std::vector<size_t> bestPlaces;
  for (const std::string& pattern : patterns) {
    std::vector<std::string> expansions{pattern};
    // developPattern expands any 'm' in the pattern into the expansions that are compared.
    PoSManager::developPattern(expansions, 0);
    for (const std::string& expansion : expansions) {
      // An expansion longer than the run cannot match.
      if (expansion.size() > runCodes.size()) continue;
      std::vector<size_t> places;
      for (size_t i = 0; i < expansion.size(); ++i) {
        // Only the first occurrence of the code in the term's list counts, and the first term
        // missing its code drops the expansion.
        const size_t at = runCodes[i].find(expansion[i]);
        if (at == std::string::npos) break;
        places.push_back(at);
      }
      if (places.size() != expansion.size()) continue;
      // Vectors compare lexicographically, so of equal lengths the expansion whose first differing
      // code sits earlier in its term's list wins.
      if (expansion.size() > best.size() ||
          (expansion.size() == best.size() && !best.empty() && places < bestPlaces)) {
        best = expansion;
        bestPlaces = places;
      }
    }
  }
  return best;
}

TEST(PoSMatcherTest, RandomRunsMatchAsThePlainReading) {
  // Patterns may hold 'm' but run codes never do. Runs have 0 to 5 terms, and every third round
  // gives terms code lists up to 20 long.
  std::mt19937 random(17);
  const std::string kCodes = "anuvZsm";
  auto codesOf = [&](size_t most, bool withM) {
    std::string codes;
    for (size_t n = random() % most + 1; n > 0; --n) {
      const char code = kCodes[random() % kCodes.size()];
      if (code != 'm' || withM) codes += code;
    }
    return codes;
  };
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> patterns;
    for (int n = static_cast<int>(random() % 8) + 1; n > 0; --n)
      patterns.push_back(codesOf(4, true));
    std::vector<std::string> runCodes;
    for (int n = static_cast<int>(random() % 6); n > 0; --n)
      runCodes.push_back(codesOf(round % 3 == 0 ? 20 : 4, false));
    PoSManager manager;
    AddPatterns(manager, patterns);
    PoSNode::Run run = RunOfCodes(runCodes);
    std::string shown;
    for (const std::string& pattern : patterns) shown += pattern + " ";
    shown += "/";
    for (const std::string& codes : runCodes) shown += " " + codes;
    EXPECT_EQ(manager.getMatcher().match(run), PlainLongestMatch(patterns, runCodes)) << shown;
  }
}

struct Expected {
  std::string form;
  int typeId;
  bool inflected;
  PEMB::MATCH_TYPE matchType;
};

// Flush cuts the whole run into candidates. A candidate of several terms joins the forms with
// blanks and gets type -1 with no inflection, while a single-term candidate keeps its term's type
// and inflection. A term no pattern covers becomes an unknown word, unless it is forced or a
// multi-word entry.
TEST(PoSManagerTest, FlushCutsTheRunIntoCandidates) {
  const auto kTerm = PEMB::MATCH_INDEXED_TERM;
  const auto kWord = PEMB::MATCH_UNKNOWN_WORD;
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<RunTerm> run;
    std::vector<Expected> expected;
  } cases[] = {
      {"pattern of two, then a word",
       {"n", "an"},
       {{"big", "a", false, 4}, {"dog", "n", false, 5}, {"ran", "v"}},
       {{"big dog", -1, false, kTerm}, {"ran", -1, false, kWord}}},
      {"one term takes its type and inflection",
       {"n", "ann"},
       {{"tall", "an", false, 7, true}, {"tree", "n"}},
       {{"tall", 7, true, kTerm}, {"tree", -1, false, kTerm}}},
      {"three terms", {"ann"}, {{"a", "a"}, {"b", "n"}, {"c", "n"}}, {{"a b c", -1, false, kTerm}}},
      {"forced term alone", {}, {{"acme", "u", true, 9, true}}, {{"acme", 9, true, kTerm}}},
      {"multi-word entry alone", {}, {{"new york", "s"}}, {{"new york", 0, false, kTerm}}},
      {"word alone", {}, {{"the", "s", false, 3, true}}, {{"the", -1, false, kWord}}},
      {"capitalised dictionary word, bare capital pattern",
       {"Z"},
       {{"paris", "nZ", false, 4}},
       {{"paris", -1, false, kWord}}},
      {"capitalised unknown word, bare capital pattern",
       {"Z"},
       {{"zorg", "uZ", false, 4}},
       {{"zorg", 4, false, kTerm}}},
      {"forced capitalised word, bare capital pattern",
       {"Z"},
       {{"paris", "nZ", true, 6}},
       {{"paris", 6, false, kTerm}}},
      {"two capitals are a term",
       {"ZZ"},
       {{"new", "nZ"}, {"york", "nZ"}},
       {{"new york", -1, false, kTerm}}},
      {"apostrophe joins without a blank",
       {"nn"},
       {{"l'", "n"}, {"homme", "n"}},
       {{"l'homme", -1, false, kTerm}}},
      {"trailing 's dropped",
       {"nn"},
       {{"john", "n"}, {"smith's", "n"}},
       {{"john smith", -1, false, kTerm}}},
      {"trailing apostrophe dropped", {"n"}, {{"dogs'", "n"}}, {{"dogs", -1, false, kTerm}}},
      {"apostrophe, then 's, dropped", {"n"}, {{"x's'", "n"}}, {{"x", -1, false, kTerm}}},
      {"'s alone is kept", {"n"}, {{"'s", "n"}}, {{"'s", -1, false, kTerm}}},
      {"entity keeps its 's",
       {"\xD1"},
       {{"acme's", "\xD1o", false, 12}},
       {{"acme's", 12, false, kTerm}}},
      {"empty run", {"n"}, {}, {}},
  };
  for (const Case& c : cases) {
    PoSManager manager;
    AddPatterns(manager, c.patterns);
    PoSNode::Run run = MakeRun(c.run);
    // Every candidate is checked to come back with no dictionary.
    std::vector<PEMB::DvmConcept> candidates = manager.flush(run);
    // flush must leave the run empty.
    EXPECT_TRUE(run.empty()) << c.name;
    ASSERT_EQ(candidates.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < candidates.size(); ++i) {
      const PEMB::DvmConcept& got = candidates[i];
      const Expected& want = c.expected[i];
      EXPECT_EQ(got.getForm(), want.form) << c.name << " #" << i;
      EXPECT_EQ(got.getTypeId(), want.typeId) << c.name << " #" << i;
      EXPECT_EQ(got.isInflectedTerm(), want.inflected) << c.name << " #" << i;
      EXPECT_EQ(got.getMatchType(), want.matchType) << c.name << " #" << i;
      EXPECT_EQ(got.getDictionary(), nullptr) << c.name << " #" << i;
    }
  }
}

// match cuts just one candidate off the head: "nn" takes a and b together, and c is left in the
// run.
TEST(PoSManagerTest, MatchTakesOneCandidateOffTheHead) {
  PoSManager manager;
  AddPatterns(manager, {"nn"});
  PoSNode::Run run = MakeRun({{"a", "n"}, {"b", "n"}, {"c", "v"}});
  std::vector<PEMB::DvmConcept> candidates;
  manager.match(run, candidates);
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_STREQ(candidates[0].getForm(), "a b");
  ASSERT_EQ(run.size(), 1u);
  EXPECT_STREQ(run.front().getForm(), "c");
}

// With details on, flush sends message 1216 with each form followed by its codes in brackets. Each
// pattern candidate then gets a 1215 message: the pattern, then the forms, all tab-separated, with
// a trailing 's already dropped. A bare capital pattern sends no 1215, and an empty run still
// sends an empty 1216.
TEST(PoSManagerTest, TracesTheRunAndEachPatternCandidate) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<RunTerm> run;
    std::vector<std::pair<int, std::string>> messages;
  } cases[] = {
      {"run, then a pattern candidate and a word",
       {"an"},
       {{"big", "a"}, {"dog", "nv"}, {"ran", "v"}},
       {{1216, "big [a] dog [nv] ran [v] "}, {1215, "an\tbig\tdog"}}},
      {"apostrophe join keeps the tab",
       {"nn"},
       {{"l'", "n"}, {"homme", "n"}},
       {{1216, "l' [n] homme [n] "}, {1215, "nn\tl'\thomme"}}},
      {"trailing 's leaves the trace too",
       {"nn"},
       {{"john", "n"}, {"smith's", "n"}},
       {{1216, "john [n] smith's [n] "}, {1215, "nn\tjohn\tsmith"}}},
      {"bare capital pattern sends no candidate trace",
       {"Z"},
       {{"paris", "nZ"}},
       {{1216, "paris [nZ] "}}},
      {"empty run", {"n"}, {}, {{1216, ""}}},
  };
  for (const Case& c : cases) {
    pemb_test::RecordingCallback callback;
    callback.sendDetails = true;
    PoSManager manager;
    manager.setCallback(&callback);
    AddPatterns(manager, c.patterns);
    PoSNode::Run run = MakeRun(c.run);
    manager.flush(run);
    ASSERT_EQ(callback.messages().size(), c.messages.size()) << c.name;
    for (size_t i = 0; i < c.messages.size(); ++i) {
      const PEMB::CMessage& got = callback.messages()[i];
      EXPECT_EQ(got.getMessageID(), c.messages[i].first) << c.name << " #" << i;
      EXPECT_EQ(got.getMessageLevel(), PEMB::CMessage::MSG_DETAIL) << c.name << " #" << i;
      EXPECT_EQ(got.getMessage(), c.messages[i].second) << c.name << " #" << i;
    }
  }
}

// With sendDetails left off, or with no callback, flush still returns its candidate but nothing is
// recorded.
TEST(PoSManagerTest, NoTraceWithDetailsOffOrWithoutCallback) {
  pemb_test::RecordingCallback callback;
  PoSManager manager;
  AddPatterns(manager, {"an"});
  for (PEMB::ICallback* target :
       {static_cast<PEMB::ICallback*>(&callback), static_cast<PEMB::ICallback*>(nullptr)}) {
    manager.setCallback(target);
    PoSNode::Run run = MakeRun({{"big", "a"}, {"dog", "n"}});
    ASSERT_EQ(manager.flush(run).size(), 1u);
  }
  EXPECT_TRUE(callback.messages().empty());
}

// The entity code byte appears in both messages as the two-byte sequence shown.
TEST(PoSManagerTest, EntityTraceCarriesItsCodeAsWindows1252) {
  pemb_test::RecordingCallback callback;
  callback.sendDetails = true;
  PoSManager manager;
  manager.setCallback(&callback);
  AddPatterns(manager, {"\xD1"});
  PoSNode::Run run = MakeRun({{"acme", "\xD1o"}});
  manager.flush(run);
  ASSERT_EQ(callback.messages().size(), 2u);
  EXPECT_EQ(callback.messages()[0].getMessage(), "acme [\xC3\x91o] ");
  EXPECT_EQ(callback.messages()[1].getMessage(), "\xC3\x91\tacme");
}

}  // namespace

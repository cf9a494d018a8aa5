// Part-of-speech patterns: the expansion of 'm', what enters the trie, the
// node pool, and the run's patterns loaded from the resource.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"

namespace {

using PEMB::PoSManager;
using PEMB::PoSNode;

// Every pattern of the trie (the codes of each path that ends in '0'), in
// the trie's order.
void CollectPatterns(const PoSNode& node, std::string& path, std::vector<std::string>& out) {
  // Walks every byte value from -128 to 127 as a signed char, so children come out in signed
  // order: a code such as '\xD1' is negative and is listed before 'n'.
  for (int code = -128; code < 128; ++code) {
    const PoSNode* child = node.child(static_cast<char>(code));
    if (child == nullptr) continue;
    // A child under the end mark closes a pattern, so the path so far is a whole pattern; that
    // end-mark node must be a leaf.
    if (static_cast<char>(code) == PEMB::kPoSEndMark) {
      out.push_back(path);
      EXPECT_TRUE(child->empty()) << "end mark of '" << path << "' has children";
      continue;
    }
    // One path buffer is shared by the whole recursion: push the code before descending and pop it
    // after, so siblings start from the same prefix.
    path.push_back(static_cast<char>(code));
    CollectPatterns(*child, path, out);
    path.pop_back();
  }
}

// Lists the patterns stored in the manager's matcher, starting from the matcher's root.
std::vector<std::string> TriePatterns(PoSManager& manager) {
  std::vector<std::string> out;
  std::string path;
  CollectPatterns(manager.getMatcher().getRoot(), path, out);
  return out;
}

// Each 'm' becomes first 'u' and then 'n', and the leftmost 'm' changes slowest: "mam" gives uau,
// uan, nau, nan. A pattern without 'm', even the empty one, stays as it is.
TEST(PoSPatternTest, DevelopExpandsEveryMInOrder) {
  struct Case {
    const char* pattern;
    std::vector<std::string> expected;
  } cases[] = {
      {"m", {"u", "n"}},    {"mm", {"uu", "un", "nu", "nn"}},
      {"am", {"au", "an"}}, {"mam", {"uau", "uan", "nau", "nan"}},
      {"ma", {"ua", "na"}}, {"nn", {"nn"}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> patterns{c.pattern};
    PoSManager::developPattern(patterns, 0);
    EXPECT_EQ(patterns, c.expected) << c.pattern;
  }
}

TEST(PoSPatternTest, DevelopFromAPositionAndOfNothing) {
  std::vector<std::string> patterns{"mm"};
  // From position 1 only the second 'm' is expanded, so "mm" gives "mu" and "mn" and the first 'm'
  // stays as written.
  PoSManager::developPattern(patterns, 1);
  EXPECT_EQ(patterns, (std::vector<std::string>{"mu", "mn"}));
  patterns.clear();
  // Developing an empty list adds nothing.
  PoSManager::developPattern(patterns, 0);
  EXPECT_TRUE(patterns.empty());
}

// The trie's order is not the develop order. "m" gives n before u because 'n' sorts below 'u'. A
// duplicate line is stored once, and an empty line puts the end mark straight under the root,
// which shows up as "".
TEST(PoSPatternTest, AddedPatternsAreClosedByTheEndMark) {
  struct Case {
    const char* name;
    std::vector<std::string> patterns;
    std::vector<std::string> expected;  // in the trie's order (signed codes)
  } cases[] = {
      {"m", {"m"}, {"n", "u"}},
      {"mm", {"mm"}, {"nn", "nu", "un", "uu"}},
      {"a then m", {"am"}, {"an", "au"}},
      {"no m, once", {"an", "an"}, {"an"}},
      {"prefix and longer", {"n", "nn"}, {"n", "nn"}},
      {"empty line: end mark below the root", {""}, {""}},
      {"entity code sorts first", {"n", "\xD1"}, {"\xD1", "n"}},
  };
  for (const Case& c : cases) {
    PoSManager manager;
    for (const std::string& p : c.patterns) EXPECT_TRUE(manager.addPoSPattern(p)) << c.name;
    EXPECT_EQ(TriePatterns(manager), c.expected) << c.name;
  }
}

// kMaxPatternCodes bounds the length of a pattern and kMaxPatternChoices bounds its count of 'm'.
// A pattern one over either limit, or one with the end mark inside it, is refused.
TEST(PoSPatternTest, PatternsOverTheLimitsAddNothing) {
  struct Case {
    const char* name;
    std::string pattern;
    bool added;
  } cases[] = {
      {"longest pattern", std::string(PoSManager::kMaxPatternCodes, 'n'), true},
      {"one code too many", std::string(PoSManager::kMaxPatternCodes + 1, 'n'), false},
      {"most choices", std::string(PoSManager::kMaxPatternChoices, 'm'), true},
      {"one choice too many", std::string(PoSManager::kMaxPatternChoices + 1, 'm'), false},
      {"end mark inside", "n0n", false},
  };
  for (const Case& c : cases) {
    PoSManager manager;
    EXPECT_EQ(manager.addPoSPattern(c.pattern), c.added) << c.name;
    // A refused pattern leaves the root with no children, so nothing of it is kept.
    EXPECT_EQ(manager.getMatcher().getRoot().empty(), !c.added) << c.name;
  }
}

// The node pool grows one block at a time. kBlockSize nodes fill the first block, and one more
// opens a second. erase frees every block and the trie, and the manager still accepts patterns
// afterwards.
TEST(PoSPatternTest, NodePoolBlocksAndErase) {
  PoSManager manager;
  PEMB::PoSNodeFactory& pool = manager.getMatcher().getFactory();
  EXPECT_EQ(pool.blockCount(), 0u);
  for (size_t i = 0; i < PEMB::PoSNodeFactory::kBlockSize; ++i) pool.createPoSNode();
  EXPECT_EQ(pool.blockCount(), 1u);
  pool.createPoSNode();
  EXPECT_EQ(pool.blockCount(), 2u);

  ASSERT_TRUE(manager.addPoSPattern("nn"));
  manager.erase();
  EXPECT_EQ(pool.blockCount(), 0u);
  EXPECT_TRUE(TriePatterns(manager).empty());
  ASSERT_TRUE(manager.addPoSPattern("an"));
  EXPECT_EQ(TriePatterns(manager), (std::vector<std::string>{"an"}));
}

// Fake resource whose pattern lines and two switches are set by each case and handed to
// loadPatterns.
class PatternResource : public pemb_test::FakeResource {
 public:
  std::vector<std::string> patternLines;
  bool uniterm = false;
  bool upperCase = false;

  void getLanguageDynamicPatterns(std::vector<std::string>& out) override { out = patternLines; }
  bool getUnitermExtraction() override { return uniterm; }
  bool getUpperCaseAlgorithm() override { return upperCase; }
};

// In every case the trie gets the entity code '\xD1'. The uniterm switch adds n and u, and the
// upper-case switch adds Z up to ZZZZ. A star line adds no pattern, and a short star line gives
// warning 1211. Each of the two over-limit lines (200 codes, 40 choices) gives 1213. An embedded
// NUL is kept in the pattern, while "0n" is skipped with 1211.
TEST(PoSPatternTest, LoadsTheRunsPatternsInOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool uniterm;
    bool upperCase;
    std::vector<std::string> expected;
    std::vector<int> warnings;
  } cases[] = {
      {"lines and the entity code", {"nn", "am"}, false, false, {"\xD1", "an", "au", "nn"}, {}},
      {"uniterm", {}, true, false, {"\xD1", "n", "u"}, {}},
      {"upper case", {}, false, true, {"\xD1", "Z", "ZZ", "ZZZ", "ZZZZ"}, {}},
      {"code replacement adds no pattern", {"*ab-c"}, false, false, {"\xD1"}, {}},
      {"short code replacement is skipped", {"*ab", "n"}, false, false, {"\xD1", "n"}, {1211}},
      {"a lone star", {"*"}, false, false, {"\xD1"}, {1211}},
      {"empty line", {""}, false, false, {"\xD1", ""}, {}},
      {"line too long",
       {std::string(200, 'n'), std::string(40, 'm')},
       false,
       false,
       {"\xD1"},
       {1213, 1213}},
      {"odd bytes",
       {std::string("a\0b", 3), "\xFF\x80", "0n"},
       false,
       false,
       {"\xD1", "\xFF\x80", std::string("a\0b", 3)},
       {1211}},
  };
  for (const Case& c : cases) {
    pemb_test::RecordingCallback callback;
    PatternResource resource;
    resource.callback = &callback;
    resource.patternLines = c.lines;
    resource.uniterm = c.uniterm;
    resource.upperCase = c.upperCase;
    PEMB::LanguageDictionnaryManager dictionary;
    PoSManager manager;
    manager.loadPatterns(resource, dictionary);
    // The manager takes its callback from the resource.
    EXPECT_EQ(manager.getCallback(), &callback) << c.name;
    EXPECT_EQ(TriePatterns(manager), c.expected) << c.name;
    std::vector<int> warnings;
    // Every message must be a warning. Their ids are collected in the order they were sent.
    for (const PEMB::CMessage& m : callback.messages()) {
      EXPECT_EQ(m.getMessageLevel(), PEMB::CMessage::MSG_WARNING) << c.name;
      warnings.push_back(m.getMessageID());
    }
    EXPECT_EQ(warnings, c.warnings) << c.name;
  }
}

// A long enough star line rewrites, in the dictionary, the codes of the terms it concerns. "walk"
// goes from "sm" to "n" and is flagged as replaced. "tree" already has "n" and is neither changed
// nor flagged. The trie still holds only the entity code.
TEST(PoSPatternTest, StarLineReplacesCodesInTheDictionary) {
  PatternResource resource;
  resource.patternLines = {"*mxyn", "*q"};
  PEMB::TokenDelimiter delimiter{2, "", nullptr, nullptr};
  PEMB::LanguageDictionnaryManager dictionary;
  dictionary.setTokenDelimiter(&delimiter);
  std::string form = "walk", pos = "sm";
  dictionary.addTerm(form, pos);
  std::string other = "tree", otherPos = "n";
  dictionary.addTerm(other, otherPos);
  PoSManager manager;
  manager.loadPatterns(resource, dictionary);
  ASSERT_NE(dictionary.findTerm("walk"), nullptr);
  EXPECT_EQ(dictionary.findTerm("walk")->getPoSText(), "n");
  EXPECT_TRUE(dictionary.findTerm("walk")->isPoSReplaced());
  EXPECT_EQ(dictionary.findTerm("tree")->getPoSText(), "n");
  EXPECT_FALSE(dictionary.findTerm("tree")->isPoSReplaced());
  EXPECT_EQ(TriePatterns(manager), (std::vector<std::string>{"\xD1"}));
}

}  // namespace

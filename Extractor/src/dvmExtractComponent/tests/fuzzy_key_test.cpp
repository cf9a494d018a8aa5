/*
 * Tests WordFuzzier's key building, its similarity score and its exclusion groups against tables
 * of expected values. Keys runs every case through one fuzzier, so its expected keys assume that
 * nothing carried over from an earlier call to fuzzy changes a later key.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"

namespace {

using PEMB::WordFuzzier;

// Each case gives fuzzy a word, whether to mark short words, a length and whether the short-word
// rule applies. For example, "bookkeeper" is expected to become "bokpr" and "apple" to become
// "aple".
TEST(WordFuzzierTest, Keys) {
  struct Case {
    const char* word;
    bool markShort;
    int length;
    bool shortWordRule;
    const char* key;
  } cases[] = {
      {"banana", false, 6, true, "bann"},
      {"apple", false, 5, true, "aple"},
      {"bookkeeper", false, 10, true, "bokpr"},
      {"Banana", false, 6, true, "Bann"},  // a vowel after a non-letter stays
      {"word", false, 4, true, "word"},
      {"word", true, 4, true, "word_0"},
      {"boot", true, 4, false, "bot"},  // without the rule the letters decide
      {"pool-side", false, 9, true, "pol-sd"},
      {"", false, 9, true, ""},
  };
  WordFuzzier fuzzier;
  for (const Case& c : cases) {
    std::string key;
    fuzzier.fuzzy(c.word, key, c.markShort, c.length, c.shortWordRule);
    EXPECT_EQ(key, c.key) << c.word;
  }
  // With a minimum of 3 characters, getkey on the four-letter "boot" is expected to give the
  // unmarked "bot", even with marking and the short-word rule on. Under those same flags, fuzzy
  // gives "word" the mark "_0".
  fuzzier.setMinChars(3);
  std::string key;
  fuzzier.getkey("boot", key, true, 4, true);
  EXPECT_EQ(key, "bot");
}

// Scores range from 0, for no likeness or for exactly one empty side, to 1000 for equal texts,
// including two empty ones. A one-letter difference such as "rose"/"ruse" scores 6.
TEST(WordFuzzierTest, Similarity) {
  struct Case {
    const char* a;
    const char* b;
    int score;
  } cases[] = {
      {"chat", "chats", 6}, {"rose", "ruse", 6}, {"apple", "apple", 1000}, {"", "", 1000},
      {"apple", "", 0},     {"", "apple", 0},    {"xyz", "abc", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WordFuzzier::similarity(c.a, c.b), c.score) << c.a << " " << c.b;
  }
}

TEST(WordFuzzierTest, ExclusionGroups) {
  WordFuzzier fuzzier;
  EXPECT_EQ(fuzzier.getFuzzyExcludeKey("mrt", "marty"), "mrt");  // no groups

  // The excluded pair keeps martin and marton out of one group under the key, which is why marton
  // gets a group of its own below.
  fuzzier.addExcludedPair("martin", "marton");
  fuzzier.fileSurface("mrtn", "martin");
  fuzzier.fileSurface("mrtn", "marton");  // excluded from martin's group
  fuzzier.fileSurface("mrtn", "martyn");  // joins the first compatible group
  // A list holding marton, the excluded partner of martin, is incompatible however the rest of the
  // list looks. A list with only martyn is compatible.
  EXPECT_FALSE(fuzzier.isCompatible("martin", {"marton", "x"}));
  EXPECT_TRUE(fuzzier.isCompatible("martin", {"martyn"}));

  struct Case {
    const char* surface;
    const char* key;
  } cases[] = {
      {"mrtn", "mrtn~#1"},    // the first group holds the key itself
      {"martin", "mrtn~#2"},  // groups 2 {martin, martyn} and 3 {marton}
      {"marton", "mrtn~#3"},
      {"zzz", "mrtn~#0"},  // alike to nothing
  };
  // Each key is the shared key, then "~#", then a group number. For mrtn, 1 is the key itself, 2
  // is {martin, martyn}, 3 is {marton} and 0 is a surface that fits no group.
  for (const Case& c : cases) {
    EXPECT_EQ(fuzzier.getFuzzyExcludeKey("mrtn", c.surface), c.key) << c.surface;
  }
}

}  // namespace

// WordNormalizer's word and normalised lists filled from a DvmDico, looked up
// and cleared.
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/normalisation/WordNormalizer.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// The terms are added with 5, 6 or 0 as the second argument; the one added with 0 does not reach
// the word list. Lookups take poor forms: "Sea-Side" lists "Sea", "-" and "Side" separately, and
// "Caf\xE9" is listed as "Cafe".
TEST_F(DicoTest, WordListFromIndexedAndForcedConcepts) {
  Make();
  dico->addTerm("Sea-Side", 5, kNext);
  dico->addTerm("Caf\xE9", 6, kNext)->setMatchType(MATCH_FORCED_TERM);
  dico->addTerm("excluded", 0, kNext);
  dico->addTerm("cafe", 5, kNext);
  WordNormalizer& normalizer = *project.getWordNormalizer();
  normalizer.initWordList(*dico, LANG_ENGLISH);
  struct Case {
    const char* poor;
    bool listed;
  } const cases[] = {
      {"Sea", true},  {"-", true},    {"Side", true},
      {"Cafe", true}, {"cafe", true}, {"excluded", false},
  };
  for (const Case& c : cases) EXPECT_EQ(normalizer.isInWordList(c.poor), c.listed) << c.poor;
  // cleanWordList empties the list, so a form that was found before is no longer found.
  normalizer.cleanWordList();
  EXPECT_FALSE(normalizer.isInWordList("Sea"));
}

TEST_F(DicoTest, WordListKeepsTheFirstRecordOfAPoorForm) {
  Make();
  WordNormalizer& normalizer = *project.getWordNormalizer();
  // Both calls share the poor form "cafe", and the word list keeps the first call's record.
  normalizer.insertInWordList("Caf\xE9", "cafe", 6);
  normalizer.insertInWordList("cafe", "cafe", 5);
  EXPECT_TRUE(normalizer.isInWordList("cafe"));
  normalizer.insertInNormalizedList("cafe", "caf");
  normalizer.insertInNormalizedList("cafe", "other");
  std::string out;
  // The looked-up text is reduced to its accent-poor form first, so "caf\xE9" finds the "cafe"
  // entry. For two inserts under "cafe", the first ("caf") is the one kept.
  EXPECT_TRUE(normalizer.findInNormalizedList(LANG_ENGLISH, "caf\xE9", out));
  EXPECT_EQ(out, "caf");
  EXPECT_TRUE(normalizer.findInNormalizedList(LANG_ENGLISH, "Unlisted", out));
  EXPECT_EQ(out, "Unlisted") << "no entry: the accent-poor form";
  normalizer.cleanNormalizedList();
  // Once the list is cleared, a lookup yields the accent-poor form of the input itself.
  normalizer.findInNormalizedList(LANG_ENGLISH, "cafe", out);
  EXPECT_EQ(out, "cafe");
}

TEST_F(DicoTest, NormalisedListIsTheSameOnEveryRun) {
  Make();
  for (const char* form : {"connections", "connection", "connected", "connect", "houses", "house",
                           "mice", "walking", "walked"}) {
    dico->addTerm(form, 5, kNext);
  }
  std::string first;
  // Both lists are built and cleared in each run; the second run must give the same mapping as the
  // first.
  for (int run = 0; run < 2; ++run) {
    WordNormalizer& normalizer = *project.getWordNormalizer();
    normalizer.initWordList(*dico, LANG_ENGLISH);
    // One normalised word for each of the nine terms added.
    EXPECT_EQ(normalizer.initNormalizedList(*dico, LANG_ENGLISH), 9);
    std::string lists;
    std::string out;
    for (const char* word : {"connections", "connection", "connected", "houses", "walking"}) {
      normalizer.findInNormalizedList(LANG_ENGLISH, word, out);
      lists += out + "|";
    }
    normalizer.cleanWordList();
    normalizer.cleanNormalizedList();
    if (run == 0) {
      first = lists;
      EXPECT_NE(lists, "connections|connection|connected|houses|walking|")
          << "full normalisation changes some words";
    } else {
      EXPECT_EQ(lists, first);
    }
  }
}

}  // namespace

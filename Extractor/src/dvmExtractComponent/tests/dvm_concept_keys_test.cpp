/*
 * Checks the keys a DvmConcept builds from its form. There are plain keys in written order, sorted
 * keys by normal form and glued keys, plus fuzzy keys that depend on the concept's type and the
 * exclusion step that appends a group number. The fixture builds one dictionary from the standard
 * model with an added url type, and lists Organization and Date as the project's entity types.
 * Each helper wraps a throwaway concept with id 0 over that dictionary and returns what one key
 * call writes. The later tests change the project's normalizer and fuzzier first, so that state is
 * in place before any key is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/normalisation/WordNormalizer.h"

namespace {

// Type ids used by the cases. SetUp lists kOrganization and kDate as entity types and adds kUrl to
// the model; kUnknown is none of these.
constexpr int kOrganization = 5;
constexpr int kDate = 9;
constexpr int kUrl = 10;
constexpr int kUnknown = 1;

class ConceptKeysTest : public pemb_test::DicoTest {
 protected:
  // The url type goes onto the model before Make builds the dictionary, so concepts of kUrl
  // resolve to it; the entity types are set on the project afterwards.
  void SetUp() override {
    pemb_test::TextModelBuilder model = pemb_test::StandardModel();
    model.Type(kUrl, "url", "R");
    Make(model);
    project.entityTypes = {kOrganization, kDate};
  }

  // Builds a concept over the fixture dictionary and returns what computeKey writes into an empty
  // string. fuzzyKey defaults to false; only the entity hyphen case turns it on.
  std::string Plain(const std::string& form, int type, bool fuzzy, bool fuzzyKey = false) {
    PEMB::DvmConcept concept(*dico, 0, form, type);
    std::string key;
    concept.computeKey(key, fuzzy, fuzzyKey);
    return key;
  }
  // Same as Plain but through computeSortedKey, with the last flag fixed to false.
  std::string Sorted(const std::string& form, int type, bool fuzzy) {
    PEMB::DvmConcept concept(*dico, 0, form, type);
    std::string key;
    concept.computeSortedKey(key, fuzzy, false);
    return key;
  }
  // The key starts as "replaced" so a case can tell that computeStickedKey overwrote it. Its
  // boolean result goes out through someEmpty only when a pointer is given. The second and fourth
  // flags stay false throughout.
  std::string Glued(const std::string& form, int type, bool dropEmpty, bool* someEmpty = nullptr) {
    PEMB::DvmConcept concept(*dico, 0, form, type);
    std::string key = "replaced";
    const bool empty = concept.computeStickedKey(key, false, dropEmpty, false);
    if (someEmpty != nullptr) *someEmpty = empty;
    return key;
  }
};

// Every key is computed while the array is initialised, so all cases see the same fixture state.
// "york new" keys as "yorknew" in plain order but as "newyork" when sorted, the same as its
// permutation "new york". Glued keys drop hyphens except for the url type.
TEST_F(ConceptKeysTest, PlainSortedAndGluedKeys) {
  struct Case {
    const char* name;
    std::string key;
    const char* expected;
  } cases[] = {
      {"plain keeps the order", Plain("york new", kUnknown, false), "yorknew"},
      {"sorted orders by normal form", Sorted("york new", kUnknown, false), "newyork"},
      {"permutations sort alike", Sorted("new york", kUnknown, false), "newyork"},
      {"hyphens vanish without the exclusion flag", Plain("e-mail", kUnknown, false), "email"},
      {"a stop word at an end keeps its form", Plain("The bank", kUnknown, false), "Thebank"},
      {"glued over blanks", Glued("data base", kUnknown, false), "database"},
      {"glued written as one", Glued("database", kUnknown, false), "database"},
      {"a url keeps its hyphens when glued", Glued("my-site", kUrl, false), "my-site"},
      {"other types drop them", Glued("my-site", kUnknown, false), "mysite"},
  };
  // The case name goes into the failure message, so a failing row is identified without line
  // numbers.
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected) << c.name;
}

// With the fuzzy flag, Unknown and Organization concepts both key to "bannsplit", while the Date
// entity keeps normal forms ("bananasplit"). Fuzzing thus follows the concept's type. With
// fuzzyKey also set, the Date form's hyphen survives in the key.
TEST_F(ConceptKeysTest, FuzzyKeys) {
  struct Case {
    const char* name;
    std::string key;
    const char* expected;
  } cases[] = {
      {"plain words get fuzzy keys", Plain("banana split", kUnknown, true), "bannsplit"},
      {"an Organization entity too", Plain("banana split", kOrganization, true), "bannsplit"},
      {"other entities keep normal forms", Plain("banana split", kDate, true), "bananasplit"},
      {"an entity's hyphen keys to itself", Plain("banana-split", kDate, true, true),
       "banana-split"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected) << c.name;
}

TEST_F(ConceptKeysTest, ALoneSubstitutionKeywordKeysAsWritten) {
  std::vector<std::string> keywords{"caf\xE9"};
  // The keyword must be loaded into the normalizer before the keys are computed. A concept made of
  // that keyword alone then keys to its written bytes, while the same word inside a longer concept
  // is keyed in normalised form.
  project.getWordNormalizer()->loadsubskw(keywords);
  EXPECT_EQ(Plain("caf\xE9", kUnknown, false), "caf\xE9");
  EXPECT_EQ(Plain("nice caf\xE9", kUnknown, false), "nicecafe");  // accent-poor inside
}

// With dropEmpty set and no word keying to empty, computeStickedKey returns false. An empty
// concept also returns false and overwrites the key "x" with its own empty form.
TEST_F(ConceptKeysTest, GluedKeyReportsEmptyWordKeys) {
  bool someEmpty = true;
  EXPECT_EQ(Glued("data base", kUnknown, true, &someEmpty), "database");
  EXPECT_FALSE(someEmpty);
  PEMB::DvmConcept concept(*dico, 0, "", kUnknown);
  std::string key = "x";
  EXPECT_FALSE(concept.computeStickedKey(key, false, false, false));
  EXPECT_EQ(key, "");  // nothing glued: the concept's (empty) form
}

// Words and per-word keys are fed to finalizeKey directly, so the keys are fixed by the test.
// Without the flag the "-" key is dropped ("mrtnmrtn"), and with it the "-" stays ("mrtn-mrtn").
// Once martin and marton are an excluded pair, both filed under "mrtn", each key gains "~#" and a
// group number, 2 then 3.
TEST_F(ConceptKeysTest, ExclusionStepAppendsTheGroupNumber) {
  PEMB::WordFuzzier& fuzzier = *project.getWordFuzzier();
  PEMB::DvmConcept concept(*dico, 0, "martin - marton", kUnknown);
  std::vector<const PEMB::DvmWord*> words;
  // The concept's own words, paired in order with the three keys below.
  for (const PEMB::DvmWord& word : concept.getWordsList()) words.push_back(&word);
  const std::vector<std::string> keys{"mrtn", "-", "mrtn"};
  std::string withoutFlag, beforeGroups, withGroups;
  concept.finalizeKey(words, keys, withoutFlag, false);
  concept.finalizeKey(words, keys, beforeGroups, true);
  // The exclusion and both filings must come before the third call; the two calls made earlier
  // show no group suffix.
  fuzzier.addExcludedPair("martin", "marton");
  fuzzier.fileSurface("mrtn", "martin");
  fuzzier.fileSurface("mrtn", "marton");
  concept.finalizeKey(words, keys, withGroups, true);
  EXPECT_EQ(withoutFlag, "mrtnmrtn");
  EXPECT_EQ(beforeGroups, "mrtn-mrtn");
  EXPECT_EQ(withGroups, "mrtn~#2-mrtn~#3");
}

TEST_F(ConceptKeysTest, ExcludedPairsGoToDifferentGroups) {
  for (const char* form : {"martin", "marton", "martyn", "the banana split"}) {
    // The forms are added before initWordList and loadFuzzyPair, both of which take the
    // dictionary.
    ASSERT_NE(dico->addTerm(form, kUnknown, pemb_test::kNext), nullptr) << form;
  }
  PEMB::WordNormalizer& normalizer = *project.getWordNormalizer();
  normalizer.initWordList(*dico, PEMB::LANG_ENGLISH);
  PEMB::WordFuzzier& fuzzier = *project.getWordFuzzier();
  // The second line has two TABs, the third a word outside the dictionary.
  fuzzier.loadFuzzyPair(*dico, {"martin\tmarton", "a\tb\tc", "martyn\tnowhere"});

  PEMB::DvmConcept martin(*dico, 0, "martin", kUnknown);
  std::string key;
  // The fuzzy sorted key of "martin" is the base that getFuzzyExcludeKey suffixes. The malformed
  // line and the pair naming an unknown word leave martyn without an exclusion, so it shares group
  // 2 with martin. marton, excluded from martin, gets group 3.
  martin.computeSortedKey(key, true, false);
  struct Case {
    const char* surface;
    std::string key;
  } cases[] = {
      {"martin", key + "~#2"},
      {"marton", key + "~#3"},  // kept apart from martin's group
      {"martyn", key + "~#2"},  // filed alone: joins the first compatible group
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fuzzier.getFuzzyExcludeKey(key, c.surface), c.key) << c.surface;
  }

  // Stop words are left out, the words ordered by normal form.
  PEMB::DvmConcept split(*dico, 0, "split the banana", kUnknown);
  // "the" is dropped as a stop word and "banana" sorts before "split", so "split the banana" reads
  // "banana split".
  EXPECT_EQ(PEMB::doSurfaceWithoutEmptyWords(*dico, split), "banana split");
}

}  // namespace

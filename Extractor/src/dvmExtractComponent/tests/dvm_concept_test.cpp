// Concepts and words: forms, type names, counters, word lists, lead chains
// and attached terms.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "common/CException.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// Collects each word's form in list order, so a whole word list compares against one vector of
// strings.
std::vector<std::string> WordForms(const std::vector<DvmWord>& words) {
  std::vector<std::string> forms;
  for (const DvmWord& word : words) forms.push_back(word.form());
  return forms;
}

// Concepts built from a form alone, with no dictionary. isAlpha is true for "A" and for "1z",
// where a letter follows a digit. It is false for digits with punctuation, for the two bytes above
// 127 and for the empty form.
TEST(DvmConceptFreeStanding, FormsFlagsAndCountersWithoutDictionary) {
  struct Case {
    const char* form;
    bool alpha;
  } const cases[] = {
      {"123-45/6", false}, {"A", true}, {"1z", true}, {"\xE9\xE8", false}, {"", false},
  };
  // Each free-standing concept keeps id 0, and the true third argument marks it as an inflected
  // term.
  for (const Case& c : cases) {
    DvmConcept concept(c.form, 5, true, MATCH_INDEXED_TERM);
    EXPECT_EQ(concept.isAlpha(), c.alpha) << c.form;
    EXPECT_EQ(concept.getId(), 0u) << c.form;
    EXPECT_TRUE(concept.isInflectedTerm()) << c.form;
  }
  // Without the hyphen flag, createWordsList runs with no dictionary. The apostrophe flag cuts the
  // apostrophe out as its own word, while the slash stays inside "roll/pop". The same call with
  // the hyphen flag raises below.
  DvmConcept concept("rock'n roll/pop", 5, false, MATCH_INDEXED_TERM);
  std::vector<DvmWord> words;
  concept.createWordsList(words, true, false, false);
  EXPECT_EQ(WordForms(words), (std::vector<std::string>{"rock", "'", "n", "roll/pop"}));
}

// Nothing may dereference the missing dictionary.
TEST(DvmConceptFreeStanding, DictionaryOperationsRaise) {
  // Each call that needs the dictionary must throw a CException with code 1211. A call that
  // returns normally is reported as a failure, and any other exception type escapes the loop.
  DvmConcept concept("big-dog", 5, false, MATCH_INDEXED_TERM);
  std::vector<DvmWord> words;
  DvmConcept lead("dog", 5, false, MATCH_INDEXED_TERM);
  std::string out;
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"getTypeName", [&] { concept.getTypeName(); }},
      {"getTypeCode", [&] { concept.getTypeCode(); }},
      {"isNonLingEntity", [&] { concept.isNonLingEntity(); }},
      {"getWordsList", [&] { concept.getWordsList(); }},
      {"getNbWords", [&] { concept.getNbWords(); }},
      {"getNormalizedLength", [&] { concept.getNormalizedLength(); }},
      {"createWordsList with hyphens", [&] { concept.createWordsList(words, true, false, true); }},
      {"setLeadTerm", [&] { concept.setLeadTerm(&lead, false, true); }},
  };
  for (const auto& call : calls) {
    try {
      call.second();
      ADD_FAILURE() << call.first << " did not raise";
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 1211) << call.first;
    }
  }
}

// Type ids outside the model's table, 42 and -1, fall back to "Unknown" and "U".
TEST_F(DicoTest, TypeNamesAndCodes) {
  Make();
  struct Case {
    int typeId;
    const char* name;
    const char* code;
  } const cases[] = {
      {5, "Organization", "O"},
      {7, "Weights-Measures", "W"},
      {42, "Unknown", "U"},
      {-1, "Unknown", "U"},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh term named after its type id, so no two adds share a form.
    DvmConcept* concept = dico->addTerm("t" + std::to_string(c.typeId), 5, kNext);
    concept->setTypeId(c.typeId);
    EXPECT_EQ(concept->getTypeName(), c.name) << c.typeId;
    EXPECT_EQ(concept->getTypeCode(), c.code) << c.typeId;
  }
  // A pseudo type id handed out by DvmIndexedRelation::getTypeId for a relation name is named back
  // by that name.
  const int pseudoType = DvmIndexedRelation::getTypeId(*dico, "Brand Owner");
  DvmConcept* pseudo = dico->addTerm("pseudo typed", 5, kNext);
  pseudo->setTypeId(pseudoType);
  EXPECT_EQ(pseudo->getTypeName(), "Brand Owner");
}

TEST_F(DicoTest, WordLists) {
  // Type 9 is made an entity type, so the date-shaped form of type 9 stays whole while the same
  // shape of type 6 is cut at its slash.
  project.entityTypes = {9};
  Make();
  struct Case {
    const char* name;
    const char* form;
    int typeId;
    bool apostrophe, keepAll, hyphen;
    std::vector<std::string> expected;
  } const cases[] = {
      {"hyphen cuts", "big-dog house", 5, false, false, true, {"big", "-", "dog", "house"}},
      {"no hyphen rule", "big-dog", 5, false, false, false, {"big-dog"}},
      {"slash cuts without apostrophe", "in/out", 5, false, false, true, {"in", "/", "out"}},
      {"apostrophe instead of slash", "l'in/out", 5, true, false, true, {"l", "'", "in/out"}},
      {"keep all keeps blanks", "a b", 5, false, true, true, {"a", " ", "b"}},
      {"a date stays whole", "12/05-2020", 9, false, false, true, {"12/05-2020"}},
      {"a date of no entity type is cut", "12/05", 6, false, false, true, {"12", "/", "05"}},
      {"empty form", "", 5, false, false, true, {}},
  };
  // These concepts get id 900 and are never added to the dictionary; every word they produce
  // carries the concept's type id.
  for (const Case& c : cases) {
    DvmConcept concept(*dico, 900, c.form, c.typeId);
    std::vector<DvmWord> words;
    concept.createWordsList(words, c.apostrophe, c.keepAll, c.hyphen);
    EXPECT_EQ(WordForms(words), c.expected) << c.name;
    for (const DvmWord& word : words) EXPECT_EQ(word.getTypeId(), c.typeId) << c.name;
  }
  // A stored concept's list cuts at both the hyphen and the slash. getNbTokens counts 3 here, the
  // words without the two separators.
  DvmConcept* concept = dico->addTerm("sea-side / town", 5, kNext);
  EXPECT_EQ(WordForms(concept->getWordsList()),
            (std::vector<std::string>{"sea", "-", "side", "/", "town"}));
  EXPECT_EQ(concept->getNbTokens(), 3);
}

// The word count reads the normalizer's list live. Once "the" normalises to the empty string it
// stops counting, leaving 1 word, isSingle true and "of" as the normalised form. With both emptied
// the count is 0 and isSingle is false again.
TEST_F(DicoTest, WordCountsFollowTheNormalisedList) {
  Make();
  DvmConcept* concept = dico->addTerm("the of", 5, kNext);
  EXPECT_EQ(concept->getNbWords(), 2);
  EXPECT_FALSE(concept->isSingle());
  WordNormalizer& normalizer = *project.getWordNormalizer();
  normalizer.insertInNormalizedList("the", "");
  EXPECT_EQ(concept->getNbWords(), 1);
  EXPECT_TRUE(concept->isSingle());
  std::string out;
  EXPECT_EQ(concept->getNormalizedForm(out), "of");
  normalizer.insertInNormalizedList("of", "");
  EXPECT_EQ(concept->getNbWords(), 0);
  EXPECT_FALSE(concept->isSingle());
}

// Each case makes a lead that leads itself, then points a term at it. A term of another known type
// is refused unless the check is skipped. An Unknown (1) term joins and takes the lead's type. An
// Unknown lead accepts the others. A Weights-Measures (7) lead accepts only type 7, even with the
// check skipped.
TEST_F(DicoTest, LeadChains) {
  Make();
  struct Case {
    const char* name;
    int ownType;
    int leadType;
    bool skipTypeCheck;
    bool leads;
    int typeAfter;
  } const cases[] = {
      {"other known type", 5, 6, false, false, 5},
      {"other type, check skipped", 5, 6, true, true, 5},
      {"Unknown takes the root's type", 1, 6, false, true, 6},
      {"lead Unknown", 5, 1, false, true, 5},
      {"Weights-Measures under Unknown", 7, 1, false, true, 7},
      {"Weights-Measures lead refuses others", 5, 7, true, false, 5},
      {"Weights-Measures lead refuses Unknown", 1, 7, false, false, 1},
      {"Weights-Measures under itself", 7, 7, false, true, 7},
  };
  // n names each lead and term, so every case works on new concepts.
  int n = 0;
  for (const Case& c : cases) {
    DvmConcept* lead = dico->addTerm("lead" + std::to_string(n), 5, kNext);
    lead->setTypeId(c.leadType);
    lead->setLeadTerm(lead, false, true);
    DvmConcept* concept = dico->addTerm("term" + std::to_string(n++), 5, kNext);
    concept->setTypeId(c.ownType);
    concept->setLeadTerm(lead, false, c.skipTypeCheck);
    // A refused term has no leader and keeps its own type.
    EXPECT_EQ(concept->getTermLeader(), c.leads ? lead : nullptr) << c.name;
    EXPECT_EQ(concept->getTypeId(), c.typeAfter) << c.name;
  }
}

// getTermLeader and getLeadTerm resolve to the root of the chain. term points at middle and middle
// at root, so term reports root. A concept marked fully substituted ignores a new lead unless the
// second argument, force, is true.
TEST_F(DicoTest, LeadPointsAtTheRootOfTheChain) {
  Make();
  DvmConcept* root = dico->addTerm("root", 5, kNext);
  DvmConcept* middle = dico->addTerm("middle", 5, kNext);
  DvmConcept* term = dico->addTerm("term", 5, kNext);
  EXPECT_EQ(term->getLeadTerm(), nullptr);
  EXPECT_EQ(term->getLeadTermId(), 0u);
  root->setLeadTerm(root, false, false);
  EXPECT_TRUE(root->isTermLeader());
  EXPECT_STREQ(root->getLeadTerm(), "root");
  EXPECT_EQ(root->getLeadTermId(), root->getId());
  middle->setLeadTerm(root, false, false);
  term->setLeadTerm(middle, false, false);
  EXPECT_EQ(term->getTermLeader(), root);
  EXPECT_STREQ(term->getLeadTerm(), "root");

  DvmConcept* other = dico->addTerm("other", 5, kNext);
  other->setLeadTerm(other, false, false);
  term->setIsFullySubstitued();
  term->setLeadTerm(other, false, false);
  EXPECT_EQ(term->getTermLeader(), root) << "a fully substituted concept keeps its lead";
  term->setLeadTerm(other, true, false);
  EXPECT_EQ(term->getTermLeader(), other) << "unless the call forces";
}

// incrementDocCounter ignores a document only when it repeats the one just counted. The sequence
// 1, 1, 2 gives counts 1, 1, 2, and returning to 1 counts again for 3.
TEST_F(DicoTest, CountersAndAttachedTerms) {
  Make();
  DvmConcept* lead = dico->addTerm("lead", 5, kNext);
  struct Step {
    unsigned document;
    int documents;
  } const steps[] = {{1, 1}, {1, 1}, {2, 2}, {1, 3}};
  for (const Step& s : steps) {
    lead->incrementDocCounter(s.document);
    EXPECT_EQ(lead->getDocumentCounter(), s.documents) << "document " << s.document;
    EXPECT_EQ(lead->getDocumentGroupedCounter(), s.documents) << "document " << s.document;
  }
  // incrementGrpDocCounter raises only the grouped count, from 3 to 4.
  lead->incrementGrpDocCounter(7);
  EXPECT_EQ(lead->getDocumentCounter(), 3);
  EXPECT_EQ(lead->getDocumentGroupedCounter(), 4);

  // The iterator is owned here, and a lead with no attached terms yields nothing.
  std::unique_ptr<IDvmConceptIterator> none(lead->getAttachedTerms());
  EXPECT_FALSE(none->hasMore());

  DvmConcept* a = dico->addTerm("a", 5, kNext);
  DvmConcept* b = dico->addTerm("b", 5, kNext);
  // Grouped counters add the lead's own extraction count to those of its attached terms. The lead
  // has 1, then 5 after incrementXtrCounter(4), so 5 + 3 + 2 = 10. Attached terms list in the
  // order added, b before a.
  a->setXtrCounter(2);
  b->setXtrCounter(3);
  lead->incrementCounter(1);
  EXPECT_EQ(lead->incrementXtrCounter(4), 5);
  lead->addAttachedTerm(b);
  lead->addAttachedTerm(a);
  EXPECT_TRUE(lead->isAttachedTerm(a));
  EXPECT_FALSE(lead->isAttachedTerm(lead));
  EXPECT_EQ(lead->getXtrGroupedCounter(), 10);
  EXPECT_EQ(lead->getIdxGroupedCounter(), 10);
  EXPECT_EQ(Forms(lead->getAttachedTerms()), (std::vector<std::string>{"b", "a"}));

  // clear zeroes only the lead's own counter and keeps the attachments, so the grouped sum becomes
  // 0 + 3 + 2 = 5.
  lead->clear();
  EXPECT_EQ(lead->getXtrCounter(), 0);
  EXPECT_EQ(lead->getXtrGroupedCounter(), 5) << "clear leaves the attached terms";
  // The lead is linked first so that clearGrouping is seen to drop both the lead link and the
  // attached terms.
  lead->setLeadTerm(lead, false, false);
  lead->clearGrouping();
  EXPECT_EQ(lead->getTermLeader(), nullptr);
  std::unique_ptr<IDvmConceptIterator> cleared(lead->getAttachedTerms());
  EXPECT_FALSE(cleared->hasMore());
}

}  // namespace

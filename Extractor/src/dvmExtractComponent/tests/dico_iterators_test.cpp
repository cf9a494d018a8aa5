// The dictionary's iterators: sets of kinds, both protocols, lead terms in
// order, reverse and by type, relations, pseudo terms and pseudo types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

TEST_F(DicoTest, ConceptIteratorsSelectKinds) {
  Make(pemb_test::StandardModel().Setting("ExtractionSettings", "ParseSolution", "1pass"));
  dico->addTerm("bee", 5, kNext);
  // Type 0 makes "ant" an excluded term here: only the iterators that take excluded terms hand it
  // out, and so does the concept iterator when it is asked with true.
  dico->addTerm("ant", 0, kNext);
  dico->addTerm("cat", 5, kNext)->setMatchType(MATCH_FORCED_TERM);
  dico->addPseudoTerm("dog", 5, kNext);
  struct Case {
    const char* name;
    // A pointer to the DvmDico member that makes the iterator; the loop calls it on the
    // dictionary, and Forms deletes what it returns.
    IDvmConceptIterator* (DvmDico::*make)();
    std::vector<std::string> expected;
  } const cases[] = {
      {"excluded", &DvmDico::createSupTermIterator, {"ant"}},
      {"indexed and excluded", &DvmDico::createIndexedAndSupTermIterator, {"ant", "bee"}},
      {"extracted and excluded",
       &DvmDico::createExtractedAndSupTermIterator,
       {"ant", "bee", "cat"}},
      {"indexed, forced, pseudo",
       &DvmDico::createIndexedAndForcedTermIterator,
       {"bee", "cat", "dog"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Forms(((*dico).*c.make)()), c.expected) << c.name;
  EXPECT_EQ(Forms(dico->createConceptIterator(false)), (std::vector<std::string>{"bee", "cat"}));
  EXPECT_EQ(Forms(dico->createConceptIterator(true)),
            (std::vector<std::string>{"ant", "bee", "cat"}));
  // With this kind set the order is "cat" and then "bee", unlike the alphabetical order of the
  // calls above.
  EXPECT_EQ(Forms(dico->createConceptIterator(MatchTypeSet(192), true)),
            (std::vector<std::string>{"cat", "bee"}));

  // hasMore moves; next repeats the entry until the next hasMore.
  std::unique_ptr<IDvmConceptIterator> it(dico->createConceptIterator(false));
  ASSERT_TRUE(it->hasMore());
  DvmConcept* first = it->next();
  EXPECT_EQ(it->next(), first);
}

TEST_F(DicoTest, LeadTermIterators) {
  Make();
  EXPECT_TRUE(Forms(dico->createLeadTermIterator()).empty());
  EXPECT_TRUE(Forms(dico->createLeadTermByTypeIterator()).empty());
  // Types alternate in trie order: a5 b6 c5 d6 e5 (e uncounted), f follows a.
  const char* forms[] = {"a", "b", "c", "d", "e", "f"};
  const int types[] = {5, 6, 5, 6, 5, 5};
  std::vector<DvmConcept*> concepts;
  for (int i = 0; i < 6; ++i) {
    DvmConcept* concept = dico->addTerm(forms[i], types[i], kNext);
    concept->setXtrCounter(i == 4 ? 0 : 1);
    concepts.push_back(concept);
  }
  // The first five lead themselves; "f" is led by "a", so it is not a lead term and no lead
  // iterator hands it out.
  for (int i = 0; i < 5; ++i) concepts[i]->setLeadTerm(concepts[i], false, false);
  concepts[5]->setLeadTerm(concepts[0], false, false);

  EXPECT_EQ(Forms(dico->createLeadTermIterator()),
            (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Forms(dico->createLeadTermNormalOrderIterator()),
            (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(Forms(dico->createLeadTermReverseOrderIterator()),
            (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  // By type: the type-5 leads come first, then the type-6 ones; "e" is left out here even though
  // the order iterators above list it.
  EXPECT_EQ(Forms(dico->createLeadTermByTypeIterator()),
            (std::vector<std::string>{"a", "c", "b", "d"}));

  // A lead term counted only through its attached terms still comes.
  concepts[4]->addAttachedTerm(concepts[5]);
  // With "f" (counter 1) attached, "e" now comes among the type-5 leads, after "c".
  EXPECT_EQ(Forms(dico->createLeadTermByTypeIterator()),
            (std::vector<std::string>{"a", "c", "e", "b", "d"}));
}

TEST_F(DicoTest, RelationPseudoTermAndPseudoTypeIterators) {
  Make();
  auto& relations = dico->getRelations();
  relations["tt_b"] = new DvmIndexedRelation(*dico, dico->nextRelationId(), "tt_b", "");
  // "tt_b" is inserted before "tt_a", yet the iterator hands them out in key order.
  relations["tt_a"] = new DvmIndexedRelation(*dico, dico->nextRelationId(), "tt_a", "");
  std::unique_ptr<IDvmIndexedRelationsIterator> rel(dico->createIndexedRelationsIterator());
  ASSERT_TRUE(rel->hasMore());
  EXPECT_TRUE(rel->hasMore()) << "hasMore only tests";
  EXPECT_EQ(rel->next()->getStringId(), "tt_a");
  EXPECT_EQ(rel->next()->getStringId(), "tt_b");
  EXPECT_FALSE(rel->hasMore());

  dico->addPseudoTerm("zeta", 5, kNext);
  dico->addPseudoTerm("alpha", 5, kNext);
  EXPECT_EQ(Forms(dico->createPseudoTermsIterator()), (std::vector<std::string>{"alpha", "zeta"}));

  // Although "zz type" is asked first, it gets the smaller id: ids follow the order of the calls,
  // and each new name takes the next one.
  const int later = DvmIndexedRelation::getTypeId(*dico, "zz type");
  const int earlier = DvmIndexedRelation::getTypeId(*dico, "aa type");
  EXPECT_EQ(earlier, later + 1);
  std::unique_ptr<IDvmPseudoTypesIterator> types(dico->createPseudoTypesIterator());
  ASSERT_TRUE(types->hasMore());
  // The iterator goes by name, so "aa type" comes first, and the code of a pseudo type is empty.
  DvmPseudoType* record = types->next();
  EXPECT_EQ(record->getName(), "aa type");
  EXPECT_EQ(record->getId(), earlier);
  EXPECT_EQ(record->getCode(), "");
  ASSERT_TRUE(types->hasMore());
  EXPECT_EQ(types->next(), record) << "one record, overwritten";
  // The second step rewrote the first record in place, so a record kept past next() shows the
  // later entry.
  EXPECT_EQ(record->getName(), "zz type");
  EXPECT_FALSE(types->hasMore());
}

}  // namespace

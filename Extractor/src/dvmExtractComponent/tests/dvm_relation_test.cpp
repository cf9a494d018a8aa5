// Text-link relations: counts, elements, pseudo terms and pseudo types.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmRelation.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

TEST_F(DicoTest, RelationCountsOccurrencesAndDocuments) {
  Make();
  DvmIndexedRelation relation(*dico, 0, "tt_a_b", "pattern");
  struct Step {
    int document;
    int64_t occurrences;
    int64_t documents;
  } const steps[] = {{3, 1, 1}, {3, 2, 1}, {4, 3, 2}, {3, 4, 3}};
  // Each call adds one occurrence, while the document count grows only when the document differs
  // from the one counted just before: documents 3, 3, 4, 3 give 1, 1, 2, 3 documents, so a return
  // to 3 after 4 counts again.
  for (const Step& s : steps) {
    relation.incrementCounter(s.document);
    EXPECT_EQ(relation.getNbOcc(), s.occurrences) << "document " << s.document;
    EXPECT_EQ(relation.getNbDocs(), s.documents) << "document " << s.document;
  }
  // The string id and group name are kept exactly as given to the constructor.
  EXPECT_EQ(relation.getStringId(), "tt_a_b");
  EXPECT_EQ(relation.getGrpName(), "pattern");
}

TEST_F(DicoTest, RelationTypeFields) {
  Make();
  // A name that is neither a number nor a known type name gets a pseudo type id, numbered from
  // kFirstPseudoTypeId upwards.
  const int pseudo = DvmIndexedRelation::getTypeId(*dico, "Brand Owner");
  EXPECT_GE(pseudo, kFirstPseudoTypeId);
  struct Case {
    const char* field;
    int expected;
  } const cases[] = {
      {"5", 5}, {"6 and more", 6}, {"O", 5}, {"Location", 6}, {"Brand Owner", pseudo},
  };
  // A field that starts with a number takes that number ("6 and more" gives 6), "O" and "Location"
  // map to types 5 and 6, and a name already seen gives back its pseudo id.
  for (const Case& c : cases) {
    EXPECT_EQ(DvmIndexedRelation::getTypeId(*dico, c.field), c.expected) << c.field;
  }
  // A number inside a field names its type.
  const int mixed = DvmIndexedRelation::getTypeId(*dico, "of 5");
  // The field gets the next pseudo id, and its stored name has the number replaced by the name of
  // type 5.
  EXPECT_EQ(mixed, pseudo + 1);
  EXPECT_EQ(dico->findPseudoType(mixed)->getName(), "of Organization");
  // Word order counts: the reversed words make a pseudo type of their own.
  const int reversed = DvmIndexedRelation::getTypeId(*dico, "Owner Brand");
  EXPECT_EQ(reversed, pseudo + 2);

  // The counter is the process's: another dictionary continues it.
  pemb_test::RecordingCallback otherCallback;
  // A second project and dictionary built from the same model.
  DvmProjectImp0 otherProject(otherCallback);
  otherProject.setResourceWithXML(pemb_test::StandardModel().Get());
  DvmDico other(otherProject);
  // The same name in the new dictionary takes the next id, pseudo + 3, so the numbering is shared
  // across dictionaries.
  EXPECT_EQ(DvmIndexedRelation::getTypeId(other, "Brand Owner"), pseudo + 3);
  // The first dictionary still answers with the id it gave first.
  EXPECT_EQ(DvmIndexedRelation::getTypeId(*dico, "Brand Owner"), pseudo);
}

TEST_F(DicoTest, RelationElements) {
  Make();
  DvmConcept* acme = dico->addTerm("acme", 5, kNext);
  DvmIndexedRelation relation(*dico, 0, "tt_acme_Null_paris", "p");
  // Form and type come in tab-separated pairs, and the last argument caps the slots at 3, so the
  // fourth pair is dropped; "acme" is found as a term, while "Null" and "paris" become pseudo
  // terms.
  relation.createEls("acme\t5\tNull\tNull\tparis\tLocation\textra\t5", nullptr, 1, "", 3);
  ASSERT_EQ(relation.getNbSlots(), 3);
  DvmConcept* null = dico->findPseudoTermByKey("tla_null");
  DvmConcept* paris = dico->findPseudoTermByKey("paris");
  ASSERT_NE(null, nullptr);
  ASSERT_NE(paris, nullptr);
  EXPECT_EQ(dico->findPseudoTermByKey("extra"), nullptr) << "beyond the count";
  EXPECT_EQ(paris->getTypeId(), 6);
  EXPECT_EQ(paris->getXtrCounter(), 1);
  const std::string a = std::to_string(acme->getId());
  const std::string n = std::to_string(null->getId());
  const std::string p = std::to_string(paris->getId());
  // Element ids in slot order, separated by spaces.
  EXPECT_EQ(relation.getElsString(), a + " " + n + " " + p);
  // Each id is followed by its type.
  EXPECT_EQ(relation.getElsPairsString(),
            a + " 5 " + n + " " + std::to_string(null->getTypeId()) + " " + p + " 6");
  std::vector<std::pair<int, int>> pairs;
  relation.getPseudoElsPairs(pairs);
  // Only the two pseudo terms are listed, not the dictionary term "acme".
  EXPECT_EQ(pairs.size(), 2u);

  // A later hit keeps the elements but still makes and counts pseudo terms.
  relation.createEls("acme\t5\tberlin\tBrand Owner\tparis\tLocation", nullptr, 1, "", 3);
  EXPECT_EQ(relation.getElsString(), a + " " + n + " " + p);
  EXPECT_EQ(paris->getXtrCounter(), 2);
  ASSERT_NE(dico->findPseudoTermByKey("berlin"), nullptr);
  EXPECT_GE(dico->findPseudoTermByKey("berlin")->getTypeId(), kFirstPseudoTypeId);
}

TEST_F(DicoTest, RelationElementsOfAShortLine) {
  Make();
  DvmIndexedRelation relation(*dico, 0, "tt", "");
  // The third field has no type after it, so only the first pair makes a slot.
  relation.createEls("alone\t5\tcut", nullptr, 1, "", 6);
  EXPECT_EQ(relation.getNbSlots(), 1);
  // An empty line leaves the slots already made in place.
  relation.createEls("", nullptr, 1, "", 6);
  EXPECT_EQ(relation.getNbSlots(), 1);
}

}  // namespace

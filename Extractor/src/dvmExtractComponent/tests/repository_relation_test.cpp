// Relation records of a result repository: concepts from ids, derived texts
// and matches.
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmRepositoryRelation.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// Fixture: bank (id 510) is its own lead term, banks (id 511) is led by bank, and paris (id 512)
// is given no lead.
class RelationRecordTest : public DicoTest {
 protected:
  void SetUp() override {
    Make();
    bank = dico->addTerm("bank", 5, 510);
    banks = dico->addTerm("banks", 6, 511);
    paris = dico->addTerm("paris", 0, 512);
    bank->setLeadTerm(bank, false, true);
    banks->setLeadTerm(bank, false, true);
  }
  DvmConcept* bank = nullptr;
  DvmConcept* banks = nullptr;
  DvmConcept* paris = nullptr;
};

TEST_F(RelationRecordTest, DerivedTexts) {
  struct Case {
    const char* name;
    const char* elements;
    int slots;
    const char* stringId;
    const char* elsString;
    const char* elsPairs;
    bool antilink;
  } const cases[] = {
      {"two concepts", "511 512", 2, "tt_bank_paris_Null_Null_Null_Null", "510 512", "510 5 0 0",
       true},
      {"lead itself", "510", 1, "tt_bank_Null_Null_Null_Null_Null", "510", "510 5", false},
      {"unknown id is an empty place", "511 599", 2, "tt_bank_Null_Null_Null_Null_Null", "510 0",
       "510 5 0 0", false},
      {"overlong id is an empty place", "511 99999999999999999999", 2,
       "tt_bank_Null_Null_Null_Null_Null", "510 0", "510 5 0 0", false},
      {"seven places get no padding", "510 510 510 510 510 510 510", 7,
       "tt_bank_bank_bank_bank_bank_bank_bank", "510 510 510 510 510 510 510",
       "510 5 510 5 510 5 510 5 510 5 510 5 510 5", false},
      {"no element", "", 0, "tt_Null_Null_Null_Null_Null_Null", "", "", false},
  };
  for (const Case& c : cases) {
    // The relation is built with id 4 and occurrence count 9 from a blank-separated list of
    // concept ids. The expected texts show that ids map to their lead ids (511 becomes 510). An id
    // that is unknown or too long to read still takes a slot but gives 0 and Null. The string id
    // is padded with Null up to six places.
    DvmRepositoryRelation relation(*dico, 4, 9, c.elements);
    EXPECT_EQ(relation.getNbSlots(), c.slots) << c.name;
    EXPECT_EQ(relation.getStringId(), c.stringId) << c.name;
    EXPECT_EQ(relation.getElsString(), c.elsString) << c.name;
    EXPECT_EQ(relation.getElsPairs(), c.elsPairs) << c.name;
    EXPECT_EQ(relation.hasAntilinkConcept(), c.antilink) << c.name;
  }
}

// Matches are keyed by document and segment through makeKey. (1, 23) and (12, 3) are different
// keys, and a second (1, 23) keeps the first frequency of 2. getNbDocs counts the distinct keys.
TEST_F(RelationRecordTest, MatchesAreKeptOncePerDocumentAndSegment) {
  DvmRepositoryRelation relation(*dico, 4, 9, "511 512");
  EXPECT_EQ(relation.getId(), 4);
  EXPECT_EQ(relation.getNbOcc(), 9);
  relation.setNbOcc(3);
  EXPECT_EQ(relation.getNbOcc(), 3);
  EXPECT_FALSE(relation.isObsolete());
  relation.setObsolete();
  EXPECT_TRUE(relation.isObsolete());

  relation.addMatch(1, 23, 2);
  relation.addMatch(12, 3, 5);  // another place, though the digits run alike
  relation.addMatch(1, 23, 7);  // the same place: nothing changes
  ASSERT_EQ(relation.getNbDocs(), 2);
  const auto& matches = relation.getRelationMatches();
  const DvmRepositoryRelationMatch& first = matches.at(DvmRepositoryRelationMatch::makeKey(1, 23));
  EXPECT_EQ(first.getLocalFreq(), 2);
  EXPECT_EQ(first.getId(), 4);
  EXPECT_EQ(first.getDocId(), 1);
  EXPECT_EQ(first.getSegmentId(), 23);
  EXPECT_EQ(first.getElsPairs(), "510 5 0 0");
  EXPECT_NE(first.getKey(), matches.at(DvmRepositoryRelationMatch::makeKey(12, 3)).getKey());

  DvmRepositoryRelation other(*dico, 8, 1, "510");
  // A match rebound with setRelation takes its id and element pairs from the new relation.
  DvmRepositoryRelationMatch moved(relation, 2, 0, 1);
  moved.setRelation(other);
  EXPECT_EQ(moved.getId(), 8);
  EXPECT_EQ(moved.getElsPairs(), "510 5");
}

}  // namespace

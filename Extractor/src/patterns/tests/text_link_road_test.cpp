// The scoring road with text links on: a record scored through the engine
// facade gives views whose relation iterator yields the hits' relations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using namespace PEMB;
using Pairs = std::vector<std::pair<int, int>>;
using pemb_test::kOrg;
using pemb_test::kPerson;

// One relation of a view: frequency, its elements, its pseudo elements.
struct Seen {
  int freq;
  Pairs elements;
  Pairs pseudo;
};

class TextLinkRoadTest : public ::testing::Test {
 protected:
  // The facade works under the temporary directory. The model turns text links on through ApplyTLA
  // and gives "acme corp" the lead 200. It defines Work by the pattern "(works|worked)" and
  // Company by a word list. Both the resource and the input repository are read from this one
  // model before the terms are loaded.
  void SetUp() override {
    std::string root = scratch.path();
    facade->setRootDir(root);
    model.Language(LANG_ENGLISH)
        .Setting("IndexationSettings", "ApplyTLA", "1")
        .Type(kPerson, "Person", "P")
        .Type(kOrg, "Organization", "O")
        .LeadTerm(kPerson, 100, "john smith")
        .LeadTerm(kOrg, 200, "acme")
        .FollowTerm(kOrg, 201, "acme corp", 200);
    pemb_test::AddTextLinks(
        model.Get(), LANG_ENGLISH, {{"Work", "(works|worked)", -1}},
        {{"Company", {"Initech|Globex"}, {}}},
        {{"employment",
          {{"works", "1", "$Person $Work for $Organization", {"$1\t#1\t$4\t#4"}, {}}}},
         {"startups", {{"joined", "1", "$Person joined $Company", {"$1\t#1\t$3\tStartup"}, {}}}}});
    facade->setResourceWithXML(model.Get());
    facade->setInputRepositoryWithXML(model.Get());
    facade->loadTerms(0, 0);
  }

  // Earlier documents are cleared, so each call sees only this record, and stdout is captured and
  // dropped while indexing. Each indexed document gives one view listing, for every relation, its
  // frequency, element pairs and pseudo-element pairs. The iterators are released through
  // unique_ptr.
  std::vector<std::vector<Seen>> Score(const std::string& record) {
    facade->clearDocuments();
    std::string text = record;
    testing::internal::CaptureStdout();
    facade->addDocumentBuffer(text);
    std::unique_ptr<IDvmDocumentIterator> documents(facade->createIndexedDocumentIterator());
    std::vector<std::vector<Seen>> views;
    while (documents->hasMore()) {
      views.emplace_back();
      std::unique_ptr<IDvmDocumentRelationsIterator> relations(
          documents->next()->createDocumentRelationsIterator());
      while (relations->hasMore()) {
        IDvmDocumentRelation* relation = relations->next();
        Seen seen{relation->getRelationFreq(), {}, {}};
        relation->getRelationElsPairs(seen.elements);
        relation->getRelationPseudoElsPairs(seen.pseudo);
        views.back().push_back(seen);
      }
    }
    testing::internal::GetCapturedStdout();
    return views;
  }

  pemb_test::TempDir scratch;
  pemb_test::RecordingCallback callback;
  pemb_test::TextModelBuilder model;
  // Declared after callback, which it receives, so it is built after callback and destroyed before
  // it.
  std::unique_ptr<IDvorex> facade{DvorexFactory::createDvorex(callback, 0)};
};

TEST_F(TextLinkRoadTest, RecordGivesItsRelations) {
  // Both sentences match the employment pattern, the first through the follow term and "works",
  // the second through the lead and "worked", so they add up to one relation.
  const auto views = Score("John Smith works for Acme Corp. John Smith worked for Acme.");
  ASSERT_EQ(1u, views.size());
  ASSERT_EQ(1u, views[0].size()) << "both sentences give one relation";
  EXPECT_EQ(2, views[0][0].freq);
  EXPECT_EQ((Pairs{{100, kPerson}, {200, kOrg}}), views[0][0].elements)
      << "model term ids, the follow term by its lead";
  EXPECT_TRUE(views[0][0].pseudo.empty());
}

TEST_F(TextLinkRoadTest, ElementOutsideTheDictionaryIsAPseudoTerm) {
  // Globex is only a Company word, not a dictionary term. The second element is therefore a pseudo
  // term and appears both among the elements and among the pseudo elements.
  const auto views = Score("John Smith joined Globex.");
  ASSERT_EQ(1u, views.size());
  ASSERT_EQ(1u, views[0].size());
  EXPECT_EQ(1, views[0][0].freq);
  ASSERT_EQ(2u, views[0][0].elements.size());
  EXPECT_EQ((std::pair<int, int>{100, kPerson}), views[0][0].elements[0]);
  ASSERT_EQ(1u, views[0][0].pseudo.size());
  EXPECT_EQ(views[0][0].elements[1], views[0][0].pseudo[0]);
  EXPECT_GE(views[0][0].pseudo[0].second, 200) << "a pseudo type";
}

TEST_F(TextLinkRoadTest, NoHitNoRelation) {
  // The same words appear with the roles swapped, so the pattern does not match.
  const auto views = Score("Acme works for John Smith");
  ASSERT_EQ(1u, views.size());
  EXPECT_TRUE(views[0].empty());
}

// For this model checkTLARules on the facade returns 1.
TEST_F(TextLinkRoadTest, CheckingTheRules) { EXPECT_EQ(1, facade->checkTLARules()); }

}  // namespace

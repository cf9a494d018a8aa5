// The text-model result repository: the factory, the exported slot order,
// the terms it hands out, when it reads its file and whose document it uses.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmRepositoryImpPMML.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "common/CException.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "vornml/src/VORNML.h"

namespace {

using PEMB::CException;
using PEMB::DvmRepositoryFactory;
using PEMB::IDvmRepository;
using PEMB::IRepositoryTerm;
using PEMB::IRepositoryTermsIterator;
using PEMB::VORNML;

// Lead terms t2 (type 3) and t7 (type 3, not indexed), t3 following t2 from
// a group of type 5, and one pseudo term of type 4.
const char kModel[] =
    "<vornml><textModel>"
    "<lexGroup role=\"XT_LEAD_TERMS\" type=\"y3\">"
    "<tm id=\"t2\" f=\"bank\"/><tm id=\"t7\" f=\"loan\" idx=\"0\"/></lexGroup>"
    "<lexGroup role=\"XT_FOLLOW_TERMS\" type=\"y5\"><tm id=\"t3\" f=\"banks\" l=\"t2\"/></lexGroup>"
    "<lexGroup role=\"TLA_PSEUDO_TERM\" type=\"y4\"><tm id=\"t9\" f=\"pseudo\"/></lexGroup>"
    "</textModel></vornml>";

const char kOtherModel[] =
    "<vornml><textModel><lexGroup role=\"XT_LEAD_TERMS\" type=\"y6\">"
    "<tm id=\"t40\" f=\"other\"/></lexGroup></textModel></vornml>";

struct TermValues {
  int id;
  std::string form;
  int typeId;
  int leadTermId;
  bool leadTerm;
  bool idx;
};

std::vector<TermValues> Drain(IRepositoryTermsIterator* iterator) {
  std::unique_ptr<IRepositoryTermsIterator> owned(iterator);
  std::vector<TermValues> out;
  while (owned->hasMore()) {
    const IRepositoryTerm* t = owned->next();
    EXPECT_EQ(t->getXtrCounter(), 0);
    EXPECT_EQ(t->getGrpXtrCounter(), 0);
    EXPECT_EQ(t->getIdxCounter(), 0);
    EXPECT_EQ(t->getGrpIdxCounter(), 0);
    EXPECT_EQ(t->getNbDocs(), 0);
    EXPECT_EQ(t->getGrpNbDocs(), 0);
    EXPECT_FALSE(t->isForced());
    out.push_back({t->getId(), t->getForm(), t->getTypeId(), t->getLeadTermId(), t->isLeadTerm(),
                   t->isIdx()});
  }
  return out;
}

std::vector<std::string> Forms(IRepositoryTermsIterator* iterator) {
  std::vector<std::string> forms;
  for (const TermValues& t : Drain(iterator)) forms.push_back(t.form);
  return forms;
}

std::unique_ptr<IDvmRepository> Make(PEMB::ICallback& callback) {
  return std::unique_ptr<IDvmRepository>(DvmRepositoryFactory::createRepository(callback, 1));
}

// The vtable index of a virtual member function under the Itanium C++ ABI,
// where the pointer holds 1 + the byte offset of its slot.
template <typename F>
std::ptrdiff_t SlotOf(F f) {
  static_assert(sizeof(F) == 2 * sizeof(void*), "Itanium member function pointer");
  std::ptrdiff_t raw;
  std::memcpy(&raw, &f, sizeof(raw));
  return (raw - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

TEST(RepositoryFactory, KindZeroGivesNoneAnyOtherATextModelRepository) {
  pemb_test::RecordingCallback callback;
  for (int kind : {0, 1, 2, -1}) {
    std::unique_ptr<IDvmRepository> repository(
        DvmRepositoryFactory::createRepository(callback, kind));
    EXPECT_EQ(repository == nullptr, kind == 0) << "kind " << kind;
    if (repository) {
      auto* imp = dynamic_cast<PEMB::DvmRepositoryImpPMML*>(repository.get());
      ASSERT_NE(imp, nullptr) << "kind " << kind;
      EXPECT_EQ(&imp->getCallback(), &callback);
    }
  }
}

TEST(RepositorySlots, ExportedOrderIsExact) {
  using R = IDvmRepository;
  using T = IRepositoryTerm;
  struct Case {
    const char* name;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
  };
  const Case cases[] = {
      {"setRepository(path)", SlotOf(static_cast<void (R::*)(std::string)>(&R::setRepository)), 2},
      {"getRepository", SlotOf(&R::getRepository), 3},
      {"createRepository", SlotOf(&R::createRepository), 4},
      {"createIndexes", SlotOf(&R::createIndexes), 5},
      {"createRelationTables", SlotOf(&R::createRelationTables), 6},
      {"createLinkTables", SlotOf(&R::createLinkTables), 7},
      {"createLinkIndexes", SlotOf(&R::createLinkIndexes), 8},
      {"hasExtractionResults", SlotOf(&R::hasExtractionResults), 9},
      {"openRepository", SlotOf(&R::openRepository), 10},
      {"closeRepository", SlotOf(&R::closeRepository), 11},
      {"clean", SlotOf(&R::clean), 12},
      {"deleteRepository", SlotOf(&R::deleteRepository), 13},
      {"dropTable", SlotOf(&R::dropTable), 14},
      {"saveLang", SlotOf(&R::saveLang), 15},
      {"saveDocument", SlotOf(&R::saveDocument), 16},
      {"saveType", SlotOf(&R::saveType), 17},
      {"saveTerm", SlotOf(&R::saveTerm), 18},
      {"saveRelation(indexed)",
       SlotOf(static_cast<void (R::*)(PEMB::DvmIndexedRelation&)>(&R::saveRelation)), 19},
      {"savePseudoTerm", SlotOf(&R::savePseudoTerm), 20},
      {"savePseudoType", SlotOf(&R::savePseudoType), 21},
      {"saveIndexedDocument", SlotOf(&R::saveIndexedDocument), 22},
      {"saveLeadTerm", SlotOf(&R::saveLeadTerm), 23},
      {"saveSummary", SlotOf(&R::saveSummary), 24},
      {"createRepositoryTypesIterator", SlotOf(&R::createRepositoryTypesIterator), 25},
      {"createRepositoryTermsIterator", SlotOf(&R::createRepositoryTermsIterator), 26},
      {"createRepositoryPseudoTermsIterator", SlotOf(&R::createRepositoryPseudoTermsIterator), 27},
      {"createRepositoryDocumentsIterator", SlotOf(&R::createRepositoryDocumentsIterator), 28},
      {"addTypeToVORNML", SlotOf(&R::addTypeToVORNML), 29},
      {"addPseudoTypeToVORNML", SlotOf(&R::addPseudoTypeToVORNML), 30},
      {"addPseudoTermToVORNML", SlotOf(&R::addPseudoTermToVORNML), 31},
      {"addLeadFollowTermsToVORNML(sets)",
       SlotOf(
           static_cast<void (R::*)(VORNML&, std::set<std::string>&, std::map<std::string, int>&,
                                   std::set<std::string>&, bool)>(&R::addLeadFollowTermsToVORNML)),
       32},
      {"addLeadFollowTermsToVORNML(documents)",
       SlotOf(static_cast<void (R::*)(VORNML&, VORNML&, std::map<std::string, int>&, bool)>(
           &R::addLeadFollowTermsToVORNML)),
       33},
      {"addTermLink", SlotOf(&R::addTermLink), 34},
      {"getView", SlotOf(&R::getView), 35},
      {"getMaxTermId", SlotOf(&R::getMaxTermId), 36},
      {"updateGNbDocsFromRepository", SlotOf(&R::updateGNbDocsFromRepository), 37},
      {"updateMatchTableFromRepository", SlotOf(&R::updateMatchTableFromRepository), 38},
      {"loadRelationsFromRepository", SlotOf(&R::loadRelationsFromRepository), 39},
      {"loadRelationMatchFromRepository", SlotOf(&R::loadRelationMatchFromRepository), 40},
      {"saveRelation(record)",
       SlotOf(static_cast<void (R::*)(PEMB::DvmRepositoryRelation&)>(&R::saveRelation)), 41},
      {"saveRelationMatch", SlotOf(&R::saveRelationMatch), 42},
      {"setRepository(document)", SlotOf(static_cast<void (R::*)(VORNML&)>(&R::setRepository)), 43},
      {"term getId", SlotOf(&T::getId), 0},
      {"term getTypeId", SlotOf(&T::getTypeId), 1},
      {"term getForm", SlotOf(&T::getForm), 2},
      {"term getLeadTermId", SlotOf(&T::getLeadTermId), 3},
      {"term getXtrCounter", SlotOf(&T::getXtrCounter), 4},
      {"term getGrpXtrCounter", SlotOf(&T::getGrpXtrCounter), 5},
      {"term getIdxCounter", SlotOf(&T::getIdxCounter), 6},
      {"term getGrpIdxCounter", SlotOf(&T::getGrpIdxCounter), 7},
      {"term isForced", SlotOf(&T::isForced), 8},
      {"term isLeadTerm", SlotOf(&T::isLeadTerm), 9},
      {"term getNbDocs", SlotOf(&T::getNbDocs), 10},
      {"term getGrpNbDocs", SlotOf(&T::getGrpNbDocs), 11},
      {"term isIdx", SlotOf(&T::isIdx), 12},
      {"iterator hasMore", SlotOf(&IRepositoryTermsIterator::hasMore), 2},
      {"iterator next", SlotOf(&IRepositoryTermsIterator::next), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.slot, c.expected) << c.name;
}

class RepositoryTerms : public ::testing::Test {
 protected:
  pemb_test::RecordingCallback callback_;
  pemb_test::TempDir dir_;
};

TEST_F(RepositoryTerms, LeadTermsEachFollowedByTheTermsTheyLead) {
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(dir_.writeFile("model.xml", kModel));
  const std::vector<TermValues> terms = Drain(repository->createRepositoryTermsIterator());
  struct Case {
    int id;
    const char* form;
    int typeId;
    int leadTermId;
    bool leadTerm;
    bool idx;
  };
  const Case expected[] = {
      // A lead term reports its own number and is not "lead term"; a follow
      // term reports its lead's number and is.
      {2, "bank", 3, 2, false, true},
      {3, "banks", 5, 2, true, true},
      {7, "loan", 3, 7, false, false},
  };
  ASSERT_EQ(terms.size(), sizeof(expected) / sizeof(expected[0]));
  for (size_t i = 0; i < terms.size(); ++i) {
    const Case& e = expected[i];
    const TermValues& t = terms[i];
    EXPECT_EQ(t.id, e.id) << e.form;
    EXPECT_EQ(t.form, e.form) << e.form;
    EXPECT_EQ(t.typeId, e.typeId) << e.form;
    EXPECT_EQ(t.leadTermId, e.leadTermId) << e.form;
    EXPECT_EQ(t.leadTerm, e.leadTerm) << e.form;
    EXPECT_EQ(t.idx, e.idx) << e.form;
  }

  const std::vector<TermValues> pseudo = Drain(repository->createRepositoryPseudoTermsIterator());
  ASSERT_EQ(pseudo.size(), 1u);
  EXPECT_EQ(pseudo[0].id, 9);
  EXPECT_EQ(pseudo[0].form, "pseudo");
  EXPECT_EQ(pseudo[0].typeId, 4);
}

TEST_F(RepositoryTerms, FileIsReadOnceAndIteratorsOutliveTheRepository) {
  const std::string path = dir_.writeFile("model.xml", kModel);
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(path);
  EXPECT_EQ(repository->getRepository(), path);
  std::unique_ptr<IRepositoryTermsIterator> first(repository->createRepositoryTermsIterator());

  dir_.writeFile("model.xml", kOtherModel);
  EXPECT_EQ(Forms(repository->createRepositoryTermsIterator()),
            (std::vector<std::string>{"bank", "banks", "loan"}));

  repository.reset();
  EXPECT_EQ(Forms(first.release()), (std::vector<std::string>{"bank", "banks", "loan"}));
}

TEST_F(RepositoryTerms, FailedReadKeepsNoDocumentSoTheNextRequestReadsAgain) {
  struct Case {
    const char* name;
    const char* firstContent;  // null: no file at the first request
  };
  const Case cases[] = {
      {"missing file", nullptr},
      {"empty file", ""},
      {"broken XML", "<vornml><textModel>"},
  };
  for (const Case& c : cases) {
    const std::string name = std::string("model-") + c.name + ".xml";
    const std::string path = dir_.file(name);
    if (c.firstContent != nullptr) dir_.writeFile(name, c.firstContent);
    std::unique_ptr<IDvmRepository> repository = Make(callback_);
    repository->setRepository(path);
    EXPECT_THROW(delete repository->createRepositoryTermsIterator(), CException) << c.name;
    EXPECT_THROW(delete repository->createRepositoryPseudoTermsIterator(), CException) << c.name;

    dir_.writeFile(name, kModel);
    EXPECT_EQ(Forms(repository->createRepositoryTermsIterator()).size(), 3u) << c.name;
  }
}

TEST_F(RepositoryTerms, NeitherPathNorDocumentFailsAsAnUnreadablePath) {
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  EXPECT_THROW(delete repository->createRepositoryTermsIterator(), CException);
}

TEST_F(RepositoryTerms, GivenDocumentIsUsedStaysTheCallersAndReplacesOneReadEarlier) {
  VORNML given;
  given.parseFromString(kOtherModel, 238);
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(dir_.writeFile("model.xml", kModel));
  EXPECT_EQ(Forms(repository->createRepositoryTermsIterator()).size(), 3u);

  repository->setRepository(given);
  EXPECT_EQ(Forms(repository->createRepositoryTermsIterator()),
            (std::vector<std::string>{"other"}));
  repository.reset();
  // Still the caller's: the repository did not delete it.
  EXPECT_EQ(given.textModel->lexGroups.size(), 1u);
}

TEST_F(RepositoryTerms, DocumentWithoutTextModelGivesEmptyIterators) {
  VORNML empty;
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(empty);
  EXPECT_TRUE(Drain(repository->createRepositoryTermsIterator()).empty());
  EXPECT_TRUE(Drain(repository->createRepositoryPseudoTermsIterator()).empty());
}

TEST_F(RepositoryTerms, StoreOperationsAnswerTheirConstants) {
  VORNML empty;
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(empty);
  EXPECT_FALSE(repository->hasExtractionResults());
  EXPECT_EQ(repository->getMaxTermId(), 0);
  EXPECT_EQ(repository->createRepositoryTypesIterator(), nullptr);
  EXPECT_EQ(repository->createRepositoryDocumentsIterator(), nullptr);
  EXPECT_TRUE(callback_.messages().empty());
}

}  // namespace

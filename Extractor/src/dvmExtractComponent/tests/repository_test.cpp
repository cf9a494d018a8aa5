// The text-model result repository: the factory, the exported slot order,
// the terms it hands out, when it reads its file and whose document it uses.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmRepositoryImpPMML.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "common/CException.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/VtableSlot.h"
#include "vornml/src/VORNML.h"

namespace {

using PEMB::CException;
using PEMB::DvmRepositoryFactory;
using PEMB::IDvmRepository;
using PEMB::IRepositoryTerm;
using PEMB::IRepositoryTermsIterator;
using PEMB::VORNML;
using pemb_test::ExpectSlots;
using pemb_test::SlotCase;
using pemb_test::VtableSlot;

// Lead terms t2 (type 3) and t7 (type 3, not indexed), t3 following t2 from
// a group of type 5, and one pseudo term of type 4.
const char kModel[] =
    "<vornml><textModel>"
    "<lexGroup role=\"XT_LEAD_TERMS\" type=\"y3\">"
    "<tm id=\"t2\" f=\"bank\"/><tm id=\"t7\" f=\"loan\" idx=\"0\"/></lexGroup>"
    "<lexGroup role=\"XT_FOLLOW_TERMS\" type=\"y5\"><tm id=\"t3\" f=\"banks\" l=\"t2\"/></lexGroup>"
    "<lexGroup role=\"TLA_PSEUDO_TERM\" type=\"y4\"><tm id=\"t9\" f=\"pseudo\"/></lexGroup>"
    "</textModel></vornml>";

// A second model, with one lead term of type 6, used to tell which document a repository read.
const char kOtherModel[] =
    "<vornml><textModel><lexGroup role=\"XT_LEAD_TERMS\" type=\"y6\">"
    "<tm id=\"t40\" f=\"other\"/></lexGroup></textModel></vornml>";

// Copy of one term's values, taken while its iterator is still alive.
struct TermValues {
  int id;
  std::string form;
  int typeId;
  int leadTermId;
  bool leadTerm;
  bool idx;
};

// Takes ownership of the iterator and deletes it on return, so values are copied out first. A
// repository built only from a model must report zero for every counter and no forced term.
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

// Kind 1 gives the text-model repository, as the factory test shows.
std::unique_ptr<IDvmRepository> Make(PEMB::ICallback& callback) {
  return std::unique_ptr<IDvmRepository>(DvmRepositoryFactory::createRepository(callback, 1));
}

// Kind 0 gives no repository. Every other kind tried, including -1, gives a DvmRepositoryImpPMML
// that keeps the given callback.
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

// Pins the virtual-table index of each exported method: 2 to 43 for the repository, 0 to 12 for a
// term, and 2 and 3 for the iterator. Reordering or inserting a virtual declaration shifts these
// and fails here. Overloads are told apart by the static_cast to their exact signature.
TEST(RepositorySlots, ExportedOrderIsExact) {
  using R = IDvmRepository;
  using T = IRepositoryTerm;
  const SlotCase cases[] = {
      {"setRepository(path)", VtableSlot(static_cast<void (R::*)(std::string)>(&R::setRepository)),
       2},
      {"getRepository", VtableSlot(&R::getRepository), 3},
      {"createRepository", VtableSlot(&R::createRepository), 4},
      {"createIndexes", VtableSlot(&R::createIndexes), 5},
      {"createRelationTables", VtableSlot(&R::createRelationTables), 6},
      {"createLinkTables", VtableSlot(&R::createLinkTables), 7},
      {"createLinkIndexes", VtableSlot(&R::createLinkIndexes), 8},
      {"hasExtractionResults", VtableSlot(&R::hasExtractionResults), 9},
      {"openRepository", VtableSlot(&R::openRepository), 10},
      {"closeRepository", VtableSlot(&R::closeRepository), 11},
      {"clean", VtableSlot(&R::clean), 12},
      {"deleteRepository", VtableSlot(&R::deleteRepository), 13},
      {"dropTable", VtableSlot(&R::dropTable), 14},
      {"saveLang", VtableSlot(&R::saveLang), 15},
      {"saveDocument", VtableSlot(&R::saveDocument), 16},
      {"saveType", VtableSlot(&R::saveType), 17},
      {"saveTerm", VtableSlot(&R::saveTerm), 18},
      {"saveRelation(indexed)",
       VtableSlot(static_cast<void (R::*)(PEMB::DvmIndexedRelation&)>(&R::saveRelation)), 19},
      {"savePseudoTerm", VtableSlot(&R::savePseudoTerm), 20},
      {"savePseudoType", VtableSlot(&R::savePseudoType), 21},
      {"saveIndexedDocument", VtableSlot(&R::saveIndexedDocument), 22},
      {"saveLeadTerm", VtableSlot(&R::saveLeadTerm), 23},
      {"saveSummary", VtableSlot(&R::saveSummary), 24},
      {"createRepositoryTypesIterator", VtableSlot(&R::createRepositoryTypesIterator), 25},
      {"createRepositoryTermsIterator", VtableSlot(&R::createRepositoryTermsIterator), 26},
      {"createRepositoryPseudoTermsIterator", VtableSlot(&R::createRepositoryPseudoTermsIterator),
       27},
      {"createRepositoryDocumentsIterator", VtableSlot(&R::createRepositoryDocumentsIterator), 28},
      {"addTypeToVORNML", VtableSlot(&R::addTypeToVORNML), 29},
      {"addPseudoTypeToVORNML", VtableSlot(&R::addPseudoTypeToVORNML), 30},
      {"addPseudoTermToVORNML", VtableSlot(&R::addPseudoTermToVORNML), 31},
      {"addLeadFollowTermsToVORNML(sets)",
       VtableSlot(
           static_cast<void (R::*)(VORNML&, std::set<std::string>&, std::map<std::string, int>&,
                                   std::set<std::string>&, bool)>(&R::addLeadFollowTermsToVORNML)),
       32},
      {"addLeadFollowTermsToVORNML(documents)",
       VtableSlot(static_cast<void (R::*)(VORNML&, VORNML&, std::map<std::string, int>&, bool)>(
           &R::addLeadFollowTermsToVORNML)),
       33},
      {"addTermLink", VtableSlot(&R::addTermLink), 34},
      {"getView", VtableSlot(&R::getView), 35},
      {"getMaxTermId", VtableSlot(&R::getMaxTermId), 36},
      {"updateGNbDocsFromRepository", VtableSlot(&R::updateGNbDocsFromRepository), 37},
      {"updateMatchTableFromRepository", VtableSlot(&R::updateMatchTableFromRepository), 38},
      {"loadRelationsFromRepository", VtableSlot(&R::loadRelationsFromRepository), 39},
      {"loadRelationMatchFromRepository", VtableSlot(&R::loadRelationMatchFromRepository), 40},
      {"saveRelation(record)",
       VtableSlot(static_cast<void (R::*)(PEMB::DvmRepositoryRelation&)>(&R::saveRelation)), 41},
      {"saveRelationMatch", VtableSlot(&R::saveRelationMatch), 42},
      {"setRepository(document)", VtableSlot(static_cast<void (R::*)(VORNML&)>(&R::setRepository)),
       43},
      {"term getId", VtableSlot(&T::getId), 0},
      {"term getTypeId", VtableSlot(&T::getTypeId), 1},
      {"term getForm", VtableSlot(&T::getForm), 2},
      {"term getLeadTermId", VtableSlot(&T::getLeadTermId), 3},
      {"term getXtrCounter", VtableSlot(&T::getXtrCounter), 4},
      {"term getGrpXtrCounter", VtableSlot(&T::getGrpXtrCounter), 5},
      {"term getIdxCounter", VtableSlot(&T::getIdxCounter), 6},
      {"term getGrpIdxCounter", VtableSlot(&T::getGrpIdxCounter), 7},
      {"term isForced", VtableSlot(&T::isForced), 8},
      {"term isLeadTerm", VtableSlot(&T::isLeadTerm), 9},
      {"term getNbDocs", VtableSlot(&T::getNbDocs), 10},
      {"term getGrpNbDocs", VtableSlot(&T::getGrpNbDocs), 11},
      {"term isIdx", VtableSlot(&T::isIdx), 12},
      {"iterator hasMore", VtableSlot(&IRepositoryTermsIterator::hasMore), 2},
      {"iterator next", VtableSlot(&IRepositoryTermsIterator::next), 3},
  };
  ExpectSlots("IDvmRepository", cases);
}

// Each test gets its own recording callback and temporary directory.
class RepositoryTerms : public ::testing::Test {
 protected:
  pemb_test::RecordingCallback callback_;
  pemb_test::TempDir dir_;
};

// Terms come as each lead term followed by the terms it leads: bank, banks, loan. The pseudo term
// is not among them. The type id is the number after 'y' in the group's type, and idx="0" makes a
// term not indexed.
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

  // The pseudo-term iterator yields only the pseudo group's term, with that group's type.
  const std::vector<TermValues> pseudo = Drain(repository->createRepositoryPseudoTermsIterator());
  ASSERT_EQ(pseudo.size(), 1u);
  EXPECT_EQ(pseudo[0].id, 9);
  EXPECT_EQ(pseudo[0].form, "pseudo");
  EXPECT_EQ(pseudo[0].typeId, 4);
}

// The model file is read at the first request and then kept. Rewriting the file changes no later
// result, and an iterator created before the repository is destroyed stays usable after it.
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

// A failed read keeps nothing. Both iterator requests throw CException, and once a valid file is
// written the next request reads it and succeeds.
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
    // Deleting the result frees the iterator in case the call returns instead of throwing.
    EXPECT_THROW(delete repository->createRepositoryTermsIterator(), CException) << c.name;
    EXPECT_THROW(delete repository->createRepositoryPseudoTermsIterator(), CException) << c.name;

    dir_.writeFile(name, kModel);
    EXPECT_EQ(Forms(repository->createRepositoryTermsIterator()).size(), 3u) << c.name;
  }
}

// Without setRepository the request fails as a file that cannot be read does.
TEST_F(RepositoryTerms, NeitherPathNorDocumentFailsAsAnUnreadablePath) {
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  EXPECT_THROW(delete repository->createRepositoryTermsIterator(), CException);
}

// A document handed in replaces the one read from the file for later iterators. It still belongs
// to the caller, so it outlives the repository unchanged.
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

// A document with no text model gives iterators that yield nothing.
TEST_F(RepositoryTerms, DocumentWithoutTextModelGivesEmptyIterators) {
  VORNML empty;
  std::unique_ptr<IDvmRepository> repository = Make(callback_);
  repository->setRepository(empty);
  EXPECT_TRUE(Drain(repository->createRepositoryTermsIterator()).empty());
  EXPECT_TRUE(Drain(repository->createRepositoryPseudoTermsIterator()).empty());
}

// With a document set, these calls return fixed answers (false, 0 and null iterators) and send no
// message.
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

// PEMB::DvmRepositoryImpPMML: the text-model result repository (contract in
// IDvmRepository.h), with its terms iterator and term.
//
// Internal to the engine library; callers reach it through IDvmRepository
// and DvmRepositoryFactory.
#ifndef PEMB_EXTRACTOR_DVMREPOSITORYIMPPMML_H_
#define PEMB_EXTRACTOR_DVMREPOSITORYIMPPMML_H_

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "vornml/src/VORNML.h"

namespace PEMB {

// The values of one stored term; next() of its iterator overwrites them.
class RepositoryTermImpPMML : public IRepositoryTerm {
 public:
  // A default-made term answers 0, an empty form and false, except isIdx, which answers true.
  RepositoryTermImpPMML() = default;
  virtual ~RepositoryTermImpPMML() {}

  // Takes the element's values; the counters stay 0.
  void set(const Term_& term, int typeId);

  int getId() const override { return id_; }
  int getTypeId() const override { return typeId_; }
  std::string getForm() const override { return form_; }
  int getLeadTermId() const override { return leadTermId_; }
  int getXtrCounter() const override { return xtrCounter_; }
  int getGrpXtrCounter() const override { return grpXtrCounter_; }
  // These three always answer 0; only the id, form, lead, extraction counters, flags and document
  // count come from the stored values.
  int getIdxCounter() const override { return 0; }
  int getGrpIdxCounter() const override { return 0; }
  bool isForced() const override { return forced_; }
  bool isLeadTerm() const override { return leadTerm_; }
  int getNbDocs() const override { return nbDocs_; }
  int getGrpNbDocs() const override { return 0; }
  bool isIdx() const override { return idx_; }

 private:
  int id_ = 0;
  std::string form_;
  int leadTermId_ = 0;
  int xtrCounter_ = 0;
  int grpXtrCounter_ = 0;
  bool forced_ = false;
  int typeId_ = 0;
  bool leadTerm_ = false;
  int nbDocs_ = 0;
  // It starts true while every other flag starts false.
  bool idx_ = true;
};

// Walks (term element, type id) pairs taken from a text model when it is
// made; holds the elements by shared reference, so it outlives the document.
class RepositoryTermsIteratorImpPMML : public IRepositoryTermsIterator {
 public:
  // Picks which of the model's term lists the constructor copies.
  enum Terms { LEAD_FOLLOW_TERMS, PSEUDO_TERMS };

  RepositoryTermsIteratorImpPMML(VORNML& document, Terms terms);

  // position_ counts the pairs already handed out; an empty list answers false from the start.
  bool hasMore() override { return position_ < pairs_.size(); }
  // It returns the address of term_, the same object every call.
  IRepositoryTerm* next() override;

 private:
  std::vector<TextModel_::TermAndType> pairs_;
  size_t position_ = 0;
  // The single term that next() refills.
  RepositoryTermImpPMML term_;
};

// Answers term and pseudo-term iterators from a text model; every other repository operation here
// does nothing and returns 0, false or null.
class DvmRepositoryImpPMML : public IDvmRepository {
 public:
  // It keeps only a reference, so the callback must outlive the repository.
  explicit DvmRepositoryImpPMML(ICallback& callback) : callback_(callback) {}
  ~DvmRepositoryImpPMML() override;
  // It is not copyable, since two copies would share document_ and its ownership flag.
  DvmRepositoryImpPMML(const DvmRepositoryImpPMML&) = delete;
  DvmRepositoryImpPMML& operator=(const DvmRepositoryImpPMML&) = delete;

  // It only stores the path; no file is read here.
  void setRepository(std::string path) override { path_ = path; }
  std::string getRepository() override { return path_; }
  void createRepository() override {}
  void createIndexes() override {}
  void createRelationTables() override {}
  void createLinkTables() override {}
  void createLinkIndexes() override {}
  // It always answers false, whatever the document holds.
  bool hasExtractionResults() override { return false; }
  void openRepository() override {}
  void closeRepository() override {}
  void clean() override {}
  void deleteRepository() override {}
  void dropTable(const std::string&) override {}
  void saveLang(eLang) override {}
  void saveDocument(IDocumentProcessorItem&) override {}
  void saveType(IDvmType&) override {}
  void saveTerm(DvmConcept&) override {}
  void saveRelation(DvmIndexedRelation&) override {}
  void savePseudoTerm(DvmConcept&) override {}
  void savePseudoType(DvmPseudoType&) override {}
  int saveIndexedDocument(const IDvmDocument&) override { return 0; }
  void saveLeadTerm(DvmConcept&) override {}
  void saveSummary(std::vector<int>&) override {}
  // The types and documents iterators are always null, so callers must check before use.
  IRepositoryTypesIterator* createRepositoryTypesIterator() override { return nullptr; }
  IRepositoryTermsIterator* createRepositoryTermsIterator() override;
  IRepositoryTermsIterator* createRepositoryPseudoTermsIterator() override;
  IRepositoryDocumentsIterator* createRepositoryDocumentsIterator() override { return nullptr; }
  void addTypeToVORNML(VORNML&, bool, std::map<std::string, int>&) override {}
  void addPseudoTypeToVORNML(VORNML&, bool, std::map<std::string, int>&) override {}
  void addPseudoTermToVORNML(VORNML&, bool, std::set<std::string>&,
                             std::map<std::string, int>&) override {}
  void addLeadFollowTermsToVORNML(VORNML&, std::set<std::string>&, std::map<std::string, int>&,
                                  std::set<std::string>&, bool) override {}
  void addLeadFollowTermsToVORNML(VORNML&, VORNML&, std::map<std::string, int>&, bool) override {}
  void addTermLink(int, const std::string&, WexLinkType, int, int, const std::string&, int,
                   const std::string&, int) override {}
  void getView(VORNML&, VORNML&, bool) override {}
  // It always answers 0, whatever terms the document holds.
  int getMaxTermId() override { return 0; }
  void updateGNbDocsFromRepository(DvmDico&) override {}
  void updateMatchTableFromRepository() override {}
  void loadRelationsFromRepository(DvmDico&, std::map<int, DvmRepositoryRelation*>&) override {}
  void loadRelationMatchFromRepository(std::map<int, DvmRepositoryRelation*>&) override {}
  void saveRelation(DvmRepositoryRelation&) override {}
  void saveRelationMatch(DvmRepositoryRelationMatch&) override {}
  void setRepository(VORNML& document) override;

  ICallback& getCallback() { return callback_; }

 private:
  // The document, read from the path at the first call.
  VORNML& document();

  // It stays empty until setRepository(path) is called.
  std::string path_;
  // It stays null until the document is set or read.
  VORNML* document_ = nullptr;
  ICallback& callback_;
  bool ownsDocument_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMREPOSITORYIMPPMML_H_

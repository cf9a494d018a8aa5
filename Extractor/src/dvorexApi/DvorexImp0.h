// PEMB::DvorexImp0: the engine facade (the contract is IDvorex.h).
//
// Components are made on first need and kept until destruction: the project
// hub, then the concept dictionary of that project, then the extraction
// driver, the grouping and the index components on that dictionary; each
// operation makes what it forwards to and nothing more. Destruction releases
// the extraction driver, the grouping component, the index component, the
// dictionary, then the project; the callback is the caller's.
//
// extractDocuments without a user language preprocesses the corpus, extracts
// it once per detected language into the one dictionary and leaves the
// resource on the most detected language; indexDocuments counts again from
// zero on that language. The save operations do nothing unless the resource
// saves results in the repository, and then raise 1217 without an output
// repository. setInputRepositoryWithXMLBuffer, setInputRepository and (when
// the resource saves results in the repository) setOutputRepository do their
// part and then throw 1003: no repository of those kinds exists.
//
// Errors: only PEMB::CException leaves an operation. An allocation failure
// becomes code 1 "A 'new' call did fail", any other exception code 1003.
//
// Thread-safety: none; one thread uses a facade.
#ifndef PEMB_EXTRACTOR_DVOREXIMP0_H_
#define PEMB_EXTRACTOR_DVOREXIMP0_H_

#include <string>
#include <vector>

#include "Extractor/src/dvorexApi/IDvorex.h"

namespace PEMB {

class DvmDico;
class DvmExtractImp0;
class DvmIndexImp0;
class IDvmGrouping;

// How a facade makes and releases its components: by default through their
// factories. A test passes its own to watch when each is made and released.
class DvorexComponents {
 public:
  virtual ~DvorexComponents() = default;
  virtual IDvmProject* makeProject(ICallback& callback);
  virtual DvmDico* makeDictionary(IDvmProject& project);
  virtual DvmIndexImp0* makeIndex(DvmDico& dictionary);
  virtual IDvmGrouping* makeGrouping(DvmDico& dictionary);
  virtual DvmExtractImp0* makeExtract(DvmDico& dictionary);
  // Each may be given null.
  virtual void release(DvmExtractImp0* extract);
  virtual void release(IDvmGrouping* grouping);
  virtual void release(DvmIndexImp0* index);
  virtual void release(DvmDico* dictionary);
  virtual void release(IDvmProject* project);
};

class DvorexImp0 : public IDvorex {
 public:
  explicit DvorexImp0(ICallback& callback) : DvorexImp0(callback, defaultComponents()) {}
  // `components` is borrowed and must outlive the facade.
  DvorexImp0(ICallback& callback, DvorexComponents& components)
      : callback_(callback), components_(components) {}
  ~DvorexImp0() override;
  DvorexImp0(const DvorexImp0&) = delete;
  DvorexImp0& operator=(const DvorexImp0&) = delete;

  void setRootDir(std::string& dir) override;
  void setOutputRepositoryDir(std::string& dir) override;
  void setLogDir(std::string& dir) override;
  std::string getRootDir() override;
  void setTranslationDir(std::string& dir) override;
  std::string getTranslationDir() override;

  void setResourceWithXML(std::string& path) override;
  void setResourceWithXML(VORNML& document) override;
  void setResourceWithXMLBuffer(std::string& text) override;
  void setResourceWithNativeFiles(std::string& resourceDir, std::string& projectDir,
                                  std::string& preferenceFile) override;
  IDvmResource* getResource() override;
  IDvmProject* getProject() override;

  void setInputRepositoryWithXML(std::string& path) override;
  void setInputRepositoryWithXML(VORNML& document) override;
  void setInputRepositoryWithXMLBuffer(std::wstring text) override;
  void setInputRepository(std::string& path) override;
  void setOutputRepository(std::string& path) override;
  IDvmRepository* getOutputRepository() override;
  void createIndexesOutputRepository() override;
  void getVersionInfos(DvorexVersion&) override {}

  int identifyLanguages(std::string& path) override;
  int identifyBufferLanguages(const std::string& text) override;
  int addDocumentFile(std::string& path) override;
  int addDocumentMetaFile(std::string& path, int n) override;
  int addDocumentBuffer(std::string& text) override;
  int addDocumentXtrRepository(std::string& path) override;
  void clearDocuments() override;
  int preprocessDocuments() override;
  IDocumentProcessorItemIterator* getProcessedDocuments() override;
  IDocumentProcessorItem* createDocumentProcessorItem() override;
  IDvmDocumentIterator* createIndexedDocumentIterator() override;

  void copyConceptsToTreeContainer() override;
  int extractDocuments() override;
  int extractFile(std::string& path, bool flag) override;
  int extractMetaFile(std::string& path, bool flag) override;
  int extractBuffer(std::string& text, bool flag) override;
  DvmConcept* findConceptByForm(std::string& form) override;
  DvmConcept* findConceptByPattern(std::string& pattern) override;
  void doTermTyping() override;
  void doTermForcing() override;
  IDvmTypeIterator* createTypeIterator() override;
  int doTermGrouping() override;
  IDvmConceptIterator* createConceptIterator(bool includeSuppressed) override;

  int checkTLARules() override;
  int indexDocuments(bool flag) override;
  int indexFile(std::string& path, bool first, bool second) override;
  int indexMetaFile(std::string& path, bool first, bool second) override;
  int indexBuffer(const std::string& text, bool first, bool second, bool third) override;
  IDvmDocumentIterator* createDocumentIterator() override;
  IDvmConceptIterator* createLeadTermIterator() override;
  IDvmConceptIterator* createLeadTermReverseOrderIterator() override;
  IDvmIndexedRelationsIterator* createIndexedRelationsIterator() override;
  IDvmPseudoTermsIterator* createPseudoTermsIterator() override;
  IDvmPseudoTypesIterator* createPseudoTypesIterator() override;

  void closeRepository() override;
  void saveLang(eLang language) override;
  void saveDocument(IDocumentProcessorItem& item) override;
  void saveDocuments(int* skipped, int* total) override;
  void saveTypes() override;
  void saveType(IDvmType& type) override;
  int saveIndexedDocument(const IDvmDocument& document) override;
  void saveConcepts() override;
  void saveTerm(DvmConcept& concept) override;
  void saveLeadTerm(DvmConcept& concept) override;
  void saveRelations() override;
  void saveRelation(DvmIndexedRelation& relation) override;
  void savePseudoTerm(DvmConcept& concept) override;
  void savePseudoTerms() override;
  void savePseudoType(DvmPseudoType& type) override;
  void savePseudoTypes() override;
  void saveSummary(std::vector<int>& summary) override;

  void clearExtraction() override;
  int loadTerms(int first, int second) override;
  void clearGrouping() override;
  void clearIndex() override;
  void postProcessConcepts() override;
  void postProcessRelations() override;
  void finaliseRepository(int flag, int* skipped, int* total) override;

  // The components, made when missing.
  IDvmProject& getDvmProject();
  DvmDico& getDvmDico();
  IDvmGrouping& getDvmGrouping();
  DvmExtractImp0& getDvmExtract();
  DvmIndexImp0& getDvmIndex();

 private:
  static DvorexComponents& defaultComponents();

  // Preprocesses, then extracts once per detected language and leaves the
  // resource on the most detected one; the last extraction's result.
  int performMultilangExtraction();
  // Counts the indexed and forced terms from zero, on the corpus's main
  // language when no user language is set, and initialises the indexer.
  void initialiseIndexer(bool);
  void updateMatchTableFromRepository();
  // The project initialised again on `language`.
  void switchLanguage(eLang language);
  // Does nothing when no language was detected.
  void moveToMostDetectedLanguage();
  // The output repository, or null when results are not saved; 1217 when
  // they are and there is none.
  IDvmRepository* savingRepository(int line);
  // `save` run on that repository, when there is one, with the facade's
  // error translation.
  template <class Save>
  void saveToRepository(int line, Save&& save);

  ICallback& callback_;
  DvorexComponents& components_;
  IDvmProject* project_ = nullptr;
  IDvmGrouping* grouping_ = nullptr;
  DvmExtractImp0* extract_ = nullptr;
  DvmIndexImp0* index_ = nullptr;
  DvmDico* dictionary_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVOREXIMP0_H_

// PEMB::IDvorex: the engine facade, the one interface through which a caller
// drives the whole engine (directories, linguistic resource, repositories,
// corpus intake, extraction, typing, grouping, indexing, result iterators
// and saving), and its factory PEMB::DvorexFactory.
//
// Ownership: the caller deletes the facade it gets from the factory, and
// every iterator and item an operation makes for it. The resource, the
// project, the repositories and the concepts stay owned by the facade, the
// project or the concept dictionary. The facade holds the caller's callback
// by reference and never deletes it: the callback outlives the facade.
//
// Components (the project, the concept dictionary, the extraction driver,
// the grouping and the index component) are made on first need and kept
// until the facade is destroyed.
//
// Thread-safety: none; the facade starts no thread and takes no lock, and
// one facade is used by one thread at a time.
//
// Errors: only PEMB::CException leaves an operation. An operation that needs
// the project and is left without one throws 1211 "Problem initializing
// extractor"; an allocation failure in the operations that convert it
// becomes code 1 "A 'new' call did fail"; codes raised below the facade pass
// unchanged.
//
// The order of the virtual operations is part of the exported interface.
#ifndef PEMB_EXTRACTOR_IDVOREX_H_
#define PEMB_EXTRACTOR_IDVOREX_H_

#include <string>
#include <vector>

#include "common/Export.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class VORNML;
class IDvmResource;
class IDvmProject;
class IDvmRepository;
class IDocumentProcessorItem;
class IDocumentProcessorItemIterator;
class IDvmDocument;
class IDvmDocumentIterator;
class IDvmType;
class IDvmTypeIterator;
class IDvmConceptIterator;
class IDvmIndexedRelationsIterator;
class IDvmPseudoTermsIterator;
class IDvmPseudoTypesIterator;
class DvmConcept;
class DvmIndexedRelation;
class DvmPseudoType;

// Version record; the facade writes nothing into it.
struct PEMB_EXPORT DvorexVersion {};

class PEMB_EXPORT IDvorex {
 public:
  virtual ~IDvorex() {}

  // ------------------------------------------------------------ directories
  // Make the project at the first call and hand it the directory.
  virtual void setRootDir(std::string& dir) = 0;
  virtual void setOutputRepositoryDir(std::string& dir) = 0;
  virtual void setLogDir(std::string& dir) = 0;
  virtual std::string getRootDir() = 0;
  // Not used.
  virtual void reserved() {}
  virtual void setTranslationDir(std::string& dir) = 0;
  virtual std::string getTranslationDir() = 0;

  // ------------------------------------------------------------ resource
  // A new text-model resource from a file, a document object or XML text;
  // the document object is kept by reference and must outlive the facade.
  virtual void setResourceWithXML(std::string& path) = 0;
  virtual void setResourceWithXML(VORNML& document) = 0;
  virtual void setResourceWithXMLBuffer(std::string& text) = 0;
  virtual void setResourceWithNativeFiles(std::string& resourceDir, std::string& projectDir,
                                          std::string& preferenceFile) = 0;
  // The run's resource and project, owned by the facade.
  virtual IDvmResource* getResource() = 0;
  virtual IDvmProject* getProject() = 0;

  // ------------------------------------------------------------ repositories
  virtual void setInputRepositoryWithXML(std::string& path) = 0;
  // The model's stored terms, types and lead terms; kept by reference.
  virtual void setInputRepositoryWithXML(VORNML& document) = 0;
  virtual void setInputRepositoryWithXMLBuffer(std::wstring text) = 0;
  virtual void setInputRepository(std::string& path) = 0;
  virtual void setOutputRepository(std::string& path) = 0;
  virtual IDvmRepository* getOutputRepository() = 0;
  virtual void createIndexesOutputRepository() = 0;
  virtual void getVersionInfos(DvorexVersion& version) = 0;

  // ------------------------------------------------------------ corpus
  // A language, or -1.
  virtual int identifyLanguages(std::string& path) = 0;
  virtual int identifyBufferLanguages(const std::string& text) = 0;
  // One document file; a list file (the int is passed on); the text itself
  // as one document; a stored result repository.
  virtual int addDocumentFile(std::string& path) = 0;
  virtual int addDocumentMetaFile(std::string& path, int n) = 0;
  virtual int addDocumentBuffer(std::string& text) = 0;
  virtual int addDocumentXtrRepository(std::string& path) = 0;
  // Forgets every added document.
  virtual void clearDocuments() = 0;
  virtual int preprocessDocuments() = 0;
  virtual IDocumentProcessorItemIterator* getProcessedDocuments() = 0;
  virtual IDocumentProcessorItem* createDocumentProcessorItem() = 0;
  // New iterator over the corpus: hasMore() reads, cleans and indexes the
  // next document when the current one has no segment left; next() gives
  // one view per indexed segment, in document order, and one view with
  // segment id 0 and no terms for a document without segment.
  virtual IDvmDocumentIterator* createIndexedDocumentIterator() = 0;

  // ------------------------------------------------------------ extraction
  virtual void copyConceptsToTreeContainer() = 0;
  virtual int extractDocuments() = 0;
  virtual int extractFile(std::string& path, bool flag) = 0;
  virtual int extractMetaFile(std::string& path, bool flag) = 0;
  virtual int extractBuffer(std::string& text, bool flag) = 0;
  virtual DvmConcept* findConceptByForm(std::string& form) = 0;
  virtual DvmConcept* findConceptByPattern(std::string& pattern) = 0;
  virtual void doTermTyping() = 0;
  virtual void doTermForcing() = 0;
  virtual IDvmTypeIterator* createTypeIterator() = 0;
  virtual int doTermGrouping() = 0;
  virtual IDvmConceptIterator* createConceptIterator(bool includeSuppressed) = 0;

  // ------------------------------------------------------------ indexing
  virtual int checkTLARules() = 0;
  virtual int indexDocuments(bool flag) = 0;
  virtual int indexFile(std::string& path, bool first, bool second) = 0;
  virtual int indexMetaFile(std::string& path, bool first, bool second) = 0;
  virtual int indexBuffer(const std::string& text, bool first, bool second, bool third) = 0;
  virtual IDvmDocumentIterator* createDocumentIterator() = 0;
  virtual IDvmConceptIterator* createLeadTermIterator() = 0;
  virtual IDvmConceptIterator* createLeadTermReverseOrderIterator() = 0;
  virtual IDvmIndexedRelationsIterator* createIndexedRelationsIterator() = 0;
  virtual IDvmPseudoTermsIterator* createPseudoTermsIterator() = 0;
  virtual IDvmPseudoTypesIterator* createPseudoTypesIterator() = 0;

  // ------------------------------------------------------------ saving
  virtual void closeRepository() = 0;
  virtual void saveLang(eLang language) = 0;
  virtual void saveDocument(IDocumentProcessorItem& item) = 0;
  virtual void saveDocuments(int* skipped, int* total) = 0;
  virtual void saveTypes() = 0;
  virtual void saveType(IDvmType& type) = 0;
  virtual int saveIndexedDocument(const IDvmDocument& document) = 0;
  virtual void saveConcepts() = 0;
  virtual void saveTerm(DvmConcept& concept) = 0;
  virtual void saveLeadTerm(DvmConcept& concept) = 0;
  virtual void saveRelations() = 0;
  virtual void saveRelation(DvmIndexedRelation& relation) = 0;
  virtual void savePseudoTerm(DvmConcept& concept) = 0;
  virtual void savePseudoTerms() = 0;
  virtual void savePseudoType(DvmPseudoType& type) = 0;
  virtual void savePseudoTypes() = 0;
  virtual void saveSummary(std::vector<int>& summary) = 0;

  // ------------------------------------------------------------ clearing and finishing
  virtual void clearExtraction() = 0;
  // Loads the input repository's terms into the concept dictionary.
  virtual int loadTerms(int first, int second) = 0;
  virtual void clearGrouping() = 0;
  virtual void clearIndex() = 0;
  virtual void postProcessConcepts() = 0;
  virtual void postProcessRelations() = 0;
  virtual void finaliseRepository(int flag, int* skipped, int* total) = 0;

  // Declared for callers outside the system; nothing in the system calls it.
  static std::string langIdToString(int language);
};

class PEMB_EXPORT DvorexFactory {
 public:
  // A new facade bound to `callback`, all components not yet made; the int
  // is not read. The caller deletes the facade. Defined by the engine
  // library; the category scorer takes it from the process by name.
  static IDvorex* createDvorex(ICallback& callback, int unused);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVOREX_H_

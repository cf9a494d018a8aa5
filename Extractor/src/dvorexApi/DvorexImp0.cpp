#include "Extractor/src/dvorexApi/DvorexImp0.h"

#include <new>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"
#include "Extractor/src/dvmGroupingComponent/IDvmGrouping.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

const char kSourceFile[] = "../Extractor/src/dvorexApi/DvorexImp0";

// Runs one operation so that only PEMB::CException leaves it.
template <class Body>
auto guarded(int line, Body&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const CException&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw CException(1, _PEMBCommonErrorMsg[1], kSourceFile, line);
  } catch (const std::exception& e) {
    throw CException(1003, messageText(1003) + ": " + e.what(), kSourceFile, line);
  } catch (...) {
    throw CException(1003, messageText(1003), kSourceFile, line);
  }
}

[[noreturn]] void notAvailable(const char* what, int line) {
  throw CException(1003, messageText(1003) + ": " + what + " is not available", kSourceFile, line);
}

}  // namespace

IDvorex* DvorexFactory::createDvorex(ICallback& callback, int) {
  return guarded(__LINE__, [&] { return new DvorexImp0(callback); });
}

std::string IDvorex::langIdToString(int language) { return getLanguageNameFromId(language); }

DvorexImp0::~DvorexImp0() {
  // The driver, grouping and index components work on the dictionary, the
  // dictionary on the project: they go in that order.
  components_.release(extract_);
  components_.release(grouping_);
  components_.release(index_);
  components_.release(dictionary_);
  components_.release(project_);
}

// ------------------------------------------------------------ components

IDvmProject* DvorexComponents::makeProject(ICallback& callback) {
  return DvmProjectFactory::createDvmProject(callback, 0);
}

DvmDico* DvorexComponents::makeDictionary(IDvmProject& project) { return new DvmDico(project); }

DvmIndexImp0* DvorexComponents::makeIndex(DvmDico& dictionary) {
  return DvmIndexFactory::createDvmIndex(dictionary, 0);
}

IDvmGrouping* DvorexComponents::makeGrouping(DvmDico& dictionary) {
  return DvmGroupingFactory::createDvmGrouping(dictionary, 0);
}

DvmExtractImp0* DvorexComponents::makeExtract(DvmDico& dictionary) {
  return DvmExtractFactory::createDvmExtract(dictionary, 0);
}

void DvorexComponents::release(DvmExtractImp0* extract) { delete extract; }
void DvorexComponents::release(IDvmGrouping* grouping) { delete grouping; }
void DvorexComponents::release(DvmIndexImp0* index) { delete index; }
void DvorexComponents::release(DvmDico* dictionary) { delete dictionary; }
void DvorexComponents::release(IDvmProject* project) { delete project; }

DvorexComponents& DvorexImp0::defaultComponents() {
  static DvorexComponents components;
  return components;
}

IDvmProject& DvorexImp0::getDvmProject() {
  if (project_ == nullptr) project_ = components_.makeProject(callback_);
  return *project_;
}

DvmDico& DvorexImp0::getDvmDico() {
  if (dictionary_ == nullptr) dictionary_ = components_.makeDictionary(getDvmProject());
  return *dictionary_;
}

IDvmGrouping& DvorexImp0::getDvmGrouping() {
  if (grouping_ == nullptr) grouping_ = components_.makeGrouping(getDvmDico());
  return *grouping_;
}

DvmExtractImp0& DvorexImp0::getDvmExtract() {
  if (extract_ == nullptr) extract_ = components_.makeExtract(getDvmDico());
  return *extract_;
}

DvmIndexImp0& DvorexImp0::getDvmIndex() {
  if (index_ == nullptr) index_ = components_.makeIndex(getDvmDico());
  return *index_;
}

// ------------------------------------------------------------ directories

void DvorexImp0::setRootDir(std::string& dir) {
  guarded(__LINE__, [&] { getDvmProject().setRootDir(dir); });
}

void DvorexImp0::setOutputRepositoryDir(std::string& dir) {
  guarded(__LINE__, [&] { getDvmProject().setOutputRepositoryDir(dir); });
}

void DvorexImp0::setLogDir(std::string& dir) {
  guarded(__LINE__, [&] { getDvmProject().setLogDir(dir); });
}

std::string DvorexImp0::getRootDir() {
  return guarded(__LINE__, [&] { return getDvmProject().getRootDir(); });
}

void DvorexImp0::setTranslationDir(std::string& dir) {
  guarded(__LINE__, [&] { getDvmProject().setTranslationDir(dir); });
}

std::string DvorexImp0::getTranslationDir() {
  return guarded(__LINE__, [&] { return getDvmProject().getTranslationDir(); });
}

// ------------------------------------------------------------ resource

void DvorexImp0::setResourceWithXML(std::string& path) {
  guarded(__LINE__, [&] { getDvmProject().setResourceWithXML(path); });
}

void DvorexImp0::setResourceWithXML(VORNML& document) {
  guarded(__LINE__, [&] { getDvmProject().setResourceWithXML(document); });
}

void DvorexImp0::setResourceWithXMLBuffer(std::string& text) {
  guarded(__LINE__, [&] { getDvmProject().setResourceWithXMLBuffer(text); });
}

void DvorexImp0::setResourceWithNativeFiles(std::string& resourceDir, std::string& projectDir,
                                            std::string& preferenceFile) {
  guarded(__LINE__, [&] {
    getDvmProject().setResourceWithNativeFiles(resourceDir, projectDir, preferenceFile);
  });
}

IDvmResource* DvorexImp0::getResource() {
  return guarded(__LINE__, [&] { return getDvmProject().getResource(); });
}

IDvmProject* DvorexImp0::getProject() {
  return guarded(__LINE__, [&] { return &getDvmProject(); });
}

// ------------------------------------------------------------ repositories

void DvorexImp0::setInputRepositoryWithXML(std::string& path) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXML(path); });
}

void DvorexImp0::setInputRepositoryWithXML(VORNML& document) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXML(document); });
}

void DvorexImp0::setInputRepositoryWithXMLBuffer(std::wstring text) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXMLBuffer(text); });
}

void DvorexImp0::setInputRepository(std::string& path) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepository(path); });
}

void DvorexImp0::setOutputRepository(std::string& path) {
  guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    if (project.getResource()->getSaveResultInRepository()) {
      project.setOutputRepository(path);
    } else {
      project.setOutputRepositoryDir(path);
    }
  });
}

IDvmRepository* DvorexImp0::getOutputRepository() {
  return guarded(__LINE__, [&] { return getDvmProject().getOutputRepository(); });
}

void DvorexImp0::createIndexesOutputRepository() {
  guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    if (project.getResource()->getSaveResultInRepository()) {
      project.createIndexesOutputRepository();
    }
  });
}

void DvorexImp0::closeRepository() {
  guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    if (project.getResource()->getSaveResultInRepository()) project.closeOutputRepository();
  });
}

// ------------------------------------------------------------ corpus

int DvorexImp0::addDocumentFile(std::string& path) {
  return guarded(__LINE__, [&] {
    return getDvmProject().getDocumentProcessor()->addCorpusPath(
        path.c_str(), CORPUS_TYPE_DIRECTORY_OR_FILE, true, 0);
  });
}

int DvorexImp0::addDocumentMetaFile(std::string& path, int n) {
  return guarded(__LINE__, [&] {
    return getDvmProject().getDocumentProcessor()->addCorpusPath(path.c_str(),
                                                                 CORPUS_TYPE_FILE_LIST, true, n);
  });
}

int DvorexImp0::addDocumentBuffer(std::string& text) {
  // The text is one document whatever it holds: a record never makes the
  // engine read files or fetch addresses.
  return guarded(__LINE__, [&] {
    return getDvmProject().getDocumentProcessor()->addCorpusString(text.c_str(), true, false);
  });
}

void DvorexImp0::clearDocuments() {
  guarded(__LINE__, [&] { getDvmProject().getDocumentProcessor()->cleanDocuments(); });
}

IDvmDocumentIterator* DvorexImp0::createIndexedDocumentIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createDocumentIterator(); });
}

int DvorexImp0::loadTerms(int first, int second) {
  return guarded(__LINE__, [&] {
    getDvmProject().getResource();  // 1211 without resource
    getDvmIndex().load(first, second);
    return 0;
  });
}

// ------------------------------------------------------------ not available yet

int DvorexImp0::identifyLanguages(std::string&) {
  notAvailable("language identification", __LINE__);
}

int DvorexImp0::identifyBufferLanguages(const std::string&) {
  notAvailable("language identification", __LINE__);
}

int DvorexImp0::addDocumentXtrRepository(std::string&) {
  notAvailable("a result repository as corpus", __LINE__);
}

int DvorexImp0::preprocessDocuments() { notAvailable("preprocessing", __LINE__); }

IDocumentProcessorItemIterator* DvorexImp0::getProcessedDocuments() {
  notAvailable("preprocessing", __LINE__);
}

IDocumentProcessorItem* DvorexImp0::createDocumentProcessorItem() {
  notAvailable("preprocessing", __LINE__);
}

void DvorexImp0::copyConceptsToTreeContainer() {
  guarded(__LINE__, [&] { getDvmExtract().copyConceptsToTreeContainer(); });
}
int DvorexImp0::extractDocuments() {
  return guarded(__LINE__, [&] {
    if (getDvmProject().getResource()->getUserLanguage() == 0) {
      notAvailable("extraction per detected language (preprocessing)", __LINE__);
    }
    DvmExtractImp0& extract = getDvmExtract();
    extract.initialise();
    std::string corpus;
    return extract.extract(corpus, EXTRACT_CORPUS_REPOSITORY);
  });
}
int DvorexImp0::extractFile(std::string& path, bool flag) {
  return guarded(__LINE__, [&] {
    return getDvmExtract().getDictionary().addFile(path, EXTRACT_CORPUS_DIRECTORY_OR_FILE, flag,
                                                   false);
  });
}
int DvorexImp0::extractMetaFile(std::string& path, bool flag) {
  return guarded(__LINE__, [&] {
    return getDvmExtract().getDictionary().addFile(path, EXTRACT_CORPUS_FILE_LIST, flag, false);
  });
}
int DvorexImp0::extractBuffer(std::string& text, bool flag) {
  return guarded(__LINE__, [&] { return getDvmExtract().addBuffer(text, flag, false, false); });
}
DvmConcept* DvorexImp0::findConceptByForm(std::string& form) {
  return guarded(__LINE__, [&] { return getDvmExtract().findConceptByForm(form); });
}
DvmConcept* DvorexImp0::findConceptByPattern(std::string&) { return nullptr; }
void DvorexImp0::doTermTyping() {
  guarded(__LINE__, [&] { getDvmExtract().doTermTyping(); });
}
void DvorexImp0::doTermForcing() {
  guarded(__LINE__, [&] { getDvmExtract().doTermForcing(); });
}
IDvmTypeIterator* DvorexImp0::createTypeIterator() { notAvailable("term typing", __LINE__); }
int DvorexImp0::doTermGrouping() {
  // The grouping yields no value; no caller reads this one.
  return guarded(__LINE__, [&] {
    getDvmGrouping().doTermGrouping();
    return 0;
  });
}
IDvmConceptIterator* DvorexImp0::createConceptIterator(bool) {
  notAvailable("extraction", __LINE__);
}

int DvorexImp0::checkTLARules() {
  return guarded(__LINE__, [&] { return index_ != nullptr && index_->checkTLARules() ? 1 : 0; });
}
int DvorexImp0::indexDocuments(bool) { notAvailable("batch indexing", __LINE__); }
int DvorexImp0::indexFile(std::string&, bool, bool) { notAvailable("batch indexing", __LINE__); }
int DvorexImp0::indexMetaFile(std::string&, bool, bool) {
  notAvailable("batch indexing", __LINE__);
}
int DvorexImp0::indexBuffer(const std::string&, bool, bool, bool) {
  notAvailable("batch indexing", __LINE__);
}
IDvmDocumentIterator* DvorexImp0::createDocumentIterator() {
  return guarded(__LINE__, [&] { return getDvmExtract().createDocumentIterator(); });
}
IDvmConceptIterator* DvorexImp0::createLeadTermIterator() {
  notAvailable("batch indexing", __LINE__);
}
IDvmConceptIterator* DvorexImp0::createLeadTermReverseOrderIterator() {
  notAvailable("batch indexing", __LINE__);
}
IDvmIndexedRelationsIterator* DvorexImp0::createIndexedRelationsIterator() {
  notAvailable("batch indexing", __LINE__);
}
IDvmPseudoTermsIterator* DvorexImp0::createPseudoTermsIterator() {
  notAvailable("batch indexing", __LINE__);
}
IDvmPseudoTypesIterator* DvorexImp0::createPseudoTypesIterator() {
  notAvailable("batch indexing", __LINE__);
}

void DvorexImp0::saveLang(eLang) { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveDocument(IDocumentProcessorItem&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveDocuments(int*, int*) { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveTypes() { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveType(IDvmType&) { notAvailable("saving results", __LINE__); }
int DvorexImp0::saveIndexedDocument(const IDvmDocument&) {
  notAvailable("saving results", __LINE__);
}
void DvorexImp0::saveConcepts() { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveTerm(DvmConcept&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveLeadTerm(DvmConcept&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveRelations() { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveRelation(DvmIndexedRelation&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::savePseudoTerm(DvmConcept&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::savePseudoTerms() { notAvailable("saving results", __LINE__); }
void DvorexImp0::savePseudoType(DvmPseudoType&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::savePseudoTypes() { notAvailable("saving results", __LINE__); }
void DvorexImp0::saveSummary(std::vector<int>&) { notAvailable("saving results", __LINE__); }
void DvorexImp0::finaliseRepository(int, int*, int*) { notAvailable("saving results", __LINE__); }

void DvorexImp0::clearExtraction() { notAvailable("extraction", __LINE__); }
void DvorexImp0::clearGrouping() {
  guarded(__LINE__, [&] { getDvmDico().clearGrouping(); });
}
void DvorexImp0::clearIndex() { notAvailable("batch indexing", __LINE__); }
void DvorexImp0::postProcessConcepts() { notAvailable("extraction", __LINE__); }
void DvorexImp0::postProcessRelations() { notAvailable("batch indexing", __LINE__); }

}  // namespace PEMB

/*
 * Implements the extractor's top-level engine object, DvorexImp0, on top of a project, a
 * dictionary built on that project, and index, grouping and extract components built on the
 * dictionary. Each component comes from a DvorexComponents instance on first use and is released
 * in the destructor. Almost every public method runs inside `guarded`, so any other exception
 * leaves as a CException carrying this file's name and the calling line. Work usually flows from
 * directory and resource setup on the project, through corpus intake and preprocessing in the
 * project's document processor, to extraction, typing, grouping and indexing, and ends with saving
 * results. Many steps read the project's resource first, so one must be set before them. Saving
 * goes through savingRepository, which turns each save into a no-op when the resource does not
 * keep results in a repository.
 */
#include "Extractor/src/dvorexApi/DvorexImp0.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "Extractor/src/dvmDocumentProcessor/ConverterGuard.h"
#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmExtractComponent/IDvmType.h"
#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmGroupingComponent/IDvmGrouping.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "common/DvorexProgressMsg.h"
#include "common/FileUtil.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

// Source name stored in every CException raised here, next to the line number the caller passes
// in.
const char kDvorexSourceFile[] = "../Extractor/src/dvorexApi/DvorexImp0";

// Runs one operation so that only PEMB::CException leaves it.
template <class Body>
auto guarded(int line, Body&& body) -> decltype(body()) {
  // The return type follows body(), so void bodies and value bodies share this wrapper. The catch
  // order matters: CException is rethrown untouched, and bad_alloc must come before std::exception
  // because it derives from it and would otherwise be reported as 1003.
  try {
    return body();
  } catch (const CException&) {
    throw;
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported with code 1 and the common message text for that code.
    throw CException(1, _PEMBCommonErrorMsg[1], kDvorexSourceFile, line);
  } catch (const std::exception& e) {
    // Any other standard exception keeps its what() text after the message for code 1003.
    throw CException(1003, messageText(1003) + ": " + e.what(), kDvorexSourceFile, line);
  } catch (...) {
    // Exceptions of unknown type carry no detail beyond the code and the line.
    throw CException(1003, messageText(1003), kDvorexSourceFile, line);
  }
}

}  // namespace

IDvorex* DvorexFactory::createDvorex(ICallback& callback, int) {
  // The int argument is ignored. Building inside guarded turns a failed new into a CException with
  // code 1; the caller owns the returned object.
  return guarded(__LINE__, [&] { return new DvorexImp0(callback); });
}

std::string IDvorex::langIdToString(int language) { return getLanguageNameFromId(language); }

DvorexImp0::~DvorexImp0() {
  // The driver, grouping and index components work on the dictionary, the
  // dictionary on the project: they go in that order.
  components_.release(extract_);
  // A getter that never ran leaves its pointer null; the release functions below delete it, and
  // deleting null does nothing.
  components_.release(grouping_);
  components_.release(index_);
  components_.release(dictionary_);
  components_.release(project_);
}

// ------------------------------------------------------------ components

IDvmProject* DvorexComponents::makeProject(ICallback& callback) {
  // Passes 0 as the second argument, as the index, grouping and extract factories below do.
  return DvmProjectFactory::createDvmProject(callback, 0);
}

// Built with plain new, which matches the plain delete in release(DvmDico*).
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

// Each release deletes what the matching make call returned.
void DvorexComponents::release(DvmExtractImp0* extract) { delete extract; }
void DvorexComponents::release(IDvmGrouping* grouping) { delete grouping; }
void DvorexComponents::release(DvmIndexImp0* index) { delete index; }
void DvorexComponents::release(DvmDico* dictionary) { delete dictionary; }
void DvorexComponents::release(IDvmProject* project) { delete project; }

DvorexComponents& DvorexImp0::defaultComponents() {
  // One function-local instance shared by every caller, built on the first call; C++11 makes that
  // first initialisation thread-safe.
  static DvorexComponents components;
  return components;
}

IDvmProject& DvorexImp0::getDvmProject() {
  // Lazy creation: if the factory throws, project_ stays null and the next call tries again. Every
  // other getter reaches the project through here.
  if (project_ == nullptr) project_ = components_.makeProject(callback_);
  return *project_;
}

DvmDico& DvorexImp0::getDvmDico() {
  // Asking for the dictionary first builds the project it depends on, so getDvmExtract on a new
  // object creates project, dictionary and extract in that order.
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
  // The directory setters and getters only forward, but any of them is enough to create the
  // project.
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
  // The resource setters also only forward; methods that read the resource afterwards depend on
  // one of them having run.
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
  // The address of the lazily built project; it stays owned by this object and is deleted with it.
  return guarded(__LINE__, [&] { return &getDvmProject(); });
}

// ------------------------------------------------------------ repositories

void DvorexImp0::setInputRepositoryWithXML(std::string& path) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXML(path); });
}

void DvorexImp0::setInputRepositoryWithXML(VORNML& document) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXML(document); });
}

// The text is taken by value and passed on as it is.
void DvorexImp0::setInputRepositoryWithXMLBuffer(std::wstring text) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepositoryWithXMLBuffer(text); });
}

void DvorexImp0::setInputRepository(std::string& path) {
  guarded(__LINE__, [&] { getDvmProject().setInputRepository(path); });
}

void DvorexImp0::setOutputRepository(std::string& path) {
  guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    // Reads the resource straight away, so a resource must be set first. When results are kept in
    // a repository the path names that repository, otherwise only an output directory.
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
    // Without repository saving there is no output repository to index, so nothing is done.
    if (project.getResource()->getSaveResultInRepository()) {
      project.createIndexesOutputRepository();
    }
  });
}

void DvorexImp0::closeRepository() {
  guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    // Closing follows the same rule, so this call is harmless when results are not kept in a
    // repository.
    if (project.getResource()->getSaveResultInRepository()) project.closeOutputRepository();
  });
}

// ------------------------------------------------------------ corpus

int DvorexImp0::addDocumentFile(std::string& path) {
  return guarded(__LINE__, [&] {
    // Returns the processor's result for the added path; the meta-file variant below differs only
    // in the corpus type and in passing its count n through.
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
  // Building the index here also builds the project and dictionary it needs.
  return guarded(__LINE__, [&] { return getDvmIndex().createDocumentIterator(); });
}

int DvorexImp0::loadTerms(int first, int second) {
  return guarded(__LINE__, [&] {
    getDvmProject().getResource();  // 1211 without resource
    // The result of load is ignored; on success the method returns 0.
    getDvmIndex().load(first, second);
    return 0;
  });
}

// ------------------------------------------------------------ corpus intake

namespace {

[[noreturn]] void cancelled(int line) {
  // Cancellation is a CException with code 0, so guarded rethrows it unchanged to the caller.
  throw CException(0, _PEMBCommonErrorMsg[0], kDvorexSourceFile, line);
}

// The language of the first document of a corpus that `addCorpus` puts in a
// processor of its own; -1 when there is none or it is skipped.
template <class AddCorpus>
int firstDocumentLanguage(IDvmResource* resource, AddCorpus&& addCorpus) {
  // A processor of its own keeps the project's corpus untouched; the processor, iterator and item
  // are all freed when the function returns, on the -1 paths too.
  std::unique_ptr<IDocumentProcessor> processor(
      DocumentProcessorFactory::createDocumentProcessor());
  addCorpus(*processor);
  std::unique_ptr<IDocumentProcessorItemIterator> documents(
      processor->getDocuments(resource, 0, false, LANG_ALL));
  std::unique_ptr<IDocumentProcessorItem> item(processor->createDocumentProcessorItem());
  // An empty corpus has no first document, hence no language.
  if (!documents->hasMore()) return -1;
  documents->next(*item);
  return item->isSkipped() ? -1 : item->getLanguage();
}

// How a skipped document is named in its warning: a ".db" record by the start
// of its unfiltered text, anything else by its path and extraction id.
std::string skippedDocumentName(IDocumentProcessorItem& item) {
  // A missing path is treated as an empty one.
  const char* path = item.getPath() != nullptr ? item.getPath() : "";
  if (std::strcmp(getExtension(path), "db") == 0) {
    const char* original = item.getOriginalText();
    std::string text = original != nullptr ? original : "";
    // A 250-character text keeps its first 100 characters plus "...", so the name is 105
    // characters with the brackets.
    if (text.size() > 100) text = text.substr(0, 100) + "...";
    return "[" + text + "]";
  }
  std::string name = path;
  const char* extractId = item.getExtractId();
  // For path "a/b.txt" with extraction id "7" the name is "a/b.txt[7]"; a null or empty id leaves
  // the bare path.
  if (extractId != nullptr && *extractId != '\0') name += std::string("[") + extractId + "]";
  return name;
}

}  // namespace

int DvorexImp0::identifyLanguages(std::string& path) {
  return guarded(__LINE__, [&] {
    return firstDocumentLanguage(getDvmProject().getResource(), [&](IDocumentProcessor& processor) {
      // The third argument is false here, where addDocumentFile passes true.
      processor.addCorpusPath(path.c_str(), CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0);
    });
  });
}

int DvorexImp0::identifyBufferLanguages(const std::string& text) {
  // The text is one document, as a record is (addDocumentBuffer).
  return guarded(__LINE__, [&] {
    return firstDocumentLanguage(getDvmProject().getResource(), [&](IDocumentProcessor& processor) {
      processor.addCorpusString(text.c_str(), true, false);
    });
  });
}

int DvorexImp0::addDocumentXtrRepository(std::string& path) {
  return guarded(__LINE__, [&] {
    return getDvmProject().getDocumentProcessor()->addCorpusPath(path.c_str(),
                                                                 CORPUS_TYPE_REPOSITORY, true, 0);
  });
}

int DvorexImp0::preprocessDocuments() {
  return guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    IDvmResource* resource = project.getResource();
    ICallback& callback = project.getProcessCallback();
    // Cancellation is checked once before any work is done.
    if (callback.isCancelRequested()) cancelled(__LINE__);
    const int language = callback.language;
    // Reports step 1 at 0 percent before the first document is read.
    callback.reportMessage(makeDvorexStepMessage(1, 0, language));

    IDocumentProcessor* processor = project.getDocumentProcessor();
    const uint64_t size = processor->getCorpusOrigSize();
    const long files = processor->getCorpusOrigNbFiles();
    // Progress is checked every `interval` documents: 250 files gives 2, 5000 gives 50, and fewer
    // than 100 files, zero included, gives 10, so the modulo below never divides by zero.
    const long interval = files >= 100 ? files / 100 : 10;
    // A size of 0 or UINT64_MAX counts as unknown, and progress falls back to file counts.
    const bool sized = size != 0 && size != UINT64_MAX;

    long kept = 0;
    long skipped = 0;
    {
      // Released on every way out of the loop, cancellation included.
      ConverterGuard converter;
      converter.initialise();
      std::unique_ptr<IDocumentProcessorItemIterator> documents(
          processor->getDocuments(resource, 0, false, LANG_ALL));
      std::unique_ptr<IDocumentProcessorItem> item(processor->createDocumentProcessorItem());
      long read = 0;
      uint64_t bytes = 0;
      int percentage = 0;
      while (documents->hasMore()) {
        ++read;
        documents->next(*item);
        const long original = item->getOriginalSize();
        // Documents reporting a size of zero or less add nothing to the byte total.
        if (original > 0) bytes += static_cast<uint64_t>(original);
        if (read % interval == 0) {
          // With neither a size nor a file count there is nothing to divide
          // by: the share stays 0 until the final 100.
          int now = percentage;
          if (sized) {
            // With 3000 bytes read out of 12000, the share is 25.
            now = static_cast<int>(static_cast<double>(bytes) / static_cast<double>(size) * 100);
          } else if (files > 0) {
            // With 50 of 200 files read, the share is 25.
            now = static_cast<int>(static_cast<double>(read) / static_cast<double>(files) * 100);
          }
          // A message goes out only when the whole percentage changes, not at every interval.
          if (now != percentage) {
            percentage = now;
            callback.reportMessage(makeDvorexStepMessage(1, percentage, language));
          }
          // Inside the loop, cancellation is only noticed on progress intervals.
          if (callback.isCancelRequested()) cancelled(__LINE__);
        }
        if (item->isSkipped()) {
          ++skipped;
          const int code = item->getSkippedErrorCode();
          // Documents skipped with code 1198 are counted but raise no warning.
          if (code != 1198) {
            std::string reason;
            callback.reportMessage(CMessage(1188, CMessage::MSG_WARNING,
                                            "Skipped document: " + skippedDocumentName(*item) +
                                                "- " + getFilteredErrorCodeToString(code, reason),
                                            "windows-1252"));
          }
        } else {
          ++kept;
        }
      }
    }
    // Runs after the block above has closed, so the converter is already released.
    callback.reportMessage(CMessage(1190, CMessage::MSG_INFORMATION,
                                    "Preprocessing results: " + std::to_string(kept) +
                                        " documents kept - " + std::to_string(skipped) +
                                        " documents skipped",
                                    "windows-1252"));
    callback.reportMessage(makeDvorexStepMessage(1, 100, language));
    if (callback.isCancelRequested()) cancelled(__LINE__);
    // The number of kept documents, narrowed to int.
    return static_cast<int>(kept);
  });
}

IDocumentProcessorItemIterator* DvorexImp0::getProcessedDocuments() {
  return guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    IDvmResource* resource = project.getResource();
    // Passes 1 as the second argument where preprocessDocuments and firstDocumentLanguage pass 0;
    // the caller owns the iterator, as saveDocuments shows.
    return project.getDocumentProcessor()->getDocuments(resource, 1, false, LANG_ALL);
  });
}

IDocumentProcessorItem* DvorexImp0::createDocumentProcessorItem() {
  return guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    project.getResource();  // 1211 without resource
    return project.getDocumentProcessor()->createDocumentProcessorItem();
  });
}

// ------------------------------------------------------------ extraction

namespace {

// One extraction of the project's preprocessed corpus.
int extractCorpus(DvmExtractImp0& extract) {
  // Initialises the extractor, then extracts from the repository corpus type with an empty corpus
  // string; the result is the extractor's own.
  extract.initialise();
  std::string corpus;
  return extract.extract(corpus, EXTRACT_CORPUS_REPOSITORY);
}

}  // namespace

void DvorexImp0::switchLanguage(eLang language) {
  IDvmProject& project = getDvmProject();
  // The language is changed between uninitialize and initialize, so the project is brought up
  // again under the new language. This method is not guarded itself; its callers here run inside
  // guarded.
  project.uninitialize();
  project.getResource()->setLanguage(language);
  project.initialize();
}

void DvorexImp0::moveToMostDetectedLanguage() {
  IDvmProject& project = getDvmProject();
  // Not guarded itself; the callers here run it from within guarded code.
  const eLang most = project.getDocumentProcessor()->getMostDetectedLanguage();
  // A corpus with no detected language names none to move to.
  if (most != LANG_ALL && project.getResource()->getLanguage() != most) switchLanguage(most);
}

void DvorexImp0::copyConceptsToTreeContainer() {
  guarded(__LINE__, [&] { getDvmExtract().copyConceptsToTreeContainer(); });
}

int DvorexImp0::extractDocuments() {
  return guarded(__LINE__, [&] {
    // A user language of 0 takes the multilingual path, which preprocesses the corpus and extracts
    // once for each detected language.
    if (getDvmProject().getResource()->getUserLanguage() == 0) return performMultilangExtraction();
    return extractCorpus(getDvmExtract());
  });
}

int DvorexImp0::performMultilangExtraction() {
  IDvmProject& project = getDvmProject();
  project.getResource();  // 1211 without resource
  // This nested call has its own guard; a CException from it passes through the outer guard
  // unchanged.
  preprocessDocuments();
  IDocumentProcessor* processor = project.getDocumentProcessor();
  processor->setLangIdentifier(nullptr);
  int result = 0;
  {
    std::unique_ptr<DocumentProcessorDetectedLanguageIterator> languages(
        processor->getDetectedLanguages());
    // Each detected language gets its own switch and extraction; only the last result is kept, and
    // 0 is returned when no language was detected.
    while (languages->hasMore()) {
      switchLanguage(languages->next().language);
      result = extractCorpus(getDvmExtract());
    }
  }
  // Afterwards the project is left on the language detected most often.
  moveToMostDetectedLanguage();
  return result;
}

int DvorexImp0::extractFile(std::string& path, bool flag) {
  return guarded(__LINE__, [&] {
    // Goes through the extractor's dictionary rather than the extractor, with false as the last
    // argument.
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
IDvmTypeIterator* DvorexImp0::createTypeIterator() {
  // The lambda's return type is spelled out, so guarded returns IDvmTypeIterator* whatever type
  // the typer's call yields.
  return guarded(__LINE__, [&]() -> IDvmTypeIterator* {
    return getDvmProject().getTermTyper(TYPE_LOAD_COMPILED_AND_USER)->createTypeIterator();
  });
}
int DvorexImp0::doTermGrouping() {
  // The grouping yields no value; no caller reads this one.
  return guarded(__LINE__, [&] {
    getDvmGrouping().doTermGrouping();
    return 0;
  });
}
IDvmConceptIterator* DvorexImp0::createConceptIterator(bool includeSuppressed) {
  // saveConcepts passes true here, so suppressed concepts are saved too.
  return guarded(__LINE__, [&] { return getDvmDico().createConceptIterator(includeSuppressed); });
}

void DvorexImp0::clearExtraction() {
  guarded(__LINE__, [&] { getDvmDico().clear(); });
}
void DvorexImp0::clearGrouping() {
  guarded(__LINE__, [&] { getDvmDico().clearGrouping(); });
}
void DvorexImp0::postProcessConcepts() {
  guarded(__LINE__, [&] {
    getDvmProject().getResource();  // 1211 without resource
    getDvmDico().postProcessConcepts();
  });
}

// ------------------------------------------------------------ indexing

void DvorexImp0::initialiseIndexer(bool) {
  // Fetching the index first makes sure it exists before the dictionary is walked.
  DvmIndexImp0& index = getDvmIndex();
  {
    // Indexing counts the indexed and forced terms again from zero.
    std::unique_ptr<IDvmConceptIterator> terms(getDvmDico().createIndexedAndForcedTermIterator());
    while (terms->hasMore()) terms->next()->setXtrCounter(0);
  }
  // Multilingual runs index under the language detected most often, as extraction ended.
  if (getDvmProject().getResource()->getUserLanguage() == 0) moveToMostDetectedLanguage();
  // Initialisation runs last, after the counters are zeroed and the language is set.
  index.initialise();
}

int DvorexImp0::checkTLARules() {
  // Turns the index's boolean into 1 or 0.
  return guarded(__LINE__, [&] { return getDvmIndex().checkTLARules() ? 1 : 0; });
}
int DvorexImp0::indexDocuments(bool flag) {
  return guarded(__LINE__, [&] {
    // One-parse resources skip indexing altogether and report 0.
    if (getDvmProject().getResource()->isOneParseSolution()) return 0;
    initialiseIndexer(false);
    // The index's result is narrowed to int.
    return static_cast<int>(getDvmIndex().index(callback_, flag));
  });
}
int DvorexImp0::indexFile(std::string& path, bool first, bool second) {
  return guarded(__LINE__, [&] {
    return getDvmIndex().addFile(path, EXTRACT_CORPUS_DIRECTORY_OR_FILE, first, second);
  });
}
int DvorexImp0::indexMetaFile(std::string& path, bool first, bool second) {
  return guarded(__LINE__, [&] {
    return getDvmIndex().addFile(path, EXTRACT_CORPUS_FILE_LIST, first, second);
  });
}
int DvorexImp0::indexBuffer(const std::string& text, bool first, bool second, bool third) {
  return guarded(__LINE__, [&] { return getDvmIndex().addBuffer(text, first, second, third); });
}
IDvmDocumentIterator* DvorexImp0::createDocumentIterator() {
  return guarded(__LINE__, [&] { return getDvmExtract().createDocumentIterator(); });
}
IDvmConceptIterator* DvorexImp0::createLeadTermIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createLeadTermIterator(); });
}
IDvmConceptIterator* DvorexImp0::createLeadTermReverseOrderIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createLeadTermReverseOrderIterator(); });
}
IDvmIndexedRelationsIterator* DvorexImp0::createIndexedRelationsIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createIndexedRelationsIterator(); });
}
IDvmPseudoTermsIterator* DvorexImp0::createPseudoTermsIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createPseudoTermsIterator(); });
}
IDvmPseudoTypesIterator* DvorexImp0::createPseudoTypesIterator() {
  return guarded(__LINE__, [&] { return getDvmIndex().createPseudoTypesIterator(); });
}
void DvorexImp0::clearIndex() {
  guarded(__LINE__, [&] { getDvmDico().clearIndex(); });
}
void DvorexImp0::postProcessRelations() {
  guarded(__LINE__, [&] { getDvmDico().postProcessRelations(); });
}

// ------------------------------------------------------------ saving results

IDvmRepository* DvorexImp0::savingRepository(int line) {
  IDvmProject& project = getDvmProject();
  // Null means saving is off, and every saveToRepository call then does nothing.
  if (!project.getResource()->getSaveResultInRepository()) return nullptr;
  IDvmRepository* repository = project.getOutputRepository();
  // Saving is on but no output repository exists, so setOutputRepository has to run before any
  // save.
  if (repository == nullptr) {
    throw CException(1217, "Output Repository used whithout been initialized", kDvorexSourceFile,
                     line);
  }
  return repository;
}

// The caller's line is used both for the guard and for the exception raised when the repository is
// missing.
template <class Save>
void DvorexImp0::saveToRepository(int line, Save&& save) {
  guarded(line, [&] {
    if (IDvmRepository* repository = savingRepository(line)) save(*repository);
  });
}

void DvorexImp0::saveLang(eLang language) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveLang(language); });
}
void DvorexImp0::saveDocument(IDocumentProcessorItem& item) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveDocument(item); });
}
void DvorexImp0::saveType(IDvmType& type) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveType(type); });
}
void DvorexImp0::saveTerm(DvmConcept& concept) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveTerm(concept); });
}
void DvorexImp0::saveLeadTerm(DvmConcept& concept) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveLeadTerm(concept); });
}
void DvorexImp0::saveRelation(DvmIndexedRelation& relation) {
  saveToRepository(__LINE__,
                   [&](IDvmRepository& repository) { repository.saveRelation(relation); });
}
void DvorexImp0::savePseudoTerm(DvmConcept& concept) {
  saveToRepository(__LINE__,
                   [&](IDvmRepository& repository) { repository.savePseudoTerm(concept); });
}
void DvorexImp0::savePseudoType(DvmPseudoType& type) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.savePseudoType(type); });
}
void DvorexImp0::saveSummary(std::vector<int>& summary) {
  saveToRepository(__LINE__, [&](IDvmRepository& repository) { repository.saveSummary(summary); });
}

int DvorexImp0::saveIndexedDocument(const IDvmDocument& document) {
  return guarded(__LINE__, [&] {
    IDvmProject& project = getDvmProject();
    IDvmResource* resource = project.getResource();
    // Without repository saving nothing is written and the result is 0.
    if (!resource->getSaveResultInRepository()) return 0;
    if (resource->getSaveMatchInRepository()) {
      // With match saving the repository writes the document and its result is returned.
      return savingRepository(__LINE__)->saveIndexedDocument(document);
    }
    // Otherwise only the term frequencies are added up: terms with frequencies 2, 3 and 1 give 6.
    int frequencies = 0;
    std::unique_ptr<IDvmDocumentTermIterator> terms(document.createDocumentTermIterator(false));
    while (terms->hasMore()) frequencies += terms->next()->getTermFreq();
    return frequencies;
  });
}

void DvorexImp0::saveConcepts() {
  guarded(__LINE__, [&] {
    std::unique_ptr<IDvmConceptIterator> concepts(createConceptIterator(true));
    while (concepts->hasMore()) {
      // Each concept is saved both as a term and as a lead term; each save checks the resource
      // again.
      DvmConcept* concept = concepts->next();
      saveTerm(*concept);
      saveLeadTerm(*concept);
    }
  });
}
void DvorexImp0::saveRelations() {
  guarded(__LINE__, [&] {
    std::unique_ptr<IDvmIndexedRelationsIterator> relations(createIndexedRelationsIterator());
    while (relations->hasMore()) saveRelation(*relations->next());
  });
}
void DvorexImp0::savePseudoTerms() {
  guarded(__LINE__, [&] {
    std::unique_ptr<IDvmPseudoTermsIterator> terms(createPseudoTermsIterator());
    while (terms->hasMore()) savePseudoTerm(*terms->next());
  });
}
void DvorexImp0::savePseudoTypes() {
  guarded(__LINE__, [&] {
    std::unique_ptr<IDvmPseudoTypesIterator> types(createPseudoTypesIterator());
    while (types->hasMore()) savePseudoType(*types->next());
  });
}
void DvorexImp0::saveTypes() {
  guarded(__LINE__, [&] {
    std::unique_ptr<IDvmTypeIterator> types(createTypeIterator());
    while (types->hasMore()) saveType(*types->next());
  });
}
void DvorexImp0::saveDocuments(int* skipped, int* total) {
  guarded(__LINE__, [&] {
    // A caller that keeps no counter gives null: count into a scratch one.
    int unusedSkipped = 0;
    int unusedTotal = 0;
    // The counters are added to, never reset, so a caller must start them at the values it wants.
    if (skipped == nullptr) skipped = &unusedSkipped;
    if (total == nullptr) total = &unusedTotal;
    std::unique_ptr<IDocumentProcessorItemIterator> documents(getProcessedDocuments());
    std::unique_ptr<IDocumentProcessorItem> item(createDocumentProcessorItem());
    while (documents->hasMore()) {
      ++*total;
      documents->next(*item);
      // Skipped documents are counted and still saved like the others.
      if (item->isSkipped()) ++*skipped;
      saveDocument(*item);
    }
  });
}

void DvorexImp0::updateMatchTableFromRepository() {
  guarded(__LINE__, [&] {
    IDvmResource* resource = getDvmProject().getResource();
    // Nothing is updated when saving is off or the resource asks for a minimal model.
    if (!resource->getSaveResultInRepository() || resource->getCreateMinimalModel()) return;
    savingRepository(__LINE__)->updateMatchTableFromRepository();
  });
}

void DvorexImp0::finaliseRepository(int n, int* skipped, int* total) {
  guarded(__LINE__, [&] {
    int unusedSkipped = 0;
    int unusedTotal = 0;
    if (skipped == nullptr) skipped = &unusedSkipped;
    if (total == nullptr) total = &unusedTotal;
    // Reads the resource straight away, so one must be set before finalising.
    IDvmResource* resource = getResource();
    saveLang(resource->getUserLanguage());
    // Documents are saved first because this call fills the counts the summary uses below.
    saveDocuments(skipped, total);
    saveConcepts();
    saveRelations();
    // Relations are post-processed only for one-parse resources or Japanese, after they have been
    // saved.
    if (resource->isOneParseSolution() || resource->getLanguage() == LANG_JAPANESE) {
      postProcessRelations();
    }
    savePseudoTypes();
    savePseudoTerms();
    // With 10 documents, 2 of them skipped and n equal to 5, the summary is {10, 2, 5}.
    std::vector<int> summary{*total, *skipped, n};
    saveSummary(summary);
    saveTypes();
    // Repository indexes are built after all the rows are written, and the match table is updated
    // last.
    createIndexesOutputRepository();
    updateMatchTableFromRepository();
  });
}

}  // namespace PEMB

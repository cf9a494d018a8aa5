// PEMB::IDocumentProcessor: the engine's corpus reader.
//
// Callers fill it with corpus inputs (directories, file lists, lists of
// document ids and paths, web addresses, stored results, text strings), then
// walk the corpus in passes: each pass hands out one document item per
// document, read, cut, converted and cleaned, or marked with a skip code.
// The first pass records the items when asked to keep them; later passes
// walk the recorded items.
//
// Ownership: the caller of the factory owns the processor. Every iterator
// and item an operation returns is new and the caller deletes it, except the
// map of structured-text terms, which the processor owns. The callback and
// the resource are the caller's and outlive the processor.
//
// Calling order: init, optional set-up, corpus inputs, then passes
// (getDocuments, then hasMore/next until hasMore is false); cleanDocuments
// before another corpus.
//
// Thread-safety: none; a processor is used by one thread at a time.
//
// Errors: PEMB::CException of the converter and the resource pass unchanged;
// an input that cannot be used gives a negative result or an item with a
// skip code.
#ifndef PEMB_EXTRACTOR_IDOCUMENTPROCESSOR_H_
#define PEMB_EXTRACTOR_IDOCUMENTPROCESSOR_H_

#include <cstdint>
#include <map>
#include <string>

#include "common/Export.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class IDvmResource;
class IDocumentProcessorItem;
class IDocumentProcessorItemIterator;
class IDocumentProcessorTextIterator;
class DocumentProcessorDetectedLanguageIterator;
struct structTermInfo;

// Kind of a corpus path.
enum CORPUS_TYPE : int {
  CORPUS_TYPE_PATH = 0,  // a directory or file, or a web address
  CORPUS_TYPE_FILE_LIST = 1,
  CORPUS_TYPE_NONE = 2,
  CORPUS_TYPE_REPOSITORY = 3,
};

class PEMB_EXPORT IDocumentProcessor {
 public:
  virtual ~IDocumentProcessor() {}

  // Keeps the callback; the bool is not used. Returns 0.
  virtual int init(ICallback* callback, bool unused) = 0;
  // Whether the processor records every document item it hands out.
  virtual void setKeepDocItems(bool keep) = 0;
  // Working directory of web fetches.
  virtual void setRootDir(const char* dir) = 0;
  // Keeps the flag and, when `dir` is not null, the directory, then makes
  // that directory; 0, or -1 when it cannot be made.
  virtual int setSaveFilteringInFile(bool save, const char* dir) = 0;
  virtual void setLangIdentifier(void* identifier) = 0;

  // ------------------------------------------------------------ corpus inputs
  // With `append` false the corpus is forgotten first. -1 for a null or
  // empty path.
  virtual int addCorpusPath(const char* path, CORPUS_TYPE kind, bool append, int nbDocs) = 0;
  virtual int addCorpusString(const char* text, bool append, bool alreadyClean) = 0;
  // One document of a stored result repository; the third int is not used.
  virtual void addProcessedDocument(const char* path, int docId, int unused, int offset, int length,
                                    const char* filteredPath, eLang language, int encoding,
                                    int skipCode) = 0;
  // Forgets the corpus.
  virtual void cleanDocuments() = 0;

  // ------------------------------------------------------------ corpus figures
  virtual uint64_t getCorpusOrigSize() = 0;
  virtual long getCorpusOrigNbFiles() = 0;
  // The count given with the last file list, else 2147483647 (unknown).
  virtual long getCorpusNbDocs() = 0;
  // Owned by the processor.
  virtual std::map<std::string, structTermInfo>& getStrucExtractedTerms() = 0;

  // ------------------------------------------------------------ passes
  // Sets the processor up from the resource (null: without one), starts a
  // pass and returns a new iterator over it. Phases: 0 preprocessing
  // (without cleaning), 1 extraction, 2 indexing.
  virtual IDocumentProcessorItemIterator* getDocuments(IDvmResource* resource, int phase,
                                                       bool clean, eLang language) = 0;
  virtual IDocumentProcessorTextIterator* getTextIterator(IDvmResource* resource, bool cdata,
                                                          int maxKBytes) = 0;
  virtual DocumentProcessorDetectedLanguageIterator* getDetectedLanguages() = 0;
  // The language with the most documents; 0 when none was counted.
  virtual eLang getMostDetectedLanguage() = 0;
  virtual IDocumentProcessorItem* createDocumentProcessorItem() = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDOCUMENTPROCESSOR_H_

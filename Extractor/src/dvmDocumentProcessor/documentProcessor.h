// PEMB::IDocumentProcessor: the engine's corpus reader.
//
// Callers give it a corpus (directories, single files, file lists, lists of
// document ids and paths, web addresses, stored documents, text strings),
// then ask for passes over it. The first pass walks the inputs, converts
// each file to text, cuts each input's text into documents (the text
// chunker), screens out what must not be read (a skip code on the item) and,
// unless told otherwise, records one item per document; every later pass
// walks the recorded items and rebuilds each document's clean text from its
// input (text cleanser, then text controller). Every document, skipped or
// not, is handed out exactly once per pass, skipped ones with their code and
// without text; document ids keep growing across passes and corpora, so no id
// is handed out twice.
//
// Calling order: init, optional set-up calls, corpus inputs, then passes
// (getDocuments, then hasMore/next until hasMore is false); cleanDocuments
// (or a non-appending input) before another corpus. Java conversions need
// the converter initialised on the calling thread (DocDistiller).
//
// Ownership: the caller owns the processor, and every iterator and item it
// returns; iterators borrow the processor and must be deleted before it. The
// callback, resource and language identifier are borrowed and must outlive
// the calls that use them. The text an item returned by `next` points to is
// valid until the following `next` unless the item keeps a copy
// (createDocumentProcessorItem gives one that does).
//
// Thread-safety: one thread at a time per processor; separate processors are
// independent (each keeps its own converted text).
//
// Errors: corpus inputs answer -1 (and a message through the callback where
// the input names it); nothing else is reported by result. A pass never
// stops on a bad document: it gets a skip code. Unexpected exceptions inside
// `next` are caught, printed on standard output and give skip code 1210.
// Cancellation is the callers' (ParseProgress).
#ifndef PEMB_EXTRACTOR_DOCUMENTPROCESSOR_H_
#define PEMB_EXTRACTOR_DOCUMENTPROCESSOR_H_

#include <cstdint>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class ICallback;
class IDvmResource;
class LanguageIdentifier;

enum CORPUS_TYPE : int {
  CORPUS_TYPE_DIRECTORY_OR_FILE = 0,  // or a web address
  CORPUS_TYPE_FILE_LIST = 1,
  CORPUS_TYPE_NONE = 2,
  CORPUS_TYPE_REPOSITORY = 3,
};

class IDocumentProcessorItemIterator {
 public:
  virtual ~IDocumentProcessorItemIterator() {}
  virtual bool hasMore() = 0;
  // Fills `item` with the next document and returns it.
  virtual IDocumentProcessorItem& next(IDocumentProcessorItem& item) = 0;
};

class IDocumentProcessorTextIterator {
 public:
  virtual ~IDocumentProcessorTextIterator() {}
  virtual bool hasMore() = 0;
  // The next document's id, and in `text` its CDATA section (see
  // getTextIterator).
  virtual void next(int& docId, std::string& text) = 0;
};

struct DocumentProcessorDetectedLanguage {
  eLang language = LANG_ALL;
  int numberOfDocuments = 0;
};

// Languages with at least one document, in language order.
class DocumentProcessorDetectedLanguageIterator {
 public:
  explicit DocumentProcessorDetectedLanguageIterator(const int (&counts)[13]);
  bool hasMore();
  // Owned by the iterator; changes with each next().
  DocumentProcessorDetectedLanguage& next();

 private:
  int counts_[13];
  int position_ = 0;
  DocumentProcessorDetectedLanguage current_;
};

class IDocumentProcessor {
 public:
  virtual ~IDocumentProcessor() {}

  // Keeps the callback; 0.
  virtual int init(ICallback* callback, bool unused) = 0;
  // Whether the first pass records items for later passes (default true).
  virtual void setKeepDocItems(bool keep) = 0;
  // Working directory of web fetches.
  virtual void setRootDir(const std::string& directory) = 0;
  // Keeps the flag and creates the directory (mode 0755, parents too): 0, or
  // -1 when it cannot be made or is absolute or climbs with "..".
  virtual int setSaveFilteringInFile(bool save, const char* directory) = 0;
  // With an identifier the language of the preprocessing pass is 0 (all).
  virtual void setLangIdentifier(LanguageIdentifier* identifier) = 0;

  // A directory (walked), a file, a web address ("http://"), a file list or
  // a stored result repository. -1 for an empty path or an unreadable list.
  virtual int addCorpusPath(const char* path, CORPUS_TYPE kind, bool append, int nbDocs) = 0;
  // One text, always one text input (its content never selects files).
  virtual int addCorpusString(const char* text, bool append, bool alreadyClean) = 0;
  // A document whose first pass was made earlier.
  virtual void addProcessedDocument(const char* path, int docId, int unused, int offset, int length,
                                    const char* filteredPath, eLang language, int encoding,
                                    int skipCode) = 0;
  // Forgets the corpus; document ids keep growing.
  virtual void cleanDocuments() = 0;

  virtual uint64_t getCorpusOrigSize() = 0;
  virtual long getCorpusOrigNbFiles() = 0;
  // The count given with the last file list; 2147483647 when unknown.
  virtual long getCorpusNbDocs() = 0;
  virtual const UStruc::ItemMap& getStrucExtractedTerms() = 0;

  // Sets the processor up from the resource (may be null) and starts a pass:
  // phase 0 preprocessing (filters on), 1 extraction, 2 indexing; `clean`
  // asks for clean texts; `language` 0 delivers every language.
  virtual IDocumentProcessorItemIterator* getDocuments(IDvmResource* resource, int phase,
                                                       bool clean, eLang language) = 0;
  // A cleaning phase-2 pass whose texts come as "<![CDATA[...]]>" sections
  // of UTF-8 text cut at maxKBytes (0: no text, only the empty section).
  virtual IDocumentProcessorTextIterator* getTextIterator(IDvmResource* resource, bool cdata,
                                                          int maxKBytes) = 0;
  virtual DocumentProcessorDetectedLanguageIterator* getDetectedLanguages() = 0;
  // The language with most documents; the lowest on a tie; 0 when none.
  virtual eLang getMostDetectedLanguage() = 0;
  // An item that keeps copies of what it is given.
  virtual IDocumentProcessorItem* createDocumentProcessorItem() = 0;
};

class DocumentProcessorFactory {
 public:
  static IDocumentProcessor* createDocumentProcessor();
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DOCUMENTPROCESSOR_H_

// PEMB::DvmIndexImp0: the indexer of a run. It counts, document by document,
// the concepts that the run's concept dictionary knows (one PEMB::Document
// walk per item, kept per segment), one document at a time for the
// on-demand indexing iterator that scorers pull records from; it loads the
// terms of the input repository, with their lead terms, into the
// dictionary; and it forwards a few dictionary operations for the facade.
// It also indexes the whole corpus in one batch.
//
// Ownership: the caller of the factory deletes the indexer, before the
// dictionary and the project, which the indexer only borrows. It owns its
// progress reporter (step 1906, "INDEXING"), which every iterator it makes
// restarts and ends, and the document and item the last iterator used. The
// caller deletes every iterator it is given, before the indexer.
//
// Thread-safety: none; all work runs on the caller's thread through slot 0.
//
// Errors (PEMB::CException): initialise raises 1305 for a resource of
// language 12 and passes the dictionary's set-up errors on, leaving the
// indexer uninitialised so the next use tries again; indexing passes on the
// walk's errors (code 0 for a cancellation); saveDicoAndSubsFiles raises
// 1124 and 1125 for files it cannot create. The destructor rewrites the
// text-link match output (updatePtnMatcher) and never throws.
#ifndef PEMB_EXTRACTOR_DVMINDEXIMP0_H_
#define PEMB_EXTRACTOR_DVMINDEXIMP0_H_

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "common/Export.h"

namespace PEMB {

class CNonLingEntities;
class Document;
class DocumentProcessorItemUser;
class DvmDico;
class ICallback;
class IDocumentProcessorItem;
class IDvmDocumentIterator;

class PEMB_EXPORT DvmIndexImp0 {
 public:
  explicit DvmIndexImp0(DvmDico& dictionary);
  ~DvmIndexImp0();
  DvmIndexImp0(const DvmIndexImp0&) = delete;
  DvmIndexImp0& operator=(const DvmIndexImp0&) = delete;

  void initialise();
  void uninitialise() {}
  void init(CNonLingEntities*, bool entities, bool) { entities_ = entities; }

  // Indexes the whole corpus on the calling thread, at most as many
  // documents as the corpus counts, with the converter prepared for the
  // loop (and released whatever happens); returns the sum of
  // indexNextDocument's results. The term matcher is case sensitive for
  // language 12 only; the speed setting makes the term container hyphen
  // sensitive. The arguments are not used. An error stops the loop and
  // passes on, with no 100 % message.
  unsigned index(ICallback&, bool);
  // Resets `document` for the item and, unless the item is skipped or of
  // language 12, indexes it (a skipped item only closes its place in the
  // match output). Returns what the output repository took of the segments:
  // 0 unless the resource saves results and matches in the repository.
  int indexNextDocument(int thread, Document& document, IDocumentProcessorItem& item, unsigned long,
                        ICallback&, bool textLinks);
  // The three make the same new on-demand iterator over the run's corpus:
  // each hasMore() reads and indexes the next document when the current one
  // has no segment left; each next() gives one view per segment, one view
  // without segment for a document that has none.
  IDvmDocumentIterator* createDocumentIterator();
  IDvmDocumentIterator* createIndexedDocumentIterator() { return createDocumentIterator(); }
  IDvmDocumentIterator* getDocumentsIterator() { return createDocumentIterator(); }

  // Forwarded to the dictionary.
  int addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, bool flag, bool keepCounters);
  int addBuffer(const std::string& text, bool flag, bool keepCounters, bool last);
  IDvmConceptIterator* createLeadTermIterator();
  IDvmConceptIterator* createLeadTermReverseOrderIterator();
  IDvmIndexedRelationsIterator* createIndexedRelationsIterator();
  IDvmPseudoTermsIterator* createPseudoTermsIterator();
  IDvmPseudoTypesIterator* createPseudoTypesIterator();
  bool checkTLARules();
  void clearIndexedMemory();
  void computeLeadterms(ICallback& callback);

  // Loads the input repository's terms into the dictionary with their
  // counters and lead terms (the repository lists each lead term right
  // before the terms it leads). A term with a grouped count is taken only
  // when its counts reach the minimums, it is forced or its type is 0; a
  // non-index term already present among the index, forced and suppressed
  // concepts is skipped, a new one becomes a forced concept (kind 7). A
  // term whose lead is neither itself nor the current lead is loaded
  // without lead, with a warning through the callback. The reader's error
  // of an unreadable model passes on.
  void load(int minCount, int minGroupedCount);
  // Creates the two files empty (an empty path: none).
  void saveDicoAndSubsFiles(const std::string& dicoFile, const std::string& subsFile);

  void setXmlTemporaryStream(std::ostream* first, std::ostream* second) {
    xmlStreams_[0] = first;
    xmlStreams_[1] = second;
  }
  void setMorvTemporaryStream(std::ostream* first, std::ostream* second) {
    hostStreams_[0] = first;
    hostStreams_[1] = second;
  }
  void setNbExtDatFile(std::FILE* file) { countFile_ = file; }
  bool isDicUpdatedbyPtnMatcher() const { return updatedByTextLinks_; }
  void generateDicodat(const std::string&) {}

  DvmDico& getDictionary() { return dictionary_; }
  ParseProgress& getProgress() { return progress_; }
  // Restarts the progress for a pass over the corpus: the total is the
  // corpus size (unknown when 0), the interval a hundredth of the files
  // from 100 files on, else 10.
  void startProgress(int nbThreads);
  // The document an iterator walks in: the one the last iterator gave back,
  // if any (its buffers keep their room from record to record), else a new
  // one. init() makes either like new for the next item.
  std::unique_ptr<Document> takeDocument();
  // Keeps `document`, emptied, for the next iterator, unless one is kept
  // already.
  void giveBackDocument(std::unique_ptr<Document> document) noexcept;
  // The same for the item an iterator reads documents into: the kept one,
  // cleared to the state of a new item, else a new one.
  std::unique_ptr<DocumentProcessorItemUser> takeItem();
  void giveBackItem(std::unique_ptr<DocumentProcessorItemUser> item) noexcept;

  // Closes the text-link match output and, for its text, trace and
  // two-rendering forms, rewrites each hit's terms and types as their
  // concepts' lead terms and type names; the former file is kept with
  // ".old". Nothing for an empty output mode or with speed optimisation on.
  // Failures are warnings and never lose the output.
  void updatePtnMatcher();

 private:
  DvmDico& dictionary_;
  bool updatedByTextLinks_ = false;
  bool entities_ = true;
  std::ostream* xmlStreams_[2] = {nullptr, nullptr};
  std::ostream* hostStreams_[2] = {nullptr, nullptr};
  std::FILE* countFile_ = nullptr;
  bool initialised_ = false;
  ParseProgress progress_{};
  std::unique_ptr<Document> spareDocument_;
  std::unique_ptr<DocumentProcessorItemUser> spareItem_;
};

class PEMB_EXPORT DvmIndexFactory {
 public:
  // A new indexer over `dictionary`; the int is not used. The caller
  // deletes it.
  static DvmIndexImp0* createDvmIndex(DvmDico& dictionary, int);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMINDEXIMP0_H_

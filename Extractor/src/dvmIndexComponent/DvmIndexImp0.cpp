/*
 * Indexing component built over a DvmDico. index() runs every corpus item through
 * indexNextDocument, which fills a Document. When there is an output repository and both save
 * settings are on, it also saves one view per segment and returns how many were saved. One spare
 * Document and one spare item are kept for the document iterators to borrow and return. load()
 * rebuilds concepts and lead links from the input repository. The destructor refreshes the pattern
 * matcher and swallows its errors.
 */
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/ConverterGuard.h"
#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"
#include "Extractor/src/dvmExtractComponent/IDvmRepository.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexDocumentIterator.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "common/CMessage.h"

namespace PEMB {

namespace {

// Step id attached to every progress message this indexer sends.
constexpr int kIndexingStep = 1906;

// Creates `path` empty; `code` when it cannot be written.
void createEmptyFile(const std::string& path, int code, int line) {
  // An empty path is skipped silently rather than reported.
  if (path.empty()) return;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw CException(code, messageText(code) + ": " + path, __FILE__, line);
  std::fclose(file);
}

}  // namespace

DvmIndexImp0* DvmIndexFactory::createDvmIndex(DvmDico& dictionary, int) {
  return new DvmIndexImp0(dictionary);
}

DvmIndexImp0::DvmIndexImp0(DvmDico& dictionary) : dictionary_(dictionary) {
  progress_.callback = &dictionary.getProject().getProcessCallback();
  progress_.stepId = kIndexingStep;
  // Progress starts with a single thread counter; startProgress replaces this with the real thread
  // count.
  progress_.threadCounters.assign(1, 0);
}

DvmIndexImp0::~DvmIndexImp0() {
  try {
    updatePtnMatcher();
  } catch (...) {
    // A destructor never throws; the match output stays as written.
  }
}

void DvmIndexImp0::initialise() {
  // initialised_ is set before the throw. Later calls therefore skip initialise() and never call
  // dictionary_.initialise() for this language.
  if (dictionary_.getProject().getResource()->getLanguage() == LANG_JAPANESE) {
    // Marked first: the check is not worth repeating at every later use.
    initialised_ = true;
    throw CException(1305, "No Japanese Analyzer available in this environment", __FILE__,
                     __LINE__);
  }
  dictionary_.initialise();
  initialised_ = true;
}

void DvmIndexImp0::startProgress(int nbThreads) {
  IDocumentProcessor* processor = dictionary_.getProject().getDocumentProcessor();
  progress_.startCorpus(processor->getCorpusOrigSize(), processor->getCorpusOrigNbFiles(),
                        nbThreads);
}

// The result is the number of records saved to the repository across all documents, and 0 when
// nothing is saved.
unsigned DvmIndexImp0::index(ICallback&, bool) {
  if (!initialised_) initialise();
  IDvmProject& project = dictionary_.getProject();
  IDvmResource* resource = project.getResource();
  const bool textLinks = resource->getTextLink();
  dictionary_.getTermMatcher().setCaseSensitive(resource->getLanguage() == LANG_JAPANESE);
  if (resource->getOptimiseSpeed()) dictionary_.setTermContainerHyphenSensitive(true);
  IDocumentProcessor* processor = project.getDocumentProcessor();
  std::unique_ptr<IDocumentProcessorItemIterator> documents(
      processor->getDocuments(resource, 2, true, resource->getUserLanguage()));
  const int nbThreads = resource->getNbThreads();
  startProgress(nbThreads);
  // One item and one document per thread, though all work goes through
  // slot 0.
  std::vector<std::unique_ptr<IDocumentProcessorItem>> items;
  std::vector<std::unique_ptr<Document>> indexed;
  // std::max keeps slot 0 present even when the thread setting is 0 or negative.
  for (int slot = 0; slot < std::max(nbThreads, 1); ++slot) {
    items.emplace_back(processor->createDocumentProcessorItem());
    indexed.emplace_back(new Document());
  }

  unsigned total = 0;
  bool reportedEnd = false;
  {
    ConverterGuard converter;
    // The loop stops at the processor's document count or at the end of the iterator, whichever
    // comes first. Each pass re-initialises the converter.
    for (long pass = 0; pass < processor->getCorpusNbDocs(); ++pass) {
      converter.initialise();
      if (!documents->hasMore()) {
        reportedEnd = true;
        break;
      }
      IDocumentProcessorItem& item = *items[0];
      documents->next(item);
      // startDoc is sent under the same conditions as indexNextDocument's endDoc for skipped
      // items.
      if (dictionary_.getMatchOutput().isInitialised() && item.getLanguage() != LANG_JAPANESE) {
        dictionary_.getMatchOutput().startDoc(0);
      }
      total += static_cast<unsigned>(
          indexNextDocument(0, *indexed[0], item, 0, project.getProcessCallback(), textLinks));
    }
  }
  items.clear();
  // When the loop stopped on the document count, hasMore() is called once more before the iterator
  // is destroyed.
  if (!reportedEnd) documents->hasMore();
  documents.reset();
  progress_.endProgress();
  return total;
}

// The document is always re-initialised from the item. Items in Japanese are initialised but
// neither indexed nor given match output.
int DvmIndexImp0::indexNextDocument(int thread, Document& document, IDocumentProcessorItem& item,
                                    unsigned long, ICallback&, bool textLinks) {
  if (!initialised_) initialise();
  document.init(item.getDocId(), item.getUserId(), item.getPathId(), item.getPath(),
                item.getExtractId(), item.getSkippedErrorCode());
  const bool japanese = item.getLanguage() == LANG_JAPANESE;
  if (item.isSkipped()) {
    if (dictionary_.getMatchOutput().isInitialised() && !japanese) {
      dictionary_.getMatchOutput().endDoc(thread);
    }
  } else if (!japanese) {
    document.indexOneDoc(dictionary_, progress_, thread, item, textLinks);
  }

  IDvmProject& project = dictionary_.getProject();
  // Nothing is saved without a repository: no setting need be read (most
  // callers read the views instead, a record at a time).
  IDvmRepository* repository = project.getOutputRepository();
  if (repository == nullptr) return 0;
  IDvmResource* resource = project.getResource();
  // Both save settings must be on; otherwise the document stays indexed in memory and 0 is
  // returned.
  if (!resource->getSaveResultInRepository() || !resource->getSaveMatchInRepository()) return 0;
  int taken = 0;
  std::unique_ptr<IIndexedSegmentIterator> segments(document.getSegments());
  while (segments->hasMore()) {
    IndexedSegment* segment = segments->next();
    DvmDocumentImp view;
    view.fill(item, document, segment);
    const int saved = repository->saveIndexedDocument(view);
    // The count from each save is added both to the document's concept count and to the returned
    // total.
    document.incrementNbConcepts(saved);
    taken += saved;
  }
  return taken;
}

IDvmDocumentIterator* DvmIndexImp0::createDocumentIterator() {
  return new IDvmDocumentIteratorIndexerImp(*this);
}

std::unique_ptr<Document> DvmIndexImp0::takeDocument() {
  // The spare is handed out once and then its slot is empty, so a second borrower gets a new
  // Document.
  if (spareDocument_ != nullptr) return std::move(spareDocument_);
  return std::make_unique<Document>();
}

void DvmIndexImp0::giveBackDocument(std::unique_ptr<Document> document) noexcept {
  // Only one spare is kept; a second returned document is destroyed here.
  if (document == nullptr || spareDocument_ != nullptr) return;
  // Kept empty: nothing in it points into the dictionary any more.
  document->init(0, {}, 0, {}, {}, 0);
  spareDocument_ = std::move(document);
}

std::unique_ptr<DocumentProcessorItemUser> DvmIndexImp0::takeItem() {
  // A reused item is cleared first, so no field from the last item carries over.
  if (spareItem_ == nullptr) return std::make_unique<DocumentProcessorItemUser>();
  spareItem_->clear();
  return std::move(spareItem_);
}

void DvmIndexImp0::giveBackItem(std::unique_ptr<DocumentProcessorItemUser> item) noexcept {
  // If a spare is already held, the returned item is destroyed when the parameter goes out of
  // scope.
  if (spareItem_ == nullptr) spareItem_ = std::move(item);
}

int DvmIndexImp0::addFile(std::string& path, EXTRACT_CORPUS_TYPE kind, bool flag,
                          bool keepCounters) {
  return dictionary_.addFile(path, kind, flag, keepCounters);
}

int DvmIndexImp0::addBuffer(const std::string& text, bool flag, bool keepCounters, bool last) {
  if (!initialised_) initialise();
  return dictionary_.addBuffer(text, flag, keepCounters, last);
}

IDvmConceptIterator* DvmIndexImp0::createLeadTermIterator() {
  return dictionary_.createLeadTermIterator();
}

IDvmConceptIterator* DvmIndexImp0::createLeadTermReverseOrderIterator() {
  return dictionary_.createLeadTermReverseOrderIterator();
}

IDvmIndexedRelationsIterator* DvmIndexImp0::createIndexedRelationsIterator() {
  return dictionary_.createIndexedRelationsIterator();
}

IDvmPseudoTermsIterator* DvmIndexImp0::createPseudoTermsIterator() {
  return dictionary_.createPseudoTermsIterator();
}

IDvmPseudoTypesIterator* DvmIndexImp0::createPseudoTypesIterator() {
  return dictionary_.createPseudoTypesIterator();
}

bool DvmIndexImp0::checkTLARules() { return dictionary_.checkTLARules(); }

void DvmIndexImp0::clearIndexedMemory() { dictionary_.clear(); }

void DvmIndexImp0::computeLeadterms(ICallback& callback) { dictionary_.processSyno(callback); }

// Hyphen sensitivity is on only while the terms are read, and it is switched off again on both
// exits after it was set. Lead links depend on order: only the most recent self-led term is
// remembered, so a follower must come after its lead with no other lead in between.
void DvmIndexImp0::load(int minCount, int minGroupedCount) {
  dictionary_.setConceptsLoadedFromVORNML();
  IDvmRepository* repository = dictionary_.getProject().getInputRepository();
  if (repository == nullptr) return;
  dictionary_.setTermContainerHyphenSensitive(true);
  std::unique_ptr<IRepositoryTermsIterator> terms(repository->createRepositoryTermsIterator());
  if (terms == nullptr) {
    dictionary_.setTermContainerHyphenSensitive(false);
    return;
  }
  DvmConcept* lead = nullptr;
  int leadId = -2;
  while (terms->hasMore()) {
    IRepositoryTerm* term = terms->next();
    // A term with a grouped counter of 0 is always kept. Any other term needs both minimums, or
    // must be forced, or must have type 0. For example, with minimums 2 and 3, a term at 5 and 2
    // of type 4, not forced, is skipped.
    if (term->getGrpXtrCounter() != 0 &&
        !((term->getXtrCounter() >= minCount && term->getGrpXtrCounter() >= minGroupedCount) ||
          term->isForced() || term->getTypeId() == 0)) {
      continue;
    }
    const std::string form = term->getForm();
    // A term that is not indexed is skipped when the dictionary already holds that form.
    if (!term->isIdx() && dictionary_.findConceptIndexAndSup(form) != nullptr) continue;
    DvmConcept* concept =
        dictionary_.addTerm(form, term->getTypeId(), static_cast<unsigned>(term->getId()));
    if (concept == nullptr) continue;  // an empty form makes no concept
    concept->setXtrCounter(term->getXtrCounter());
    concept->setForcedTerm(term->isForced());
    if (!term->isIdx()) concept->setMatchType(MATCH_FORCED_TERM);

    const int termLead = term->getLeadTermId();
    // A lead id of -1 means the term has no lead, and it is loaded without a link.
    if (termLead == -1) continue;
    if (termLead == term->getId()) {
      concept->setLeadTerm(concept, true, true);
      lead = concept;
      leadId = termLead;
    } else if (lead != nullptr && termLead == leadId) {
      concept->setLeadTerm(lead, true, true);
      lead->addAttachedTerm(concept);
    } else {
      dictionary_.getProject().getProcessCallback().reportMessage(
          CMessage(0, CMessage::MSG_WARNING, "impossible to set lead term for: " + form + "\n",
                   "windows-1252"));
    }
  }
  dictionary_.setTermContainerHyphenSensitive(false);
}

// Both files are only created empty, each failing with its own code. The substitution file is
// created first, and an empty path skips its file.
void DvmIndexImp0::saveDicoAndSubsFiles(const std::string& dicoFile, const std::string& subsFile) {
  if (!initialised_) initialise();
  createEmptyFile(subsFile, 1124, __LINE__);
  createEmptyFile(dicoFile, 1125, __LINE__);
}

}  // namespace PEMB

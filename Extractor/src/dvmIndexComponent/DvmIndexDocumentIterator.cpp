/*
 * Implements the on-demand indexing iterator. hasMore() indexes the next corpus item into the
 * borrowed document only when the current document's segments are used up. next() then exposes one
 * segment at a time through the reused view. The constructor borrows an item and a document from
 * the indexer, opens the corpus iterator and restarts progress. The destructor releases the
 * segments before handing both back, then ends progress.
 */
#include "Extractor/src/dvmIndexComponent/DvmIndexDocumentIterator.h"

#include <new>
#include <utility>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

// Turns an allocation failure into a CException with code 1, the common message and the caller's
// line.
[[noreturn]] void indexingAllocationFailed(int line) {
  throw CException(1, _PEMBCommonErrorMsg[1], __FILE__, line);
}

}  // namespace

IDvmDocumentIteratorIndexerImp::IDvmDocumentIteratorIndexerImp(DvmIndexImp0& indexer)
    : indexer_(indexer), item_(indexer.takeItem()), document_(indexer.takeDocument()) {
  DvmDico& dictionary = indexer.getDictionary();
  IDvmProject& project = dictionary.getProject();
  IDvmResource* resource = project.getResource();
  dictionary.getTermMatcher().setCaseSensitive(resource->getLanguage() == 12);
  items_.reset(
      project.getDocumentProcessor()->getDocuments(resource, 2, true, resource->getUserLanguage()));
  indexer.startProgress(0);
}

IDvmDocumentIteratorIndexerImp::~IDvmDocumentIteratorIndexerImp() {
  // The segment iterator walks in document_, so it is released before the document returns to the
  // indexer's spare slot.
  segments_.reset();
  indexer_.giveBackDocument(std::move(document_));
  indexer_.giveBackItem(std::move(item_));
  try {
    indexer_.getProgress().endProgress();
  } catch (...) {
    // A callback failing on the last message must not escape a destructor.
  }
}

bool IDvmDocumentIteratorIndexerImp::hasMore() {
  try {
    // Remaining segments of the current document are served before any new item is read.
    if (segments_ != nullptr && segments_->hasMore()) return true;
    segments_.reset();
    if (items_ == nullptr || !items_->hasMore()) return false;
    items_->next(*item_);
    const bool textLinks = indexer_.getDictionary().getProject().getResource()->getTextLink();
    indexer_.indexNextDocument(0, *document_, *item_, 0,
                               indexer_.getDictionary().getProject().getProcessCallback(),
                               textLinks);
    // A document without segments still answers true. next() then fills the view with a null
    // segment, so each item yields at least one view.
    if (document_->getNbSegments() > 0) segments_.reset(document_->getSegments());
    return true;
  } catch (const std::bad_alloc&) {
    indexingAllocationFailed(__LINE__);
  }
}

IDvmDocument* IDvmDocumentIteratorIndexerImp::next() {
  try {
    fillView();
  } catch (const std::bad_alloc&) {
    indexingAllocationFailed(__LINE__);
  }
  return &view_;
}

// Each call overwrites the single view_, so a pointer from an earlier next() shows only the latest
// segment.
void IDvmDocumentIteratorIndexerImp::fillView() {
  view_.fill(*item_, *document_, segments_ != nullptr ? segments_->next() : nullptr);
}

}  // namespace PEMB

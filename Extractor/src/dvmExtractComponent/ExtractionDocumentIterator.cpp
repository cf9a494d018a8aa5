/*
 * Drives extraction one corpus document at a time. The constructor reads the resource's settings,
 * gets the corpus iterator and makes the parser. hasMore extracts the next document with the
 * driver only once the current segment iterator is used up. next fills the single view from the
 * current item, document and segment. Both turn std::bad_alloc into a CException.
 */
#include "Extractor/src/dvmExtractComponent/ExtractionDocumentIterator.h"

#include <new>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "common/ICallback.h"

namespace PEMB {

namespace {

[[noreturn]] void extractionAllocationFailed(int line) {
  throw CException(1, _PEMBCommonErrorMsg[1], kExtractSourceFile, line);
}

}  // namespace

IDvmDocumentIteratorExtractorImp::IDvmDocumentIteratorExtractorImp(DvmExtractImp0& driver)
    : driver_(driver) {
  IDvmProject& project = driver.getDictionary().getProject();
  IDvmResource& resource = *project.getResource();
  // Checked once, before the corpus iterator or parser is made, so a cancelled run allocates
  // nothing.
  if (project.getProcessCallback().isCancelRequested()) {
    throw CException(0, _PEMBCommonErrorMsg[0], kExtractSourceFile, __LINE__);
  }
  oneParse_ = resource.isOneParseSolution();
  // Text-link output needs a one-parse resource: with getTextLink() true but one-parse off, it
  // stays false.
  textLinkOutput_ = resource.getTextLink() && oneParse_;
  items_.reset(
      project.getDocumentProcessor()->getDocuments(&resource, 1, true, resource.getLanguage()));
  minChars_ = resource.getNumberOfCharPerExtractMin();
  const int maxWordLength = resource.getMaxWordLength();
  driver.startProgress(0);
  parser_.reset(driver.createLanguageDictionnaryParser(maxWordLength));
}

IDvmDocumentIteratorExtractorImp::~IDvmDocumentIteratorExtractorImp() = default;

bool IDvmDocumentIteratorExtractorImp::hasMore() {
  try {
    if (segments_ != nullptr && segments_->hasMore()) return true;
    segments_.reset();
    if (items_ == nullptr || !items_->hasMore()) return false;
    items_->next(item_);
    driver_.extractNextDocument(0, document_, item_, parser_.get(), minChars_, oneParse_,
                                textLinkOutput_);
    // A document without segments leaves segments_ null but still answers true, so the next call
    // to next() yields one view without a segment.
    if (document_.getNbSegments() > 0) segments_.reset(document_.getSegments());
    return true;
  } catch (const std::bad_alloc&) {
    // The helper is [[noreturn]], so the missing return after the catch never falls off the end.
    extractionAllocationFailed(__LINE__);
  }
}

IDvmDocument* IDvmDocumentIteratorExtractorImp::next() {
  try {
    // A null segment makes the view for a document with no segments.
    view_.fill(item_, document_, segments_ != nullptr ? segments_->next() : nullptr);
  } catch (const std::bad_alloc&) {
    extractionAllocationFailed(__LINE__);
  }
  return &view_;
}

}  // namespace PEMB

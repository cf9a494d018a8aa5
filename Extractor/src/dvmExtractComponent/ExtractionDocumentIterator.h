// PEMB::IDvmDocumentIteratorExtractorImp: the iterator over the documents of
// an extraction run that the driver hands out
// (DvmExtractImp0::createDocumentIterator). Each hasMore() that finds the
// current document's segments used up reads the next document of the
// project's corpus and extracts it with the driver; next() then gives one
// view per segment, or one view without segment and with zero counts for a
// document that has none (skipped, too short, Japanese, or without any
// counted concept).
//
// Creating it starts the driver's progress (0 %); it neither prepares the
// document-to-text converter nor opens documents in the match output, and
// deleting it does not end the progress.
//
// Ownership: the iterator owns the corpus iterator, its item, its document,
// its parser and the view that next() refills (valid until the next call);
// the driver must outlive it and keep its language data loaded meanwhile.
//
// Thread-safety: none; one thread, sharing the driver's dictionary and
// progress reporter.
//
// Errors (PEMB::CException): code 0 from creation when a cancellation is
// already asked; an allocation failure in hasMore or next becomes code 1
// "A 'new' call did fail"; extraction errors (code 0 from the progress
// reporter among them) pass out of hasMore unchanged, the segments already
// released, so the next hasMore moves on to the next document.
#ifndef PEMB_EXTRACTOR_EXTRACTIONDOCUMENTITERATOR_H_
#define PEMB_EXTRACTOR_EXTRACTIONDOCUMENTITERATOR_H_

#include <memory>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"

namespace PEMB {

class DvmExtractImp0;
class IDocumentProcessorItemIterator;

class IDvmDocumentIteratorExtractorImp : public IDvmDocumentIterator {
 public:
  explicit IDvmDocumentIteratorExtractorImp(DvmExtractImp0& driver);
  ~IDvmDocumentIteratorExtractorImp() override;
  IDvmDocumentIteratorExtractorImp(const IDvmDocumentIteratorExtractorImp&) = delete;
  IDvmDocumentIteratorExtractorImp& operator=(const IDvmDocumentIteratorExtractorImp&) = delete;

  bool hasMore() override;
  IDvmDocument* next() override;

 private:
  DvmExtractImp0& driver_;
  DvmDocumentImp view_;
  std::unique_ptr<IDocumentProcessorItemIterator> items_;
  DocumentProcessorItemUser item_;
  std::unique_ptr<IIndexedSegmentIterator> segments_;
  Document document_;
  std::unique_ptr<LanguageDictionnaryParser> parser_;
  int minChars_ = 0;
  bool oneParse_ = false;
  bool textLinkOutput_ = false;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_EXTRACTIONDOCUMENTITERATOR_H_

// PEMB::IDvmDocumentIteratorIndexerImp: the on-demand indexing iterator an
// indexer hands out (see DvmIndexImp0::createDocumentIterator). Creating it
// opens an indexing pass over the run's corpus and restarts the indexer's
// progress (0 %); deleting it ends the progress (100 %).
//
// Ownership: the iterator owns the corpus iterator and the view that next()
// refills; it reads into an item and walks in a document that it takes from
// the indexer and gives back when deleted. The indexer must outlive it.
//
// Errors: the indexing errors pass out of hasMore() unchanged, the current
// document's segments already released, so the next hasMore() moves on.
#ifndef PEMB_EXTRACTOR_DVMINDEXDOCUMENTITERATOR_H_
#define PEMB_EXTRACTOR_DVMINDEXDOCUMENTITERATOR_H_

#include <memory>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"

namespace PEMB {

class DvmIndexImp0;
class IDocumentProcessorItemIterator;

class IDvmDocumentIteratorIndexerImp : public IDvmDocumentIterator {
 public:
  explicit IDvmDocumentIteratorIndexerImp(DvmIndexImp0& indexer);
  ~IDvmDocumentIteratorIndexerImp() override;
  IDvmDocumentIteratorIndexerImp(const IDvmDocumentIteratorIndexerImp&) = delete;
  IDvmDocumentIteratorIndexerImp& operator=(const IDvmDocumentIteratorIndexerImp&) = delete;

  bool hasMore() override;
  IDvmDocument* next() override;

 private:
  void fillView();

  DvmIndexImp0& indexer_;
  DvmDocumentImp view_;
  std::unique_ptr<IDocumentProcessorItemIterator> items_;
  std::unique_ptr<DocumentProcessorItemUser> item_;
  std::unique_ptr<IIndexedSegmentIterator> segments_;
  std::unique_ptr<Document> document_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMINDEXDOCUMENTITERATOR_H_

// The text-model result repository: reading its document, handing out its
// terms, and the factory.
#include "Extractor/src/dvmExtractComponent/DvmRepositoryImpPMML.h"

#include <memory>

namespace PEMB {

// A lead id of -1 falls back to the term's own id, while leadTerm_ is true only for a positive
// lead id.
void RepositoryTermImpPMML::set(const Term_& term, int typeId) {
  id_ = term.id;
  form_ = term.form;
  leadTermId_ = term.leadTermId != -1 ? term.leadTermId : term.id;
  typeId_ = typeId;
  leadTerm_ = term.leadTermId > 0;
  idx_ = term.idx;
}

RepositoryTermsIteratorImpPMML::RepositoryTermsIteratorImpPMML(VORNML& document, Terms terms) {
  // Without a text model the iterator holds no pairs.
  if (!document.textModel) return;
  if (terms == LEAD_FOLLOW_TERMS) {
    document.textModel->getLeadFollowTerms(pairs_);
  } else {
    document.textModel->getPseudoTerms(pairs_);
  }
}

IRepositoryTerm* RepositoryTermsIteratorImpPMML::next() {
  const TextModel_::TermAndType& pair = pairs_[position_++];
  // One term object is reused, so each call overwrites what the previous returned pointer shows.
  term_.set(*pair.first, pair.second);
  return &term_;
}

DvmRepositoryImpPMML::~DvmRepositoryImpPMML() {
  if (ownsDocument_) delete document_;
}

// Deletes an owned document first; the given document stays the caller's and is never deleted
// here.
void DvmRepositoryImpPMML::setRepository(VORNML& document) {
  if (ownsDocument_) delete document_;
  document_ = &document;
  ownsDocument_ = false;
}

VORNML& DvmRepositoryImpPMML::document() {
  if (document_ == nullptr) {
    // A document whose parse failed is dropped, so the next request reads the
    // file again rather than hand out an empty model.
    std::unique_ptr<VORNML> read(new VORNML());
    // Read lazily on first use, decoded as Windows-1252, then owned and cached until replaced.
    read->parseFromFile(path_, ENCODING_WINDOWS_1252);
    document_ = read.release();
    ownsDocument_ = true;
  }
  return *document_;
}

IRepositoryTermsIterator* DvmRepositoryImpPMML::createRepositoryTermsIterator() {
  return new RepositoryTermsIteratorImpPMML(document(),
                                            RepositoryTermsIteratorImpPMML::LEAD_FOLLOW_TERMS);
}

IRepositoryTermsIterator* DvmRepositoryImpPMML::createRepositoryPseudoTermsIterator() {
  return new RepositoryTermsIteratorImpPMML(document(),
                                            RepositoryTermsIteratorImpPMML::PSEUDO_TERMS);
}

IDvmRepository* DvmRepositoryFactory::createRepository(ICallback& callback, int kind) {
  // Kind 0 yields no repository; any other kind yields a text-model one that the caller deletes.
  if (kind == 0) return nullptr;
  return new DvmRepositoryImpPMML(callback);
}

}  // namespace PEMB

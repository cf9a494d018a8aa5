/*
 * Implements the document views: a DvmDocumentImp is filled from a processor item, a walked
 * Document and one of its segments, and hands out iterators over that segment. Each term iterator
 * walks merged counts and refills the single term view it owns at every next(), so a returned view
 * is only good until the next call. The lead-term iterator reuses the segment's counts when every
 * concept is its own lead, and otherwise builds a redirected, merged copy. The relation iterator
 * wraps the segment's own relation iterator and refills one relation view.
 */
#include "Extractor/src/dvmExtractComponent/DvmDocumentImp.h"

#include <algorithm>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmRelation.h"

namespace PEMB {

// ------------------------------------------------------------ term view

void IDvmDocumentTermImp::fill(DvmConcept* concept, int freq) {
  concept_ = concept;
  freq_ = freq;
  // The preferred surface is copied into form_, so getTermForm can return a reference that stays
  // valid until the next fill.
  form_ = concept->getPreferedSurface();
}

int IDvmDocumentTermImp::getTermId() const { return static_cast<int>(concept_->getId()); }

int IDvmDocumentTermImp::getLeadTermId() const {
  return static_cast<int>(concept_->getLeadTermId());
}

int IDvmDocumentTermImp::getTermTypeId() const { return concept_->getTypeId(); }

int IDvmDocumentTermImp::getLeadTermTypeId() const {
  const DvmConcept* lead = concept_->getTermLeader();
  return (lead != nullptr ? lead : concept_)->getTypeId();
}

int IDvmDocumentTermImp::getXtrCounter() const { return concept_->getXtrCounter(); }

int IDvmDocumentTermImp::getXtrGroupedCounter() const { return concept_->getXtrGroupedCounter(); }

void IDvmDocumentTermImp::clearIndex() const { concept_->clear(); }

// ------------------------------------------------------------ relation view

int IDvmDocumentRelationImp::getRelationId() const { return count_->getRelation()->getId(); }

std::string IDvmDocumentRelationImp::getRelationEls() const {
  return count_->getRelation()->getElsString();
}

void IDvmDocumentRelationImp::getRelationElsPairs(std::vector<std::pair<int, int>>& pairs) const {
  count_->getRelation()->getElsPairs(pairs);
}

void IDvmDocumentRelationImp::getRelationPseudoElsPairs(
    std::vector<std::pair<int, int>>& pairs) const {
  count_->getRelation()->getPseudoElsPairs(pairs);
}

std::string IDvmDocumentRelationImp::getRelationElsPairsString() const {
  return count_->getRelation()->getElsPairsString();
}

// ------------------------------------------------------------ iterators

IDvmDocumentTermIteratorImp::IDvmDocumentTermIteratorImp(const IndexedSegment* segment) {
  // A null segment leaves at_ and end_ both null, so hasMore is false from the start.
  if (segment == nullptr) return;
  const std::vector<IndexedSegmentTerm>& terms = segment->getMergedTerms();
  at_ = terms.data();
  end_ = terms.data() + terms.size();
}

IDvmDocumentTerm* IDvmDocumentTermIteratorImp::next() {
  // There is no bounds check: callers must test hasMore first. The pointer returned is the
  // iterator's one view, overwritten by the next call.
  view_.fill(at_->getTerm(), at_->getCounter());
  ++at_;
  return &view_;
}

IDvmDocumentLeadTermIteratorImp::IDvmDocumentLeadTermIteratorImp(const IndexedSegment* segment) {
  if (segment == nullptr) return;
  const std::vector<IndexedSegmentTerm>& terms = segment->getMergedTerms();
  // The segment's counts are merged by address already: while every concept
  // stands for itself they are the answer, with no copy to make and sort.
  auto ownLead = [](const IndexedSegmentTerm& count) {
    const DvmConcept* lead = count.getTerm()->getTermLeader();
    return lead == nullptr || lead == count.getTerm();
  };
  // Counts before the first concept led by another concept can be kept as they are.
  const auto firstLed = std::find_if_not(terms.begin(), terms.end(), ownLead);
  if (firstLed == terms.end()) {
    at_ = terms.data();
    end_ = terms.data() + terms.size();
    return;
  }
  leads_.reserve(terms.size());
  // The prefix is copied unchanged and only later counts are redirected to their lead. For
  // example, [A:2, B:1, C:3] where B's lead is A becomes [A:2, A:1, C:3]; the merge then leaves
  // one count per lead.
  leads_.assign(terms.begin(), firstLed);
  for (auto count = firstLed; count != terms.end(); ++count) {
    DvmConcept* lead = count->getTerm()->getTermLeader();
    leads_.emplace_back(lead != nullptr ? *lead : *count->getTerm(), count->getCounter());
  }
  // After the merge, leads_ holds one count per lead in address order, as the header describes.
  mergeCounts(leads_, 0);
  at_ = leads_.data();
  end_ = leads_.data() + leads_.size();
}

IDvmDocumentTerm* IDvmDocumentLeadTermIteratorImp::next() {
  view_.fill(at_->getTerm(), at_->getCounter());
  ++at_;
  return &view_;
}

IDvmDocumentRelationsIteratorImp::IDvmDocumentRelationsIteratorImp(const IndexedSegment* segment) {
  if (segment != nullptr && segment->getNbRelations() > 0) {
    // A segment with no relations leaves relations_ null, which hasMore treats as exhausted.
    relations_.reset(segment->getSegmentRelations());
  }
}

IDvmDocumentRelation* IDvmDocumentRelationsIteratorImp::next() {
  view_.fill(relations_->next());
  return &view_;
}

// ------------------------------------------------------------ document view

void DvmDocumentImp::fill(IDocumentProcessorItem& source, const Document& document,
                          IndexedSegment* part) {
  language = source.getLanguage();
  pathId = source.getPathId();
  documentPath = document.getPath();
  filtered = source.isFiltered();
  const char* filteredText = source.getFilteredPath();
  // A null filtered path and an empty one both give an empty filteredPath.
  if (filteredText == nullptr || *filteredText == 0) {
    filteredPath.clear();  // most items: no strlen, no copy
  } else {
    filteredPath.assign(filteredText);
  }
  encoding = source.getEncoding();
  segment = part;
  docId = document.getDocId();
  // Without a segment, the segment id and term count are 0 and the iterators handed out are empty.
  segmentId = part != nullptr ? part->getId() : 0;
  userId = document.getUserId();
  extracId = document.getExtracId();
  nbTerms = part != nullptr ? part->getNbTerms() : 0;
  // The item is only pointed to, so it must outlive the view.
  item = &source;
  nbWords = document.getNbWords();
}

IDvmDocumentTermIterator* DvmDocumentImp::createDocumentTermIterator(bool leadTerms) const {
  // The caller owns the returned iterator. It reads the segment in place, so it must not outlive
  // the document.
  if (leadTerms) return new IDvmDocumentLeadTermIteratorImp(segment);
  return new IDvmDocumentTermIteratorImp(segment);
}

IDvmDocumentRelationsIterator* DvmDocumentImp::createDocumentRelationsIterator() const {
  return new IDvmDocumentRelationsIteratorImp(segment);
}

}  // namespace PEMB

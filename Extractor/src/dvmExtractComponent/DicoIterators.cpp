/*
 * Implements the dictionary's concept iterators over the term matcher's match iterators: the
 * lead-term iterators filter a concept iterator of indexed and forced kinds, moving inside
 * hasMore() and caching the entry next() returns, and the pseudo-type iterator copies each map
 * value into its own record.
 */
#include "Extractor/src/dvmExtractComponent/DicoIterators.h"

namespace PEMB {

DvmConceptIteratorImp::DvmConceptIteratorImp(const TermMatcher& matcher, const MatchTypeSet& set,
                                             bool reverse)
    : entries_(reverse ? matcher.getMatchedElemsReverse(set) : matcher.getMatchedElems(set)) {}

DvmLeadTermIteratorImp::DvmLeadTermIteratorImp(const TermMatcher& matcher, bool reverse)
    : concepts_(matcher, kIndexedAndForced, reverse) {}

bool DvmLeadTermIteratorImp::hasMore() {
  while (concepts_.hasMore()) {
    DvmConcept* concept = concepts_.next();
    if (concept->isTermLeader()) {
      current_ = concept;
      return true;
    }
  }
  return false;
}

DvmLeadTermByTypeIteratorImp::DvmLeadTermByTypeIteratorImp(const TermMatcher& matcher)
    : concepts_(new DvmConceptIteratorImp(matcher, kIndexedAndForced, false)), matcher_(matcher) {}

// Each pass walks every concept anew. The first lead term with a nonzero grouped counter and an
// unseen type fixes the pass's type, and the rest of the pass yields only that type. With types 3,
// 5, 3 in order, pass one yields both type-3 concepts, pass two the type-5 one, and pass three
// finds no new type and ends.
bool DvmLeadTermByTypeIteratorImp::hasMore() {
  for (;;) {
    while (concepts_->hasMore()) {
      DvmConcept* concept = concepts_->next();
      if (!concept->isTermLeader() || concept->getIdxGroupedCounter() == 0) continue;
      const int type = concept->getTypeId();
      if (inPass_) {
        if (type != currentType_) continue;
      } else {
        if (typesHandedOut_.count(type) != 0) continue;
        typesHandedOut_.insert(type);
        currentType_ = type;
        inPass_ = true;
      }
      current_ = concept;
      return true;
    }
    if (!inPass_) return false;
    inPass_ = false;
    concepts_.reset(new DvmConceptIteratorImp(matcher_, kIndexedAndForced, false));
  }
}

DvmPseudoType* DvmPseudoTypesIteratorImp::next() {
  const DvmPseudoType& type = (position_++)->second;
  record_ = type;
  return &record_;
}

}  // namespace PEMB

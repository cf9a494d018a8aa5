// The iterators the concept dictionary hands out: concepts of a set of
// kinds, lead terms (trie order, reverse, or type by type), a concept's
// attached terms, relations, pseudo terms and pseudo types.
//
// Ownership: the caller deletes the iterator; entries handed out stay the
// dictionary's, except the pseudo type, which is the iterator's own record
// and is overwritten by the next next(). Iterators read the dictionary in
// place: none may be used after the dictionary is changed, cleared or gone.
//
// Protocol: see IDvmExtract.h (concept and lead-term iterators move in
// hasMore(); the others move in next()).
//
// Thread-safety: none. Errors: none.
#ifndef PEMB_EXTRACTOR_DICOITERATORS_H_
#define PEMB_EXTRACTOR_DICOITERATORS_H_

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmRelation.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"

namespace PEMB {

class DvmConceptIteratorImp : public IDvmConceptIterator {
 public:
  DvmConceptIteratorImp(const TermMatcher& matcher, const MatchTypeSet& set, bool reverse);
  bool hasMore() override { return entries_->hasMore(); }
  DvmConcept* next() override { return static_cast<DvmConcept*>(entries_->next()); }

 private:
  std::unique_ptr<IMatchIterator> entries_;
};

class DvmLeadTermIteratorImp : public IDvmConceptIterator {
 public:
  DvmLeadTermIteratorImp(const TermMatcher& matcher, bool reverse);
  bool hasMore() override;
  DvmConcept* next() override { return current_; }

 private:
  DvmConceptIteratorImp concepts_;
  DvmConcept* current_ = nullptr;
};

class DvmLeadTermByTypeIteratorImp : public IDvmConceptIterator {
 public:
  explicit DvmLeadTermByTypeIteratorImp(const TermMatcher& matcher);
  bool hasMore() override;
  DvmConcept* next() override { return current_; }

 private:
  std::unique_ptr<DvmConceptIteratorImp> concepts_;
  const TermMatcher& matcher_;
  int currentType_ = -1;
  bool inPass_ = false;
  DvmConcept* current_ = nullptr;
  std::set<int> typesHandedOut_;
};

class IAttachedTermsIteratorImp : public IDvmConceptIterator {
 public:
  // `terms` null for a concept without list.
  explicit IAttachedTermsIteratorImp(const std::vector<DvmConcept*>* terms) : terms_(terms) {}
  bool hasMore() override { return terms_ && position_ < terms_->size(); }
  DvmConcept* next() override { return (*terms_)[position_++]; }

 private:
  const std::vector<DvmConcept*>* terms_;
  size_t position_ = 0;
};

// Hands out the values of a map from key to pointer, in key order.
template <class Interface, class Value>
class MapValuesIteratorImp : public Interface {
 public:
  using Map = std::map<std::string, Value*>;
  explicit MapValuesIteratorImp(const Map& map) : map_(map), position_(map.begin()) {}
  bool hasMore() override { return position_ != map_.end(); }
  Value* next() override { return (position_++)->second; }

 private:
  const Map& map_;
  typename Map::const_iterator position_;
};

using DvmIndexedRelationsIteratorImp =
    MapValuesIteratorImp<IDvmIndexedRelationsIterator, DvmIndexedRelation>;
using DvmPseudoTermsIteratorImp = MapValuesIteratorImp<IDvmPseudoTermsIterator, DvmConcept>;

class DvmPseudoTypesIteratorImp : public IDvmPseudoTypesIterator {
 public:
  explicit DvmPseudoTypesIteratorImp(const std::map<std::string, DvmPseudoType>& map)
      : map_(map), position_(map.begin()) {}
  bool hasMore() override { return position_ != map_.end(); }
  DvmPseudoType* next() override;

 private:
  const std::map<std::string, DvmPseudoType>& map_;
  std::map<std::string, DvmPseudoType>::const_iterator position_;
  DvmPseudoType record_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DICOITERATORS_H_

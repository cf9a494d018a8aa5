// Scripted document views for the scorer's tests: a segment is a plain
// record of identifiers, lead terms and relations, and the views read it.
// Each view counts what the scorer does to it (cleared terms, relations
// read) in the record itself.
#ifndef PEMB_KELDSCORE_TESTS_FAKEVIEWS_H_
#define PEMB_KELDSCORE_TESTS_FAKEVIEWS_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"

namespace keld_test {

// One scripted lead term. `id` serves as both term id and lead-term id, and `type` as both term
// type and lead-term type.
struct FakeTerm {
  int id;
  int type;
  int freq;
};

// One scripted relation. The `slots` pairs are handed out unchanged by
// FakeRelationView::getRelationElsPairs.
struct FakeRelation {
  int freq;
  std::vector<std::pair<int, int>> slots;
};

// The defaults describe one English document "doc.txt" with document and segment id 1 and no terms
// or relations. Tests override only what a case needs.
struct FakeSegment {
  std::string path = "doc.txt";
  int docId = 1;
  int64_t segmentId = 1;
  PEMB::eLang language = PEMB::LANG_ENGLISH;
  int encoding = 229;
  // Empty by default, and returned by reference through FakeDocument::getExtracId.
  std::string extracId;
  std::vector<FakeTerm> terms;
  std::vector<FakeRelation> relations;
  // When true, the document's term iterator factories return null instead of an iterator.
  bool withoutTermIterator = false;
  // What the scorer did.
  mutable int clearedTerms = 0;
  // Both counters are mutable because the views hold the segment through const pointers and
  // references yet still update the tally.
  mutable int relationsRead = 0;
};

// Before any getter is called, both `term` and `segment` must be set; FakeTermIterator sets them.
// The form and value are always empty strings.
class FakeTermView : public PEMB::IDvmDocumentTerm {
 public:
  const FakeTerm* term = nullptr;
  const FakeSegment* segment = nullptr;
  int getTermId() const override { return term->id; }
  int getLeadTermId() const override { return term->id; }
  const std::string& getTermForm() const override { return form_; }
  std::string getTermValue() const override { return form_; }
  int getTermTypeId() const override { return term->type; }
  int getLeadTermTypeId() const override { return term->type; }
  int getTermFreq() const override { return term->freq; }
  int getXtrCounter() const override { return 0; }
  int getXtrGroupedCounter() const override { return 0; }
  // Counts the call on the owning segment rather than on the term, so clearedTerms is a
  // per-segment total.
  void clearIndex() const override { ++segment->clearedTerms; }

 private:
  std::string form_;
};

// Holds a reference to the segment, which must outlive the iterator. Like the document iterator,
// it reuses one view for every term.
class FakeTermIterator : public PEMB::IDvmDocumentTermIterator {
 public:
  explicit FakeTermIterator(const FakeSegment& segment) : segment_(segment) {
    view_.segment = &segment;
  }
  bool hasMore() override { return next_ < segment_.terms.size(); }
  PEMB::IDvmDocumentTerm* next() override {
    // Precondition: hasMore() returned true. A pointer from an earlier call now shows the latest
    // term.
    view_.term = &segment_.terms[next_++];
    return &view_;
  }

 private:
  const FakeSegment& segment_;
  size_t next_ = 0;
  FakeTermView view_;
};

// `relation` must be set before any getter; FakeRelationIterator sets it on each next().
class FakeRelationView : public PEMB::IDvmDocumentRelation {
 public:
  const FakeRelation* relation = nullptr;
  int getRelationId() const override { return 0; }
  int getRelationFreq() const override { return relation->freq; }
  std::string getRelationEls() const override { return std::string(); }
  // Appends to `pairs` without clearing it, so a caller that reuses the vector across relations
  // accumulates every relation's slots.
  void getRelationElsPairs(std::vector<std::pair<int, int>>& pairs) const override {
    pairs.insert(pairs.end(), relation->slots.begin(), relation->slots.end());
  }
  void getRelationPseudoElsPairs(std::vector<std::pair<int, int>>&) const override {}
  std::string getRelationElsPairsString() const override { return std::string(); }
};

class FakeRelationIterator : public PEMB::IDvmDocumentRelationsIterator {
 public:
  explicit FakeRelationIterator(const FakeSegment& segment) : segment_(segment) {}
  bool hasMore() override { return next_ < segment_.relations.size(); }
  PEMB::IDvmDocumentRelation* next() override {
    // Counted on each next() call, so relationsRead equals the number of relations the scorer
    // fetched, not the number the segment holds.
    ++segment_.relationsRead;
    view_.relation = &segment_.relations[next_++];
    return &view_;
  }

 private:
  const FakeSegment& segment_;
  size_t next_ = 0;
  FakeRelationView view_;
};

// `segment` must be set before any getter. FakeDocumentIterator re-points it for each segment.
class FakeDocument : public PEMB::IDvmDocument {
 public:
  const FakeSegment* segment = nullptr;
  PEMB::eLang getLanguage() const override { return segment->language; }
  int getPathId() const override { return 1; }
  bool isFiltered() const override { return false; }
  const std::string& getFilteredPath() const override { return empty_; }
  int getEncoding() const override { return segment->encoding; }
  const std::string& getDocumentPath() const override { return segment->path; }
  int getDocId() const override { return segment->docId; }
  const std::string& getUserId() const override { return empty_; }
  const std::string& getExtracId() const override { return segment->extracId; }
  int64_t getSegmentId() const override { return segment->segmentId; }
  // The number of scripted terms, even when withoutTermIterator hides them from iteration.
  uint64_t getNbTerms() const override { return segment->terms.size(); }
  int getNbWords() const override { return 0; }
  PEMB::IDvmDocumentTermIterator* createDocumentTermIterator(bool) const override {
    // The caller owns the iterator it gets and must delete it. The bool argument is ignored.
    return segment->withoutTermIterator ? nullptr : new FakeTermIterator(*segment);
  }
  PEMB::IDvmDocumentRelationsIterator* createDocumentRelationsIterator() const override {
    return new FakeRelationIterator(*segment);
  }
  // Delegates, so both term iterator factories honour withoutTermIterator in the same way.
  // `leadTerms` changes nothing.
  PEMB::IDvmDocumentTermIterator* getDocumentTermsIterator(bool leadTerms) const override {
    return createDocumentTermIterator(leadTerms);
  }

 private:
  std::string empty_;
};

}  // namespace keld_test

#endif  // PEMB_KELDSCORE_TESTS_FAKEVIEWS_H_

// The engine's document views (the contract is IDvmDocument.h):
// PEMB::DvmDocumentImp over one segment of a walked PEMB::Document, the term
// and relation views and their iterators.
//
// A view points into the segment and copies a few texts and numbers; the
// filler (a document iterator) sets its fields directly. It and everything
// handed out from it are valid while the document is unchanged.
//
// Ownership: the view owns nothing it points to. The term iterators read
// the segment's merged counts in place (the lead-term one its own merged
// copy when some concept has another lead); the relation iterator owns its
// segment iterator. Each owns the one view it refills at every next().
//
// Thread-safety: none.
//
// A term view of a concept without lead term answers its own type id as the
// lead term's type id, so no reader ever gets an unset value.
#ifndef PEMB_EXTRACTOR_DVMDOCUMENTIMP_H_
#define PEMB_EXTRACTOR_DVMDOCUMENTIMP_H_

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"

namespace PEMB {

class IDocumentProcessorItem;

class IDvmDocumentTermImp : public IDvmDocumentTerm {
 public:
  // Points the view at `concept` with `freq` occurrences.
  void fill(DvmConcept* concept, int freq);

  int getTermId() const override;
  int getLeadTermId() const override;
  const std::string& getTermForm() const override { return form_; }
  std::string getTermValue() const override { return getTermForm(); }
  int getTermTypeId() const override;
  int getLeadTermTypeId() const override;
  int getTermFreq() const override { return freq_; }
  int getXtrCounter() const override;
  int getXtrGroupedCounter() const override;
  void clearIndex() const override;

 private:
  std::string form_;
  int freq_ = 0;
  DvmConcept* concept_ = nullptr;
};

class IDvmDocumentRelationImp : public IDvmDocumentRelation {
 public:
  void fill(IndexedSegmentRelation* count) { count_ = count; }

  int getRelationId() const override;
  int getRelationFreq() const override { return count_->getCounter(); }
  std::string getRelationEls() const override;
  void getRelationElsPairs(std::vector<std::pair<int, int>>& pairs) const override;
  void getRelationPseudoElsPairs(std::vector<std::pair<int, int>>& pairs) const override;
  std::string getRelationElsPairsString() const override;

 private:
  IndexedSegmentRelation* count_ = nullptr;
};

// Terms of the segment in its order.
class IDvmDocumentTermIteratorImp : public IDvmDocumentTermIterator {
 public:
  explicit IDvmDocumentTermIteratorImp(const IndexedSegment* segment);
  bool hasMore() override { return at_ != end_; }
  IDvmDocumentTerm* next() override;

 private:
  // The segment's counts left.
  const IndexedSegmentTerm* at_ = nullptr;
  const IndexedSegmentTerm* end_ = nullptr;
  IDvmDocumentTermImp view_;
};

// Each direct lead term (a concept without lead stands for itself) once,
// with its concepts' counts summed; in concept address order.
class IDvmDocumentLeadTermIteratorImp : public IDvmDocumentTermIterator {
 public:
  explicit IDvmDocumentLeadTermIteratorImp(const IndexedSegment* segment);
  bool hasMore() override { return at_ != end_; }
  IDvmDocumentTerm* next() override;

 private:
  IDvmDocumentTermImp view_;
  // By address, one count per lead; empty when the segment's counts are
  // the answer.
  std::vector<IndexedSegmentTerm> leads_;
  // The counts left: in `leads_` or in the segment.
  const IndexedSegmentTerm* at_ = nullptr;
  const IndexedSegmentTerm* end_ = nullptr;
};

class IDvmDocumentRelationsIteratorImp : public IDvmDocumentRelationsIterator {
 public:
  explicit IDvmDocumentRelationsIteratorImp(const IndexedSegment* segment);
  bool hasMore() override { return relations_ != nullptr && relations_->hasMore(); }
  IDvmDocumentRelation* next() override;

 private:
  std::unique_ptr<IIndexedSegmentRelationsIterator> relations_;
  IDvmDocumentRelationImp view_;
};

class DvmDocumentImp : public IDvmDocument {
 public:
  // Every field from the item, the walked document and one of its segments
  // (none: segment id and term count 0).
  void fill(IDocumentProcessorItem& source, const Document& document, IndexedSegment* part);

  eLang getLanguage() const override { return static_cast<eLang>(language); }
  int getPathId() const override { return pathId; }
  bool isFiltered() const override { return filtered; }
  const std::string& getFilteredPath() const override { return filteredPath; }
  int getEncoding() const override { return encoding; }
  const std::string& getDocumentPath() const override { return documentPath; }
  int getDocId() const override { return docId; }
  const std::string& getUserId() const override { return userId; }
  const std::string& getExtracId() const override { return extracId; }
  int64_t getSegmentId() const override { return segmentId; }
  uint64_t getNbTerms() const override { return nbTerms; }
  int getNbWords() const override { return nbWords; }
  IDvmDocumentTermIterator* createDocumentTermIterator(bool leadTerms) const override;
  IDvmDocumentRelationsIterator* createDocumentRelationsIterator() const override;
  IDvmDocumentTermIterator* getDocumentTermsIterator(bool leadTerms) const override {
    return createDocumentTermIterator(leadTerms);
  }

  // Set by the filler.
  IndexedSegment* segment = nullptr;
  int language = 0;
  int pathId = 0;
  bool filtered = false;
  std::string filteredPath;
  int encoding = 0;
  int docId = 0;
  int64_t segmentId = 0;
  std::string documentPath;
  std::string userId;
  std::string extracId;
  uint64_t nbTerms = 0;
  int nbWords = 0;
  IDocumentProcessorItem* item = nullptr;
};

class IDvmIndexedDocumentPtnMatchImp : public IDvmIndexedDocumentPtnMatch {
 public:
  IDvmIndexedDocumentPtnMatchImp(const std::string& text, const std::string& textForMatching,
                                 const std::string& setName, const std::string& patternName,
                                 const std::string& output)
      : text_(text),
        textForMatching_(textForMatching),
        setName_(setName),
        patternName_(patternName),
        output_(output) {}
  const std::string& getText() const override { return text_; }
  const std::string& getTextForMatching() const override { return textForMatching_; }
  const std::string& getSetName() const override { return setName_; }
  const std::string& getPatternName() const override { return patternName_; }
  const std::string& getOutput() const override { return output_; }

 private:
  std::string text_;
  std::string textForMatching_;
  std::string setName_;
  std::string patternName_;
  std::string output_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMDOCUMENTIMP_H_

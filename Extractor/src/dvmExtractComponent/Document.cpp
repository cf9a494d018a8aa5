#include "Extractor/src/dvmExtractComponent/Document.h"

#include <algorithm>
#include <functional>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmRelation.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/patterns/Sentence.h"
#include "common/CException.h"

namespace PEMB {

namespace {

// Positions over a list the owner keeps unchanged while the iterator lives.
template <class Interface, class Element>
class ListIterator : public Interface {
 public:
  explicit ListIterator(const std::vector<Element*>& list) : at_(list.begin()), end_(list.end()) {}
  bool hasMore() override { return at_ != end_; }
  Element* next() override { return *at_++; }

 private:
  typename std::vector<Element*>::const_iterator at_;
  typename std::vector<Element*>::const_iterator end_;
};

// Positions over the counts a segment keeps by value; the segment stays
// unchanged while the iterator lives.
class TermArrayIterator : public IIndexedSegmentTermsIterator {
 public:
  explicit TermArrayIterator(const std::vector<IndexedSegmentTerm>& terms)
      : at_(terms.data()), end_(terms.data() + terms.size()) {}
  bool hasMore() override { return at_ != end_; }
  // The counts were handed out modifiable when the segment held pointers.
  IndexedSegmentTerm* next() override { return const_cast<IndexedSegmentTerm*>(at_++); }

 private:
  const IndexedSegmentTerm* at_;
  const IndexedSegmentTerm* end_;
};

// Pending concept counts below this many entries are merged only when the
// segment is read.
constexpr size_t kPendingTermsBeforeMerge = 4096;

// Every this many matches the walk reports how far it got.
constexpr int kMatchesPerReport = 1001;

// The most room the walked text keeps from one item to the next.
constexpr size_t kTextRoomKept = 64 * 1024;

// The most buckets the pending relations keep from one segment to the next.
constexpr size_t kPendingRelationBuckets = 1024;

}  // namespace

void mergeCounts(std::vector<IndexedSegmentTerm>& terms, size_t merged) {
  if (terms.size() < 2 || merged == terms.size()) return;
  const auto before = [](const IndexedSegmentTerm& a, const IndexedSegmentTerm& b) {
    return std::less<const DvmConcept*>()(a.getTerm(), b.getTerm());
  };
  const auto tail = terms.begin() + static_cast<std::ptrdiff_t>(merged);
  std::sort(tail, terms.end(), before);
  std::inplace_merge(terms.begin(), tail, terms.end(), before);
  auto kept = terms.begin();
  for (auto at = kept + 1; at != terms.end(); ++at) {
    if (at->getTerm() == kept->getTerm()) {
      *kept = IndexedSegmentTerm(*kept->getTerm(), kept->getCounter() + at->getCounter());
    } else {
      *++kept = *at;
    }
  }
  terms.erase(kept + 1, terms.end());
}

// ------------------------------------------------------------ segment

const std::string& IndexedSegment::getXmlId(std::string& out) const {
  out = "s" + std::to_string(id_);
  return out;
}

IIndexedSegmentTermsIterator* IndexedSegment::getSegmentTerms() const {
  mergeTerms();
  return new TermArrayIterator(terms_);
}

void IndexedSegment::mergeTerms() const {
  mergeCounts(terms_, termsMerged_);
  termsMerged_ = terms_.size();
}

IIndexedSegmentRelationsIterator* IndexedSegment::getSegmentRelations() const {
  return new ListIterator<IIndexedSegmentRelationsIterator, IndexedSegmentRelation>(relations_);
}

void IndexedSegment::addTerms(const PendingTerms& pending, size_t merged) {
  if (pending.empty()) return;
  // An exact copy: the pending list keeps its room for the next segment.
  std::vector<IndexedSegmentTerm>(pending.begin(), pending.end()).swap(terms_);
  termsMerged_ = merged;
}

void IndexedSegment::addTerms(const PendingTerms& pending, size_t merged,
                              std::vector<IndexedSegmentTerm>& room) {
  if (room.capacity() < pending.size()) {
    addTerms(pending, merged);
    return;
  }
  if (pending.empty()) return;
  room.assign(pending.begin(), pending.end());
  terms_.swap(room);
  room.clear();
  termsMerged_ = merged;
}

void IndexedSegment::releaseTerms(std::vector<IndexedSegmentTerm>& room, size_t most) {
  terms_.clear();
  termsMerged_ = 0;
  if (terms_.capacity() <= most) terms_.swap(room);
}

void IndexedSegment::addRelations(PendingRelations& pending) {
  if (pending.empty()) return;
  for (IndexedSegmentRelation* count : relations_) delete count;
  relations_.clear();
  // In key order, by the pending keys: a count's relation may be gone.
  std::vector<const PendingRelations::value_type*> entries;
  entries.reserve(pending.size());
  for (const auto& entry : pending) entries.push_back(&entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->first < b->first; });
  relations_.reserve(pending.size());
  for (const auto* entry : entries) relations_.push_back(entry->second);
}

void IndexedSegment::clear() {
  terms_.clear();
  termsMerged_ = 0;
  for (IndexedSegmentRelation* relation : relations_) delete relation;
  relations_.clear();
}

// ------------------------------------------------------------ document

Document::Document() = default;

Document::~Document() {
  deleteSegments();
  deletePending();
}

void Document::deleteSegments() {
  for (IndexedSegment* segment : segments_) {
    if (spareTerms_.capacity() == 0) segment->releaseTerms(spareTerms_, kPendingTermsBeforeMerge);
    delete segment;
  }
  segments_.clear();
}

void Document::deletePending() {
  pendingTerms_.clear();
  pendingMerged_ = 0;
  pendingLimit_ = 0;
  for (auto& entry : pendingRelations_) delete entry.second;
  clearPendingRelations();
}

void Document::init(int docId, const char* userId, int pathId, const char* path,
                    const char* extracId, int errorCode) {
  userId_.assign(userId != nullptr ? userId : "");
  path_.assign(path != nullptr ? path : "");
  extracId_.assign(extracId != nullptr ? extracId : "");
  docId_ = docId;
  pathId_ = pathId;
  errorCode_ = errorCode;
  nbWords_ = 0;
  nbConcepts_ = 0;
  deleteSegments();
  deletePending();
}

void Document::clear() { deleteSegments(); }

const std::string& Document::getXmlDocId(std::string& out) const {
  out = "d" + std::to_string(docId_);
  return out;
}

const std::string& Document::getXmlPathId(std::string& out) const {
  out = "f" + std::to_string(pathId_);
  return out;
}

IndexedSegment* Document::addSegment(IndexedSegment* segment) {
  segments_.push_back(segment);
  return segment;
}

IndexedSegment* Document::getLastSegment() const {
  return segments_.empty() ? nullptr : segments_.back();
}

int Document::getCurrentSegmentId() const {
  const IndexedSegment* last = getLastSegment();
  return last == nullptr ? 0 : last->getId();
}

IIndexedSegmentIterator* Document::getSegments() const {
  return new ListIterator<IIndexedSegmentIterator, IndexedSegment>(segments_);
}

void Document::endCurrentSegment() {
  IndexedSegment* last = getLastSegment();
  if (last == nullptr) return;
  last->addTerms(pendingTerms_, pendingMerged_, spareTerms_);
  pendingTerms_.clear();
  pendingMerged_ = 0;
  pendingLimit_ = 0;
  last->addRelations(pendingRelations_);
  clearPendingRelations();
}

void Document::clearPendingRelations() {
  // Clearing costs the bucket count: the room of a large document goes.
  if (pendingRelations_.bucket_count() > kPendingRelationBuckets) {
    PendingRelations().swap(pendingRelations_);
  } else {
    pendingRelations_.clear();
  }
}

void Document::addConceptInCurrentSegment(DvmConcept& concept) {
  // A segment holds tens of occurrences: appending and sorting once when it
  // is read beats keeping a tree up to date.
  pendingTerms_.emplace_back(concept, 1);
  if (pendingTerms_.size() >= std::max(pendingLimit_, kPendingTermsBeforeMerge)) {
    mergeCounts(pendingTerms_, pendingMerged_);
    pendingMerged_ = pendingTerms_.size();
    pendingLimit_ = 2 * pendingMerged_;
  }
}

void Document::addRelationInCurrentSegment(DvmIndexedRelation& relation, PtnMatch*, std::string&,
                                           std::string&, std::string) {
  // Asked once per hit of a growing set of keys: hashed, not a tree walk.
  IndexedSegmentRelation*& count = pendingRelations_[relation.getStringId()];
  if (count == nullptr) count = new IndexedSegmentRelation(relation);
  count->incrementCounter();
}

const std::string& Document::getCurrentDocIdForOutput(std::string& out) const {
  if (!extracId_.empty()) {
    out = extracId_;
  } else if (!path_.empty()) {
    out = path_;
  } else if (!userId_.empty()) {
    out = userId_;
  } else {
    out = std::to_string(segments_.size() == 1 ? docId_ : getCurrentSegmentId());
  }
  return out;
}

// ------------------------------------------------------------ indexing walk

void Document::addToSentence(DvmDico& dictionary, int thread, MATCH_TYPE type, MatchedElem* element,
                             std::string_view surface, int offset, Sentence& sentence, bool& open,
                             int& number) {
  switch (type) {
    case MATCH_PUNCTUATION:
    case MATCH_BLANKS:
      // Blanks and punctuation never open a sentence of their own.
      if (open) sentence.addToken(surface, offset, -1, nullptr);
      break;
    case MATCH_INDEXED_TERM:
      if (element != nullptr) {
        const DvmConcept& concept = *static_cast<DvmConcept*>(element);
        sentence.addToken(surface, offset, concept.getTypeId(), concept.getLeadTerm());
        open = true;
        break;
      }
      [[fallthrough]];
    case MATCH_UNKNOWN_WORD:
    case MATCH_EXCLUDED_TERM:
    case MATCH_FORCED_TERM:
    case MATCH_PSEUDO_TERM:
      sentence.addToken(surface, offset, -1, nullptr);
      open = true;
      break;
    case MATCH_PARAGRAPH:
    case MATCH_SENTENCE_END:
      if (!open) break;
      sentence.setId(number);
      dictionary.doPtnMatching(*this, sentence, thread);
      sentence.init();
      ++number;
      open = false;
      break;
    default:
      break;
  }
}

void Document::indexOneDoc(DvmDico& dictionary, ParseProgress& progress, int thread,
                           IDocumentProcessorItem& item, bool textLinks) {
  // The document's own buffer: its room stays for the next item.
  std::string& text = text_;
  text.assign(item.getText() != nullptr ? item.getText() : "");
  const size_t slot = progress.startDocument(thread, item.getOriginalSize(), text.size());

  Sentence sentence;
  if (!text.empty()) {
    // Read at the first paragraph break: most records hold none.
    enum { kUnread, kParagraphs, kNoParagraphs } paragraphs = kUnread;
    // What DvmDico::findMatch asks for at every token, fetched once.
    const TermMatcher& matcher = dictionary.getTermMatcher();
    const TokenDelimiter& delimiter = *dictionary.getProject().getTokenDelimiter();
    std::string::const_iterator at = text.begin();
    const std::string::const_iterator end = text.end();
    int sinceReport = 0;
    int sentenceNumber = 0;
    bool sentenceOpen = false;
    // One result for every token. Only the text-link step reads a token's
    // surface, as a view of the text: the result copies none.
    MatchResult match(false);
    while (at != end) {
      const std::string::const_iterator start = at;
      matcher.findElem(at, end, match, matchTypes_, delimiter);
      if (at == start) ++at;  // a lookup that takes nothing must not stall the walk
      ++nbWords_;
      MatchedElem* element = match.getElem();
      if (element != nullptr && element->getMatchType() == MATCH_INDEXED_TERM) {
        dictionary.incrementCounter(thread, *this, *static_cast<DvmConcept*>(element));
      } else if (element != nullptr && element->getMatchType() == MATCH_PARAGRAPH) {
        if (paragraphs == kUnread) {
          paragraphs = dictionary.getProject().getResource()->getTextualUnity() ==
                               DVM_TEXTUAL_UNITY_PARAGRAPH
                           ? kParagraphs
                           : kNoParagraphs;
        }
        if (paragraphs == kParagraphs) dictionary.addSegment(*this);
      }
      if (textLinks) {
        addToSentence(dictionary, thread, match.getMatchType(), element, match.matchedText(),
                      static_cast<int>(start - text.begin()), sentence, sentenceOpen,
                      sentenceNumber);
      }
      if (sinceReport >= kMatchesPerReport) {
        progress.updateProgress(static_cast<unsigned long>(at - text.begin()));
        sinceReport = 0;
      } else {
        ++sinceReport;
      }
    }
    if (textLinks && sentenceOpen) {
      sentence.setId(sentenceNumber);
      dictionary.doPtnMatching(*this, sentence, thread);
    }
  }
  endCurrentSegment();
  if (dictionary.getMatchOutput().isInitialised()) dictionary.getMatchOutput().endDoc(thread);
  // The room of a record is kept; that of a large document is not.
  if (text.capacity() > kTextRoomKept) std::string().swap(text);
  progress.endDocument(slot);
}

}  // namespace PEMB

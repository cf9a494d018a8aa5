// PEMB::Document: one document while the indexing or the extraction walk runs
// over its text, with its segments (PEMB::IndexedSegment) and the occurrences
// of concepts and text-link relations counted in each.
//
// Counting has two stages: while a segment is open, occurrences go into the
// document's pending counts; closing the segment moves them into the segment
// as fixed arrays, which the readers walk by index: concepts ordered by
// address (std::less), one count each, relations by string key. A segment
// merges its concepts' occurrences into counts when first read: a walk whose
// segments nobody reads does not pay for it. The
// concept dictionary opens segments and numbers them (DvmDico::addSegment);
// the document only stores them. One document is reused item after item:
// init() before each walk. From one item to the next it keeps room only
// (the walked text's buffer up to 64 KB, the pending lists, one segment's
// count array), never content.
//
// Ownership: the document owns its segments and its pending counts; a
// segment owns its count objects (the concept counts by value, so a count's
// address lives as long as its segment). Concepts and relations are the
// dictionary's. The next init() or clear() deletes the segments, so every
// iterator and view over them must be gone by then. Iterators copy
// positions, not data, and the caller deletes them.
//
// Thread-safety: none; a document belongs to one thread slot. Reading a
// segment's concept counts may merge them, so not even two readers of one
// segment may run at once.
//
// Errors: indexOneDoc passes on the progress reporter's cancellation
// (PEMB::CException 0) and the dictionary's exceptions, leaving the counts
// taken so far (the last segment left open); the text-link step's
// exceptions pass the same way. Allocation failures pass as std::bad_alloc.
#ifndef PEMB_EXTRACTOR_DOCUMENT_H_
#define PEMB_EXTRACTOR_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/PoSCandidate.h"

namespace PEMB {

class DvmConcept;
class DvmDico;
class DvmIndexedRelation;
class Document;
class MatchResult;
class Sentence;
class IDocumentProcessorItem;
class JmaIndexCallback;
class LanguageDictionnaryParser;
class LanguageDictionnaryTerm;
class PoSManager;
class PtnMatch;
struct ParseProgress;

class IndexedSegmentTerm {
 public:
  explicit IndexedSegmentTerm(DvmConcept& concept, int counter = 0)
      : concept_(&concept), counter_(counter) {}
  DvmConcept* getTerm() const { return concept_; }
  int getCounter() const { return counter_; }
  void incrementCounter() { ++counter_; }

 private:
  DvmConcept* concept_;
  int counter_ = 0;
};

// Sorts `terms` by concept address (std::less) and merges each concept's
// counts into one; the first `merged` are so already.
void mergeCounts(std::vector<IndexedSegmentTerm>& terms, size_t merged);

class IndexedSegmentRelation {
 public:
  explicit IndexedSegmentRelation(DvmIndexedRelation& relation) : relation_(&relation) {}
  DvmIndexedRelation* getRelation() const { return relation_; }
  int getCounter() const { return counter_; }
  void incrementCounter() { ++counter_; }

 private:
  DvmIndexedRelation* relation_;
  int counter_ = 0;
};

class IIndexedSegmentTermsIterator {
 public:
  virtual ~IIndexedSegmentTermsIterator() {}
  virtual bool hasMore() = 0;
  virtual IndexedSegmentTerm* next() = 0;
};

class IIndexedSegmentRelationsIterator {
 public:
  virtual ~IIndexedSegmentRelationsIterator() {}
  virtual bool hasMore() = 0;
  virtual IndexedSegmentRelation* next() = 0;
};

class IndexedSegment;

class IIndexedSegmentIterator {
 public:
  virtual ~IIndexedSegmentIterator() {}
  virtual bool hasMore() = 0;
  virtual IndexedSegment* next() = 0;
};

// Pending counts of an open segment: the concepts' occurrences as they come
// (merged by address in the end), the relations by string key, hashed (put
// in key order when the segment takes them).
using PendingTerms = std::vector<IndexedSegmentTerm>;
using PendingRelations = std::unordered_map<std::string, IndexedSegmentRelation*>;

class IndexedSegment {
 public:
  IndexedSegment(Document& document, int id) : document_(&document), id_(id) {}
  ~IndexedSegment() { clear(); }
  IndexedSegment(const IndexedSegment&) = delete;
  IndexedSegment& operator=(const IndexedSegment&) = delete;

  int getId() const { return id_; }
  Document* getDocument() const { return document_; }
  // "s" and the id.
  const std::string& getXmlId(std::string& out) const;
  uint64_t getNbTerms() const {
    mergeTerms();
    return terms_.size();
  }
  uint64_t getNbRelations() const { return relations_.size(); }
  // New iterators over the counts in array order.
  IIndexedSegmentTermsIterator* getSegmentTerms() const;
  // The concept counts themselves, merged, valid while the segment is not
  // changed.
  const std::vector<IndexedSegmentTerm>& getMergedTerms() const {
    mergeTerms();
    return terms_;
  }
  IIndexedSegmentRelationsIterator* getSegmentRelations() const;
  // Take the pending counts (concepts copied, the first `merged` of them
  // merged already, the rest when first read; relations in key order, owned
  // from then on) unless there are none, which leaves the segment
  // unchanged; the caller then empties its lists without deleting the
  // relation counts.
  void addTerms(const PendingTerms& pending, size_t merged);
  // The same, copying into `room` when it is large enough: the segment
  // keeps that array and `room` gets the segment's former one, emptied.
  void addTerms(const PendingTerms& pending, size_t merged, std::vector<IndexedSegmentTerm>& room);
  // Empties the concept counts; their array goes to `room` (which must
  // have none) unless it holds more than `most` counts.
  void releaseTerms(std::vector<IndexedSegmentTerm>& room, size_t most);
  void addRelations(PendingRelations& pending);
  // Deletes every count.
  void clear();

 private:
  // Merges the concept counts unless done.
  void mergeTerms() const;

  // The first `termsMerged_` are merged; the rest are occurrences, merged
  // when read.
  mutable std::vector<IndexedSegmentTerm> terms_;
  mutable size_t termsMerged_ = 0;
  std::vector<IndexedSegmentRelation*> relations_;
  Document* document_;
  int id_;
};

class Document {
 public:
  Document();
  virtual ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Stores the item's identifiers (a null text reads as empty), zeroes the
  // counts, deletes the segments and the pending counts; the match types
  // stay.
  void init(int docId, const char* userId, int pathId, const char* path, const char* extracId,
            int errorCode);
  // Deletes the segments.
  void clear();

  int getDocId() const { return docId_; }
  int getPathId() const { return pathId_; }
  int getErrorCode() const { return errorCode_; }
  const std::string& getUserId() const { return userId_; }
  const std::string& getPath() const { return path_; }
  const std::string& getExtracId() const { return extracId_; }
  // "d" and the document id; "f" and the path id.
  const std::string& getXmlDocId(std::string& out) const;
  const std::string& getXmlPathId(std::string& out) const;

  size_t getNbSegments() const { return segments_.size(); }
  // Appends the segment, which the document then owns.
  IndexedSegment* addSegment(IndexedSegment* segment);
  IndexedSegment* getLastSegment() const;
  // The last segment's id; 0 without segment.
  int getCurrentSegmentId() const;
  // A new iterator over the segments in order.
  IIndexedSegmentIterator* getSegments() const;
  // Moves the pending counts into the last segment; without one (or with a
  // null last entry) the pending counts stay for the next segment.
  void endCurrentSegment();

  int getNbWords() const { return nbWords_; }
  void incrementNbWords() { ++nbWords_; }
  int getNbConcepts() const { return nbConcepts_; }
  void incrementNbConcepts(int n) { nbConcepts_ += n; }

  // One occurrence in the pending counts: one count per concept, and one per
  // relation string key (the first relation object of a key keeps it).
  void addConceptInCurrentSegment(DvmConcept& concept);
  void addRelationInCurrentSegment(DvmIndexedRelation& relation, PtnMatch* hit, std::string& text,
                                   std::string& textForMatching, std::string name);
  // The first non-empty of extraction id, path, user id; else the decimal
  // document id with exactly one segment, or the last segment's id (0
  // without segment).
  const std::string& getCurrentDocIdForOutput(std::string& out) const;
  const MatchTypeSet& getMatchTypes() const { return matchTypes_; }

  // Walks the item's text against the dictionary: every index concept (kind
  // 6) counted in the current segment, a paragraph break (kind 3) starting a
  // segment when the resource cuts into paragraphs (textual unity 0), every
  // match counted as a word; the last segment closed at the end. `thread`
  // selects the progress reporter's counter. Items of language 12 are never
  // given here. With `textLinks`, the words and concepts of each sentence
  // (from its first word or concept to the next break or the end of the
  // text) are matched by the dictionary's text-link step, numbered from 0 in
  // each document; at a paragraph break the new segment is opened first.
  void indexOneDoc(DvmDico& dictionary, ParseProgress& progress, int thread,
                   IDocumentProcessorItem& item, bool textLinks);
  void indexOneDocJapanese(DvmDico&, JmaIndexCallback&, std::string&) {}

  // The extraction walk of the item's text: the parser cuts it into
  // language-dictionary terms; each run of terms up to a break or another
  // character is cut by the patterns into candidates that become concepts
  // of the dictionary's candidate map (typed when untyped, counted unless of
  // type 0: in the segments with `oneParseSolution`, else only in the
  // concept). A paragraph break after a run opens a segment. A text shorter
  // than `minChars` (compared unsigned, so a negative minimum stops every
  // text) does nothing; one exactly that long, or of language 12, is only
  // counted in the progress. With `textLinks`, each sentence's words and
  // concepts are matched by the dictionary's text-link step. The last
  // segment is closed at the end. Errors pass as for indexOneDoc.
  void extractOneDoc(DvmDico& dictionary, ParseProgress& progress, int thread,
                     IDocumentProcessorItem& item, LanguageDictionnaryParser* parser,
                     PoSManager& patterns, int minChars, bool oneParseSolution, bool textLinks);
  // Turns a run of terms (emptied) into concepts as extractOneDoc says;
  // `reserved` is not read, `tokenOffset` is every token's offset.
  void manageExtractedTerms(DvmDico& dictionary, std::list<LanguageDictionnaryTerm>& run,
                            PoSManager& patterns, bool countInSegments, bool& textLinks,
                            Sentence& sentence, int& reserved, int& tokenOffset);

 private:
  void deleteSegments();
  void deletePending();
  // Empties pendingRelations_ without deleting the counts.
  void clearPendingRelations();
  // One token of the walk (of kind `type`, the entry `element` if any, the
  // text `surface`) into the open sentence, or the end of it.
  void addToSentence(DvmDico& dictionary, int thread, MATCH_TYPE type, MatchedElem* element,
                     std::string_view surface, int offset, Sentence& sentence, bool& open,
                     int& number);

  std::vector<IndexedSegment*> segments_;
  // The text indexOneDoc walks.
  std::string text_;
  int docId_ = 0;
  std::string userId_;
  std::string path_;
  int pathId_ = 0;
  std::string extracId_;
  int errorCode_ = 0;
  int nbWords_ = 0;
  int nbConcepts_ = 0;
  // The first `pendingMerged_` are merged counts, then one entry per
  // occurrence; merging once the list reaches `pendingLimit_` keeps it
  // within about twice the distinct concepts of a long segment.
  PendingTerms pendingTerms_;
  size_t pendingMerged_ = 0;
  size_t pendingLimit_ = 0;
  // The array of a deleted segment's counts, empty, which the next segment
  // closed takes: a record's segment then copies its counts without an
  // allocation.
  std::vector<IndexedSegmentTerm> spareTerms_;
  PendingRelations pendingRelations_;
  MatchTypeSet matchTypes_{127};
  // The candidates of the runs not yet settled, oldest first; the room
  // (forms included) is kept from run to run. `runEnds_` holds where each
  // pending run's candidates end; the first `foundRuns_` runs (the first
  // `foundCandidates_` candidates) are found and the first
  // `countedCandidates_` candidates counted.
  //
  // A candidate's slot in the candidate map and its concept are memory reads
  // that a run of a few words cannot hide. So the extraction walk lags: at
  // the end of a run it cuts that run, counts the oldest found run and finds
  // the run cut kLookupLag runs before, while the memory brings what those
  // runs read next. Finding and counting keep their order; what reads the
  // counts or the current segment waits for settleCandidates.
  static constexpr size_t kLookupLag = 2;
  void cutCandidates(DvmDico& dictionary, std::list<LanguageDictionnaryTerm>& run,
                     PoSManager& patterns);
  // Finds the concepts of the oldest run not found.
  void findRun(DvmDico& dictionary);
  // Types and counts the oldest run, found, and drops it.
  void countRun(DvmDico& dictionary, bool countInSegments, bool textLinks, Sentence& sentence,
                int tokenOffset);
  // Finds, types and counts every run cut.
  void settleCandidates(DvmDico& dictionary, bool countInSegments, bool textLinks,
                        Sentence& sentence, int tokenOffset);

  struct PendingCandidate {
    PoSCandidate cut;
    size_t hash = 0;                // of the form
    DvmConcept* concept = nullptr;  // once found
  };
  std::vector<PendingCandidate> candidates_;
  std::vector<size_t> runEnds_;
  size_t foundRuns_ = 0;
  size_t foundCandidates_ = 0;
  size_t countedCandidates_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DOCUMENT_H_

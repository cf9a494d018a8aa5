// The document views: how readers outside the engine see one indexed or
// extracted document.
//
// PEMB::IDvmDocument is one segment of one document with the identifiers of
// its document; PEMB::IDvmDocumentTerm one concept of that segment with its
// number of occurrences; PEMB::IDvmDocumentRelation one text-link relation of
// that segment with its number of occurrences; the three iterators walk them.
//
// Ownership: the caller deletes every iterator it is given. The view that
// next() returns belongs to its iterator and is refilled by the following
// next(); a caller that needs a value after that copies it. A document view,
// and every term and relation view handed out from it, is valid only while
// the document it was filled from is unchanged: a term or relation iterator
// is used up, or deleted, before its document iterator moves on.
//
// Protocol: call next() only after hasMore() answered true.
//
// Thread-safety: none; a document iterator and its views are used on one
// thread.
//
// Errors: the getters do not throw.
#ifndef PEMB_EXTRACTOR_IDVMDOCUMENT_H_
#define PEMB_EXTRACTOR_IDVMDOCUMENT_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/Export.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class IDvmDocumentTermIterator;
class IDvmDocumentRelationsIterator;

// One concept of a segment.
class PEMB_EXPORT IDvmDocumentTerm {
 public:
  virtual ~IDvmDocumentTerm() {}
  // The concept's id; the engine's concept ids are the term ids of the text
  // model whose terms were loaded.
  virtual int getTermId() const = 0;
  // The root of the concept's lead chain; 0 when the chain has no root.
  virtual int getLeadTermId() const = 0;
  // The concept's preferred surface when the view was filled.
  virtual const std::string& getTermForm() const = 0;
  // The same text as getTermForm().
  virtual std::string getTermValue() const = 0;
  virtual int getTermTypeId() const = 0;
  // The type id of the concept's direct lead term.
  virtual int getLeadTermTypeId() const = 0;
  // Occurrences in the segment; for a lead term, summed over the concepts it
  // leads.
  virtual int getTermFreq() const = 0;
  // The concept's running occurrence counter.
  virtual int getXtrCounter() const = 0;
  // That counter plus those of the concept's attached terms.
  virtual int getXtrGroupedCounter() const = 0;
  // Sets the concept's running occurrence counter to 0 (the concept of the
  // dictionary changes, not the view).
  virtual void clearIndex() const = 0;
};

// One text-link relation of a segment.
class PEMB_EXPORT IDvmDocumentRelation {
 public:
  virtual ~IDvmDocumentRelation() {}
  virtual int getRelationId() const = 0;
  // Occurrences of the relation in the segment.
  virtual int getRelationFreq() const = 0;
  virtual std::string getRelationEls() const = 0;
  // Append one (concept id, type id) pair per element of the relation, in
  // element order; respectively per pseudo element.
  virtual void getRelationElsPairs(std::vector<std::pair<int, int>>& pairs) const = 0;
  virtual void getRelationPseudoElsPairs(std::vector<std::pair<int, int>>& pairs) const = 0;
  virtual std::string getRelationElsPairsString() const = 0;
};

// One segment of one document. A view without a segment has segment id 0,
// no terms, and iterators that are empty from the start.
class PEMB_EXPORT IDvmDocument {
 public:
  virtual ~IDvmDocument() {}
  virtual eLang getLanguage() const = 0;
  virtual int getPathId() const = 0;
  virtual bool isFiltered() const = 0;
  virtual const std::string& getFilteredPath() const = 0;
  // An encoding id.
  virtual int getEncoding() const = 0;
  virtual const std::string& getDocumentPath() const = 0;
  virtual int getDocId() const = 0;
  virtual const std::string& getUserId() const = 0;
  virtual const std::string& getExtracId() const = 0;
  // Numbered by one counter of the concept dictionary: segment ids differ
  // between all segments of one engine.
  virtual int64_t getSegmentId() const = 0;
  // The segment's number of distinct concepts.
  virtual uint64_t getNbTerms() const = 0;
  virtual int getNbWords() const = 0;
  // New iterator over the segment's lead terms (each lead term once, with
  // the counts of the concepts it leads added up) when the flag is true,
  // over its terms otherwise. The caller deletes it.
  virtual IDvmDocumentTermIterator* createDocumentTermIterator(bool leadTerms) const = 0;
  // New iterator over the segment's text-link relations. The caller deletes it.
  virtual IDvmDocumentRelationsIterator* createDocumentRelationsIterator() const = 0;
  // The same as createDocumentTermIterator.
  virtual IDvmDocumentTermIterator* getDocumentTermsIterator(bool leadTerms) const = 0;
};

class PEMB_EXPORT IDvmDocumentIterator {
 public:
  virtual ~IDvmDocumentIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmDocument* next() = 0;
};

class PEMB_EXPORT IDvmDocumentTermIterator {
 public:
  virtual ~IDvmDocumentTermIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmDocumentTerm* next() = 0;
};

class PEMB_EXPORT IDvmDocumentRelationsIterator {
 public:
  virtual ~IDvmDocumentRelationsIterator() {}
  virtual bool hasMore() = 0;
  virtual IDvmDocumentRelation* next() = 0;
};

// The record of one text-link match of an indexed document. No operation of
// the engine hands one out.
class PEMB_EXPORT IDvmIndexedDocumentPtnMatch {
 public:
  virtual ~IDvmIndexedDocumentPtnMatch() {}
  virtual const std::string& getText() const = 0;
  virtual const std::string& getTextForMatching() const = 0;
  virtual const std::string& getSetName() const = 0;
  virtual const std::string& getPatternName() const = 0;
  virtual const std::string& getOutput() const = 0;
};

// Declared only; nothing implements it.
class PEMB_EXPORT IDvmIndexedDocumentPtnMatchesIterator {
 public:
  virtual ~IDvmIndexedDocumentPtnMatchesIterator() {}
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_IDVMDOCUMENT_H_

// PEMB::DvmConcept and PEMB::DvmWord: one concept of a run and one word of
// its form.
//
// A concept is an entry of the concept dictionary's trie (a
// PEMB::MatchedElem): its surface form, its type (an id of the resource's
// type table; 1 "Unknown", -1 not typed yet, 200 and up a pseudo type), its
// counters, the words of its form and its place in the grouping (its lead
// and the terms attached to it).
//
// Ownership: dictionary concepts belong to the dictionary's pool
// (PEMB::DvmConceptFactory) and live as long as the dictionary. A concept
// owns its words and its attached-terms list, never the concepts it points
// to (lead, attached terms). A free-standing concept (made with a form and no
// dictionary) belongs to whoever made it.
//
// Free-standing concepts: the operations that consult the dictionary (type
// names and codes, entity tests, normalised forms, lead chains, words with
// the hyphen rule or without the apostrophe rule) throw PEMB::CException
// 1211 on a concept without dictionary; form, type id, flags, counters and
// createWordsList(list, true, keepAll, false) work without one.
//
// Thread-safety: none; a concept is used by one thread at a time.
//
// Errors: only the free-standing case above; an unknown type id reads as
// "Unknown" (code "U").
#ifndef PEMB_EXTRACTOR_DVMCONCEPT_H_
#define PEMB_EXTRACTOR_DVMCONCEPT_H_

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "common/LanguageEncoding.h"
#include "common/Prefetch.h"

namespace PEMB {

class DvmDico;
class IDvmConceptIterator;
class WordNormalizer;

// The word normaliser and the language of the project the dictionary serves.
WordNormalizer& normalizerOf(DvmDico& dictionary);
eLang languageOf(DvmDico& dictionary);

class DvmWord {
 public:
  DvmWord(const std::string& form, int typeId) : form_(form), typeId_(typeId) {}
  const char* getForm() const { return form_.c_str(); }
  const std::string& form() const { return form_; }
  int getTypeId() const { return typeId_; }
  // With `full`, the word's full normal form for the resource language and
  // the type name; without, its form in the normaliser's normalised list.
  // Returns the text of `out`.
  const std::string& computeNormalizedForm(DvmDico& dictionary, std::string& out, bool full,
                                           const std::string& typeName, int typeId) const;
  // The word's grouping key into `out`: "-" for an entity's hyphen; else its
  // normal form (full with `fuzzy`), made a fuzzy key under `fuzzy` unless
  // the concept is an entity of a type other than "Organization".
  void computeKey(DvmDico& dictionary, bool singleWord, int normalizedLength, bool entity,
                  std::string& out, bool fuzzy, bool fuzzyKey, const std::string& typeName,
                  int typeId) const;

 private:
  std::string form_;
  int typeId_;
};

class DvmConcept : public MatchedElem {
 public:
  // Kind 2, quote flag set, everything else zero or empty; init() follows.
  DvmConcept();
  DvmConcept(DvmDico& dictionary, unsigned id, const std::string& form, int typeId);
  // Free-standing: no dictionary, id 0.
  DvmConcept(const std::string& form, int typeId, bool inflected, MATCH_TYPE kind);
  ~DvmConcept() override;

  const char* getForm() const override { return form_.c_str(); }

  // Kind 6, the dictionary, id, form (quote flag set again) and type id.
  void init(DvmDico& dictionary, unsigned id, const std::string& form, int typeId);

  // ---------------------------------------------------------------- identity
  unsigned getId() const { return id_; }
  int getTypeId() const { return typeId_; }
  void setTypeId(int typeId) { typeId_ = typeId; }
  DvmDico* getDictionary() const { return dictionary_; }
  // A pseudo type's name for an id of 200 or more that the dictionary knows;
  // otherwise the resource's name, "Unknown" for an id it does not know.
  std::string getTypeName() const;
  // The resource's code, "U" when unknown.
  std::string getTypeCode() const;
  const char* getPreferedSurface() const { return form_.c_str(); }
  // Replaces the form; the words are not rebuilt.
  void setSurface(const std::string& form);
  size_t getLength() const { return form_.size(); }
  // At least one ASCII letter.
  bool isAlpha() const;
  bool isNonLingEntity() const;
  // The dictionary's normalised form for the form and type into `out`.
  const std::string& getNonLingNormalizedForm(std::string& out) const;

  // ---------------------------------------------------------------- flags
  bool isForcedTerm() const { return forced_; }
  void setForcedTerm(bool on) { forced_ = on; }
  bool isInflectedTerm() const { return inflected_; }
  void setInflectedTerm(bool on) { inflected_ = on; }
  bool isFullySubstitued() const { return fullySubstituted_; }
  void setIsFullySubstitued() { fullySubstituted_ = true; }

  // ---------------------------------------------------------------- counters
  int getXtrCounter() const { return xtrCounter_; }
  // Asks the memory for the type id and the occurrence counter (one line),
  // which a walk counting many concepts then reads side by side. Changes
  // nothing.
  void prefetchCounters() const { prefetchForRead(&typeId_); }
  void setXtrCounter(int value) { xtrCounter_ = value; }
  int incrementXtrCounter(int n) { return xtrCounter_ += n; }
  // One occurrence; the document number does not change the concept.
  void incrementCounter(unsigned) { ++xtrCounter_; }
  void incrementCounterWithoutGrpDoc(unsigned) { ++xtrCounter_; }
  int getDocumentCounter() const { return documentCounter_; }
  void setDocumentCounter(int value) { documentCounter_ = value; }
  int getDocumentGroupedCounter() const { return groupedDocumentCounter_; }
  void setDocumentGroupedCounter(int value) { groupedDocumentCounter_ = value; }
  // Counts a document once in the document counter, then in the grouped one.
  void incrementDocCounter(unsigned document);
  void incrementGrpDocCounter(unsigned document);
  // Own occurrences plus those of the attached terms.
  int getXtrGroupedCounter() const;
  int getIdxGroupedCounter() const { return getXtrGroupedCounter(); }

  // ---------------------------------------------------------------- words
  // Appends the words of the form to `words`: cut at blanks, with
  // `hyphen` at '-' (not for a "Date" entity), with `apostrophe` at '\'',
  // without it at '/' (not for a "Date" entity); every delimiter but a blank
  // stays a word of its own, blanks too with `keepAll`.
  void createWordsList(std::vector<DvmWord>& words, bool apostrophe, bool keepAll,
                       bool hyphen) const;
  // The concept's own words (hyphen rule only), built on first use; an empty
  // list is built again at the next use.
  std::vector<DvmWord>& getWordsList();
  // Words whose normalised-list form is not empty.
  int getNbWords();
  bool isSingle() { return getNbWords() == 1; }
  // Words other than "-" and "/".
  int getNbTokens();
  // The non-empty normalised-list forms joined by one blank.
  const std::string& getNormalizedForm(std::string& out);
  // Length of the non-empty full normal forms joined by one blank; cached.
  int getNormalizedLength();

  // ---------------------------------------------------------------- grouping keys
  // The sorted key when the concept has no more words than the resource's
  // plainly permuted words and a letter, else the plain key; fuzzy keys on.
  std::string getKey(bool fuzzy);
  // Append the plain key (word keys in order), respectively the sorted key
  // (words ordered by normal form); the exclusion step runs when `fuzzy` and
  // `fuzzyKey` are both set.
  void computeKey(std::string& key, bool fuzzy, bool fuzzyKey);
  void computeSortedKey(std::string& key, bool fuzzy, bool fuzzyKey);
  // Replaces `key` with the glued key (the word forms written together, then
  // normalised); true when some word key was empty.
  bool computeStickedKey(std::string& key, bool fuzzy, bool dropEmpty, bool fullNormal);
  // Appends the word keys, all but "-" without `exclusion`; with it, each
  // shortest run of keys that the fuzzy exclusion table lists gets its group
  // number.
  void finalizeKey(const std::vector<const DvmWord*>& words, const std::vector<std::string>& keys,
                   std::string& key, bool exclusion);
  // Appends the key of one word; `first` and `last` are the list's ends.
  void computeKey(const DvmWord& word, const DvmWord& first, const DvmWord& last,
                  std::vector<std::string>& keys, bool fuzzy, bool fuzzyKey);

  // ---------------------------------------------------------------- grouping
  // Makes the root of `lead`'s chain this concept's lead when the type names
  // agree (or one is "Unknown", or the check is skipped), a
  // "Weights-Measures" lead only for a concept of that type, and unless the
  // concept is fully substituted and has a lead and `force` is off. An
  // "Unknown" concept takes the root's type.
  void setLeadTerm(DvmConcept* lead, bool force, bool skipTypeCheck);
  // Points the concept, and every concept on its way, straight at the end of
  // its lead chain, the lead getLeadTerm answers: a chain read from a file
  // is walked once, not at every question.
  void shortenLeadChain();
  DvmConcept* getTermLeader() const { return lead_; }
  bool isTermLeader() const { return lead_ == this; }
  // The form (id) of the lead term ending the chain; null (0) when a concept
  // without lead ends it. Asked for every concept of a text-link sentence:
  // the usual chain, shortened to one step, is answered inline.
  const char* getLeadTerm() const {
    if (lead_ == this) return form_.c_str();
    if (lead_ != nullptr && lead_->lead_ == lead_) return lead_->form_.c_str();
    return longLeadTerm();
  }
  unsigned getLeadTermId() const;
  void addAttachedTerm(DvmConcept* concept);
  bool isAttachedTerm(const DvmConcept* concept) const;
  // A new iterator over the attached terms in the order added; the caller
  // deletes it.
  IDvmConceptIterator* getAttachedTerms() const;
  // No lead, no attached terms (the list stays allocated).
  void clearGrouping();
  // The occurrence counter back to 0.
  void clear() { xtrCounter_ = 0; }

 private:
  // The dictionary, or CException 1211 for a free-standing concept.
  DvmDico& dictionary() const;
  bool isDateEntity() const;
  // getLeadTerm for a chain not yet shortened.
  const char* longLeadTerm() const;

  // Side by side: counting an occurrence reads both, and they then share a
  // cache line.
  int typeId_ = 0;
  int xtrCounter_ = 0;
  std::string form_;
  DvmDico* dictionary_ = nullptr;
  unsigned id_ = 0;
  bool forced_ = false;
  bool inflected_ = false;
  bool fullySubstituted_ = false;
  bool hasAttachedList_ = false;
  int normalizedLength_ = 0;
  std::vector<DvmConcept*> attached_;
  DvmConcept* lead_ = nullptr;
  std::vector<DvmWord> words_;
  int documentCounter_ = 0;
  int groupedDocumentCounter_ = 0;
  unsigned lastDocument_ = 0;
  unsigned lastGroupedDocument_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DVMCONCEPT_H_

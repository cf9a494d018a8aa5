// PEMB::LanguageDictionnaryParser: cuts the text of one document into the
// items of the extraction walk by the language dictionary.
//
// From left to right the parser looks the text up in the dictionary's trie
// (all match types), skips blanks, and lets a non-linguistic entity starting
// at the same place take the dictionary match's place (unless a forced term
// covers exactly the entity's bytes). Each item comes out as a
// PEMB::LanguageDictionnaryTerm: the dictionary entry itself when the text is
// exactly its form, else a pooled term carrying the text as found
// (lower-cased for words) with codes from the entry, from the entity (0xD1
// and the entity's part of speech) or from the word's shape: 's' a stop word
// or a word not starting with a letter, 'u' an unknown word ('Z' appended
// when it was capitalised), 'z' a truncated compound ending in '-' in German
// and Dutch; 'Z' is appended to a capitalised dictionary word that is not a
// stop word. Breaks (match types 3, 4) and other characters (0) come out
// with their types.
//
// Use: set the text's range (setText, or the three setters), then call
// hasMore() and next() in turn; reset the pool (getTermFactory().reset())
// when the terms handed out are no longer needed.
//
// Ownership: the dictionary (its trie), the token delimiter and the entity
// set belong to the caller and must outlive the parser; so must the text.
// Dictionary entries handed out live as long as the dictionary, pooled terms
// until the pool is reset.
//
// Thread-safety: one parser per thread; parsers of one dictionary may walk
// at once.
//
// Limits: entity lookups read at most 128 bytes from the current position.
// Every hasMore() that answers true has moved past at least one byte: an
// entity match of no text counts as no entity, and a lookup that takes
// nothing (a text the trie cannot cut) hands out its first byte as a
// character of match type 0.
//
// Errors: nothing is reported; std::bad_alloc propagates. A parser made
// before its dictionary had a token delimiter finds nothing.
#ifndef PEMB_EXTRACTOR_LANGUAGEDICTIONNARYPARSER_H_
#define PEMB_EXTRACTOR_LANGUAGEDICTIONNARYPARSER_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryTerm.h"
#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"

class UAlphab;

namespace PEMB {

class CNonLingEntities;
class CNonLingEntity;
class LanguageDictionnaryManager;
class TokenDelimiter;

class LanguageDictionnaryParser {
 public:
  using iterator = std::string::const_iterator;

  // Over the manager's trie with its token delimiter and entity set;
  // `maxWordLength` is the resource's maximum word length.
  LanguageDictionnaryParser(const LanguageDictionnaryManager& dictionary, int maxWordLength);
  virtual ~LanguageDictionnaryParser() = default;
  LanguageDictionnaryParser(const LanguageDictionnaryParser&) = delete;
  LanguageDictionnaryParser& operator=(const LanguageDictionnaryParser&) = delete;

  // The range walked: beginning, current position, end.
  void setText(const iterator& begin, const iterator& end) {
    begin_ = position_ = begin;
    end_ = end;
    ahead_.reset();
  }
  void setBegin(const iterator& begin) { begin_ = begin; }
  void setPosition(const iterator& position) {
    position_ = position;
    ahead_.reset();
  }
  void setEnd(const iterator& end) {
    end_ = end;
    ahead_.reset();
  }
  const iterator& getBegin() const { return begin_; }
  const iterator& getPosition() const { return position_; }
  const iterator& getEnd() const { return end_; }

  // Moves to the next item; false at the end of the text.
  bool hasMore();
  // The item found by the last hasMore() that answered true.
  MatchedElem* next();
  // Longer than the maximum word length, or one of its '-' parts is a whole
  // dictionary entry with the code 's'.
  bool isStopWord(const std::string& word) const;

  LanguageDictionnaryTermFactory& getTermFactory() { return pool_; }

 private:
  LanguageDictionnaryTerm* takeTerm(const std::string& form, const std::string& pos);
  // A whole dictionary entry with the code 's'.
  bool isStopPart(const std::string& part) const;

  const TermMatcher* trie_;
  MatchResult result_;
  MatchTypeSet set_{1023};
  const TokenDelimiter* delimiter_;
  CNonLingEntities* entities_;
  int maxWordLength_;
  iterator begin_;
  iterator position_;
  iterator end_;
  iterator start_;  // where the last lookup began
  std::string entitySurface_;
  // Reused by next() for the form and the codes of a pooled term.
  std::string scratch_;
  std::string codes_;
  CNonLingEntity* entity_ = nullptr;
  // The last lookup took nothing: its first byte is the item.
  bool byteItem_ = false;
  // The words after the last item, fetched ahead for the coming lookups.
  TermMatcher::FetchAhead ahead_;
  LanguageDictionnaryTermFactory pool_;
  const UAlphab* alphabet_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_LANGUAGEDICTIONNARYPARSER_H_

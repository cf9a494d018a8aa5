// Dictionary entries, their kinds and the result of one dictionary lookup.
//
// PEMB::MatchedElem is the base of every entry a term trie stores (concepts,
// language-dictionary words): a form, a kind (PEMB::MATCH_TYPE) and a quote
// flag. A caller names the kinds it wants in a PEMB::MatchTypeSet; a lookup
// fills a PEMB::MatchResult with the longest match it recorded.
//
// Ownership: entries belong to whoever made them (a pool); a trie keeps plain
// pointers and never frees one. A result is the caller's; its iterators point
// into the looked-up text, which is the result's own copy when the lookup was
// given a zero-terminated string (so the result must outlive their use).
//
// Thread-safety: none of these objects locks; an entry and a set may be read
// by any number of lookups at once, a result belongs to one lookup.
//
// Errors: testing a kind outside 0..9 against a set throws std::out_of_range
// with the text "bitset test argument out of range"; nothing else throws.
#ifndef PEMB_EXTRACTOR_MATCHEDELEM_H_
#define PEMB_EXTRACTOR_MATCHEDELEM_H_

#include <bitset>
#include <string>
#include <string_view>

namespace PEMB {

// The kind of an entry or of a lookup result.
enum MATCH_TYPE : int {
  MATCH_PUNCTUATION = 0,     // a token of other punctuation
  MATCH_BLANKS = 1,          // a token of blanks (0x00-0x20, 0xA0); may end on a blank
  MATCH_UNKNOWN_WORD = 2,    // a word no entry covers; the default kind of an entry
  MATCH_PARAGRAPH = 3,       // a paragraph break
  MATCH_SENTENCE_END = 4,    // a sentence end
  MATCH_EXCLUDED_TERM = 5,   // an excluded term
  MATCH_INDEXED_TERM = 6,    // an indexed term
  MATCH_FORCED_TERM = 7,     // a forced term
  MATCH_PSEUDO_TERM = 8,     // a pseudo term of a text link
  MATCH_SET_ASIDE_LEAD = 9,  // a lead term set aside by grouping
};

// A set of kinds: bit n of the mask stands for kind n (4 is {2}, 192 is
// {6, 7}, 1023 all ten).
class MatchTypeSet {
 public:
  constexpr explicit MatchTypeSet(unsigned long mask) : bits_(mask) {}
  // Whether the kind is in the set; a kind outside 0..9 throws
  // std::out_of_range("bitset test argument out of range").
  bool test(int type) const {
    // Every lookup step asks: the answer stays inline, the throw does not.
    if (static_cast<unsigned>(type) < bits_.size()) return bits_[static_cast<size_t>(type)];
    outOfRange();
  }
  unsigned long to_ulong() const { return bits_.to_ulong(); }

 private:
  [[noreturn]] static void outOfRange();

  std::bitset<10> bits_;
};

// Indexed and forced terms: the kinds the dictionary's concepts are.
inline constexpr MatchTypeSet kIndexedAndForced(192);

class MatchedElem {
 public:
  // Kind 2, or the given kind; the quote flag set.
  MatchedElem() = default;
  explicit MatchedElem(MATCH_TYPE type) : matchType_(type) {}
  virtual ~MatchedElem() = default;

  // The form: zero-terminated 8-bit text in the internal encoding, valid
  // while the entry is registered in a trie, and changed (as the quote flag)
  // only between the trie's formChanging and formChanged.
  virtual const char* getForm() const = 0;

  void init(MATCH_TYPE type) { matchType_ = type; }
  MATCH_TYPE getMatchType() const { return matchType_; }
  void setMatchType(MATCH_TYPE type) { matchType_ = type; }
  // Set by a trie with word-ending quote tolerance: whether a quote sequence
  // was taken out of the stored key.
  void setHasAposS(bool hasAposS) { hasAposS_ = hasAposS; }
  bool hasAposS() const { return hasAposS_; }

  // The form's character at a logical position. With the quote flag clear,
  // the stored character at that index. With it set, characters are counted
  // from the start, skipping (when `quoteTolerant`) a quote followed by the
  // end or a blank and a quote-'s' followed by the end or a blank; past the
  // end it is 0, and a '-' reads as a blank unless `hyphenSensitive`.
  char getCharAtWithoutAposS(unsigned position, bool hyphenSensitive, bool quoteTolerant) const;

 private:
  MATCH_TYPE matchType_ = MATCH_UNKNOWN_WORD;
  bool hasAposS_ = true;
};

// Reads an entry's form character by character the way
// getCharAtWithoutAposS reads it, from a logical position on, without
// walking the form from its start for every character.
class FormReader {
 public:
  FormReader(const MatchedElem& entry, unsigned position, bool hyphenSensitive, bool quoteTolerant)
      : FormReader(entry.getForm(), entry.hasAposS(), position, hyphenSensitive, quoteTolerant) {}
  // The same over a copy of an entry's form and of its quote flag.
  FormReader(const char* form, bool quoteFlag, unsigned position, bool hyphenSensitive,
             bool quoteTolerant);
  // The character at the reader's position; 0 at the end of the form.
  char current() const;
  // Moves to the next character; stays at the end.
  void advance();

 private:
  void skipQuoteSequence();

  const char* at_;
  bool logical_;  // the entry's quote flag: skip quote sequences, map '-'
  bool hyphenSensitive_;
  bool quoteTolerant_;
};

class TermMatcher;

// The outcome of one lookup: the longest match recorded, its entry (null for
// a word or punctuation token) and its kind.
class MatchResult {
 public:
  using iterator = std::string::const_iterator;

  MatchResult() = default;
  // A result whose lookups fill the surface only when `fillsSurface`: a
  // walk that never reads it need not copy every token.
  explicit MatchResult(bool fillsSurface) : fillsSurface_(fillsSurface) {}

  // Bounds the text of a new lookup and forgets the previous match.
  void init(const iterator& inputBegin, const iterator& inputEnd);

  MATCH_TYPE getMatchType() const { return matchType_; }
  MatchedElem* getElem() const { return element_; }
  std::string& getSurface() { return surface_; }
  // The text of the valid match, as a view of the looked-up text (valid as
  // long as that text is): what the surface would hold, without the copy.
  std::string_view matchedText() const {
    if (!valid_ || matchEnd_ == matchBegin_) return std::string_view();
    return std::string_view(&*matchBegin_, static_cast<size_t>(matchEnd_ - matchBegin_));
  }
  bool isValidMatch() const { return valid_; }
  // A valid match over the whole looked-up text.
  bool isFullMatch() const;
  // Fills the surface with the matched characters (unless the result was
  // made not to); returns the match end. Without a valid match the surface
  // is emptied and the input begin comes back.
  iterator validKeepedMatch();

  // The recording rule of every lookup step: a candidate `element` of kind
  // `type` over [lookupStart, matchEnd) is kept when the kind is in the set,
  // it is not empty, it is longer than the match kept so far (the first of
  // equal lengths stays), and, unless the kind is 1, it does not end on a
  // blank. Returns whether it was kept.
  bool record(MatchedElem* element, MATCH_TYPE type, const iterator& lookupStart,
              const iterator& matchEnd, const MatchTypeSet& set);

 private:
  friend class TermMatcher;

  std::string text_;
  bool fillsSurface_ = true;
  bool valid_ = false;
  std::string surface_;
  MatchedElem* element_ = nullptr;
  MATCH_TYPE matchType_ = MATCH_UNKNOWN_WORD;
  iterator matchBegin_;
  iterator matchEnd_;
  iterator inputBegin_;
  iterator inputEnd_;
};

// Called at every token of a walk: kept inline.
inline void MatchResult::init(const iterator& inputBegin, const iterator& inputEnd) {
  inputBegin_ = inputBegin;
  inputEnd_ = inputEnd;
  valid_ = false;
  element_ = nullptr;
  matchType_ = MATCH_UNKNOWN_WORD;
}

inline MatchResult::iterator MatchResult::validKeepedMatch() {
  if (!valid_) {
    surface_.clear();
    return inputBegin_;
  }
  if (fillsSurface_) surface_.assign(matchBegin_, matchEnd_);
  return matchEnd_;
}

inline bool MatchResult::record(MatchedElem* element, MATCH_TYPE type, const iterator& lookupStart,
                                const iterator& matchEnd, const MatchTypeSet& set) {
  if (!set.test(type)) return false;
  // An empty match (the entry of the empty form) would stop a walk over the
  // text from moving on, and would hide the word token.
  if (matchEnd == lookupStart) return false;
  if (valid_ && matchEnd - lookupStart <= matchEnd_ - matchBegin_) return false;
  if (type != MATCH_BLANKS && matchEnd[-1] == ' ') return false;
  valid_ = true;
  matchBegin_ = lookupStart;
  matchEnd_ = matchEnd;
  element_ = element;
  matchType_ = type;
  return true;
}

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_MATCHEDELEM_H_

// Synonym rules and the synonym rule table.
//
// A rule line is "source<TAB>target": the source is a word sequence that
// stands for the target form. In a source, "^" as the first word anchors the
// rule to the start of a form and "$" as the last word to its end; a word
// beginning with "!" is taken literally; "stem*" is a prefix pattern,
// "*stem" a suffix pattern and "*stem*" an infix pattern ("**" matches any
// word). A target beginning with "!" also becomes a rule of its own that maps
// it, taken literally, to itself.
//
// PEMB::SynoTable is one node of a word trie; the root node is the table.
// Words of a source are keyed by their normalised form (the word normaliser's
// normalised list for the resource language), except literal and pattern
// words, so a search finds a rule through any spelling that normalises alike.
// A node finds its children by hash; only the listing shows an order, and it
// lists them in key order.
//
// Input: 8-bit text in the internal encoding, compared byte by byte.
//
// Ownership: a node owns its children; deleting the root deletes the trie.
// The dictionary is the caller's and must outlive the table.
//
// Thread-safety: none. Building and searching run on one thread.
//
// Errors: a malformed rule line is rejected with -1 and nothing is added;
// nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_SYNOTABLE_H_
#define PEMB_EXTRACTOR_SYNOTABLE_H_

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace PEMB {

class DvmDico;
class DvmConcept;
class DvmWord;

// ------------------------------------------------------------ rule lines

// Splits `line` at its first TAB into source and target, both without
// leading and trailing blanks (0x20). Returns 0 for an accepted line and -1
// when there is no TAB, the source begins with "*" or "-", either side is
// empty, "^" or "$" alone, the target is "!" alone, or the target holds
// another TAB. The outputs are unspecified after -1.
int parseSynoField(const std::string& line, std::string& source, std::string& target);

// Cleans a term into `out` (emptied first). A term beginning with "-" is
// copied unchanged. Otherwise, with `dropPossessives`, "'s" at the end or
// before a blank is dropped and so is an apostrophe before a blank; without
// `keepHyphens` every hyphen but a leading one becomes a blank. Returns
// whether anything was dropped or turned into a blank.
bool sanitizeTerm(const char* term, std::string& out, bool keepHyphens, bool dropPossessives);

// `form` with a final " $" written " \$", so that a dollar sign ending a form
// is not read as the end anchor; any other form unchanged.
std::string escapeDollarAtEnd(const std::string& form);
// The same appended to `out`; returns whether the dollar was escaped.
bool appendEscapedDollarAtEnd(const std::string& form, std::string& out);

// The reverse of escapeDollarAtEnd, in place: a final " \$" becomes " $".
void unescapeDollarAtEnd(std::string& form);

// Pattern words: "stem*" matches a word beginning with the stem, "*stem" a
// word ending with it, "*stem*" a word containing it. `pattern` must have the
// shape its function names.
bool prefixPatternMatches(const std::string& pattern, const std::string& word);
bool suffixPatternMatches(const std::string& pattern, const std::string& word);
bool infixPatternMatches(const std::string& pattern, const std::string& word);

// Whether `text` is the one character `c`; cheaper than comparing with a
// literal on the search's hot path.
inline bool isOnly(const std::string& text, char c) { return text.size() == 1 && text[0] == c; }

// ------------------------------------------------------------ the rule table

class SynoTable {
 public:
  using WordIterator = std::vector<DvmWord>::iterator;

  explicit SynoTable(DvmDico& dictionary);
  virtual ~SynoTable();

  // Adds one rule line with its companions (the literal-first-word copy, the
  // self-mapping of a "!" target or of a target that lengthens its source).
  // Returns the count of the main rule, or -1 for a rejected line.
  int addTerm(bool hyphenSensitive, const std::string& line);

  // Adds one rule, replacing any rule on the same path. With `rawKeys` every
  // word is its own key. Returns the number of literal and pattern words on
  // the path (0 when the rule consists of plain words only). `unused` is
  // passed as false by every caller.
  int addTerm(bool hyphenSensitive, const std::string& source, const std::string& target,
              bool rawKeys, bool unused = false);

  // The node of the longest rule matching at `word` (single blanks skipped),
  // with `word` moved past the matched words; null, `word` where it was, when
  // no rule matches. The range must be words of `concept`.
  const SynoTable* find(const DvmConcept& concept, WordIterator& word,
                        const WordIterator& end) const;

  // Appends this node's patterns of each kind that match `word`.
  void getCompatiblePrefix(const std::string& word, std::vector<std::string>& out) const;
  void getCompatibleSuffix(const std::string& word, std::vector<std::string>& out) const;
  void getCompatiblePrefixAndSuffix(const std::string& word, std::vector<std::string>& out) const;

  // Each rule as depth TABs, "->", source, "/", target; each child as depth
  // TABs and its key, followed by its own listing at depth + 1.
  void toString(std::ostream& out, int depth) const;

  // The rule ending at this node; empty source when none does.
  const std::string& getSource() const { return source_; }
  const std::string& getTarget() const { return target_; }
  // The number of tokens of the target (DvmConcept::getNbTokens of a concept
  // of it), counted once.
  int getTargetTokens() const;

 private:
  SynoTable(const SynoTable&) = delete;
  SynoTable& operator=(const SynoTable&) = delete;

  // A child's place in the open-addressed child table; no child marks a free
  // slot. The key is the child's own.
  struct ChildSlot {
    std::size_t hash;
    SynoTable* node;
  };

  SynoTable(DvmDico& dictionary, const std::string& key);
  // The child under `key`, made when missing.
  SynoTable* child(const std::string& key);
  // The child under `key` whose hash is `hash`, or null.
  SynoTable* lookup(const std::string& key, std::size_t hash) const;
  const SynoTable* findChild(const std::string& key) const;
  // Puts `node` into the first free slot of its probe sequence.
  void place(std::size_t hash, SynoTable* node);
  // The normalised-list form of a plain word, or the word when it is empty.
  std::string normalisedKey(const std::string& word) const;

  // Empty, or a power of two of slots at most half full, probed linearly.
  std::vector<ChildSlot> children_;
  std::size_t childCount_ = 0;
  // The key under which the parent holds this node; empty for the root.
  std::string key_;
  DvmDico& dictionary_;
  std::string source_;
  std::string target_;
  mutable int targetTokens_ = -1;
  std::set<std::string> prefixPatterns_;
  std::set<std::string> suffixPatterns_;
  std::set<std::string> infixPatterns_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_SYNOTABLE_H_

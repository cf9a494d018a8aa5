// PEMB::TermMatcher: the character trie of a dictionary and its longest-match
// lookup.
//
// A matcher stores dictionary entries (PEMB::MatchedElem) under their forms
// and answers, for a position of 8-bit text, which entry of the requested
// kinds the text starts with: the longest one that ends at a good word end as
// the token delimiter decides, under the matcher's tolerance for case,
// hyphens, quotes, trade-mark signs and '*' wildcards. When the caller's set
// holds kind 2 and no entry matches, the lookup gives a token instead: the
// word no entry covers (kind 2), a run of blanks (1), a run of one sentence
// end character (4) or of one other punctuation character (0).
//
// Structure: the first `depth` characters of a key (5 unless changed) lead
// through character nodes, lowered unless case sensitive; keys that end
// there end in an end marker (character 0, first among a node's pairs);
// longer keys end in a leaf, a list of entries sorted by their lower-cased
// forms. For Japanese (language 12) the matcher keeps an ordered map from
// form to entry instead and matches whole texts only.
//
// Settings (defaults of the default constructor, then of a language L):
// language 2 / L; depth 5; extraction step off (kept for the owner);
// hyphen sensitive off / on when L is 12; case sensitive off / on when L is
// 12; concept-ending and word-ending quote tolerance off; trade-mark tolerant
// on / off when L is 12. A setting applies to later insertions and lookups;
// stored entries keep the keys they were stored under. A lookup that is not
// case sensitive reads the characters of a leaf's entries lowered, as the
// node levels hold them, so an entry matches in any case whatever the case
// of its form past the node levels.
//
// Ownership: the matcher owns its nodes, leaves and edges, which come from
// its pools in blocks (32768 nodes, 10000 leaves, 100000 edges) and are freed
// only all together (erase, destructor), with the arrays a node keeps of its
// pairs (see CharTermPairContainer); it never owns an entry. A block of nodes
// is 2 MB on large pages: a lookup reads nodes at random, and on small pages
// most of its node reads would also miss the address translation. Entries must
// outlive their registration (the Japanese map keys on the pointer that
// getForm returns). An iterator is owned by its caller and valid while the
// matcher is neither changed nor erased.
//
// Whole forms: beside the trie the matcher indexes the forms made only of
// plain characters (no blank at either end; none of the characters that
// lowering changes, that the tolerance rules read ('-', quote, '*', '(', '[',
// ')', ']') or that count as blanks, but for inner blanks). A plain text
// can match in full no key but the one equal to it unless a key that is not
// plain shares its first character; findWholeForm answers such texts from
// the index, with the trie's answer. With setPlainWordLookup, findElem
// answers a word of lower-case letters from the index too, when no key can
// take the walk past the word (see plainWordEnd): most words of a text, at
// one index read instead of a node read per letter.
//
// Thread-safety: lookups and iterators only read the matcher and may run at
// once; adding and erasing happen with nothing else using it.
//
// Limits: a lookup allocates only the surface of a valid result (and the
// copy of a zero-terminated text, or of the text in the Japanese mode). It
// reads only the bytes of [position, end). Its call depth grows with the
// trie depth, never with the text (a depth of 0 or less makes every key
// character a node level, and the call depth then follows the longest key).
// A leaf keeps a copy of each entry's form, which its searches read, at
// most 4 GB of copies per leaf; a form changed in place is copied again.
//
// Errors: a lookup never fails, it leaves the result invalid. An entry of a
// kind above 9 makes a lookup or an iterator that meets it throw
// std::out_of_range (see MatchTypeSet); allocation failures, and an entry
// that would take a leaf's copies past 4 GB, throw std::bad_alloc.
#ifndef PEMB_EXTRACTOR_TERMMATCHER_H_
#define PEMB_EXTRACTOR_TERMMATCHER_H_

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stack>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"
#include "Extractor/src/dvmExtractComponent/LargePages.h"
#include "Extractor/src/dvmExtractComponent/MatchedElem.h"
#include "common/LanguageEncoding.h"
#include "common/UAlphab.h"

namespace PEMB {

class TermMatcher;
class TermMatcherFactory;
class TokenDelimiter;

// Orders zero-terminated forms by descending byte order.
struct gtstr {
  bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) > 0; }
};

// What the trie levels share during one lookup.
struct TermLookup {
  std::string::const_iterator start;  // where the lookup began
  std::string::const_iterator end;
  MatchResult& result;
  const MatchTypeSet& set;
  const TokenDelimiter& delimiter;
  eLang language;
  bool extractionStep;  // travels with the lookup; changes nothing
  bool hyphenSensitive;
  bool conceptEndingQuoteTolerant;
  bool wordEndingQuoteTolerant;
  bool tradeMarkTolerant;
  bool caseSensitive;
  // A stored form has changed since it was added: the leaves' order flags may
  // be stale, so they walk their entries instead of halving.
  bool formsChanged;
  const UAlphab& alphabet;
  // The alphabet's lowering as a table of 256 bytes, which every character
  // of the walk reads.
  const char* lowering;
};

// One level of the trie.
class ITermMatcher {
 public:
  using iterator = std::string::const_iterator;

  virtual ~ITermMatcher() = default;
  // Stores `entry` under the key [position, end) with `depth` character
  // levels left; returns the entry now registered under that key.
  virtual MatchedElem* addMatch(int depth, iterator& position, const iterator& end,
                                MatchedElem& entry, TermMatcher& matcher, bool caseSensitive,
                                bool hyphenSensitive, bool quoteTolerant) = 0;
  // Records in the lookup's result every candidate that the text at
  // `position` completes below this level; `depthCounter` is the number of
  // key characters consumed so far.
  virtual void find(iterator& position, const TermLookup& lookup, unsigned& depthCounter) const = 0;
  virtual void erase() = 0;
  virtual bool isLeaf() const = 0;
  virtual size_t size() const = 0;
  // A node's pair pointer (the entry for the end marker, else the child
  // level) or a leaf's entry; null past the end.
  virtual void* at(size_t index) const = 0;
};

// One edge: a character and the child level, or, for the character 0 (the
// end marker), the entry whose key ends at the node.
struct CharTermPair {
  char character = 0;
  void* pointer = nullptr;
};

// The pairs of a node, sorted by character as an unsigned byte. The pairs
// themselves come from the matcher's pool and serve at(); a lookup reads
// only the characters and pointers kept beside them, so that it reads one
// cache line per node of up to kInside pairs, and two (the node, then the
// child's pointer) up to kInLine pairs:
// - up to kInside pairs, characters and pointers inside the container;
// - beyond, characters and pointers in one block of their own, the
//   characters copied inside the container too while they are at most
//   kInLine (the wider nodes are the few near the root).
// A child pointer keeps whether the child is a leaf in its low bit, so that
// the walk needs no call to learn it. The arrays come from the matcher's
// factory, which frees them (erase forgets them).
class CharTermPairContainer {
 public:
  // A stored pointer with the leaf bit; 0 for none.
  using Slot = uintptr_t;
  static constexpr Slot kLeafBit = 1;
  static constexpr size_t kInside = 5;
  static constexpr size_t kInLine = 32;

  CharTermPairContainer() = default;
  ~CharTermPairContainer() { erase(); }
  CharTermPairContainer(const CharTermPairContainer&) = delete;
  CharTermPairContainer& operator=(const CharTermPairContainer&) = delete;

  // The child under `c`, lowered unless case sensitive; null when there is
  // none, and for 0 (the end marker is no child).
  void* find(bool caseSensitive, char c) const {
    if (!caseSensitive) c = lowered(c);
    return pointerOf(slotOf(c));
  }
  // The slot of the child under `c` as given; 0 when there is none, and for
  // 0.
  Slot slotOf(char c) const {
    const Slot* at = slotAddressOf(c);
    return at != nullptr ? *at : 0;
  }
  // Where the slot of the child under `c` (as given) is kept, inside the
  // container or in its block, found without reading the block while the
  // characters are kept inside (at most kInLine); null when there is none,
  // and for 0. Lets a walker fetch a slot before reading it.
  const Slot* slotAddressOf(char c) const {
    if (c == 0) return nullptr;
    if (size_ <= kInside) {
      for (size_t i = 0; i < size_; ++i) {
        if (insideCharacters_[i] == c) return &insideSlots_[i];
      }
      return nullptr;
    }
    return outsideSlotAddressOf(c);
  }
  static void* pointerOf(Slot slot) { return reinterpret_cast<void*>(slot & ~kLeafBit); }
  static bool isLeafSlot(Slot slot) { return (slot & kLeafBit) != 0; }

  // Puts a pool pair (c, child) at its sorted place unless `c` is present
  // already; returns the pointer now under `c`.
  void* insert(char c, ITermMatcher* child, TermMatcher& matcher);
  // Puts a pool end marker for `entry` first.
  void insertEndMarker(MatchedElem* entry, TermMatcher& matcher);
  const CharTermPair* at(size_t index) const { return index < size_ ? pairs_[index] : nullptr; }
  size_t size() const { return size_; }
  void* pointerAt(size_t index) const {
    return index < size_ ? pointerOf(slots()[index]) : nullptr;
  }
  // The first pair is an end marker.
  bool startsWithEndMarker() const { return size_ != 0 && characters()[0] == 0; }
  void erase();

 private:
  static char lowered(char c);
  // The capacity of the block for `size` pairs: a multiple of 16, so that a
  // search reads whole groups of 16 characters.
  static size_t capacityFor(size_t size) { return (size + 15) / 16 * 16; }
  const char* characters() const {
    return size_ <= kInside ? insideCharacters_
                            : reinterpret_cast<const char*>(outside_.slots) - capacityFor(size_);
  }
  const Slot* slots() const { return size_ <= kInside ? insideSlots_ : outside_.slots; }
  const Slot* outsideSlotAddressOf(char c) const;
  // The index of the first pair whose character is not below `c`.
  size_t lowerBound(char c) const;
  void insertAt(size_t index, char c, Slot slot, CharTermPair* pair, TermMatcherFactory& factory);

  // The pool pairs in pair order, in an array of the next power of two.
  CharTermPair** pairs_ = nullptr;
  uint16_t size_ = 0;
  char insideCharacters_[kInside] = {};  // while size_ <= kInside
  union {
    Slot insideSlots_[kInside];  // while size_ <= kInside
    // Beyond: the block holds capacityFor(size_) characters, then as many
    // slots; `slots` points at the first slot.
    struct {
      char characters[kInLine];  // while size_ <= kInLine, zero-padded
      Slot* slots;
    } outside_;
  };
};

// A node and its children's characters and pointers fill one cache line
// while it has at most CharTermPairContainer::kInside pairs.
class alignas(64) TermMatcherNode : public ITermMatcher {
 public:
  MatchedElem* addMatch(int depth, iterator& position, const iterator& end, MatchedElem& entry,
                        TermMatcher& matcher, bool caseSensitive, bool hyphenSensitive,
                        bool quoteTolerant) override;
  // Runs the node step for the character at `position`; a blank or '-' that
  // is not the first character of the lookup is tried as the other one too
  // when the lookup is not hyphen sensitive.
  void find(iterator& position, const TermLookup& lookup, unsigned& depthCounter) const override;
  // The node step for the character `x` at `position`.
  void find(char x, iterator& position, const TermLookup& lookup, unsigned& depthCounter) const;
  // The node step for `x` up to the child: returns the child node the walk
  // goes on with, or null when the step has ended (no child; a leaf child
  // has searched).
  const TermMatcherNode* step(char x, iterator& position, const TermLookup& lookup,
                              unsigned& depthCounter) const;
  void erase() override { children_.erase(); }
  bool isLeaf() const override { return false; }
  size_t size() const override { return children_.size(); }
  void* at(size_t index) const override;

  const CharTermPairContainer& children() const { return children_; }
  bool isEmpty() const { return children_.size() == 0; }
  // The first pair is an end marker.
  bool hasDirectTerm() const { return children_.startsWithEndMarker(); }
  // A '*' child that is a leaf or a node with an end marker.
  bool hasWildCard() const { return wildCardLevel() != nullptr; }

 private:
  // Read at every step of a walk: kept inline.
  MatchedElem* directTerm() const {
    return hasDirectTerm() ? static_cast<MatchedElem*>(children_.pointerAt(0)) : nullptr;
  }
  const ITermMatcher* wildCardLevel() const;
  // The node has no child for the text: an entry ending here, or behind a
  // trailing '*', is a candidate.
  void findAtNodeEnd(iterator& position, const TermLookup& lookup, unsigned depthCounter) const;

  CharTermPairContainer children_;
};

class TermMatcherLeaf : public ITermMatcher {
 public:
  MatchedElem* addMatch(int depth, iterator& position, const iterator& end, MatchedElem& entry,
                        TermMatcher& matcher, bool caseSensitive, bool hyphenSensitive,
                        bool quoteTolerant) override;
  // One pass comparing hyphens exactly, then, unless the lookup is hyphen
  // sensitive, one reading '-' as a blank on both sides.
  void find(iterator& position, const TermLookup& lookup, unsigned& depthCounter) const override;
  // One pass; returns the end of the text characters it compared.
  iterator findHyphenSensitive(iterator& position, const TermLookup& lookup, unsigned& depthCounter,
                               bool hyphenSensitive) const;
  // How a pass reads the entries: '-' as itself or as a blank, quote
  // sequences skipped or not, characters lowered or as stored.
  struct Reading {
    bool hyphenSensitive;
    bool quoteTolerant;
    const UAlphab* lowering;  // null: as stored
  };
  // The reading of a pass of `lookup`.
  Reading readingOf(const TermLookup& lookup, bool hyphenSensitive) const {
    // Lowering changes no character of a leaf without capitals.
    const bool lowered = !lookup.caseSensitive && formsHoldCapitals_;
    return {hyphenSensitive, lookup.wordEndingQuoteTolerant, lowered ? &lookup.alphabet : nullptr};
  }
  // Narrows [low, high] to the entries whose character at `depth` equals the
  // text character at `text`; false when none does.
  bool computeMinMaxTab(const iterator& text, const TermLookup& lookup, unsigned depth,
                        const Reading& reading, size_t& low, size_t& high) const;
  size_t getMinTabIndice(size_t hit, size_t low, char c, unsigned depth, bool mayHalve,
                         const Reading& reading) const;
  size_t getMaxTabIndice(size_t hit, size_t high, char c, unsigned depth, bool mayHalve,
                         const Reading& reading) const;
  void erase() override {}
  bool isLeaf() const override { return true; }
  size_t size() const override { return copies_.size(); }
  void* at(size_t index) const override {
    return index < copies_.size() ? copies_[index].entry : nullptr;
  }
  // The number of character levels above the leaf; set once by the node
  // that makes it.
  void setLevel(unsigned level) { level_ = level; }
  // Copies again the form and quote flag of `entry`, which have changed.
  void refreshCopy(const MatchedElem& entry);

 private:
  // The entry, where the copy of its form starts in `forms_`, its length,
  // its quote flag, and the form's first characters from the leaf's level
  // on again, so that most reads of a search by halves touch one line of
  // memory per entry. One array for entries and copies: a leaf, most often
  // of one entry, costs one allocation less.
  struct alignas(32) FormCopy {
    static constexpr size_t kHead = 15;
    MatchedElem* entry;
    uint32_t offset;
    uint32_t length;
    char head[kHead];  // from the level on, zero-padded
    bool quoteFlag;
  };

  // The form of entry `index` read from `position` on, as FormReader reads
  // the entry.
  FormReader readerAt(size_t index, unsigned position, bool hyphenSensitive,
                      bool quoteTolerant) const {
    const FormCopy& copy = copies_[index];
    return FormReader(forms_.data() + copy.offset, copy.quoteFlag, position, hyphenSensitive,
                      quoteTolerant);
  }
  const char* formAt(size_t index) const { return forms_.data() + copies_[index].offset; }
  // The entry's character at `position` as `reading` reads it.
  char charAt(size_t index, unsigned position, const Reading& reading) const {
    const char c = storedCharAt(index, position, reading.hyphenSensitive, reading.quoteTolerant);
    return reading.lowering != nullptr ? reading.lowering->MajusEnMinus(c) : c;
  }
  // The entry's character at `position` as getCharAtWithoutAposS reads it
  // (0 at and past the end of the form).
  char storedCharAt(size_t index, unsigned position, bool hyphenSensitive,
                    bool quoteTolerant) const {
    const FormCopy& copy = copies_[index];
    if (position >= copy.length) return 0;
    const char c = position >= level_ && position - level_ < FormCopy::kHead
                       ? copy.head[position - level_]
                       : forms_[copy.offset + position];
    if (!copy.quoteFlag) return c;
    if (!quoteTolerant) return c == '-' && !hyphenSensitive ? ' ' : c;
    return readerAt(index, position, hyphenSensitive, quoteTolerant).current();
  }
  // Appends a copy of the entry's form to `forms_`.
  FormCopy copyOf(const MatchedElem& entry);
  // Compares the characters of two entries from the leaf's level on.
  int compareFromLevel(size_t a, size_t b, const Reading& reading) const;
  // Keeps the order flags true only while the entry at `at` agrees with its
  // neighbours.
  void checkOrderAround(size_t at, const std::string& loweredForm);

  // The entries with copies of their forms and quote flags, in entry order:
  // lookups read these instead of asking each entry for its form. The forms
  // are appended, each zero-terminated; a changed form is appended again.
  std::vector<FormCopy> copies_;
  std::string forms_;
  // Some form copied here holds a '-'.
  bool formsHoldHyphen_ = false;
  // Some form copied here holds a character that lowering changes.
  bool formsHoldCapitals_ = false;
  unsigned level_ = 0;
  // The lower-cased forms never decrease along the entries: insertion may
  // search by halves. Once false it stays false.
  bool formsOrdered_ = true;
  // Per [lowered][hyphenSensitive][quoteTolerant] reading: the characters
  // from the level on never decrease along the entries, so the entries
  // sharing a character at a depth are found by halves.
  bool readingOrdered_[2][2][2] = {{{true, true}, {true, true}}, {{true, true}, {true, true}}};
  bool ordered(const Reading& reading) const {
    return readingOrdered_[reading.lowering != nullptr][reading.hyphenSensitive]
                          [reading.quoteTolerant];
  }
};

// The pools of one matcher.
class TermMatcherFactory {
 public:
  static constexpr size_t kPairsPerBlock = 100000;
  // 32768: one large page.
  static constexpr size_t kNodesPerBlock = kLargePage / sizeof(TermMatcherNode);
  static constexpr size_t kLeavesPerBlock = 10000;

  TermMatcherFactory() = default;
  ~TermMatcherFactory() { erase(); }
  TermMatcherFactory(const TermMatcherFactory&) = delete;
  TermMatcherFactory& operator=(const TermMatcherFactory&) = delete;

  CharTermPair* getTermPair(char c, ITermMatcher* child);
  CharTermPair* getTermPair(char c, MatchedElem* entry);
  TermMatcherNode* getNode() { return nodes_.take(); }
  TermMatcherLeaf* getLeaf() { return leaves_.take(); }
  // Memory for an array of a node's pairs: `bytes` (a multiple of 16, at
  // most kArrayBlockBytes), aligned to 16, uninitialised. An array given
  // back serves a later request of its size: a node that grows leaves no
  // garbage behind, and a dictionary pays a block, not an allocation, per
  // node.
  static constexpr size_t kArrayBlockBytes = 256 * 1024;
  void* takeArray(size_t bytes);
  void giveArrayBack(void* array, size_t bytes);
  // Destroys every block of every pool.
  void erase();
  void deleteTermPairs() { pairs_.clear(); }
  void deleteNodes() { nodes_.clear(); }
  void deleteLeaves() { leaves_.clear(); }

  size_t pairBlockCount() const { return pairs_.blockCount(); }
  size_t nodeBlockCount() const { return nodes_.blockCount(); }
  size_t leafBlockCount() const { return leaves_.blockCount(); }

 private:
  BlockPool<CharTermPair> pairs_{kPairsPerBlock};
  BlockPool<TermMatcherNode> nodes_{kNodesPerBlock, true};
  BlockPool<TermMatcherLeaf> leaves_{kLeavesPerBlock};
  std::vector<std::unique_ptr<char[]>> arrayBlocks_;
  size_t arrayBlockUsed_ = kArrayBlockBytes;
  // The arrays given back, by size / 16.
  std::vector<std::vector<void*>> freeArrays_;
};

// The entries of plain forms by form, for TermMatcher::findWholeForm: open
// addressing over one array of (hash, entry) slots, at most half of them
// used, so that adding allocates no node per entry, a lookup reads one slot
// before the entry and clearing frees one array. The forms are the entries'
// own texts, read on a hash hit.
class PlainFormIndex {
 public:
  // The hash of `form` the index uses.
  static size_t hashOf(std::string_view form) { return std::hash<std::string_view>()(form); }
  // Adds `entry` under `form` unless the form is there already.
  void insert(std::string_view form, MatchedElem* entry);
  // The entry under `form` (of hash `hash`), or null.
  MatchedElem* find(std::string_view form) const { return find(form, hashOf(form)); }
  MatchedElem* find(std::string_view form, size_t hash) const;
  // For fetching ahead: the slot a lookup of `hash` reads first, and the
  // entry of the first slot holding `hash` from there (read without any
  // form: maybe not the one the lookup gives; null when there is none).
  const void* firstSlotOf(size_t hash) const {
    return used_ == 0 ? nullptr : &slots_[hash & (slots_.size() - 1)];
  }
  MatchedElem* guess(size_t hash) const;
  void clear();

 private:
  struct Slot {
    size_t hash;
    MatchedElem* entry;  // null: free
  };
  // The entry of the first slot from `hash`'s on that holds `hash` and that
  // `accept` takes; null once a free slot comes.
  template <typename Accept>
  MatchedElem* probe(size_t hash, Accept accept) const {
    if (used_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.entry == nullptr) return nullptr;
      if (slot.hash == hash && accept(*slot.entry)) return slot.entry;
    }
  }
  void grow();

  std::vector<Slot> slots_;  // a power of two in size
  size_t used_ = 0;
};

// Pointers by a key that is a pointer or an integer: open addressing over
// one array of (key, pointer) slots, at most half of them used, a key in as
// many slots as it was inserted. Adding allocates no node per key (a table
// of many keys pays once per doubling) and clearing frees one array; for the
// tables a dictionary fills with one key per entry. Never stores a null
// pointer (a free slot).
template <typename Key, typename Value>
class PointerTable {
 public:
  void insert(Key key, Value* value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    put(Slot{key, value});
    ++used_;
  }
  // Inserts `value` under `key` unless the key is there; returns the
  // pointer now under it. One probe for both.
  Value* insertIfAbsent(Key key, Value* value) {
    if (2 * (used_ + 1) > slots_.size()) grow();
    const size_t mask = slots_.size() - 1;
    size_t at = slotOf(key) & mask;
    for (; slots_[at].value != nullptr; at = (at + 1) & mask) {
      if (slots_[at].key == key) return slots_[at].value;
    }
    slots_[at] = Slot{key, value};
    ++used_;
    return value;
  }
  // A pointer inserted under `key` (the only one, for a key inserted
  // once), or null.
  Value* find(Key key) const {
    if (used_ == 0) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t at = slotOf(key) & mask; slots_[at].value != nullptr; at = (at + 1) & mask) {
      if (slots_[at].key == key) return slots_[at].value;
    }
    return nullptr;
  }
  // Calls `visit` with every pointer inserted under `key`.
  template <typename Visit>
  void forEach(Key key, Visit visit) const {
    if (used_ == 0) return;
    const size_t mask = slots_.size() - 1;
    for (size_t at = slotOf(key) & mask; slots_[at].value != nullptr; at = (at + 1) & mask) {
      if (slots_[at].key == key) visit(*slots_[at].value);
    }
  }
  void clear() {
    std::vector<Slot>().swap(slots_);
    used_ = 0;
  }

 private:
  struct Slot {
    Key key;
    Value* value;  // null: free
  };
  // Keys are often neighbours at a fixed stride (entries in their pools,
  // consecutive ids): a full mix of the bits spreads them over all slots.
  static size_t slotOf(Key key) {
    uint64_t bits;
    if constexpr (std::is_pointer<Key>::value) {
      bits = reinterpret_cast<uintptr_t>(key);
    } else {
      bits = static_cast<uint64_t>(key);
    }
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return static_cast<size_t>(bits ^ (bits >> 31));
  }
  void put(const Slot& slot) {
    const size_t mask = slots_.size() - 1;
    size_t at = slotOf(slot.key) & mask;
    while (slots_[at].value != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
  void grow() {
    std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()), Slot{Key(), nullptr});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.value != nullptr) put(slot);
    }
  }

  std::vector<Slot> slots_;  // a power of two in size
  size_t used_ = 0;
};

// Walks the entries of a matcher; the caller deletes it.
class IMatchIterator {
 public:
  virtual ~IMatchIterator() = default;
  // Advances to the next entry whose kind is in the iterator's set.
  virtual bool hasMore() = 0;
  // The entry found by the last hasMore (null before the first).
  virtual MatchedElem* next() = 0;
};

// The matcher is the root node of its trie.
class TermMatcher : public TermMatcherNode {
 public:
  using iterator = std::string::const_iterator;

  TermMatcher();
  explicit TermMatcher(eLang language);
  // Sets the defaults of `language`; the contents stay.
  void init(eLang language);

  void setDepth(int depth) { depth_ = static_cast<int16_t>(depth); }
  // Also turns case sensitivity on.
  void setLanguage(eLang language);
  eLang getLanguage() const { return language_; }
  void setCaseSensitive(bool on) { caseSensitive_ = on; }
  bool isCaseSensitive() const { return caseSensitive_; }
  void setHyphenSensitive(bool on) { hyphenSensitive_ = on; }
  bool isHyphenSensitive() const { return hyphenSensitive_; }
  void setExtractionStep(bool on) { extractionStep_ = on; }
  bool isExtractionStep() const { return extractionStep_; }
  void setConceptEndingQuoteTolerant(bool on) { conceptEndingQuoteTolerant_ = on; }
  bool isConceptEndingQuoteTolerant() const { return conceptEndingQuoteTolerant_; }
  void setWordEndingQuoteTolerant(bool on) { wordEndingQuoteTolerant_ = on; }
  bool isWordEndingQuoteTolerant() const { return wordEndingQuoteTolerant_; }
  void setTradeMarkTolerant(bool on) { tradeMarkTolerant_ = on; }
  bool isTradeMarkTolerant() const { return tradeMarkTolerant_; }

  // Stores the entry under its form and returns the entry registered under
  // that key: the earlier entry when the key was there already (first
  // definition wins, also in the Japanese mode), else `entry`. With
  // word-ending quote tolerance the key drops a quote before a blank and a
  // quote-'s' before the end or a blank (the entry's quote flag tells whether
  // it did; a form starting with '-' is kept whole).
  MatchedElem* addElem(MatchedElem& entry);
  // Stores at the root as TermMatcherNode does and keeps the whole-form
  // index in step.
  MatchedElem* addMatch(int depth, iterator& position, const iterator& end, MatchedElem& entry,
                        TermMatcher& matcher, bool caseSensitive, bool hyphenSensitive,
                        bool quoteTolerant) override;

  // The longest match of the set's kinds starting at `position` in
  // [position, end), by the matcher's case sensitivity or the given one.
  // A valid result moves `position` to the match end and fills the surface.
  // In the Japanese mode only the whole text can match and `position` stays.
  // Even with kind 2 in the set the result stays invalid when the word token
  // would end on a blank (in languages where an apostrophe continues a word,
  // the blank after it does too: "rock' n"); the caller steps on.
  void findElem(iterator& position, const iterator& end, MatchResult& result,
                const MatchTypeSet& set, const TokenDelimiter& delimiter, bool caseSensitive) const;
  // Called at every token of a walk: no call of its own.
  void findElem(iterator& position, const iterator& end, MatchResult& result,
                const MatchTypeSet& set, const TokenDelimiter& delimiter) const {
    findElem(position, end, result, set, delimiter, caseSensitive_);
  }
  // The same over a copy of `text` kept in the result.
  void findElem(const char* text, MatchResult& result, const MatchTypeSet& set,
                const TokenDelimiter& delimiter, bool caseSensitive) const;
  void findElem(const char* text, MatchResult& result, const MatchTypeSet& set,
                const TokenDelimiter& delimiter) const;
  // What a walker over one text fetches ahead: the lookups of the next few
  // words, each taken one memory fetch further at every call, so that by the
  // time the walker looks a word up its nodes and its entry are in cache. A
  // word is guessed to start at a byte above 0x20 after one at most 0x20 and
  // to run to the next such byte; the guess decides only what is fetched.
  class FetchAhead {
   public:
    // Forgets the words ahead: the walker's text or position has changed.
    void reset() { count_ = 0; }

   private:
    friend class TermMatcher;
    static constexpr int kWords = 6;
    struct Cursor {
      iterator start;
      iterator position;            // the next text character to look up
      const TermMatcherNode* node;  // where the walk stands; null once done
      // The slot of `node` for the character before `position`, asked for
      // by the last fetch; null when the last fetch asked for `node`.
      const CharTermPairContainer::Slot* slot;
      uintptr_t fetched;  // the first line of the last node fetch
      int depth;          // the level of `node`
      // A plain word (see plainWordEnd), looked up by the hash of its form
      // instead of a walk.
      bool plainWord;
      size_t hash;
    };
    Cursor cursors_[kWords];
    int first_ = 0;
    int count_ = 0;
    iterator scan_;  // where the next word is looked for
    iterator end_;
  };
  // The nodes of the first levels, and the slots of the first two, which a
  // large dictionary keeps in cache: fetching ahead reads them at once.
  static constexpr int kFetchAheadLevels = 3;
  // Called by a walker when it hands out an item that ends at `position`:
  // forgets the words ahead that start before it, takes the others one fetch
  // further and adds words up to six. Reads only the matcher.
  void fetchAhead(FetchAhead& ahead, const iterator& position, const iterator& end) const;
  // The entry that findElem over the whole of `form` gives when its match
  // covers all of it (by either case sensitivity), else null, found without
  // walking the trie: true with `entry` set when the form is plain, no key
  // that is not plain shares its first character, the matcher is not in the
  // Japanese mode and word-ending quote tolerance is off; false otherwise
  // (the caller walks the trie).
  bool findWholeForm(const std::string& form, const MatchTypeSet& set, MatchedElem*& entry) const;
  // `entry`'s form is about to change in place (a concept taking another
  // surface while stored): the node levels keep its old key while a leaf
  // reads the new form, so findWholeForm leaves every text that could reach
  // it to the trie from now on.
  void formChanging(const MatchedElem& entry);
  // `entry`'s form or quote flag has changed: the leaves holding it copy
  // them again.
  void formChanged(const MatchedElem& entry);
  // Called by a leaf that stores `entry`.
  void leafHolds(const MatchedElem& entry, TermMatcherLeaf& leaf) {
    leavesOf_.insert(&entry, &leaf);
  }
  // True once formChanging was called since the last erase.
  bool formsChanged() const { return formsChanged_; }
  // Whether findElem answers a word of lower-case letters from the
  // whole-form index when it can; off (the default), every lookup walks the
  // trie. The answers are the same either way. It pays where the walk over
  // a word reads many node levels out of cache (a deep trie of a large
  // dictionary); over a shallow trie kept in cache it costs a little.
  void setPlainWordLookup(bool on) { plainWordLookup_ = on; }
  // Whether findElem reads the first characters of the text in tables of
  // the root's children before it walks: most lookups (a word or a blank
  // that starts no key) then need no walk, and the others skip the root's
  // search. On by default; the answers are the same either way.
  void setFirstCharactersFilter(bool on) { firstCharactersFilter_ = on; }

  // New iterators over all kinds or the kinds of a set, in trie order
  // (keys ascending as unsigned bytes, a key before the keys extending it;
  // within a leaf by lower-cased form) or reversed. In the Japanese mode
  // forward runs the forms in descending byte order, reverse ascending.
  IMatchIterator* getMatchedElems() const;
  IMatchIterator* getMatchedElems(const MatchTypeSet& set) const;
  IMatchIterator* getMatchedElemsReverse() const;
  IMatchIterator* getMatchedElemsReverse(const MatchTypeSet& set) const;

  // Empties the matcher (pools, root pairs, Japanese map); entries are not
  // touched.
  void erase() override;
  TermMatcherFactory& getFactory() { return factory_; }

 private:
  friend class IMatchIteratorImp;
  using FormMap = std::map<const char*, MatchedElem*, gtstr>;

  // True when the text at `position` is one blank followed by the end or a
  // character that, read after a blank, starts no key and none of the
  // tolerance rules reads otherwise: the walk would record nothing, and the
  // lookup gives the blank's token.
  bool blankStartsNoKey(const iterator& position, const iterator& end, bool caseSensitive) const;
  // True when the walk from `position` (not the end) would record nothing
  // and stay there: the root has no child under its character as the walk
  // reads it, no key is empty and no quote rule reads the character as
  // another one. Most words of a text start no key: one bit read instead
  // of the walk.
  bool startsNoKey(const iterator& position, bool caseSensitive) const {
    const char first = *position;
    return !startsKey_[caseSensitive].test(static_cast<unsigned char>(first)) && !emptyKey_ &&
           !(wordEndingQuoteTolerant_ && first == '\'');
  }
  // True when the walk from `position` (not the end), past a child of the
  // root, would record nothing and stop one character on: the child is a
  // node with no entry and no '*' child, and the text ends there or its
  // second character, which no rule reads as another one (a blank, '-' or
  // quote may be), leads to no child of it. No key may be empty.
  bool secondStartsNoKey(const iterator& position, const iterator& end, bool caseSensitive) const {
    const unsigned char first = static_cast<unsigned char>(asRead(*position, caseSensitive));
    if (!plainRootChild_.test(first)) return false;
    const iterator next = position + 1;
    if (next == end) return true;
    const char second = *next;
    if (second == ' ' || second == '-' || second == '\'') return false;
    const auto& child =
        *static_cast<const TermMatcherNode*>(CharTermPairContainer::pointerOf(rootSlots_[first]));
    return child.children().slotOf(asRead(second, caseSensitive)) == 0;
  }
  // A character of a key or a text as the trie stores and walks it.
  char asRead(char c, bool caseSensitive) const {
    return caseSensitive ? c : lowered_[static_cast<unsigned char>(c)];
  }
  // Keeps the tables of the root's children in step with the child under
  // the stored character `first`.
  void noteRootChild(char first);
  // The plain word at `position`: the run of lower-case letters there (the
  // first one may be a capital when the lookup is not case sensitive), when
  // the trie walk over it and the byte after it can only end in the entry of
  // its form as the walk reads it, if any (see findElem). Returns where the
  // word ends, with the form in `form` (kPlainWordMax bytes) and its hash in
  // `hash`; or `position` when the walk must decide: when no key that is not
  // plain starts with the word's first letter (a '*', a capital, a quote, a
  // hyphen...), no plain key goes on after the word with another byte than a
  // letter, the byte after it is the end or one that no reading turns into
  // a letter (nor 0xFE or 0xFF), the word is at most kPlainWordMax long, no
  // key is empty and word-ending quote tolerance is off.
  static constexpr size_t kPlainWordMax = 64;
  iterator plainWordEnd(const iterator& position, const iterator& end, bool caseSensitive,
                        char* form, size_t& hash) const;
  // Whether some plain key goes on after the prefix of hash `hash` with a
  // byte other than a lower-case letter (or may: the test is by hash).
  bool isContinued(size_t hash) const {
    if (continuedBits_.empty()) return false;
    const size_t bit = hash & (continuedBits_.size() * 64 - 1);
    return (continuedBits_[bit / 64] >> (bit % 64) & 1) != 0;
  }
  // Notes the prefixes of a plain key that the key goes on after with a
  // byte other than a lower-case letter.
  void addContinuedPrefixes(std::string_view key);

  int16_t depth_;
  eLang language_;
  bool extractionStep_;
  TermMatcherFactory factory_;
  bool hyphenSensitive_;
  bool conceptEndingQuoteTolerant_;
  bool wordEndingQuoteTolerant_;
  bool caseSensitive_;
  bool tradeMarkTolerant_;
  FormMap japaneseForms_;
  // The stored entries of plain forms.
  PlainFormIndex plainForms_;
  // The first key characters (as stored and lowered) of the keys that are
  // not plain.
  std::bitset<256> mixedFirstChars_;
  // The root's slot under each stored character, 0 for none (a child
  // stays where it was made until erase).
  CharTermPairContainer::Slot rootSlots_[256] = {};
  // Per case sensitivity of a lookup, the text bytes the root has a child
  // under as the walk reads them: a lookup whose first byte is not among
  // them gives the fallback token without a walk (see startsNoKey).
  std::bitset<256> startsKey_[2];
  // The stored characters whose root child is a node with no entry and no
  // '*' child, which only its children's characters take further (see
  // secondStartsNoKey).
  std::bitset<256> plainRootChild_;
  // The root holds the entry of the empty key.
  bool emptyKey_ = false;
  bool firstCharactersFilter_ = true;
  // The process's lowering, read at every character a lookup lowers: one
  // read instead of three through the alphabet.
  char lowered_[256];
  // The root's slot under a blank, 0 while there is none: a child stays
  // where it was made until erase, and blank tokens ask for it.
  CharTermPairContainer::Slot blankSlot_ = 0;
  // The child under a blank is a leaf, or a node with an entry or a
  // wildcard: a blank token must walk. Only keys after a blank change it.
  bool blankWalks_ = false;
  // The process's alphabet, which the walk reads.
  const UAlphab* alphabet_;
  bool formsChanged_ = false;
  bool plainWordLookup_ = false;
  // The hashes of the prefixes addContinuedPrefixes noted, and a bit set of
  // them (a power of two of bits, at least eight per hash).
  std::vector<size_t> continuedHashes_;
  std::vector<uint64_t> continuedBits_;
  // The leaves that store each entry, for formChanged.
  PointerTable<const MatchedElem*, TermMatcherLeaf> leavesOf_;
};

// May a match end at `position`? It may move `position` over a quote (or
// quote-'s) with concept-ending quote tolerance, or over a trade-mark sign
// ("(c)", "[r]", "(s)", "(tm)") with trade-mark tolerance.
bool isGoodTextEnding(const std::string::const_iterator& start,
                      std::string::const_iterator& position, const std::string::const_iterator& end,
                      const TokenDelimiter& delimiter, eLang language,
                      bool conceptEndingQuoteTolerant, bool tradeMarkTolerant);

// Verifies the rest of a leaf entry, read by `expected` from where the
// lookup has come (lowered when `lowerExpected`), against the text at
// `position`; on a match `position` is where the match ends. `readEnd` is
// the end of the text characters it compared.
bool compare(FormReader expected, std::string::const_iterator& position, const TermLookup& lookup,
             bool hyphenSensitive, bool lowerExpected, std::string::const_iterator& readEnd);

// One saved place of an iteration.
struct _TermMatcherPos {
  const ITermMatcher* level;
  int64_t index;
};

class IMatchIteratorImp : public IMatchIterator {
 public:
  IMatchIteratorImp(const TermMatcher& matcher, const MatchTypeSet& set, bool reverse);
  bool hasMore() override;
  MatchedElem* next() override { return current_; }
  // The next stored entry in walk order, whatever its kind; null at the end.
  virtual MatchedElem* skipToNextValidMatch();

 private:
  void push(const ITermMatcher* level);

  const TermMatcher* matcher_;
  std::stack<_TermMatcherPos, std::deque<_TermMatcherPos>> positions_;
  MatchedElem* current_ = nullptr;
  MatchTypeSet set_;
  bool reverse_;
  TermMatcher::FormMap::const_iterator formPosition_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TERMMATCHER_H_

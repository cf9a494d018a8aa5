// The trie's structure, pools, insertion, the whole-form index and
// iteration; lookups are in TermMatcherFind.cpp.
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/UAlphab.h"

namespace PEMB {

namespace {

// The key of a form under word-ending quote tolerance: a quote before a
// blank is dropped (the blank stays), a quote-'s' before the end or a blank
// is dropped with its 's'; other quotes stay. A form starting with '-' is
// kept whole. `dropped` tells whether anything was taken out.
std::string quoteFreeKey(const char* form, bool& dropped) {
  dropped = false;
  // A form that starts with '-' comes back unchanged, with `dropped` still false, so its quotes
  // are never dropped.
  if (form[0] == '-') return form;
  std::string key;
  for (const char* c = form; *c != 0; ++c) {
    if (*c == '\'') {
      // A quote before a blank is dropped and the blank stays: "rock' n" gives "rock n" with
      // `dropped` true.
      if (c[1] == ' ') {
        dropped = true;
        continue;
      }
      // A quote-'s' is dropped only when the end or a blank follows. "John's car" gives "John
      // car", while "it'sx" keeps its quote.
      if (c[1] == 's' && (c[2] == 0 || c[2] == ' ')) {
        dropped = true;
        // This skips the 's'; the loop's own increment then moves past it, so the blank after it
        // is still copied.
        ++c;
        continue;
      }
    }
    key.push_back(*c);
  }
  return key;
}

// strcmp of the lower-cased form with `key`.
int compareLowered(const char* form, const std::string& key, const UAlphab& alphabet) {
  // Only the form is lowered, so `key` must already be in the stored case. A missing key byte
  // reads as 0, which means a longer form sorts after its prefix: "abc" against "ab" stops at
  // index 2 with 'c' > 0 and returns 1.
  for (size_t i = 0;; ++i) {
    const unsigned char f = byteOf(alphabet.MajusEnMinus(form[i]));
    const unsigned char k = i < key.size() ? byteOf(key[i]) : 0;
    if (f != k) return f < k ? -1 : 1;
    if (f == 0) return 0;
  }
}

// The characters of a plain form besides its inner blanks: lowering leaves
// them alone and no tolerance rule of a lookup reads them (hyphens and
// blanks swap, quotes and trade-mark signs may end a match, '*' ends a key,
// blanks end no match).
const std::array<bool, 256>& plainCharacters() {
  // The table is built once, on the first call, from the process's alphabet; later calls read it
  // without any lowering.
  static const std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> plain{};
    const UAlphab& alphabet = *UAlphabFactory::getAlphab();
    // Bytes from 0x21 on: the blank and the control bytes are never plain, and 0x7F and 0xA0 are
    // left out as well.
    for (int b = 0x21; b < 0x100; ++b) {
      const char c = static_cast<char>(b);
      plain[static_cast<size_t>(b)] = b != 0x7F && b != 0xA0 && alphabet.MajusEnMinus(c) == c &&
                                      std::strchr("'-*()[]", c) == nullptr;
    }
    return plain;
  }();
  return kPlain;
}

bool isPlainForm(const char* form, size_t length) {
  const std::array<bool, 256>& plain = plainCharacters();
  // Both ends must be plain characters, so " new" and "new " are not plain forms. An empty form is
  // never plain either.
  if (length == 0 || !plain[byteOf(form[0])] || !plain[byteOf(form[length - 1])]) return false;
  for (size_t i = 1; i + 1 < length; ++i) {
    // Inner bytes may also be blanks, so "new york" is plain while "new-york" and "New" are not.
    if (!plain[byteOf(form[i])] && form[i] != ' ') return false;
  }
  return true;
}

// The leaf bit of a child's pointer and the end marker's entry pointer share
// the low bit.
static_assert(alignof(TermMatcherLeaf) > 1 && alignof(MatchedElem) > 1, "no room for the leaf bit");
// A node must fill one 64-byte line, as TermMatcherNode's alignment and the pool's per-page count
// assume.
static_assert(sizeof(TermMatcherNode) == 64, "a node is one cache line");

}  // namespace

char CharTermPairContainer::lowered(char c) { return UAlphabFactory::getAlphab()->MajusEnMinus(c); }

const CharTermPairContainer::Slot* CharTermPairContainer::outsideSlotAddressOf(char c) const {
#if defined(__SSE2__)
  // Whole groups of 16 characters are read; those past the size are masked
  // out.
  const __m128i wanted = _mm_set1_epi8(c);
  auto hitsIn = [&wanted](const char* group) {
    const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(read, wanted)));
  };
  // Up to kInLine pairs, the two 16-byte loads read the zero-padded inline copy of the characters,
  // so the block is never touched. For size 20 the mask (1<<20)-1 keeps bits 0 to 19, and the
  // lowest set bit is the pair's index.
  if (size_ <= kInLine) {
    uint64_t hits = hitsIn(outside_.characters) | hitsIn(outside_.characters + 16) << 16;
    hits &= (uint64_t{1} << size_) - 1;
    return hits != 0 ? &outside_.slots[__builtin_ctzll(hits)] : nullptr;
  }
  const char* characters = this->characters();
  // Blocks hold capacityFor(size_) characters, a multiple of 16, so each group read stays inside
  // the block. For size 40 the groups start at 0, 16 and 32, and the last one is masked to 8 bits.
  for (size_t group = 0; group < size_; group += 16) {
    uint32_t hits = hitsIn(characters + group);
    if (size_ - group < 16) hits &= (1u << (size_ - group)) - 1;
    if (hits != 0) return &outside_.slots[group + static_cast<size_t>(__builtin_ctz(hits))];
  }
  return nullptr;
#else
  // Without SSE2 the lookup is a binary search over the sorted characters instead.
  const size_t at = lowerBound(c);
  return at < size_ && characters()[at] == c ? &outside_.slots[at] : nullptr;
#endif
}

// The comparison is on unsigned bytes, to match the pair order, so the end marker (0) always sorts
// first and 0xE9 sorts after 'z'.
size_t CharTermPairContainer::lowerBound(char c) const {
  const unsigned char value = byteOf(c);
  const char* sorted = characters();
  size_t low = 0;
  size_t high = size_;
  while (low < high) {
    const size_t middle = (low + high) / 2;
    if (byteOf(sorted[middle]) < value) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

namespace {

// The size of a pairs' array of `capacity` pointers in the factory's blocks.
size_t pairArrayBytes(size_t capacity) { return (capacity * sizeof(CharTermPair*) + 15) / 16 * 16; }

}  // namespace

void CharTermPairContainer::insertAt(size_t index, char c, Slot slot, CharTermPair* pair,
                                     TermMatcherFactory& factory) {
  const size_t size = size_;
  // The pairs' array doubles at each power of two.
  if ((size & (size - 1)) == 0) {
    const size_t capacity = size == 0 ? 1 : 2 * size;
    auto* grown = static_cast<CharTermPair**>(factory.takeArray(pairArrayBytes(capacity)));
    std::copy(pairs_, pairs_ + size, grown);
    // For size 0 there is no array yet to give back.
    if (size != 0) factory.giveArrayBack(pairs_, pairArrayBytes(size));
    pairs_ = grown;
  }
  std::copy_backward(pairs_ + index, pairs_ + size, pairs_ + size + 1);
  pairs_[index] = pair;

  // The test uses the size before insertion, so while it is below kInside the new pair still fits
  // in the inside arrays.
  if (size < kInside) {
    std::copy_backward(insideCharacters_ + index, insideCharacters_ + size,
                       insideCharacters_ + size + 1);
    std::copy_backward(insideSlots_ + index, insideSlots_ + size, insideSlots_ + size + 1);
    insideCharacters_[index] = c;
    insideSlots_[index] = slot;
  } else {
    char* characters;
    Slot* slots;
    // A new block is needed when moving out of the inside arrays (5 pairs become 6, capacity 16)
    // or when a block is full (16 become 17, capacity 32). In every other case capacityFor(size+1)
    // equals capacityFor(size), and the current block has room.
    if (size == kInside || size % 16 == 0) {
      // A new block for one more group of 16, zeroed so that a search reads
      // no undefined byte.
      const size_t capacity = capacityFor(size + 1);
      const size_t bytes = capacity * (1 + sizeof(Slot));
      char* block = static_cast<char*>(factory.takeArray(bytes));
      std::memset(block, 0, bytes);
      characters = block;
      slots = reinterpret_cast<Slot*>(block + capacity);
      // These copies read through characters() and slots() while size_ is still the old one, so at
      // size 5 they read the inside arrays. That must happen before outside_ is written, because
      // outside_ shares its memory with insideSlots_.
      std::copy(this->characters(), this->characters() + size, characters);
      std::copy(this->slots(), this->slots() + size, slots);
      // An old block exists only past kInside, and it is given back under the capacity it was
      // taken with.
      if (size > kInside) {
        factory.giveArrayBack(const_cast<char*>(this->characters()),
                              capacityFor(size) * (1 + sizeof(Slot)));
      }
    } else {
      characters = const_cast<char*>(this->characters());
      slots = outside_.slots;
    }
    std::copy_backward(characters + index, characters + size, characters + size + 1);
    std::copy_backward(slots + index, slots + size, slots + size + 1);
    characters[index] = c;
    slots[index] = slot;
    // This is written only after every read of insideSlots_, because the union overlaps it.
    outside_.slots = slots;
    // The inline copy is kept only while the new size is at most kInLine. Zero filling makes the
    // SSE reads past the size meet no stale byte; from 33 pairs on, the search reads the block.
    if (size + 1 <= kInLine) {
      std::fill(std::copy(characters, characters + size + 1, outside_.characters),
                outside_.characters + kInLine, '\0');
    }
  }
  // A node is limited to the uint16_t range of pairs; there are at most 256 distinct characters.
  size_ = static_cast<uint16_t>(size + 1);
}

void CharTermPairContainer::erase() {
  // This only forgets the arrays: the factory owns them and frees them in its own erase.
  pairs_ = nullptr;
  size_ = 0;
}

void* CharTermPairContainer::insert(char c, ITermMatcher* child, TermMatcher& matcher) {
  const size_t at = lowerBound(c);
  // When `c` is present already, the existing pointer comes back and `child` is stored nowhere.
  if (at < size_ && characters()[at] == c) return pointerOf(slots()[at]);
  // The leaf bit fits because the static_asserts keep leaf and entry pointers aligned to at least
  // 2.
  const Slot slot = reinterpret_cast<Slot>(child) | (child->isLeaf() ? kLeafBit : 0);
  TermMatcherFactory& factory = matcher.getFactory();
  insertAt(at, c, slot, factory.getTermPair(c, child), factory);
  return child;
}

void CharTermPairContainer::insertEndMarker(MatchedElem* entry, TermMatcher& matcher) {
  TermMatcherFactory& factory = matcher.getFactory();
  // Index 0 is always the sorted place of character 0. The entry pointer carries no leaf bit.
  insertAt(0, '\0', reinterpret_cast<Slot>(entry), factory.getTermPair(0, entry), factory);
}

MatchedElem* TermMatcherNode::addMatch(int depth, iterator& position, const iterator& end,
                                       MatchedElem& entry, TermMatcher& matcher, bool caseSensitive,
                                       bool hyphenSensitive, bool quoteTolerant) {
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  TermMatcherNode* node = this;
  // Called on the root: a child's level is the number of characters read.
  unsigned level = 0;
  for (;;) {
    if (position == end) {
      // When an entry ends here already, the first definition wins: the earlier entry comes back
      // and `entry` is not stored.
      if (MatchedElem* earlier = node->directTerm()) return earlier;
      node->children_.insertEndMarker(&entry, matcher);
      return &entry;
    }
    // Key characters are lowered unless case sensitive, the same way lookups read the text.
    const char c = caseSensitive ? *position : alphabet.MajusEnMinus(*position);
    auto* child = static_cast<ITermMatcher*>(node->children_.find(true, c));
    if (child == nullptr) {
      // Only a node entered with depth 1 makes a leaf, so a depth of 0 or less never makes one,
      // and every key character becomes a node.
      if (depth - 1 == 0) {
        TermMatcherLeaf* leaf = matcher.getFactory().getLeaf();
        // The leaf's level counts every character read so far, its own included.
        leaf->setLevel(level + 1);
        child = leaf;
      } else {
        child = matcher.getFactory().getNode();
      }
      node->children_.insert(c, child, matcher);
    }
    ++position;
    --depth;
    ++level;
    // The leaf ignores `position` and sorts by the entry's full form.
    if (child->isLeaf()) {
      return child->addMatch(depth, position, end, entry, matcher, caseSensitive, hyphenSensitive,
                             quoteTolerant);
    }
    node = static_cast<TermMatcherNode*>(child);
  }
}

void* TermMatcherNode::at(size_t index) const { return children_.pointerAt(index); }

const ITermMatcher* TermMatcherNode::wildCardLevel() const {
  const auto* level = static_cast<const ITermMatcher*>(children_.find(true, '*'));
  if (level == nullptr) return nullptr;
  // A '*' child counts as a wildcard only when a key ends right after the '*', as a leaf or as a
  // node's end marker.
  return level->isLeaf() || static_cast<const TermMatcherNode*>(level)->hasDirectTerm() ? level
                                                                                        : nullptr;
}

MatchedElem* TermMatcherLeaf::addMatch(int, iterator&, const iterator&, MatchedElem& entry,
                                       TermMatcher& matcher, bool caseSensitive, bool,
                                       bool quoteTolerant) {
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  bool dropped = false;
  // The sort key is the quote-free form when quote tolerant, then lowered unless case sensitive.
  // It is compared against each stored form lowered.
  std::string key = quoteTolerant ? quoteFreeKey(entry.getForm(), dropped) : entry.getForm();
  if (!caseSensitive) alphabet.sMajusEnMinus(key);

  auto orderAt = [&](size_t index) { return compareLowered(formAt(index), key, alphabet); };
  // The place before the first entry not below the key.
  size_t at = copies_.size();
  // When the last entry is below the key, the new entry is appended with one comparison. Forms
  // added in order always take this path.
  if (!copies_.empty() && orderAt(copies_.size() - 1) >= 0) {
    // Halving is used only while the order flag holds and no stored form has changed in place,
    // because either would break the sorted order it relies on.
    if (formsOrdered_ && !matcher.formsChanged()) {
      size_t low = 0;
      size_t high = copies_.size() - 1;
      while (low < high) {
        const size_t middle = (low + high) / 2;
        if (orderAt(middle) < 0) {
          low = middle + 1;
        } else {
          high = middle;
        }
      }
      at = low;
    } else {
      // The scan stops because the last entry is known to be at least the key.
      at = 0;
      while (orderAt(at) < 0) ++at;
    }
    // An equal key keeps the earlier entry (first definition wins), and nothing is copied.
    if (orderAt(at) == 0) return copies_[at].entry;
  }
  FormCopy copy = copyOf(entry);
  copy.entry = &entry;
  copies_.insert(copies_.begin() + static_cast<long>(at), copy);
  // Recording the leaf lets formChanged find it and refresh its copy later.
  matcher.leafHolds(entry, *this);
  // The key is the lowered form unless it kept the case or dropped a quote.
  if (caseSensitive || dropped) {
    key = entry.getForm();
    alphabet.sMajusEnMinus(key);
  }
  checkOrderAround(at, key);
  return &entry;
}

TermMatcherLeaf::FormCopy TermMatcherLeaf::copyOf(const MatchedElem& entry) {
  const char* form = entry.getForm();
  const size_t length = std::strlen(form);
  // The offsets and lengths are 32 bits: a leaf that would hold 4 GB of
  // forms is refused as memory that cannot be had.
  if (length >= UINT32_MAX - forms_.size()) throw std::bad_alloc();
  FormCopy copy{};
  copy.offset = static_cast<uint32_t>(forms_.size());
  copy.length = static_cast<uint32_t>(length);
  // A form shorter than the level copies nothing, and its head stays all zero. With level 5,
  // "abcdefgh" gets the head "fgh".
  const size_t headStart = std::min<size_t>(level_, length);
  std::memcpy(copy.head, form + headStart, std::min(length - headStart, FormCopy::kHead));
  copy.quoteFlag = entry.hasAposS();
  // The form is stored with its terminating zero, which lets compareLowered and FormReader stop on
  // it.
  forms_.append(form, length + 1);
  if (std::memchr(form, '-', length) != nullptr) formsHoldHyphen_ = true;
  // The capitals scan is skipped once some form has set the flag; the flag never turns false
  // again.
  if (!formsHoldCapitals_) {
    const UAlphab& alphabet = *UAlphabFactory::getAlphab();
    formsHoldCapitals_ =
        std::any_of(form, form + length, [&](char c) { return alphabet.MajusEnMinus(c) != c; });
  }
  return copy;
}

void TermMatcherLeaf::refreshCopy(const MatchedElem& entry) {
  for (size_t index = 0; index < copies_.size(); ++index) {
    FormCopy& copy = copies_[index];
    if (copy.entry != &entry) continue;
    // copyOf returns a copy with no entry pointer, so the entry is put back by hand. The old bytes
    // stay in `forms_`, which only grows.
    MatchedElem* const kept = copy.entry;
    copy = copyOf(entry);
    copy.entry = kept;
  }
}

void TermMatcherLeaf::checkOrderAround(size_t at, const std::string& loweredForm) {
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  const bool hasBefore = at > 0;
  const bool hasAfter = at + 1 < copies_.size();
  // The flags only ever go from true to false. Only the new entry's two neighbours are checked, so
  // a true flag means every insertion so far kept the order.
  if (formsOrdered_) {
    formsOrdered_ = (!hasBefore || compareLowered(formAt(at - 1), loweredForm, alphabet) <= 0) &&
                    (!hasAfter || compareLowered(formAt(at + 1), loweredForm, alphabet) >= 0);
  }
  // Each of the eight readings keeps its own flag, which the lookup of that reading then uses for
  // halving.
  for (int lowered = 0; lowered < 2; ++lowered) {
    for (int hyphenSensitive = 0; hyphenSensitive < 2; ++hyphenSensitive) {
      for (int quoteTolerant = 0; quoteTolerant < 2; ++quoteTolerant) {
        bool& ordered = readingOrdered_[lowered][hyphenSensitive][quoteTolerant];
        if (!ordered) continue;
        const Reading reading{hyphenSensitive != 0, quoteTolerant != 0,
                              lowered != 0 ? &alphabet : nullptr};
        ordered = (!hasBefore || compareFromLevel(at - 1, at, reading) <= 0) &&
                  (!hasAfter || compareFromLevel(at, at + 1, reading) <= 0);
      }
    }
  }
}

int TermMatcherLeaf::compareFromLevel(size_t a, size_t b, const Reading& reading) const {
  FormReader first = readerAt(a, level_, reading.hyphenSensitive, reading.quoteTolerant);
  FormReader second = readerAt(b, level_, reading.hyphenSensitive, reading.quoteTolerant);
  auto read = [&](const FormReader& reader) {
    const char c = reader.current();
    return byteOf(reading.lowering != nullptr ? reading.lowering->MajusEnMinus(c) : c);
  };
  // Both readers start at the leaf's level and advance together until a difference, or until both
  // read 0 at the same place.
  for (;; first.advance(), second.advance()) {
    const unsigned char x = read(first);
    const unsigned char y = read(second);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) return 0;
  }
}

CharTermPair* TermMatcherFactory::getTermPair(char c, ITermMatcher* child) {
  CharTermPair* pair = pairs_.take();
  pair->character = c;
  pair->pointer = child;
  return pair;
}

CharTermPair* TermMatcherFactory::getTermPair(char c, MatchedElem* entry) {
  CharTermPair* pair = pairs_.take();
  pair->character = c;
  pair->pointer = entry;
  return pair;
}

void* TermMatcherFactory::takeArray(size_t bytes) {
  // Size classes are bytes / 16. A freed array of the same class is reused before any new memory
  // is taken.
  const size_t sizeClass = bytes / 16;
  if (sizeClass < freeArrays_.size() && !freeArrays_[sizeClass].empty()) {
    void* array = freeArrays_[sizeClass].back();
    freeArrays_[sizeClass].pop_back();
    return array;
  }
  // The rest of a block too small for the request is left unused. The first call always opens a
  // block, because arrayBlockUsed_ starts at kArrayBlockBytes.
  if (bytes > kArrayBlockBytes - arrayBlockUsed_) {
    // Reserving first means emplace_back cannot throw after the raw array is allocated, so that
    // array cannot leak.
    arrayBlocks_.reserve(arrayBlocks_.size() + 1);
    arrayBlocks_.emplace_back(new char[kArrayBlockBytes]);
    arrayBlockUsed_ = 0;
  }
  // Every request is a multiple of 16, so each offset into the block stays a multiple of 16.
  void* array = arrayBlocks_.back().get() + arrayBlockUsed_;
  arrayBlockUsed_ += bytes;
  return array;
}

void TermMatcherFactory::giveArrayBack(void* array, size_t bytes) {
  const size_t sizeClass = bytes / 16;
  if (sizeClass >= freeArrays_.size()) freeArrays_.resize(sizeClass + 1);
  freeArrays_[sizeClass].push_back(array);
}

void TermMatcherFactory::erase() {
  deleteTermPairs();
  deleteNodes();
  deleteLeaves();
  arrayBlocks_.clear();
  // Setting the used count to the full block size makes the next takeArray open a new block.
  arrayBlockUsed_ = kArrayBlockBytes;
  freeArrays_.clear();
}

TermMatcher::TermMatcher()
    : depth_(5),
      language_(LANG_ENGLISH),
      extractionStep_(false),
      hyphenSensitive_(false),
      conceptEndingQuoteTolerant_(false),
      wordEndingQuoteTolerant_(false),
      caseSensitive_(false),
      tradeMarkTolerant_(true),
      alphabet_(UAlphabFactory::getAlphab()) {
  // This is a table of the alphabet's lowering for all 256 bytes, read by asRead and
  // noteRootChild.
  for (int b = 0; b < 256; ++b) lowered_[b] = alphabet_->MajusEnMinus(static_cast<char>(b));
}

TermMatcher::TermMatcher(eLang language) : TermMatcher() { init(language); }

void TermMatcher::init(eLang language) {
  const bool japanese = language == LANG_JAPANESE;
  language_ = language;
  depth_ = 5;
  extractionStep_ = false;
  // Japanese turns hyphen and case sensitivity on and trade-mark tolerance off; every other
  // language gets the opposite defaults.
  hyphenSensitive_ = japanese;
  caseSensitive_ = japanese;
  conceptEndingQuoteTolerant_ = false;
  wordEndingQuoteTolerant_ = false;
  tradeMarkTolerant_ = !japanese;
}

void TermMatcher::setLanguage(eLang language) {
  // Only the language and case sensitivity change; none of the other settings are reset.
  language_ = language;
  caseSensitive_ = true;
}

MatchedElem* TermMatcher::addElem(MatchedElem& entry) {
  const char* form = entry.getForm();
  if (language_ == LANG_JAPANESE) {
    // The first definition of a form wins, as in the trie: the dictionaries
    // count every occurrence of the form on the entry that comes back.
    return japaneseForms_.emplace(form, &entry).first->second;
  }
  std::string key = form;
  if (wordEndingQuoteTolerant_) {
    bool dropped = false;
    key = quoteFreeKey(form, dropped);
    // The flag is set before the walk, so the leaf's copyOf records it in the copy's quoteFlag.
    entry.setHasAposS(dropped);
  }
  // The iterators point into the local key and are dropped after the call. Leaves read the entry's
  // own form instead.
  iterator position = key.begin();
  return addMatch(depth_, position, key.end(), entry, *this, caseSensitive_, hyphenSensitive_,
                  wordEndingQuoteTolerant_);
}

MatchedElem* TermMatcher::addMatch(int depth, iterator& position, const iterator& end,
                                   MatchedElem& entry, TermMatcher& matcher, bool caseSensitive,
                                   bool hyphenSensitive, bool quoteTolerant) {
  // The node walk moves `position`, so the key's start is kept for the root tables and the
  // whole-form test.
  const iterator key = position;
  MatchedElem* registered = TermMatcherNode::addMatch(
      depth, position, end, entry, matcher, caseSensitive, hyphenSensitive, quoteTolerant);
  if (key == end) {
    // With an empty key, startsNoKey and the other filters must let every lookup walk.
    emptyKey_ = true;
  } else {
    // The character the root stored the key under, as TermMatcherNode reads
    // it.
    const char first = asRead(*key, caseSensitive);
    noteRootChild(first);
    // A key starting with a blank may change whether blank tokens must walk, so the slot and the
    // flag are recomputed.
    if (first == ' ') {
      blankSlot_ = children().slotOf(' ');
      const auto* blank =
          static_cast<const TermMatcherNode*>(CharTermPairContainer::pointerOf(blankSlot_));
      blankWalks_ = CharTermPairContainer::isLeafSlot(blankSlot_) || blank->hasDirectTerm() ||
                    blank->hasWildCard();
    }
  }
  // The form decides, not only the key: a leaf reads the entry's form.
  const char* form = entry.getForm();
  const size_t length = std::strlen(form);
  // Only a plain form that was stored unchanged goes into the index. A key that dropped a quote
  // differs from its form and is treated as mixed.
  if (isPlainForm(form, length) && static_cast<size_t>(end - key) == length &&
      std::equal(key, end, form)) {
    // An earlier entry registered under the same key keeps its place in the index.
    if (registered == &entry) plainForms_.insert(std::string_view(form, length), &entry);
    addContinuedPrefixes(std::string_view(form, length));
  } else if (key != end) {
    // Both the stored byte and its lowering are marked, so findWholeForm sends to the trie every
    // text whose first byte could reach this key. For example, "new-york" marks 'n'.
    mixedFirstChars_.set(byteOf(*key));
    mixedFirstChars_.set(byteOf(asRead(*key, false)));
  }
  return registered;
}

void TermMatcher::noteRootChild(char first) {
  using Slot = CharTermPairContainer::Slot;
  const unsigned char stored = byteOf(first);
  const Slot slot = children().slotOf(first);
  if (slot == 0) return;  // a 0 byte ends every form: never stored
  // A root child stays in its slot until erase, so only the first key under a character fills
  // these tables.
  if (rootSlots_[stored] == 0) {
    rootSlots_[stored] = slot;
    startsKey_[true].set(stored);
    for (int b = 0; b < 256; ++b) {
      // Case-insensitive lookups reach the child from every byte that lowers to the stored one: a
      // stored 'a' sets both 'a' and 'A'.
      if (byteOf(lowered_[b]) == stored) startsKey_[false].set(static_cast<size_t>(b));
    }
  }
  // A later key may give the child an entry or a '*' child.
  const auto* child = static_cast<const TermMatcherNode*>(CharTermPairContainer::pointerOf(slot));
  // This is recomputed for each key, because a later key may give the child an end marker or a '*'
  // child.
  plainRootChild_[stored] = !CharTermPairContainer::isLeafSlot(slot) && !child->hasDirectTerm() &&
                            child->children().slotOf('*') == 0;
}

bool TermMatcher::findWholeForm(const std::string& form, const MatchTypeSet& set,
                                MatchedElem*& entry) const {
  // A plain text ends no match early on a quote or trade-mark sign, swaps
  // no hyphen and reads the same lowered: of the keys under its first
  // character, all plain, only the one equal to it can cover it.
  if (language_ == LANG_JAPANESE || wordEndingQuoteTolerant_ ||
      !isPlainForm(form.data(), form.size()) || mixedFirstChars_.test(byteOf(form[0]))) {
    return false;
  }
  MatchedElem* found = plainForms_.find(std::string_view(form));
  // The answer is true even with no entry found: then no key covers the text, and the trie walk is
  // not needed.
  entry = found != nullptr && set.test(found->getMatchType()) ? found : nullptr;
  return true;
}

void TermMatcher::addContinuedPrefixes(std::string_view key) {
  auto mark = [this](size_t hash) {
    // The bit count is always a power of two (16 words at first, then four times more), so masking
    // picks a bit.
    const size_t bit = hash & (continuedBits_.size() * 64 - 1);
    continuedBits_[bit / 64] |= uint64_t{1} << (bit % 64);
  };
  for (size_t length = 1; length < key.size(); ++length) {
    // Only prefixes that the key continues with a byte other than a lower-case letter are noted.
    // "new york" notes "new"; "abc" notes nothing.
    if (key[length] >= 'a' && key[length] <= 'z') continue;
    const size_t hash = PlainFormIndex::hashOf(key.substr(0, length));
    continuedHashes_.push_back(hash);
    // Below eight bits per hash, the set grows fourfold and every hash noted so far is marked
    // again. 1024 bits serve up to 128 prefixes, and the 129th grows the set to 4096.
    if (continuedBits_.size() * 64 >= 8 * continuedHashes_.size()) {
      mark(hash);
      continue;
    }
    // Eight bits or more per prefix keep a word wrongly sent to the trie
    // rare.
    std::vector<uint64_t>(std::max<size_t>(16, continuedBits_.size() * 4)).swap(continuedBits_);
    for (size_t noted : continuedHashes_) mark(noted);
  }
}

void TermMatcher::formChanging(const MatchedElem& entry) {
  // A key starts with the form's first character, or with a blank.
  const char first = entry.getForm()[0];
  // The flag is set even for an empty form, because leaves must also stop halving.
  formsChanged_ = true;
  if (first == 0) return;
  mixedFirstChars_.set(byteOf(first));
  mixedFirstChars_.set(byteOf(asRead(first, false)));
}

void TermMatcher::formChanged(const MatchedElem& entry) {
  // Every leaf that stores the entry refreshes its copy.
  leavesOf_.forEach(&entry, [&entry](TermMatcherLeaf& leaf) { leaf.refreshCopy(entry); });
}

void PlainFormIndex::insert(std::string_view form, MatchedElem* entry) {
  // The table grows before it would pass half full. Free slots end each probe run, so the probing
  // loop always ends.
  if (2 * (used_ + 1) > slots_.size()) grow();
  const size_t hash = hashOf(form);
  const size_t mask = slots_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Slot& slot = slots_[at];
    if (slot.entry == nullptr) {
      slot = Slot{hash, entry};
      ++used_;
      return;
    }
    // The hash is compared before the form, so a form is read only on a hash hit. An equal form
    // keeps the entry that was there first.
    if (slot.hash == hash && form == slot.entry->getForm()) return;
  }
}

MatchedElem* PlainFormIndex::find(std::string_view form, size_t hash) const {
  return probe(hash, [&form](const MatchedElem& entry) { return form == entry.getForm(); });
}

MatchedElem* PlainFormIndex::guess(size_t hash) const {
  return probe(hash, [](const MatchedElem&) { return true; });
}

void PlainFormIndex::grow() {
  // The new size is at least 1024 and otherwise double the old one. Slots are placed again by
  // their stored hash, so no form is read.
  std::vector<Slot> old(std::max<size_t>(1024, 2 * slots_.size()), Slot{0, nullptr});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.entry == nullptr) continue;
    size_t at = slot.hash & mask;
    while (slots_[at].entry != nullptr) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

void PlainFormIndex::clear() {
  // Swapping with an empty vector frees the array, not just its contents.
  std::vector<Slot>().swap(slots_);
  used_ = 0;
}

void TermMatcher::erase() {
  // The root's pairs are forgotten before the factory frees the arrays and pools they point into.
  // The entries themselves are never touched.
  TermMatcherNode::erase();
  factory_.erase();
  japaneseForms_.clear();
  plainForms_.clear();
  mixedFirstChars_.reset();
  std::fill(std::begin(rootSlots_), std::end(rootSlots_), CharTermPairContainer::Slot{0});
  startsKey_[false].reset();
  startsKey_[true].reset();
  plainRootChild_.reset();
  emptyKey_ = false;
  blankSlot_ = 0;
  blankWalks_ = false;
  std::vector<size_t>().swap(continuedHashes_);
  std::vector<uint64_t>().swap(continuedBits_);
  formsChanged_ = false;
  leavesOf_.clear();
}

IMatchIterator* TermMatcher::getMatchedElems() const {
  return new IMatchIteratorImp(*this, MatchTypeSet(1023), false);
}

IMatchIterator* TermMatcher::getMatchedElems(const MatchTypeSet& set) const {
  return new IMatchIteratorImp(*this, set, false);
}

IMatchIterator* TermMatcher::getMatchedElemsReverse() const {
  return new IMatchIteratorImp(*this, MatchTypeSet(1023), true);
}

IMatchIterator* TermMatcher::getMatchedElemsReverse(const MatchTypeSet& set) const {
  return new IMatchIteratorImp(*this, set, true);
}

IMatchIteratorImp::IMatchIteratorImp(const TermMatcher& matcher, const MatchTypeSet& set,
                                     bool reverse)
    : matcher_(&matcher), set_(set), reverse_(reverse) {
  if (matcher.getLanguage() == LANG_JAPANESE) {
    // The Japanese mode walks the form map. A reverse walk starts at end() and steps back before
    // each read.
    formPosition_ = reverse ? matcher.japaneseForms_.end() : matcher.japaneseForms_.begin();
  } else {
    push(&matcher);
  }
}

void IMatchIteratorImp::push(const ITermMatcher* level) {
  // A reverse walk starts at the last index. An empty level gives -1, which is popped and skipped.
  const int64_t first = reverse_ ? static_cast<int64_t>(level->size()) - 1 : 0;
  positions_.push({level, first});
}

bool IMatchIteratorImp::hasMore() {
  for (;;) {
    current_ = skipToNextValidMatch();
    if (current_ == nullptr) return false;
    // Entries of kinds not in the set are skipped, and the walk goes on to the next one.
    if (set_.test(current_->getMatchType())) return true;
  }
}

MatchedElem* IMatchIteratorImp::skipToNextValidMatch() {
  if (matcher_->getLanguage() == LANG_JAPANESE) {
    const TermMatcher::FormMap& forms = matcher_->japaneseForms_;
    // The map sorts by descending bytes (gtstr), so the forward walk goes from the highest form to
    // the lowest.
    if (!reverse_) return formPosition_ != forms.end() ? (formPosition_++)->second : nullptr;
    return formPosition_ != forms.begin() ? (--formPosition_)->second : nullptr;
  }
  while (!positions_.empty()) {
    const _TermMatcherPos position = positions_.top();
    positions_.pop();
    // A negative index means a reverse walk has finished its level; a null pointer means a forward
    // walk has.
    if (position.index < 0) continue;
    void* pointer = position.level->at(static_cast<size_t>(position.index));
    if (pointer == nullptr) continue;
    // The level's next index is pushed before descending, so it resumes once the child's subtree
    // is done.
    positions_.push({position.level, reverse_ ? position.index - 1 : position.index + 1});
    if (position.level->isLeaf()) return static_cast<MatchedElem*>(pointer);
    const auto* node = static_cast<const TermMatcherNode*>(position.level);
    // Index 0 is the node's end marker and holds an entry, not a child. It therefore comes before
    // the longer keys in a forward walk and after them in a reverse one.
    if (position.index == 0 && node->hasDirectTerm()) return static_cast<MatchedElem*>(pointer);
    push(static_cast<const ITermMatcher*>(pointer));
  }
  return nullptr;
}

}  // namespace PEMB

// Lookups in the term trie: the walk down the nodes, the leaf passes, the
// good-ending test and the word fallback.
#include <algorithm>
#include <array>

#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "common/Prefetch.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

using iterator = std::string::const_iterator;

char lowered(char c, const TermLookup& lookup) {
  return lookup.caseSensitive ? c : lookup.lowering[byteOf(c)];
}

// A text character as a leaf pass reads it: lowered unless case sensitive,
// '-' as a blank unless the pass is hyphen sensitive.
char leafTextChar(char c, const TermLookup& lookup, bool hyphenSensitive) {
  if (c == '-' && !hyphenSensitive) return ' ';
  return lowered(c, lookup);
}

// Under word-ending quote tolerance a quote before a blank (or, with
// `finalQuote`, before the end) and a quote-'s' before the end or a blank
// are not compared: moves `position` past them.
void skipQuoteSequence(iterator& position, const TermLookup& lookup, bool finalQuote) {
  if (*position != '\'') return;
  const auto remaining = lookup.end - position;
  if (remaining == 1) {
    if (finalQuote) ++position;
    return;
  }
  if (position[1] == ' ') {
    ++position;
  } else if (lowered(position[1], lookup) == 's' && (remaining == 2 || position[2] == ' ')) {
    position += 2;
  }
}

// Moves `position` (on a '[' or '(') past a trade-mark sign: "(c)", "(r)",
// "(s)" or "(tm)", closed by ')' or ']'.
void skipTradeMarkSign(iterator& position, const iterator& end) {
  if (*position != '[' && *position != '(') return;
  const auto remaining = end - position;
  if (remaining < 2) return;
  long closing;
  const char sign = position[1];
  if (sign == 'c' || sign == 'r' || sign == 's') {
    closing = 2;
  } else if (sign == 't' && remaining > 2 && position[2] == 'm') {
    closing = 3;
  } else {
    return;
  }
  if (closing < remaining && (position[closing] == ']' || position[closing] == ')')) {
    position += closing + 1;
  }
}

// How many nodes fetchNode asks for.
constexpr size_t kNodesFetched = 3;

// Starts fetching the node (or leaf) at `level` and the nodes after it: the
// nodes a key adds are taken one after the other from the pool, so the
// nodes after a node are most often its descendants on a walk.
void fetchNode(const void* level) {
  const char* line = static_cast<const char*>(level);
  for (size_t n = 0; n < kNodesFetched; ++n) prefetchForRead(line + n * sizeof(TermMatcherNode));
}

void recordEntry(MatchedElem* entry, const iterator& matchEnd, const TermLookup& lookup) {
  lookup.result.record(entry, entry->getMatchType(), lookup.start, matchEnd, lookup.set);
}

// Records `entry` ending at the first good ending from `position` on (a
// trailing '*' of its key takes the rest of the word).
void recordWildCard(MatchedElem* entry, const iterator& position, const TermLookup& lookup) {
  iterator ending = position;
  while (!isGoodTextEnding(lookup.start, ending, lookup.end, lookup.delimiter, lookup.language,
                           lookup.conceptEndingQuoteTolerant, lookup.tradeMarkTolerant)) {
    ++ending;
  }
  recordEntry(entry, ending, lookup);
}

bool goodEnding(iterator& position, const TermLookup& lookup) {
  return isGoodTextEnding(lookup.start, position, lookup.end, lookup.delimiter, lookup.language,
                          lookup.conceptEndingQuoteTolerant, lookup.tradeMarkTolerant);
}

bool isSentenceEnd(unsigned char c) {
  switch (c) {
    case '!':
    case '.':
    case ':':
    case ';':
    case '?':
    case '|':
      return true;
    default:
      return false;
  }
}

// The token of a word that no entry covers, or of punctuation, at `start`.
void recordFallbackToken(const iterator& start, const iterator& end, MatchResult& result,
                         const MatchTypeSet& set, const TokenDelimiter& delimiter) {
  if (start == end) return;
  unsigned verdict = 4;
  iterator position = delimiter.wordEnd(start, start, end, verdict);
  if (position != start) {
    if (position != end) {
      // The apostrophe, or apostrophe and 's', go with the word.
      const long extra = verdict == 1 || verdict == 3 ? 1 : verdict == 2 ? 2 : 0;
      position += std::min<long>(extra, end - position);
      if (position != end && (*position == '(' || *position == '[')) {
        skipTradeMarkSign(position, end);
      }
    }
    result.record(nullptr, MATCH_UNKNOWN_WORD, start, position, set);
    return;
  }
  const unsigned char first = byteOf(*start);
  MATCH_TYPE type = MATCH_PUNCTUATION;
  if (first <= 0x20 || first == 0xA0) {
    type = MATCH_BLANKS;
  } else if (isSentenceEnd(first)) {
    type = MATCH_SENTENCE_END;
  }
  do {
    ++position;
  } while (position != end && *position == *start);
  result.record(nullptr, type, start, position, set);
}

}  // namespace

bool isGoodTextEnding(const iterator& start, iterator& position, const iterator& end,
                      const TokenDelimiter& delimiter, eLang language,
                      bool conceptEndingQuoteTolerant, bool tradeMarkTolerant) {
  if (language == LANG_JAPANESE || position == end) return true;
  const unsigned verdict = delimiter.isDelimiter(start, position, end, true);
  if (verdict == 4) return false;
  if ((verdict == 2 || verdict == 3) && *position == '\'') {
    if (!conceptEndingQuoteTolerant) return false;
    ++position;
    if (position != end && (*position == 's' || *position == 'S')) ++position;
    return true;
  }
  if (tradeMarkTolerant) skipTradeMarkSign(position, end);
  return true;
}

bool compare(FormReader expected, iterator& position, const TermLookup& lookup,
             bool hyphenSensitive, bool lowerExpected, iterator& readEnd) {
  const bool quoteTolerant = lookup.wordEndingQuoteTolerant;
  while (position != lookup.end) {
    if (quoteTolerant) {
      skipQuoteSequence(position, lookup, true);
      if (position == lookup.end) break;
    }
    const char stored = expected.current();
    const char c = lowerExpected ? lookup.lowering[byteOf(stored)] : stored;
    if (c == 0 || c != leafTextChar(*position, lookup, hyphenSensitive)) break;
    expected.advance();
    ++position;
  }
  readEnd = position == lookup.end ? position : position + 1;
  const char rest = expected.current();
  if (rest == '*') {
    while (!goodEnding(position, lookup)) ++position;
    return true;
  }
  return rest == 0 && goodEnding(position, lookup);
}

void TermMatcherNode::find(iterator& position, const TermLookup& lookup,
                           unsigned& depthCounter) const {
  // A loop down the nodes; only a blank or '-' read both ways branches.
  const TermMatcherNode* node = this;
  for (;;) {
    if (position == lookup.end) {
      node->findAtNodeEnd(position, lookup, depthCounter);
      return;
    }
    const char x = *position;
    if (!lookup.hyphenSensitive && (x == ' ' || x == '-') && position != lookup.start) {
      const iterator from = position;
      const unsigned depth = depthCounter;
      node->find(x, position, lookup, depthCounter);
      position = from;
      depthCounter = depth;
      node->find(x == ' ' ? '-' : ' ', position, lookup, depthCounter);
      return;
    }
    node = node->step(x, position, lookup, depthCounter);
    if (node == nullptr) return;
  }
}

void TermMatcherNode::find(char x, iterator& position, const TermLookup& lookup,
                           unsigned& depthCounter) const {
  if (const TermMatcherNode* child = step(x, position, lookup, depthCounter)) {
    child->find(position, lookup, depthCounter);
  }
}

const TermMatcherNode* TermMatcherNode::step(char x, iterator& position, const TermLookup& lookup,
                                             unsigned& depthCounter) const {
  using Slot = CharTermPairContainer::Slot;
  Slot child = children_.slotOf(lowered(x, lookup));
  if (child == 0 && lookup.wordEndingQuoteTolerant && *position == '\'') {
    const iterator next = position + 1;
    if (next == lookup.end) {
      position = lookup.end;
      findAtNodeEnd(position, lookup, depthCounter);
      return nullptr;
    }
    if (*next == ' ') {
      position = next;
    } else if (lowered(*next, lookup) == 's') {
      position = next + 1;
      if (position == lookup.end) {
        findAtNodeEnd(position, lookup, depthCounter);
        return nullptr;
      }
    }
    // A quote before anything else is looked up as a blank.
    const char looked = position == next + 1 ? *position : ' ';
    child = children_.slotOf(lowered(looked, lookup));
  }
  if (child == 0) {
    findAtNodeEnd(position, lookup, depthCounter);
    return nullptr;
  }
  if (!CharTermPairContainer::isLeafSlot(child)) fetchNode(CharTermPairContainer::pointerOf(child));
  if (MatchedElem* entry = directTerm()) {
    if (lookup.delimiter.isDelimiter(lookup.start, position, lookup.end, true) != 4) {
      iterator ending = position;
      if (goodEnding(ending, lookup)) recordEntry(entry, ending, lookup);
    }
  }
  ++position;
  ++depthCounter;
  const auto* level = static_cast<const ITermMatcher*>(CharTermPairContainer::pointerOf(child));
  if (CharTermPairContainer::isLeafSlot(child)) {
    static_cast<const TermMatcherLeaf*>(level)->TermMatcherLeaf::find(position, lookup,
                                                                      depthCounter);
    return nullptr;
  }
  return static_cast<const TermMatcherNode*>(level);
}

void TermMatcherNode::findAtNodeEnd(iterator& position, const TermLookup& lookup,
                                    unsigned depthCounter) const {
  if (MatchedElem* entry = directTerm()) {
    if (goodEnding(position, lookup)) recordEntry(entry, position, lookup);
    return;
  }
  if (depthCounter == 0) return;
  if (const ITermMatcher* level = wildCardLevel()) {
    recordWildCard(static_cast<MatchedElem*>(level->at(0)), position, lookup);
  }
}

void TermMatcherLeaf::find(iterator& position, const TermLookup& lookup,
                           unsigned& depthCounter) const {
  const iterator from = position;
  const unsigned depth = depthCounter;
  const iterator readEnd = findHyphenSensitive(position, lookup, depthCounter, true);
  if (lookup.hyphenSensitive) return;
  // Without a '-' in the stored forms or in the text the first pass read,
  // the second pass would read the same characters and record the same
  // candidates again, which changes no result.
  if (!formsHoldHyphen_ && std::find(from, readEnd, '-') == readEnd) return;
  position = from;
  depthCounter = depth;
  findHyphenSensitive(position, lookup, depthCounter, false);
}

TermMatcherLeaf::iterator TermMatcherLeaf::findHyphenSensitive(iterator& position,
                                                               const TermLookup& lookup,
                                                               unsigned& depthCounter,
                                                               bool hyphenSensitive) const {
  iterator readEnd = position;
  if (copies_.empty()) return readEnd;
  const Reading reading = readingOf(lookup, hyphenSensitive);
  const bool quoteTolerant = reading.quoteTolerant;
  auto verify = [&](size_t index, iterator text) {
    iterator compared;
    if (compare(readerAt(index, depthCounter, hyphenSensitive, quoteTolerant), text, lookup,
                hyphenSensitive, reading.lowering != nullptr, compared)) {
      recordEntry(copies_[index].entry, text, lookup);
    }
    readEnd = std::max(readEnd, compared);
  };
  if (position == lookup.end) {
    verify(0, position);
    return readEnd;
  }
  size_t low = 0;
  size_t high = copies_.size() - 1;
  iterator text = position;
  for (;;) {
    MatchedElem* first = copies_[low].entry;
    const char c = charAt(low, depthCounter, reading);
    if (c == '*') {
      recordWildCard(first, text, lookup);
    } else if (c == 0) {
      iterator ending = text;
      if (goodEnding(ending, lookup)) recordEntry(first, ending, lookup);
    }
    if (quoteTolerant) {
      skipQuoteSequence(text, lookup, false);
      if (text == lookup.end) {
        verify(low, text);
        break;
      }
    }
    readEnd = std::max(readEnd, text + 1);
    if (!computeMinMaxTab(text, lookup, depthCounter, reading, low, high)) break;
    if (low == high) {
      verify(low, text);
      break;
    }
    ++depthCounter;
    ++text;
    if (text == lookup.end) {
      verify(low, text);
      break;
    }
  }
  position = text;
  return readEnd;
}

bool TermMatcherLeaf::computeMinMaxTab(const iterator& text, const TermLookup& lookup,
                                       unsigned depth, const Reading& reading, size_t& low,
                                       size_t& high) const {
  const char c = leafTextChar(*text, lookup, reading.hyphenSensitive);
  // Entries ending here were looked at already; none reads past its end.
  if (c == 0) return false;
  const bool inOrder = !lookup.formsChanged && ordered(reading);
  // In order, a range whose ends both hold `c` holds it throughout: a step
  // that narrows nothing reads two entries, the ones the last step read.
  if (inOrder && charAt(low, depth, reading) == c && charAt(high, depth, reading) == c) {
    return true;
  }
  long lo = static_cast<long>(low);
  long hi = static_cast<long>(high);
  while (lo <= hi) {
    const long middle = (lo + hi) / 2;
    const char stored = charAt(static_cast<size_t>(middle), depth, reading);
    if (stored == c) {
      const size_t hit = static_cast<size_t>(middle);
      const bool mayHalve = !lookup.formsChanged;
      const size_t min = getMinTabIndice(hit, low, c, depth, mayHalve, reading);
      high = getMaxTabIndice(hit, high, c, depth, mayHalve, reading);
      low = min;
      return true;
    }
    if (byteOf(c) < byteOf(stored)) {
      hi = middle - 1;
    } else {
      lo = middle + 1;
    }
  }
  return false;
}

size_t TermMatcherLeaf::getMinTabIndice(size_t hit, size_t low, char c, unsigned depth,
                                        bool mayHalve, const Reading& reading) const {
  auto at = [&](size_t index) { return charAt(index, depth, reading); };
  if (mayHalve && ordered(reading)) {
    // The entries narrowed so far share the characters before `depth`, so
    // theirs at `depth` never decrease: the first one not below `c`. Steps
    // out from the hit by doubling distances first, so a short run costs a
    // few reads, and a run reaching the first costs one.
    if (at(low) == c) return low;
    for (size_t step = 1; hit > low; step *= 2) {
      const size_t probe = hit - low > step ? hit - step : low;
      if (at(probe) != c) {
        low = probe + 1;
        break;
      }
      hit = probe;
    }
    while (low < hit) {
      const size_t middle = (low + hit) / 2;
      if (byteOf(at(middle)) < byteOf(c)) {
        low = middle + 1;
      } else {
        hit = middle;
      }
    }
    return hit;
  }
  while (hit > low && at(hit - 1) == c) --hit;
  return hit;
}

size_t TermMatcherLeaf::getMaxTabIndice(size_t hit, size_t high, char c, unsigned depth,
                                        bool mayHalve, const Reading& reading) const {
  auto at = [&](size_t index) { return charAt(index, depth, reading); };
  if (mayHalve && ordered(reading)) {
    // The last one not above `c`.
    if (at(high) == c) return high;
    for (size_t step = 1; hit < high; step *= 2) {
      const size_t probe = high - hit > step ? hit + step : high;
      if (at(probe) != c) {
        high = probe - 1;
        break;
      }
      hit = probe;
    }
    while (hit < high) {
      const size_t middle = hit + (high - hit + 1) / 2;
      if (byteOf(at(middle)) > byteOf(c)) {
        high = middle - 1;
      } else {
        hit = middle;
      }
    }
    return hit;
  }
  while (hit < high && at(hit + 1) == c) ++hit;
  return hit;
}

bool TermMatcher::blankStartsNoKey(const iterator& position, const iterator& end,
                                   bool caseSensitive) const {
  if (position == end || *position != ' ') return false;
  const iterator next = position + 1;
  // A blank, '-' or quote after it may be read as another character.
  if (next != end && (*next == ' ' || *next == '-' || *next == '\'')) return false;
  if (blankSlot_ == 0) return true;
  if (blankWalks_) return false;
  if (next == end) return true;
  const auto& node =
      *static_cast<const TermMatcherNode*>(CharTermPairContainer::pointerOf(blankSlot_));
  const char c = asRead(*next, caseSensitive);
  return node.children().slotOf(c) == 0;
}

namespace {

// The bytes that may follow a plain word: none that a reading of the text
// turns into a lower-case letter (a capital is lowered) and neither 0xFE nor
// 0xFF, before which the delimiter sees a boundary after the word's last but
// one letter.
const std::array<bool, 256>& endsPlainWords() {
  static const std::array<bool, 256> kEnds = [] {
    std::array<bool, 256> ends{};
    const UAlphab& alphabet = *UAlphabFactory::getAlphab();
    for (int b = 0; b < 0xFE; ++b) {
      const char lowered = alphabet.MajusEnMinus(static_cast<char>(b));
      ends[static_cast<size_t>(b)] = !(b >= 'a' && b <= 'z') && !(lowered >= 'a' && lowered <= 'z');
    }
    return ends;
  }();
  return kEnds;
}

}  // namespace

TermMatcher::iterator TermMatcher::plainWordEnd(const iterator& position, const iterator& end,
                                                bool caseSensitive, char* form,
                                                size_t& hash) const {
  // Between letters the delimiter sees no boundary, and no reading of the
  // text changes a lower-case letter: the walk over the word records no
  // entry but one ending after it, where the byte after the word (see
  // endsPlainWords, or the end) ends any key that is not continued. A
  // capital first letter is read lowered unless the lookup is case
  // sensitive.
  auto isLetter = [](char c) { return c >= 'a' && c <= 'z'; };
  if (!plainWordLookup_ || wordEndingQuoteTolerant_ || position == end ||
      children().startsWithEndMarker()) {
    return position;
  }
  const char first = asRead(*position, caseSensitive);
  if (!isLetter(first) || mixedFirstChars_.test(byteOf(first))) return position;
  form[0] = first;
  size_t length = 1;
  iterator wordEnd = position + 1;
  for (; wordEnd != end && isLetter(*wordEnd); ++wordEnd) {
    if (length == kPlainWordMax) return position;
    form[length++] = *wordEnd;
  }
  if (wordEnd != end && !endsPlainWords()[byteOf(*wordEnd)]) return position;
  hash = PlainFormIndex::hashOf(std::string_view(form, length));
  return isContinued(hash) ? position : wordEnd;
}

void TermMatcher::fetchAhead(FetchAhead& ahead, const iterator& position,
                             const iterator& end) const {
  if (language_ == LANG_JAPANESE) return;
  using Cursor = FetchAhead::Cursor;
  using Slot = CharTermPairContainer::Slot;
  constexpr int kWords = FetchAhead::kWords;
  if (ahead.count_ == 0 || ahead.end_ != end || ahead.scan_ < position) {
    ahead.count_ = 0;
    ahead.scan_ = position;
    ahead.end_ = end;
  }
  while (ahead.count_ > 0 && ahead.cursors_[ahead.first_].start < position) {
    ahead.first_ = (ahead.first_ + 1) % kWords;
    --ahead.count_;
  }
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  // An entry's first two lines: its kind and its form.
  auto fetchEntry = [](const void* entry) {
    prefetchForRead(entry);
    prefetchForRead(static_cast<const char*>(entry) + 64);
  };
  // Walks on from where the last fetch was asked for, through the lines
  // that came with it, up to the next line that must be fetched.
  auto advance = [&](Cursor& cursor) {
    const TermMatcherNode* node = cursor.node;
    if (node == nullptr) return;
    if (cursor.plainWord) {
      // The index slot has come: the entry and its form next.
      if (const MatchedElem* entry = plainForms_.guess(cursor.hash)) fetchEntry(entry);
      cursor.node = nullptr;
      return;
    }
    for (;;) {
      const CharTermPairContainer& children = node->children();
      const Slot* at = cursor.slot;
      cursor.slot = nullptr;
      if (at == nullptr && cursor.position != end) {
        const char x = *cursor.position;
        at = children.slotAddressOf(caseSensitive_ ? x : alphabet.MajusEnMinus(x));
        if (at != nullptr) {
          ++cursor.position;
          if (cursor.depth >= kFetchAheadLevels - 1 &&
              children.size() > CharTermPairContainer::kInside) {
            // The slot is in the node's block.
            prefetchForRead(at);
            cursor.slot = at;
            cursor.node = node;
            return;
          }
        }
      }
      if (at == nullptr) {
        // The lookup ends here and reads the entry ending here, if any.
        if (children.startsWithEndMarker()) fetchEntry(children.pointerAt(0));
        cursor.node = nullptr;
        return;
      }
      const Slot slot = *at;
      const char* child = static_cast<const char*>(CharTermPairContainer::pointerOf(slot));
      ++cursor.depth;
      if (CharTermPairContainer::isLeafSlot(slot)) {
        fetchNode(child);
        cursor.node = nullptr;
        return;
      }
      node = static_cast<const TermMatcherNode*>(reinterpret_cast<const ITermMatcher*>(child));
      const uintptr_t offset = reinterpret_cast<uintptr_t>(child) - cursor.fetched;
      const bool inCache =
          cursor.depth < kFetchAheadLevels || offset < kNodesFetched * sizeof(TermMatcherNode);
      if (!inCache) {
        fetchNode(child);
        cursor.fetched = reinterpret_cast<uintptr_t>(child);
        cursor.node = node;
        return;
      }
    }
  };
  for (int i = 0; i < ahead.count_; ++i) advance(ahead.cursors_[(ahead.first_ + i) % kWords]);
  iterator& scan = ahead.scan_;
  while (ahead.count_ < kWords) {
    while (scan != end && byteOf(*scan) <= 0x20) ++scan;
    if (scan == end) break;
    Cursor& cursor = ahead.cursors_[(ahead.first_ + ahead.count_) % kWords];
    cursor = Cursor{scan, scan, this, nullptr, 0, 0, false, 0};
    ++ahead.count_;
    char form[kPlainWordMax];
    if (plainWordEnd(scan, end, caseSensitive_, form, cursor.hash) != scan) {
      cursor.plainWord = true;
      prefetchForRead(plainForms_.firstSlotOf(cursor.hash));
    }
    while (scan != end && byteOf(*scan) > 0x20) ++scan;
    if (!cursor.plainWord) advance(cursor);
  }
}

void TermMatcher::findElem(iterator& position, const iterator& end, MatchResult& result,
                           const MatchTypeSet& set, const TokenDelimiter& delimiter,
                           bool caseSensitive) const {
  result.init(position, end);
  const iterator start = position;
  if (language_ == LANG_JAPANESE) {
    const std::string form(position, end);
    // A form is zero-terminated: a text holding a 0 byte equals none.
    if (form.find('\0') != std::string::npos) return;
    auto found = japaneseForms_.find(form.c_str());
    if (found != japaneseForms_.end() &&
        result.record(found->second, found->second->getMatchType(), start, end, set)) {
      if (result.fillsSurface_) result.surface_ = form;
    }
    return;
  }
  // Without a match the word's token; a valid result moves the position to
  // its end.
  auto finish = [&] {
    if (!result.isValidMatch() && set.test(MATCH_UNKNOWN_WORD)) {
      recordFallbackToken(start, end, result, set, delimiter);
    }
    if (result.isValidMatch()) position = result.validKeepedMatch();
    return result.isValidMatch();
  };
  if (firstCharactersFilter_ && position != end) {
    if (startsNoKey(position, caseSensitive)) {
      // The walk would record nothing.
      finish();
      return;
    }
    if (set.test(MATCH_UNKNOWN_WORD) && set.test(MATCH_BLANKS) &&
        blankStartsNoKey(position, end, caseSensitive)) {
      // What the walk and the fallback give: the token of the one blank.
      result.record(nullptr, MATCH_BLANKS, start, start + 1, set);
      position = result.validKeepedMatch();
      return;
    }
    if (!emptyKey_ && secondStartsNoKey(position, end, caseSensitive)) {
      // The walk would record nothing and stop at the second character.
      ++position;
      finish();
      return;
    }
  }
  size_t hash = 0;
  char form[kPlainWordMax];
  // Most matchers never look words up whole: no call for them.
  const iterator wordEnd =
      plainWordLookup_ ? plainWordEnd(position, end, caseSensitive, form, hash) : position;
  if (wordEnd != position) {
    // The walk's answer without the walk.
    const std::string_view word(form, static_cast<size_t>(wordEnd - position));
    if (MatchedElem* entry = plainForms_.find(word, hash)) {
      iterator ending = wordEnd;
      if (isGoodTextEnding(start, ending, end, delimiter, language_, conceptEndingQuoteTolerant_,
                           tradeMarkTolerant_)) {
        result.record(entry, entry->getMatchType(), start, ending, set);
      }
    }
    if (finish()) return;
    // Without a result the position rests where the walk stops, which only
    // the walk knows (rare: a set without words).
    result.init(start, end);
  }
  const TermLookup lookup{start,
                          end,
                          result,
                          set,
                          delimiter,
                          language_,
                          extractionStep_,
                          hyphenSensitive_,
                          conceptEndingQuoteTolerant_,
                          wordEndingQuoteTolerant_,
                          tradeMarkTolerant_,
                          caseSensitive,
                          formsChanged_,
                          *alphabet_,
                          lowered_};
  unsigned depthCounter = 0;
  using Slot = CharTermPairContainer::Slot;
  const Slot child = firstCharactersFilter_ && position != end && !emptyKey_
                         ? rootSlots_[byteOf(asRead(*position, caseSensitive))]
                         : 0;
  if (child == 0) {
    TermMatcherNode::find(position, lookup, depthCounter);
  } else {
    // The root's step from its table: with a child and no entry of its own
    // the root only hands the walk on.
    const void* level = CharTermPairContainer::pointerOf(child);
    ++position;
    depthCounter = 1;
    if (CharTermPairContainer::isLeafSlot(child)) {
      static_cast<const TermMatcherLeaf*>(level)->TermMatcherLeaf::find(position, lookup,
                                                                        depthCounter);
    } else {
      fetchNode(level);
      static_cast<const TermMatcherNode*>(level)->TermMatcherNode::find(position, lookup,
                                                                        depthCounter);
    }
  }
  finish();
}

void TermMatcher::findElem(const char* text, MatchResult& result, const MatchTypeSet& set,
                           const TokenDelimiter& delimiter, bool caseSensitive) const {
  result.text_ = text != nullptr ? text : "";
  iterator position = result.text_.begin();
  findElem(position, result.text_.end(), result, set, delimiter, caseSensitive);
}

void TermMatcher::findElem(const char* text, MatchResult& result, const MatchTypeSet& set,
                           const TokenDelimiter& delimiter) const {
  findElem(text, result, set, delimiter, caseSensitive_);
}

}  // namespace PEMB

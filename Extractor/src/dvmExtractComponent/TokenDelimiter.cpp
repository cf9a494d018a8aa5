/*
 * Decides word boundaries in 8-bit text one byte at a time. isDelimiter looks up the byte's class
 * in the compile-time table; the neighbours decide the by-rule bytes, and apostrophes go to
 * apostropheVerdict, which depends on the language number. wordEndAfter scans forward, skipping
 * letter and digit runs quickly when there is no normaliser, and falls back to isDelimiter
 * elsewhere. Nothing changes after construction and init, so every call only reads.
 */
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"

#include <array>
#include <cstring>

#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "common/ICUEncodingConv.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

using token_delimiter_internal::kBoundary;
using token_delimiter_internal::kByRule;
using token_delimiter_internal::kByteClasses;
using token_delimiter_internal::kEncodingDependent;
using token_delimiter_internal::kWord;

// Letters after which an apostrophe is an elision (l', d', qu'), and byte 231
// (c with cedilla).
bool isElisionLetter(unsigned char c) {
  static const char kLetters[] = "CDEHJLMNSTUVZcdehjlmnstuvz\xE7";
  // The c != 0 test is needed because strchr finds the string's terminator when it searches for 0.
  return c != 0 && std::strchr(kLetters, c) != nullptr;
}

}  // namespace

TokenDelimiter::TokenDelimiter(int language, const char* extraDelimiters,
                               xt::CAbbreviationManager* abbreviations,
                               xt::CNormalizationManager* normalisation)
    : language_(language),
      extraDelimiters_(extraDelimiters != nullptr ? extraDelimiters : ""),
      abbreviations_(abbreviations),
      normalisation_(normalisation),
      encoding_(ICUEncodingConv::getDefaultInternalEncoding()),
      encodingBytesInWord_(!encoding_.empty() && encoding_ != "windows-1252" &&
                           encoding_ != "iso-8859-1"),
      alphabet_(UAlphabFactory::getAlphab()) {}

int TokenDelimiter::init() {
  // Only this flag is set here; isDelimiter tests normalisation_ itself.
  normalisationPresent_ = normalisation_ != nullptr;
  return 0;
}

unsigned TokenDelimiter::isDelimiter(const iterator& start, const iterator& position,
                                     const iterator& end, bool) const {
  // A verdict that defers to a neighbour (an apostrophe before, a hyphen
  // after) moves `at` and starts over.
  iterator at = position;
  for (;;) {
    // Past the last byte the next byte reads as a blank.
    const bool last = end - at <= 1;
    const unsigned char n = last ? ' ' : byteOf(at[1]);
    // A following byte of 0xFE or 0xFF makes this position a boundary, whatever its own class.
    if (!last && (n == 0xFE || n == 0xFF)) return 0;
    const bool first = at == start;
    const unsigned char p = first ? 0 : byteOf(at[-1]);
    // A byte after a blank or line break is a boundary. At `start`, p is 0, so this rule does not
    // fire.
    if (p == '\n' || p == '\r' || p == ' ') return 0;
    // The byte after an apostrophe takes the apostrophe's verdict. For "l'homme" at 'h', `at`
    // moves back to the apostrophe, and French gives 1 there.
    if (p == '\'') {
      --at;
      continue;
    }
    const unsigned char x = byteOf(*at);
    const bool nAlnum = alphabet_->EstAlphaNum(n) != 0;
    const bool pAlnum = alphabet_->EstAlphaNum(p) != 0;
    // A normaliser special character after a letter or digit splits the word when a letter, a
    // digit or the same character follows, unless both neighbours are digits. "1.5" skips this
    // rule and reaches the '.' case.
    if (normalisation_ != nullptr && !(alphabet_->EstNum(n) && alphabet_->EstNum(p)) &&
        (nAlnum || n == x) && pAlnum && normalisation_->isSpecialCharacter(x)) {
      return 0;
    }
    switch (kByteClasses[x]) {
      case kWord:
        return 4;
      case kBoundary:
        return 0;
      case kEncodingDependent:
        return encodingBytesInWord_ ? 4 : 0;
      case kByRule:
        break;
    }
    switch (x) {
      case '&':
        // "AT&T" stays one word; "&#" starts a new token.
        return n == '#' ? 0 : 4;
      case '+':
        return n == ' ' ? 0 : 4;
      case ')':
      case ']':
        return !first && nAlnum ? 4 : 0;
      case '(':
      case '[':
      case ',':
      case ':':
        return !first && nAlnum && pAlnum ? 4 : 0;
      case '.':
        // "3.14" and ".5" hold together even at `start`, because a digit follows.
        return alphabet_->EstNum(n) || (nAlnum && pAlnum) ? 4 : 0;
      case '/':
        if (first) return 0;
        // "</" holds together.
        return p == '<' || (nAlnum && pAlnum) ? 4 : 0;
      case '-':
        if (first) return 0;
        // Languages 4 and 6 keep any hyphen that is not at `start`.
        if (nAlnum || language_ == 4 || language_ == 6) return 4;
        // In a run such as "a--b" the first hyphen is judged by the next one, so the run takes the
        // verdict of its last hyphen.
        if (n == '-') {
          ++at;
          continue;
        }
        return 0;
      default:  // the apostrophe
        return apostropheVerdict(start, at, end);
    }
  }
}

TokenDelimiter::iterator TokenDelimiter::wordEndAfter(const iterator& start, iterator position,
                                                      const iterator& end,
                                                      unsigned& verdict) const {
  // Reaching `end` leaves the verdict at 4.
  verdict = 4;
  while (position != end) {
    const unsigned char p = position == start ? 0 : byteOf(position[-1]);
    // The fast path is skipped after a blank, line break or apostrophe, because isDelimiter treats
    // those neighbours specially.
    if (normalisation_ == nullptr && p != '\n' && p != '\r' && p != ' ' && p != '\'') {
      // A letter or digit continues the word unless the byte after it is
      // 0xFE or 0xFF; the next byte then has a letter or digit before it.
      const iterator from = position;
      while (position != end && kByteClasses[byteOf(*position)] == kWord) {
        const unsigned char n = end - position <= 1 ? ' ' : byteOf(position[1]);
        if (n == 0xFE || n == 0xFF) break;
        ++position;
      }
      if (position == end) break;
      // After a letter or digit, and with no normaliser, a byte that is
      // always a boundary is one (the blank or comma after most words).
      if (position != from && kByteClasses[byteOf(*position)] == kBoundary) {
        verdict = 0;
        break;
      }
    }
    // The full rule judges the byte where the fast path stopped. On 4 the scan moves one byte on.
    verdict = isDelimiter(start, position, end, true);
    if (verdict != 4) break;
    ++position;
  }
  return position;
}

unsigned TokenDelimiter::apostropheVerdict(const iterator& start, const iterator& position,
                                           const iterator& end) const {
  // An apostrophe at `start` is a boundary.
  if (position == start) return 0;
  const auto remaining = end - position;
  const unsigned char p = byteOf(position[-1]);
  const unsigned char n = remaining > 1 ? byteOf(position[1]) : ' ';
  // Bytes past the end read as blanks, so "John's" at the end of the text still gives 2.
  const unsigned char m = remaining > 2 ? byteOf(position[2]) : ' ';
  const bool nAlnum = alphabet_->EstAlphaNum(n) != 0;
  const bool nIsS = n == 's' || n == 'S';
  switch (language_) {
    case 1:   // French
    case 5:   // Spanish
    case 8:   // Portuguese
    case 10:  // Italian
      if (nIsS) return m == ' ' ? 2 : 0;
      if (n == ' ') return 3;
      if (n == '\'') return 0;
      // "aujourd'hui" gives 1, because 'd' is an elision letter. "rock'." gives 0 in this group
      // but 3 in the English group.
      if (isElisionLetter(p)) return nAlnum ? 1 : 0;
      return nAlnum ? 4 : 0;
    case 2:  // English
    case 4:  // German
    case 6:  // Dutch
      if (n == '\'') return 0;
      if (nIsS) return m == ' ' ? 2 : 0;
      if (n == ' ') return 3;
      return nAlnum ? 4 : 3;
    case 3:  // English and French
      if (n == '\'') return 0;
      // Only a lowercase 's' gives 2 here.
      if (n == 's') return m == ' ' ? 2 : 0;
      if (n == ' ') return 3;
      if (isElisionLetter(p)) return nAlnum ? 1 : 0;
      return nAlnum ? 4 : 0;
    default:  // 0, 7, 9 and above 10
      return 4;
  }
}

}  // namespace PEMB

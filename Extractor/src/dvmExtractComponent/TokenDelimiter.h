// PEMB::TokenDelimiter: where words end in 8-bit text.
//
// For one position of a text in the internal encoding the delimiter says
// whether the byte there continues the word before it or marks a boundary,
// and how an apostrophe there relates to the words around it. Every
// dictionary lookup asks it where a match may end and how far an unknown
// word reaches. Verdicts:
//   4  the byte continues the word (no boundary);
//   0  a word boundary;
//   1  an elision apostrophe, which belongs to the word before it (l'homme);
//   2  an apostrophe followed by 's' and a blank (John's car);
//   3  an apostrophe followed by a blank, or in English, German and Dutch by
//      a byte that is neither letter nor digit.
// The rules depend on the language (a PEMB::eLang value), on the
// normalisation manager's special characters when one is given, and, for a
// few bytes, on the name of the internal encoding read at construction.
//
// Ownership: the managers are not owned and must outlive the delimiter.
//
// Thread-safety: no call changes the delimiter; any number of threads may ask
// it at once.
//
// Limits: a verdict reads at most the bytes between `start` and `end` and
// walks runs of apostrophes or hyphens in a loop, so a run of any length (a
// separator line of a mail) costs time, never stack.
//
// Errors: nothing is thrown.
#ifndef PEMB_EXTRACTOR_TOKENDELIMITER_H_
#define PEMB_EXTRACTOR_TOKENDELIMITER_H_

#include <array>
#include <string>

class UAlphab;

namespace xt {
class CAbbreviationManager;
class CNormalizationManager;
}  // namespace xt

namespace PEMB {

namespace token_delimiter_internal {

enum ByteClass : unsigned char {
  kBoundary,           // always 0
  kWord,               // always 4
  kEncodingDependent,  // 4 outside windows-1252 and iso-8859-1, else 0
  kByRule,             // decided by its neighbours
};

constexpr std::array<ByteClass, 256> buildByteClasses() {
  std::array<ByteClass, 256> classes{};  // kBoundary
  auto mark = [&classes](int from, int to, ByteClass value) {
    for (int b = from; b <= to; ++b) classes[static_cast<size_t>(b)] = value;
  };
  mark('A', 'Z', kWord);
  mark('a', 'z', kWord);
  mark('0', '9', kWord);
  mark('$', '$', kWord);
  mark('@', '@', kWord);
  mark(127, 132, kWord);
  mark(145, 146, kWord);
  mark(153, 153, kWord);
  mark(162, 165, kWord);
  mark(169, 169, kWord);
  mark(174, 174, kWord);
  mark(192, 214, kWord);
  mark(216, 246, kWord);
  mark(248, 254, kWord);
  for (int b :
       {138, 140, 141, 142, 143, 154, 156, 157, 158, 159, 170, 175, 179, 185, 186, 188, 190, 191}) {
    classes[static_cast<size_t>(b)] = kEncodingDependent;
  }
  for (int b : {'&', '+', '(', ')', '[', ']', ',', ':', '.', '/', '-', '\''}) {
    classes[static_cast<size_t>(b)] = kByRule;
  }
  return classes;
}

// Built by the compiler: every verdict reads it.
inline constexpr std::array<ByteClass, 256> kByteClasses = buildByteClasses();

}  // namespace token_delimiter_internal

class TokenDelimiter {
 public:
  using iterator = std::string::const_iterator;

  // Keeps the arguments (null extra delimiters read as empty) and the
  // current internal encoding name. The extra delimiters and the abbreviation
  // manager are kept for the owner; no rule consults them.
  TokenDelimiter(int language, const char* extraDelimiters, xt::CAbbreviationManager* abbreviations,
                 xt::CNormalizationManager* normalisation);

  // Notes whether a normalisation manager was given; returns 0.
  int init();

  // The language given at construction (the resource's main language).
  int getLanguage() const { return language_; }

  // The verdict (0 to 4) for the byte at `position`, which must lie in
  // [start, end); `start` is where the current lookup began. The bool does
  // not change the verdict.
  unsigned isDelimiter(const iterator& start, const iterator& position, const iterator& end,
                       bool) const;
  // The first position from `position` on whose verdict is not 4, with that
  // verdict in `verdict`; `end` (verdict 4) when the word runs to it. The
  // same as asking isDelimiter at each byte in turn.
  iterator wordEnd(const iterator& start, iterator position, const iterator& end,
                   unsigned& verdict) const {
    // Where the lookup starts nothing comes before a byte that is always a
    // boundary (a blank, most punctuation): its verdict is 0. Every blank
    // and punctuation token asks.
    if (position == start && position != end && startsNoWord(*position)) {
      verdict = 0;
      return position;
    }
    return wordEndAfter(start, position, end, verdict);
  }
  // Whether the byte is a boundary whatever its neighbours (a blank, most
  // punctuation): at the start of a lookup its verdict is 0.
  static bool startsNoWord(char c) {
    return token_delimiter_internal::kByteClasses[static_cast<unsigned char>(c)] ==
           token_delimiter_internal::kBoundary;
  }

 private:
  iterator wordEndAfter(const iterator& start, iterator position, const iterator& end,
                        unsigned& verdict) const;
  unsigned apostropheVerdict(const iterator& start, const iterator& position,
                             const iterator& end) const;

  int language_;
  std::string extraDelimiters_;
  [[maybe_unused]] xt::CAbbreviationManager* abbreviations_;
  xt::CNormalizationManager* normalisation_;
  bool normalisationPresent_ = false;
  std::string encoding_;
  // Bytes whose class depends on the encoding continue a word only outside
  // windows-1252 and iso-8859-1.
  bool encodingBytesInWord_;
  const UAlphab* alphabet_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TOKENDELIMITER_H_

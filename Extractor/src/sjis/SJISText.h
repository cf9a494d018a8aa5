// Shift-JIS text utilities: lead-byte test, character classes, and cutting a
// text into pieces of bounded length at sentence or clause ends.
//
// Input: Shift-JIS bytes. A byte from 0x81 to 0x9F or 0xE0 to 0xFC starts a
// double-byte character; a lead byte with no byte after it within the given
// length counts as one byte. Nothing here reads past the given length.
//
// Ownership: the functions keep nothing. A TextSplitterIterator keeps a
// pointer to the caller's text, which must outlive it and stay unchanged.
//
// Thread-safety: the functions keep no state; an iterator is used by one
// thread at a time.
//
// Errors: a null or empty text and a maximum of 0 give a piece of 0 bytes.
// TextSplitterIterator refuses a maximum below 2 (a double-byte character
// would never fit) with PEMB::CException code 1003; nothing else throws but
// std::bad_alloc.
#ifndef PEMB_EXTRACTOR_SJIS_SJISTEXT_H_
#define PEMB_EXTRACTOR_SJIS_SJISTEXT_H_

#include <cstddef>
#include <string>

#include "common/LanguageEncoding.h"

namespace PEMB {

// Class flags of a character. A comma or period carries 0x10 beside its end
// bit so that cutting can recognise and drop the end bit next to a number or
// word.
enum {
  SJ_CLASS_OTHER = 0,
  SJ_CLASS_CLAUSE_END = 0x01,    // 0xA4, or the ideographic comma (0x81 0x41)
  SJ_CLASS_SENTENCE_END = 0x02,  // 0xA1, or the ideographic full stop (0x81 0x42)
  SJ_CLASS_DIGIT = 0x04,         // 0-9, or full width (0x82 0x4F-0x58)
  SJ_CLASS_LETTER = 0x08,        // A-Z a-z, or full width (0x82 0x60-0x79, 0x81-0x9A)
  SJ_CLASS_PUNCTUATION = 0x10,
  SJ_CLASS_COMMA = 0x11,   // "," or the full-width comma (0x81 0x43)
  SJ_CLASS_PERIOD = 0x12,  // "." or the full-width period (0x81 0x44)
};

struct CharacerInformationTag {
  int byteCount;  // 1 or 2; 0 only for an empty text
  int flags;      // one of the SJ_CLASS_* values
};

bool isLeadByte(unsigned byte);

// Byte count and class of the character at the start of the first `length`
// bytes of `text`.
void getCharacterInformationSJ(const char* text, size_t length, CharacerInformationTag* info);

// The byte length of the first piece of `text` of at most `maximum` bytes:
// up to a line feed within the maximum (the line feed's position), the whole
// text when it fits, else after the last sentence end that fits, else after
// the last clause end, else as many whole characters as fit. A comma or
// period next to a digit or letter is no end. Never inside a character.
size_t cutTextSJ(const char* text, size_t length, size_t maximum);

// Hands out the pieces of a zero-terminated text one after the other; the
// line feed that ends a piece is skipped.
class TextSplitterIterator {
 public:
  // `language` is kept for the caller and not used. Throws when `maximum`
  // is below 2. A null text has no pieces.
  TextSplitterIterator(const char* text, eLang language, unsigned maximum);

  bool hasMore() const { return position_ < length_; }
  // The next piece, valid until the next call; empty when none is left.
  const std::string& next();

 private:
  const char* text_;
  [[maybe_unused]] eLang language_;
  unsigned maximum_;
  std::string piece_;
  size_t position_;
  size_t length_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_SJIS_SJISTEXT_H_

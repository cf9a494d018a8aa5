/*
 * Classifies Shift-JIS characters and cuts a byte text into pieces of bounded length.
 * getCharacterInformationSJ reads the byte count and class flags of one character through the two
 * private class helpers. cutTextSJ walks the text with it, always one character ahead, to choose
 * the best cut within the maximum. TextSplitterIterator calls cutTextSJ from its saved position
 * and steps past the line feed that ends a piece, so successive next() calls cover the text in
 * order.
 */
#include "Extractor/src/sjis/SJISText.h"

#include <cstring>

#include "common/CException.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

const int kInternalErrorCode = 1003;
const char kSjisTextSourceFile[] = "Extractor/src/sjis/SJISText.cpp";

// Bytes 0xA4 and 0xA1 are the half-width clause and sentence ends that the header names.
int singleByteClass(unsigned char c) {
  if (xt::StringUtil::isDigit(static_cast<char>(c))) return SJ_CLASS_DIGIT;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return SJ_CLASS_LETTER;
  switch (c) {
    case ',':
      return SJ_CLASS_COMMA;
    case '.':
      return SJ_CLASS_PERIOD;
    case 0xA4:
      return SJ_CLASS_CLAUSE_END;
    case 0xA1:
      return SJ_CLASS_SENTENCE_END;
    default:
      return SJ_CLASS_OTHER;
  }
}

// Only lead byte 0x82 (full-width digits and letters) and lead byte 0x81 (the four punctuation
// marks) yield a class; any other pair, a kanji for example, is other.
int doubleByteClass(unsigned char lead, unsigned char trail) {
  if (lead == 0x82) {
    if (trail >= 0x4F && trail <= 0x58) return SJ_CLASS_DIGIT;
    if ((trail >= 0x60 && trail <= 0x79) || (trail >= 0x81 && trail <= 0x9A)) {
      return SJ_CLASS_LETTER;
    }
  } else if (lead == 0x81) {
    switch (trail) {
      case 0x41:
        return SJ_CLASS_CLAUSE_END;
      case 0x42:
        return SJ_CLASS_SENTENCE_END;
      case 0x43:
        return SJ_CLASS_COMMA;
      case 0x44:
        return SJ_CLASS_PERIOD;
    }
  }
  return SJ_CLASS_OTHER;
}

bool isDigitOrLetter(int flags) { return (flags & (SJ_CLASS_DIGIT | SJ_CLASS_LETTER)) != 0; }

}  // namespace

bool isLeadByte(unsigned byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// info is reset first, so a null or empty text reports 0 bytes. A lead byte whose trail would lie
// past length counts as one unclassified byte, so no byte past length is read.
void getCharacterInformationSJ(const char* text, size_t length, CharacerInformationTag* info) {
  if (info == nullptr) return;
  info->byteCount = 0;
  info->flags = SJ_CLASS_OTHER;
  if (text == nullptr || length == 0) return;
  const unsigned char lead = static_cast<unsigned char>(text[0]);
  if (!isLeadByte(lead)) {
    info->byteCount = 1;
    info->flags = singleByteClass(lead);
  } else if (length < 2) {
    info->byteCount = 1;
  } else {
    info->byteCount = 2;
    info->flags = doubleByteClass(lead, static_cast<unsigned char>(text[1]));
  }
}

size_t cutTextSJ(const char* text, size_t length, size_t maximum) {
  if (text == nullptr || length == 0 || maximum == 0) return 0;
  size_t position = 0;
  size_t sentenceCut = 0;
  size_t clauseCut = 0;
  int previousFlags = SJ_CLASS_OTHER;
  CharacerInformationTag current;
  getCharacterInformationSJ(text, length, &current);
  while (position < length) {
    // A line feed reached within the maximum ends the piece just before it; at position 0 this
    // returns 0.
    if (text[position] == '\n') return position;
    const size_t end = position + current.byteCount;
    if (end > maximum) break;
    CharacerInformationTag following;
    getCharacterInformationSJ(text + end, length - end, &following);
    int flags = current.flags;
    // The end bit is dropped next to a digit or letter, so in "3.14" the period is no sentence
    // end. previousFlags keeps the raw class of the character before, not the stripped one.
    if ((flags & SJ_CLASS_PUNCTUATION) &&
        (isDigitOrLetter(previousFlags) || isDigitOrLetter(following.flags))) {
      flags &= ~(SJ_CLASS_CLAUSE_END | SJ_CLASS_SENTENCE_END);
    }
    if (flags & SJ_CLASS_SENTENCE_END) {
      sentenceCut = end;
    } else if (flags & SJ_CLASS_CLAUSE_END) {
      clauseCut = end;
    }
    previousFlags = current.flags;
    current = following;
    position = end;
  }
  // Example: "x。y3.14zz" with maximum 7 breaks when '4' would end at 8. sentenceCut is 3 from the
  // full stop, so 3 is returned. With no end found, position is the last whole-character boundary
  // within the maximum.
  if (position >= length) return length;
  if (sentenceCut != 0) return sentenceCut;
  if (clauseCut != 0) return clauseCut;
  return position;
}

TextSplitterIterator::TextSplitterIterator(const char* text, eLang language, unsigned maximum)
    : text_(text),
      language_(language),
      maximum_(maximum),
      position_(0),
      length_(text == nullptr ? 0 : std::strlen(text)) {
  // With a maximum of 1, cutTextSJ returns 0 before a double-byte character, and next() would
  // never advance.
  if (maximum < 2) {
    throw CException(kInternalErrorCode,
                     std::string(_PEMBCommonErrorMsg[3]) +
                         ": a Shift-JIS text cannot be split into pieces of fewer than 2 bytes",
                     kSjisTextSourceFile, __LINE__);
  }
}

const std::string& TextSplitterIterator::next() {
  piece_.clear();
  if (!hasMore()) return piece_;
  const size_t cut = cutTextSJ(text_ + position_, length_ - position_, maximum_);
  piece_.assign(text_ + position_, cut);
  position_ += cut;
  // Skipping the line feed keeps the next call from stopping at it again. A line feed right after
  // another yields an empty piece.
  if (position_ < length_ && text_[position_] == '\n') ++position_;
  return piece_;
}

}  // namespace PEMB

// DV::XML: 8-bit text to XML character data and back, without an XML library.
//
// Latin-1 to UTF-8, 8-bit text to pure ASCII with numeric character
// references, escaping with the five XML entities (windows-1252 aware) and
// the reverse decoding. Every member is static and keeps no state, so all may
// run on several threads at once. Nothing throws except std::bad_alloc.
//
// Buffer forms take the size of the caller's buffer and never write past it.
// They write the longest prefix of the result made of whole units (one input
// byte's encoding, or a whole CDATA section) that leaves room for the closing
// NUL, and return the length the complete result needs without that NUL: the
// output is complete exactly when the return value is below `size`. With
// `size` 0 nothing is written, which measures the result. The single-unit
// forms (`last...Byte`) write nothing and return null when the unit does not
// fit into `size` bytes; they write no NUL.
//
// Null texts read as empty texts.
#ifndef PEMB_COMMON_XMLCHARDATA_H_
#define PEMB_COMMON_XMLCHARDATA_H_

#include <cstddef>
#include <string>

#include "common/Export.h"

namespace DV {

class PEMB_EXPORT XML {
 public:
  // Flag bits of toCharData / lastCharDataByte.
  static constexpr unsigned kKeep8Bit = 0x01;       // bytes >= 0x80 kept as they are
  static constexpr unsigned kKeep8BitAlt = 0x02;    // same meaning as kKeep8Bit
  static constexpr unsigned kByteReference = 0x04;  // bytes >= 0x80 as "&#x%X;" of the byte
  static constexpr unsigned kCData = 0x10;          // whole text in one CDATA section

  // State bits of fromCharData / lastFromCharDataByte.
  // Either bit: the text is not UTF-8, bytes >= 0x80 are copied as they are.
  static constexpr unsigned kStateNotUTF8 = 0x03;
  static constexpr unsigned kStateInCData = 0x08;  // inside a CDATA section

  // Largest unit each single-unit form writes.
  static constexpr std::size_t kMaxUTF8Unit = 2;
  static constexpr std::size_t kMaxASCIIUnit = 6;
  static constexpr std::size_t kMaxCharDataUnit = 8;

  // Latin-1 byte `c` as UTF-8 (1 or 2 bytes); pointer to the last byte written.
  static char* lastUTF8Byte(char* out, std::size_t size, char c);
  static std::size_t toUTF8(char* out, std::size_t size, const char* text);
  static void toUTF8(std::string& out, const char* text);  // appends

  // `c` itself below 0x80, else "&#x%X;" of the byte.
  static char* lastASCIIByte(char* out, std::size_t size, char c);
  static std::size_t toASCII(char* out, std::size_t size, const char* text);
  static void toASCII(std::string& out, const char* text);  // appends

  // Code point of a windows-1252 byte; bytes outside 0x80-0x9F map to themselves.
  static int cp1252toUtf8(unsigned char c);
  // Inverse for the 32 code points of the 0x80-0x9F bytes; 0 for any other.
  static int utf8ToCp1252(int codePoint);

  // One byte as character data: the five entities, ASCII unchanged, bytes
  // >= 0x80 by `flags` (default: "&#x%04X;" of the windows-1252 code point).
  // kByteReference wins over kKeep8Bit when both are given.
  static char* lastCharDataByte(char* out, std::size_t size, char c, unsigned flags);
  static std::size_t toCharData(char* out, std::size_t size, const char* text, unsigned flags);
  // Empties `out` first.
  static void toCharData(std::string& out, const char* text, unsigned flags);

  // Decodes the character data at `*cursor` into the one byte `*out`,
  // advances `*cursor` past what it used and updates `*state`. Inside a CDATA
  // section bytes are copied unchanged up to "]]>", which ends the section.
  // Never moves past the terminating NUL. Returns `out`, or null when only
  // CDATA markup stood before the end of the text (nothing decoded, `*out`
  // untouched) or an argument is null.
  static char* lastFromCharDataByte(char* out, const char** cursor, unsigned* state);
  // The whole text, one output byte per unit; decoded NULs ("&#0;") are kept.
  static std::size_t fromCharData(char* out, std::size_t size, const char* text, unsigned state);
  static void fromCharData(std::string& out, const char* text, unsigned state);  // appends
};

}  // namespace DV

#endif  // PEMB_COMMON_XMLCHARDATA_H_

// Byte-level pieces of the compiled files below the root directory's "dic"
// folder (type-term files, language dictionaries), shared by their readers
// and by the test writers of such files.
//
// Both formats keep their integers signed 32-bit little-endian and scramble
// a record text with a key table of 64 bytes: byte i of the text is combined
// by XOR with byte i of the table while i < 64; from byte 64 on a text is
// stored as it is (the table's terminating NUL). Scrambling is its own
// inverse, so one operation reads and writes records.
//
// Header-only, no state, nothing throws.
#ifndef PEMB_EXTRACTOR_COMPILEDRECORD_H_
#define PEMB_EXTRACTOR_COMPILEDRECORD_H_

#include <cstddef>
#include <cstdint>

namespace PEMB {

// The length of every key table of these formats.
inline constexpr std::size_t kCompiledKeyLength = 64;

// The int32 stored in the four bytes at `p`, least significant first.
inline std::int32_t readLittleEndianInt32(const char* p) {
  const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
  const std::uint32_t v =
      static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
      (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return static_cast<std::int32_t>(v);
}

// Scrambles (or unscrambles) `length` bytes of `text` in place with the
// 64-byte `key`.
inline void scrambleCompiledText(char* text, std::size_t length, const char* key) {
  const std::size_t keyed = length < kCompiledKeyLength ? length : kCompiledKeyLength;
  for (std::size_t i = 0; i < keyed; ++i) text[i] = static_cast<char>(text[i] ^ key[i]);
}

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_COMPILEDRECORD_H_

// Bytes of binary resource files for tests: little-endian 32-bit integers and
// scrambled text records as common/DescriptorIO.h reads them.
//
// Header-only; tests that use it link pemb_common. Not thread-safe only in
// the sense that the test's own strings are not.
#ifndef PEMB_TESTSUPPORT_SCRAMBLEDRECORD_H_
#define PEMB_TESTSUPPORT_SCRAMBLEDRECORD_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/DescriptorIO.h"

namespace pemb_test {

// The four bytes of `value`, least significant first.
inline std::string Int32Bytes(std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((raw >> shift) & 0xFF);
  return bytes;
}

// A record of `text`: its length, then its bytes scrambled with the format's
// key (scrambling is its own inverse, so FSDecodeText writes records too).
inline std::string ScrambledRecord(const std::string& text) {
  std::vector<char> scrambled(text.size() + 1);
  FSDecodeText(static_cast<int>(text.size()), scrambled.data(), scrambled.size(), text.data());
  return Int32Bytes(static_cast<std::int32_t>(text.size())) +
         std::string(scrambled.data(), text.size());
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_SCRAMBLEDRECORD_H_

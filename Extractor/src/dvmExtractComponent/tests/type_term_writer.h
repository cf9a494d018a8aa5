// Test-only writer of compiled type-term images, with the reader's key.
#ifndef PEMB_EXTRACTOR_TESTS_TYPE_TERM_WRITER_H_
#define PEMB_EXTRACTOR_TESTS_TYPE_TERM_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/CompiledRecord.h"
#include "Extractor/src/dvmExtractComponent/TypeTermFile.h"
#include "testsupport/ScrambledRecord.h"

namespace pemb_test {

// One record: 5 reserved bytes, the length and the scrambled text (bytes
// from 64 on stay as they are, like the reader's key NUL).
inline std::string TypeTermRecord(const std::string& text) {
  std::string out(5, 'r');
  out += Int32Bytes(static_cast<std::int32_t>(text.size()));
  std::string scrambled = text;
  PEMB::scrambleCompiledText(&scrambled[0], scrambled.size(), PEMB::kTypeTermScrambleKey);
  return out + scrambled;
}

// A whole image: 4 reserved bytes, the count and the records.
inline std::string TypeTermImage(const std::vector<std::string>& terms) {
  std::string out(4, 'h');
  out += Int32Bytes(static_cast<std::int32_t>(terms.size()));
  for (const std::string& term : terms) out += TypeTermRecord(term);
  return out;
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_TYPE_TERM_WRITER_H_

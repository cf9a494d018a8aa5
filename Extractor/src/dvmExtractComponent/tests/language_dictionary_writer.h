// Test-only writer of compiled language dictionaries, plain or scrambled,
// with the reader's key (LanguageDictionnaryReader.h describes the layout).
//
// Header-only; fixtures of a few entries for the reader, the manager and the
// extraction driver's tests.
#ifndef PEMB_EXTRACTOR_TESTS_LANGUAGE_DICTIONARY_WRITER_H_
#define PEMB_EXTRACTOR_TESTS_LANGUAGE_DICTIONARY_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/CompiledRecord.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryReader.h"
#include "testsupport/ScrambledRecord.h"

namespace pemb_test {

struct DictionaryEntry {
  std::string form;
  std::string pos;  // at most 7 codes
};

// The header: the plain flag (1 plain, 0 scrambled) and the record count.
inline std::string LanguageDictionaryHeader(bool plain, std::int32_t count) {
  return Int32Bytes(plain ? 1 : 0) + Int32Bytes(count);
}

// One record: 4 filler bytes, the length byte (forms of up to 127 bytes),
// the codes padded with zero bytes to 8, and the text, scrambled unless
// plain.
inline std::string LanguageDictionaryRecord(const DictionaryEntry& entry, bool plain) {
  std::string out(4, 'r');
  out += static_cast<char>(static_cast<signed char>(entry.form.size()));
  std::string codes = entry.pos.substr(0, 7);
  codes.resize(8, '\0');
  out += codes;
  std::string text = entry.form;
  if (!plain) PEMB::scrambleCompiledText(&text[0], text.size(), PEMB::kLanguageDictionaryKey);
  return out + text;
}

// A whole file: header with the entries' count, then their records.
inline std::string LanguageDictionaryImage(const std::vector<DictionaryEntry>& entries,
                                           bool plain) {
  std::string out = LanguageDictionaryHeader(plain, static_cast<std::int32_t>(entries.size()));
  for (const DictionaryEntry& entry : entries) out += LanguageDictionaryRecord(entry, plain);
  return out;
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_LANGUAGE_DICTIONARY_WRITER_H_

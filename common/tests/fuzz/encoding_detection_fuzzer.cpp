// Feeds arbitrary bytes to encoding detection: declared encodings in markup,
// byte-order marks, the Japanese byte patterns, and the name and id lookups.
// The first byte picks the language id and whether markup is read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/LanguageEncoding.h"
#include "common/LanguageIdentifier.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  int language = (data[0] & 1) != 0 ? PEMB::LANGUAGE_MODEL_JAPANESE : data[0];
  const bool useTags = (data[0] & 2) != 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  const PEMB::LanguageIdentifier identifier;
  int encoding = 0;
  identifier.getTextProperties(text, language, encoding, useTags);
  // Any answer but "none" and "known, unsupported" is an id of the table
  // (byte-order marks may answer ids that are not supported).
  if (encoding > 0 && PEMB::getEncodingNameFromId(encoding) == "unknown") std::abort();
  identifier.detectEncodingFromTag(text);
  identifier.detectJapaneseEncoding(text);

  std::size_t position = 0;
  const std::string tag = identifier.getTag(text, "meta", position);
  identifier.getTagParameter(tag, "charset=");
  identifier.getTagParameter(text, "encoding=");

  PEMB::getEncodingNameFromId(PEMB::getEncodingIdFromName(text));
  PEMB::getLanguageNameFromId(PEMB::getLanguageIdFromName(text));
  PEMB::extractEncodingFromLanguageName(text);
  PEMB::LanguageIDToStr(PEMB::LanguageIDFromStr(text));
  return 0;
}

// TextControler::clean on arbitrary text under every run setting the first
// two bytes pick (document type, textual unity, phase, language, pattern
// setting, text links, extract sizes); the rest is the text. No pass may
// write outside the work buffer, and the result never holds the end marker.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "testsupport/FakeResource.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t a = data[0];
  const uint8_t b = data[1];
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

  pemb_test::FakeResource resource;
  resource.documentType = static_cast<PEMB::DVM_DOCUMENT_TYPE>(a % 5);
  resource.textualUnity = static_cast<PEMB::DVM_TEXTUAL_UNITY>((a / 5) % 2);
  resource.mainLanguage = (a & 0x40) ? PEMB::LANG_JAPANESE : PEMB::LANG_ENGLISH;
  resource.textLink = (a & 0x80) != 0;
  resource.extractionPatterns = static_cast<PEMB::DVM_XTPATTERN_TYPE>(b % 3);
  static const int kMin[] = {0, 1, 10, 800};
  static const int kMax[] = {0, 1, 20, 800};
  resource.minCharsPerExtract = kMin[(b / 3) % 4];
  resource.maxCharsPerExtract = kMax[(b / 12) % 4];
  const int phase = (b / 48) % 3;

  std::vector<std::string> keys = {"TITLE:", "<AUTHOR>:"};
  PEMB::UStruc analyser;
  analyser.initialize(PEMB::LANG_ENGLISH, keys, phase, {});

  PEMB::TextControler controler;
  controler.init(&resource, phase, (b & 0x80) ? nullptr : &analyser);
  const int result = controler.clean(text, "doc.txt");
  check(result == 0 || result == -1);
  if (resource.mainLanguage != PEMB::LANG_JAPANESE &&
      text.size() > static_cast<size_t>(resource.minCharsPerExtract)) {
    check(text.find('\xFF') == std::string::npos);
  }
  return 0;
}

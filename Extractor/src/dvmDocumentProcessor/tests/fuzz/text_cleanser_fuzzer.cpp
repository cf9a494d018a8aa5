// TextCleanserImp::clean on arbitrary text. The first byte picks the mode
// (strip, managed tags, managed keys) and the document encoding; the rest is
// the text. Whatever the text, clean must return 0 or -1 and leave -1 texts
// unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/TextCleanser.h"
#include "common/ICallback.h"
#include "testsupport/RecordingCallback.h"

namespace {

using pemb_test::QuietCallback;

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static QuietCallback callback;
  const uint8_t mode = data[0];
  std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string original = text;

  // Made once: a cleanser's reference tables cost more than a clean.
  static PEMB::TextCleanserImp* const cleansers[3] = {new PEMB::TextCleanserImp(callback),
                                                      new PEMB::TextCleanserImp(callback),
                                                      new PEMB::TextCleanserImp(callback)};
  static const bool configured = [] {
    cleansers[1]->addManagedTag("<title>");
    cleansers[1]->addManagedTag("<div class=a>");
    cleansers[2]->addManagedKey("<FROM>");
    cleansers[2]->addManagedKey("Subject:");
    return true;
  }();
  (void)configured;
  PEMB::TextCleanserImp& cleanser = *cleansers[mode % 3];
  static const int kEncodings[] = {0, 238, 229, 154, 213};
  const int encoding = kEncodings[(mode / 3) % 5];
  const int result = cleanser.clean(text, 2, encoding, (mode & 0x80) != 0);
  check(result == 0 || result == -1);
  if (result == -1) check(text == original);

  std::string xml = original;
  PEMB::TextCleanserImp::replaceXMLSpecialCharacters(xml);
  check(xml.size() <= original.size());
  return 0;
}

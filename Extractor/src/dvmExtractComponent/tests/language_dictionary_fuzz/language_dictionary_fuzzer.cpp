// Compiled language dictionaries of any bytes: the reader must stay inside
// the image and hand out bounded entries, and a dictionary made of them must
// let the parser walk a text (the image's own bytes) to its end, every item
// moving it on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryReader.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string image(reinterpret_cast<const char*>(data), size);
  PEMB::TokenDelimiter delimiter(size > 8 && (data[8] & 1) ? 4 : 2, "", nullptr, nullptr);
  PEMB::LanguageDictionnaryManager manager;
  manager.setTokenDelimiter(&delimiter);

  PEMB::CompiledLanguageDictionnaryTermIterator terms(image.data(), image.size());
  std::size_t count = 0;
  while (terms.hasMore()) {
    const PEMB::LanguageDictionnaryTerm* term = terms.next();
    check(term->getFormText().size() <= 127);
    check(term->getPoS().size() <= PEMB::kLanguageDictionaryMaxPoS);
    // Each record takes at least its 13-byte header.
    ++count;
    check(PEMB::kLanguageDictionaryHeaderBytes +
              count * PEMB::kLanguageDictionaryRecordHeaderBytes <=
          image.size());
    manager.createAndInsertTerm(*terms.next());
  }
  manager.replacePoS('m', 'n');

  PEMB::LanguageDictionnaryParser parser(manager, 30);
  parser.setText(image.begin(), image.end());
  auto last = parser.getPosition();
  while (parser.hasMore()) {
    check(parser.getPosition() > last && parser.getPosition() <= image.end());
    last = parser.getPosition();
    check(parser.next() != nullptr);
    parser.getTermFactory().reset();
  }
  return 0;
}

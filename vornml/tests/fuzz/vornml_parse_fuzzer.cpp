// Feeds arbitrary bytes to VORNML::parseFromString. The first byte picks the
// document's encoding; the rest is the XML. A successful parse is written
// and read back, and the second reading must write what the first wrote.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/CException.h"
#include "vornml/src/VORNML.h"

namespace {

const int kEncodingIds[] = {238, 229, 213, 236};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps xerces-c initialised between inputs.
  static PEMB::VORNML* const keeper = new PEMB::VORNML();
  (void)keeper;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int encodingId = kEncodingIds[data[0] % 4];
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string first;
  try {
    PEMB::VORNML doc;
    doc.parseFromString(text, encodingId);
    doc.writeToString(first);
  } catch (const PEMB::CException&) {
    return 0;
  }
  std::string second;
  std::string third;
  try {
    PEMB::VORNML doc;
    doc.parseFromString(first, encodingId);
    doc.writeToString(second);
    PEMB::VORNML again;
    again.parseFromString(second, encodingId);
    again.writeToString(third);
  } catch (const PEMB::CException& e) {
    // What the writer wrote must read back.
    std::abort();
  }
  // Once written, a document is stable under write -> read -> write.
  if (second != third) std::abort();
  return 0;
}

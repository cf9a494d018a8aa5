// Decodes arbitrary bytes as XML character data through every decoding form
// and checks that they agree: the string form, the measuring and bounded
// buffer forms, and the byte-by-byte walk. The first byte is the initial state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/XMLCharData.h"

using DV::XML;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned state = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  std::string decoded;
  XML::fromCharData(decoded, text.c_str(), state);

  // Measuring, then exact and one-short buffers allocated at their size so
  // the sanitizer sees a write past them.
  const std::size_t needed = XML::fromCharData(nullptr, 0, text.c_str(), state);
  Check(needed == decoded.size());
  std::unique_ptr<char[]> exact(new char[needed + 1]);
  Check(XML::fromCharData(exact.get(), needed + 1, text.c_str(), state) == needed);
  Check(std::memcmp(exact.get(), decoded.data(), needed) == 0 && exact[needed] == '\0');
  if (needed > 0) {
    std::unique_ptr<char[]> shorter(new char[needed]);
    Check(XML::fromCharData(shorter.get(), needed, text.c_str(), state) == needed);
    const std::size_t kept = std::strlen(shorter.get());
    Check(kept < needed && std::memcmp(shorter.get(), decoded.data(), kept) == 0);
  }

  std::string walked;
  const char* cursor = text.c_str();
  unsigned walkState = state;
  char byte = 0;
  while (XML::lastFromCharDataByte(&byte, &cursor, &walkState) != nullptr) {
    walked.push_back(byte);
    Check(cursor <= text.c_str() + std::strlen(text.c_str()));
  }
  Check(walked == decoded);
  return 0;
}

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"

namespace PEMB {

namespace {

const unsigned char kHighByte = 0xC1;
const size_t kWindow = 19;
const size_t kHighBytesInWindow = 16;
// Fits the count of one block in an unsigned char.
const size_t kCountBlock = 64;

// `highBytes`, when given, receives the number of bytes from kHighByte up.
int unauthorizedSequence(std::string_view text, size_t* highBytesOut = nullptr) {
  const size_t n = text.size();
  // Most texts hold too few high bytes in all for any window to fill.
  size_t highBytes = 0;
  size_t counted = 0;
  // Counted a block at a time: a fixed-length inner loop the compiler turns
  // into vector code.
  for (; counted + kCountBlock <= n; counted += kCountBlock) {
    unsigned char inBlock = 0;
    for (size_t k = 0; k < kCountBlock; ++k) {
      inBlock += static_cast<unsigned char>(text[counted + k]) >= kHighByte;
    }
    highBytes += inBlock;
  }
  for (; counted < n; ++counted) {
    highBytes += static_cast<unsigned char>(text[counted]) >= kHighByte;
  }
  if (highBytesOut != nullptr) *highBytesOut = highBytes;
  if (highBytes < kHighBytesInWindow) return 0;
  // A window starting at a high byte holds 16 of them when the 15th high
  // byte after it lies within the window: only high bytes need a look, and
  // words without any byte from 0x80 up are passed over whole.
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const uint64_t kTopBits = 0x8080808080808080ULL;
  size_t recent[kHighBytesInWindow];  // positions of the last high bytes
  size_t seen = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i + sizeof(uint64_t) <= n) {
      uint64_t word;
      std::memcpy(&word, bytes + i, sizeof word);
      if ((word & kTopBits) == 0) {
        i += sizeof(uint64_t) - 1;
        continue;
      }
    }
    if (bytes[i] < kHighByte) continue;
    if (seen >= kHighBytesInWindow - 1) {
      // The high byte 15 before this one.
      const size_t first = recent[(seen + 1) % kHighBytesInWindow];
      if (i - first < kWindow) return TextControler::SKIP_UNAUTHORIZED_SEQUENCE;
    }
    recent[seen % kHighBytesInWindow] = i;
    ++seen;
  }
  return 0;
}

int german(std::string_view text) {
  int found = 0;
  for (const char* word : {" zu ", " und ", " das "}) {
    if (text.find(word) != std::string_view::npos) ++found;
  }
  return found >= 2 ? TextControler::SKIP_GERMAN_TEXT : 0;
}

}  // namespace

int TextControler::UControlUnauthorizedSequenceOfCharacters(const std::string& text) {
  return unauthorizedSequence(text);
}

int TextControler::UControlGerman(const std::string& text) { return german(text); }

int TextControler::UControlTextValidity(const std::string& text, int minChars,
                                        int germanFiltering) {
  return UControlTextValidity(text.data(), text.size(), minChars,
                              [germanFiltering] { return germanFiltering; });
}

int TextControler::UControlTextValidity(const char* data, size_t length, int minChars,
                                        const std::function<int()>& germanFiltering) {
  const std::string_view text(data, length);
  if (minChars > 0 && text.size() < static_cast<size_t>(minChars)) return SKIP_TOO_SHORT;
  size_t highBytes = 0;
  const int sequence = unauthorizedSequence(text, &highBytes);
  if (sequence != 0) return sequence;
  // Every byte the German checks look for is a high one.
  if (highBytes == 0 || germanFiltering() != 1) return 0;
  bool seen[256] = {};
  for (unsigned char c : text) seen[c] = true;
  if ((seen[210] && seen[211] && seen[212]) || seen[254]) return SKIP_GERMAN_CHARACTERS;
  const int umlauts = seen[228] + seen[246] + seen[252];
  return umlauts >= 2 ? german(text) : 0;
}

}  // namespace PEMB

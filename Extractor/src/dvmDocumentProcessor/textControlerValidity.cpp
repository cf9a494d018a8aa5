#include <cstddef>
#include <string_view>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"

namespace PEMB {

namespace {

const unsigned char kHighByte = 0xC1;
const size_t kWindow = 19;
const int kHighBytesInWindow = 16;

int unauthorizedSequence(std::string_view text) {
  const size_t n = text.size();
  // Most texts hold too few high bytes in all for any window to fill.
  size_t highBytes = 0;
  for (unsigned char c : text) highBytes += c >= kHighByte;
  if (highBytes < static_cast<size_t>(kHighBytesInWindow)) return 0;
  // Sliding count of high bytes in [i, i + kWindow).
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
  int inWindow = 0;
  for (size_t k = 0; k < n && k < kWindow; ++k) inWindow += bytes[k] >= kHighByte;
  for (size_t i = 0; i < n; ++i) {
    const bool high = bytes[i] >= kHighByte;
    if (high && inWindow >= kHighBytesInWindow) return TextControler::SKIP_UNAUTHORIZED_SEQUENCE;
    inWindow -= high;
    if (i + kWindow < n) inWindow += bytes[i + kWindow] >= kHighByte;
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
  return UControlTextValidity(text.data(), text.size(), minChars, germanFiltering);
}

int TextControler::UControlTextValidity(const char* data, size_t length, int minChars,
                                        int germanFiltering) {
  const std::string_view text(data, length);
  if (minChars > 0 && text.size() < static_cast<size_t>(minChars)) return SKIP_TOO_SHORT;
  const int sequence = unauthorizedSequence(text);
  if (sequence != 0) return sequence;
  if (germanFiltering != 1) return 0;
  bool seen[256] = {};
  for (unsigned char c : text) seen[c] = true;
  if ((seen[210] && seen[211] && seen[212]) || seen[254]) return SKIP_GERMAN_CHARACTERS;
  const int umlauts = seen[228] + seen[246] + seen[252];
  return umlauts >= 2 ? german(text) : 0;
}

}  // namespace PEMB

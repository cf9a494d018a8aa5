#include <cstddef>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"

namespace PEMB {

namespace {

const unsigned char kHighByte = 0xC1;
const size_t kWindow = 19;
const int kHighBytesInWindow = 16;

}  // namespace

int TextControler::UControlUnauthorizedSequenceOfCharacters(const std::string& text) {
  const size_t n = text.size();
  // Sliding count of high bytes in [i, i + kWindow).
  int inWindow = 0;
  size_t windowEnd = 0;
  for (size_t i = 0; i < n; ++i) {
    while (windowEnd < n && windowEnd < i + kWindow) {
      if (static_cast<unsigned char>(text[windowEnd]) >= kHighByte) ++inWindow;
      ++windowEnd;
    }
    if (static_cast<unsigned char>(text[i]) >= kHighByte) {
      if (inWindow >= kHighBytesInWindow) return SKIP_UNAUTHORIZED_SEQUENCE;
      --inWindow;
    }
  }
  return 0;
}

int TextControler::UControlGerman(const std::string& text) {
  int found = 0;
  for (const char* word : {" zu ", " und ", " das "}) {
    if (text.find(word) != std::string::npos) ++found;
  }
  return found >= 2 ? SKIP_GERMAN_TEXT : 0;
}

int TextControler::UControlTextValidity(const std::string& text, int minChars,
                                        int germanFiltering) {
  if (minChars > 0 && text.size() < static_cast<size_t>(minChars)) return SKIP_TOO_SHORT;
  const int sequence = UControlUnauthorizedSequenceOfCharacters(text);
  if (sequence != 0) return sequence;
  if (germanFiltering != 1) return 0;
  bool seen[256] = {};
  for (unsigned char c : text) seen[c] = true;
  if ((seen[210] && seen[211] && seen[212]) || seen[254]) return SKIP_GERMAN_CHARACTERS;
  const int umlauts = seen[228] + seen[246] + seen[252];
  return umlauts >= 2 ? UControlGerman(text) : 0;
}

}  // namespace PEMB

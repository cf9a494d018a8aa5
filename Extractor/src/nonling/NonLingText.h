// Small byte-text helpers shared by the entity normalisers. Case folding here
// touches ASCII letters only, whatever the host locale says.
#ifndef PEMB_EXTRACTOR_NONLINGTEXT_H_
#define PEMB_EXTRACTOR_NONLINGTEXT_H_

#include <string>

namespace PEMB {
namespace nonling {

inline char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// True when the first n bytes of a and b agree ignoring ASCII case; both
// must hold n bytes.
inline bool equalsIgnoreAsciiCase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

inline bool equalsIgnoreAsciiCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && equalsIgnoreAsciiCase(a.data(), b.data(), a.size());
}

// The integer that begins the text the way atoi reads it (leading blanks, a
// sign, digits); 0 when there is none. Values beyond the int range saturate.
int leadingInt(const std::string& text);

}  // namespace nonling
}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NONLINGTEXT_H_

/*
 * Implements the xt::StringUtil helpers: number formatting and parsing, case folding, trimming,
 * search-and-replace, tokenizing, narrow/wide conversion, and thin wrappers over file calls. The
 * narrow/wide conversions use the ctype facet of the global C++ locale, and tolower/toupper use
 * the C locale, both as they stand at the time of the call.
 */
#include "common/StringUtil.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <locale>
#include <sstream>
#include <utility>

namespace xt {

namespace {

// Uses default stream formatting, so floats get six significant digits: ftos(1.0f / 3) gives
// "0.333333".
template <typename T>
std::string StreamFormat(T value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

template <typename Str>
Str TrimLeft(const Str& text, const Str& set) {
  // An empty set trims nothing; a text made only of set characters trims to empty.
  if (set.empty()) return text;
  const auto start = text.find_first_not_of(set);
  return start == Str::npos ? Str() : text.substr(start);
}

template <typename Str>
Str TrimRight(const Str& text, const Str& set) {
  if (set.empty()) return text;
  const auto end = text.find_last_not_of(set);
  return end == Str::npos ? Str() : text.substr(0, end + 1);
}

template <typename Unit>
std::wstring LowBytesToWide(const Unit* text) {
  std::wstring out;
  if (text == nullptr) return out;
  for (const Unit* p = text; *p != 0; ++p) {
    out.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*p & 0xFF)));
  }
  return out;
}

}  // namespace

std::string StringUtil::itos(int value) {
  // Holds the longest 32-bit int, "-2147483648", and its NUL.
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d", value);
  return buffer;
}

std::string StringUtil::ltos(long value) { return StreamFormat(value); }
std::string StringUtil::ttos(long value) { return StreamFormat(value); }
std::string StringUtil::stos(unsigned long value) { return StreamFormat(value); }
std::string StringUtil::ftos(float value) { return StreamFormat(value); }

std::string StringUtil::dtos(double value) {
  char buffer[32];  // the longest shortest form, "-2.2250738585072014e-308", fits
  // to_chars with no format gives the shortest text that reads back to the same double. It writes
  // no NUL, so the returned end pointer bounds the string.
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
std::wstring StringUtil::itows(int value) { return to_wstring(itos(value)); }

// Settings are read as numbers many times per document; strtol's general
// machinery showed in profiles, so its base-10 rules are spelled out here.
bool StringUtil::parseInt(const char* text, int& value) {
  const char* p = text;
  // Blanks are whatever the locale calls space, as for strtol; a digit or a
  // sign is never one, so the usual text skips the call.
  if (!isDigit(*p) && *p != '-' && *p != '+') {
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  }
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  // With no digit after the optional sign the result is false and value is left unchanged.
  if (!isDigit(*p)) return false;
  // Past INT_MAX + 1 the result is clamped whatever follows, so the
  // magnitude stops growing there and cannot overflow.
  const long long kCap = static_cast<long long>(INT_MAX) + 1;
  long long magnitude = 0;
  for (; isDigit(*p); ++p) {
    // For example, "99999999999" stops growing at 9999999999, well inside long long, and clamps to
    // INT_MAX; "-2147483648" reaches exactly the cap and gives INT_MIN.
    if (magnitude <= kCap) magnitude = magnitude * 10 + (*p - '0');
  }
  if (negative) {
    value = magnitude >= kCap ? INT_MIN : static_cast<int>(-magnitude);
  } else {
    value = magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
  }
  // Text after the digits is ignored, so "12abc" gives 12 and true.
  return true;
}

int StringUtil::toInt(const std::string& text) {
  int value = 0;
  // A failed parse leaves value at 0, so the result cannot tell "0" apart from text with no
  // number.
  parseInt(text.c_str(), value);
  return value;
}

// Narrows through the locale first; a wide character the facet cannot narrow becomes '@' and ends
// the digits there.
int StringUtil::toInt(const std::wstring& text) { return toInt(to_string(text)); }

bool StringUtil::startsWith(const char* text, const char* prefix) {
  // Compares only strlen(prefix) bytes, so an empty prefix matches every text.
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool StringUtil::startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool StringUtil::equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto lower = [](char c) {
    // Folds ASCII only and ignores the locale, so bytes outside A to Z must match exactly.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool StringUtil::isTrue(const std::string& text) {
  if (text.empty()) return false;
  // Only the first character counts: "yes", "True" and "1000" are true, while "on" and "false" are
  // false.
  switch (text[0]) {
    case 't':
    case 'T':
    case 'y':
    case 'Y':
    case '1':
      return true;
    default:
      return false;
  }
}

bool StringUtil::isTrue(const std::wstring& text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case L't':
    case L'T':
    case L'y':
    case L'Y':
    case L'1':
      return true;
    default:
      return false;
  }
}

std::string StringUtil::tolower(const std::string& text) {
  std::string copy(text);
  tolower(copy);
  return copy;
}

void StringUtil::tolower(std::string& text) {
  // Bytes above 0x7F are negative as char; the C library needs them unsigned.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string StringUtil::toupper(const std::string& text) {
  std::string copy(text);
  toupper(copy);
  return copy;
}

void StringUtil::toupper(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string StringUtil::trim(const std::string& text, const std::string& set) {
  // Trims the left side first, then the right; each pass returns a new copy.
  return TrimRight(TrimLeft(text, set), set);
}
std::string StringUtil::trim_left(const std::string& text, const std::string& set) {
  return TrimLeft(text, set);
}
std::string StringUtil::trim_right(const std::string& text, const std::string& set) {
  return TrimRight(text, set);
}
std::wstring StringUtil::trim_left(const std::wstring& text, const std::wstring& set) {
  return TrimLeft(text, set);
}
std::wstring StringUtil::trim_right(const std::wstring& text, const std::wstring& set) {
  return TrimRight(text, set);
}

void StringUtil::findandreplace(std::string& text, const std::string& from, const std::string& to) {
  if (from.empty()) return;  // would never advance
  std::string::size_type pos = text.find(from);
  if (pos == std::string::npos) return;
  // One pass into a new string: replacing in place would move the tail once
  // per occurrence.
  std::string out;
  out.reserve(text.size());
  std::string::size_type done = 0;
  // Each search starts after the occurrence just replaced, so the inserted text is never searched
  // again: replacing "a" with "aa" in "aa" gives "aaaa" and stops.
  for (; pos != std::string::npos; pos = text.find(from, done)) {
    out.append(text, done, pos - done);
    out += to;
    done = pos + from.size();
  }
  out.append(text, done, std::string::npos);
  text.swap(out);
}

// Appends to tokens without clearing it. Runs of delimiters give no empty tokens, so ",a,,b,"
// split on "," gives "a" and "b".
void StringUtil::tokenize(const std::string& text, std::vector<std::string>& tokens,
                          const std::string& delimiters) {
  std::string::size_type start = text.find_first_not_of(delimiters);
  while (start != std::string::npos) {
    const std::string::size_type end = text.find_first_of(delimiters, start);
    tokens.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) break;
    start = text.find_first_not_of(delimiters, end);
  }
}

std::wstring StringUtil::to_wstring(const std::string& text) {
  if (text.empty()) return std::wstring();
  // Gives one wide character per byte: widen maps bytes one by one and does not decode multibyte
  // sequences.
  std::wstring out(text.size(), L'\0');
  const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
  facet.widen(text.data(), text.data() + text.size(), &out[0]);
  return out;
}

std::string StringUtil::to_string(const std::wstring& text) {
  if (text.empty()) return std::string();
  std::string out(text.size(), '\0');
  const auto& facet = std::use_facet<std::ctype<wchar_t>>(std::locale());
  // Each wide character becomes one byte, and any the facet cannot narrow becomes '@'.
  facet.narrow(text.data(), text.data() + text.size(), '@', &out[0]);
  return out;
}

std::wstring StringUtil::to_wstring(const unsigned short* text) { return LowBytesToWide(text); }
// Keeps the low bytes, then narrows them through the locale.
std::string StringUtil::to_string(const unsigned short* text) {
  return to_string(LowBytesToWide(text));
}
std::string StringUtil::to_string(const char16_t* text) { return to_string(LowBytesToWide(text)); }
std::wstring StringUtil::to_wstring(const char16_t*) { return std::wstring(); }

int StringUtil::cpToWchr(const std::string&, std::wstring&, unsigned int) { return 0; }
int StringUtil::wchrToCP(const std::wstring&, std::string&, unsigned int) { return 0; }

int StringUtil::readFileToString(const std::string& path, std::string& content) {
  // A directory opens as a stream on this platform; it is no file to read.
  struct stat info;
  // stat also turns away a missing path before any stream is opened.
  if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return -1;
  const std::streamoff size = in.tellg();
  if (size < 0) return -1;
  std::string bytes(static_cast<size_t>(size), '\0');
  in.seekg(0);
  in.read(&bytes[0], size);
  // gcount shrinks the buffer when the read delivered fewer bytes than tellg reported.
  bytes.resize(static_cast<size_t>(in.gcount()));
  // Content is a C string: it ends at the first NUL byte of the file. Cut
  // in place and moved, so the file is held once.
  const size_t nul = bytes.find('\0');
  if (nul != std::string::npos) bytes.resize(nul);
  content = std::move(bytes);
  // The result is the file size, not the kept length: a 10-byte file with a NUL at index 4 leaves
  // 4 bytes in content and returns 10.
  return static_cast<int>(size);
}

int StringUtil::readFileToWString(const std::wstring&, std::wstring&) { return 0; }
int StringUtil::readFileToString(const std::wstring&, std::string&) { return 0; }

// Returns what access returns: 0 when the path exists, -1 otherwise.
int StringUtil::existFile(const std::string& path) { return access(path.c_str(), F_OK); }
int StringUtil::deleteFile(const std::string& path) { return unlink(path.c_str()); }
int StringUtil::renameFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str());
}

std::string StringUtil::encryptDecryptString(const std::string& text, const std::string& key) {
  std::string out(text);
  const unsigned short textLength = static_cast<unsigned short>(text.size());
  const unsigned short keyLength = static_cast<unsigned short>(key.size());
  // An empty key leaves the text unchanged.
  if (keyLength == 0) return out;
  for (unsigned short i = 0; i < textLength; ++i) {
    // XORs with the key repeated from its first byte, so calling again with the same key gives
    // back the original text.
    out[i] = static_cast<char>(out[i] ^ key[i % keyLength]);
  }
  return out;
}

}  // namespace xt

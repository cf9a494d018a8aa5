// xt::StringUtil: stateless helpers on byte strings and wide strings.
//
// Number formatting and reading, ASCII tests and comparisons, case mapping,
// trimming, find-and-replace, splitting, 8-bit/wide conversion, truth values of
// setting texts, whole-file reading and three thin file-system calls. Every member is static and
// keeps no state, so all may run on several threads at once; case and wide-text operations follow
// the process locale, which the system never changes. Nothing here throws
// except std::bad_alloc.
#ifndef PEMB_COMMON_STRINGUTIL_H_
#define PEMB_COMMON_STRINGUTIL_H_

#include <string>
#include <string_view>
#include <vector>

#include "common/Export.h"

namespace xt {

class PEMB_EXPORT StringUtil {
 public:
  // Numbers to text.
  static std::string itos(int value);   // "%d"
  static std::string ltos(long value);  // default stream formatting
  static std::string ttos(long value);  // for time values
  static std::string stos(unsigned long value);
  static std::string ftos(float value);  // general format, 6 digits
  // The shortest text that reads back as the same double ("0.5", "1704412800",
  // "1e+300"; "nan", "inf", "-inf").
  static std::string dtos(double value);
  static std::wstring itows(int value);

  // Text to values. parseInt reads the leading number of `text` as strtol does
  // in base 10 (leading blanks, a sign, digits), clamped to the range of int;
  // false, `value` unchanged, when no number starts the text. toInt is atoi
  // with the same clamping: 0 when no number starts the text.
  static bool parseInt(const char* text, int& value);
  static int toInt(const std::string& text);
  static int toInt(const std::wstring& text);
  // True when the first character is t, T, y, Y or 1.
  static bool isTrue(const std::string& text);
  static bool isTrue(const std::wstring& text);
  // The text, or the empty text for null.
  static const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

  // ASCII tests and comparisons, the same under every locale. Text ends at its
  // NUL for const char*, at its size for a string_view.
  static bool isDigit(char c) { return c >= '0' && c <= '9'; }
  static bool startsWith(const char* text, const char* prefix);
  // Equal once ASCII letters are folded to lower case; other bytes as they are.
  static bool equalsIgnoringCase(std::string_view a, std::string_view b);
  static bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);

  // Case: only ASCII letters change under the default locale; bytes are
  // handed to the C library as unsigned char.
  static std::string tolower(const std::string& text);
  static void tolower(std::string& text);
  static std::string toupper(const std::string& text);
  static void toupper(std::string& text);

  // Trimming: `set` is the set of characters to strip; an empty set strips
  // nothing.
  static std::string trim(const std::string& text, const std::string& set);
  static std::string trim_left(const std::string& text, const std::string& set);
  static std::string trim_right(const std::string& text, const std::string& set);
  static std::wstring trim_left(const std::wstring& text, const std::wstring& set);
  static std::wstring trim_right(const std::wstring& text, const std::wstring& set);

  // Replaces every occurrence of `from` (not empty) by `to`, left to right;
  // inserted text is never searched again.
  static void findandreplace(std::string& text, const std::string& from, const std::string& to);
  // Appends each maximal run of non-delimiter characters to `tokens`.
  static void tokenize(const std::string& text, std::vector<std::string>& tokens,
                       const std::string& delimiters);

  // Wide and narrow text through the global locale's ctype; a wide character
  // without a narrow form becomes '@'.
  static std::wstring to_wstring(const std::string& text);
  static std::string to_string(const std::wstring& text);
  // NUL-terminated 16-bit texts, each unit reduced to its low byte.
  static std::wstring to_wstring(const unsigned short* text);
  static std::string to_string(const unsigned short* text);
  static std::string to_string(const char16_t* text);
  // Kept for its signature; no caller, always the empty text.
  static std::wstring to_wstring(const char16_t* text);
  // Code-page conversions that do nothing on this platform: return 0 and
  // leave the output unchanged.
  static int cpToWchr(const std::string& in, std::wstring& out, unsigned int codePage);
  static int wchrToCP(const std::wstring& in, std::string& out, unsigned int codePage);

  // Files. readFileToString returns the file size, or -1 (content unchanged)
  // when the file cannot be opened; the content stops at the first NUL byte.
  static int readFileToString(const std::string& path, std::string& content);
  static int readFileToWString(const std::wstring& path, std::wstring& content);
  static int readFileToString(const std::wstring& path, std::string& content);
  static int existFile(const std::string& path);   // access(path, 0)
  static int deleteFile(const std::string& path);  // unlink
  static int renameFile(const std::string& from, const std::string& to);

  // Repeating-key XOR over the first (length mod 65536) bytes; its own inverse.
  static std::string encryptDecryptString(const std::string& text, const std::string& key);
};

}  // namespace xt

#endif  // PEMB_COMMON_STRINGUTIL_H_

// PEMB::ICUEncodingConv: the system's one character-set converter.
//
// An object opens three ICU converters: UTF-8, the internal 8-bit encoding
// (named by the installation's default-encoding file, "windows-1252" when
// none is configured or the configured name cannot be opened) and Shift_JIS.
// A character without a mapping in the internal encoding or in Shift_JIS
// becomes one blank. Any other encoding ICU knows by name is opened for the
// one call that names it.
//
// Every conversion returns a new, NUL-terminated array allocated with new[];
// the caller frees it with delete[]. A conversion that fails (an encoding ICU
// cannot open, an ICU error) returns the empty text; only std::bad_alloc is
// thrown.
//
// Messages and exceptions (ConvertTextToUtf8) read the internal encoding's
// name once per value of ZEFO in the process and keep it with their
// converters: a later change of the file under the same ZEFO is not seen by
// them, a change of ZEFO is. Objects and getDefaultInternalEncoding read the
// file when asked.
//
// Thread-safety: an object is used by one thread at a time (ICU converters
// keep state); separate objects may be used on separate threads.
// getDefaultInternalEncoding and ConvertTextToUtf8 may be called from any
// thread (ConvertTextToUtf8 keeps one converter set per thread).
#ifndef PEMB_COMMON_ICUENCODINGCONV_H_
#define PEMB_COMMON_ICUENCODINGCONV_H_

#include <string>

#include "common/Export.h"

struct UConverter;

namespace PEMB {

// Where the installation keeps its default-encoding file: $ZEFO followed by
// these two parts.
static const char* const PEMBSERVER_DIR = "/ext/bin/vorn.PEMBServer";
static const char* const ENCODING_PATH = "/default_encoding.txt";

class PEMB_EXPORT ICUEncodingConv {
 public:
  ICUEncodingConv();
  ~ICUEncodingConv();
  ICUEncodingConv(const ICUEncodingConv&) = delete;
  ICUEncodingConv& operator=(const ICUEncodingConv&) = delete;

  // The first line of the default-encoding file that is neither empty nor a
  // "#" comment, without its surrounding blanks and line end; "windows-1252"
  // when ZEFO is unset, the file is missing or holds no such line. Read anew
  // on every call.
  static std::string getDefaultInternalEncoding();

  // In the two UTF-8 operations the name "windows-1252" (any case) stands for
  // the internal encoding and "shift-jis"/"shift_jis" for Shift_JIS. The
  // output buffer holds factor * length + 1 bytes.
  char* convertToUTF8(const char* encoding, const char* text, int length, int factor);
  char* convertFromUTF8(const char* encoding, const char* text, int length, int factor);
  // "utf-8" (any case) uses the open UTF-8 converter; any other name is
  // opened for the call, "windows-1252" included.
  char* convertToSJIS(const char* encoding, const char* text, int length, int factor);
  char* convertFromSJIS(const char* encoding, const char* text, int length, int factor);
  // Into the internal encoding; the output buffer holds length + 1 bytes.
  char* utf8ToWindows1252(const char* text, int length);
  // Into the internal encoding from the named code page, always opened for
  // the call; the output buffer holds length + 1 bytes.
  char* convertToWindows1252(const char* encoding, const char* text, int length);

 private:
  friend std::string ConvertTextToUtf8(const std::string& text, const char* encoding);
  // Opens the converters with `internalName` as the internal encoding.
  explicit ICUEncodingConv(const std::string& internalName);
  // getDefaultInternalEncoding as first answered under the present value of
  // ZEFO in this process.
  static std::string keptInternalEncoding();

  UConverter* utf8_;
  UConverter* internal_;
  UConverter* sjis_;
};

// The text up to its first NUL byte, converted from `encoding` (named as for
// convertToUTF8) to UTF-8 through the calling thread's converters, reopened
// when ZEFO names another internal encoding than at their last use (see
// above). The message and exception classes keep their texts this way.
std::string ConvertTextToUtf8(const std::string& text, const char* encoding);

}  // namespace PEMB

#endif  // PEMB_COMMON_ICUENCODINGCONV_H_

// PEMB::LanguageIdentifier: finds the character encoding of a text whose
// encoding is not yet known.
//
// The answer is an encoding id (see common/LanguageEncoding.h), found from the
// encoding an XML declaration or an HTML meta tag declares, from a byte-order
// mark, and for Japanese text from the byte patterns of ISO-2022-JP, Shift_JIS
// and EUC-JP. 0 means nothing was found; -1 a declared name that is known but
// not supported.
//
// The class keeps no state: any object, const or not, may be used from
// several threads at once. Texts are byte strings and are never modified;
// nothing here throws except std::bad_alloc.
#ifndef PEMB_COMMON_LANGUAGEIDENTIFIER_H_
#define PEMB_COMMON_LANGUAGEIDENTIFIER_H_

#include <cstddef>
#include <string>

#include "common/Export.h"

namespace PEMB {

class PEMB_EXPORT LanguageIdentifier {
 public:
  LanguageIdentifier() = default;
  ~LanguageIdentifier() = default;

  // Does nothing when `encoding` is not 0 on entry. Otherwise `encoding`
  // receives, first match winning: the encoding declared by markup in the
  // first 100000 bytes (only when `useTags`; -1 included), the id of a
  // byte-order mark (texts of 5 bytes or more), the Japanese detection (only
  // when `language` is the language-model id 36), else 0. `language` is only
  // read.
  void getTextProperties(const std::string& text, int& language, int& encoding, bool useTags) const;

  // The id the text's XML declaration or first meta tag with a charset
  // declares; a declaration without "encoding=" gives 229 (utf-8); 0 when no
  // markup declares one. Expects lower-cased text.
  int detectEncodingFromTag(const std::string& text) const;

  // 229, 223, 224 or 120 for a UTF-8, UTF-16BE, UTF-16LE or UCS-4 byte-order
  // mark at the start of a text of 5 bytes or more; 0 otherwise.
  int detectBOM(const std::string& text) const;

  // 126 (iso-2022-jp), 213 (shift_jis), 40 (euc-jp) or 0, from the bytes up
  // to the first NUL (or the end). Never reads past that point.
  int detectJapaneseEncoding(const std::string& text) const;

  // The text from the first "<" + `name` at or after `position` through the
  // next ">" inclusive; `position` moves just after that ">". When there is no
  // such tag, returns "" and sets `position` to std::string::npos.
  std::string getTag(const std::string& text, const std::string& name, size_t& position) const;

  // The value of `parameter` (given with its "=", e.g. "charset=") in `tag`,
  // unquoted; "" when absent, shorter than two characters or not ended by a
  // blank, quote, apostrophe or ">".
  std::string getTagParameter(const std::string& tag, const std::string& parameter) const;
};

}  // namespace PEMB

#endif  // PEMB_COMMON_LANGUAGEIDENTIFIER_H_

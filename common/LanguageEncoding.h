// Language and encoding identifiers.
//
// The engine names its languages by PEMB::eLang and character encodings by
// encoding ids: indexes into the private table of W3C/IANA character-set
// names and aliases. These free functions map ids to and from their texts.
// They keep no state but constant tables (the encoding names are indexed on
// first use) and, per thread, the last encoding name asked and its id; they
// are safe to call from several threads; nothing here throws except
// std::bad_alloc.
#ifndef PEMB_COMMON_LANGUAGEENCODING_H_
#define PEMB_COMMON_LANGUAGEENCODING_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

// The engine's languages; 7 and 9 are not used and read as unknown.
enum eLang : int {
  LANG_ALL = 0,
  LANG_FRENCH = 1,
  LANG_ENGLISH = 2,
  LANG_ENGLISH_FRENCH = 3,
  LANG_GERMAN = 4,
  LANG_SPANISH = 5,
  LANG_DUTCH = 6,
  LANG_PORTUGUESE = 8,
  LANG_ITALIAN = 10,
  LANG_TRANSLATED = 11,  // translated first, then worked on as English
  LANG_JAPANESE = 12,
};

// Encoding ids that code compares with.
enum {
  ENCODING_AUTO = -2,         // asks for detection
  ENCODING_UNSUPPORTED = -1,  // a known name whose id is not supported
  ENCODING_UNKNOWN = 0,       // a name that is not in the table
  ENCODING_US_ASCII = 4,
  ENCODING_EUC_JP = 40,
  ENCODING_CP850 = 91,
  ENCODING_ISO_10646_UCS_4 = 120,
  ENCODING_ISO_2022_JP = 126,
  ENCODING_ISO_8859_1 = 153,
  ENCODING_ISO_8859_2 = 154,
  ENCODING_SHIFT_JIS = 213,
  ENCODING_UTF_16 = 222,
  ENCODING_UTF_16BE = 223,
  ENCODING_UTF_16LE = 224,
  ENCODING_UTF_8 = 229,
  ENCODING_WINDOWS_1250 = 236,
  ENCODING_WINDOWS_1252 = 238,  // stands for the configured internal encoding
};

// Language-model id of the language identifier for Japanese.
enum { LANGUAGE_MODEL_JAPANESE = 36 };

// The eLang whose text code equals `code` ignoring case; anything else is 2.
PEMB_EXPORT eLang LanguageIDFromStr(const std::string& code);
// The text code; 7, 9 and values outside 0..12 give "unknown".
PEMB_EXPORT std::string LanguageIDToStr(eLang language);
// True for LANG_TRANSLATED only.
PEMB_EXPORT bool isLWLanguage(eLang language);
// Index of the translation-service code equal to `code` (case matters);
// 13 when none matches.
PEMB_EXPORT eLang getLanguageFromLWLanguageCode(const std::string& code);
// The word that names the language's native resource files.
PEMB_EXPORT std::string getLanguageNameForNativeFile(eLang language);

// Supported id, -1 for a known but unsupported name, 0 for an unknown one.
PEMB_EXPORT int getEncodingIdFromName(const std::string& name);
// Usual name of a supported id, "unsupported" or "unknown".
PEMB_EXPORT std::string getEncodingNameFromId(int id);

// Language-model ids of the language identifier (a numbering of their own).
// The id of a model name given in any case when the model is supported, -1
// for another model, 0 for a name that is no model.
PEMB_EXPORT int getLanguageIdFromName(const std::string& name);
// Model name of a supported id (the first of its rows), "unsupported" for
// another model id, "unknown" otherwise.
PEMB_EXPORT std::string getLanguageNameFromId(int id);
// "japanese-shift_jis" gives "shift-jis"; no "-" gives "".
PEMB_EXPORT std::string extractEncodingFromLanguageName(const std::string& name);

}  // namespace PEMB

#endif  // PEMB_COMMON_LANGUAGEENCODING_H_

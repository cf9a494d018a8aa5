#include "common/LanguageEncoding.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "common/StringUtil.h"

namespace PEMB {
namespace {

struct EncodingRow {
  int32_t id;
  const char* alias;
};

// W3C/IANA character-set names and aliases, grouped by id; lookups take the
// first row in table order, so an alias standing under several ids answers
// for the earliest. The last row, (0, "unknown"), is never matched.
const EncodingRow xt_w3c_encodings[] = {
#include "common/EncodingTable.inc"
};

const std::size_t kSearchedEncodingRows = std::size(xt_w3c_encodings) - 1;

// The searched rows indexed both ways, earliest row first: documents and
// settings name their encodings often enough that a walk of the table shows.
struct EncodingIndex {
  EncodingIndex() {
    byAlias.reserve(kSearchedEncodingRows);
    for (std::size_t i = 0; i < kSearchedEncodingRows; ++i) {
      byAlias.emplace(xt_w3c_encodings[i].alias, xt_w3c_encodings[i].id);
      byId.emplace(xt_w3c_encodings[i].id, xt_w3c_encodings[i].alias);
    }
  }
  std::unordered_map<std::string_view, int> byAlias;
  std::unordered_map<int, const char*> byId;
};

const EncodingIndex& encodingIndex() {
  static const EncodingIndex index;
  return index;
}

// The last name looked up on this thread and its answer. Every document
// asks for the same setting's encoding, and the hash lookup's modulo and
// cache misses showed per document; the table never changes, so the answer
// stays right. Longer names are not kept.
struct LastEncodingName {
  char text[30];
  unsigned char size;  // kNoName until a name is kept
  int id;
};
const unsigned char kNoName = 0xFF;
thread_local LastEncodingName lastEncodingName = {{}, kNoName, 0};

bool isSupportedEncodingId(int id) {
  switch (id) {
    case ENCODING_AUTO:
    case ENCODING_US_ASCII:
    case ENCODING_EUC_JP:
    case ENCODING_CP850:
    case ENCODING_ISO_2022_JP:
    case ENCODING_ISO_8859_1:
    case ENCODING_ISO_8859_2:
    case ENCODING_SHIFT_JIS:
    case ENCODING_UTF_16:
    case ENCODING_UTF_8:
    case ENCODING_WINDOWS_1250:
    case ENCODING_WINDOWS_1252:
      return true;
    default:
      return false;
  }
}

struct LanguageModelRow {
  int32_t id;
  const char* name;
};

// The language identifier's n-gram models; the last row is not searched.
const LanguageModelRow xt_language_identifier_languages[] = {
    {1, "afrikaans"},
    {2, "albanian"},
    {3, "amharic-utf"},
    {4, "arabic-iso8859_6"},
    {5, "arabic-windows1256"},
    {6, "armenian"},
    {7, "basque"},
    {8, "belarus-windows1251"},
    {9, "bosnian"},
    {10, "breton"},
    {11, "bulgarian-iso8859_5"},
    {12, "catalan"},
    {13, "chinese-big5"},
    {14, "chinese-gb2312"},
    {15, "croatian-ascii"},
    {16, "czech-iso8859_2"},
    {17, "danish"},
    {18, "drents"},
    {19, "dutch"},
    {20, "english"},
    {21, "esperanto"},
    {22, "estonian"},
    {23, "finnish"},
    {24, "french"},
    {25, "frisian"},
    {26, "georgian"},
    {27, "german"},
    {28, "greek-iso8859-7"},
    {29, "hebrew-iso8859_8"},
    {30, "hindi"},
    {31, "hungarian"},
    {32, "icelandic"},
    {33, "indonesian"},
    {34, "irish"},
    {35, "italian"},
    {36, "japanese-euc_jp"},
    {36, "japanese-shift_jis"},
    {37, "korean"},
    {38, "latin"},
    {39, "latvian"},
    {40, "lithuanian"},
    {41, "malay"},
    {42, "manx"},
    {43, "marathi"},
    {44, "middle_frisian"},
    {45, "mingo"},
    {46, "nepali"},
    {47, "norwegian"},
    {48, "persian"},
    {49, "polish"},
    {50, "portuguese"},
    {51, "quechua"},
    {52, "romanian"},
    {53, "rumantsch"},
    {54, "russian-iso8859_5"},
    {55, "russian-koi8_r"},
    {56, "russian-windows1251"},
    {57, "sanskrit"},
    {58, "scots"},
    {59, "scots_gaelic"},
    {60, "serbian-ascii"},
    {61, "slovak-ascii"},
    {62, "slovak-windows1250"},
    {63, "slovenian-ascii"},
    {64, "slovenian-iso8859_2"},
    {65, "spanish"},
    {66, "swahili"},
    {67, "swedish"},
    {68, "tagalog"},
    {69, "tamil"},
    {70, "thai"},
    {71, "turkish"},
    {72, "ukrainian-koi8_r"},
    {73, "vietnamese"},
    {74, "welsh"},
    {75, "yiddish-utf"},
    {0, "unknown"},
};

const std::size_t kSearchedLanguageModelRows = std::size(xt_language_identifier_languages) - 1;

bool isSupportedLanguageModelId(int id) {
  switch (id) {
    case 0:
    case 19:
    case 20:
    case 24:
    case 27:
    case 35:
    case LANGUAGE_MODEL_JAPANESE:
    case 50:
    case 65:
      return true;
    default:
      return false;
  }
}

struct LanguageRow {
  const char* code;
  const char* nativeFileWord;
};

// Indexed by eLang value; null codes mark the unused values 7 and 9.
const LanguageRow kLanguages[] = {
    {"all", "unknown"},   {"fr", "french"},   {"en", "english"}, {"en-fr", "enfr"},
    {"de", "german"},     {"es", "spanish"},  {"nl", "dutch"},   {nullptr, nullptr},
    {"pt", "portuguese"}, {nullptr, nullptr}, {"it", "italian"}, {"lw", "unknown"},
    {"jp", "unknown"},
};

const LanguageRow* languageRow(eLang language) {
  const int value = static_cast<int>(language);
  if (value < 0 || value >= static_cast<int>(std::size(kLanguages)) ||
      kLanguages[value].code == nullptr) {
    return nullptr;
  }
  return &kLanguages[value];
}

}  // namespace

eLang LanguageIDFromStr(const std::string& code) {
  const std::string lower = xt::StringUtil::tolower(code);
  for (std::size_t value = 0; value < std::size(kLanguages); ++value) {
    if (kLanguages[value].code != nullptr && lower == kLanguages[value].code) {
      return static_cast<eLang>(value);
    }
  }
  return LANG_ENGLISH;
}

std::string LanguageIDToStr(eLang language) {
  const LanguageRow* row = languageRow(language);
  return row != nullptr ? row->code : "unknown";
}

bool isLWLanguage(eLang language) { return language == LANG_TRANSLATED; }

eLang getLanguageFromLWLanguageCode(const std::string& code) {
  static const std::string kCodes[13] = {"", "fra", "eng", "",    "ger", "spa", "dut",
                                         "", "por", "",    "ita", "",    ""};
  for (std::size_t index = 0; index < std::size(kCodes); ++index) {
    if (kCodes[index] == code) return static_cast<eLang>(index);
  }
  return static_cast<eLang>(std::size(kCodes));
}

std::string getLanguageNameForNativeFile(eLang language) {
  const LanguageRow* row = languageRow(language);
  return row != nullptr ? row->nativeFileWord : "unknown";
}

int getEncodingIdFromName(const std::string& name) {
  LastEncodingName& last = lastEncodingName;
  // Compared inline: the names are a few bytes long.
  bool sameAsLast = name.size() == last.size && name.size() <= sizeof last.text;
  for (std::size_t i = 0; sameAsLast && i < name.size(); ++i) sameAsLast = name[i] == last.text[i];
  if (sameAsLast) return last.id;
  // Settings name their encoding in lower case nearly always, and no locale
  // changes a text without upper-case ASCII or high bytes: look that text up
  // as it is, with no copy and no per-byte locale call.
  const bool needsLowering = std::any_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
  });
  const auto& byAlias = encodingIndex().byAlias;
  const auto found = needsLowering ? byAlias.find(xt::StringUtil::tolower(name))
                                   : byAlias.find(std::string_view(name));
  int id = ENCODING_UNKNOWN;
  if (found != byAlias.end()) {
    id = isSupportedEncodingId(found->second) ? found->second : ENCODING_UNSUPPORTED;
  }
  // A lowered name's answer follows the locale, so only names looked up as
  // they are are kept.
  if (!needsLowering && name.size() <= sizeof last.text) {
    std::memcpy(last.text, name.data(), name.size());
    last.size = static_cast<unsigned char>(name.size());
    last.id = id;
  }
  return id;
}

std::string getEncodingNameFromId(int id) {
  const auto& byId = encodingIndex().byId;
  const auto found = byId.find(id);
  if (found == byId.end()) return "unknown";
  return isSupportedEncodingId(id) ? found->second : "unsupported";
}

int getLanguageIdFromName(const std::string& name) {
  const std::string lower = xt::StringUtil::tolower(name);
  const LanguageModelRow* found = nullptr;
  for (std::size_t i = 0; i < kSearchedLanguageModelRows; ++i) {
    if (lower == xt_language_identifier_languages[i].name) {
      found = &xt_language_identifier_languages[i];
    }
  }
  if (found == nullptr) return 0;
  return isSupportedLanguageModelId(found->id) ? found->id : -1;
}

std::string getLanguageNameFromId(int id) {
  for (std::size_t i = 0; i < kSearchedLanguageModelRows; ++i) {
    if (xt_language_identifier_languages[i].id == id) {
      return isSupportedLanguageModelId(id) ? xt_language_identifier_languages[i].name
                                            : "unsupported";
    }
  }
  return "unknown";
}

std::string extractEncodingFromLanguageName(const std::string& name) {
  const std::string lower = xt::StringUtil::tolower(name);
  const std::string::size_type dash = lower.find('-');
  if (dash == std::string::npos || dash + 1 == lower.size()) return "";
  std::string encoding = lower.substr(dash + 1);
  xt::StringUtil::findandreplace(encoding, "_", "-");
  return encoding;
}

}  // namespace PEMB

/*
 * Builds the byte tables that fold pattern words and texts before they are compared. Each code
 * page has one accent table, built once on first use from its FoldRow list on top of the identity,
 * so bytes that no row lists stay as they are; topoor reads these tables. A CCharMapping
 * constructor first marks its separator bytes. For every other byte it strips accents and then
 * lowers case, as the mode bits ask, and stores the result; separators stay blanks. When no code
 * page is given, currentCodepage picks one from the configured internal encoding.
 */
#include "rexo/CharMapping.h"

#include <string>

#include "common/ICUEncodingConv.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace REXO {

const char rexo_blanks[] = " ,?;.:!\"'`()\t\r\v\f\n<>[]{}\\/-+@*|";
// sizeof counts the terminating NUL, so 30 separator characters give 31.
static_assert(sizeof(rexo_blanks) == 31, "30 separators");

const char rexo_operators[] = "|() !?*@[]{}";
// 12 operator characters plus the NUL give 13.
static_assert(sizeof(rexo_operators) == 13, "12 operator characters");

namespace {

// One output byte and the NUL-terminated list of bytes that fold to it.
struct FoldRow {
  unsigned char result;
  const char* bytes;
};

// Accented letters of windows-1250, each to its lower-case base letter.
const FoldRow kFold1250[] = {
    {'a', "\xA5\xB9\xC1\xC2\xC3\xC4\xE1\xE2\xE3\xE4"},
    {'c', "\xC6\xC7\xC8\xE6\xE7\xE8"},
    {'d', "\xCF\xD0\xEF\xF0"},
    {'e', "\xC9\xCA\xCB\xCC\xE9\xEA\xEB\xEC"},
    {'i', "\xCD\xCE\xED\xEE"},
    {'l', "\xA3\xB3\xBC\xBE\xC5\xE5"},
    {'n', "\xD1\xD2\xF1\xF2"},
    {'o', "\xD3\xD4\xD5\xD6\xF3\xF4\xF5\xF6"},
    {'r', "\xC0\xD8\xE0\xF8"},
    {'s', "\x8A\x8C\x9A\x9C\xAA\xBA"},
    {'t', "\x8D\x9D\xDE\xFE"},
    {'u', "\xD9\xDA\xDB\xDC\xF9\xFA\xFB\xFC"},
    {'y', "\xDD\xFD"},
    {'z', "\x8E\x8F\x9E\x9F\xAF\xBF"},
};

// Accented letters of windows-1252 from C0 up, each to its base letter in
// the same case.
const FoldRow kFold1252[] = {
    {'A', "\xC0\xC1\xC2\xC3\xC4\xC5"},
    {'C', "\xC7"},
    {'D', "\xD0"},
    {'E', "\xC8\xC9\xCA\xCB"},
    {'I', "\xCC\xCD\xCE\xCF"},
    {'N', "\xD1"},
    {'O', "\xD2\xD3\xD4\xD5\xD6\xD8"},
    {'U', "\xD9\xDA\xDB\xDC"},
    {'Y', "\xDD"},
    {'a', "\xE0\xE1\xE2\xE3\xE4\xE5"},
    {'c', "\xE7"},
    {'e', "\xE8\xE9\xEA\xEB"},
    {'i', "\xEC\xED\xEE\xEF"},
    {'n', "\xF1"},
    {'o', "\xF2\xF3\xF4\xF5\xF6\xF8"},
    {'u', "\xF9\xFA\xFB\xFC"},
    {'y', "\xFD\xFF"},
};

struct FoldTable {
  unsigned char map[256];
  template <size_t N>
  explicit FoldTable(const FoldRow (&rows)[N]) {
    // The table starts as the identity, so any byte that no row lists maps to itself. A byte
    // listed in two rows ends up with the later row's result.
    for (int b = 0; b < 256; ++b) map[b] = static_cast<unsigned char>(b);
    for (const FoldRow& row : rows) {
      for (const char* p = row.bytes; *p != '\0'; ++p)
        map[static_cast<unsigned char>(*p)] = row.result;
    }
  }
};

const FoldTable& fold1250() {
  // A function-local static is built on the first call only, and C++11 makes that initialization
  // thread-safe.
  static const FoldTable table(kFold1250);
  return table;
}

const FoldTable& fold1252() {
  static const FoldTable table(kFold1252);
  return table;
}

}  // namespace

unsigned char topoor(unsigned char byte, int codepage) {
  // Every code page other than 236 reads the windows-1252 table.
  return codepage == CODEPAGE_CENTRAL_EUROPEAN ? fold1250().map[byte] : fold1252().map[byte];
}

int currentCodepage() {
  const std::string name =
      xt::StringUtil::tolower(PEMB::ICUEncodingConv::getDefaultInternalEncoding());
  return (name == "windows-1250" || name == "iso-8859-2") ? CODEPAGE_CENTRAL_EUROPEAN
                                                          : CODEPAGE_WESTERN;
}

CCharMapping::CCharMapping(int mode, const char* separators)
    : CCharMapping(mode, separators, currentCodepage()) {}

CCharMapping::CCharMapping(int mode, const char* separators, int codepage)
    : table_(256, ' '),
      codepage_(codepage == CODEPAGE_CENTRAL_EUROPEAN ? CODEPAGE_CENTRAL_EUROPEAN
                                                      : CODEPAGE_WESTERN) {
  // Lower-casing follows the system's own case table of the code page, the
  // same one the engine folds its dictionary text with.
  const UAlphab alphabet(codepage_ == CODEPAGE_CENTRAL_EUROPEAN ? UAlphab::kWindows1250
                                                                : UAlphab::kWindows1252);
  // A null separators pointer leaves this set empty, so no byte becomes a blank.
  bool isSeparator[256] = {};
  for (const char* p = separators; p != nullptr && *p != '\0'; ++p)
    isSeparator[static_cast<unsigned char>(*p)] = true;
  for (int b = 0; b < 256; ++b) {
    // Separator bytes keep the ' ' that table_ was filled with.
    if (isSeparator[b]) continue;
    unsigned char c = static_cast<unsigned char>(b);
    // Accents are stripped before case is lowered. Under 1252 an accented capital first becomes
    // its capital base letter, and that letter is then lowered. Mode 1 sets neither bit, so only
    // the separators change.
    if (mode & MAP_NO_ACCENT) c = topoor(c, codepage_);
    if (mode & MAP_LOWER)
      c = static_cast<unsigned char>(alphabet.MajusEnMinus(static_cast<char>(c)));
    table_[b] = c;
  }
  // Byte 0 maps to 0 whatever the mode.
  table_[0] = 0;
}

}  // namespace REXO

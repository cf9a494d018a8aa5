/*
 * Tests three lookup families against expected tables. Engine language ids map to and from short
 * codes, native-file words and translation codes. Encoding names map to ids through a table
 * generated into EncodingTable.inc, which is also included here as rows and checked for shape.
 * Language-model names map to ids and back. kSupportedEncodings and kSupportedModels decide
 * whether a known entry answers with its id or name, or with -1 / "unsupported". Unknown input
 * gives 0 / "unknown".
 */
#include <gtest/gtest.h>

#include <cctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"

namespace {

using PEMB::eLang;

using xt::StringUtil;

// ---------------------------------------------------------------------------
// Engine languages

struct LanguageCase {
  // Cast straight to eLang, including values outside the listed ones (-1, 1000).
  int value;
  const char* code;  // nullptr: not a language
  const char* nativeFileWord;
  const char* translationCode;  // "" when the language has none
};

// Values with a null code print as "unknown", and every row without a native word gives "unknown"
// there too. Only 11 counts as an LW language.
const LanguageCase kLanguageCases[] = {
    {0, "all", "unknown", ""},    {1, "fr", "french", "fra"},     {2, "en", "english", "eng"},
    {3, "en-fr", "enfr", ""},     {4, "de", "german", "ger"},     {5, "es", "spanish", "spa"},
    {6, "nl", "dutch", "dut"},    {7, nullptr, "unknown", ""},    {8, "pt", "portuguese", "por"},
    {9, nullptr, "unknown", ""},  {10, "it", "italian", "ita"},   {11, "lw", "unknown", ""},
    {12, "jp", "unknown", ""},    {13, nullptr, "unknown", ""},   {15, nullptr, "unknown", ""},
    {-1, nullptr, "unknown", ""}, {1000, nullptr, "unknown", ""},
};

// Codes round-trip both as written and in upper case, and each non-empty translation code leads
// back to its value.
TEST(LanguageCodes, EveryValueMapsToItsTextsAndBack) {
  for (const LanguageCase& c : kLanguageCases) {
    SCOPED_TRACE(c.value);
    const eLang language = static_cast<eLang>(c.value);
    EXPECT_EQ(PEMB::LanguageIDToStr(language), c.code ? c.code : "unknown");
    EXPECT_EQ(PEMB::getLanguageNameForNativeFile(language), c.nativeFileWord);
    EXPECT_EQ(PEMB::isLWLanguage(language), c.value == 11);
    if (c.code != nullptr) {
      EXPECT_EQ(PEMB::LanguageIDFromStr(c.code), c.value);
      EXPECT_EQ(PEMB::LanguageIDFromStr(StringUtil::toupper(c.code)), c.value);
    }
    if (*c.translationCode != '\0') {
      EXPECT_EQ(PEMB::getLanguageFromLWLanguageCode(c.translationCode), c.value);
    }
  }
}

// LanguageIDFromStr accepts only exact codes, ignoring case. Anything else gives 2: the empty
// string, a trailing space, a native-file word such as "english" or "enfr", or the text "unknown".
TEST(LanguageCodes, TextsThatAreNoCodeGiveEnglish) {
  const struct {
    const char* text;
    int expected;
  } cases[] = {
      {"JP", 12},     {"all", 0}, {"EN-FR", 3},   {"En", 2},   {"", 2},  {"xx", 2},
      {"english", 2}, {"fr ", 2}, {"unknown", 2}, {"enfr", 2}, {"e", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PEMB::LanguageIDFromStr(c.text), c.expected) << '"' << c.text << '"';
  }
}

// Translation codes match exactly and case-sensitively. An empty code gives 0, and any other
// mismatch gives 13. The embedded NUL counts toward the length, so "ita\0" is not "ita".
TEST(LanguageCodes, TranslationCodesMatchExactly) {
  const struct {
    std::string code;
    int expected;
  } cases[] = {
      {"ita", 10}, {"ITA", 13}, {"", 0},
      {"fra", 1},  {"it", 13},  {"itaa", 13},
      {"Eng", 13}, {"por", 8},  {std::string("ita\0", 4), 13},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PEMB::getLanguageFromLWLanguageCode(c.code), c.expected) << '"' << c.code << '"';
  }
}

// ---------------------------------------------------------------------------
// Encoding ids

const std::set<int> kSupportedEncodings = {-2, 4, 40, 91, 126, 153, 154, 213, 222, 229, 236, 238};

// Ids that code compares with, with every alias in table order.
const std::vector<std::pair<int, std::vector<std::string>>> kListedEncodings = {
    {4,
     {"us-ascii", "iso-ir-6", "ansi_x3.4-1968", "ansi_x3.4-1986", "iso_646.irv:1991", "ascii",
      "iso646-us", "us", "ibm367", "cp367", "csascii", "iso-ir-6us"}},
    {40,
     {"euc-jp", "extended_unix_code_packed_format_for_japanese", "cseucpkdfmtjapanese", "x-euc-jp",
      "x-euc"}},
    {91, {"cp850", "ibm850", "850", "cspc850multilingual"}},
    {119, {"iso-10646-ucs-2", "csunicode", "unicode"}},
    {120, {"iso-10646-ucs-4", "csucs4"}},
    {126, {"iso-2022-jp", "csiso2022jp"}},
    {153,
     {"iso-8859-1", "iso-ir-100", "iso_8859-1:1987", "iso_8859-1", "latin1", "l1", "ibm819",
      "cp819", "csisolatin1", "iso8859-1"}},
    {154,
     {"iso-8859-2", "iso-ir-101", "iso_8859-2:1987", "iso_8859-2", "latin2", "l2", "csisolatin2",
      "iso8859-2"}},
    {213, {"shift_jis", "ms_kanji", "csshiftjis", "shift-jis", "x-ms-cp932", "x-sjis"}},
    {222, {"utf-16", "unicode"}},
    {223, {"utf-16be", "unicodefffe"}},
    {224, {"utf-16le", "unicode"}},
    {229, {"utf-8", "unicode-2-0-utf-8", "unicode-1-1-utf-8", "x-unicode-2-0-utf-8"}},
    {236, {"windows-1250", "x-cp1250"}},
    {238, {"windows-1252", "x-ansi"}},
    {-2, {"auto"}},
    {0, {"unknown"}},
};

// Usual name of every id from 1 to 283; the vendor code pages are given by
// their registered names, which the table carries as an alias.
const std::map<int, const char*> kFirstAliases = {
    {1, "adobe-standard-encoding"},
    {2, "adobe-symbol-encoding"},
    {3, "iso-ir-99"},
    {4, "us-ascii"},
    {5, "iso-ir-89"},
    {6, "big5"},
    {7, "big5-hkscs"},
    {8, "bocu-1"},
    {9, "iso-ir-4"},
    {10, "iso-ir-47"},
    {11, "cesu-8"},
    {12, "iso-ir-121"},
    {13, "iso-ir-122"},
    {14, "iso-ir-123"},
    {15, "iso-ir-139"},
    {16, "dec-mcs"},
    {17, "iso-ir-21"},
    {18, "dk-us"},
    {19, "ds_2089"},
    {20, "ebcdic-at-de"},
    {21, "ebcdic-at-de-a"},
    {22, "ebcdic-ca-fr"},
    {23, "ebcdic-dk-no"},
    {24, "ebcdic-dk-no-a"},
    {25, "ebcdic-es"},
    {26, "ebcdic-es-a"},
    {27, "ebcdic-es-s"},
    {28, "ebcdic-fi-se"},
    {29, "ebcdic-fi-se-a"},
    {30, "ebcdic-fr"},
    {31, "ebcdic-it"},
    {32, "ebcdic-pt"},
    {33, "ebcdic-uk"},
    {34, "ebcdic-us"},
    {35, "iso-ir-111"},
    {36, "iso-ir-17"},
    {37, "iso-ir-85"},
    {38, "euc-kr"},
    {39, "extended_unix_code_fixed_width_for_japanese"},
    {40, "euc-jp"},
    {41, "gb18030"},
    {42, "gb2312"},
    {43, "iso-ir-57"},
    {44, "iso-ir-58"},
    {45, "gbk"},
    {46, "iso-ir-153"},
    {47, "iso-ir-150"},
    {48, "iso-ir-88"},
    {49, "iso-ir-18"},
    {50, "hp-desktop"},
    {51, "hp-legal"},
    {52, "hp-math8"},
    {53, "hp-pi-font"},
    {54, "hp-roman8"},
    {55, "hz-gb-2312"},
    {56, "IBM-Symbols"},
    {57, "IBM-Thai"},
    {58, "IBM00858"},
    {59, "IBM00924"},
    {60, "IBM01140"},
    {61, "IBM01141"},
    {62, "IBM01142"},
    {63, "IBM01143"},
    {64, "IBM01144"},
    {65, "IBM01145"},
    {66, "IBM01146"},
    {67, "IBM01147"},
    {68, "IBM01148"},
    {69, "IBM01149"},
    {70, "IBM037"},
    {71, "IBM038"},
    {72, "IBM1026"},
    {73, "IBM1047"},
    {74, "IBM273"},
    {75, "IBM274"},
    {76, "IBM275"},
    {77, "IBM277"},
    {78, "IBM278"},
    {79, "IBM280"},
    {80, "IBM281"},
    {81, "IBM284"},
    {82, "IBM285"},
    {83, "IBM290"},
    {84, "IBM297"},
    {85, "IBM420"},
    {86, "IBM423"},
    {87, "IBM424"},
    {88, "IBM437"},
    {89, "IBM500"},
    {90, "IBM775"},
    {91, "cp850"},
    {92, "IBM851"},
    {93, "IBM852"},
    {94, "IBM855"},
    {95, "IBM857"},
    {96, "IBM860"},
    {97, "IBM861"},
    {98, "IBM862"},
    {99, "IBM863"},
    {100, "IBM864"},
    {101, "IBM865"},
    {102, "IBM866"},
    {103, "IBM868"},
    {104, "IBM869"},
    {105, "IBM870"},
    {106, "IBM871"},
    {107, "IBM880"},
    {108, "IBM891"},
    {109, "IBM903"},
    {110, "IBM904"},
    {111, "IBM905"},
    {112, "IBM918"},
    {113, "iso-ir-143"},
    {114, "iso-ir-49"},
    {115, "iso-ir-50"},
    {116, "iso-ir-51"},
    {117, "invariant"},
    {118, "iso-10646-j-1"},
    {119, "iso-10646-ucs-2"},
    {120, "iso-10646-ucs-4"},
    {121, "iso-10646-ucs-basic"},
    {122, "iso-10646-unicode-latin1"},
    {123, "iso-10646-utf-1"},
    {124, "iso-2022-cn"},
    {125, "iso-2022-cn-ext"},
    {126, "iso-2022-jp"},
    {127, "iso-2022-jp-2"},
    {128, "iso-2022-kr"},
    {129, "iso-8859-1-windows-3.0-latin-1"},
    {130, "iso-8859-1-windows-3.1-latin-1"},
    {131, "iso-8859-10"},
    {132, "iso-8859-13"},
    {133, "iso-8859-14"},
    {134, "iso-8859-15"},
    {135, "iso-8859-16"},
    {136, "iso-8859-2-windows-latin-2"},
    {137, "iso-8859-9-windows-latin-5"},
    {138, "iso-ir-90"},
    {139, "ISO-Unicode-IBM-1261"},
    {140, "ISO-Unicode-IBM-1264"},
    {141, "ISO-Unicode-IBM-1265"},
    {142, "ISO-Unicode-IBM-1268"},
    {143, "ISO-Unicode-IBM-1276"},
    {144, "iso-ir-155"},
    {145, "iso-ir-98"},
    {146, "iso-ir-37"},
    {147, "iso-ir-54"},
    {148, "iso-ir-55"},
    {149, "iso_646.basic:1983"},
    {150, "iso-ir-2"},
    {151, "iso-ir-152"},
    {152, "iso-ir-142"},
    {153, "iso-8859-1"},
    {154, "iso-8859-2"},
    {155, "iso-8859-3"},
    {156, "iso-8859-4"},
    {157, "iso-8859-5"},
    {158, "iso-8859-6-e"},
    {159, "iso-8859-6-i"},
    {160, "iso-8859-6"},
    {161, "iso-8859-7"},
    {162, "iso-8859-8-e"},
    {163, "iso-8859-8-i"},
    {164, "iso-8859-8"},
    {165, "iso-8859-9"},
    {166, "iso-ir-154"},
    {167, "iso-ir-15"},
    {168, "iso-ir-13"},
    {169, "iso-ir-14"},
    {170, "iso-ir-42"},
    {171, "iso-ir-87"},
    {172, "iso-ir-91"},
    {173, "iso-ir-92"},
    {174, "iso-ir-93"},
    {175, "iso-ir-94"},
    {176, "iso-ir-95"},
    {177, "iso-ir-96"},
    {178, "jis_encoding"},
    {179, "jis_x0201"},
    {180, "iso-ir-159"},
    {181, "iso-ir-141"},
    {182, "iso-ir-147"},
    {183, "iso-ir-146"},
    {184, "koi8-r"},
    {185, "koi8-u"},
    {186, "iso-ir-149"},
    {187, "ksc5636"},
    {188, "iso-ir-19"},
    {189, "iso-ir-27"},
    {190, "iso-ir-158"},
    {191, "macintosh"},
    {192, "microsoft-publishing"},
    {193, "mnem"},
    {194, "mnemonic"},
    {195, "iso-ir-86"},
    {196, "iso-ir-9-1"},
    {197, "iso-ir-9-2"},
    {198, "iso-ir-8-1"},
    {199, "iso-ir-8-2"},
    {200, "iso-ir-151"},
    {201, "iso-ir-69"},
    {202, "iso-ir-25"},
    {203, "iso-ir-60"},
    {204, "iso-ir-61"},
    {205, "pc8-danish-norwegian"},
    {206, "pc8-turkish"},
    {207, "iso-ir-16"},
    {208, "iso-ir-84"},
    {209, "ptcp154"},
    {210, "scsu"},
    {211, "iso-ir-10"},
    {212, "iso-ir-11"},
    {213, "shift_jis"},
    {214, "iso-ir-128"},
    {215, "iso-ir-102"},
    {216, "iso-ir-103"},
    {217, "tis-620"},
    {218, "unicode-1-1"},
    {219, "unicode-1-1-utf-7"},
    {220, "unknown-8bit"},
    {221, "us-dk"},
    {222, "utf-16"},
    {223, "utf-16be"},
    {224, "utf-16le"},
    {225, "utf-32"},
    {226, "utf-32be"},
    {227, "utf-32le"},
    {228, "utf-7"},
    {229, "utf-8"},
    {230, "ventura-international"},
    {231, "ventura-math"},
    {232, "ventura-us"},
    {233, "iso-ir-70"},
    {234, "viqr"},
    {235, "viscii"},
    {236, "windows-1250"},
    {237, "windows-1251"},
    {238, "windows-1252"},
    {239, "windows-1253"},
    {240, "windows-1254"},
    {241, "windows-1255"},
    {242, "windows-1256"},
    {243, "windows-1257"},
    {244, "windows-1258"},
    {245, "windows-31j"},
    {246, "dos-720"},
    {247, "euc-cn"},
    {248, "ibm737"},
    {249, "johab"},
    {250, "x-chinese-cns"},
    {251, "x-chinese-eten"},
    {252, "x-ebcdic-cyrillicserbianbulgarian"},
    {253, "x-ebcdic-greekmodern"},
    {254, "x-ebcdic-japaneseandjapaneselatin"},
    {255, "x-ebcdic-japaneseandkana"},
    {256, "x-ebcdic-japaneseanduscanada"},
    {257, "x-ebcdic-koreanandkoreanextended"},
    {258, "x-ebcdic-koreanextended"},
    {259, "x-ebcdic-simplifiedchinese"},
    {260, "x-ebcdic-traditionalchinese"},
    {261, "x-euc-cn"},
    {262, "x-europa"},
    {263, "x-iscii-as"},
    {264, "x-iscii-be"},
    {265, "x-iscii-de"},
    {266, "x-iscii-gu"},
    {267, "x-iscii-ka"},
    {268, "x-iscii-ma"},
    {269, "x-iscii-or"},
    {270, "x-iscii-pa"},
    {271, "x-iscii-ta"},
    {272, "x-iscii-te"},
    {273, "x-mac-arabic"},
    {274, "x-mac-ce"},
    {275, "x-mac-chinesesimp"},
    {276, "x-mac-chinesetrad"},
    {277, "x-mac-cyrillic"},
    {278, "x-mac-greek"},
    {279, "x-mac-hebrew"},
    {280, "x-mac-icelandic"},
    {281, "x-mac-japanese"},
    {282, "x-mac-korean"},
    {283, "x-mac-turkish"},
};

// Ids whose first table alias is a registered vendor name rather than the kFirstAliases spelling:
// 56 to 112 except 91, 139 to 143, and 248. The first-alias check skips them.
bool isVendorCodePage(int id) {
  return (id >= 56 && id <= 112 && id != 91) || (id >= 139 && id <= 143) || id == 248;
}

// The generated rows themselves, to hold the generator to the listed data.
struct Row {
  int id;
  const char* alias;
};
// The same generated rows the lookup code is built from, so the tests check the data itself.
const Row kRows[] = {
#include "common/EncodingTable.inc"
};

// Groups aliases by id in table order. byId[id] yields an empty vector for an absent id, so a
// missing listed id fails rather than being skipped.
TEST(EncodingTable, ListedIdsHaveExactlyTheirAliasesInOrder) {
  std::map<int, std::vector<std::string>> byId;
  for (const Row& row : kRows) byId[row.id].push_back(row.alias);
  for (const auto& [id, aliases] : kListedEncodings) {
    EXPECT_EQ(byId[id], aliases) << "id " << id;
  }
}

// Besides the trailing "auto" (-2) and "unknown" (0), ids must rise by at most one per row and end
// at 283. Each id's first row must be a known id and, vendor pages aside, carry its usual name.
// Aliases must be non-empty and lowercase, and no (id, alias) pair may repeat.
TEST(EncodingTable, RowsAreGroupedAscendingWithAutoAndUnknownLast) {
  const std::size_t n = std::size(kRows);
  ASSERT_GE(n, 2u);
  EXPECT_EQ(kRows[n - 2].id, -2);
  EXPECT_STREQ(kRows[n - 2].alias, "auto");
  EXPECT_EQ(kRows[n - 1].id, 0);
  EXPECT_STREQ(kRows[n - 1].alias, "unknown");

  int previous = 0;
  std::set<std::pair<int, std::string>> seen;
  // i + 2 < n stops before the "auto" and "unknown" rows, so kRows[i + 1] below always exists.
  for (std::size_t i = 0; i + 2 < n; ++i) {
    const Row& row = kRows[i];
    EXPECT_TRUE(row.id == previous || row.id == previous + 1)
        << "row " << i << " id " << row.id << " after " << previous;
    if (row.id != previous) {
      ASSERT_TRUE(kFirstAliases.count(row.id)) << row.id;
      if (!isVendorCodePage(row.id)) {
        EXPECT_STREQ(row.alias, kFirstAliases.at(row.id)) << "first of " << row.id;
      }
    }
    previous = row.id;
    const std::string alias = row.alias;
    EXPECT_FALSE(alias.empty()) << "row " << i;
    for (char c : alias) {
      EXPECT_FALSE(std::isupper(static_cast<unsigned char>(c))) << alias;
    }
    EXPECT_TRUE(seen.insert({row.id, alias}).second) << alias << " twice under " << row.id;
    // From 246 on, an id has a single alias, so the next row must already have a different id.
    if (row.id >= 246) {
      EXPECT_EQ(kRows[i + 1].id == row.id, false) << row.id << " has one alias";
    }
  }
  EXPECT_EQ(previous, 283);
}

// Supported ids round-trip in both directions, whatever the case of the name. Unsupported ones
// give -1 by name and "unsupported" by id.
TEST(EncodingIds, EveryIdRoundTripsThroughItsUsualName) {
  for (const auto& [id, name] : kFirstAliases) {
    SCOPED_TRACE(id);
    const bool supported = kSupportedEncodings.count(id) != 0;
    EXPECT_EQ(PEMB::getEncodingIdFromName(name), supported ? id : -1) << name;
    EXPECT_EQ(PEMB::getEncodingIdFromName(StringUtil::toupper(name)), supported ? id : -1);
    EXPECT_EQ(PEMB::getEncodingNameFromId(id), supported ? name : "unsupported");
  }
}

// Each alias is expected to answer for the first id that lists it. The first insert wins, and
// "unicode" is pinned to 119, which is unsupported and so gives -1. "unknown" is dropped because
// it never matches.
TEST(EncodingIds, EveryListedAliasAnswersForItsFirstId) {
  std::map<std::string, int> firstId;
  for (const auto& [id, aliases] : kListedEncodings) {
    for (const std::string& alias : aliases) firstId.insert({alias, id});
  }
  firstId["unicode"] = 119;  // listed under 119 before 222 and 224
  firstId.erase("unknown");  // never matched
  for (const auto& [alias, id] : firstId) {
    const int expected = kSupportedEncodings.count(id) ? id : -1;
    EXPECT_EQ(PEMB::getEncodingIdFromName(alias), expected) << alias;
    EXPECT_EQ(PEMB::getEncodingIdFromName(StringUtil::toupper(alias)), expected) << alias;
  }
}

// Three outcomes: a supported id; -1 for a table name that is not supported; 0 for "unknown" and
// anything absent from the table. Matching is exact apart from case, so a leading space, a missing
// dash, a newline, an embedded NUL or a number all give 0.
TEST(EncodingIds, NamesToIds) {
  const struct {
    std::string name;
    int expected;
  } cases[] = {
      {"auto", -2},
      {"AUTO", -2},
      {"UTF-8", 229},
      {"Shift-JIS", 213},
      {"X-SJIS", 213},
      {"latin1", 153},
      {"IBM819", 153},
      {"ibm367", 4},
      {"IBM850", 91},
      {"utf-16le", -1},
      {"unicode", -1},
      {"cn-gb", -1},
      {"gb2312", -1},
      {"windows-31j", -1},
      {"iso-8859-6", -1},
      {"unknown-8bit", -1},
      {"x-mac-turkish", -1},
      {"unknown", 0},
      {"", 0},
      {"no-such-charset", 0},
      {" utf-8", 0},
      {"utf8", 0},
      {"utf-8\n", 0},
      {std::string("utf-8\0", 6), 0},
      {"-2", 0},
      {"229", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PEMB::getEncodingIdFromName(c.name), c.expected) << '"' << c.name << '"';
  }
}

// The answer for the name asked last is kept per thread: names asked in a
// row that differ in one byte, in case, in length or past what is kept must
// each get their own answer, in any order.
TEST(EncodingIds, NamesAskedInARowGetTheirOwnAnswers) {
  const struct {
    std::string name;
    int expected;
  } cases[] = {
      {"utf-8", 229},
      {"utf-9", 0},
      {"UTF-8", 229},
      {"utf-8 ", 0},
      {"utf-", 0},
      {"", 0},
      {std::string("utf-8\0", 6), 0},
      {"auto", -2},
      {"utf-16", 222},
      {"iso-8859-1-windows-3.0-latin-1", -1},
      {"iso-8859-1-windows-3.0-latin-2", 0},
      {"extended_unix_code_packed_format_for_japanese", 40},
      {"extended_unix_code_packed_format_for_japanesf", 0},
  };
  // A thread that has asked nothing yet, asked for names of every length up
  // to one byte past what a byte can count.
  std::thread([] {
    // Both 0xFF and 'a' runs of every length from 0 to 256 are unknown names and must give 0.
    EXPECT_EQ(PEMB::getEncodingIdFromName(std::string(255, 'a')), 0);
    for (std::size_t length = 0; length <= 256; ++length) {
      EXPECT_EQ(PEMB::getEncodingIdFromName(std::string(length, '\xFF')), 0) << length;
      EXPECT_EQ(PEMB::getEncodingIdFromName(std::string(length, 'a')), 0) << length;
    }
  }).join();
  const std::size_t count = std::size(cases);
  // Round 0 goes forwards, round 1 backwards, and round 2 forwards asking each name twice in a
  // row.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 0; i < count; ++i) {
      // Forwards, backwards, and each name twice.
      const auto& c = cases[round == 1 ? count - 1 - i : i];
      EXPECT_EQ(PEMB::getEncodingIdFromName(c.name), c.expected) << '"' << c.name << '"';
      if (round == 2) {
        EXPECT_EQ(PEMB::getEncodingIdFromName(c.name), c.expected) << '"' << c.name << '"';
      }
    }
  }
}

// Every name of a sample of registry entries, as the registry spells it:
// documents declare the aliases ICU lacks ("cswindows1251", "ISO_8859-5").
TEST(EncodingIds, EveryNameOfARegistryEntryIsKnown) {
  // Every spelling of an entry must give that entry's result, so names absent from the table, such
  // as those of unsupported entries, still give -1 rather than 0.
  const struct {
    const char* entry;
    std::vector<std::string> names;
    int expected;
  } cases[] = {
      {"ISO-8859-1",
       {"ISO_8859-1:1987", "iso-ir-100", "ISO_8859-1", "ISO-8859-1", "latin1", "l1", "IBM819",
        "CP819", "csISOLatin1"},
       153},
      {"US-ASCII",
       {"US-ASCII", "iso-ir-6", "ANSI_X3.4-1968", "ANSI_X3.4-1986", "ISO_646.irv:1991", "ISO646-US",
        "us", "IBM367", "cp367", "csASCII"},
       4},
      {"EUC-JP",
       {"Extended_UNIX_Code_Packed_Format_for_Japanese", "csEUCPkdFmtJapanese", "EUC-JP"},
       40},
      {"Shift_JIS", {"Shift_JIS", "MS_Kanji", "csShiftJIS"}, 213},
      {"IBM850", {"IBM850", "cp850", "850", "csPC850Multilingual"}, 91},
      {"ISO-8859-5",
       {"ISO_8859-5:1988", "iso-ir-144", "ISO_8859-5", "ISO-8859-5", "cyrillic",
        "csISOLatinCyrillic"},
       -1},
      {"ISO-8859-7",
       {"ISO_8859-7:1987", "iso-ir-126", "ISO_8859-7", "ISO-8859-7", "ELOT_928", "ECMA-118",
        "greek", "greek8", "csISOLatinGreek"},
       -1},
      {"windows-1251", {"windows-1251", "cswindows1251"}, -1},
      {"TIS-620", {"TIS-620", "csTIS620", "ISO-8859-11"}, -1},
      {"UTF-32", {"UTF-32", "csUTF32"}, -1},
      {"ISO-8859-13", {"ISO-8859-13", "csISO885913"}, -1},
      {"GBK", {"GBK", "CP936", "MS936", "windows-936", "csGBK"}, -1},
      {"IBM037",
       {"IBM037", "cp037", "ebcdic-cp-us", "ebcdic-cp-ca", "ebcdic-cp-wt", "ebcdic-cp-nl",
        "csIBM037"},
       -1},
  };
  for (const auto& c : cases) {
    for (const std::string& name : c.names) {
      EXPECT_EQ(PEMB::getEncodingIdFromName(name), c.expected) << c.entry << ": " << name;
    }
  }
}

// Supported ids give their first alias. Other ids from 1 to 283 give "unsupported". 0, negatives
// other than -2, and ids above 283 give "unknown".
TEST(EncodingIds, IdsToNames) {
  const struct {
    int id;
    const char* expected;
  } cases[] = {
      {229, "utf-8"},       {222, "utf-16"},      {238, "windows-1252"}, {-2, "auto"},
      {4, "us-ascii"},      {91, "cp850"},        {213, "shift_jis"},    {223, "unsupported"},
      {224, "unsupported"}, {119, "unsupported"}, {58, "unsupported"},   {283, "unsupported"},
      {0, "unknown"},       {-1, "unknown"},      {-3, "unknown"},       {284, "unknown"},
      {100000, "unknown"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PEMB::getEncodingNameFromId(c.id), c.expected) << c.id;
  }
}

// ---------------------------------------------------------------------------
// Language-model ids of the language identifier

struct ModelRow {
  int id;
  const char* name;
};

// Ids run from 1 to 75 in name order, and 36 has two rows.
const ModelRow kModels[] = {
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
};

const std::set<int> kSupportedModels = {19, 20, 24, 27, 35, 36, 50, 65};

// Name lookup ignores case: supported models give their id, others -1. Id 36 maps back to
// "japanese-euc_jp", the first of its two names.
TEST(LanguageModelIds, EveryModelMapsBothWays) {
  for (const ModelRow& m : kModels) {
    SCOPED_TRACE(m.name);
    const bool supported = kSupportedModels.count(m.id) != 0;
    EXPECT_EQ(PEMB::getLanguageIdFromName(m.name), supported ? m.id : -1);
    EXPECT_EQ(PEMB::getLanguageIdFromName(StringUtil::toupper(m.name)), supported ? m.id : -1);
    const std::string name = PEMB::getLanguageNameFromId(m.id);
    if (!supported) {
      EXPECT_EQ(name, "unsupported");
    } else if (m.id == 36) {
      EXPECT_EQ(name, "japanese-euc_jp");
    } else {
      EXPECT_EQ(name, m.name);
    }
  }
}

// Names that are not in the table give 0, including a bare "japanese" and a trailing space. Ids
// out of range (0, 76, -1) give "unknown", while 75 is in range but unsupported.
TEST(LanguageModelIds, EdgeCases) {
  const struct {
    const char* name;
    int expected;
  } names[] = {
      {"Japanese-Shift_JIS", 36},
      {"danish", -1},
      {"unknown", 0},
      {"japanese", 0},
      {"", 0},
      {"english ", 0},
      {"ENGLISH", 20},
  };
  for (const auto& c : names) {
    EXPECT_EQ(PEMB::getLanguageIdFromName(c.name), c.expected) << c.name;
  }
  const struct {
    int id;
    const char* expected;
  } ids[] = {
      {36, "japanese-euc_jp"}, {17, "unsupported"}, {0, "unknown"},
      {76, "unknown"},         {-1, "unknown"},     {75, "unsupported"},
  };
  for (const auto& c : ids) {
    EXPECT_EQ(PEMB::getLanguageNameFromId(c.id), c.expected) << c.id;
  }
}

// The encoding is the text after the first '-', lowercased, with '_' turned into '-'. For example
// "a-b_c-d_e" gives "b-c-d-e" and "Japanese-EUC_JP" gives "euc-jp". Later dashes stay, and no
// dash, or nothing after it, gives "".
TEST(LanguageModelIds, EncodingOfAModelName) {
  const struct {
    const char* name;
    const char* expected;
  } cases[] = {
      {"japanese-shift_jis", "shift-jis"},
      {"Japanese-EUC_JP", "euc-jp"},
      {"greek-iso8859-7", "iso8859-7"},
      {"a-b_c-d_e", "b-c-d-e"},
      {"-x_y", "x-y"},
      {"english", ""},
      {"english-", ""},
      {"", ""},
      {"-", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PEMB::extractEncodingFromLanguageName(c.name), c.expected) << c.name;
  }
}

}  // namespace

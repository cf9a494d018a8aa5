/*
 * Tests MapString and MinLengthOfMapString on Shift-JIS texts written as UTF-8 through sj. They
 * also check every generated mapping table against ICU and a kanji list kept in the source tree.
 * Each table entry packs a source code in its high 16 bits and a target code in its low 16 bits.
 * MAPTBL maps each source code to a mask of the properties of every table that holds it. The tests
 * decode codes through the shift_jis code page, so each expectation is stated in Unicode terms
 * rather than as raw bytes.
 */
#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/sjis/SJISMap.h"
#include "Extractor/src/sjis/SJISMapTables.h"
#include "Extractor/src/sjis/tests/sjis_test_util.h"
#include "testsupport/CodePage.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::FromCodePage;
using pemb_test::sj;

// The buffer is sized by MinLengthOfMapString, so this also checks that the reported length is
// enough. The count returned by MapString includes the final zero, which is stripped from the
// result.
std::string mapped(const std::string& text, unsigned flags) {
  std::vector<unsigned char> out(MinLengthOfMapString(
      reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()), flags));
  const int n = MapString(out.data(), static_cast<int>(out.size()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()), flags);
  // A return of 0 means the mapping did not fit; the marker string makes such a case fail visibly
  // in the comparison.
  if (n == 0) return "<does not fit>";
  EXPECT_EQ(out[n - 1], 0);
  return std::string(out.begin(), out.begin() + n - 1);
}

// Each case names one flag behaviour. Voiced and semi-voiced marks join the kana before them, and
// a katakana vu with no single hiragana becomes hiragana u followed by the voiced mark. A trailing
// lead byte is copied unchanged.
TEST(SJISMapTest, MapString) {
  struct Case {
    const char* name;
    std::string text;
    unsigned flags;
    std::string expected;
  } cases[] = {
      {"half-width ka and voiced mark to full width", "\xB6\xDE", SJMAP_FULLWIDTH, "\x83\x4B"},
      {"half-width u and voiced mark to full width", "\xB3\xDE", SJMAP_FULLWIDTH, "\x83\x94"},
      {"half-width ha and semi-voiced mark", "\xCA\xDF", SJMAP_FULLWIDTH, sj("パ")},
      {"katakana vu to hiragana", "\x83\x94", SJMAP_HIRAGANA, "\x82\xA4\x81\x4A"},
      {"flag 0 copies what has no properties", sj("漢字とかな"), SJMAP_NORMALIZE_ONLY,
       sj("漢字とかな")},
      {"flag 0 copies a final lead byte", "ab\x82", SJMAP_NORMALIZE_ONLY, "ab\x82"},
      {"flag 0 normalises full-width letters", sj("Ａｂ１"), SJMAP_NORMALIZE_ONLY, "Ab1"},
      {"flag 0 normalises half-width katakana", "\xB6\xC5", SJMAP_NORMALIZE_ONLY, sj("カナ")},
      {"flag 0 leaves kanji forms alone", sj("亞"), SJMAP_NORMALIZE_ONLY, sj("亞")},
      {"upper case", sj("abc\uFF41\u03B2"), SJMAP_UPPERCASE, sj("ABCA\u0392")},
      {"lower case", sj("ABC\u0414\u03A3"), SJMAP_LOWERCASE, sj("abc\u0434\u03C3")},
      {"full width", "a1 ?", SJMAP_FULLWIDTH, sj("ａ１　？")},
      {"full width keeps a final lead byte", "a\x82", SJMAP_FULLWIDTH, sj("ａ") + "\x82"},
      {"full width of non-letters only", "a,1!\xB1", SJMAP_FULLWIDTH_NONALPHA, sj("a，1！ア")},
      {"half width", sj("カタカナ　Ａ"), SJMAP_HALFWIDTH, "\xB6\xC0\xB6\xC5 A"},
      {"half width after katakana", sj("かな"), SJMAP_KATAKANA | SJMAP_HALFWIDTH, "\xB6\xC5"},
      {"hiragana", sj("カタカナ"), SJMAP_HIRAGANA, sj("かたかな")},
      {"katakana", sj("ひらがな"), SJMAP_KATAKANA, sj("ヒラガナ")},
      {"kana and full-width voiced mark", sj("か゛"), SJMAP_HIRAGANA, sj("が")},
      {"kana and full-width semi-voiced mark", sj("ハ゜"), SJMAP_KATAKANA, sj("パ")},
      {"kana and half-width semi-voiced mark", sj("ハ") + "\xDF", SJMAP_KATAKANA, sj("パ")},
      {"kana with no semi-voiced form", sj("カ゜"), SJMAP_KATAKANA, sj("カ゜")},
      {"kana joined, then mapped", sj("か゛"), SJMAP_KATAKANA, sj("ガ")},
      {"sound mark without kana", sj("゛a"), SJMAP_HIRAGANA, sj("゛a")},
      {"modern kanji", sj("亞國"), SJMAP_MODERN_KANJI, sj("亜国")},
      {"traditional kanji", sj("亜国"), SJMAP_TRADITIONAL_KANJI, sj("亞國")},
      {"empty text", "", SJMAP_FULLWIDTH, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mapped(c.text, c.flags), c.expected) << c.name;
  }
}

TEST(SJISMapTest, ZeroTerminatedTextAndLastCodes) {
  const unsigned char text[] = "\x83\x94";
  unsigned char out[16];
  unsigned last = 0;
  // A length of -1 makes MapString read up to the zero byte. The result 5 is the four mapped bytes
  // plus the terminator, and last receives the final code written.
  EXPECT_EQ(MapString(out, sizeof out, text, -1, SJMAP_HIRAGANA, &last), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "\x82\xA4\x81\x4A");
  EXPECT_EQ(last, 0x814Au);

  const unsigned char withLead[] = "A\x82";
  // With flag 0, "A\x82" needs 3 bytes: the letter, the lone lead byte and the zero. last reports
  // the lone lead byte 0x82.
  EXPECT_EQ(MinLengthOfMapString(withLead, -1, 0, &last), 3);
  EXPECT_EQ(last, 0x82u);
}

TEST(SJISMapTest, CapacityIsNeverExceeded) {
  struct Case {
    const char* name;
    std::string text;
    unsigned flags;
    int capacity;
    int expected;
  } cases[] = {
      {"exact fit", "abc", 0, 4, 4},
      {"no room for the zero", "abc", 0, 3, 0},
      {"full width needs two bytes each", "ab", SJMAP_FULLWIDTH, 4, 0},
      {"hiragana u and mark need four", "\x83\x94", SJMAP_HIRAGANA, 4, 0},
      {"nothing but the zero", "", 0, 1, 1},
      {"no room at all", "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // Four guard bytes of 0xEE follow the capacity, so any write past it shows up in the loop
    // below.
    std::vector<unsigned char> out(c.capacity + 4, 0xEE);
    const int n =
        MapString(out.data(), c.capacity, reinterpret_cast<const unsigned char*>(c.text.data()),
                  static_cast<int>(c.text.size()), c.flags);
    EXPECT_EQ(n, c.expected) << c.name;
    // When nothing fits but there is room, the first byte is still expected to be zero, leaving an
    // empty string.
    if (n == 0 && c.capacity > 0) {
      EXPECT_EQ(out[0], 0) << c.name;
    }
    for (size_t i = c.capacity; i < out.size(); ++i) {
      EXPECT_EQ(out[i], 0xEE) << c.name << ": byte " << i << " written";
    }
  }
  unsigned char out[4];
  // A null source, a null buffer and a negative length other than -1 all give 0.
  EXPECT_EQ(MapString(out, 4, nullptr, 3, 0), 0);
  EXPECT_EQ(MapString(nullptr, 4, out, 0, 0), 0);
  EXPECT_EQ(MapString(out, 4, out, -2, 0), 0);
}

// Each case is one where the output grows. For example, "ab" in full width becomes 4 bytes plus
// the zero, and three half-width katakana normalise to six bytes.
TEST(SJISMapTest, MinLengthIsEnough) {
  struct Case {
    const char* name;
    std::string text;
    unsigned flags;
    int atLeast;
  } cases[] = {
      {"plain copy", "abc", 0, 4},
      {"full width doubles", "ab", SJMAP_FULLWIDTH, 5},
      {"katakana vu splits", "\x83\x94\x83\x94", SJMAP_HIRAGANA, 9},
      {"half-width u and mark", "\xB3\xDE", SJMAP_HIRAGANA, 5},
      {"half-width katakana widen when normalised", "\xB6\xB6\xB6", 0, 7},
      {"punctuation widens under the non-letter flag", "!?!", SJMAP_FULLWIDTH_NONALPHA, 7},
  };
  for (const Case& c : cases) {
    const int need = MinLengthOfMapString(reinterpret_cast<const unsigned char*>(c.text.data()),
                                          static_cast<int>(c.text.size()), c.flags);
    EXPECT_GE(need, c.atLeast) << c.name;
    EXPECT_NE(mapped(c.text, c.flags), "<does not fit>") << c.name;
  }
  // The exact value pins the estimate: 6 for "ab", one byte more than the 5 that the mapping
  // writes.
  EXPECT_EQ(MinLengthOfMapString(reinterpret_cast<const unsigned char*>("ab"), 2, SJMAP_FULLWIDTH),
            6);
}

// ---- The generated tables, checked entry by entry against ICU ----

icu::UnicodeString decode(unsigned code) {
  // Codes of 0x100 and above are two bytes, high byte first. Smaller codes are a single byte.
  std::string bytes;
  if (code >= 0x100) bytes += static_cast<char>(code >> 8);
  bytes += static_cast<char>(code & 0xFF);
  return icu::UnicodeString::fromUTF8(FromCodePage(bytes, "shift_jis"));
}

std::string utf8(const icu::UnicodeString& text) {
  std::string out;
  return text.toUTF8String(out);
}

// If the normaliser cannot be obtained, an empty string is returned and the comparison using it
// fails.
icu::UnicodeString nfkc(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFKCInstance(status);
  return U_SUCCESS(status) ? n->normalize(text, status) : icu::UnicodeString();
}

icu::UnicodeString nfc(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* n = icu::Normalizer2::getNFCInstance(status);
  return U_SUCCESS(status) ? n->normalize(text, status) : icu::UnicodeString();
}

// One of the two is the compatibility (width) form of the other.
bool widthPair(const icu::UnicodeString& a, const icu::UnicodeString& b) {
  // True when NFKC of either side gives the other, the relation between a full-width form and its
  // narrow form.
  return nfkc(a) == b || nfkc(b) == a;
}

// Blank lines, lines starting with '#' and lines with no tab are skipped. Each pair is kept as
// (new form, old form).
std::set<std::pair<std::string, std::string>> kanjiPairs() {
  std::set<std::pair<std::string, std::string>> pairs;
  std::istringstream lines(pemb_test::ReadWholeFile(
      pemb_test::SourcePath("Extractor/src/sjis/tools/joyo-kanji-old-new-forms.tsv")));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t tab = line.find('\t');
    if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
    pairs.insert({line.substr(0, tab), line.substr(tab + 1)});  // new, old
  }
  return pairs;
}

TEST(SJISMapTablesTest, EveryEntryAgreesWithICU) {
  const auto kanji = kanjiPairs();
  // A file that failed to load would leave few or no pairs, so the test stops here instead of
  // failing entry by entry.
  ASSERT_GT(kanji.size(), 300u);
  using Check = std::function<bool(unsigned, unsigned)>;
  struct Case {
    const char* name;
    const std::uint32_t* entries;
    size_t length;
    Check agrees;
  } cases[] = {
      {"normalise", MAPTBL_XNORMALIZE, MAPTBL_XNORMALIZE_LENGTH,
       [](unsigned s, unsigned t) { return nfkc(decode(s)) == decode(t); }},
      {"full width", MAPTBL_FULLWIDTH, MAPTBL_FULLWIDTH_LENGTH,
       [](unsigned s, unsigned t) {
         return s < 0x100 && t >= 0x100 && widthPair(decode(s), decode(t));
       }},
      {"full width of non-letters", MAPTBL_FULLWIDTH_NONALPHA, MAPTBL_FULLWIDTH_NONALPHA_LENGTH,
       [](unsigned s, unsigned t) {
         const bool asciiLetterOrDigit = s < 0x80 && u_isalnum(decode(s).char32At(0));
         return s < 0x100 && t >= 0x100 && !asciiLetterOrDigit && widthPair(decode(s), decode(t));
       }},
      {"half width", MAPTBL_HALFWIDTH, MAPTBL_HALFWIDTH_LENGTH,
       [](unsigned s, unsigned t) {
         return s >= 0x100 && t < 0x100 && widthPair(decode(s), decode(t));
       }},
      {"upper case", MAPTBL_UPPERCASE, MAPTBL_UPPERCASE_LENGTH,
       [](unsigned s, unsigned t) {
         return u_toupper(decode(s).char32At(0)) == decode(t).char32At(0) && s != t;
       }},
      {"lower case", MAPTBL_LOWERCASE, MAPTBL_LOWERCASE_LENGTH,
       [](unsigned s, unsigned t) {
         return u_tolower(decode(s).char32At(0)) == decode(t).char32At(0) && s != t;
       }},
      {"hiragana", MAPTBL_HIRAGANA, MAPTBL_HIRAGANA_LENGTH,
       [](unsigned s, unsigned t) {
         const UChar32 k = decode(s).char32At(0);
         // U+30A1 minus U+3041 is 0x60, the fixed step between the katakana and hiragana blocks. A
         // source is accepted only if it lies in the katakana block and its target sits one step
         // below.
         return ublock_getCode(k) == UBLOCK_KATAKANA && decode(t).char32At(0) == k - 0x60;
       }},
      {"katakana", MAPTBL_KATAKANA, MAPTBL_KATAKANA_LENGTH,
       [](unsigned s, unsigned t) {
         const UChar32 h = decode(s).char32At(0);
         return ublock_getCode(h) == UBLOCK_HIRAGANA && decode(t).char32At(0) == h + 0x60;
       }},
      {"voiced kana", MAPTBL_XKANA, MAPTBL_XKANA_LENGTH,
       [](unsigned s, unsigned t) {
         // NFC of the kana plus combining U+3099 (voiced) or U+309A (semi-voiced) must give the
         // target's precomposed kana.
         return nfc(decode(s) + icu::UnicodeString(UChar(0x3099))) == decode(t) ||
                nfc(decode(s) + icu::UnicodeString(UChar(0x309A))) == decode(t);
       }},
      {"half-width voiced kana", MAPTBL_XFULLWIDTH, MAPTBL_XFULLWIDTH_LENGTH,
       [](unsigned s, unsigned t) {
         // Here the source is two single bytes: the half-width kana in the high byte and a sound
         // mark of 0xDE or above in the low byte. NFKC of the pair must equal the target.
         return (s & 0xFF) >= 0xDE && nfkc(decode(s >> 8) + decode(s & 0xFF)) == decode(t);
       }},
      {"modern kanji", MAPTBL_MODERN_KANJI, MAPTBL_MODERN_KANJI_LENGTH,
       [&kanji](unsigned s, unsigned t) {
         // A modern entry maps an old form to a new form, so the pair is looked up as (target,
         // source). The traditional entry below uses the reverse order.
         return kanji.count({utf8(decode(t)), utf8(decode(s))}) == 1;
       }},
      {"traditional kanji", MAPTBL_TRADITIONAL_KANJI, MAPTBL_TRADITIONAL_KANJI_LENGTH,
       [&kanji](unsigned s, unsigned t) {
         return kanji.count({utf8(decode(s)), utf8(decode(t))}) == 1;
       }},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.length, 0u) << c.name;
    for (size_t i = 0; i < c.length; ++i) {
      const unsigned s = c.entries[i] >> 16;
      const unsigned t = c.entries[i] & 0xFFFF;
      if (i > 0) {
        // Entries must rise strictly, so the table is sorted and holds no repeated entry.
        EXPECT_LT(c.entries[i - 1], c.entries[i]) << c.name << ": not sorted at " << i;
      }
      EXPECT_TRUE(c.agrees(s, t)) << c.name << std::hex << ": 0x" << s << " -> 0x" << t;
    }
  }
}

// Rebuilds from every table the property mask each source code should carry, then requires MAPTBL
// to match it exactly, with no code missing and none extra.
TEST(SJISMapTablesTest, PropertiesNameEveryTableOfASource) {
  std::map<unsigned, unsigned> expected;
  struct Source {
    const std::uint32_t* entries;
    size_t length;
    unsigned property;
    // A half-width voiced kana entry keeps two source bytes above its target, so shifting by 24
    // keys it by the kana byte alone.
    unsigned shift;  // the half-width voiced kana are keyed by two bytes
  } sources[] = {
      {MAPTBL_XNORMALIZE, MAPTBL_XNORMALIZE_LENGTH, SJMAP_PROP_NORMALIZE, 16},
      {MAPTBL_FULLWIDTH, MAPTBL_FULLWIDTH_LENGTH, SJMAP_PROP_FULLWIDTH, 16},
      {MAPTBL_HALFWIDTH, MAPTBL_HALFWIDTH_LENGTH, SJMAP_PROP_HALFWIDTH, 16},
      {MAPTBL_UPPERCASE, MAPTBL_UPPERCASE_LENGTH, SJMAP_PROP_UPPERCASE, 16},
      {MAPTBL_LOWERCASE, MAPTBL_LOWERCASE_LENGTH, SJMAP_PROP_LOWERCASE, 16},
      {MAPTBL_HIRAGANA, MAPTBL_HIRAGANA_LENGTH, SJMAP_PROP_HIRAGANA, 16},
      {MAPTBL_KATAKANA, MAPTBL_KATAKANA_LENGTH, SJMAP_PROP_KATAKANA, 16},
      {MAPTBL_MODERN_KANJI, MAPTBL_MODERN_KANJI_LENGTH, SJMAP_PROP_MODERN_KANJI, 16},
      {MAPTBL_TRADITIONAL_KANJI, MAPTBL_TRADITIONAL_KANJI_LENGTH, SJMAP_PROP_TRADITIONAL_KANJI, 16},
      {MAPTBL_XKANA, MAPTBL_XKANA_LENGTH, SJMAP_PROP_XKANA, 16},
      {MAPTBL_XFULLWIDTH, MAPTBL_XFULLWIDTH_LENGTH, SJMAP_PROP_XFULLWIDTH, 24},
  };
  for (const Source& source : sources) {
    for (size_t i = 0; i < source.length; ++i) {
      expected[source.entries[i] >> source.shift] |= source.property;
    }
  }
  // Katakana vu has no hiragana table entry, because its mapping gives two codes, yet it still
  // takes the hiragana property.
  expected[0x8394] |= SJMAP_PROP_HIRAGANA;  // katakana vu, written as two hiragana codes
  std::map<unsigned, unsigned> actual;
  for (size_t i = 0; i < MAPTBL_LENGTH; ++i) actual[MAPTBL[i] >> 16] = MAPTBL[i] & 0xFFFF;
  EXPECT_EQ(actual, expected);
  // Every non-letter entry is also a full-width entry.
  for (size_t i = 0; i < MAPTBL_FULLWIDTH_NONALPHA_LENGTH; ++i) {
    // A code absent from MAPTBL reads as 0 here and fails the check.
    EXPECT_NE(actual[MAPTBL_FULLWIDTH_NONALPHA[i] >> 16] & SJMAP_PROP_FULLWIDTH, 0u) << i;
  }
}

}  // namespace

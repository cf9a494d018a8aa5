/*
 * Checks UAlphab's per-byte tables for its two character sets against byte ranges written out by
 * hand: letter, upper-case, digit and vowel classes, case mapping in both directions, and accent
 * removal. It then cross-checks the same tables against ICU's decoding, character properties and
 * NFD decomposition, where only the departures listed in the ICU cases are allowed. The helpers
 * turn hex range strings into bitsets and Span lists into 256-entry mappings, and Mismatches
 * reports each disagreeing byte as a readable hex set. The factory tests run in re-executed child
 * processes because UAlphabFactory keeps one shared instance for each process.
 */
#include "common/UAlphab.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unorm2.h>

#include <array>
#include <bitset>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "testsupport/ZefoFixture.h"

namespace {

// These are the ids given to UAlphab's constructor. ConstructorSelectsSetBy238Only shows that any
// id other than k1252 selects the windows-1250 tables.
constexpr int k1250 = 236;
constexpr int k1252 = 238;

// Any id other than k1250 is named windows-1252. The name is used in messages, and past its first
// 8 characters ("windows-") it gives the test-name suffixes "1250" and "1252".
const char* SetName(int id) { return id == k1250 ? "windows-1250" : "windows-1252"; }

std::string Hex(int b) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02X", b);
  return buf;
}

std::string HexList(const std::set<int>& bytes) {
  std::string out;
  // Bytes come out in ascending order because std::set is sorted, so an empty result prints
  // exactly "{}".
  for (int b : bytes) out += (out.empty() ? "" : " ") + Hex(b);
  return "{" + out + "}";
}

// A byte set written as hexadecimal ranges: "41-5A, 61-7A, C0-FF".
std::bitset<256> Bytes(const std::string& ranges) {
  std::bitset<256> set;
  size_t pos = 0;
  while (pos < ranges.size()) {
    size_t end = ranges.find(',', pos);
    if (end == std::string::npos) end = ranges.size();
    const std::string item = ranges.substr(pos, end - pos);
    const size_t dash = item.find('-');
    const int lo = std::stoi(item.substr(0, dash), nullptr, 16);
    const int hi = dash == std::string::npos ? lo : std::stoi(item.substr(dash + 1), nullptr, 16);
    for (int b = lo; b <= hi; ++b) set.set(b);
    // Stepping past the comma leaves pos beyond the end after the last item, which ends the loop.
    pos = end + 1;
  }
  return set;
}

// A byte mapping: ranges [from, to] sent onto [target, ...]; other bytes stay.
struct Span {
  int from, to, target;
};
using Mapping = std::array<int, 256>;

Mapping Identity() {
  Mapping m{};
  for (int b = 0; b < 256; ++b) m[b] = b;
  return m;
}

// A span {0x61, 0x7A, 0x41} sends 0x61 to 0x41, 0x62 to 0x42 and so on up to 0x7A to 0x5A. A later
// span overwrites an earlier one where they overlap.
Mapping MapOf(const std::vector<Span>& spans) {
  Mapping m = Identity();
  for (const Span& s : spans)
    for (int b = s.from; b <= s.to; ++b) m[b] = s.target + (b - s.from);
  return m;
}

// Constant-target spans (several bytes onto one letter).
Mapping CollapseOf(const std::vector<Span>& spans) {
  Mapping m = Identity();
  for (const Span& s : spans)
    for (int b = s.from; b <= s.to; ++b) m[b] = s.target;
  return m;
}

// Only bytes that move are turned around, and every other byte stays fixed. If two bytes ever went
// to one target, the higher byte would win; the case mappings used here are one-to-one.
Mapping Inverse(const Mapping& m) {
  Mapping inv = Identity();
  for (int b = 0; b < 256; ++b)
    if (m[b] != b) inv[m[b]] = b;
  return inv;
}

char C(int b) { return static_cast<char>(b); }
// C and U convert without sign extension, so U(C(0xE9)) is 0xE9 even where char is signed.
int U(char c) { return static_cast<unsigned char>(c); }

// The classes each set is meant to have.
struct ClassSets {
  std::bitset<256> letter, upper, digit, vowel;
};

ClassSets ExpectedClasses(int id) {
  ClassSets s;
  s.digit = Bytes("30-39");
  if (id == k1252) {
    s.letter = Bytes("41-5A, 61-7A, C0-FF");
    s.upper = Bytes("41-5A, C0-DD");
    s.vowel = Bytes("61, 65, 69, 6F, 75, 79, E0-E6, E8-EF");
  } else {
    s.letter = Bytes("41-5A, 61-7A, 8A, 8C-8F, 9A, 9C-9F, A3, A5, AA, AF, B3, B9, BA, BC, BE-FF");
    s.upper = Bytes("41-5A, 8A, 8C-8F, A3, A5, AA, AF, BC, C0-DD");
    s.vowel =
        Bytes("61, 65, 69, 6F, 75, 79, A5, AF, B9, CA, CC, D5, D9, DB, E0-E6, E8-EF, F5, F9, FB");
  }
  return s;
}

Mapping ExpectedLowerToUpper(int id) {
  if (id == k1252) return MapOf({{0x61, 0x7A, 0x41}, {0xE0, 0xFD, 0xC0}});
  return MapOf({{0x61, 0x7A, 0x41},
                {0xE0, 0xFE, 0xC0},
                {0x9A, 0x9A, 0x8A},
                {0x9C, 0x9F, 0x8C},
                {0xB3, 0xB3, 0xA3},
                {0xB9, 0xB9, 0xA5},
                {0xBA, 0xBA, 0xAA},
                {0xBE, 0xBE, 0xBC},
                {0xBF, 0xBF, 0xAF}});
}

// The same for both sets.
Mapping ExpectedAccentRemoval() {
  return CollapseOf({{0xC0, 0xC5, 0x41},
                     {0xC7, 0xC7, 0x43},
                     {0xC8, 0xCB, 0x45},
                     {0xCC, 0xCF, 0x49},
                     {0xD1, 0xD1, 0x4E},
                     {0xD2, 0xD6, 0x4F},
                     {0xD9, 0xDC, 0x55},
                     {0xDD, 0xDD, 0x59},
                     {0xE0, 0xE5, 0x61},
                     {0xE7, 0xE7, 0x63},
                     {0xE8, 0xEB, 0x65},
                     {0xEC, 0xEF, 0x69},
                     {0xF1, 0xF1, 0x6E},
                     {0xF2, 0xF6, 0x6F},
                     {0xF9, 0xFC, 0x75},
                     {0xFD, 0xFD, 0x79}});
}

using ByteFn = std::function<int(const UAlphab&, int)>;

// Bytes where `actual` and `expected` disagree.
std::set<int> Mismatches(const UAlphab& a, const ByteFn& actual,
                         const std::function<int(int)>& expected) {
  // Every one of the 256 bytes is compared, not just the ones listed in the ranges.
  std::set<int> out;
  for (int b = 0; b < 256; ++b)
    if (actual(a, b) != expected(b)) out.insert(b);
  return out;
}

class UAlphabTablesTest : public ::testing::TestWithParam<int> {};

TEST_P(UAlphabTablesTest, ClassTablesMatchTheirRanges) {
  const UAlphab a(GetParam());
  const ClassSets s = ExpectedClasses(GetParam());
  // The letter-or-digit table is expected to be exactly the union of the two sets.
  const std::bitset<256> alnum = s.letter | s.digit;
  struct Row {
    const char* table;
    ByteFn actual;
    // Rows hold references to s and alnum, which outlive the rows array.
    const std::bitset<256>& expected;
  } rows[] = {
      {"letter", [](const UAlphab& x, int b) { return x.EstAlpha(C(b)); }, s.letter},
      {"upper-case", [](const UAlphab& x, int b) { return x.EstMajus(C(b)); }, s.upper},
      {"digit", [](const UAlphab& x, int b) { return x.EstNum(C(b)); }, s.digit},
      {"letter or digit", [](const UAlphab& x, int b) { return x.EstAlphaNum(C(b)); }, alnum},
      {"vowel", [](const UAlphab& x, int b) { return x.EstVoyelle(C(b)); }, s.vowel},
      {"vowel (isVoyelle)", [](const UAlphab& x, int b) { return int(x.isVoyelle(C(b))); },
       s.vowel},
  };
  for (const Row& r : rows) {
    // Expecting "{}" makes a failure print the exact bytes that differ instead of a count.
    EXPECT_EQ(HexList(Mismatches(a, r.actual, [&](int b) { return int(r.expected[b]); })), "{}")
        << r.table << " table, " << SetName(GetParam());
  }
}

TEST_P(UAlphabTablesTest, MappingTablesMatchTheirRanges) {
  const UAlphab a(GetParam());
  const Mapping toUpper = ExpectedLowerToUpper(GetParam());
  // Upper-to-lower is built as the inverse of lower-to-upper, so the two tables must undo each
  // other on every moved byte and leave all other bytes alone.
  const Mapping toLower = Inverse(toUpper);
  const Mapping accent = ExpectedAccentRemoval();
  struct Row {
    const char* table;
    ByteFn actual;
    const Mapping& expected;
  } rows[] = {
      {"lower to upper", [](const UAlphab& x, int b) { return U(x.MinusEnMajus(C(b))); }, toUpper},
      {"upper to lower", [](const UAlphab& x, int b) { return U(x.MajusEnMinus(C(b))); }, toLower},
      {"accent removal", [](const UAlphab& x, int b) { return int(x.getDesAccentTable()[b]); },
       accent},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(HexList(Mismatches(a, r.actual, [&](int b) { return r.expected[b]; })), "{}")
        << r.table << " table, " << SetName(GetParam());
  }
}

// The name callback skips the "windows-" prefix, so the instances are named 1252 and 1250.
INSTANTIATE_TEST_SUITE_P(BothSets, UAlphabTablesTest, ::testing::Values(k1252, k1250),
                         [](const auto& info) { return std::string(SetName(info.param) + 8); });

// ICU's view of a code page: each byte decoded to one code point.
std::array<UChar32, 256> Decode(const char* codePage) {
  // An entry is -1 where ICU cannot decode the byte or gives other than exactly one unit for it.
  std::array<UChar32, 256> cps{};
  UErrorCode status = U_ZERO_ERROR;
  // If the converter fails to open, the loop is skipped, every entry stays 0 and the failed EXPECT
  // reports the page.
  UConverter* conv = ucnv_open(codePage, &status);
  EXPECT_TRUE(U_SUCCESS(status)) << codePage;
  for (int b = 0; b < 256 && conv != nullptr; ++b) {
    const char in = C(b);
    UChar out[4];
    // Status is reset before each byte so that an error on one byte does not make every later
    // conversion fail.
    status = U_ZERO_ERROR;
    const int32_t n = ucnv_toUChars(conv, out, 4, &in, 1, &status);
    cps[b] = (U_SUCCESS(status) && n == 1) ? out[0] : -1;
  }
  ucnv_close(conv);
  return cps;
}

// The byte of a code point in the decoded page, or -1.
int Encode(const std::array<UChar32, 256>& cps, UChar32 cp) {
  // The first byte with that code point wins; the search is linear over the decoded page.
  for (int b = 0; b < 256; ++b)
    if (cps[b] == cp) return b;
  return -1;
}

// The tables knowingly depart from the code pages' Unicode properties; these
// are the exact departures the ranges above imply. Anything else means a
// byte of a table (or of the ranges above) is wrong.
struct IcuCase {
  int id;
  const char* icuPage;  // "iso-8859-1": the Latin-1 layout the 1252 set follows
  const char* letterDiff;
  const char* upperDiff;
  const char* toUpperDiff;
  const char* toLowerDiff;
};

// gtest prints a parameter through this overload, so failure messages name the set instead of
// dumping raw fields.
void PrintTo(const IcuCase& c, std::ostream* os) { *os << SetName(c.id); }

class UAlphabIcuViewTest : public ::testing::TestWithParam<IcuCase> {};

TEST_P(UAlphabIcuViewTest, TablesDepartFromIcuOnlyWhereIntended) {
  const IcuCase& c = GetParam();
  const UAlphab a(c.id);
  const std::array<UChar32, 256> cps = Decode(c.icuPage);
  // caseMapped sends a byte through an ICU case function and back to a byte of the same page. A
  // byte that does not decode, or whose mapped code point has no byte in the page, maps to itself,
  // just as uncased bytes do in the tables.
  auto caseMapped = [&](int b, UChar32 (*fn)(UChar32)) {
    if (cps[b] < 0) return b;
    const int mapped = Encode(cps, fn(cps[b]));
    return mapped < 0 ? b : mapped;
  };
  auto asSet = [](const char* ranges) {
    std::set<int> out;
    // An empty range string gives an empty set, which avoids the std::stoi failure that Bytes
    // would hit on an empty item.
    const std::bitset<256> bits = *ranges ? Bytes(ranges) : std::bitset<256>();
    for (int b = 0; b < 256; ++b)
      if (bits[b]) out.insert(b);
    return out;
  };
  // The mismatch set must equal the listed departures exactly, so a new departure fails the test
  // and so does one that disappears.
  EXPECT_EQ(HexList(Mismatches(
                a, [](const UAlphab& x, int b) { return x.EstAlpha(C(b)); },
                [&](int b) { return cps[b] >= 0 && u_isalpha(cps[b]) ? 1 : 0; })),
            HexList(asSet(c.letterDiff)))
      << "letter";
  EXPECT_EQ(HexList(Mismatches(
                a, [](const UAlphab& x, int b) { return x.EstMajus(C(b)); },
                [&](int b) { return cps[b] >= 0 && u_isupper(cps[b]) ? 1 : 0; })),
            HexList(asSet(c.upperDiff)))
      << "upper-case";
  EXPECT_EQ(HexList(Mismatches(
                a, [](const UAlphab& x, int b) { return U(x.MinusEnMajus(C(b))); },
                [&](int b) { return caseMapped(b, u_toupper); })),
            HexList(asSet(c.toUpperDiff)))
      << "lower to upper";
  EXPECT_EQ(HexList(Mismatches(
                a, [](const UAlphab& x, int b) { return U(x.MajusEnMinus(C(b))); },
                [&](int b) { return caseMapped(b, u_tolower); })),
            HexList(asSet(c.toLowerDiff)))
      << "upper to lower";
}

INSTANTIATE_TEST_SUITE_P(
    BothSets, UAlphabIcuViewTest,
    ::testing::Values(
        // Latin-1 letters outside the upper quarter are not letters here; the
        // signs D7 and F7 are, and the thorn pair DE/FE is left out.
        IcuCase{k1252, "iso-8859-1", "AA, B5, BA, D7, F7", "D7, DE", "F7, FE", "D7, DE"},
        // windows-1250 keeps D7/F7 as a case pair of letters, drops micro B5
        // and the caron A1 (a modifier letter to Unicode), takes the dot-above
        // sign FF into BE-FF and does not count DE as upper-case although it
        // is paired with FE.
        IcuCase{k1250, "windows-1250", "A1, B5, D7, F7, FF", "D7, DE", "F7", "D7"}),
    [](const auto& info) { return std::string(SetName(info.param.id) + 8); });

// Each byte is taken as the Latin-1 code point of the same value and decomposed with NFD. Its base
// is the first unit when the decomposition has more than one unit and starts with ASCII; otherwise
// the byte stays as it is.
TEST(UAlphabAccentTest, FollowsLatin1DecompositionInBothSets) {
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Base letter of each Latin-1 character with a canonical decomposition.
  auto base = [&](int b) {
    UChar in[1] = {static_cast<UChar>(b)};
    UChar out[8];
    UErrorCode st = U_ZERO_ERROR;
    const int32_t n = unorm2_normalize(nfd, in, 1, out, 8, &st);
    return (U_SUCCESS(st) && n > 1 && out[0] < 0x80) ? int(out[0]) : b;
  };
  const UAlphab w1252(k1252);
  const UAlphab w1250(k1250);
  // Only y-diaeresis (FF) keeps its accent.
  EXPECT_EQ(
      HexList(Mismatches(
          w1252, [](const UAlphab& x, int b) { return int(x.getDesAccentTable()[b]); }, base)),
      "{FF}");
  // Both sets must share one accent table byte for byte, so the windows-1250 table also follows
  // the Latin-1 decomposition.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(w1250.getDesAccentTable()[b], w1252.getDesAccentTable()[b]) << Hex(b);
}

TEST(UAlphabTest, KnownAnswers) {
  enum Op { kEstMajus, kEstAlpha, kEstVoyelle, kIsVoyelle, kToUpper, kToLower, kAccent };
  struct Case {
    int id;
    Op op;
    int byte;
    int expected;
  } cases[] = {
      {k1252, kEstMajus, 0xD7, 1},   {k1252, kToUpper, 0xF7, 0xD7}, {k1252, kToUpper, 0xFF, 0xFF},
      {k1252, kEstVoyelle, 0xE9, 1}, {k1252, kIsVoyelle, 0xE9, 1},  {k1250, kEstVoyelle, 0xE9, 1},
      {k1250, kIsVoyelle, 0xE9, 1},  {k1252, kEstVoyelle, 0xF3, 0}, {k1252, kIsVoyelle, 0xF3, 0},
      {k1250, kToLower, 0xA5, 0xB9}, {k1250, kEstAlpha, 0xB5, 0},   {k1252, kAccent, 0xE9, 0x65},
      {k1250, kAccent, 0xE9, 0x65},  {k1252, kAccent, 0xE6, 0xE6},  {k1250, kAccent, 0xE6, 0xE6},
      {k1252, kAccent, 0xDF, 0xDF},  {k1250, kAccent, 0xDF, 0xDF},  {k1250, kToUpper, 0xFE, 0xDE},
      {k1250, kEstMajus, 0xDE, 0},   {k1250, kToLower, 0xD7, 0xF7},
  };
  for (const Case& c : cases) {
    // A fresh UAlphab is built for each row, so the rows do not depend on one another.
    const UAlphab a(c.id);
    const char ch = C(c.byte);
    int got = -1;
    switch (c.op) {
      case kEstMajus:
        got = a.EstMajus(ch);
        break;
      case kEstAlpha:
        got = a.EstAlpha(ch);
        break;
      case kEstVoyelle:
        got = a.EstVoyelle(ch);
        break;
      case kIsVoyelle:
        got = a.isVoyelle(ch) ? 1 : 0;
        break;
      case kToUpper:
        got = U(a.MinusEnMajus(ch));
        break;
      case kToLower:
        got = U(a.MajusEnMinus(ch));
        break;
      case kAccent:
        got = a.getDesAccentTable()[c.byte];
        break;
    }
    // The op is printed as its enum number, which counts from kEstMajus as 0.
    EXPECT_EQ(got, c.expected) << SetName(c.id) << " op " << c.op << " byte " << Hex(c.byte);
  }
}

TEST(UAlphabTest, ConstructorSelectsSetBy238Only) {
  struct Case {
    int given, expected;
  } cases[] = {{238, k1252}, {236, k1250}, {0, k1250}, {229, k1250}, {-1, k1250}};
  for (const Case& c : cases) {
    const UAlphab a(c.given);
    EXPECT_EQ(a.getInternalEncoding(), c.expected) << c.given;
    // The tables follow the id: A5 lower-cases only in windows-1250.
    EXPECT_EQ(U(a.MajusEnMinus(C(0xA5))), c.expected == k1250 ? 0xB9 : 0xA5) << c.given;
  }
}

TEST(UAlphabTest, WholeTextCaseMapping) {
  const UAlphab w1252(k1252);
  const UAlphab w1250(k1250);

  char text[] =
      "abc\xE9\xF7\xFF"
      "1-z";
  // The text is upper-cased in place up to its NUL. In windows-1252, F7 goes to D7 while FF stays,
  // and the digit and '-' are untouched.
  w1252.strMinusEnMajus(text);
  EXPECT_STREQ(text,
               "ABC\xC9\xD7\xFF"
               "1-Z");

  char central[] = "\x9A\xB9\xFE\xBF";
  w1250.strMinusEnMajus(central);
  EXPECT_STREQ(central, "\x8A\xA5\xDE\xAF");
  // The count 0 means the whole string, as LowerCasingStopsAfterNBytes shows.
  w1250.strMajusEnMinus(central, 0);
  EXPECT_STREQ(central, "\x9A\xB9\xFE\xBF");

  std::string s("a\0\xE0z", 4);  // an inner NUL does not stop the string forms
  w1252.sMinusEnMajus(s);
  EXPECT_EQ(s, std::string("A\0\xC0Z", 4));
  w1252.sMajusEnMinus(s);
  EXPECT_EQ(s, std::string("a\0\xE0z", 4));

  // Null pointers are accepted and change nothing.
  w1252.strMinusEnMajus(nullptr);
  w1252.strMajusEnMinus(nullptr, 3);
}

TEST(UAlphabTest, LowerCasingStopsAfterNBytes) {
  const UAlphab a(k1252);
  struct Case {
    int n;
    const char* expected;
  } cases[] = {{3, "abcDE"}, {1, "aBCDE"}, {5, "abcde"}, {0, "abcde"}, {-2, "abcde"}};
  for (const Case& c : cases) {
    char text[] = "ABCDE";
    a.strMajusEnMinus(text, c.n);
    EXPECT_STREQ(text, c.expected) << "n = " << c.n;
  }
}

TEST(UAlphabTest, StrSupCharRemovesEveryOccurrence) {
  struct Case {
    const char* text;
    char c;
    const char* expected;
  } cases[] = {
      {"a-b--c-", '-', "abc"},
      {"---", '-', ""},
      {"abc", 'x', "abc"},
      {"", 'a', ""},
      {"\xE9"
       "a\xE9",
       '\xE9', "a"},
  };
  for (const Case& c : cases) {
    // The text is copied with its NUL into a writable buffer, since strSupChar edits in place and
    // literals are read-only.
    std::vector<char> buf(c.text, c.text + std::strlen(c.text) + 1);
    // Every occurrence is removed and the remaining bytes close up, so "---" becomes empty.
    UAlphab::strSupChar(buf.data(), c.c);
    EXPECT_STREQ(buf.data(), c.expected) << c.text;
  }
  UAlphab::strSupChar(nullptr, 'a');
}

TEST(UAlphabTest, IsPlurielLooksAtTheLastByte) {
  struct Case {
    const char* word;
    bool expected;
  } cases[] = {{"cats", true}, {"boxes", true}, {"toy", true},   {"x", true},
               {"cat", false}, {"", false},     {"CATS", false}, {"sx ", false}};
  const UAlphab a(k1252);
  for (const Case& c : cases) {
    EXPECT_EQ(a.isPluriel(std::string(c.word)), c.expected) << c.word;
    std::vector<char> buf(c.word, c.word + std::strlen(c.word) + 1);
    EXPECT_EQ(a.isPluriel(buf.data()), c.expected) << c.word;
  }
  EXPECT_FALSE(a.isPluriel(static_cast<const char*>(nullptr)));
}

// The shared instance lives for the whole process, so each case runs in a
// freshly started copy of this test program (death-test style "threadsafe"
// re-executes the binary) and reports the id it sees as its exit code.
struct FactoryCase {
  const char* label;
  const char* file;  // content of the default-encoding file; nullptr: none
  bool unsetZefo;
  int expected;
};

void PrintTo(const FactoryCase& c, std::ostream* os) { *os << c.label; }

class UAlphabFactoryTest : public pemb_test::ZefoFixture,
                           public ::testing::WithParamInterface<FactoryCase> {
 protected:
  // The threadsafe style re-executes the binary for each EXPECT_EXIT, so each child builds its
  // shared instance from the encoding set up just before it.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Exit code: the id when the selected tables agree with it, 1 otherwise.
[[noreturn]] void ExitWithSharedId() {
  const UAlphab* a = UAlphabFactory::getAlphab();
  // tablesSay tells which tables are loaded from how they treat A5, independently of the id the
  // instance reports.
  const int tablesSay = U(a->MajusEnMinus(C(0xA5))) == 0xB9 ? k1250 : k1252;
  // Both ids fit in an 8-bit exit status, and 1 matches neither. _Exit ends the child at once,
  // without running destructors or gtest teardown.
  std::_Exit(a != nullptr && a->getInternalEncoding() == tablesSay ? tablesSay : 1);
}

TEST_P(UAlphabFactoryTest, ConfiguredEncodingSelectsTheSet) {
  const FactoryCase& c = GetParam();
  if (c.file != nullptr) zefo_.setDefaultEncodingFile(c.file);
  // In the NoZefo case the windows-1250 file is written before zefo is unset, which shows the file
  // is ignored once zefo is unset.
  if (c.unsetZefo) zefo_.unset();
  EXPECT_EXIT(ExitWithSharedId(), ::testing::ExitedWithCode(c.expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, UAlphabFactoryTest,
    ::testing::Values(FactoryCase{"NoZefo", "windows-1250\n", true, k1252},
                      FactoryCase{"NoFile", nullptr, false, k1252},
                      FactoryCase{"Windows1250", "windows-1250\n", false, k1250},
                      FactoryCase{"Windows1250Upper", "WINDOWS-1250\n", false, k1250},
                      FactoryCase{"Iso88592", "iso-8859-2\n", false, k1250},
                      FactoryCase{"Iso88592Mixed", "ISO-8859-2\n", false, k1250},
                      FactoryCase{"Windows1252", "windows-1252\n", false, k1252},
                      FactoryCase{"Utf8", "utf-8\n", false, k1252},
                      FactoryCase{"Latin1", "iso-8859-1\n", false, k1252},
                      // An alias of windows-1250 is not one of the two names.
                      FactoryCase{"Cp1250Alias", "cp1250\n", false, k1252}),
    [](const auto& info) { return std::string(info.param.label); });

class UAlphabSharedInstanceTest : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(UAlphabSharedInstanceTest, FirstCallFixesTheChoiceForTheProcess) {
  zefo_.setDefaultEncoding("windows-1250");
  // The lambda runs inside the child and captures this to reach zefo_.
  auto run = [this] {
    UAlphab* first = UAlphabFactory::getAlphab();
    zefo_.setDefaultEncoding("windows-1252");
    // The second call returns the same pointer with the windows-1250 tables even though the
    // default encoding has changed in between.
    UAlphab* second = UAlphabFactory::getAlphab();
    std::_Exit(first != nullptr && first == second && second->getInternalEncoding() == k1250 ? 0
                                                                                             : 1);
  };
  EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "");
}

}  // namespace

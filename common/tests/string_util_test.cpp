/*
 * Exercises the StringUtil helpers with gtest, mostly as table-driven rows that pair an input with
 * the expected result and stream the input into the failure message so a failing row can be found.
 * Two tests go further and compare StringUtil against a reference over thousands of generated
 * inputs. Each generator starts from a fixed seed, so every run checks the same inputs and a
 * failure can be replayed. The file tests create and remove files only inside a TempDir, so they
 * leave nothing behind between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "testsupport/TempDir.h"

namespace {

using xt::StringUtil;

TEST(StringUtilTest, NumbersToText) {
  EXPECT_EQ(StringUtil::itos(-42), "-42");
  // The lowest int is written as -2147483647 - 1 because the literal 2147483648 does not fit in
  // int, so negating it would not give an int value.
  EXPECT_EQ(StringUtil::itos(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(StringUtil::ltos(1234567890123L), "1234567890123");
  EXPECT_EQ(StringUtil::ttos(-5L), "-5");
  // The largest 64-bit unsigned value checks that all twenty digits come out with no sign and no
  // wrap to a negative number.
  EXPECT_EQ(StringUtil::stos(18446744073709551615UL), "18446744073709551615");
  EXPECT_EQ(StringUtil::itows(17), L"17");

  // The expected texts use six significant digits with an exponent form for large values: 1234567
  // rounds to 1.23457e+06, 1e7 becomes 1e+07, and 0.1f prints as 0.1 rather than its full binary
  // value.
  struct {
    float value;
    const char* text;
  } floats[] = {
      {0.5f, "0.5"}, {1e7f, "1e+07"}, {1234567.f, "1.23457e+06"}, {0.1f, "0.1"}, {3.f, "3"}};
  for (const auto& f : floats) EXPECT_EQ(StringUtil::ftos(f.value), f.text);
}

// dtos keeps every digit a double needs and no more: six significant digits
// would turn the timestamp 1704412800 into 1704410000.
TEST(StringUtilTest, DoublesToTextReadBackTheSame) {
  // The last row is the smallest normal double, negated; it needs seventeen significant digits to
  // come back exactly.
  struct {
    double value;
    const char* text;
  } cases[] = {{1234567.891, "1234567.891"},
               {1704412800, "1704412800"},
               {0.5, "0.5"},
               {-2.25, "-2.25"},
               {0.1, "0.1"},
               {0, "0"},
               {1e300, "1e+300"},
               {-2.2250738585072014e-308, "-2.2250738585072014e-308"}};
  for (const auto& c : cases) EXPECT_EQ(StringUtil::dtos(c.value), c.text) << c.text;

  // Any finite bit pattern comes back bit for bit.
  uint64_t state = 88172645463325252ULL;
  for (int i = 0; i < 20000; ++i) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    double value = 0;
    // memcpy moves the raw bits into the double without breaking aliasing rules, as a pointer cast
    // would.
    std::memcpy(&value, &state, sizeof value);
    // NaNs and infinities are skipped; the round-trip claim covers finite values only.
    if (!std::isfinite(value)) continue;
    const std::string text = StringUtil::dtos(value);
    const double back = std::strtod(text.c_str(), nullptr);
    // Bytes are compared instead of using ==, so the check is exact: 0.0 and -0.0 count as
    // different.
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
  }
}

TEST(StringUtilTest, TextToValues) {
  // toInt reads a leading number and stops at the first byte that is not a digit; when nothing at
  // all can be read it returns 0.
  EXPECT_EQ(StringUtil::toInt("42abc"), 42);
  EXPECT_EQ(StringUtil::toInt("abc"), 0);
  EXPECT_EQ(StringUtil::toInt(" -7"), -7);
  EXPECT_EQ(StringUtil::toInt(std::wstring()), 0);
  EXPECT_EQ(StringUtil::toInt(std::wstring(L"15x")), 15);

  // Beyond the range of int the value is clamped, never wrapped.
  struct IntCase {
    const char* text;
    bool parsed;
    int value;  // 99 when not parsed: the value is left alone
  } ints[] = {
      {"2147483647", true, 2147483647},
      {"2147483648", true, 2147483647},
      {"-2147483649", true, -2147483647 - 1},
      {"99999999999999999999", true, 2147483647},
      {"\t+12 3", true, 12},
      {"", false, 99},
      {"-", false, 99},
      {"x1", false, 99},
  };
  // Each row also checks that toInt agrees with parseInt: the clamped value when the text parses,
  // and 0 when it does not.
  for (const IntCase& c : ints) {
    // The value is preset to 99 so that a failed parse can be seen to leave it untouched.
    int value = 99;
    EXPECT_EQ(StringUtil::parseInt(c.text, value), c.parsed) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(StringUtil::toInt(std::string(c.text)), c.parsed ? c.value : 0) << c.text;
  }

  // The rows fit a test on the first character only: "10" counts as true, while the leading blank
  // makes " yes" false and "F" is not accepted.
  for (const char* yes : {"yes", "Y", "true", "T", "1", "10"}) {
    EXPECT_TRUE(StringUtil::isTrue(std::string(yes))) << yes;
  }
  for (const char* no : {"", " yes", "no", "false", "0", "F"}) {
    EXPECT_FALSE(StringUtil::isTrue(std::string(no))) << no;
  }
  EXPECT_TRUE(StringUtil::isTrue(std::wstring(L"yes")));
  EXPECT_FALSE(StringUtil::isTrue(std::wstring()));
}

// parseInt follows strtol's base-10 rules without calling it: checked against
// strtol with the same clamping, on chosen texts and on many made of the
// bytes that matter (blanks, signs, digits, a stop).
TEST(StringUtilTest, ParseIntReadsAsStrtolDoes) {
  // The reference parses with strtol in base 10 and then clamps. Whether long is 32 or 64 bits,
  // strtol saturates at LONG_MIN or LONG_MAX on overflow, so after the clamp the reference gives
  // INT_MIN or INT_MAX either way.
  const auto reference = [](const std::string& text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    // end stays at the start when no digit was read, as with "-", "+-1" or "- 1"; in that case the
    // reference returns false and leaves value at 99.
    if (end == text.c_str()) return false;
    value = static_cast<int>(std::clamp<long>(parsed, INT_MIN, INT_MAX));
    return true;
  };
  // Some entries are split into adjacent literals such as "\xA0" "5" so that the hex escape ends
  // before the digit; written as one literal, the digit would become part of the escape.
  std::vector<std::string> texts = {
      "0",
      "-0",
      "+0",
      "007",
      "12abc",
      " \t\n\v\f\r42",
      "  -",
      "- 1",
      "+-1",
      "--1",
      "++1",
      " + 1",
      "1 2",
      "2147483646",
      "2147483647",
      "2147483648",
      "-2147483647",
      "-2147483648",
      "-2147483649",
      "4294967296",
      "-4294967296",
      "9223372036854775807",
      "9223372036854775808",
      "-9223372036854775809",
      "000000000000000000000000000012",
      "\xA0"
      "5",
      "\xB2",
      "\x85"
      "3",
      "1e3",
      "0x1F",
      "",
      "abc",
  };
  // sizeof counts the trailing NUL, so the sizeof kBytes - 1 below keeps NUL out of the bytes that
  // can be picked.
  const char kBytes[] = " \t+-0123456789x";
  unsigned state = 12345;
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    // Unsigned arithmetic wraps modulo 2^32, so this linear congruential step is well defined.
    // Only the high bits are used because the low bits of such a generator repeat after a short
    // cycle.
    state = state * 1103515245u + 12345u;
    // Lengths run from 0 to 23, so empty texts are covered as well, along with texts long enough
    // to overflow.
    const std::size_t length = (state >> 16) % 24;
    for (std::size_t j = 0; j < length; ++j) {
      state = state * 1103515245u + 12345u;
      text.push_back(kBytes[(state >> 16) % (sizeof kBytes - 1)]);
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    int expected = 99;
    const bool expectedParsed = reference(text, expected);
    int value = 99;
    EXPECT_EQ(StringUtil::parseInt(text.c_str(), value), expectedParsed) << '"' << text << '"';
    EXPECT_EQ(value, expected) << '"' << text << '"';
    EXPECT_EQ(StringUtil::toInt(text), expectedParsed ? expected : 0) << '"' << text << '"';
  }
}

TEST(StringUtilTest, CaseMapsAsciiOnlyAndAcceptsHighBytes) {
  // Only ASCII letters change; the bytes \xC9, \xFF and \xE9 pass through as they are.
  EXPECT_EQ(StringUtil::tolower(std::string("AbC-\xC9\xFF")), "abc-\xC9\xFF");
  EXPECT_EQ(StringUtil::toupper(std::string("aBc\xE9")), "ABC\xE9");
  // The overloads that take a std::string reference change it in place rather than returning a
  // copy.
  std::string inPlace = "Shift_JIS";
  StringUtil::tolower(inPlace);
  EXPECT_EQ(inPlace, "shift_jis");
  StringUtil::toupper(inPlace);
  EXPECT_EQ(inPlace, "SHIFT_JIS");
}

TEST(StringUtilTest, AsciiTestsAndComparisons) {
  EXPECT_TRUE(StringUtil::isDigit('0'));
  EXPECT_TRUE(StringUtil::isDigit('9'));
  // '/' and ':' are the neighbours of '0' and '9'. The char is printed as an int so that NUL and
  // the high byte stay readable in a failure message.
  for (char c : {'/', ':', 'a', ' ', '\xB2', '\0'}) EXPECT_FALSE(StringUtil::isDigit(c)) << int(c);

  struct {
    const char* text;
    const char* prefix;
    bool starts;
    bool startsIgnoringCase;
  } prefixes[] = {{"-lang=3", "-lang=", true, true},
                  {"-lan", "-lang=", false, false},
                  {"abc", "", true, true},
                  {"", "a", false, false},
                  {"Set1", "set", false, true},
                  {"AUTODETECT", "auto", false, true},
                  {"\xC9t\xE9", "\xE9T", false, false}};
  for (const auto& c : prefixes) {
    EXPECT_EQ(StringUtil::startsWith(c.text, c.prefix), c.starts) << c.text << " / " << c.prefix;
    EXPECT_EQ(StringUtil::startsWithIgnoringCase(c.text, c.prefix), c.startsIgnoringCase)
        << c.text << " / " << c.prefix;
  }

  struct {
    std::string a;
    std::string b;
    bool equal;
  } pairs[] = {{"Shift_JIS", "shift_jis", true},
               {"UTF-8", "utf-8", true},
               {"", "", true},
               {"utf-8", "utf-8 ", false},
               {"\xC9t\xE9", "\xE9T\xE9", false},  // only ASCII letters fold
               {"@[`{", "`{@[", false},            // neighbours of the letter ranges
               {std::string("a\0b", 3), std::string("A\0B", 3), true},
               {std::string("a\0b", 3), "a", false}};
  // Both argument orders are checked, so a length or case difference is caught in either
  // direction, including the embedded-NUL row whose strings are built with an explicit length of
  // 3.
  for (const auto& c : pairs) {
    EXPECT_EQ(StringUtil::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    EXPECT_EQ(StringUtil::equalsIgnoringCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
  }
}

// trim removes any character of the set from the ends, not the set as a sequence: a text made only
// of set characters becomes empty, and an empty set leaves the text unchanged.
TEST(StringUtilTest, Trimming) {
  struct {
    const char* text;
    const char* set;
    const char* both;
    const char* left;
    const char* right;
  } cases[] = {
      {"  ab c \t", " \t", "ab c", "ab c \t", "  ab c"},
      {"xxxx", "x", "", "", ""},
      {"", " ", "", "", ""},
      {" a ", "", " a ", " a ", " a "},
  };
  for (const auto& c : cases) {
    // trim is called with a plain C string, while trim_left and trim_right are given std::string.
    EXPECT_EQ(StringUtil::trim(c.text, c.set), c.both) << "[" << c.text << "]";
    EXPECT_EQ(StringUtil::trim_left(std::string(c.text), c.set), c.left);
    EXPECT_EQ(StringUtil::trim_right(std::string(c.text), c.set), c.right);
  }
  EXPECT_EQ(StringUtil::trim_left(std::wstring(L"  w "), std::wstring(L" ")), L"w ");
  EXPECT_EQ(StringUtil::trim_right(std::wstring(L"  w "), std::wstring(L" ")), L"  w");
}

TEST(StringUtilTest, FindAndReplaceNeverSearchesInsertedText) {
  std::string text = "a_b__c";
  // Scanning resumes after each inserted replacement. So in "a_b__c" each of the three underscores
  // is doubled once, giving "a__b____c", instead of the new text being found and replaced again
  // without end.
  StringUtil::findandreplace(text, "_", "__");
  EXPECT_EQ(text, "a__b____c");
  text = "aaa";
  StringUtil::findandreplace(text, "a", "");
  EXPECT_EQ(text, "");
  text = "abcabc";
  StringUtil::findandreplace(text, "bc", "x");
  EXPECT_EQ(text, "axax");
  text = "unchanged";
  StringUtil::findandreplace(text, "", "x");  // an empty pattern is refused, not looped on
  EXPECT_EQ(text, "unchanged");
}

// tokenize appends to the vector it is given; the "kept" entry shows that earlier contents stay in
// front of the new pieces.
TEST(StringUtilTest, TokenizeSkipsEmptyPieces) {
  // Delimiters form a set of single characters, and a run of them produces no empty piece. With an
  // empty set, the whole text comes back as one piece.
  struct {
    const char* text;
    const char* delimiters;
    std::vector<std::string> pieces;
  } cases[] = {
      {";a;;b c;", "; ", {"a", "b", "c"}},
      {"", ";", {}},
      {";;;", ";", {}},
      {"whole text", "", {"whole text"}},
      {"a\tb", "\t", {"a", "b"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tokens = {"kept"};
    StringUtil::tokenize(c.text, tokens, c.delimiters);
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    EXPECT_EQ(tokens, expected) << "[" << c.text << "]";
  }
}

TEST(StringUtilTest, WideAndNarrowText) {
  EXPECT_EQ(StringUtil::to_wstring(std::string("abc")), L"abc");
  EXPECT_EQ(StringUtil::to_wstring(std::string()), L"");
  EXPECT_EQ(StringUtil::to_string(std::wstring(L"abc")), "abc");
  EXPECT_EQ(StringUtil::to_string(std::wstring()), "");
  // The expectation shows that a wide character outside the narrow range comes out as '@'.
  EXPECT_EQ(StringUtil::to_string(std::wstring(L"a\u65E5b")), "a@b");

  const char16_t utf16[] = u"Parse error";
  EXPECT_EQ(StringUtil::to_string(utf16), "Parse error");
  // 0x141 comes back as 0x41 in both the wide and the narrow result, so only the low byte of each
  // unit is kept. The last element is 0 so that the reading stops there.
  const unsigned short units[] = {'h', 'i', 0x141, 0};
  EXPECT_EQ(StringUtil::to_wstring(units), std::wstring(L"hi") + wchar_t(0x41));
  EXPECT_EQ(StringUtil::to_string(units), "hiA");
  EXPECT_EQ(StringUtil::to_wstring(utf16), L"");

  std::wstring out = L"same";
  EXPECT_EQ(StringUtil::cpToWchr("x", out, 1252), 0);
  EXPECT_EQ(out, L"same");
  std::string narrow = "same";
  EXPECT_EQ(StringUtil::wchrToCP(L"x", narrow, 1252), 0);
  EXPECT_EQ(narrow, "same");
}

// readFileToString returns -1 for a missing path and for a directory, and in both cases leaves
// content as it was.
TEST(StringUtilTest, Files) {
  pemb_test::TempDir dir;
  std::string content = "unchanged";
  EXPECT_EQ(StringUtil::readFileToString(dir.file("missing"), content), -1);
  EXPECT_EQ(content, "unchanged");
  EXPECT_EQ(StringUtil::readFileToString(dir.path(), content), -1);
  EXPECT_EQ(content, "unchanged");

  EXPECT_EQ(StringUtil::readFileToString(dir.writeFile("empty", ""), content), 0);
  EXPECT_EQ(content, "");

  const std::string withNul("head\0tail", 9);
  // The return value is the file size, 9 here, while content ends at the NUL. Callers must not
  // take content.size() as the length of the file.
  EXPECT_EQ(StringUtil::readFileToString(dir.writeFile("nul", withNul), content), 9);
  EXPECT_EQ(content, "head");

  const std::string path = dir.writeFile("a.txt", "x");
  // existFile, renameFile and deleteFile return 0 on success and -1 otherwise. The second delete
  // fails because b.txt is already gone.
  EXPECT_EQ(StringUtil::existFile(path), 0);
  EXPECT_EQ(StringUtil::renameFile(path, dir.file("b.txt")), 0);
  EXPECT_EQ(StringUtil::existFile(path), -1);
  EXPECT_EQ(StringUtil::deleteFile(dir.file("b.txt")), 0);
  EXPECT_EQ(StringUtil::deleteFile(dir.file("b.txt")), -1);

  std::wstring wide = L"keep";
  EXPECT_EQ(StringUtil::readFileToWString(L"x", wide), 0);
  EXPECT_EQ(wide, L"keep");
}

TEST(StringUtilTest, XorWithRepeatingKey) {
  const std::string text = "plain text";
  // Byte i is XORed with key[i % 3]: once[3] uses 'k' again because 3 % 3 is 0.
  const std::string once = StringUtil::encryptDecryptString(text, "k3y");
  EXPECT_NE(once, text);
  EXPECT_EQ(once[0], static_cast<char>('p' ^ 'k'));
  EXPECT_EQ(once[3], static_cast<char>('i' ^ 'k'));
  // XOR is its own inverse, so applying the same key twice restores the text. An empty key returns
  // the text unchanged.
  EXPECT_EQ(StringUtil::encryptDecryptString(once, "k3y"), text);
  EXPECT_EQ(StringUtil::encryptDecryptString(text, ""), text);

  // Lengths are held in 16 bits: bytes past 65536 are left alone.
  const std::string longText(65536 + 3, 'a');
  const std::string longOut = StringUtil::encryptDecryptString(longText, "b");
  EXPECT_EQ(longOut.substr(65536), "aaa");
  // The first byte is still XORed, which shows that only the part past 65536 bytes is skipped.
  EXPECT_EQ(longOut[0], static_cast<char>('a' ^ 'b'));
}

}  // namespace

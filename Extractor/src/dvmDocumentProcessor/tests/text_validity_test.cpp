/*
 * Tests TextControler's static checks, each of which returns 0 for an accepted text or a numeric
 * verdict. UControlTextValidity is checked directly and through the overload that asks for the
 * German-filtering setting only when it needs it. UControlUnauthorizedSequenceOfCharacters is
 * compared with a brute-force window count on random texts. UControlGerman gets its own rows.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"
#include "testsupport/CodePage.h"

namespace {

using PEMB::TextControler;
using pemb_test::ToCodePage;

TEST(TextValidityTest, Checks) {
  struct Case {
    const char* name;
    std::string text;
    int minChars;
    int germanFiltering;
    int expected;
  };
  const std::string e9 = "\xE9";
  // "ab " followed by sixteen 0xE9 bytes, so the window starting at the first of them holds 16
  // high bytes out of 19.
  std::string sixteenInNineteen = "ab ";
  for (int i = 0; i < 16; ++i) sixteenInNineteen += e9;
  std::string fifteenInNineteen = "ab ";
  // The x's fall at i = 2, 7, 12 and 17, leaving 15 high bytes among the 19, one short of the
  // rejecting count.
  for (int i = 0; i < 19; ++i) fifteenInNineteen += (i % 5 == 2) ? 'x' : '\xE9';  // 15 of 19
  std::string spreadOut;
  // High and low bytes alternate, so any window of 19 holds at most 10 high bytes.
  for (int i = 0; i < 40; ++i) spreadOut += (i % 2 == 0) ? e9 : std::string("a");
  // Being too short is checked first and wins over every other verdict. Only bytes from 0xC1 up
  // count toward a run. The 254 and the 210/211/212 rows, and the German-word check, act only when
  // germanFiltering is exactly 1.
  const Case cases[] = {
      {"empty text, minimum 1", "", 1, 0, 1199},
      {"empty text, minimum 0", "", 0, 0, 0},
      {"exactly the minimum", "abcde", 5, 0, 0},
      {"one byte short", "abcd", 5, 0, 1199},
      {"sixteen high bytes in a row", "short words " + sixteenInNineteen + " end", 1, 0, 1204},
      {"fifteen in a window of nineteen", fifteenInNineteen + " end", 1, 0, 0},
      {"high bytes spread out", spreadOut, 1, 0, 0},
      {"sixteen at the very end", std::string(16, '\xC1'), 1, 0, 1204},
      {"bytes below 0xC1 do not count", std::string(30, '\xC0'), 1, 0, 0},
      {"210 and 211 without 212", "a\xD2 b\xD3", 1, 1, 0},
      {"210, 211 and 212", "a\xD2 b\xD3 c\xD4", 1, 1, 1195},
      {"a single 254", "a\xFE", 1, 1, 1195},
      {"254 without German filtering", "a\xFE", 1, 0, 0},
      {"German text", ToCodePage("Häuser und Hütten, das Dorf"), 1, 1, 1193},
      {"German filtering other than 1", ToCodePage("Häuser und Hütten, das Dorf"), 1, 2, 0},
      {"only ' und '", ToCodePage("Häuser und Hütten"), 1, 1, 0},
      {"German words without the letters", "Haus und Hof, das Dorf, zu Hause", 1, 1, 0},
      {"one letter only", ToCodePage("Häuser und das Haus"), 1, 1, 0},
      {"too short wins over the rest", "\xFE", 5, 1, 1199},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              TextControler::UControlTextValidity(c.text, c.minChars, c.germanFiltering))
        << c.name;
    // The same verdict when the setting is asked for, and it is asked for at
    // most once, never for a text without high bytes.
    int asked = 0;
    // The callback overload takes a pointer and a length, and asks for the setting lazily through
    // the lambda.
    EXPECT_EQ(c.expected,
              TextControler::UControlTextValidity(c.text.data(), c.text.size(), c.minChars,
                                                  [&] {
                                                    ++asked;
                                                    return c.germanFiltering;
                                                  }))
        << c.name << " (setting asked for)";
    bool high = false;
    // The same 0xC1 threshold the checks use. A text without such a byte must never call the
    // lambda.
    for (unsigned char b : c.text) high = high || b >= 0xC1;
    EXPECT_LE(asked, high ? 1 : 0) << c.name;
  }
}

// The window test against its plain definition, on texts of every density
// of high bytes: a window of 19 bytes starting at a byte from 0xC1 up that
// holds 16 or more such bytes.
TEST(TextValidityTest, UnauthorizedSequenceAgreesWithItsDefinition) {
  // The definition in plain form: a high byte, followed within 19 bytes counting itself by 16 or
  // more high bytes, gives 1204.
  auto plain = [](const std::string& text) {
    auto high = [](char c) { return static_cast<unsigned char>(c) >= 0xC1; };
    for (size_t i = 0; i < text.size(); ++i) {
      if (!high(text[i])) continue;
      int count = 0;
      for (size_t k = i; k < text.size() && k < i + 19; ++k) count += high(text[k]);
      if (count >= 16) return 1204;
    }
    return 0;
  };
  // A fixed seed keeps every run on the same 3000 texts.
  std::mt19937 random(45);
  // The first five entries are below 0xC1 and the last three are at 0xC1 or above, with 0xC0 and
  // 0xC1 placed right at the boundary.
  const char bytes[] = {'a', ' ', '\x7F', '\x80', '\xC0', '\xC1', '\xE9', '\xFF'};
  int rejected = 0;
  for (int round = 0; round < 3000; ++round) {
    // The high-byte share cycles through 0 to 100 percent, and each text is 0 to 79 bytes long.
    const int highShare = round % 101;  // percent of high bytes
    std::string text(random() % 80, 'a');
    for (char& c : text) {
      c = static_cast<int>(random() % 100) < highShare ? bytes[5 + random() % 3]
                                                       : bytes[random() % 5];
    }
    const int expected = plain(text);
    rejected += expected != 0;
    ASSERT_EQ(expected, TextControler::UControlUnauthorizedSequenceOfCharacters(text))
        << "round " << round << ", " << text.size() << " bytes";
  }
  // These bounds make sure the comparison is exercised on both accepted and rejected texts.
  EXPECT_GT(rejected, 100) << "the texts reach both verdicts";
  EXPECT_LT(rejected, 2900) << "the texts reach both verdicts";
}

TEST(TextValidityTest, GermanWords) {
  struct Case {
    const char* text;
    int expected;
  };
  // The words count only in lowercase and with a blank on each side. One such word gives 0, while
  // two give 1193.
  const Case cases[] = {
      {"a zu b und c", 1193}, {" das  und ", 1193},
      {"und das Haus", 0},  // a word at the very start has no blank before it
      {"a Zu b Und c", 0},    {"a zu b", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, TextControler::UControlGerman(c.text)) << c.text;
}

}  // namespace

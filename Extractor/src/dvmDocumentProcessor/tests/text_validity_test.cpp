#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmDocumentProcessor/textControler.h"
#include "testsupport/CodePage.h"

namespace {

using PEMB::TextControler;

std::string Cp1252(const std::string& utf8) { return pemb_test::ToCodePage(utf8, "windows-1252"); }

TEST(TextValidityTest, Checks) {
  struct Case {
    const char* name;
    std::string text;
    int minChars;
    int germanFiltering;
    int expected;
  };
  const std::string e9 = "\xE9";
  std::string sixteenInNineteen = "ab ";
  for (int i = 0; i < 16; ++i) sixteenInNineteen += e9;
  std::string fifteenInNineteen = "ab ";
  for (int i = 0; i < 19; ++i) fifteenInNineteen += (i % 5 == 2) ? 'x' : '\xE9';  // 15 of 19
  std::string spreadOut;
  for (int i = 0; i < 40; ++i) spreadOut += (i % 2 == 0) ? e9 : std::string("a");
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
      {"German text", Cp1252("Häuser und Hütten, das Dorf"), 1, 1, 1193},
      {"German filtering other than 1", Cp1252("Häuser und Hütten, das Dorf"), 1, 2, 0},
      {"only ' und '", Cp1252("Häuser und Hütten"), 1, 1, 0},
      {"German words without the letters", "Haus und Hof, das Dorf, zu Hause", 1, 1, 0},
      {"one letter only", Cp1252("Häuser und das Haus"), 1, 1, 0},
      {"too short wins over the rest", "\xFE", 5, 1, 1199},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected,
              TextControler::UControlTextValidity(c.text, c.minChars, c.germanFiltering))
        << c.name;
  }
}

TEST(TextValidityTest, GermanWords) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"a zu b und c", 1193}, {" das  und ", 1193},
      {"und das Haus", 0},  // a word at the very start has no blank before it
      {"a Zu b Und c", 0},    {"a zu b", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.expected, TextControler::UControlGerman(c.text)) << c.text;
}

}  // namespace

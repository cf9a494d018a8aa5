// The delimiter over a windows-1250 installation: its own executable, since
// the process keeps the first code page's character classes.
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "common/UAlphab.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace {

class TokenDelimiterCp1250Test : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override {
    zefo_.setDefaultEncoding("windows-1250");
    ASSERT_EQ(UAlphabFactory::getAlphab()->getInternalEncoding(), UAlphab::kWindows1250);
  }
};

TEST_F(TokenDelimiterCp1250Test, LettersOfTheCodePage) {
  struct Case {
    const char* name;
    std::string text;
    size_t position;
    unsigned verdict;
  };
  const Case cases[] = {
      // Bytes that are punctuation in windows-1252 are letters here.
      {"S caron", pemb_test::ToCodePage("aŠ", "windows-1250"), 1, 4},
      {"z acute", pemb_test::ToCodePage("aź", "windows-1250"), 1, 4},
      // Neighbours are classed by this code page's letters.
      {"dot before A ogonek", pemb_test::ToCodePage("a.Ą", "windows-1250"), 1, 4},
      {"comma between letters", pemb_test::ToCodePage("ś,ź", "windows-1250"), 1, 4},
      {"elision needs an alphanumeric next", pemb_test::ToCodePage("l'ł", "windows-1250"), 1, 1},
  };
  for (const Case& c : cases) {
    PEMB::TokenDelimiter delimiter(1, "", nullptr, nullptr);
    EXPECT_EQ(
        delimiter.isDelimiter(c.text.begin(), c.text.begin() + c.position, c.text.end(), true),
        c.verdict)
        << c.name;
  }
}

}  // namespace

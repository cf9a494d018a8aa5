// Accent-poor forms with the windows-1250 alphabet (its own process: the
// alphabet is chosen once).
#include <gtest/gtest.h>

#include "Extractor/src/normalisation/tests/normalisation_test_util.h"
#include "common/UAlphab.h"
#include "testsupport/ZefoFixture.h"

namespace {

class Topoor1250Test : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override { zefo_.setDefaultEncoding("windows-1250"); }
};

TEST_F(Topoor1250Test, AccentedLettersBecomeSmallBaseLetters) {
  // Fails at once if the process alphabet is not windows-1250, since every expectation below
  // depends on that table.
  ASSERT_EQ(UAlphabFactory::getAlphab()->getInternalEncoding(), UAlphab::kWindows1250);
  // In this alphabet accented capitals become small base letters. With language 4, ü and ß are
  // first turned into u and ss. Signs without a base letter stay, and so does ß outside German.
  pemb_test::ExpectTopoor("windows-1250",
                          {
                              {"Czech", 2, "Šťávu Žluťoučký kůň", "stavu zlutoucky kun"},
                              {"Polish", 2, "Łódź Źdźbło Ąę Ść", "lodz zdzblo ae sc"},
                              {"Slovak and Hungarian", 2, "Ĺ ľ Ŕ ŕ Ő ű Ďď", "l l r r o u dd"},
                              {"Romanian", 2, "Şţ ş Ţ", "st s t"},
                              {"capitals", 2, "ÁÉÍÓÚÝŇČ", "aeiouync"},
                              {"German pre-pass then the table", 4, "Grüße Öl", "Grusse ol"},
                              {"no base letter", 2, "ß × ÷ ˙ ¤", "ß × ÷ ˙ ¤"},
                              {"ASCII stays", 2, "Ab-1", "Ab-1"},
                          });
}

}  // namespace

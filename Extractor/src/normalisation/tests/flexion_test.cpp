// The inflection generator: language dispatch, minimum length and the emit
// operations.
#include "Extractor/src/normalisation/Flexion.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using PEMB::Flexion;
using pemb_test::Inflect;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Tests flexGenerate and the Flexion emit helpers directly: language codes with no rules, how the
// inflection setting becomes a minimum term length, and how RemplirVect and U_push_back build
// results, joining words, skipping empty ones and storing each string once.
class FlexGenerateTest : public pemb_test::FlexionTest {};

TEST_F(FlexGenerateTest, LanguagesWithoutRulesPrintTheNoticeAndClearTheForms) {
  // Codes with no rules, negative and far out of range included, are cast into eLang and must
  // return 0, empty a vector that held forms and print the notice with the numeric code.
  for (int language : {0, 3, 7, 9, 11, 12, 13, -1, 1000}) {
    std::vector<std::string> forms{"old", "forms"};
    testing::internal::CaptureStdout();
    const long count =
        PEMB::flexGenerate(static_cast<PEMB::eLang>(language), "credit card", forms, 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count, 0) << language;
    EXPECT_THAT(forms, IsEmpty()) << language;
    EXPECT_EQ(out,
              "\n  ==> Flexion for language=" + std::to_string(language) + " not defined <== \n");
  }
}

// Settings 1 and 3 both reject the two-byte "ox" and accept the three-byte "car", setting 2
// accepts "ox", setting 5 rejects the four-byte "cars", and setting 0 lets the one-byte "y"
// through.
TEST_F(FlexGenerateTest, SettingGivesTheMinimumLength) {
  struct Case {
    const char* name;
    const char* term;
    int inflection;
    std::vector<std::string> forms;
  } cases[] = {
      {"1 is 3 bytes", "ox", 1, {}},
      {"3 bytes", "ox", 3, {}},
      {"2 bytes", "ox", 2, {"ox", "oxes"}},
      {"1 reaches three bytes", "car", 1, {"car", "cars"}},
      {"3 reaches three bytes", "car", 3, {"car", "cars"}},
      {"5 refuses four bytes", "cars", 5, {}},
      // Widened with its sign: no term is that long.
      {"negative", "cars", -1, {}},
      {"most negative", "cars", -2147483647 - 1, {}},
      {"0 inflects everything", "y", 0, {"y", "ies"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Inflect(PEMB::LANG_ENGLISH, c.term, c.inflection), c.forms) << c.name;
  }
  // The German path applies the same length rule, giving nothing for a negative setting.
  EXPECT_THAT(Inflect(PEMB::LANG_GERMAN, "Rot", -1), IsEmpty());
}

// Both RemplirVect calls drop the empty words and join the rest with one space, and the second
// "credit card" is not stored again; "credit  card" with two spaces is a distinct string, and an
// all-empty vector stores the empty string once. The input vector comes back unchanged.
TEST_F(FlexGenerateTest, EmitJoinsNonEmptyWordsOnceEach) {
  Flexion f(PEMB::LANG_ENGLISH, 1);
  std::vector<std::string> words{"", "credit", "", "card", ""};
  f.RemplirVect(words);
  f.RemplirVect(words);
  f.U_push_back("credit card");
  f.U_push_back("credit  card");
  std::vector<std::string> none{"", ""};
  f.RemplirVect(none);
  f.RemplirVect(none);
  EXPECT_THAT(f.results, ElementsAre("credit card", "credit  card", ""));
  EXPECT_THAT(words, ElementsAre("", "credit", "", "card", ""));
}

// French joins a word ending in an apostrophe to the next one without a space; English keeps the
// space.
TEST_F(FlexGenerateTest, FrenchEmitJoinsTheApostrophe) {
  std::vector<std::string> words{"l'", "avion", "d'", "or"};
  Flexion french(PEMB::LANG_FRENCH, 1);
  french.RemplirVect(words);
  Flexion english(PEMB::LANG_ENGLISH, 1);
  english.RemplirVect(words);
  EXPECT_THAT(french.results, ElementsAre("l'avion d'or"));
  EXPECT_THAT(english.results, ElementsAre("l' avion d' or"));
}

// With a position, RemplirVect emits the words with that position replaced by each substitute in
// turn, an empty substitute dropping the word: "B" gives "A B" and the empty second gives "A".
// Positions 2 and -1 lie outside the two-word vector and add nothing.
TEST_F(FlexGenerateTest, EmitWithSubstitutes) {
  struct Case {
    const char* name;
    const char* third;
    const char* fourth;
    std::vector<std::string> results;
  } cases[] = {
      {"all four", "du", "des", {"A B", "A", "A du", "A des"}},
      {"empty third stops there", "", "des", {"A B", "A"}},
      {"empty fourth", "du", "", {"A B", "A", "A du"}},
  };
  for (const Case& c : cases) {
    Flexion f(PEMB::LANG_FRENCH, 1);
    std::vector<std::string> words{"A", "x"};
    f.RemplirVect(words, 1, "B", "", c.third, c.fourth);
    EXPECT_EQ(f.results, c.results) << c.name;
    EXPECT_THAT(words, ElementsAre("A", "x")) << c.name;
  }
  Flexion f(PEMB::LANG_FRENCH, 1);
  std::vector<std::string> words{"A", "x"};
  f.RemplirVect(words, 1, words[0], words[1], "", "");
  f.RemplirVect(words, 2, "never", "used", "", "");
  f.RemplirVect(words, -1, "never", "used", "", "");
  EXPECT_THAT(f.results, ElementsAre("A A", "A x"));
  EXPECT_THAT(words, ElementsAre("A", "x"));
}

}  // namespace

// Portuguese inflection: word forms of one word, number variants of terms of
// two to four words.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::Cp1252;
using pemb_test::ExpectForms;
using pemb_test::ToCodePage;
namespace tables = PEMB::inflection_tables;

// Pins the Portuguese word-form and number tables, checks PlurielSingulierPortugais on single
// words and runs terms of one to five words through ExpectForms. The number table is used in both
// directions, so the same call turns a singular into its plural and a plural into its singular, in
// place.
class PortugueseFlexionTest : public pemb_test::FlexionTest {};

TEST_F(PortugueseFlexionTest, TablesHoldTheirEntries) {
  const auto& forms = tables::portugueseWordForms();
  ASSERT_EQ(forms.size(), 13u);
  EXPECT_EQ(forms[0].ending, "ao");
  EXPECT_EQ(forms[0].replacements, Cp1252({"ão", "ões"}));
  EXPECT_EQ(forms[12].replacements, Cp1252({"os", "a", "as"}));

  // Entries 9 and 10 pair "ão" and "ões" both ways, which lets "nação" and "nações" switch into
  // each other below.
  ASSERT_EQ(std::size(tables::kPortugueseNumber), 14u);
  EXPECT_EQ(tables::kPortugueseNumber[9].from, ToCodePage("ão"));
  EXPECT_EQ(tables::kPortugueseNumber[10].from, ToCodePage("ões"));
  EXPECT_EQ(tables::kPortugueseNumber[10].to, ToCodePage("ão"));
  EXPECT_STREQ(tables::kPortugueseNumber[13].from, "s");
}

TEST_F(PortugueseFlexionTest, NumberSwitch) {
  struct Case {
    const char* word;
    bool result;
    const char* after;
  } cases[] = {
      {"livros", true, "livro"},   {"livro", true, "livros"}, {"animal", true, "animais"},
      {"animais", true, "animal"}, {"homens", true, "homem"}, {"homem", true, "homens"},
      {"meses", true, "mes"},      {"nação", true, "nações"}, {"nações", true, "nação"},
      {"xxxx", false, "xxxx"},     {"", false, ""},
  };
  // A word no entry matches, such as "xxxx" or the empty string, returns false and is left as it
  // was.
  for (const Case& c : cases) {
    std::string word = ToCodePage(c.word);
    EXPECT_EQ(PEMB::PlurielSingulierPortugais(word), c.result) << c.word;
    EXPECT_EQ(word, ToCodePage(c.after)) << c.word;
  }
}

// One word takes word forms, not a number switch, so "animais" gives "animaises". Where the first
// word does not switch, as in "xxxx casa", only the rest changes; in "bolsa de valores" the
// complement stays, while with "do" both nouns vary and "dos" appears. A five-word term gives only
// itself and the two-byte "pa" gives nothing.
TEST_F(PortugueseFlexionTest, Terms) {
  ExpectForms(PEMB::LANG_PORTUGUESE,
              {
                  {"coracao", 1, {"coracao", "coracão", "coracões"}},
                  {"animal", 1, {"animal", "animais"}},
                  {"homem", 1, {"homem", "homens"}},
                  {"flor", 1, {"flor", "flores"}},
                  {"luz", 1, {"luz", "luzes"}},
                  {"pai", 1, {"pai", "pais"}},
                  {"livro", 1, {"livro", "livros", "livra", "livras"}},
                  {"animais", 1, {"animais", "animaises"}},
                  {"computador pessoal", 1, {"computador pessoal", "computadores pessoais"}},
                  {"xxxx casa", 1, {"xxxx casa", "xxxx casas"}},
                  {"bolsa de valores", 1, {"bolsa de valores", "bolsas de valores"}},
                  {"casa do povo",
                   1,
                   {"casa do povo", "casas do povo", "casas dos povos", "casa dos povos"}},
                  {"vinho tinto seco", 1, {"vinho tinto seco", "vinhos tintos secos"}},
                  {"banco de dados central",
                   1,
                   {"banco de dados central", "bancos de dados central", "bancos de dado centrais",
                    "banco de dado centrais"}},
                  {"sistema operativo muito bom",
                   1,
                   {"sistema operativo muito bom", "sistemas operativos muitos bons"}},
                  {"um dois tres quatro cinco", 1, {"um dois tres quatro cinco"}},
                  {"   ", 1, {""}},
                  {"pa", 1, {}},
              });
}

}  // namespace

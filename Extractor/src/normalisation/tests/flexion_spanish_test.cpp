// Spanish inflection: word forms of one word and number variants of terms of
// two to four words.
#include <gtest/gtest.h>

#include <iterator>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::Cp1252;
using pemb_test::ExpectForms;
using pemb_test::ToCodePage;
namespace tables = PEMB::inflection_tables;

// Pins the Spanish word-form and number tables and runs single words and phrases of two to five
// words through ExpectForms, each with the forms expected of it.
class SpanishFlexionTest : public pemb_test::FlexionTest {};

TEST_F(SpanishFlexionTest, TablesHoldTheirEntries) {
  const auto& forms = tables::spanishWordForms();
  ASSERT_EQ(forms.size(), 14u);
  EXPECT_EQ(forms[0].ending, "ar");
  EXPECT_EQ(forms[5].ending, ToCodePage("és"));
  EXPECT_EQ(forms[5].replacements, Cp1252({"eses", "esa", "esas"}));
  EXPECT_EQ(forms[9].replacements, Cp1252({"ís", "íes"}));
  EXPECT_EQ(forms[13].replacements, Cp1252({"ps", "pes"}));

  // Entry 2 turns "ones" back into "ón", and the last entry maps "s" to the empty string.
  ASSERT_EQ(std::size(tables::kSpanishNumber), 11u);
  EXPECT_EQ(tables::kSpanishNumber[2].from, ToCodePage("ones"));
  EXPECT_EQ(tables::kSpanishNumber[2].to, ToCodePage("ón"));
  EXPECT_STREQ(tables::kSpanishNumber[8].from, "des");
  EXPECT_STREQ(tables::kSpanishNumber[10].from, "s");
  EXPECT_STREQ(tables::kSpanishNumber[10].to, "");
}

// Two-byte words fall below the length setting 1 requires, so "Es" gives nothing while "ar" at
// setting 2 gives "ares"; spaces around a word are trimmed before it is inflected.
TEST_F(SpanishFlexionTest, OneWord) {
  ExpectForms(PEMB::LANG_SPANISH,
              {
                  {"profesor", 1, {"profesor", "profesores", "profesora", "profesoras"}},
                  {"camión", 1, {"camión", "camiones"}},
                  {"casa", 1, {"casa", "casas"}},
                  {"rubí", 1, {"rubí", "rubís", "rubíes"}},
                  {"lápiz", 1, {"lápiz", "lápices"}},
                  {"inglés", 1, {"inglés", "ingleses", "inglesa", "inglesas"}},
                  {"ar", 2, {"ar", "ares"}},
                  {"  casa ", 1, {"casa", "casas"}},
                  {"Es", 1, {}},
              });
}

TEST_F(SpanishFlexionTest, Phrases) {
  // In three-word phrases "de" and "a" change only the head, "del" adds forms with "de los" and
  // both nouns plural, and "con" gives all four combinations. A first word that does not switch,
  // such as "xxxx", leaves only the rest to vary; blank input gives one empty form but the empty
  // string gives none.
  ExpectForms(
      PEMB::LANG_SPANISH,
      {
          {"tarjeta de crédito", 1, {"tarjeta de crédito", "tarjetas de crédito"}},
          {"olla a presión", 1, {"olla a presión", "ollas a presión"}},
          {"casa del pueblo",
           1,
           {"casa del pueblo", "casas del pueblo", "casas de los pueblos", "casa de los pueblos"}},
          {"casa del té", 1, {"casa del té", "casas del té"}},
          {"café con leche",
           1,
           {"café con leche", "café con leches", "cafés con leches", "cafés con leche"}},
          {"xxxx con leche", 1, {"xxxx con leche", "xxxx con leches"}},
          {"agua mineral natural", 1, {"agua mineral natural", "aguas minerales naturales"}},
          {"línea de la costa",
           1,
           {"línea de la costa", "líneas de la costa", "líneas de las costas",
            "línea de las costas"}},
          {"banco de datos central", 1, {"banco de datos central", "bancos de dato centrales"}},
          {"disco duro", 1, {"disco duro", "discos duros"}},
          {"xxxx casa", 1, {"xxxx casa", "xxxx casas"}},
          {"ab cd", 1, {"ab cd"}},
          {"uno dos tres cuatro cinco", 1, {"uno dos tres cuatro cinco"}},
          {"   ", 1, {""}},
          {"", 1, {}},
      });
}

}  // namespace

// Dutch inflection: one word through the ordered rules, then the ending
// table. Forms are appended, so some repeat.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::Cp1252;
using pemb_test::ExpectForms;
using pemb_test::ToCodePage;
namespace tables = PEMB::inflection_tables;

// Fixture for the Dutch cases; it adds nothing to pemb_test::FlexionTest.
class DutchFlexionTest : public pemb_test::FlexionTest {};

// Pins the transcribed tables: letter counts and full strings of consonant sets, sizes and chosen
// entries of the irregular lists, and rows of the ending table by index. A dropped, added or
// reordered entry therefore fails here. Accented entries are compared after conversion to the code
// page, as the tables hold them.
TEST_F(DutchFlexionTest, TablesHoldTheirEntries) {
  EXPECT_EQ(std::strlen(tables::kDutchConsonants1), 19u);
  EXPECT_EQ(std::strlen(tables::kDutchConsonants2), 16u);
  EXPECT_EQ(std::strlen(tables::kDutchConsonants3), 16u);
  EXPECT_EQ(std::strlen(tables::kDutchConsonants4), 18u);
  EXPECT_STREQ(tables::kDutchConsonants1, "chptkbdgfsvzlrmnjwx");
  EXPECT_STREQ(tables::kDutchConsonants4, "cptkbdgfvzslmnjwxh");

  ASSERT_EQ(std::size(tables::kDutchLeftAlone), 3u);
  EXPECT_STREQ(tables::kDutchLeftAlone[2], "miest");
  ASSERT_EQ(std::size(tables::kDutchIrregular), 18u);
  EXPECT_STREQ(tables::kDutchIrregular[6].from, "stad");
  EXPECT_STREQ(tables::kDutchIrregular[6].to, "steden");
  EXPECT_STREQ(tables::kDutchIrregular[17].to, "leden");

  const auto& rows = tables::dutchEndings();
  ASSERT_EQ(rows.size(), 43u);
  EXPECT_EQ(rows[0].ending, "volk");
  EXPECT_EQ(rows[24].replacements, Cp1252({"ies", "ieën", "iën"}));
  EXPECT_EQ(rows[31].replacements, Cp1252({"ele", "ële", "elen"}));
  EXPECT_EQ(rows[33].replacements,
            Cp1252({"ele", "els", "elen", "eler", "elere", "elst", "elste"}));
  EXPECT_EQ(rows[42].ending, ToCodePage("és"));
  EXPECT_EQ(rows[42].replacements, Cp1252({"é"}));
}

// Each case gives the term, the integer passed on to generation, and the forms in the exact order
// produced, so order is checked too. Forms are appended rule after rule, so a word taken by two
// rules lists a form twice, as "lefst" does. For "bes", the doubled set follows the declined one.
TEST_F(DutchFlexionTest, OneWordPerRule) {
  // Capitalised "Kind" does not match the entry for "kind". Like "museum" and "zacht", it only
  // gets the e, er, ere, st and ste endings. "meer" gives only itself.
  ExpectForms(
      PEMB::LANG_DUTCH,
      {
          {"kind", 1, {"kind", "kinderen"}},
          {"kinderen", 1, {"kinderen", "kind"}},
          {"meer", 1, {"meer"}},
          {"ei", 2, {"ei", "eieren"}},
          // 2.5 and 2.5a
          {"scheef", 1, {"scheef", "scheefst", "scheefste", "scheve", "schever", "schevere"}},
          {"braaf", 1, {"braaf", "braafst", "braafste", "brave", "braver", "bravere"}},
          {"dief", 1, {"dief", "diefst", "diefste", "dieve", "diever", "dievere"}},
          // 2.5a appends and declines; 2.2 then takes the word.
          {"lef",
           1,
           {"lef", "lefst", "lefste", "leve", "lever", "levere", "lefst", "leffe", "leffer",
            "leffere", "leffen"}},
          // 2.6 and 2.6a
          {"kaas", 1, {"kaas", "kaast", "kaaste", "kaze", "kazer", "kazere"}},
          {"loos", 1, {"loos", "loost", "looste", "loze", "lozer", "lozere"}},
          {"goes", 1, {"goes", "goest", "goeste", "goeze", "goezer", "goezere"}},
          {"bes",
           1,
           {"bes", "best", "beste", "beze", "bezer", "bezere", "besst", "besse", "besser",
            "bessere", "bessen"}},
          // Plurals in "ven" and "zen"
          {"werf", 1, {"werf", "werven"}},
          {"duif", 1, {"duif", "duiven"}},
          {"gans", 1, {"gans", "ganzen"}},
          {"prijs", 1, {"prijs", "prijzen"}},
          {"muis", 1, {"muis", "muizen"}},
          // 2.7
          {"klein", 1, {"klein", "kleine", "kleiner", "kleinere", "kleinst", "kleinste"}},
          {"museum", 1, {"museum", "museume", "museumer", "museumere", "museumst", "museumste"}},
          // 2.8
          {"zwaar", 1, {"zwaar", "zwaarder", "zwaardere", "zwaarst", "zwaarste", "zware"}},
          {"dor", 1, {"dor", "dorder", "dordere", "dorst", "dorste", "dorre"}},
          {"lekker", 1, {"lekker", "lekkerder", "lekkerdere", "lekkerst", "lekkerste", "lekkerre"}},
          {"vier", 1, {"vier", "vierder", "vierdere", "vierst", "vierste", "viere"}},
          // 2.1 and 2.2
          {"groot", 1, {"groot", "grootst", "grote", "groter", "grotere", "groten"}},
          {"dik", 1, {"dik", "dikst", "dikke", "dikker", "dikkere", "dikken"}},
          // A vowel and "'s"
          {"auto", 1, {"auto", "auto's"}},
          // The ending table and both fallbacks
          {"volk", 1, {"volk", "volken", "volkeren"}},
          {"koning", 1, {"koning", "koningen"}},
          {"musicus", 1, {"musicus", "musici"}},
          {"cafés", 1, {"cafés", "café"}},
          {"tafel",
           1,
           {"tafel", "tafele", "tafels", "tafelen", "tafeler", "tafelere", "tafelst", "tafelste"}},
          {"zacht", 1, {"zacht", "zachte", "zachter", "zachtere", "zachtst", "zachtste"}},
          {"ziekte", 1, {"ziekte", "ziektes", "ziekteen", "ziektee"}},
          {"Kind", 1, {"Kind", "Kinde", "Kinder", "Kindere", "Kindst", "Kindste"}},
      });
}

// For Dutch, multi-word terms and blank or empty terms give no forms, and spaces around one word
// are trimmed. "ei" gives forms only when 2 is passed, as in OneWordPerRule.
TEST_F(DutchFlexionTest, OnlyOneWordOfTheMinimumLength) {
  ExpectForms(PEMB::LANG_DUTCH, {
                                    {"rode kool", 1, {}},
                                    {"  ei  ", 1, {"ei"}},
                                    {"ei", 1, {}},
                                    {"", 1, {}},
                                    {"   ", 1, {}},
                                });
}

}  // namespace

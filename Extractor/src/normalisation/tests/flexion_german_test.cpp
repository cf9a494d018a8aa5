// German inflection: single words by the first matching ending row, else as
// an adjective.
#include <gtest/gtest.h>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::Cp1252;
using pemb_test::ExpectForms;

// Pins the German ending table by its size, the full contents of chosen rows and the order of all
// its endings, then checks through ExpectForms how one word is declined. A word takes the
// replacements of the first row, counted from row 1, whose ending it ends with; a word no row
// matches is given adjective endings instead. Matching is on exact bytes, so case counts, and
// terms of more than one word or below the minimum length give no forms at all.
class GermanFlexionTest : public pemb_test::FlexionTest {};

TEST_F(GermanFlexionTest, EndingTableMatchesItsSource) {
  const auto& rows = PEMB::inflection_tables::germanEndings();
  ASSERT_EQ(rows.size(), 56u);
  struct Case {
    std::size_t row;  // 1-based, as numbered in the source
    const char* ending;
    std::vector<const char*> replacements;
  } cases[] = {
      {1,
       "bar",
       {"bare", "barem", "baren", "bares", "barer", "barere", "barerem", "bareren", "barerer",
        "bareres", "barste", "barstem", "barsten", "barster", "barstes"}},
      {3, "schaft", {"schaften"}},
      {5,
       "ig",
       {"ige", "igem", "igen", "iges", "iger", "igere", "igerem", "igeren", "igerer", "igeres",
        "igste", "igstem", "igsten", "igster", "igstes", "igs"}},
      {13,
       "leer",
       {"leere", "leerem", "leeren", "leeres", "leerer", "leerere", "leererem", "leereren",
        "leererer", "leereres", "leerste", "leerstem", "leersten", "leerster", "leerstes",
        "leerst"}},
      {16,
       "arm",
       {"arme", "armem", "armen", "armes", "armer", "ärmer", "ärmere", "ärmerem", "ärmeren",
        "ärmerer", "ärmeres", "ärmste", "ärmstem", "ärmsten", "ärmster", "ärmstes"}},
      {24,
       "en",
       {"ens", "ene", "enem", "enen", "ener", "enes", "enst", "enste", "enstem", "ensten", "enster",
        "enstes", "enere", "enerem", "eneren", "enerer", "eneres"}},
      {35, "tät", {"täten"}},
      {40,
       "hart",
       {"harte", "hartem", "harten", "hartes", "harter", "härter", "härtere", "härterem",
        "härteren", "härterer", "härteres", "härtste", "härtstem", "härtsten", "härtster",
        "härtstes", "harts"}},
      {45,
       "schwarz",
       {"schwarze", "schwarzem", "schwarzen", "schwarzes", "schwarzer", "schwärzer", "schwärzere",
        "schwärzerem", "schwärzeren", "schwärzerer", "schwärzeres", "schwärzeste", "schwärzestem",
        "schwärzesten", "schwärzester", "schwärzestes"}},
      {52,
       "hoch",
       {"hohe", "hohem", "hohen", "hohes", "hoher", "höher", "höhere", "höherem", "höheren",
        "höherer", "höheres", "höchste", "höchstem", "höchsten", "höchster", "höchstes"}},
      {54,
       "grob",
       {"grobe", "grobem", "groben", "grobes", "grober", "gröber", "gröbere", "gröberem",
        "gröberen", "gröberer", "gröberes", "gröbste", "gröbstem", "gröbsten", "gröbster",
        "gröbstes"}},
      {55,
       "neu",
       {"neue", "neuem", "neuen", "neuer", "neues", "neuere", "neuerem", "neueren", "neuerer",
        "neueres", "neueste", "neuestem", "neuesten", "neuester", "neuestes"}},
      {56, "um", {"ums", "en"}},
  };
  for (const Case& c : cases) {
    // Row n sits at index n - 1, so row 56 is the last one the vector holds.
    const auto& row = rows[c.row - 1];
    EXPECT_EQ(row.ending, pemb_test::ToCodePage(c.ending)) << "row " << c.row;
    // The replacement list is compared whole, so order and count are fixed: row 1 "bar" holds
    // fifteen strings, which is why "furchtbar" below yields sixteen forms with itself, in this
    // same order.
    EXPECT_EQ(row.replacements, Cp1252(c.replacements)) << "row " << c.row;
  }
  // Spot checks of the endings in order.
  const char* endings[56] = {
      "bar",  "ern",   "schaft", "haft",   "ig",      "isch", "ich",    "los",  "sam",   "voll",
      "wert", "frei",  "leer",   "fest",   "echt",    "arm",  "sicher", "er",   "stark", "ant",
      "ast",  "ismus", "ling",   "en",     "or",      "us",   "e",      "el",   "klein", "a",
      "ei",   "eit",   "in",     "ion",    "tät",     "ung",  "ur",     "ment", "tum",   "hart",
      "kalt", "krank", "lang",   "scharf", "schwarz", "klug", "groß",   "arg",  "rot",   "dumm",
      "nis",  "hoch",  "kurz",   "grob",   "neu",     "um"};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].ending, pemb_test::ToCodePage(endings[i])) << "row " << i + 1;
  }
}

TEST_F(GermanFlexionTest, WordsTakeTheirFirstMatchingRow) {
  // The matched ending is cut off and each replacement of its row put in its place: "Universität"
  // ends in row 35 "tät" and becomes "Universitäten", while "Zeitung" takes row 36 "ung",
  // "Fräulein" row 33 "in", "Thema" row 30 "a" and "Brei" row 31 "ei".
  ExpectForms(
      PEMB::LANG_GERMAN,
      {
          {"Zeitung", 1, {"Zeitung", "Zeitungen"}},
          {"Freiheit",
           1,
           {"Freiheit", "Freiheite", "Freiheitem", "Freiheiten", "Freiheiter", "Freiheites"}},
          {"groß",
           1,
           {"groß", "große", "großem", "großen", "großes", "großer", "größer", "größere",
            "größerem", "größeren", "größerer", "größeres", "größte", "größtem", "größten",
            "größter", "größtes"}},
          {"stark",
           1,
           {"stark", "starke", "starkem", "starken", "starkes", "starker", "stärker", "stärkere",
            "stärkerem", "stärkeren", "stärkerer", "stärkeres", "stärkste", "stärkstem",
            "stärksten", "stärkster", "stärkstes"}},
          {"furchtbar",
           1,
           {"furchtbar", "furchtbare", "furchtbarem", "furchtbaren", "furchtbares", "furchtbarer",
            "furchtbarere", "furchtbarerem", "furchtbareren", "furchtbarerer", "furchtbareres",
            "furchtbarste", "furchtbarstem", "furchtbarsten", "furchtbarster", "furchtbarstes"}},
          // Row 26 "us", kept as given.
          {"Haus", 1, {"Haus", "Haen"}},
          // First row, not the longest ending.
          {"Mädchen",
           1,
           {"Mädchen", "Mädchens", "Mädchene", "Mädchenem", "Mädchenen", "Mädchener", "Mädchenes",
            "Mädchenst", "Mädchenste", "Mädchenstem", "Mädchensten", "Mädchenster", "Mädchenstes",
            "Mädchenere", "Mädchenerem", "Mädcheneren", "Mädchenerer", "Mädcheneres"}},
          {"Fräulein", 1, {"Fräulein", "Fräuleinnen"}},
          {"Familie", 1, {"Familie", "Familien"}},
          {"Thema", 1, {"Thema", "Themas", "Themen"}},
          {"Universität", 1, {"Universität", "Universitäten"}},
          {"Brei", 1, {"Brei", "Breien"}},
      });
}

// A word no row matches gets the five superlative forms from "ste" to "stes" first; "Hund",
// "Busch", "Fuß" and "ZEITUNG" then also get "e", "em", "en", "es", "er" and the comparatives
// "ere" to "eres", while "Auto" and "Café" stop after the superlatives. "Hund" gets "este" where
// "ZEITUNG" gets only "ste", so the joining "e" differs by word.
TEST_F(GermanFlexionTest, OtherWordsAreDeclinedAsAdjectives) {
  ExpectForms(
      PEMB::LANG_GERMAN,
      {
          {"Hund",
           1,
           {"Hund", "Hundeste", "Hundestem", "Hundesten", "Hundester", "Hundestes", "Hunde",
            "Hundem", "Hunden", "Hundes", "Hunder", "Hundere", "Hunderem", "Hunderen", "Hunderer",
            "Hunderes"}},
          {"Auto", 1, {"Auto", "Autoste", "Autostem", "Autosten", "Autoster", "Autostes"}},
          {"Busch",
           1,
           {"Busch", "Buscheste", "Buschestem", "Buschesten", "Buschester", "Buschestes", "Busche",
            "Buschem", "Buschen", "Busches", "Buscher", "Buschere", "Buscherem", "Buscheren",
            "Buscherer", "Buscheres"}},
          {"Fuß",
           1,
           {"Fuß", "Fußeste", "Fußestem", "Fußesten", "Fußester", "Fußestes", "Fuße", "Fußem",
            "Fußen", "Fußes", "Fußer", "Fußere", "Fußerem", "Fußeren", "Fußerer", "Fußeres"}},
          {"Café", 1, {"Café", "Caféste", "Caféstem", "Cafésten", "Caféster", "Caféstes"}},
          // Exact bytes: no lower-case ending matches an upper-case word.
          {"ZEITUNG",
           1,
           {"ZEITUNG", "ZEITUNGste", "ZEITUNGstem", "ZEITUNGsten", "ZEITUNGster", "ZEITUNGstes",
            "ZEITUNGe", "ZEITUNGem", "ZEITUNGen", "ZEITUNGes", "ZEITUNGer", "ZEITUNGere",
            "ZEITUNGerem", "ZEITUNGeren", "ZEITUNGerer", "ZEITUNGeres"}},
      });
}

// Only a single word reaches the rules: "Rotes Kreuz" gives no forms, not even itself. The
// two-byte "Ei" fails at setting 1 and passes at setting 2, getting only the superlative forms.
// Unlike French, empty and all-space input give nothing, while a word with surrounding spaces is
// trimmed first.
TEST_F(GermanFlexionTest, OnlySingleWordsOfTheMinimumLength) {
  ExpectForms(PEMB::LANG_GERMAN,
              {
                  {"Rotes Kreuz", 1, {}},
                  {"Ei", 1, {}},
                  {"Ei", 2, {"Ei", "Eiste", "Eistem", "Eisten", "Eister", "Eistes"}},
                  {"", 1, {}},
                  {"   ", 1, {}},
                  {"  Zeitung  ", 1, {"Zeitung", "Zeitungen"}},
              });
}

}  // namespace

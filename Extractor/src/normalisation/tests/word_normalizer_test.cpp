// The word normaliser: normal forms and accent-poor forms with the
// windows-1252 alphabet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/normalisation/WordNormalizer.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::eLang;
using PEMB::WordNormalizer;
using pemb_test::ToCodePage;

// windows-1252 is pinned before each test so that the byte expectations hold.
class WordNormalizerTest : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override { zefo_.setDefaultEncoding("windows-1252"); }

  // out starts as "stale" so that a result normalize() fails to write shows up. The word and the
  // expected text both go through the code page conversion.
  std::string normalize(const char* utf8, int language, const char* type, bool removalOnly) {
    std::string out = "stale";
    normalizer_.normalize(ToCodePage(utf8), out, static_cast<eLang>(language), type, removalOnly);
    return out;
  }

  // There is one normaliser per test. Full normalisation remembers the normal forms it produced,
  // so results within a test depend on the order of calls.
  WordNormalizer normalizer_;
};

TEST_F(WordNormalizerTest, NormalFormsOfSingleWords) {
  std::vector<std::string> keywords{"acme"};
  // Once acme is loaded as a substitution keyword it normalises to nothing even in Spanish,
  // because keywords are not tied to a language.
  normalizer_.loadsubskw(keywords);
  struct Case {
    const char* name;
    const char* word;
    int language;
    const char* type;
    bool removalOnly;
    const char* expected;
  } cases[] = {
      {"hyphen as url", "-", 2, "url", true, "-"},
      {"hyphen otherwise", "-", 2, "Company", true, ""},
      {"slash as url", "/", 11, "url", false, "/"},
      {"slash otherwise", "/", 11, "", true, ""},
      {"possessive", "john's", 2, "", true, "john"},
      {"possessive of a person", "john's", 2, "Person", true, "john's"},
      {"person loses only accents", "Zoë's", 2, "Person", false, "Zoe's"},
      {"person keeps a final dot", "Jr.", 2, "Person", true, "Jr."},
      {"stop word", "the", 2, "", true, ""},
      {"stop word of a person", "the", 2, "Person", false, ""},
      {"stop words are case-sensitive", "The", 2, "", true, "The"},
      {"substitution keyword", "acme", 5, "", true, ""},
      {"French prefix", "l'avion", 1, "", true, "avion"},
      {"French stop word d'", "d'", 1, "", true, ""},
      {"French l' loses its apostrophe only", "l'", 1, "", true, "l"},
      {"prefix needs its whole text", "lavion", 1, "", true, "lavion"},
      {"English has no prefixes", "l'avion", 2, "", true, "l'avion"},
      {"Italian takes the French prefixes", "l'uomo", 10, "", true, "uomo"},
      {"removal passes over rules that replace", "cities", 2, "", true, "citie"},
      {"removal of es", "es", 2, "", true, "e"},
      {"final comma goes before the rules", "cars,", 2, "", true, "car"},
      {"accents fold before the rules", "Café.", 1, "", true, "Caf"},
      {"German umlauts before the rules", "Grüße", 4, "", true, "Grus"},
      {"full, nothing known", "cities", 2, "", false, "cities"},
      {"language without lists", "the", 7, "", true, "the"},
      {"language out of range keeps stop words", "the", 13, "", true, "the"},
      {"negative language", "cities", -1, "", false, "cities"},
      {"large language", "l'avion", 1000, "", true, "l'avion"},
      {"empty word", "", 2, "", true, ""},
      {"only an apostrophe s", "'s", 2, "", false, ""},
  };
  // In removal-only mode, cities skips the replacing rule ies → y and only drops s, giving citie.
  // Grüße becomes Grusse before an ending rule leaves Grus. Café. loses its dot and its accent
  // before a French rule leaves Caf.
  for (const Case& c : cases) {
    EXPECT_EQ(normalize(c.word, c.language, c.type, c.removalOnly), ToCodePage(c.expected))
        << c.name;
  }
}

TEST_F(WordNormalizerTest, FullNormalisationIsDrawnToEarlierNormalForms) {
  // With nothing known, cities stays as it is and is itself recorded as a normal form, which is
  // why the third call keeps it.
  EXPECT_EQ(normalize("cities", 2, "", false), "cities");  // no known candidate
  EXPECT_EQ(normalize("city", 2, "", false), "city");      // now a normal form
  EXPECT_EQ(normalize("cities", 2, "", false), "cities");  // already a normal form itself

  // A fresh normaliser is needed because normalizer_ already holds cities. Here city is recorded
  // first, and cities is then drawn to it.
  WordNormalizer fresh;
  std::string out;
  fresh.normalize("city", out, PEMB::LANG_ENGLISH, "", false);
  fresh.normalize("cities", out, PEMB::LANG_ENGLISH, "", false);
  EXPECT_EQ(out, "city");
  // Removal only neither reads nor grows the normal forms.
  fresh.normalize("boxes", out, PEMB::LANG_ENGLISH, "", true);
  EXPECT_EQ(out, "boxe");
  fresh.normalize("box", out, PEMB::LANG_ENGLISH, "", false);
  fresh.normalize("boxes", out, PEMB::LANG_ENGLISH, "", false);
  EXPECT_EQ(out, "box");
}

TEST_F(WordNormalizerTest, StopWordsAndKeywords) {
  // Stop-word lookup is case-sensitive. Language 3 has both English and French words, and
  // languages out of range, -3 or 64, have none.
  EXPECT_TRUE(normalizer_.isEmptyWord(PEMB::LANG_GERMAN, "an"));
  EXPECT_TRUE(normalizer_.isEmptyWord(PEMB::LANG_GERMAN, ToCodePage("für")));
  EXPECT_FALSE(normalizer_.isEmptyWord(PEMB::LANG_GERMAN, "An"));
  EXPECT_TRUE(normalizer_.isEmptyWord(PEMB::LANG_ENGLISH_FRENCH, "the"));
  EXPECT_TRUE(normalizer_.isEmptyWord(PEMB::LANG_ENGLISH_FRENCH, "avec"));
  EXPECT_FALSE(normalizer_.isEmptyWord(static_cast<eLang>(-3), "the"));
  EXPECT_FALSE(normalizer_.isEmptyWord(static_cast<eLang>(64), "and"));

  // Keywords are absent until loadsubskw(). Once loaded they hold for every language number, even
  // 99, and match case-sensitively.
  EXPECT_FALSE(normalizer_.isSubskwWord(PEMB::LANG_ENGLISH, "acme"));
  std::vector<std::string> keywords{"acme", "ibex"};
  normalizer_.loadsubskw(keywords);
  EXPECT_TRUE(normalizer_.isSubskwWord(PEMB::LANG_ENGLISH, "acme"));
  EXPECT_TRUE(normalizer_.isSubskwWord(static_cast<eLang>(99), "ibex"));
  EXPECT_FALSE(normalizer_.isSubskwWord(PEMB::LANG_ENGLISH, "Acme"));
}

TEST_F(WordNormalizerTest, AccentPoorFormsWithWindows1252) {
  // In this table o with stroke maps to the digit 0, and ý, ÿ and Ý map to capital Y. A language
  // out of range still folds accents.
  pemb_test::ExpectTopoor("windows-1252",
                          {
                              {"German sharp s and umlaut", 4, "Grüße", "Grusse"},
                              {"German u and e read as umlaut", 4, "neue", "neu"},
                              {"German all umlauts", 4, "äöü Bär", "aou Bar"},
                              {"German capitals by the table", 4, "ÄÖÜ", "AOU"},
                              {"sharp s stays outside German", 2, "Straße", "Straße"},
                              {"ue stays outside German", 2, "neue", "neue"},
                              {"ring and diaeresis", 2, "Ångström", "Angstrom"},
                              {"o with stroke is the digit 0", 6, "Øre øl", "0re 0l"},
                              {"y acute and y diaeresis are capital Y", 1, "ýÿÝ", "YYY"},
                              {"eth and n tilde", 5, "ÐðÑñ", "DdNn"},
                              {"range ends", 1, "ÀÅÇÈËÌÏÒÖÙÜàåçèëìïòöùü", "AACEEIIOOUUaaceeiioouu"},
                              {"letters without a base stay", 1, "ÆæÞþ×÷", "ÆæÞþ×÷"},
                              {"ASCII and signs stay", 2, "Ab-1 ®", "Ab-1 ®"},
                              {"language out of range", 99, "été", "ete"},
                          });
  // Control bytes and the five codes windows-1252 leaves undefined must pass through topoor
  // unchanged.
  std::string controls("\x01\x7F\x80\x81\x8D\x8F\x90\x9D", 8);
  const std::string given = controls;
  WordNormalizer::topoor(PEMB::LANG_ENGLISH, controls);
  EXPECT_EQ(controls, given);
}

}  // namespace

// Italian inflection: irregular plurals and word forms of one word, number
// variants of terms of two, three and five words.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::Cp1252;
using pemb_test::ExpectForms;
namespace tables = PEMB::inflection_tables;

// Checks the Italian tables by size and chosen entries, then the free functions
// PlurielSingulierItalien and isPreposition, then whole terms through ExpectForms. The number
// switch rewrites one word in place and returns whether it applied; the term cases show which
// words of a term of two, three or five words are switched and that prepositions and left-alone
// words hold their place.
class ItalianFlexionTest : public pemb_test::FlexionTest {};

TEST_F(ItalianFlexionTest, TablesHoldTheirEntries) {
  ASSERT_EQ(std::size(tables::kItalianIrregular), 5u);
  EXPECT_STREQ(tables::kItalianIrregular[4].from, "nemico");
  EXPECT_STREQ(tables::kItalianIrregular[4].to, "nemici");

  const auto& forms = tables::italianWordForms();
  ASSERT_EQ(forms.size(), 6u);
  EXPECT_EQ(forms[0].ending, "co");
  EXPECT_EQ(forms[0].replacements, Cp1252({"ca", "che", "chi"}));
  EXPECT_EQ(forms[5].ending, "o");

  ASSERT_EQ(std::size(tables::kItalianNumber), 7u);
  EXPECT_STREQ(tables::kItalianNumber[1].from, "ghi");
  EXPECT_STREQ(tables::kItalianNumber[3].to, "e");

  ASSERT_EQ(std::size(tables::kItalianLeftAlone), 32u);
  EXPECT_STREQ(tables::kItalianLeftAlone[0], "dell");
  EXPECT_STREQ(tables::kItalianLeftAlone[16], "sulla");
  EXPECT_STREQ(tables::kItalianLeftAlone[31], "con");

  ASSERT_EQ(std::size(tables::kItalianPrepositions), 15u);
  EXPECT_STREQ(tables::kItalianPrepositions[7], "dal");
  EXPECT_STREQ(tables::kItalianPrepositions[14], "di");
}

TEST_F(ItalianFlexionTest, NumberSwitchAndPrepositions) {
  struct Case {
    const char* word;
    bool result;
    const char* after;
  } cases[] = {
      {"libro", true, "libri"},  {"libri", true, "libre"},     {"lago", true, "laghi"},
      {"laghi", true, "lago"},   {"camicia", true, "camicie"}, {"sport", true, "sport"},
      {"della", false, "della"}, {"con", false, "con"},        {"", false, ""},
      {"Libro", true, "Libri"},
  };
  // Each word switches in place: "lago" becomes "laghi" and "laghi" goes back to "lago", "Libro"
  // keeps its capital and becomes "Libri", "sport" returns true unchanged, and "della", "con" and
  // the empty string return false as they are.
  for (const Case& c : cases) {
    std::string word = c.word;
    EXPECT_EQ(PEMB::PlurielSingulierItalien(word), c.result) << c.word;
    EXPECT_EQ(word, c.after) << c.word;
  }
  EXPECT_TRUE(PEMB::isPreposition("di"));
  EXPECT_TRUE(PEMB::isPreposition("dalle"));
  EXPECT_FALSE(PEMB::isPreposition("sulla"));  // left alone, yet no preposition
  // Matching is case-sensitive, so "Di" is not a preposition though "di" is.
  EXPECT_FALSE(PEMB::isPreposition("Di"));
}

// One word gives its irregular plural or its word forms, and upper-case "UOMO" gives nothing more.
// In "carta di credito" only the first noun switches, in "libro bianco" both do, and in "libro di
// testo di storia" only the first; "del con" and "sport club" stay as they are, four and six words
// give only the term, and the two-byte "re" gives nothing at setting 1.
TEST_F(ItalianFlexionTest, Terms) {
  ExpectForms(
      PEMB::LANG_ITALIAN,
      {
          {"uomo", 1, {"uomo", "uomini"}},
          {"amici", 1, {"amici", "amico"}},
          {"banco", 1, {"banco", "banca", "banche", "banchi"}},
          {"lunga", 1, {"lunga", "lunghe", "lunghi"}},
          {"casa", 1, {"casa", "case", "casi"}},
          {"lago", 1, {"lago", "laghi"}},
          {"sport", 1, {"sport"}},
          {"UOMO", 1, {"UOMO"}},
          {"carta di credito", 1, {"carta di credito", "carti di credito"}},
          {"libro bianco", 1, {"libro bianco", "libri bianci"}},
          {"libri bianchi", 1, {"libri bianchi", "libre bianche"}},
          {"parco nazionale", 1, {"parco nazionale", "parci nazionali"}},
          {"casa della musica", 1, {"casa della musica", "casi della musica"}},
          {"camicia bianca lunga", 1, {"camicia bianca lunga", "camicie bianci lungi"}},
          {"libro di testo di storia", 1, {"libro di testo di storia", "libri di testo di storia"}},
          {"libro di testo e storia", 1, {"libro di testo e storia", "libri de testi i storie"}},
          {"del con", 1, {"del con"}},
          {"sport club", 1, {"sport club"}},
          {"casa della musica antica", 1, {"casa della musica antica"}},
          {"uno due tre quattro cinque sei", 1, {"uno due tre quattro cinque sei"}},
          {"   ", 1, {""}},
          {"re", 1, {}},
      });
}

}  // namespace

// English inflection: the number rule through one-word terms and the phrase
// shapes as ordered form lists.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/tests/normalisation_test_util.h"

namespace {

using pemb_test::ExpectForms;
namespace tables = PEMB::inflection_tables;

// Fixture for the English cases; it adds nothing to pemb_test::FlexionTest.
class EnglishFlexionTest : public pemb_test::FlexionTest {};

// Each row names a table, its expected size and one entry by index, so a slip in either
// transcribed table fails with the row's name. Endings run from the longest, "sses", down to the
// bare "s", whose replacement is empty.
TEST_F(EnglishFlexionTest, TablesHoldTheirEntries) {
  struct Case {
    const char* name;
    const PEMB::InflectionPair* table;
    std::size_t size;
    std::size_t expectedSize;
    std::size_t index;
    const char* from;
    const char* to;
  } cases[] = {
      {"exceptions first", tables::kEnglishExceptions, std::size(tables::kEnglishExceptions), 39, 0,
       "potatoes", "potato"},
      {"exceptions column end", tables::kEnglishExceptions, std::size(tables::kEnglishExceptions),
       39, 12, "graph", "graphs"},
      {"exceptions these", tables::kEnglishExceptions, std::size(tables::kEnglishExceptions), 39,
       22, "these", "this"},
      {"exceptions last", tables::kEnglishExceptions, std::size(tables::kEnglishExceptions), 39, 38,
       "mice", "mouse"},
      {"endings first", tables::kEnglishEndings, std::size(tables::kEnglishEndings), 14, 0, "sses",
       "ss"},
      {"endings y", tables::kEnglishEndings, std::size(tables::kEnglishEndings), 14, 12, "y",
       "ies"},
      {"endings last", tables::kEnglishEndings, std::size(tables::kEnglishEndings), 14, 13, "s",
       ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.size, c.expectedSize) << c.name;
    EXPECT_STREQ(c.table[c.index].from, c.from) << c.name;
    EXPECT_STREQ(c.table[c.index].to, c.to) << c.name;
  }
}

// The ending rule works on bytes with no dictionary. So "cases" and "houses" lose only the "s"
// ("cas", "hous"), an all-capital word matches no ending and just gets "s", and "café" gets "s" as
// well. Unlike Dutch, a blank term gives one empty form, while the empty term gives none. "TV"
// gives nothing at 1, and "need" and "model3" give only themselves.
TEST_F(EnglishFlexionTest, OneWord) {
  ExpectForms(PEMB::LANG_ENGLISH,
              {
                  {"TV", 1, {}},
                  {"cities", 1, {"cities", "city"}},
                  {"boxes", 1, {"boxes", "box"}},
                  {"woman", 1, {"woman", "women"}},
                  {"day", 1, {"day", "days"}},
                  {"car", 1, {"car", "cars"}},
                  {"need", 1, {"need"}},
                  {"model3", 1, {"model3"}},
                  // An invariant word counts as handled and is appended unchecked.
                  {"series", 1, {"series", "series"}},
                  {"potatoes", 1, {"potatoes", "potato"}},
                  {"mouse", 1, {"mouse", "mice"}},
                  {"those", 1, {"those", "that"}},
                  {"glass", 1, {"glass", "glasses"}},
                  {"classes", 1, {"classes", "class"}},
                  {"bus", 1, {"bus", "buses"}},
                  {"buses", 1, {"buses", "bus"}},
                  {"church", 1, {"church", "churches"}},
                  {"cases", 1, {"cases", "cas"}},
                  {"house", 1, {"house", "houses"}},
                  {"houses", 1, {"houses", "hous"}},
                  {"Cities", 1, {"Cities", "City"}},
                  {"CITIES", 1, {"CITIES", "CITIESs"}},
                  {"café", 1, {"café", "cafés"}},
                  {"  car  ", 1, {"car", "cars"}},
                  {"   ", 1, {""}},
                  {"", 1, {}},
              });
}

// An "X of Y" term yields every singular and plural mix of both nouns, then the compound "Y X"
// forms, in the order listed; that order is part of the check.
TEST_F(EnglishFlexionTest, XOfY) {
  ExpectForms(
      PEMB::LANG_ENGLISH,
      {
          {"rate of interest",
           1,
           {"rate of interest", "rate of interests", "rates of interests", "rates of interest",
            "interest rates", "interests rates", "interest rate", "interests rate"}},
          // A plural Y is made singular before the compound.
          {"bill of goods",
           1,
           {"bill of goods", "bill of good", "bills of good", "bills of goods", "good bills",
            "goods bills", "goods bill", "good bill"}},
      });
}

// With "of the", forms with and without "the" appear. Toggling is not reversible, so "house" goes
// to "houses" and then only to "hous", and both show in the list.
TEST_F(EnglishFlexionTest, XOfTheY) {
  ExpectForms(
      PEMB::LANG_ENGLISH,
      {
          {"bank of the river",
           1,
           {"bank of the river", "bank of the rivers", "banks of the river", "banks of the rivers",
            "banks of river", "banks of rivers", "bank of rivers", "bank of river", "river banks",
            "river bank", "rivers bank", "rivers banks"}},
          // Toggling twice does not come back: house, houses, hous.
          {"bank of the house",
           1,
           {"bank of the house", "bank of the houses", "bank of the hous", "banks of the hous",
            "banks of the houses", "banks of hous", "banks of houses", "bank of houses",
            "bank of hous", "hous banks", "hous bank", "houses bank", "houses banks"}},
      });
}

// Only "of" triggers the rearranged shapes, not "in". "and" yields each half of the pair with the
// rest of the term. Other terms only have their last word toggled, and "price of a used car"
// toggles "car" without reordering.
TEST_F(EnglishFlexionTest, AndShapesAndOtherLengths) {
  ExpectForms(
      PEMB::LANG_ENGLISH,
      {
          {"salt and pepper shaker",
           1,
           {"salt and pepper shaker", "salt and pepper shakers", "salt shakers", "salt shaker",
            "pepper shaker", "pepper shakers"}},
          {"research and development costs of firms",
           1,
           {"research and development costs of firms", "research costs of firms",
            "development costs of firms"}},
          {"credit card", 1, {"credit card", "credit cards"}},
          {"  credit   card ", 1, {"credit card", "credit cards"}},
          {"big red fire truck", 1, {"big red fire truck", "big red fire trucks"}},
          {"price of a used car", 1, {"price of a used car", "price of a used cars"}},
          {"one two three four five six seven",
           1,
           {"one two three four five six seven", "one two three four five six sevens"}},
          {"rate in interest", 1, {"rate in interest", "rate in interests"}},
          {"car of model3", 1, {"car of model3", "cars of model3", "model3 cars", "model3 car"}},
          // Shortened and reordered forms appear only when a toggle changes a word.
          {"fed of the red", 1, {"fed of the red"}},
      });
}

// flexGenerate returns the number of forms and replaces the vector's contents, as the second call
// shows by expecting exactly two forms again. The length-taking string constructor keeps the
// embedded NUL, so that term is three bytes. Control bytes and 0xFF are treated as one word that
// gets "s".
TEST_F(EnglishFlexionTest, AnyBytesAreOneWord) {
  const std::string term("\t\x01\xFF", 3);
  std::vector<std::string> forms;
  EXPECT_EQ(PEMB::flexGenerate(PEMB::LANG_ENGLISH, term, forms, 1), 2);
  EXPECT_EQ(forms, (std::vector<std::string>{term, term + "s"}));
  const std::string withNul("a\0b", 3);
  EXPECT_EQ(PEMB::flexGenerate(PEMB::LANG_ENGLISH, withNul, forms, 1), 2);
  EXPECT_EQ(forms, (std::vector<std::string>{withNul, withNul + "s"}));
}

}  // namespace

// French inflection: the word rules, the one- and two-word procedures and the
// worked phrases, which between them reach every French branch.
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

// Checks French inflection on the shared FlexionTest fixture in three ways: the static tables are
// pinned by size and by chosen entries, PlurielSingulierFr and exceptionFr are called on a Flexion
// to show how one word switches number in place, and ExpectForms is given terms with their setting
// and the forms expected of them. Each case builds its own Flexion, so no case depends on another.
// Accented literals pass through ToCodePage or Cp1252 so that they are compared in the same bytes
// the tables hold.
class FrenchFlexionTest : public pemb_test::FlexionTest {};

TEST_F(FrenchFlexionTest, TablesHoldTheirEntries) {
  // The size is asserted, not merely expected, so a table of another length stops the test before
  // the indexed reads below; with 48 entries, index 47 is the last one, and the same holds for the
  // other tables.
  ASSERT_EQ(std::size(tables::kFrenchInvariant), 48u);
  EXPECT_STREQ(tables::kFrenchInvariant[0], "sans");
  // Accented entries are compared as converted std::string values, while plain ASCII entries are
  // compared as C strings with EXPECT_STREQ.
  EXPECT_EQ(tables::kFrenchInvariant[10], ToCodePage("accès"));
  EXPECT_EQ(tables::kFrenchInvariant[27], ToCodePage("désirer"));
  EXPECT_STREQ(tables::kFrenchInvariant[47], "insuffisamment");

  ASSERT_EQ(std::size(tables::kFrenchIrregular), 50u);
  EXPECT_STREQ(tables::kFrenchIrregular[0].from, "essais");
  EXPECT_EQ(tables::kFrenchIrregular[20].from, ToCodePage("camaïeux"));
  // Entry 24 maps "un" to "des" and the last entry maps "des" back to "un", so the irregular table
  // switches this pair in both directions.
  EXPECT_STREQ(tables::kFrenchIrregular[24].from, "un");
  EXPECT_STREQ(tables::kFrenchIrregular[24].to, "des");
  EXPECT_STREQ(tables::kFrenchIrregular[25].from, "dieux");
  EXPECT_STREQ(tables::kFrenchIrregular[49].from, "des");
  EXPECT_STREQ(tables::kFrenchIrregular[49].to, "un");

  ASSERT_EQ(std::size(tables::kFrenchNumber), 11u);
  EXPECT_STREQ(tables::kFrenchNumber[0].from, "eaux");
  EXPECT_EQ(tables::kFrenchNumber[4].to, ToCodePage("ès"));
  EXPECT_STREQ(tables::kFrenchNumber[10].from, "z");

  // Each word-form row pairs one ending with a list of replacements; row 19 sends the ligature
  // spelling to both "oeil" and the plural "yeux", which is why "oeil" and "yeux" each list the
  // other and "œil" among their forms below.
  const auto& forms = tables::frenchWordForms();
  ASSERT_EQ(forms.size(), 23u);
  EXPECT_EQ(forms[8].ending, ToCodePage("ïf"));
  EXPECT_EQ(forms[13].replacements, Cp1252({"ière", "iers", "ières"}));
  EXPECT_EQ(forms[16].ending, "u");
  EXPECT_EQ(forms[19].ending, ToCodePage("œil"));
  EXPECT_EQ(forms[19].replacements, Cp1252({"oeil", "yeux"}));
  EXPECT_EQ(forms[22].replacements, Cp1252({"ans", "ane", "anes"}));
}

// The setting reaches the rule through minLength: "vu" returns false at setting 1 and becomes
// "vus" at setting 2. A true result does not always change the word: "heureux", "succès", "virus"
// and "taux" come back unchanged, while "prix" and "p2p" return false.
TEST_F(FrenchFlexionTest, NumberRule) {
  struct Case {
    const char* word;
    int inflection;
    bool result;
    const char* after;
  } cases[] = {
      {"bateaux", 1, true, "bateau"}, {"chevaux", 1, true, "cheval"},
      {"tuyaux", 1, true, "tuyau"},   {"eaux", 1, true, "eau"},
      {"cheveux", 1, true, "cheveu"}, {"heureux", 1, true, "heureux"},
      {"amis", 1, true, "ami"},       {"succès", 1, true, "succès"},
      {"virus", 1, true, "virus"},    {"journal", 1, true, "journaux"},
      {"tuyau", 1, true, "tuyaux"},   {"nez", 1, true, "ne"},
      {"maison", 1, true, "maisons"}, {"prix", 1, false, "prix"},
      {"p2p", 1, false, "p2p"},       {"vu", 1, false, "vu"},
      {"vu", 2, true, "vus"},         {"un", 1, true, "des"},
      {"feu", 1, true, "feux"},       {"taux", 1, true, "taux"},
      {"Maison", 1, true, "Maisons"},
  };
  for (const Case& c : cases) {
    PEMB::Flexion f(PEMB::LANG_FRENCH, c.inflection);
    // The word is a fresh copy per case because PlurielSingulierFr rewrites its argument in place;
    // the checks then compare both the returned flag and the rewritten word, each tagged with the
    // case's word.
    std::string word = ToCodePage(c.word);
    EXPECT_EQ(f.PlurielSingulierFr(word, f.minLength), c.result) << c.word;
    EXPECT_EQ(word, ToCodePage(c.after)) << c.word;
  }
  // Called on its own, exceptionFr rewrites "un" to "des", as entry 24 of the irregular table
  // gives, and returns false for "prix", leaving it unchanged.
  PEMB::Flexion f(PEMB::LANG_FRENCH, 1);
  std::string prix = "prix";
  EXPECT_FALSE(f.exceptionFr(prix));
  std::string un = "un";
  EXPECT_TRUE(f.exceptionFr(un));
  EXPECT_EQ(un, "des");
}

// Each expected list holds the term as given once spaces are tidied: leading and trailing spaces
// go and "l' avion" closes up to "l'avion", while blank input leaves one empty form. One word at
// setting 1 takes both its number switch and its word forms, so "cheval" gives "chevaux" from the
// number rule and "chevals", "chevale", "chevales" from word-form rows; a term of six words gives
// only itself.
TEST_F(FrenchFlexionTest, OneAndTwoWords) {
  ExpectForms(PEMB::LANG_FRENCH,
              {
                  {"cheval", 1, {"cheval", "chevaux", "chevals", "chevale", "chevales"}},
                  {"travail", 1, {"travail", "travaux"}},
                  {"prix", 1, {"prix"}},
                  {"très", 1, {"très"}},
                  {"jeu", 1, {"jeu", "jeux", "jeus", "jeue", "jeues"}},
                  {"beau", 1, {"beau", "beaux"}},
                  {"ami", 1, {"ami", "amis", "amie", "amies"}},
                  {"petit", 1, {"petit", "petits", "petite", "petites"}},
                  {"acteur", 1, {"acteur", "acteurs", "actrice", "actrices"}},
                  {"p2p", 1, {"p2p"}},
                  {"p2i", 1, {"p2i", "p2is", "p2ie", "p2ies"}},
                  {"vu", 1, {"vu", "vus", "vue", "vues"}},
                  {"u", 1, {"u", "us", "ue", "ues"}},
                  {"oeil", 1, {"oeil", "yeux", "œil"}},
                  {"yeux", 1, {"yeux", "oeil", "œil"}},
                  {"l'avion", 1, {"l'avion", "l'avions"}},
                  {"  l' avion ", 1, {"l'avion", "l'avions"}},
                  // The elided piece is a word of its own and takes an "s" too.
                  {"aujourd'hui", 1, {"aujourd'hui", "aujourd's huis"}},
                  {"carte bleue", 1, {"carte bleue", "cartes bleues"}},
                  {"prix fixe", 1, {"prix fixe", "prix fixes"}},
                  {"un deux trois quatre cinq six", 1, {"un deux trois quatre cinq six"}},
                  {"", 1, {""}},
                  {"   ", 1, {""}},
                  // A negative setting is no minimum any word reaches: only
                  // irregular words and word forms remain.
                  {"cheval", -1, {"cheval", "chevals", "chevale", "chevales"}},
                  {"jeu", -1, {"jeu", "jeux", "jeus", "jeue", "jeues"}},
              });
}

// The worked phrases: every branch of the three-, four- and five-word
// procedures.
TEST_F(FrenchFlexionTest, WorkedPhrases) {
  // Each emitted form is stored once, so a phrase yields fewer forms where variants coincide:
  // "carte de crédit" yields four, but "taux de change" yields two, since "taux" is the same in
  // both numbers and the variants that change only the first noun equal forms already there.
  // "liste des prix" starts from the plural "des" and so also lists the singular joiners "de",
  // "du" and "d'un".
  ExpectForms(
      PEMB::LANG_FRENCH,
      {
          {"carte de crédit",
           1,
           {"carte de crédit", "cartes de crédit", "cartes des crédits", "carte des crédits"}},
          {"taux de change", 1, {"taux de change", "taux des changes"}},
          {"prix du pétrole", 1, {"prix du pétrole", "prix d'un pétrole", "prix des pétroles"}},
          {"liste des prix",
           1,
           {"liste des prix", "liste de prix", "liste du prix", "liste d'un prix", "listes de prix",
            "listes du prix", "listes d'un prix", "listes des prix"}},
          {"vente des articles",
           1,
           {"vente des articles", "vente de l'article", "ventes de l'article", "vente d'articles",
            "ventes d'articles", "ventes des articles", "ventes d'article", "vente d'article"}},
          {"centre d'appels",
           1,
           {"centre d'appels", "centres d'appels", "centre d'appel", "centres d'appel",
            "centres des appels", "centre des appels"}},
          {"vente à la carte",
           1,
           {"vente à la carte", "vente de carte", "vente de la carte", "vente d'une carte",
            "vente aux cartes", "ventes à la carte", "ventes de carte", "ventes de la carte",
            "ventes d'une carte", "ventes aux cartes"}},
          {"droits de l'homme",
           1,
           {"droits de l'homme", "droits d'homme", "droits des hommes", "droit des hommes",
            "droit de l'homme", "droit d'homme"}},
          {"achat d'un logement",
           1,
           {"achat d'un logement", "achat du logement", "achat des logements",
            "achats des logements", "achats d'un logement", "achats du logement"}},
          {"agence d'une banque",
           1,
           {"agence d'une banque", "agence de banque", "agence de banques", "agence des banques",
            "agences de banques", "agences des banques", "agences de banque",
            "agences d'une banque"}},
          {"prix du marché noir",
           1,
           {"prix du marché noir", "prix d'un marché noir", "prix des marchés noirs"}},
          {"impôt sur le revenu", 1, {"impôt sur le revenu", "impôts surs le revenus"}},
          {"traitement du signal numérique",
           1,
           {"traitement du signal numérique", "traitement d'un signal numérique",
            "traitements du signal numérique", "traitements d'un signal numérique",
            "traitements des signaux numériques", "traitement des signaux numériques"}},
          {"politique de santé publique",
           1,
           {"politique de santé publique", "politique de santés publiques",
            "politique des santés publiques", "politiques des santés publiques",
            "politiques de santés publiques", "politiques de santé publique"}},
          {"produit de la mer frais",
           1,
           {"produit de la mer frais", "produits de mer frais", "produits des mers frais",
            "produit des mers frais"}},
          {"centre de recherche et développement",
           1,
           {"centre de recherche et développement", "centre de recherches et développement",
            "centre des recherches et développement", "centres des recherches et développement",
            "centres de recherches et développement", "centres de recherche et développement"}},
          {"mise à jour du logiciel", 1, {"mise à jour du logiciel", "mises à jours du logiciel"}},
          // Four words with "de la": both nouns vary, "de" and "des" join the plurals.
          {"table de la cuisine",
           1,
           {"table de la cuisine", "table de cuisine", "table d'une cuisine",
            "tables de la cuisine", "tables de cuisine", "tables d'une cuisine",
            "tables de cuisines", "tables des cuisines", "table de cuisines",
            "table des cuisines"}},
      });
}

}  // namespace

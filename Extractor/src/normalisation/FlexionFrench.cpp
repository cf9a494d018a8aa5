// French words: the number rule with its invariant and irregular words, the
// word forms of adjectives and nouns, the entry and the one- and two-word
// procedures. The phrase procedures are in FlexionFrenchPhrases.cpp.
#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/FileUtil.h"
#include "common/UAlphab.h"
#include "common/WordUtil.h"

// Bytes above 0x7F are windows-1252, in octal: \350 e grave, \351 e acute,
// \357 i diaeresis, \234 oe ligature.

namespace PEMB {

namespace inflection_tables {

// Exact-match words that PlurielSingulierFr and exceptionFr leave unchanged and that flexFr1Mot
// does not toggle; their word forms are still tried.
const char* const kFrenchInvariant[48] = {
    "sans",    "dessous", "non",       "revoir",   "beaucoup", "toujours",      "suspens",
    "comme",   "avis",    "bancal",    "acc\350s", "peu",      "quoi",          "plu",
    "mon",     "mes",     "mal",       "pas",      "moins",    "oui",           "trop",
    "tr\350s", "tres",    "au-dessus", "pour",     "plus",     "hors",          "d\351sirer",
    "desirer", "veux",    "vont",      "tennis",   "meurs",    "faire",         "ras",
    "dans",    "maxi",    "mini",      "max",      "min",      "rien",          "dos",
    "contre",  "acquis",  "courtois",  "prix",     "frais",    "insuffisamment"};

// Scanned in order, and the first matching from wins. Most words appear in both directions;
// "coach" appears only as a singular, "taux" maps to itself, and "un" and "des" swap.
const InflectionPair kFrenchIrregular[50] = {{"essais", "essai"},
                                             {"essai", "essais"},
                                             {"tournoi", "tournois"},
                                             {"tournois", "tournoi"},
                                             {"d\351lais", "d\351lai"},
                                             {"d\351lai", "d\351lais"},
                                             {"balais", "balai"},
                                             {"balai", "balais"},
                                             {"travail", "travaux"},
                                             {"travaux", "travail"},
                                             {"taux", "taux"},
                                             {"yeux", "oeil"},
                                             {"oeil", "yeux"},
                                             {"coach", "coaches"},
                                             {"h\351breux", "h\351breu"},
                                             {"h\351breu", "h\351breux"},
                                             {"adieux", "adieu"},
                                             {"adieu", "adieux"},
                                             {"aveux", "aveu"},
                                             {"aveu", "aveux"},
                                             {"cama\357eux", "cama\357eu"},
                                             {"cama\357eu", "cama\357eux"},
                                             {"cheveux", "cheveu"},
                                             {"cheveu", "cheveux"},
                                             {"un", "des"},
                                             {"dieux", "dieu"},
                                             {"dieu", "dieux"},
                                             {"d\351saveux", "d\351saveu"},
                                             {"d\351saveu", "d\351saveux"},
                                             {"enjeux", "enjeu"},
                                             {"enjeu", "enjeux"},
                                             {"essieux", "essieu"},
                                             {"essieu", "essieux"},
                                             {"feux", "feu"},
                                             {"feu", "feux"},
                                             {"jeux", "jeu"},
                                             {"jeu", "jeux"},
                                             {"lieux", "lieu"},
                                             {"lieu", "lieux"},
                                             {"milieux", "milieu"},
                                             {"milieu", "milieux"},
                                             {"moyeux", "moyeu"},
                                             {"moyeu", "moyeux"},
                                             {"neveux", "neveu"},
                                             {"neveu", "neveux"},
                                             {"pieux", "pieu"},
                                             {"pieu", "pieux"},
                                             {"voeux", "voeu"},
                                             {"voeu", "voeux"},
                                             {"des", "un"}};

// Ordered rows; the first ending that matches is replaced: "chevaux" to "cheval", "journal" to
// "journaux", "bateau" to "bateaux", "chats" to "chat". The rows for "eux", for "us" and for the
// e-grave ending keep the word as it is but still count as applied.
const InflectionPair kFrenchNumber[11] = {
    {"eaux", "eau"}, {"aux", "al"}, {"eux", "eux"}, {"is", "i"}, {"\350s", "\350s"}, {"us", "us"},
    {"al", "aux"},   {"au", "aux"}, {"s", ""},      {"x", ""},   {"z", ""},
};

// Rows for suffixes_Francais, which uses only the first row whose ending matches; longer endings
// precede their tails ("teur" before "eur", "vieux" before "eux"). "actif" gives "actifs",
// "active", "actives".
const std::vector<InflectionEndingRow>& frenchWordForms() {
  static const std::vector<InflectionEndingRow> table = {
      {"is", {"ise", "ises"}},
      {"t", {"ts", "te", "tes"}},
      {"if", {"ifs", "ive", "ives"}},
      {"\351", {"\351s", "\351e", "\351es"}},
      {"al", {"als", "ale", "ales"}},
      {"el", {"els", "elle", "elles"}},
      {"i", {"is", "ie", "ies"}},
      {"ien", {"iens", "ienne", "iennes"}},
      {"\357f", {"\357fs", "\357ve", "\357ves"}},
      {"nd", {"nds", "nde", "ndes"}},
      {"teur", {"teurs", "trice", "trices"}},
      {"eur", {"eurs", "euse", "euses"}},
      {"rd", {"rde", "rdes", "rds"}},
      {"ier", {"i\350re", "iers", "i\350res"}},
      {"long", {"longs", "longue", "longues"}},
      {"vieux", {"vieille", "vieilles"}},
      {"u", {"us", "ue", "ues"}},
      {"oeil", {"yeux", "\234il"}},
      {"yeux", {"oeil", "\234il"}},
      {"\234il", {"oeil", "yeux"}},
      {"eux", {"euse", "euses"}},
      {"ain", {"ains", "aine", "aines"}},
      {"an", {"ans", "ane", "anes"}},
  };
  // Built once, on the first call.
  return table;
}

}  // namespace inflection_tables

// Exact comparison, so case and accents must match.
bool Flexion::invariantFr(const std::string& word) {
  for (const char* invariant : inflection_tables::kFrenchInvariant) {
    if (word == invariant) return true;
  }
  return false;
}

// Returns false for invariant or unlisted words and leaves them as they are; otherwise it replaces
// the word with its partner and returns true.
bool Flexion::exceptionFr(std::string& word) {
  if (invariantFr(word)) return false;
  for (const InflectionPair& pair : inflection_tables::kFrenchIrregular) {
    if (word == pair.from) {
      word = pair.to;
      return true;
    }
  }
  return false;
}

// The tests run in this order. Any digit or an invariant word gives false. An irregular word is
// swapped and gives true, even below minLength. A short word gives false. Then kFrenchNumber
// applies, and when no row matches an 's' is added ("chat" to "chats"). True does not mean the
// word changed.
bool Flexion::PlurielSingulierFr(std::string& word, unsigned long minLength) {
  const UAlphab* alphabet = UAlphabFactory::getAlphab();
  for (char c : word) {
    if (alphabet->EstNum(c)) return false;
  }
  if (invariantFr(word)) return false;
  if (exceptionFr(word)) return true;
  if (word.size() < minLength) return false;
  const InflectionPair* rows = inflection_tables::kFrenchNumber;
  // An index loop, because the first two rows need the skip below.
  for (std::size_t r = 0; r < std::size(inflection_tables::kFrenchNumber); ++r) {
    if (!endsWith(word, rows[r].from)) continue;
    const std::size_t stem = word.size() - std::char_traits<char>::length(rows[r].from);
    // "eaux" and "aux" after a vowel are left to the later rows (tuyaux).
    if (r < 2 && stem > 0 && alphabet->isVoyelle(word[stem - 1])) continue;
    // "chevaux" matches "aux" with stem "chev", where 'v' is not a vowel, and becomes "cheval".
    word.replace(stem, std::string::npos, rows[r].to);
    return true;
  }
  word += 's';
  return true;
}

// Only the first accepted row adds forms; a word that no row accepts adds nothing.
void Flexion::suffixes_Francais(const std::string& word) {
  for (const InflectionEndingRow& row : inflection_tables::frenchWordForms()) {
    if (!endsWith(word, row.ending)) continue;
    // "u" only when not after "a": a word in "au" goes on to the next rows.
    if (row.ending == "u" && word.size() >= 2 && word[word.size() - 2] == 'a') continue;
    const std::string stem = word.substr(0, word.size() - row.ending.size());
    // Each form is the stem plus a replacement: "grand" has stem "gra" and gives "grands",
    // "grande", "grandes".
    for (const std::string& replacement : row.replacements) U_push_back(stem + replacement);
    return;
  }
}

// results is not cleared here, so forms are added to whatever it already holds.
void Flexion::flexFrancais(const std::string& term) {
  // An apostrophe ends a word: "l'avion" is "l'" and "avion".
  std::string spaced = term;
  std::string apostrophes;
  // When UAjouApo reports at least one apostrophe, its output string replaces the term for
  // splitting.
  if (UAjouApo(term, apostrophes) > 0) spaced = apostrophes;
  std::vector<std::string> words;
  const int n = split(spaced, words, " ");
  // The unvaried word list goes to RemplirVect before any variant.
  RemplirVect(words);
  // Terms of more than five words, or of none, get only that first call.
  switch (n) {
    case 1:
      flexFr1Mot(words);
      break;
    case 2:
      flexFr2Mot(words);
      break;
    case 3:
      flexFr3Mot(words);
      break;
    case 4:
      flexFr4Mot(words);
      break;
    case 5:
      flexFr5Mot(words);
      break;
    default:
      break;
  }
}

void Flexion::flexFr1Mot(std::vector<std::string>& words) {
  if (!invariantFr(words[0])) {
    std::string toggled = words[0];
    PlurielSingulierFr(toggled, minLength);
    // Pushed only when it differs, so a word that maps to itself adds nothing here.
    if (toggled != words[0]) U_push_back(toggled);
  }
  // Runs for invariant words too.
  suffixes_Francais(words[0]);
}

void Flexion::flexFr2Mot(std::vector<std::string>& words) {
  // Both words are toggled on their own, and the pair is emitted once, only if either changed:
  // "voiture rouge" gives "voitures rouges".
  const std::vector<std::string> saved = words;
  PlurielSingulierFr(words[0], minLength);
  PlurielSingulierFr(words[1], minLength);
  if (words != saved) RemplirVect(words);
}

}  // namespace PEMB

// Italian: irregular plurals and word forms of one word; number variants of
// terms of two, three and five words, where a preposition keeps the words
// after it.
#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/FileUtil.h"

namespace PEMB {

namespace inflection_tables {

// pairHolding matches either side as a whole word, so "amico" yields "amici" and "amici" yields
// "amico".
const InflectionPair kItalianIrregular[5] = {
    {"uomo", "uomini"}, {"amico", "amici"},   {"greco", "greci"},
    {"porco", "porci"}, {"nemico", "nemici"},
};

// The first matching ending wins, so "co", "ga" and "go" are tried before "a" and "o". "bianco"
// gives "bianca", "bianche", "bianchi".
const std::vector<InflectionEndingRow>& italianWordForms() {
  static const std::vector<InflectionEndingRow> table = {
      {"co", {"ca", "che", "chi"}},
      {"ga", {"ghe", "ghi"}},
      {"go", {"ghi"}},
      {"e", {"i"}},
      {"a", {"e", "i"}},
      {"o", {"i"}},
  };
  return table;
}

// Pairs are tried in order and the first matching ending is replaced. "go" and "ghi" precede "i"
// and "o", so "lago" becomes "laghi" and "laghi" becomes "lago". "ia" precedes "a".
const InflectionPair kItalianNumber[7] = {
    {"go", "ghi"}, {"ghi", "go"}, {"ia", "ie"}, {"i", "e"}, {"a", "i"}, {"e", "i"}, {"o", "i"},
};

// Whole-word matches only; PlurielSingulierItalien returns false for these and leaves them as they
// are.
const char* const kItalianLeftAlone[32] = {
    "dell", "della", "del",  "dello", "dei",   "degli", "dai",   "dagli", "dalla", "dall", "dalle",
    "sul",  "sullo", "sull", "sui",   "sugli", "sulla", "sulle", "nel",   "nelle", "nell", "nella",
    "nei",  "negli", "al",   "allo",  "all",   "ai",    "agli",  "alla",  "alle",  "con",
};

const char* const kItalianPrepositions[15] = {
    "dell",  "del",  "dello", "dei",   "degli", "della", "delle", "dal",
    "dallo", "dall", "dai",   "dagli", "dalla", "dalle", "di",
};

}  // namespace inflection_tables

namespace {

// N is deduced from the array, so the loop covers every element of each table.
template <std::size_t N>
bool isOneOf(const std::string& word, const char* const (&words)[N]) {
  for (const char* w : words) {
    if (word == w) return true;
  }
  return false;
}

}  // namespace

// Returns false only for an empty or left-alone word. A word with no matching ending, such as
// "bar", stays unchanged yet still returns true.
bool PlurielSingulierItalien(std::string& word) {
  using namespace inflection_tables;
  if (word.empty() || isOneOf(word, kItalianLeftAlone)) return false;
  if (const InflectionPair* row = firstPairEnding(kItalianNumber, word)) {
    // The matched ending is replaced up to the end of the string: "sole" ends in "e", so it
    // becomes "soli".
    word.replace(word.size() - std::char_traits<char>::length(row->from), std::string::npos,
                 row->to);
  }
  return true;
}

bool isPreposition(const std::string& word) {
  return isOneOf(word, inflection_tables::kItalianPrepositions);
}

void Flexion::suffixes_Italien(const std::string& word) {
  appendRowForms(inflection_tables::italianWordForms(), word);
}

void Flexion::flexItalien(const std::string& term) {
  results.clear();
  if (term.size() < minLength) return;
  std::vector<std::string> w;
  const int n = split(term, w, " ");
  if (n == 1) {
    results.push_back(w[0]);
    // An irregular word yields only its other side and skips the ending rows.
    if (const InflectionPair* pair = pairHolding(inflection_tables::kItalianIrregular, w[0])) {
      results.push_back(w[0] == pair->from ? pair->to : pair->from);
      return;
    }
    suffixes_Italien(w[0]);
    return;
  }
  // The unchanged words go to RemplirVect before any variant. Counts other than 2, 3 and 5 get
  // nothing more.
  RemplirVect(w);
  if (n == 2) {
    flexIt2Mot(w);
  } else if (n == 3) {
    flexIt3Mot(w);
  } else if (n == 5) {
    flexIt5Mot(w);
  }
}

void Flexion::flexIt2Mot(std::vector<std::string>& w) {
  toggleAllThenEmit(w, PlurielSingulierItalien);
}

void Flexion::flexIt3Mot(std::vector<std::string>& w) {
  // With a preposition in the middle, only the head word is switched, and the words after the
  // preposition are kept.
  if (isPreposition(w[1])) {
    if (PlurielSingulierItalien(w[0])) RemplirVect(w);
    return;
  }
  toggleAllThenEmit(w, PlurielSingulierItalien);
}

void Flexion::flexIt5Mot(std::vector<std::string>& w) {
  // Both linking positions must be prepositions; otherwise every word is toggled.
  if (isPreposition(w[1]) && isPreposition(w[3])) {
    if (PlurielSingulierItalien(w[0])) RemplirVect(w);
    return;
  }
  toggleAllThenEmit(w, PlurielSingulierItalien);
}

}  // namespace PEMB

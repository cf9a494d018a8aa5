// Portuguese: word forms of one word; number variants of terms of two to four
// words, steered by the linking words "de", "da", "do", "das" and "dos".
#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/FileUtil.h"
#include "common/WordUtil.h"

// Bytes above 0x7F are windows-1252, in octal: \343 a tilde, \365 o tilde.

namespace PEMB {

namespace inflection_tables {

// Rows are tried in order, so "il" comes before "l": "funil" gives "funis". "novo" under "o" gives
// "novos", "nova", "novas".
const std::vector<InflectionEndingRow>& portugueseWordForms() {
  static const std::vector<InflectionEndingRow> table = {
      {"ao", {"\343o", "\365es"}},
      {"s", {"ses"}},
      {"il", {"is"}},
      {"l", {"is"}},
      {"m", {"ns"}},
      {"oi", {"ois"}},
      {"ui", {"uis"}},
      {"e", {"es"}},
      {"r", {"res"}},
      {"n", {"nes"}},
      {"z", {"zes"}},
      {"a", {"as"}},
      {"o", {"os", "a", "as"}},
  };
  return table;
}

// Both directions sit in one table, so order matters. "ses", "zes" and "ais" come before the
// shorter "as", "is" and "s". "animal" becomes "animais" and "animais" becomes "animal"; "casas"
// becomes "casa" through "as". The final pair strips a lone "s".
const InflectionPair kPortugueseNumber[14] = {
    {"ses", "s"},        {"zes", "z"}, {"as", "a"},  {"al", "ais"}, {"ais", "al"},
    {"il", "is"},        {"is", "il"}, {"m", "ns"},  {"ns", "m"},   {"\343o", "\365es"},
    {"\365es", "\343o"}, {"r", "res"}, {"z", "zes"}, {"s", ""},
};

}  // namespace inflection_tables

// Returns false only for an empty word or "xxxx". With no matching pair, "s" is appended: "casa"
// becomes "casas".
bool PlurielSingulierPortugais(std::string& word) {
  if (word.empty() || word == "xxxx") return false;
  if (const InflectionPair* row = firstPairEnding(inflection_tables::kPortugueseNumber, word)) {
    word.replace(word.size() - std::char_traits<char>::length(row->from), std::string::npos,
                 row->to);
  } else {
    word += 's';
  }
  return true;
}

void Flexion::suffixes_Portugais(const std::string& word) {
  // A word that matches no row still gets one form, the word plus "s".
  if (!appendRowForms(inflection_tables::portugueseWordForms(), word)) {
    results.push_back(word + "s");
  }
}

void Flexion::flexPortugais(const std::string& term) {
  results.clear();
  if (term.size() < minLength) return;
  std::vector<std::string> w;
  const int n = split(term, w, " ");
  if (n == 1) {
    results.push_back(w[0]);
    suffixes_Portugais(w[0]);
    return;
  }
  // The unchanged words are passed on first. Counts above 4 get nothing further.
  RemplirVect(w);
  if (n == 2) {
    flexPt2Mot(w);
  } else if (n == 3) {
    flexPt3Mot(w);
  } else if (n == 4) {
    flexPt4Mot(w);
  }
}

void Flexion::flexPt2Mot(std::vector<std::string>& w) {
  toggleAllThenEmit(w, PlurielSingulierPortugais);
}

void Flexion::flexPt3Mot(std::vector<std::string>& w) {
  // After "de", only the head word switches number.
  if (w[1] == "de") {
    if (PlurielSingulierPortugais(w[0])) RemplirVect(w);
  } else if (w[1] == "da" || w[1] == "do" || w[1] == "das" || w[1] == "dos") {
    // The article follows the number of the last word.
    std::string k = w[0];
    // k keeps the head as it was before the switch, and UPermut below is called with it.
    const bool first = PlurielSingulierPortugais(w[0]);
    if (first) RemplirVect(w);
    if (!PlurielSingulierPortugais(w[2])) return;
    // The article is switched by the same table: "da" matches no pair and becomes "das", "das"
    // loses "s" through "as", and "do" and "dos" swap the same way.
    PlurielSingulierPortugais(w[1]);
    RemplirVect(w);
    if (first) {
      UPermut(w[0], k);
      RemplirVect(w);
    }
  } else {
    toggleAllThenEmit(w, PlurielSingulierPortugais);
  }
}

void Flexion::flexPt4Mot(std::vector<std::string>& w) {
  // The head is switched before w[1] is compared, which is fine because w[1] itself has not been
  // touched yet.
  const bool first = PlurielSingulierPortugais(w[0]);
  if (w[1] != "de") {
    bool any = first;
    // The call comes first in the expression so that || never skips it, and every remaining word
    // is switched even after one change.
    for (std::size_t k = 1; k < 4; ++k) any = PlurielSingulierPortugais(w[k]) || any;
    if (any) RemplirVect(w);
    return;
  }
  // With "de" as the second word, w[1] is kept, the last two words are switched, and then the head
  // is switched once more.
  if (first) RemplirVect(w);
  const bool third = PlurielSingulierPortugais(w[2]);
  const bool fourth = PlurielSingulierPortugais(w[3]);
  if (!third && !fourth) return;
  RemplirVect(w);
  if (PlurielSingulierPortugais(w[0])) RemplirVect(w);
}

}  // namespace PEMB

// Spanish: gender and number forms of one word; number variants of terms of
// two to four words around the linking words "de", "a", "del" and "de la".
#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/FileUtil.h"
#include "common/WordUtil.h"

// Bytes above 0x7F are windows-1252, in octal: \363 o acute, \355 i acute,
// \351 e acute.

namespace PEMB {

namespace inflection_tables {

// Ending order matters: "or" before "r"-free rows, "en" before "n". "luz" under "z" gives "luces",
// and "francés" under "és" gives "franceses", "francesa", "francesas".
const std::vector<InflectionEndingRow>& spanishWordForms() {
  static const std::vector<InflectionEndingRow> table = {
      {"ar", {"ares"}},         {"or", {"ores", "ora", "oras"}},
      {"\363n", {"ones"}},      {"\355n", {"ines"}},
      {"m", {"ms", "mes"}},     {"\351s", {"eses", "esa", "esas"}},
      {"o", {"os", "a", "as"}}, {"l", {"les"}},
      {"en", {"enes"}},         {"\355", {"\355s", "\355es"}},
      {"z", {"ces"}},           {"n", {"nes"}},
      {"d", {"des"}},           {"p", {"ps", "pes"}},
  };
  return table;
}

// "ciudad" becomes "ciudades" through "d", and "ciudades" becomes "ciudad" through "des". "casa"
// matches nothing and gains "s", while "casas" loses it through the last pair.
const InflectionPair kSpanishNumber[11] = {
    {"or", "ores"}, {"\363n", "ones"}, {"ones", "\363n"}, {"\355n", "ines"},
    {"l", "les"},   {"en", "enes"},    {"n", "nes"},      {"d", "des"},
    {"des", "d"},   {"z", "ces"},      {"s", ""},
};

}  // namespace inflection_tables

bool Flexion::PlurielSingulierEspagnol(std::string& word) {
  // Unlike the other languages' switches, this one also refuses words shorter than minLength, so
  // short middle words stay fixed.
  if (word.empty() || word.size() < minLength || word == "con" || word == "xxxx") return false;
  const InflectionPair* row = firstPairEnding(inflection_tables::kSpanishNumber, word);
  if (row == nullptr) {
    word += 's';
  } else {
    word.replace(word.size() - std::char_traits<char>::length(row->from), std::string::npos,
                 row->to);
  }
  return true;
}

void Flexion::suffixes_Espagnol(const std::string& word) {
  if (!appendRowForms(inflection_tables::spanishWordForms(), word)) results.push_back(word + "s");
}

void Flexion::flexEspagnol(const std::string& term) {
  results.clear();
  if (term.size() < minLength) return;
  std::vector<std::string> w;
  const int n = split(term, w, " ");
  if (n == 1) {
    results.push_back(w[0]);
    suffixes_Espagnol(w[0]);
    return;
  }
  RemplirVect(w);
  if (n == 2) {
    // A lambda wraps the call because the switch is a member that reads minLength.
    toggleAllThenEmit(w, [this](std::string& word) { return PlurielSingulierEspagnol(word); });
  } else if (n == 3) {
    flexEs3Mot(w);
  } else if (n == 4) {
    flexEs4Mot(w);
  }
}

void Flexion::flexEs3Mot(std::vector<std::string>& w) {
  // After "de" or "a", only the head changes.
  if (w[1] == "de" || w[1] == "a") {
    if (PlurielSingulierEspagnol(w[0])) RemplirVect(w);
  } else if (w[1] == "del") {
    if (PlurielSingulierEspagnol(w[0])) RemplirVect(w);
    if (!PlurielSingulierEspagnol(w[2])) return;
    // The single element now holds a blank, so the article becomes two words in the output.
    w[1] = "de los";
    RemplirVect(w);
    if (PlurielSingulierEspagnol(w[0])) RemplirVect(w);
  } else if (PlurielSingulierEspagnol(w[1])) {
    PlurielSingulierEspagnol(w[0]);
    PlurielSingulierEspagnol(w[2]);
    RemplirVect(w);
  } else {
    // The middle word stays ("con"): vary the outer words one at a time.
    std::string k1 = w[0];
    std::string k3 = w[2];
    // Copies are switched here, so w still holds the original words until UPermut is called.
    const bool changed1 = PlurielSingulierEspagnol(k1);
    const bool changed3 = PlurielSingulierEspagnol(k3);
    if (changed3) {
      UPermut(w[2], k3);
      RemplirVect(w);
    }
    if (changed1) {
      UPermut(w[0], k1);
      RemplirVect(w);
      if (changed3) {
        UPermut(w[2], k3);
        RemplirVect(w);
      }
    }
  }
}

void Flexion::flexEs4Mot(std::vector<std::string>& w) {
  // "casa de la playa" yields "casas de la playa", then "casas de las playas", then "casa de las
  // playas".
  if (w[1] == "de" && w[2] == "la") {
    if (PlurielSingulierEspagnol(w[0])) RemplirVect(w);
    // The article is set to "las" before w[3] is checked.
    w[2] = "las";
    if (!PlurielSingulierEspagnol(w[3])) return;
    RemplirVect(w);
    if (PlurielSingulierEspagnol(w[0])) RemplirVect(w);
    return;
  }
  toggleAllThenEmit(w, [this](std::string& word) { return PlurielSingulierEspagnol(word); });
}

}  // namespace PEMB

// Dutch: single words only, through an ordered list of rules for adjectives
// and plurals, then a table of endings. Every form is appended, so a rule
// that appends and declines can leave a form twice.
#include <cstring>

#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/FileUtil.h"

// Bytes above 0x7F are windows-1252, in octal: \353 e diaeresis, \351 e acute.

namespace PEMB {

namespace inflection_tables {

// Letter set for the last letter in regle2p1 and for the third-from-last letter in regle2p8;
// unlike kDutchConsonants2 it also holds 'c', 'h' and 'x'.
const char kDutchConsonants1[] = "chptkbdgfsvzlrmnjwx";
// Letter set that regle2p2 requires both for the last letter and for the letter two places before
// it.
const char kDutchConsonants2[] = "ptkbdgfsvzlrmnjw";
// Letter set for the last letter in regle2p7; it has no 'f', 's' or 'r', so those endings are left
// to regle2p5 to regle2p6a and to regle2p8.
const char kDutchConsonants3[] = "cptkbdgvzlmnjwxh";
// Letter set for the last two letters in the fallback of suffixes_Hollandais, which picks
// adjective forms when both letters belong to it.
const char kDutchConsonants4[] = "cptkbdgfvzslmnjwxh";

// Words that flexNl1Mot returns with only themselves in results.
const char* const kDutchLeftAlone[3] = {"meer", "meest", "miest"};

// flexNl1Mot appends the side of the matched pair that differs from the word, so "kind" gives
// "kinderen" and a match on the plural side maps back to the singular.
const InflectionPair kDutchIrregular[18] = {
    {"kind", "kinderen"},   {"been", "beenderen"}, {"deur", "deuren"},   {"manier", "manieren"},
    {"ei", "eieren"},       {"blad", "bladeren"},  {"stad", "steden"},   {"schip", "schepen"},
    {"smid", "smeden"},     {"koe", "koeien"},     {"vlo", "vlooien"},   {"kalf", "kalveren"},
    {"lied", "liederen"},   {"rund", "runderen"},  {"goed", "goederen"}, {"brief", "brieven"},
    {"gelid", "gelederen"}, {"lid", "leden"},
};

// Ending rows handed to appendRowForms by suffixes_Hollandais; longer endings come ahead of the
// shorter ones they end in ("baar" before "aar", "snel" before "el", "er" before "r").
const std::vector<InflectionEndingRow>& dutchEndings() {
  static const std::vector<InflectionEndingRow> table = {
      {"volk", {"volken", "volkeren"}},
      {"eur", {"eurs"}},
      {"dom", {"dommen"}},
      {"um", {"a", "ums"}},
      {"em", {"ems"}},
      {"man", {"lieden", "lui"}},
      {"st", {"ste", "sten"}},
      {"rd", {"rds", "rde"}},
      {"baar", {"bare", "barer", "barere", "baarst", "baarste"}},
      {"aar", {"aren", "aars"}},
      {"ien", {"iens"}},
      {"ier", {"iers"}},
      {"er", {"ers", "ere"}},
      {"heid", {"heden", "heids"}},
      {"schap", {"schappen"}},
      {"aan", {"anen"}},
      {"age", {"ages"}},
      {"iteit", {"iteiten"}},
      {"isme", {"ismen"}},
      {"nis", {"nissen"}},
      {"ing", {"ingen"}},
      {"je", {"jes"}},
      {"ei", {"eien"}},
      {"ice", {"ices"}},
      {"ie", {"ies", "ie\353n", "i\353n"}},
      {"ig", {"ige", "iger", "igere", "igst", "igste", "igen"}},
      {"lijk", {"lijke", "lijker", "lijkere", "lijkst", "lijkste", "lijken"}},
      {"loos", {"loze", "lozer", "lozere", "loost", "looste"}},
      {"isch", {"ische", "ischer", "ischere", "ischst", "ischste"}},
      {"eus", {"euze", "euzer", "euzere", "eust", "euste", "euzen"}},
      {"us", {"i"}},
      {"eel", {"ele", "\353le", "elen"}},
      {"snel", {"snelle", "sneller", "snellere", "snelst", "snelste"}},
      {"el", {"ele", "els", "elen", "eler", "elere", "elst", "elste"}},
      {"ant", {"ante", "anter", "antere", "antst", "antste", "anten"}},
      {"aal", {"ale", "alen"}},
      {"air", {"aire", "airder", "airdere", "airst", "airste", "airen"}},
      {"oir", {"oirs", "oire"}},
      {"esk", {"eske"}},
      {"uur", {"ure", "uurder", "uurdere", "uurst", "uurste"}},
      {"r", {"rs"}},
      {"n", {"ns", "ne"}},
      {"\351s", {"\351"}},
  };
  // Built once, on the first call, and shared by every later call.
  return table;
}

}  // namespace inflection_tables

namespace {

using inflection_tables::dutchEndings;
using inflection_tables::kDutchConsonants1;
using inflection_tables::kDutchConsonants2;
using inflection_tables::kDutchConsonants3;
using inflection_tables::kDutchConsonants4;
using inflection_tables::kDutchIrregular;
using inflection_tables::kDutchLeftAlone;

// Membership of a byte in a letter set; the terminating zero is no member.
bool in(const char* letters, char c) { return c != '\0' && std::strchr(letters, c) != nullptr; }

// Only a, e, i, o and u count; 'y' and accented letters do not.
bool isVowel(char c) { return in("aeiou", c); }

// The two bytes before the last one equal `pair`.
bool pairBeforeLast(const std::string& w, const char* pair) {
  const std::size_t n = w.size();
  // The size test keeps index n - 3 in range; "lief" with pair "ie" is true, since the bytes at
  // positions 1 and 2 are 'i' and 'e'.
  return n >= 3 && w[n - 3] == pair[0] && w[n - 2] == pair[1];
}

// k must not exceed the word's size.
std::string dropLast(const std::string& w, std::size_t k) { return w.substr(0, w.size() - k); }

// Appends in the given order and keeps forms that are already present.
void appendForms(std::vector<std::string>& results, std::initializer_list<std::string> forms) {
  results.insert(results.end(), forms.begin(), forms.end());
}

}  // namespace

// Empties results first, so a term under minLength or of more than one word leaves results empty.
void Flexion::flexHollandais(const std::string& term) {
  results.clear();
  if (term.size() < minLength) return;
  std::vector<std::string> words;
  if (split(term, words, " ") == 1) flexNl1Mot(words);
}

void Flexion::flexNl1Mot(std::vector<std::string>& words) {
  const std::string w = words[0];
  // The word itself is the first result and, for short or left-alone words, the only one.
  results.push_back(w);
  if (w.size() < minLength) return;
  for (const char* alone : kDutchLeftAlone) {
    if (w == alone) return;
  }
  // An irregular word gets its one partner form, and no rule runs.
  if (const InflectionPair* pair = pairHolding(kDutchIrregular, w)) {
    results.push_back(w == pair->from ? pair->to : pair->from);
    return;
  }
  const std::size_t n = w.size();
  // A separate copy is passed to the rules, which take a non-const reference; w itself stays as
  // read.
  std::string copy = w;
  // The rules run in this order and the first one returning true ends the word; regle2p5a and
  // regle2p6a can append forms and still return false, letting the later steps add more.
  if (regle2p5(copy) || regle2p5a(copy) || regle2p6(copy) || regle2p6a(copy)) return;
  // Plurals in "ven" and "zen" after a consonant or a diphthong.
  if (n >= 2 && w.back() == 'f' &&
      (in("rl", w[n - 2]) || pairBeforeLast(w, "eu") || pairBeforeLast(w, "ij") ||
       pairBeforeLast(w, "ui"))) {
    // After 'r', 'l' or one of the pairs "eu", "ij", "ui": "werf" gives "werven", "duif" gives
    // "duiven".
    results.push_back(dropLast(w, 1) + "ven");
    return;
  }
  if (n >= 2 && w.back() == 's' &&
      (in("lmnr", w[n - 2]) || pairBeforeLast(w, "ij") || pairBeforeLast(w, "ui"))) {
    // "hals" gives "halzen", "huis" gives "huizen".
    results.push_back(dropLast(w, 1) + "zen");
    return;
  }
  // regle2p8 accepts every word of two or more letters ending in 'r', so no such word gets past
  // this line.
  if (regle2p7(copy) || regle2p8(copy) || regle2p1(copy) || regle2p2(copy)) return;
  if (in("aiou", w.back())) {
    // A final 'a', 'i', 'o' or 'u' takes an apostrophe ("auto" gives "auto's"); a final 'e' does
    // not.
    results.push_back(w + "'s");
    return;
  }
  // Every word still left goes to the ending table and its fallback.
  suffixes_Hollandais(w);
}

// A doubled vowel before "f": the vowel written once before "ve".
bool Flexion::regle2p5(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || w.back() != 'f' || w[n - 3] != w[n - 2] || !in("aeou", w[n - 2])) return false;
  const std::string s = dropLast(w, 2);
  appendForms(results, {w + "st", w + "ste", s + "ve", s + "ver", s + "vere"});
  return true;
}

// Words ending in "ef" after any letter but 'e': "lief" gives "liefst", "liefste", "lieve",
// "liever", "lievere". The result is true only when the letter before "ef" is 'o' or 'i';
// otherwise the forms stay in results and flexNl1Mot goes on.
bool Flexion::regle2p5a(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || w.compare(n - 2, 2, "ef") != 0 || w[n - 3] == 'e') return false;
  const std::string s = dropLast(w, 1);
  appendForms(results, {w + "st", w + "ste", s + "ve", s + "ver", s + "vere"});
  return w[n - 3] == 'o' || w[n - 3] == 'i';
}

// A doubled vowel before "s": the vowel written once before "ze".
bool Flexion::regle2p6(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || w.back() != 's' || w[n - 3] != w[n - 2] || !in("aeou", w[n - 2])) return false;
  const std::string s = dropLast(w, 2);
  appendForms(results, {w + "t", w + "te", s + "ze", s + "zer", s + "zere"});
  return true;
}

// Same shape as regle2p5a with "es" and 'z': "vies" gives "viest", "vieste", "vieze", "viezer",
// "viezere" and returns true.
bool Flexion::regle2p6a(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || w.compare(n - 2, 2, "es") != 0 || w[n - 3] == 'e') return false;
  const std::string s = dropLast(w, 1);
  appendForms(results, {w + "t", w + "te", s + "ze", s + "zer", s + "zere"});
  return w[n - 3] == 'o' || w[n - 3] == 'i';
}

// A diphthong before a consonant: the adjective's forms on the whole word.
bool Flexion::regle2p7(std::string& w) {
  if (w.size() < 3 || !in(kDutchConsonants3, w.back())) return false;
  bool diphthong = false;
  for (const char* pair : {"ou", "eu", "ie", "oe", "ei", "ui"}) {
    diphthong = diphthong || pairBeforeLast(w, pair);
  }
  if (!diphthong) return false;
  appendForms(results, {w + "e", w + "er", w + "ere", w + "st", w + "ste"});
  return true;
}

// Always true for a word ending in 'r'. The fifth form depends on the letters before the 'r': a
// doubled vowel loses one letter ("zwaar" to "zware"), a consonant followed by a vowel adds "re",
// and anything else adds "e" ("fier" to "fiere").
bool Flexion::regle2p8(std::string& w) {
  const std::size_t n = w.size();
  if (n < 2 || w.back() != 'r') return false;
  appendForms(results, {w + "der", w + "dere", w + "st", w + "ste"});
  if (n >= 3 && w[n - 3] == w[n - 2] && in("aeou", w[n - 2])) {
    results.push_back(dropLast(w, 2) + "re");
  } else if (n >= 3 && in(kDutchConsonants1, w[n - 3]) && isVowel(w[n - 2])) {
    results.push_back(w + "re");
  } else {
    results.push_back(w + "e");
  }
  return true;
}

// A doubled vowel before a consonant: the vowel written once before endings.
bool Flexion::regle2p1(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || !in(kDutchConsonants1, w.back())) return false;
  const std::string s = dropLast(w, 1);
  if (s.size() > 2 && endsWith(s, "loo")) return false;
  if (!endsWith(s, "aa") && !endsWith(s, "ee") && !endsWith(s, "oo") && !endsWith(s, "uu")) {
    return false;
  }
  const std::string t = dropLast(s, 1) + w.back();
  appendForms(results, {w + "st", t + "e", t + "er", t + "ere", t + "en"});
  return true;
}

// A short vowel between consonants: the last consonant doubled before endings.
bool Flexion::regle2p2(std::string& w) {
  const std::size_t n = w.size();
  if (n < 3 || !in(kDutchConsonants2, w.back()) || !isVowel(w[n - 2]) ||
      !in(kDutchConsonants2, w[n - 3]) || endsWith(w, "ig") || endsWith(w, "el")) {
    return false;
  }
  const std::string t = w + w.back();
  appendForms(results, {w + "st", t + "e", t + "er", t + "ere", t + "en"});
  return true;
}

// Always returns true. When appendRowForms returns true, a table row has supplied the forms.
// Otherwise two final letters from kDutchConsonants4 give adjective forms ("zwart" to "zwarte",
// "zwarter", "zwartere", "zwartst", "zwartste"), and any other word gets "s", "en" and "e".
bool Flexion::suffixes_Hollandais(const std::string& w) {
  if (appendRowForms(dutchEndings(), w)) return true;
  const std::size_t n = w.size();
  if (n >= 2 && in(kDutchConsonants4, w[n - 2]) && in(kDutchConsonants4, w[n - 1])) {
    appendForms(results, {w + "e", w + "er", w + "ere", w + "st", w + "ste"});
  } else {
    appendForms(results, {w + "s", w + "en", w + "e"});
  }
  return true;
}

}  // namespace PEMB

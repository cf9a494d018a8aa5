// German: single words only, inflected by the first ending row they match,
// else declined as an adjective without a known ending.
#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/WordEnding.h"
#include "common/FileUtil.h"
#include "common/UAlphab.h"

// Bytes above 0x7F are windows-1252, written in octal so that a following
// letter never joins the escape: \344 a umlaut, \366 o umlaut, \374 u umlaut,
// \337 sharp s.

namespace PEMB {

namespace inflection_tables {

namespace {

using Replacements = std::vector<std::string>;

// Appends each ending to the whole stem in list order, so withEach("bar", {"e", "em"}) gives
// "bare", "barem".
Replacements withEach(const std::string& stem, std::initializer_list<const char*> endings) {
  Replacements forms;
  for (const char* ending : endings) forms.push_back(stem + ending);
  return forms;
}

// Keeps the order of both lists, which is the order the forms are later produced in.
void append(Replacements& to, const Replacements& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Pattern A: declension, comparative, then superlative with the part s.
InflectionEndingRow patternA(const std::string& ending, const std::string& s,
                             const Replacements& extra = {}) {
  // For patternA("bar", "st") this gives ten forms, "bare" through "bareres", then five more from
  // "barst", "barste" through "barstes", and then any extras: fifteen plus extras.
  Replacements forms =
      withEach(ending, {"e", "em", "en", "es", "er", "ere", "erem", "eren", "erer", "eres"});
  append(forms, withEach(ending + s, {"e", "em", "en", "er", "es"}));
  append(forms, extra);
  return {ending, forms};
}

// Pattern B: declension of the word, then comparative and superlative on the
// umlaut stem.
InflectionEndingRow patternB(const std::string& ending, const std::string& stem,
                             const std::string& s, const Replacements& extra = {}) {
  // For patternB("kalt", "kält", "st") this gives "kalte" through "kalter" from the word, "kälter"
  // through "kälteres" from the umlaut stem, then "kältste" through "kältstes": sixteen plus
  // extras.
  Replacements forms = withEach(ending, {"e", "em", "en", "es", "er"});
  append(forms, withEach(stem, {"er", "ere", "erem", "eren", "erer", "eres"}));
  append(forms, withEach(stem + s, {"e", "em", "en", "er", "es"}));
  append(forms, extra);
  return {ending, forms};
}

// Row order decides which row a word takes, because the first matching ending wins. "schaft"
// precedes "haft", so a word ending in "schaft" gets only "schaften". "ismus" precedes "us", so
// "Realismus" gets "ismusen" and never "en". "tum" precedes "um", and "klein" precedes "in". Each
// row's replacements stand in for its ending: "dunkel" under the "el" row yields "dunkels",
// "dunkeln", "dunkle" and so on.
std::vector<InflectionEndingRow> buildGermanEndings() {
  return {
      patternA("bar", "st"),
      patternA("ern", "st"),
      {"schaft", {"schaften"}},
      patternA("haft", "est"),
      patternA("ig", "st", {"igs"}),
      patternA("isch", "st"),
      patternA("ich", "st", {"ichs"}),
      patternA("los", "est"),
      patternA("sam", "st"),
      patternA("voll", "st"),
      patternA("wert", "est"),
      patternA("frei", "est"),
      patternA("leer", "st", {"leerst"}),
      patternA("fest", "est"),
      patternA("echt", "est"),
      patternB("arm", "\344rm", "st"),
      {"sicher", {"sichere", "sicherem", "sicheren", "sicheres", "sicherer"}},
      {"er", {"ere", "erem", "eren", "erer", "eres"}},
      patternB("stark", "st\344rk", "st"),
      patternA("ant", "est"),
      {"ast", {"aste", "asts", "astes", "asten"}},
      {"ismus", {"ismusen"}},
      {"ling", {"lings", "linge", "lingen"}},
      {"en",
       {"ens", "ene", "enem", "enen", "ener", "enes", "enst", "enste", "enstem", "ensten", "enster",
        "enstes", "enere", "enerem", "eneren", "enerer", "eneres"}},
      {"or", {"ors", "oren"}},
      {"us", {"en"}},
      {"e", {"en"}},
      {"el",
       {"els", "eln", "le", "ler", "len", "les", "lem", "lere", "lerer", "leren", "leres", "lerem",
        "elste", "elster", "elsten", "elstes", "elstem"}},
      patternA("klein", "st"),
      {"a", {"as", "en"}},
      {"ei", {"eien"}},
      {"eit", {"eite", "eitem", "eiten", "eiter", "eites"}},
      {"in", {"innen"}},
      {"ion", {"ionen"}},
      {"t\344t", {"t\344ten"}},
      {"ung", {"ungen"}},
      {"ur", {"uren"}},
      {"ment", {"ments", "menten"}},
      {"tum", {"tums", "tumes"}},
      patternB("hart", "h\344rt", "st", {"harts"}),
      patternB("kalt", "k\344lt", "st"),
      patternB("krank", "kr\344nk", "st"),
      patternB("lang", "l\344ng", "st"),
      patternB("scharf", "sch\344rf", "st"),
      patternB("schwarz", "schw\344rz", "est"),
      patternB("klug", "kl\374g", "st"),
      // "t" only: the stem already ends in sharp s.
      patternB("gro\337", "gr\366\337", "t"),
      patternB("arg", "\344rg", "st"),
      patternB("rot", "r\366t", "est"),
      patternB("dumm", "d\374mm", "st"),
      {"nis", {"nisse"}},
      {"hoch",
       {"hohe", "hohem", "hohen", "hohes", "hoher", "h\366her", "h\366here", "h\366herem",
        "h\366heren", "h\366herer", "h\366heres", "h\366chste", "h\366chstem", "h\366chsten",
        "h\366chster", "h\366chstes"}},
      patternB("kurz", "k\374rz", "est"),
      patternB("grob", "gr\366b", "st"),
      // "neuer" before "neues", unlike pattern A.
      {"neu",
       {"neue", "neuem", "neuen", "neuer", "neues", "neuere", "neuerem", "neueren", "neuerer",
        "neueres", "neueste", "neuestem", "neuesten", "neuester", "neuestes"}},
      {"um", {"ums", "en"}},
  };
}

}  // namespace

// The function-local static is built on the first call, and C++ guarantees that initialisation
// runs once even with concurrent callers. Later calls return the same vector by reference.
const std::vector<InflectionEndingRow>& germanEndings() {
  static const std::vector<InflectionEndingRow> table = buildGermanEndings();
  return table;
}

}  // namespace inflection_tables

namespace {

// Unlike the ending rows, nothing is removed from the word; each ending is appended to it whole.
void appendEach(std::vector<std::string>& results, const std::string& word,
                std::initializer_list<const char*> endings) {
  for (const char* ending : endings) results.push_back(word + ending);
}

}  // namespace

// The language is set and results are cleared before any check. A term shorter than minLength
// bytes, or one that split does not count as exactly one word, leaves results empty.
void Flexion::flexAllemand(const std::string& term) {
  language = LANG_GERMAN;
  results.clear();
  if (term.size() < minLength) return;
  std::vector<std::string> words;
  if (split(term, words, " ") != 1) return;
  // The word itself is always the first result, ahead of every generated form.
  results.push_back(words[0]);
  suffixes_Allemand(words[0]);
}

void Flexion::suffixes_Allemand(const std::string& word) {
  // A true return from appendRowForms ends the method, so the adjective fallback below never adds
  // to a row's forms.
  if (appendRowForms(inflection_tables::germanEndings(), word)) return;
  // No known ending: an adjective, with "e" before the superlative after a
  // sibilant or dental.
  if (word.empty()) return;
  // Only the last byte is tested, with "sch" as the one multi-byte check. "rasch" matches no row
  // and ends in "sch", so it gets "rascheste" through "raschestes". "gelb" gets "gelbste" through
  // "gelbstes".
  const char last = word.back();
  const bool sibilant = last == 'd' || last == 's' || last == 't' || last == 'x' || last == 'z' ||
                        last == '\337' || (word.size() >= 3 && endsWith(word, "sch"));
  if (sibilant) {
    appendEach(results, word, {"este", "estem", "esten", "ester", "estes"});
  } else {
    appendEach(results, word, {"ste", "stem", "sten", "ster", "stes"});
  }
  // Superlatives are always pushed first. The ten declension and comparative forms follow only
  // when isVoyelle does not count the last byte as a vowel, so "gelb" then adds "gelbe" through
  // "gelberes".
  if (!UAlphabFactory::getAlphab()->isVoyelle(last)) {
    appendEach(results, word, {"e", "em", "en", "es", "er", "ere", "erem", "eren", "erer", "eres"});
  }
}

}  // namespace PEMB

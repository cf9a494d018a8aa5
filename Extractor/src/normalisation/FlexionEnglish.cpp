// English: the number rule of one word and the phrase shapes built on it.
#include <cstring>

#include "Extractor/src/normalisation/Flexion.h"
#include "Extractor/src/normalisation/InflectionTables.h"
#include "Extractor/src/normalisation/WordEnding.h"
#include "common/FileUtil.h"
#include "common/UAlphab.h"
#include "common/WordUtil.h"

namespace PEMB {

namespace inflection_tables {

const InflectionPair kEnglishExceptions[39] = {
    {"potatoes", "potato"},
    {"potato", "potatoes"},
    {"from", "from"},
    {"into", "into"},
    {"about", "about"},
    {"against", "against"},
    {"among", "among"},
    {"gas", "gas"},
    {"b-to-b", "b-to-b"},
    {"b-to-c", "b-to-c"},
    {"fide", "fide"},
    {"inc", "inc"},
    {"graph", "graphs"},
    {"graphs", "graph"},
    {"all", "all"},
    {"any", "any"},
    {"different", "different"},
    {"major", "major"},
    {"other", "other"},
    {"our", "our"},
    {"some", "some"},
    {"their", "their"},
    {"these", "this"},
    {"this", "these"},
    {"those", "that"},
    {"that", "those"},
    {"your", "your"},
    {"men", "man"},
    {"man", "men"},
    {"child", "children"},
    {"children", "child"},
    {"thesaurus", "thesauri"},
    {"thesauri", "thesaurus"},
    {"hydrolysis", "hydrolysis"},
    {"echo", "echoes"},
    {"echoes", "echo"},
    {"series", "series"},
    {"mouse", "mice"},
    {"mice", "mouse"},
};

const InflectionPair kEnglishEndings[14] = {
    {"sses", "ss"}, {"uses", "us"}, {"ies", "y"}, {"xes", "x"},   {"hes", "h"},
    {"man", "men"}, {"men", "man"}, {"ses", "s"}, {"ss", "sses"}, {"us", "uses"},
    {"h", "hes"},   {"x", "xes"},   {"y", "ies"}, {"s", ""},
};

}  // namespace inflection_tables

namespace {

// Plural to singular or singular to plural, in place. True when a rule
// applied, also for an invariant word that maps to itself; false for a word
// that is too short, ends in "ed" or holds a digit.
bool PlurielSingulierEn(std::string& word, unsigned long minLength) {
  using namespace inflection_tables;
  if (word.size() < minLength) return false;
  if (endsWith(word, "ed")) return false;
  const UAlphab* alphabet = UAlphabFactory::getAlphab();
  for (char c : word) {
    if (alphabet->EstNum(c)) return false;
  }
  for (const InflectionPair& exception : kEnglishExceptions) {
    if (word == exception.from) {
      word = exception.to;
      return true;
    }
  }
  for (const InflectionPair& row : kEnglishEndings) {
    if (!endsWith(word, row.from)) continue;
    const std::size_t stem = word.size() - std::strlen(row.from);
    // After a vowel, "y" takes a plain "s" (day, days); a lone "y" has none.
    if (std::strcmp(row.from, "y") == 0 && stem > 0 && alphabet->isVoyelle(word[stem - 1])) {
      word += 's';
    } else {
      word.replace(stem, std::string::npos, row.to);
    }
    return true;
  }
  word += 's';
  return true;
}

}  // namespace

void Flexion::flexAnglais(const std::string& term) {
  if (term.size() < minLength) return;
  std::vector<std::string> w;
  const std::size_t n = split(term, w, " ");
  RemplirVect(w);

  // Toggles word k (0-based) and emits when the rule applied.
  const auto toggle = [&](std::size_t k) {
    if (PlurielSingulierEn(w[k], minLength)) RemplirVect(w);
  };

  if (n == 1) {
    std::string word = w[0];
    if (PlurielSingulierEn(word, minLength)) results.push_back(word);
  } else if (n == 3 && w[1] == "of") {
    // X of Y: both numbers, then the compound Y X.
    const std::string a = w[0];
    const std::string b = w[2];
    toggle(2);
    toggle(0);
    w[2] = b;
    RemplirVect(w);
    w[1].clear();
    if (endsWith(w[2], "s")) PlurielSingulierEn(w[2], minLength);
    UPermut(w[0], w[2]);
    RemplirVect(w);
    toggle(0);
    w[0] = b;
    w[2] = a;
    RemplirVect(w);
    toggle(0);
  } else if (n == 4 && w[1] == "and") {
    // X and Y Z: the phrase reduced to X Z and to Y Z, each in both numbers.
    const std::string p = w[2];
    std::string q = w[3];
    toggle(3);
    w[1].clear();
    w[2].clear();
    RemplirVect(w);
    UPermut(w[3], q);
    RemplirVect(w);
    w[0] = p;
    RemplirVect(w);
    UPermut(w[3], q);
    RemplirVect(w);
  } else if (n == 4 && w[1] == "of" && w[2] == "the") {
    // X of the Y: with and without "the", then the compound Y X.
    const auto cycle = [&] {
      toggle(3);
      toggle(3);
      toggle(0);
      toggle(3);
    };
    cycle();
    w[2].clear();
    cycle();
    w[1].clear();
    UPermut(w[0], w[3]);
    cycle();
  } else if (n == 6 && w[1] == "and" && w[4] == "of") {
    // X and Y Z of W: X Z of W and Y Z of W, numbers untouched.
    const std::string p = w[2];
    w[1].clear();
    w[2].clear();
    RemplirVect(w);
    w[0] = p;
    RemplirVect(w);
  } else if (n > 0) {
    toggle(n - 1);
  }
}

}  // namespace PEMB

/*
 * Generates the inflected forms of a term for one language. flexGenerate builds a fresh Flexion
 * for each call, hands the term to that language's entry, and copies the collected results to the
 * caller. Entries add forms in two ways: RemplirVect joins words and goes through U_push_back,
 * which drops duplicates, while appendRowForms pushes table forms straight onto results,
 * duplicates included. Unsupported languages print a notice and yield nothing.
 */
#include "Extractor/src/normalisation/Flexion.h"

#include <algorithm>
#include <cstdio>

#include "Extractor/src/normalisation/InflectionTables.h"
#include "common/WordUtil.h"

namespace PEMB {

namespace {

// The one place the generator writes its diagnostic.
void reportUndefinedLanguage(int language) {
  std::printf("\n  ==> Flexion for language=%d not defined <== \n", language);
  std::fflush(stdout);
}

// Worked values: 1 gives 3, 5 gives 5, 0 gives 0 (any length), and -1 gives 18446744073709551615.
std::uint64_t minimumLength(int inflection) {
  if (inflection == 1) return 3;
  // Sign-extended on purpose: a negative setting disables inflection by length.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(inflection));
}

}  // namespace

// Rows are tried in table order and the first whose ending fits wins, so a longer ending placed
// after a shorter one it ends with is never chosen.
const InflectionEndingRow* firstRowEnding(const std::vector<InflectionEndingRow>& rows,
                                          const std::string& word) {
  for (const InflectionEndingRow& row : rows) {
    if (endsWith(word, row.ending)) return &row;
  }
  return nullptr;
}

Flexion::Flexion(int language, int inflection)
    : language(language), minLength(minimumLength(inflection)) {}

void Flexion::U_push_back(const std::string& form) {
  // A linear search keeps the first-seen order; the cost grows with the square of the number of
  // forms.
  if (std::find(results.begin(), results.end(), form) == results.end()) results.push_back(form);
}

void Flexion::RemplirVect(std::vector<std::string>& words) {
  std::string candidate;
  for (const std::string& word : words) {
    // Skipping empty words avoids double blanks; if every word is empty, an empty form is still
    // added.
    if (word.empty()) continue;
    if (!candidate.empty()) candidate += ' ';
    candidate += word;
  }
  if (language == LANG_FRENCH) {
    std::string joined;
    // Only a positive answer from USupApo replaces the candidate; otherwise the blanks stay.
    if (USupApo(candidate, joined) > 0) candidate = joined;
  }
  U_push_back(candidate);
}

void Flexion::RemplirVect(std::vector<std::string>& words, int index, const std::string& first,
                          const std::string& second, const std::string& third,
                          const std::string& fourth) {
  // An index outside the words emits nothing.
  if (index < 0 || static_cast<std::size_t>(index) >= words.size()) return;
  // Copies, so a substitute that is one of the words stays what it was.
  const std::string substitutes[] = {first, second, third, fourth};
  const std::string kept = words[index];
  // An empty `third` stops at two substitutes even when `fourth` is set: ("s", "p", "", "x") gives
  // 2.
  const int count = third.empty() ? 2 : fourth.empty() ? 3 : 4;
  for (int i = 0; i < count; ++i) {
    words[index] = substitutes[i];
    RemplirVect(words);
  }
  words[index] = kept;
}

bool Flexion::appendRowForms(const std::vector<InflectionEndingRow>& rows,
                             const std::string& word) {
  const InflectionEndingRow* row = firstRowEnding(rows, word);
  if (row == nullptr) return false;
  // endsWith has already shown the ending fits, so the subtraction cannot go below zero.
  const std::string stem = word.substr(0, word.size() - row->ending.size());
  for (const std::string& replacement : row->replacements) results.push_back(stem + replacement);
  return true;
}

long flexGenerate(eLang language, const std::string& term, std::vector<std::string>& forms,
                  int inflection) {
  // Cleared first, so the unsupported-language path also leaves the vector empty before returning
  // 0.
  forms.clear();
  Flexion flexion(language, inflection);
  switch (language) {
    case LANG_FRENCH:
      flexion.flexFrancais(term);
      break;
    case LANG_ENGLISH:
      flexion.flexAnglais(term);
      break;
    case LANG_GERMAN:
      flexion.flexAllemand(term);
      break;
    case LANG_SPANISH:
      flexion.flexEspagnol(term);
      break;
    case LANG_DUTCH:
      flexion.flexHollandais(term);
      break;
    case LANG_PORTUGUESE:
      flexion.flexPortugais(term);
      break;
    case LANG_ITALIAN:
      flexion.flexItalien(term);
      break;
    default:
      reportUndefinedLanguage(language);
      return 0;
  }
  forms = flexion.results;
  return static_cast<long>(forms.size());
}

}  // namespace PEMB

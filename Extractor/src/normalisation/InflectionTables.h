// The constant word and ending tables of the inflection rules, one block per
// language, as 8-bit text in windows-1252. The rule code reads them in the
// order given, so the order matters as much as the entries; tests pin each
// table's size and a few entries, its first and last among them.
//
// Thread-safety: all constant; the tables built on first use are built once.
#ifndef PEMB_EXTRACTOR_NORMALISATION_INFLECTIONTABLES_H_
#define PEMB_EXTRACTOR_NORMALISATION_INFLECTIONTABLES_H_

#include <cstddef>
#include <string>
#include <vector>

#include "Extractor/src/normalisation/WordEnding.h"

namespace PEMB {

// A word or ending and what replaces it.
struct InflectionPair {
  const char* from;
  const char* to;
};

// An ending and the strings that in turn replace it, one form each.
struct InflectionEndingRow {
  std::string ending;
  std::vector<std::string> replacements;
};

// The first row whose ending `word` ends with (the word may be the ending
// alone), or null.
const InflectionEndingRow* firstRowEnding(const std::vector<InflectionEndingRow>& rows,
                                          const std::string& word);
template <std::size_t N>
const InflectionPair* firstPairEnding(const InflectionPair (&pairs)[N], const std::string& word) {
  for (const InflectionPair& pair : pairs) {
    if (endsWith(word, pair.from)) return &pair;
  }
  return nullptr;
}
// The pair of which `word` is one side, or null.
template <std::size_t N>
const InflectionPair* pairHolding(const InflectionPair (&pairs)[N], const std::string& word) {
  for (const InflectionPair& pair : pairs) {
    if (word == pair.from || word == pair.to) return &pair;
  }
  return nullptr;
}

namespace inflection_tables {

// English: irregular and invariant words (whole-word match), then endings
// tried in order; row 13 ("y") also has a vowel condition in the rule code.
extern const InflectionPair kEnglishExceptions[39];
extern const InflectionPair kEnglishEndings[14];

// German: the ending rows, adjective patterns expanded; the first row whose
// ending the word ends with decides.
const std::vector<InflectionEndingRow>& germanEndings();

// Spanish: word forms of one word, then the number rule of phrase words.
const std::vector<InflectionEndingRow>& spanishWordForms();
extern const InflectionPair kSpanishNumber[11];

// Italian: irregular plurals of one word, its word forms; the number switch of
// phrase words, the words it leaves alone and the prepositions that keep the
// words after them.
extern const InflectionPair kItalianIrregular[5];
const std::vector<InflectionEndingRow>& italianWordForms();
extern const InflectionPair kItalianNumber[7];
extern const char* const kItalianLeftAlone[32];
extern const char* const kItalianPrepositions[15];

// Portuguese: word forms of one word, then the number switch.
const std::vector<InflectionEndingRow>& portugueseWordForms();
extern const InflectionPair kPortugueseNumber[14];

// French: invariant and irregular words, the number endings (rows 1 and 2
// only after a consonant) and the word forms (row 17 not after "a").
extern const char* const kFrenchInvariant[48];
extern const InflectionPair kFrenchIrregular[50];
extern const InflectionPair kFrenchNumber[11];
const std::vector<InflectionEndingRow>& frenchWordForms();

// Dutch: the letter sets of the rules, the words left alone, the irregular
// pairs and the ending table tried after every rule has declined.
extern const char kDutchConsonants1[];  // 19 letters
extern const char kDutchConsonants2[];  // 16 letters
extern const char kDutchConsonants3[];  // 16 letters
extern const char kDutchConsonants4[];  // 18 letters
extern const char* const kDutchLeftAlone[3];
extern const InflectionPair kDutchIrregular[18];
const std::vector<InflectionEndingRow>& dutchEndings();

}  // namespace inflection_tables

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_INFLECTIONTABLES_H_

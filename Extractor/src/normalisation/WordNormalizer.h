// PEMB::WordNormalizer: the form under which the engine compares words.
//
// A word's normal form is its accent-poor form (`topoor`) with a stop word
// emptied, a known prefix removed and an ending rule applied; concept keys,
// grouping, synonyms and fuzzy pairs compare words by it. Removal-only
// normalisation cuts endings whose first replacement is empty; full
// normalisation also tries replacements, steered by the words of the run's
// dictionary and by the normal forms it has already produced.
//
// Input: 8-bit words in the internal encoding and an eLang. The per-language
// stop words, ending rules and prefixes are built in; a language outside 0 to
// 12 is treated as one without lists (no stop words, rules or prefixes).
//
// Ownership: the normaliser owns all its lists; the project keeps one by value.
//
// Thread-safety: none; one project thread uses it. Full normalisation records
// its results, so two full normalisations must not run at once. `topoor`
// reads no member and may run anywhere.
//
// Errors: nothing is reported; a word without matching entries stays as it
// is. Only std::bad_alloc propagates.
#ifndef PEMB_EXTRACTOR_NORMALISATION_WORDNORMALIZER_H_
#define PEMB_EXTRACTOR_NORMALISATION_WORDNORMALIZER_H_

#include <set>
#include <string>
#include <vector>

#include "Extractor/src/normalisation/NormalisationVocabulary.h"
#include "Extractor/src/normalisation/Setelems.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

class DvmDico;

// A dictionary word and its accent-poor form; records are equal when their
// accent-poor forms are.
struct FormAndPoored {
  std::string poored;
  std::string form;
  int typeId = 0;
  bool operator<(const FormAndPoored& other) const { return poored < other.poored; }
};

// An accent-poor form and its normal form, ordered by the accent-poor form.
struct FormAndNormalized {
  std::string poored;
  std::string normalized;
  bool operator<(const FormAndNormalized& other) const { return poored < other.poored; }
};

// Orders word records by decreasing length of the form.
struct FormAndPoored_length {
  bool operator()(const FormAndPoored& a, const FormAndPoored& b) const {
    return a.form.size() > b.form.size();
  }
};

class WordNormalizer {
 public:
  // Builds the per-language lists; every other set starts empty.
  WordNormalizer();

  // Stop words are matched exactly, case and accents included.
  bool isEmptyWord(eLang language, const std::string& word) const;
  // Substitution keywords are the same for every language.
  bool isSubskwWord(eLang language, const std::string& word) const;
  void loadsubskw(std::vector<std::string>& words);

  // The normal form of `word` into `out`. The type name "url" keeps a lone
  // "-" or "/"; "Person" keeps a final "'s" or "'" and stops after the accent
  // folding. With `removalOnly` off, the result joins the normal forms.
  void normalize(const std::string& word, std::string& out, eLang language, std::string typeName,
                 bool removalOnly);

  // The accent-poor form, in place: for German (4) first the umlauts and sharp
  // s spelled out and "ue", "ae", "oe" read as u, a, o; then every byte through
  // the accent table of the process alphabet's code page (windows-1252 maps
  // the o with stroke to the digit 0 and y acute and y diaeresis to 'Y';
  // windows-1250 maps its accented letters to small base letters).
  static void topoor(eLang language, std::string& text);

  // ------------------------------------------------ lists of the run's words
  // Built from a concept dictionary (remembered, never owned) by the
  // grouping, in this order: the word list (every word of the indexed and
  // forced concepts with its accent-poor form; one-word concepts also give
  // the one-word forms), then the normalised list (accent-poor form to full
  // normal form, longest words first, so that their normal forms attract the
  // shorter words). Sorting is stable: every run gives the same lists.
  void initWordList(DvmDico& dictionary, eLang language);
  // Keeps the first record of an accent-poor form.
  void insertInWordList(const std::string& form, const std::string& poorForm, int typeId);
  bool isInWordList(const std::string& poored) const;
  // Empties the word list and the one-word forms.
  void cleanWordList();
  // The number of records in the word list.
  int initNormalizedList(DvmDico& dictionary, eLang language);
  void insertInNormalizedList(const std::string& poorForm, const std::string& normalizedForm);
  // `out` = the normal form recorded for the word's accent-poor form, else
  // that accent-poor form; always true.
  bool findInNormalizedList(eLang language, const std::string& word, std::string& out) const;
  // Empties the normalised list and the normal forms.
  void cleanNormalizedList();

 private:
  const Emptywords& stopWordsOf(eLang language) const;
  const Suffixes& endingRulesOf(eLang language) const;
  const Prefixes& prefixesOf(eLang language) const;

  std::set<std::string> subskw_;
  Emptywords emptywords_[kNormalisationLanguages];
  Suffixes suffixes_[kNormalisationLanguages];
  Prefixes prefixes_[kNormalisationLanguages];
  std::set<FormAndPoored> wordList_;
  std::set<FormAndNormalized> normalizedList_;
  std::set<std::string> normalForms_;
  std::set<std::string> oneWordForms_;
  DvmDico* dictionary_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_WORDNORMALIZER_H_

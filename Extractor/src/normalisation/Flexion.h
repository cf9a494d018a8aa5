// The inflection generator: a term (a word or a short phrase) and its
// inflected variants, the singular and plural of its nouns, the forms of its
// adjectives and, for some languages, the phrase without or with other
// linking words.
//
// Input: the term as 8-bit text in the internal encoding (windows-1252 for
// every language handled here), its language and its inflection setting: 1
// inflects with the default minimum length of 3 bytes, any other value n with
// minimum length n. The setting is widened with its sign, so a negative one
// is a minimum length no term reaches. Words are cut at blanks only; rules
// compare bytes exactly (no case or accent folding).
//
// Ownership: flexGenerate fills the caller's vector; a Flexion is the working
// record of one call and owns its results.
//
// Thread-safety: calls share only constant tables and the read-only process
// alphabet, so they may run in parallel.
//
// Limits: a language without rules (0, 3, 7, 9, 11, 12 and any value outside
// the eLang range) yields no form and writes one notice on standard output;
// that is not an error.
//
// Errors: any term (empty, blanks only, binary bytes) yields the forms its
// language gives, possibly none. Only std::bad_alloc propagates.
#ifndef PEMB_EXTRACTOR_NORMALISATION_FLEXION_H_
#define PEMB_EXTRACTOR_NORMALISATION_FLEXION_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/LanguageEncoding.h"

namespace PEMB {

struct InflectionEndingRow;

// Empties `forms`, then fills it with the term's forms in the order produced
// (for most languages the term itself, with single blanks, comes first).
// Returns the number of forms.
long flexGenerate(eLang language, const std::string& term, std::vector<std::string>& forms,
                  int inflection);

// Italian number switch, in place: false for an empty word and the 32
// articulated prepositions and "con"; otherwise true, also when no ending
// matched and the word stayed.
bool PlurielSingulierItalien(std::string& word);
// One of the 15 Italian prepositions after which the words stay as written.
bool isPreposition(const std::string& word);
// Portuguese number switch, in place: false for an empty word and "xxxx",
// otherwise true.
bool PlurielSingulierPortugais(std::string& word);

class Flexion {
 public:
  Flexion(int language, int inflection);

  // Emit operations. U_push_back adds a form unless the same bytes are there.
  // RemplirVect joins the non-empty words with single blanks (in French
  // without the blank after an apostrophe) and adds the result through
  // U_push_back; the words are left as they were. The substitute form sets
  // word `index` to `first`, then `second`, then `third` when it is not
  // empty and then `fourth` when it is not empty either, emitting after
  // each, and restores the word. Appending to `results` directly skips the
  // duplicate test.
  void U_push_back(const std::string& form);
  void RemplirVect(std::vector<std::string>& words);
  void RemplirVect(std::vector<std::string>& words, int index, const std::string& first,
                   const std::string& second, const std::string& third, const std::string& fourth);

  // Per-language entries: on entry `results` is empty; they add its forms.
  // The procedures of n words (...Mot) expect exactly n words as the entries
  // hand them over (flexFr5Mot also hands its five to flexFr3Mot and
  // flexFr4MotGlobal), and change them as they go.
  void flexAnglais(const std::string& term);
  void flexAllemand(const std::string& term);
  // The forms of one German word, appended directly.
  void suffixes_Allemand(const std::string& word);

  void flexEspagnol(const std::string& term);
  // The forms of one Spanish word, appended directly.
  void suffixes_Espagnol(const std::string& word);
  // Singular to plural or back, in place; false for an empty word, one
  // shorter than minLength, "con" and "xxxx".
  bool PlurielSingulierEspagnol(std::string& word);
  void flexEs3Mot(std::vector<std::string>& words);
  void flexEs4Mot(std::vector<std::string>& words);

  void flexFrancais(const std::string& term);
  void flexFr1Mot(std::vector<std::string>& words);
  void flexFr2Mot(std::vector<std::string>& words);
  void flexFr3Mot(std::vector<std::string>& words);
  void flexFr4Mot(std::vector<std::string>& words);
  void flexFr5Mot(std::vector<std::string>& words);
  // The general procedure of four and five words.
  void flexFr4MotGlobal(std::vector<std::string>& words);
  // Singular to plural or back, in place: false for a word with a digit, an
  // invariant word and a word shorter than minLength that is not irregular.
  bool PlurielSingulierFr(std::string& word, unsigned long minLength);
  bool invariantFr(const std::string& word);
  // Replaces an irregular word by its partner; false for any other word.
  bool exceptionFr(std::string& word);
  // The forms of one French word, added with U_push_back.
  void suffixes_Francais(const std::string& word);

  void flexHollandais(const std::string& term);
  // One Dutch word (the first element): the word, then the forms of the
  // first rule that takes it.
  void flexNl1Mot(std::vector<std::string>& words);
  // Dutch rules, each on a copy of the word: append their forms and tell
  // whether they take the word. 2.5a and 2.6a may append and still decline.
  bool regle2p1(std::string& word);
  bool regle2p2(std::string& word);
  bool regle2p5(std::string& word);
  bool regle2p5a(std::string& word);
  bool regle2p6(std::string& word);
  bool regle2p6a(std::string& word);
  bool regle2p7(std::string& word);
  bool regle2p8(std::string& word);
  // The ending table and its fallback; always true.
  bool suffixes_Hollandais(const std::string& word);

  void flexItalien(const std::string& term);
  // The forms of one Italian word, appended directly.
  void suffixes_Italien(const std::string& word);
  void flexIt2Mot(std::vector<std::string>& words);
  void flexIt3Mot(std::vector<std::string>& words);
  void flexIt5Mot(std::vector<std::string>& words);

  void flexPortugais(const std::string& term);
  // The forms of one Portuguese word, appended directly.
  void suffixes_Portugais(const std::string& word);
  void flexPt2Mot(std::vector<std::string>& words);
  void flexPt3Mot(std::vector<std::string>& words);
  void flexPt4Mot(std::vector<std::string>& words);

  int language;
  std::uint64_t minLength;
  std::vector<std::string> results;

 private:
  // Appends the word with the ending of the first matching row replaced by
  // each replacement; false when no row matches.
  bool appendRowForms(const std::vector<InflectionEndingRow>& rows, const std::string& word);
  // Applies a number rule to every word, then emits the words once when it
  // reported a change for any.
  template <typename Rule>
  void toggleAllThenEmit(std::vector<std::string>& words, Rule rule) {
    bool any = false;
    for (std::string& word : words) any = rule(word) || any;
    if (any) RemplirVect(words);
  }
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NORMALISATION_FLEXION_H_

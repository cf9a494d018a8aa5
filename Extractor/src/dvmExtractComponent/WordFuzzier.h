// PEMB::WordFuzzier: fuzzy word keys, string likeness and the table of word
// pairs that fuzzy grouping must keep apart.
//
// A fuzzy key drops the doubled consonants and the vowels after a word's
// first vowel (a vowel after a byte that is neither vowel nor consonant
// stays), so spelling variants of a word share it. Excluded pairs are filed
// in groups under their key; getFuzzyExcludeKey then appends the number of
// the group a surface is closest to, so excluded partners get different keys.
//
// Input: 8-bit words in the internal encoding. The vowels are the apostrophe,
// a, e, i, o, u, y and the accented small letters à é è ê ë ï î ô ö; the
// consonants the other 20 small ASCII letters; every other byte is neither.
//
// Ownership: the project keeps one fuzzier for its whole life. The word
// normaliser given to setWordNormalizer is not owned.
//
// Thread-safety: none; the grouping thread uses it. Tables only grow.
//
// Errors: nothing is reported; only std::bad_alloc propagates.
#ifndef PEMB_EXTRACTOR_WORDFUZZIER_H_
#define PEMB_EXTRACTOR_WORDFUZZIER_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/LanguageEncoding.h"

namespace PEMB {

class DvmDico;
class DvmConcept;
class WordNormalizer;

class WordFuzzier {
 public:
  // Minimum length 5, empty tables.
  WordFuzzier();

  void setWordNormalizer(WordNormalizer* normalizer, eLang language);
  void setMinChars(int minChars);

  // Writes the fuzzy key of `word` into `key` (callers pass it empty). With
  // `shortWordRule` on and `length` below the minimum length the key is the
  // word itself, followed by "_0" when `markShort`.
  void getkey(const std::string& word, std::string& key, bool markShort, int length,
              bool shortWordRule) const;
  void fuzzy(const std::string& word, std::string& key, bool markShort, int length,
             bool shortWordRule) const {
    getkey(word, key, markShort, length, shortWordRule);
  }

  // 1000 for equal strings; 0 when exactly one is empty; otherwise 3 for each
  // equal vowel and 1 for each other equal byte at the same index from the
  // start, plus 1 for each equal vowel at the same distance from the end.
  static int similarity(const std::string& a, const std::string& b);

  // False when an excluded partner of `surface` is in `group`.
  bool isCompatible(const std::string& surface, const std::set<std::string>& group) const;

  // Files the concept's comparable surface under its sorted key.
  void addFuzzy(DvmDico& dictionary, DvmConcept& concept);
  // Reads the excluded pairs ("first<TAB>second", or one word) whose words
  // are in the project's word list, and files their words. Returns 0.
  int loadFuzzyPair(DvmDico& dictionary, const std::vector<std::string>& lines);

  // `key` unchanged when it has no groups; otherwise followed by "~#" and the
  // number (from 1) of the group holding the member most like `surface`, 0
  // when no member is alike at all.
  std::string getFuzzyExcludeKey(std::string key, std::string surface) const;

  // addFuzzy's filing of a surface under a key: a new key gets the groups
  // {key} and {surface}; otherwise the surface joins the first later group it
  // is compatible with, or a new group.
  void fileSurface(const std::string& key, const std::string& surface);
  // Records the pair in both directions.
  void addExcludedPair(const std::string& first, const std::string& second);

  static bool isVowel(unsigned char c);
  static bool isConsonant(unsigned char c);

 private:
  int minChars_;
  std::multimap<std::string, std::set<std::string>> fuzzyGroups_;
  std::multimap<std::string, std::string> excludedPairs_;
  WordNormalizer* normalizer_;
  eLang language_;
};

// The concept's words ordered by normalised form, stop words left out,
// joined with blanks, in accent-poor lower case.
std::string doSurfaceWithoutEmptyWords(DvmDico& dictionary, DvmConcept& concept);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_WORDFUZZIER_H_

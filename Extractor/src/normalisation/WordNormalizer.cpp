/*
 * Turns a word into the form the engine compares words by: normalize trims possessive apostrophes,
 * empties stop words and substitution keywords, folds accents through topoor, strips one prefix
 * and then applies ending rules. The per-language lists are built once in the constructor and
 * reached only through the *Of accessors, which hand back shared empty lists for a language
 * without lists. Full normalisation reads and grows normalForms_ and reads oneWordForms_ and
 * wordList_. Its results therefore depend on the word lists filled beforehand and on the order of
 * earlier calls.
 */
#include "Extractor/src/normalisation/WordNormalizer.h"

#include <algorithm>
#include <array>
#include <list>

#include "Extractor/src/normalisation/WordEnding.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

using AccentTable = std::array<unsigned char, 256>;

// One run of bytes, first to last inclusive, all mapped to base.
struct AccentRange {
  unsigned char first;
  unsigned char last;
  char base;
};

// Starts from the identity, so every byte outside the ranges, ASCII included, maps to itself.
// Ranges are applied in order, so a later range overwrites an earlier one where they overlap.
// Being constexpr, both tables are built at compile time.
constexpr AccentTable makeAccentTable(const AccentRange* ranges, std::size_t count) {
  AccentTable table{};
  for (int b = 0; b < 256; ++b) table[b] = static_cast<unsigned char>(b);
  for (std::size_t i = 0; i < count; ++i) {
    for (int b = ranges[i].first; b <= ranges[i].last; ++b) {
      table[b] = static_cast<unsigned char>(ranges[i].base);
    }
  }
  return table;
}

// Ø and ø become the digit 0 and ý, ÿ a capital Y: callers' keys rely on it.
constexpr AccentRange kWindows1252Ranges[] = {
    {0xC0, 0xC5, 'A'}, {0xC7, 0xC7, 'C'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD0, 0xD0, 'D'},
    {0xD1, 0xD1, 'N'}, {0xD2, 0xD6, 'O'}, {0xD8, 0xD8, '0'}, {0xD9, 0xDC, 'U'}, {0xDD, 0xDD, 'Y'},
    {0xE0, 0xE5, 'a'}, {0xE7, 0xE7, 'c'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'}, {0xF0, 0xF0, 'd'},
    {0xF1, 0xF1, 'n'}, {0xF2, 0xF6, 'o'}, {0xF8, 0xF8, '0'}, {0xF9, 0xFC, 'u'}, {0xFD, 0xFD, 'Y'},
    {0xFF, 0xFF, 'Y'},
};

// Every accented letter of windows-1250 becomes its small base letter.
constexpr AccentRange kWindows1250Ranges[] = {
    {0x8A, 0x8A, 's'}, {0x8C, 0x8C, 's'}, {0x9A, 0x9A, 's'}, {0x9C, 0x9C, 's'}, {0xAA, 0xAA, 's'},
    {0xBA, 0xBA, 's'}, {0x8D, 0x8D, 't'}, {0x9D, 0x9D, 't'}, {0xDE, 0xDE, 't'}, {0xFE, 0xFE, 't'},
    {0x8E, 0x8F, 'z'}, {0x9E, 0x9F, 'z'}, {0xAF, 0xAF, 'z'}, {0xBF, 0xBF, 'z'}, {0xA3, 0xA3, 'l'},
    {0xB3, 0xB3, 'l'}, {0xBC, 0xBC, 'l'}, {0xBE, 0xBE, 'l'}, {0xC5, 0xC5, 'l'}, {0xE5, 0xE5, 'l'},
    {0xA5, 0xA5, 'a'}, {0xB9, 0xB9, 'a'}, {0xC1, 0xC4, 'a'}, {0xE1, 0xE4, 'a'}, {0xC0, 0xC0, 'r'},
    {0xD8, 0xD8, 'r'}, {0xE0, 0xE0, 'r'}, {0xF8, 0xF8, 'r'}, {0xC6, 0xC8, 'c'}, {0xE6, 0xE8, 'c'},
    {0xC9, 0xCC, 'e'}, {0xE9, 0xEC, 'e'}, {0xCD, 0xCE, 'i'}, {0xED, 0xEE, 'i'}, {0xCF, 0xD0, 'd'},
    {0xEF, 0xF0, 'd'}, {0xD1, 0xD2, 'n'}, {0xF1, 0xF2, 'n'}, {0xD3, 0xD6, 'o'}, {0xF3, 0xF6, 'o'},
    {0xD9, 0xDC, 'u'}, {0xF9, 0xFC, 'u'}, {0xDD, 0xDD, 'y'}, {0xFD, 0xFD, 'y'},
};

constexpr AccentTable kWindows1252Accents =
    makeAccentTable(kWindows1252Ranges, std::size(kWindows1252Ranges));
constexpr AccentTable kWindows1250Accents =
    makeAccentTable(kWindows1250Ranges, std::size(kWindows1250Ranges));

// German spelled-out umlauts, in the order they are applied: the letters
// first, then the two-letter spellings (old and new) read as plain vowels.
const char* const kGermanRewrites[][2] = {
    {"\xFC", "ue"}, {"\xE4", "ae"}, {"\xF6", "oe"}, {"\xDF", "ss"},
    {"ue", "u"},    {"ae", "a"},    {"oe", "o"},
};

// The lists of a language outside 0 to 12: all empty, never written.
const Emptywords kNoStopWords;
const Suffixes kNoEndingRules;
const Prefixes kNoPrefixes;

// Guards the array members: a language below 0, or at or past kNormalisationLanguages, would index
// past them.
bool hasLists(eLang language) { return language >= 0 && language < kNormalisationLanguages; }

}  // namespace

WordNormalizer::WordNormalizer() { buildNormalisationLists(emptywords_, suffixes_, prefixes_); }

// A language without lists gets a shared empty list, so callers never have to test the language
// themselves.
const Emptywords& WordNormalizer::stopWordsOf(eLang language) const {
  return hasLists(language) ? emptywords_[language] : kNoStopWords;
}

const Suffixes& WordNormalizer::endingRulesOf(eLang language) const {
  return hasLists(language) ? suffixes_[language] : kNoEndingRules;
}

const Prefixes& WordNormalizer::prefixesOf(eLang language) const {
  return hasLists(language) ? prefixes_[language] : kNoPrefixes;
}

bool WordNormalizer::isEmptyWord(eLang language, const std::string& word) const {
  return stopWordsOf(language).exist(word);
}

// The language is ignored; one set serves every language.
bool WordNormalizer::isSubskwWord(eLang, const std::string& word) const {
  return subskw_.count(word) != 0;
}

// Duplicates collapse in the set, and earlier words stay, so repeated loads accumulate.
void WordNormalizer::loadsubskw(std::vector<std::string>& words) {
  subskw_.insert(words.begin(), words.end());
}

// Only the accent-poor form takes part in the ordering, so the probe's empty form and zero type id
// do not affect the match.
bool WordNormalizer::isInWordList(const std::string& poored) const {
  return wordList_.count(FormAndPoored{poored, std::string(), 0}) != 0;
}

void WordNormalizer::topoor(eLang language, std::string& text) {
  if (language == LANG_GERMAN) {
    // Rewrites run in table order, so a letter spelled out by an early entry is reduced again by a
    // later one: the first entry yields "ue", which the fifth turns into "u". "ss" has no later
    // entry and stays.
    for (const auto& rewrite : kGermanRewrites) {
      xt::StringUtil::findandreplace(text, rewrite[0], rewrite[1]);
    }
  }
  // Any encoding other than windows-1252 gets the windows-1250 table.
  const AccentTable& table =
      UAlphabFactory::getAlphab()->getInternalEncoding() == UAlphab::kWindows1252
          ? kWindows1252Accents
          : kWindows1250Accents;
  // The cast to unsigned char makes bytes above 0x7F index 128..255 instead of going negative; the
  // text length never changes.
  for (char& c : text) c = static_cast<char>(table[static_cast<unsigned char>(c)]);
}

void WordNormalizer::normalize(const std::string& word, std::string& out, eLang language,
                               std::string typeName, bool removalOnly) {
  // Returns before any list is read or written, so these separators never join the normal forms.
  if (word == "-" || word == "/") {
    out = typeName == "url" ? word : std::string();
    return;
  }
  out = word;
  const bool person = typeName == "Person";
  if (!person) {
    // Cuts "'s", then any final apostrophe still left: "John's" becomes "John" and "boys'" becomes
    // "boys".
    if (endsWith(out, "'s")) out.resize(out.size() - 2);
    if (endsWith(out, "'")) out.resize(out.size() - 1);
  }
  // Tested on the untouched input word, not the trimmed copy, so "it's" is looked up as written.
  if (isEmptyWord(language, word) || isSubskwWord(language, word)) {
    out.clear();
    return;
  }
  topoor(language, out);
  // Person names keep their prefixes and endings and are never recorded in normalForms_.
  if (person) return;
  // Removes only one trailing comma or period, after folding.
  if (endsWith(out, ",") || endsWith(out, ".")) out.resize(out.size() - 1);

  // Longest prefix first; one-character prefixes are never tried.
  const Prefixes& prefixes = prefixesOf(language);
  // substr clamps, so when n exceeds the word the whole word is tested, and if it is a prefix the
  // word is erased to empty.
  for (std::uint64_t n = prefixes.getlgmax(); n >= 2; --n) {
    if (prefixes.exist(out.substr(0, n))) {
      out.erase(0, n);
      break;
    }
  }

  // In full mode a word that is already a normal form is kept unchanged; removal-only mode always
  // goes on to the endings.
  if (!removalOnly && normalForms_.count(out) != 0) return;

  // Longer endings first: the ending starts at the earliest position u.
  const Suffixes& rules = endingRulesOf(language);
  const std::string::size_type length = out.size();
  const std::uint64_t longest = rules.getlgmax();
  std::string best = out;
  std::list<std::string> replacements;
  // u starts where the tail is at most longest bytes; a word no longer than the longest ending
  // starts at u = 0, so the whole word can be an ending. Example: length 7 and longest 4 test
  // tails from u = 3 up to 6, longest tail first.
  for (std::string::size_type u = length > longest ? length - longest : 0; u < length; ++u) {
    if (!rules.exist(out.substr(u), replacements)) continue;
    if (removalOnly) {
      // Only an ending whose first replacement is empty is cut; since u rises, the longest such
      // ending wins.
      if (replacements.front().empty()) {
        best = out.substr(0, u);
        break;
      }
      continue;
    }
    // A candidate that is a known normal form or one-word form wins at once, in replacement order.
    // Otherwise the strictly shortest candidate in the word list is kept, so on a tie the earlier
    // one stays.
    for (const std::string& replacement : replacements) {
      std::string candidate = out.substr(0, u) + replacement;
      if (normalForms_.count(candidate) != 0 || oneWordForms_.count(candidate) != 0) {
        out = std::move(candidate);
        return;
      }
      if (isInWordList(candidate) && candidate.size() < best.size()) best = std::move(candidate);
    }
  }
  // best is the word itself or the shortest word-list candidate. Full mode records it, so it can
  // end the search of later words.
  out = best;
  if (!removalOnly) normalForms_.insert(out);
}

}  // namespace PEMB

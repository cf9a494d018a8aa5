// Fuzzy keys, likeness and the exclusion groups; the operations that read a
// concept live with the concept's keys.
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"

#include <string>

namespace PEMB {

WordFuzzier::WordFuzzier() : minChars_(5), normalizer_(nullptr), language_(LANG_ALL) {}

void WordFuzzier::setWordNormalizer(WordNormalizer* normalizer, eLang language) {
  normalizer_ = normalizer;
  language_ = language;
}

void WordFuzzier::setMinChars(int minChars) { minChars_ = minChars; }

bool WordFuzzier::isVowel(unsigned char c) {
  switch (c) {
    case 0x27:
    case 'a':
    case 0xE0:
    case 'e':
    case 0xE9:
    case 0xE8:
    case 0xEA:
    case 0xEB:
    case 'i':
    case 0xEF:
    case 0xEE:
    case 'o':
    case 0xF4:
    case 0xF6:
    case 'u':
    case 'y':
      return true;
    default:
      return false;
  }
}

// Only small ASCII letters can be consonants, so capitals and accented bytes count as neither and
// getkey copies them unchanged.
bool WordFuzzier::isConsonant(unsigned char c) {
  return c >= 'a' && c <= 'z' && c != 'a' && c != 'e' && c != 'i' && c != 'o' && c != 'u' &&
         c != 'y';
}

// Example: "bottle", length 6: 'b' is kept, 'o' is kept as the first vowel, the first 't' is
// dropped as doubled, then 't' and 'l' are kept, and 'e' is dropped after a vowel has been met,
// giving "botl".
void WordFuzzier::getkey(const std::string& word, std::string& key, bool markShort, int length,
                         bool shortWordRule) const {
  if (shortWordRule && length < minChars_) {
    key += word;
    if (markShort) key += "_0";
    return;
  }
  std::size_t i = 0;
  bool previousLetter = false;
  bool vowelMet = false;
  // A leading vowel is copied without setting vowelMet, so the next vowel is copied too: "aeon"
  // keeps both 'a' and 'e'.
  if (!word.empty() && isVowel(static_cast<unsigned char>(word[0]))) {
    key += word[0];
    i = 1;
    previousLetter = true;
  }
  for (; i < word.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (isVowel(c)) {
      if (!vowelMet || !previousLetter) key += word[i];
      vowelMet = true;
      previousLetter = true;
    } else if (isConsonant(c)) {
      // In a run of equal consonants only the last one is copied, because each earlier one equals
      // its successor.
      if (i + 1 >= word.size() || word[i + 1] != word[i]) key += word[i];
      previousLetter = true;
    } else {
      // Such a byte clears previousLetter, so the vowel right after it is kept even after
      // vowelMet.
      key += word[i];
      previousLetter = false;
    }
  }
}

// Example: "bank" and "tank" score 1 + 3 + 1 = 5 for a, n and k from the start, plus 1 for the 'a'
// from the end, giving 6.
int WordFuzzier::similarity(const std::string& a, const std::string& b) {
  if (a == b) return 1000;
  // Two empty strings are already caught by the equality above and give 1000.
  if (a.empty() || b.empty()) return 0;
  const std::size_t la = a.size();
  const std::size_t lb = b.size();
  int score = 0;
  for (std::size_t i = 0; i < la && i < lb; ++i) {
    if (a[i] == b[i]) score += isVowel(static_cast<unsigned char>(a[i])) ? 3 : 1;
  }
  for (std::size_t j = 0; j < la && j < lb; ++j) {
    const char c = a[la - 1 - j];
    if (c == b[lb - 1 - j] && isVowel(static_cast<unsigned char>(c))) score += 1;
  }
  return score;
}

bool WordFuzzier::isCompatible(const std::string& surface,
                               const std::set<std::string>& group) const {
  // The pairs are stored in both directions, so one lookup keyed by the surface finds every
  // partner.
  const auto partners = excludedPairs_.equal_range(surface);
  for (auto it = partners.first; it != partners.second; ++it) {
    if (group.count(it->second) != 0) return false;
  }
  return true;
}

// The first group of a key holds only the key itself, and the loop starts after it, so a later
// surface never joins that group.
void WordFuzzier::fileSurface(const std::string& key, const std::string& surface) {
  const auto groups = fuzzyGroups_.equal_range(key);
  if (groups.first == groups.second) {
    fuzzyGroups_.emplace(key, std::set<std::string>{key});
    fuzzyGroups_.emplace(key, std::set<std::string>{surface});
    return;
  }
  auto it = groups.first;
  for (++it; it != groups.second; ++it) {
    if (isCompatible(surface, it->second)) {
      it->second.insert(surface);
      return;
    }
  }
  // Equal keys keep insertion order, so the new group comes last.
  fuzzyGroups_.emplace(key, std::set<std::string>{surface});
}

void WordFuzzier::addExcludedPair(const std::string& first, const std::string& second) {
  excludedPairs_.emplace(first, second);
  excludedPairs_.emplace(second, first);
}

// Groups are numbered from 1 in multimap order, which makes the {key} group number 1. Because the
// score must strictly exceed the best, a tie keeps the earlier group, and all-zero scores leave
// the number at 0.
std::string WordFuzzier::getFuzzyExcludeKey(std::string key, std::string surface) const {
  const auto groups = fuzzyGroups_.equal_range(key);
  if (groups.first == groups.second) return key;
  int number = 0;
  int best = 0;
  int current = 0;
  for (auto it = groups.first; it != groups.second; ++it) {
    ++current;
    for (const std::string& member : it->second) {
      const int score = similarity(surface, member);
      if (score > best) {
        best = score;
        number = current;
      }
    }
  }
  return key + "~#" + std::to_string(number);
}

}  // namespace PEMB

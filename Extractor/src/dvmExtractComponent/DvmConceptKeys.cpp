// The key operations of DvmWord and DvmConcept (a word's normal or fuzzy key;
// a concept's plain, sorted and glued keys with the exclusion step) and the
// parts of WordFuzzier that take a concept.
#include <algorithm>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"

namespace PEMB {

// ------------------------------------------------------------ one word

void DvmWord::computeKey(DvmDico& dictionary, bool singleWord, int normalizedLength, bool entity,
                         std::string& out, bool fuzzy, bool fuzzyKey, const std::string& typeName,
                         int typeId) const {
  // `out` is cleared first, so each return path leaves only this call's result in it.
  out.clear();
  // An entity word whose form is "-" keeps "-" as its key; `finalizeKey` (without exclusion) and
  // `computeStickedKey` treat "-" as a marker and leave it out of the key.
  if (entity && form_ == "-") {
    out = "-";
    return;
  }
  std::string normal;
  computeNormalizedForm(dictionary, normal, fuzzy, typeName, typeId);
  // The fuzzier is used only when `fuzzy` is set and the normal form is non-empty; for entities it
  // is used only when the type name is "Organization". An entity of type "Person", for example,
  // keeps its plain normal form.
  if (!fuzzy || normal.empty() || (entity && typeName != "Organization")) {
    out = normal;
    return;
  }
  // The fuzzier gets the concept's single-word flag and normalized length, which are passed in
  // from `DvmConcept`.
  dictionary.getProject().getWordFuzzier()->fuzzy(normal, out, singleWord, normalizedLength,
                                                  fuzzyKey);
}

// ------------------------------------------------------------ the concept's keys

void DvmConcept::computeKey(const DvmWord& word, const DvmWord& first, const DvmWord& last,
                            std::vector<std::string>& keys, bool fuzzy, bool fuzzyKey) {
  // Each call appends exactly one string to `keys`. Callers push the matching word pointer at the
  // same time, so `finalizeKey` can pair keys and words by index.
  DvmDico& dico = dictionary();
  WordNormalizer& normalizer = normalizerOf(dico);
  const eLang language = languageOf(dico);
  // The end test compares addresses, so `word` must be an element of the same list as `first` and
  // `last`, not a copy of one.
  const bool atAnEnd = &word == &first || &word == &last;
  if ((atAnEnd && normalizer.isEmptyWord(language, word.form())) ||
      (&first == &last && normalizer.isSubskwWord(language, word.form()))) {
    keys.push_back(word.form());
    return;
  }
  std::string key;
  word.computeKey(dico, getNbWords() == 1, getNormalizedLength(), isNonLingEntity(), key, fuzzy,
                  fuzzyKey, getTypeName(), typeId_);
  keys.push_back(key);
}

// The plain key takes the words in list order.
void DvmConcept::computeKey(std::string& key, bool fuzzy, bool fuzzyKey) {
  std::vector<DvmWord>& words = getWordsList();
  std::vector<const DvmWord*> order;
  std::vector<std::string> keys;
  for (const DvmWord& word : words) {
    computeKey(word, words.front(), words.back(), keys, fuzzy, fuzzyKey);
    order.push_back(&word);
  }
  // The exclusion step runs only when both `fuzzy` and `fuzzyKey` are set.
  finalizeKey(order, keys, key, fuzzy && fuzzyKey);
}

// The sorted key orders the words by normalized form, so concepts made of the same words in any
// order get one key. For example, words that normalize to "b" and "a" have their keys computed for
// the "a" word first.
void DvmConcept::computeSortedKey(std::string& key, bool fuzzy, bool fuzzyKey) {
  std::vector<DvmWord>& words = getWordsList();
  // An empty word list leaves `key` unchanged.
  if (words.empty()) return;
  DvmDico& dico = dictionary();
  const std::string typeName = getTypeName();
  std::vector<std::pair<std::string, const DvmWord*>> sorted;
  for (const DvmWord& word : words) {
    std::string normal;
    word.computeNormalizedForm(dico, normal, fuzzy, typeName, typeId_);
    sorted.emplace_back(normal, &word);
  }
  // Byte order as unsigned values; equal forms keep their order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const DvmWord*> order;
  std::vector<std::string> keys;
  for (const auto& entry : sorted) {
    // `first` and `last` still name the list's own ends, so the end-word rule follows the original
    // word positions, not the sorted ones.
    computeKey(*entry.second, words.front(), words.back(), keys, fuzzy, fuzzyKey);
    order.push_back(entry.second);
  }
  finalizeKey(order, keys, key, fuzzy && fuzzyKey);
}

// The result is appended to `key`, which is not cleared here. With exclusion, each step tries
// windows of 1, 2, … words from the current position. The first window whose joined keys the
// fuzzier maps to a different string is replaced by that string and skipped as a whole. For
// example, with keys "ab" and "cd", if "ab" maps to itself but "abcd" maps to "X", the key gets
// "X" and the position jumps to 2.
void DvmConcept::finalizeKey(const std::vector<const DvmWord*>& words,
                             const std::vector<std::string>& keys, std::string& key,
                             bool exclusion) {
  // Without exclusion the word keys are simply concatenated, skipping "-" markers.
  if (!exclusion) {
    for (const std::string& wordKey : keys) {
      if (wordKey != "-") key += wordKey;
    }
    return;
  }
  DvmDico& dico = dictionary();
  WordFuzzier& fuzzier = *dico.getProject().getWordFuzzier();
  const eLang language = languageOf(dico);
  const std::string typeName = getTypeName();
  // Only as many entries as both lists hold are used.
  const std::size_t n = std::min(words.size(), keys.size());
  std::size_t position = 0;
  while (position < n) {
    bool excluded = false;
    std::string joined;
    std::string surface;
    for (std::size_t j = 1; position + j <= n; ++j) {
      const std::size_t added = position + j - 1;
      joined += keys[added];
      std::string listForm;
      // The non-fuzzy normal form decides whether a word joins the surface text. A word whose
      // normal form is empty still adds its key to `joined` but adds nothing to `surface`.
      words[added]->computeNormalizedForm(dico, listForm, false, typeName, typeId_);
      if (!listForm.empty()) {
        if (!surface.empty() && surface.back() != ' ') surface += ' ';
        // A form equal to its normal form plus "s" is written in normal form: form "cars" with
        // normal form "car" contributes "car". Any other word contributes its raw form.
        surface += words[added]->form() == listForm + "s" ? listForm : words[added]->form();
      }
      // `topoor` works on a copy, so `surface` keeps growing from unreduced text across the
      // window.
      std::string poor = surface;
      WordNormalizer::topoor(language, poor);
      const std::string exclusionKey = fuzzier.getFuzzyExcludeKey(joined, poor);
      if (exclusionKey != joined) {
        key += exclusionKey;
        position += j;
        excluded = true;
        break;
      }
    }
    // When no window was excluded, one key is taken and the position moves on by one, so the loop
    // always advances.
    if (!excluded) key += keys[position++];
  }
}

// Builds a glued key: the raw forms of the kept words are joined with no separator and then
// normalized as a single word. The return value tells whether any word had an empty key.
bool DvmConcept::computeStickedKey(std::string& key, bool fuzzy, bool dropEmpty, bool fullNormal) {
  DvmDico& dico = dictionary();
  WordNormalizer& normalizer = normalizerOf(dico);
  const eLang language = languageOf(dico);
  const std::string typeName = getTypeName();
  std::vector<DvmWord>& words = getWordsList();
  const bool single = getNbWords() == 1;
  const int normalizedLength = getNormalizedLength();
  const bool entity = isNonLingEntity();
  bool someEmpty = false;
  std::string glued;
  for (const DvmWord& word : words) {
    std::string wordKey;
    word.computeKey(dico, single, normalizedLength, entity, wordKey, fuzzy, false, typeName,
                    typeId_);
    // Words whose key is the "-" marker add their form only for the type "url".
    if (wordKey == "-") {
      if (typeName == "url") glued += word.form();
    } else if (wordKey.empty()) {
      someEmpty = true;
      const bool atAnEnd = &word == &words.front() || &word == &words.back();
      // Words with an empty key are all kept unless `dropEmpty` is set. With `dropEmpty` set, one
      // is kept only if it sits at an end of the list and is not a subskw word; an empty-key word
      // in the middle is dropped.
      if (!dropEmpty || (atAnEnd && !normalizer.isSubskwWord(language, word.form()))) {
        glued += word.form();
      }
    } else {
      glued += word.form();
    }
  }
  std::string result;
  // `fullNormal` is passed as the fuzzy flag of this final normalization.
  DvmWord(glued, typeId_).computeNormalizedForm(dico, result, fullNormal, typeName, typeId_);
  // An empty normalization falls back to the concept's own form.
  key = result.empty() ? form_ : result;
  return someEmpty;
}

std::string DvmConcept::getKey(bool fuzzy) {
  std::string key;
  const int permuted = dictionary().getProject().getResource()->getNumberOfPlainPermutedWords();
  // The sorted key is used when the word count is at most the permutation level and `isAlpha()`
  // holds; otherwise the plain key is used. Both sides are compared as unsigned, so a negative
  // level reads as a very large value.
  if (static_cast<unsigned>(getNbWords()) <= static_cast<unsigned>(permuted) && isAlpha()) {
    computeSortedKey(key, fuzzy, true);
  } else {
    computeKey(key, fuzzy, true);
  }
  return key;
}

// ------------------------------------------------------------ fuzzy filing

std::string doSurfaceWithoutEmptyWords(DvmDico& dictionary, DvmConcept& concept) {
  // Words whose fuzzy normal form is empty are dropped. The rest are stably sorted by that form,
  // as `computeSortedKey` sorts them, and their raw forms are joined with single spaces and passed
  // through `topoor`.
  const std::string typeName = concept.getTypeName();
  std::vector<std::pair<std::string, const DvmWord*>> kept;
  for (const DvmWord& word : concept.getWordsList()) {
    std::string normal;
    word.computeNormalizedForm(dictionary, normal, true, typeName, concept.getTypeId());
    if (!normal.empty()) kept.emplace_back(normal, &word);
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string surface;
  for (const auto& entry : kept) {
    if (!surface.empty()) surface += ' ';
    surface += entry.second->form();
  }
  WordNormalizer::topoor(languageOf(dictionary), surface);
  return surface;
}

void WordFuzzier::addFuzzy(DvmDico& dictionary, DvmConcept& concept) {
  std::string key;
  // `fuzzyKey` is false, so the filing key is sorted and fuzzy but skips the exclusion step.
  concept.computeSortedKey(key, true, false);
  fileSurface(key, doSurfaceWithoutEmptyWords(dictionary, concept));
}

// Each line is either one word or two parts split at a single tab; lines with more than one tab
// are dropped. Every excluded pair is registered before any concept is filed. The function always
// returns 0.
int WordFuzzier::loadFuzzyPair(DvmDico& dictionary, const std::vector<std::string>& lines) {
  WordNormalizer& normalizer = normalizerOf(dictionary);
  const eLang language = languageOf(dictionary);
  struct Pair {
    std::string first;
    std::string second;
    bool hasTab;
  };
  std::vector<Pair> pairs;
  for (const std::string& line : lines) {
    // A line is split only when its first and last tab are the same one: "a\tb" gives ("a", "b"),
    // while "a\tb\tc" is skipped.
    const std::size_t tab = line.rfind('\t');
    if (tab == std::string::npos) {
      // A tab-less line pairs the word with itself, so the first pass registers its surface as
      // excluded against itself.
      pairs.push_back({line, line, false});
    } else if (line.find('\t') == tab) {
      pairs.push_back({line.substr(0, tab), line.substr(tab + 1), true});
    }
  }
  // A part counts as known when its normal form from the normalized list is in the word list.
  auto known = [&](const std::string& part) {
    std::string normal;
    normalizer.findInNormalizedList(language, part, normal);
    return normalizer.isInWordList(normal);
  };
  for (const Pair& pair : pairs) {
    if (pair.first.empty() || !known(pair.first) || !known(pair.second)) continue;
    // The temporary concepts use id 0 and type 1 and live only for one loop pass.
    DvmConcept first(dictionary, 0, pair.first, 1);
    DvmConcept second(dictionary, 0, pair.second, 1);
    addExcludedPair(doSurfaceWithoutEmptyWords(dictionary, first),
                    doSurfaceWithoutEmptyWords(dictionary, second));
  }
  for (const Pair& pair : pairs) {
    if (pair.first.empty() || !known(pair.first)) continue;
    DvmConcept first(dictionary, 0, pair.first, 1);
    addFuzzy(dictionary, first);
    // The second part is filed only for tab lines; on a tab-less line it equals the first part,
    // which has already been filed.
    if (pair.hasTab && known(pair.second)) {
      DvmConcept second(dictionary, 0, pair.second, 1);
      addFuzzy(dictionary, second);
    }
  }
  return 0;
}

}  // namespace PEMB

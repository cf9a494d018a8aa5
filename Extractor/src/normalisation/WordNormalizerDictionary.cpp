// The word normaliser's lists of the run's words, built from the concept
// dictionary.
#include <algorithm>
#include <memory>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/normalisation/WordNormalizer.h"

namespace PEMB {

// Remembers the dictionary and walks every concept the iterator yields; the unique_ptr frees the
// iterator on return. Words of a one-word concept also enter oneWordForms_ and carry the concept's
// type id, while words of longer concepts carry type id 1. The word list keeps the first record of
// each accent-poor form, so the first concept met decides its form and type.
void WordNormalizer::initWordList(DvmDico& dictionary, eLang language) {
  dictionary_ = &dictionary;
  std::unique_ptr<IDvmConceptIterator> concepts(dictionary.createConceptIterator(false));
  while (concepts->hasMore()) {
    DvmConcept* concept = concepts->next();
    const std::vector<DvmWord>& words = concept->getWordsList();
    const bool oneWord = words.size() == 1;
    for (const DvmWord& word : words) {
      std::string poor = word.form();
      topoor(language, poor);
      if (oneWord) oneWordForms_.insert(poor);
      insertInWordList(word.form(), poor, oneWord ? concept->getTypeId() : 1);
    }
  }
}

void WordNormalizer::insertInWordList(const std::string& form, const std::string& poorForm,
                                      int typeId) {
  wordList_.insert(FormAndPoored{poorForm, form, typeId});
}

void WordNormalizer::cleanWordList() {
  wordList_.clear();
  oneWordForms_.clear();
}

// Normalises each word-list form in full mode, longest first, under the type name of its type id,
// so "Person" and "url" records follow their own rules. Each result joins normalForms_ and can end
// a shorter word's search. An entry is added only when the result differs from the original form,
// so a change by accent folding alone still counts. Returns the word-list size, not the number of
// entries added.
int WordNormalizer::initNormalizedList(DvmDico& dictionary, eLang language) {
  dictionary_ = &dictionary;
  std::vector<FormAndPoored> records(wordList_.begin(), wordList_.end());
  // Stable: words of equal length keep the word list's order, so every run
  // normalises them in the same order and gets the same lists.
  std::stable_sort(records.begin(), records.end(), FormAndPoored_length());
  IDvmResource& resource = *dictionary.getProject().getResource();
  std::string normal;
  for (const FormAndPoored& record : records) {
    normalize(record.form, normal, language, resource.getTypeName(record.typeId), false);
    if (normal == record.form) continue;
    std::string poor = record.form;
    topoor(language, poor);
    insertInNormalizedList(poor, normal);
  }
  return static_cast<int>(wordList_.size());
}

void WordNormalizer::insertInNormalizedList(const std::string& poorForm,
                                            const std::string& normalizedForm) {
  normalizedList_.insert(FormAndNormalized{poorForm, normalizedForm});
}

// An unknown word yields its own accent-poor form, so callers always get a key they can compare.
bool WordNormalizer::findInNormalizedList(eLang language, const std::string& word,
                                          std::string& out) const {
  std::string poor = word;
  topoor(language, poor);
  auto found = normalizedList_.find(FormAndNormalized{poor, std::string()});
  out = found == normalizedList_.end() ? poor : found->normalized;
  return true;
}

// Clearing normalForms_ as well keeps later full normalisations from being steered by results for
// the previous lists.
void WordNormalizer::cleanNormalizedList() {
  normalizedList_.clear();
  normalForms_.clear();
}

}  // namespace PEMB

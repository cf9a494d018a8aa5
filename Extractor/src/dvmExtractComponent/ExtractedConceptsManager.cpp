#include "Extractor/src/dvmExtractComponent/ExtractedConceptsManager.h"

#include "Extractor/src/dvmExtractComponent/DvmDico.h"

namespace PEMB {

DvmConcept* ExtractedConceptsManager::addMatch(DvmDico& dictionary, const std::string& form,
                                               int typeId, bool) {
  if (DvmConcept* known = dictionary.findConceptIndexAndSup(form)) return known;
  DvmConcept*& slot = concepts_[form];
  if (slot == nullptr) {
    slot = dictionary.getConceptFactory().createTerm(
        typeId == 0 ? MATCH_EXCLUDED_TERM : MATCH_INDEXED_TERM, dictionary, form, typeId);
  }
  return slot;
}

DvmConcept* ExtractedConceptsManager::add(const std::string& form, DvmConcept* concept) {
  return concepts_.emplace(form, concept).first->second;
}

DvmConcept* ExtractedConceptsManager::findConceptByForm(const std::string& form) const {
  auto found = concepts_.find(form);
  return found == concepts_.end() ? nullptr : found->second;
}

}  // namespace PEMB

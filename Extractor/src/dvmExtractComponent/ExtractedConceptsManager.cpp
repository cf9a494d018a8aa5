#include "Extractor/src/dvmExtractComponent/ExtractedConceptsManager.h"

#include "Extractor/src/dvmExtractComponent/DvmDico.h"

namespace PEMB {

DvmConcept* ExtractedConceptsManager::addMatch(DvmDico& dictionary, const std::string& form,
                                               int typeId, bool) {
  if (DvmConcept* known = dictionary.findConceptIndexAndSup(form)) return known;
  if (DvmConcept* candidate = findConceptByForm(form)) return candidate;
  return add(form,
             dictionary.getConceptFactory().createTerm(
                 typeId == 0 ? MATCH_EXCLUDED_TERM : MATCH_INDEXED_TERM, dictionary, form, typeId));
}

DvmConcept* ExtractedConceptsManager::add(const std::string& form, DvmConcept* concept) {
  DvmConcept* registered = concepts_.emplace(form, concept).first->second;
  index_.emplace(form, registered);
  return registered;
}

DvmConcept* ExtractedConceptsManager::findConceptByForm(const std::string& form) const {
  auto found = index_.find(form);
  return found == index_.end() ? nullptr : found->second;
}

}  // namespace PEMB

/*
 * Keeps concepts by form, and answers null for a form never added.
 */
#include "Extractor/src/dvmExtractComponent/PendingComponents.h"

namespace PEMB {

DvmConcept* ExtractedConceptsManager::add(const std::string& form, DvmConcept* concept) {
  // A form already present keeps its first concept, and that one is returned instead of `concept`.
  return concepts_.emplace(form, concept).first->second;
}

DvmConcept* ExtractedConceptsManager::findConceptByForm(const std::string& form) const {
  auto found = concepts_.find(form);
  return found == concepts_.end() ? nullptr : found->second;
}

}  // namespace PEMB

#include "Extractor/src/dvmExtractComponent/PendingComponents.h"

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/CException.h"

namespace PEMB {

DvmConcept* ExtractedConceptsManager::add(const std::string& form, DvmConcept* concept) {
  return concepts_.emplace(form, concept).first->second;
}

DvmConcept* ExtractedConceptsManager::findConceptByForm(const std::string& form) const {
  auto found = concepts_.find(form);
  return found == concepts_.end() ? nullptr : found->second;
}

CTermTyper::CTermTyper(IDvmResource&, TYPE_LOAD_POLICY policy) : policy_(policy) {
  throw CException(1211, messageText(1211) + ": term typing is not available", __FILE__, __LINE__);
}

int CTermTyper::load(const std::string&) { return 0; }

CType* CTermTyper::type(const std::string&) { return nullptr; }

}  // namespace PEMB

/*
 * Builds a stored relation from a text of concept ids, each looked up in the dictionary, and
 * derives its name and id texts from that concept list. Forms and type ids come from the direct
 * lead through directLead, and an empty place gives a placeholder. Matches sit in a map keyed by
 * document and segment.
 */
#include "Extractor/src/dvmExtractComponent/DvmRepositoryRelation.h"

#include <sstream>

#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// The direct lead of `concept`, the concept itself when it has none.
const DvmConcept& directLead(const DvmConcept& concept) {
  const DvmConcept* lead = concept.getTermLeader();
  // A null leader means the concept stands for itself, so a concept without a lead gives its own
  // form and type id.
  return lead != nullptr ? *lead : concept;
}

}  // namespace

int DvmRepositoryRelationMatch::getId() const { return relation_->getId(); }

std::string DvmRepositoryRelationMatch::getElsPairs() const { return relation_->getElsPairs(); }

std::string DvmRepositoryRelationMatch::makeKey(int documentId, int segmentId) {
  return std::to_string(documentId) + ":" + std::to_string(segmentId);
}

DvmRepositoryRelation::DvmRepositoryRelation(DvmDico& dictionary, int id, int nbOcc,
                                             const std::string& elements)
    : id_(id), nbOcc_(nbOcc) {
  std::istringstream in(elements);
  std::string field;
  // The extraction splits on any whitespace, so an empty or blank text gives no places; "12 7"
  // looks up 12 and then 7, in that order.
  while (in >> field) {
    concepts_.push_back(dictionary.getConceptById(xt::StringUtil::toInt(field)));
  }
}

std::string DvmRepositoryRelation::getStringId() const {
  constexpr size_t kParts = 6;
  std::string id = "tt";
  for (const DvmConcept* concept : concepts_) {
    id += '_';
    id += concept != nullptr ? directLead(*concept).getForm() : "Null";
  }
  // With concepts of forms "a" and "b" this appends four "_Null", giving
  // "tt_a_b_Null_Null_Null_Null"; seven places append none.
  for (size_t part = concepts_.size(); part < kParts; ++part) id += "_Null";
  return id;
}

std::string DvmRepositoryRelation::getElsString() const {
  std::string text;
  for (const DvmConcept* concept : concepts_) {
    if (!text.empty()) text += ' ';
    unsigned id = 0;
    if (concept != nullptr) {
      id = concept->getLeadTermId();
      // A lead id of 0 falls back to the concept's own id; an empty place keeps 0.
      if (id == 0) id = concept->getId();
    }
    text += std::to_string(id);
  }
  return text;
}

std::string DvmRepositoryRelation::getElsPairs() const {
  std::string text;
  for (const DvmConcept* concept : concepts_) {
    if (!text.empty()) text += ' ';
    if (concept == nullptr) {
      text += "0 0";
      continue;
    }
    // Unlike getElsString, a lead id of 0 stays 0 here, while the type id still comes from the
    // direct lead.
    text += std::to_string(concept->getLeadTermId()) + ' ' +
            std::to_string(directLead(*concept).getTypeId());
  }
  return text;
}

bool DvmRepositoryRelation::hasAntilinkConcept() const {
  for (const DvmConcept* concept : concepts_) {
    if (concept != nullptr && directLead(*concept).getTypeId() == 0) return true;
  }
  return false;
}

void DvmRepositoryRelation::addMatch(int documentId, int segmentId, int localFreq) {
  // emplace keeps an existing entry under the same key, so the later localFreq is dropped.
  matches_.emplace(DvmRepositoryRelationMatch::makeKey(documentId, segmentId),
                   DvmRepositoryRelationMatch(*this, documentId, segmentId, localFreq));
}

}  // namespace PEMB

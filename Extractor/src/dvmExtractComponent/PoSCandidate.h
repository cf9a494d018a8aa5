// PEMB::PoSCandidate: one candidate term that the part-of-speech patterns
// cut off a run of language-dictionary terms (see PoSManager::cutHead).
//
// A plain value; its form's storage may be reused from cut to cut.
#ifndef PEMB_EXTRACTOR_POSCANDIDATE_H_
#define PEMB_EXTRACTOR_POSCANDIDATE_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/MatchedElem.h"

namespace PEMB {

// What the free-standing PEMB::DvmConcept of a cut is made of, without a
// concept's other fields.
struct PoSCandidate {
  std::string form;
  int typeId = -1;
  bool inflected = false;
  MATCH_TYPE matchType = MATCH_UNKNOWN_WORD;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_POSCANDIDATE_H_

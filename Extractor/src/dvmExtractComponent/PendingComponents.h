// Stand-in for the part of the extraction core that the concept dictionary
// and the project hold but that is built later: the text-link match output.
// It keeps the contract its holders rely on with the least body that answers
// honestly: nothing here pretends to have worked.
//
// - PtnMatcherOutputDocsManager: never initialised, so no output is opened.
//
// When the real class lands, this stand-in is removed and the includes
// point at the real header.
//
// Thread-safety: none, like its holders.
#ifndef PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_
#define PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"

namespace PEMB {

class DvmConcept;
class IDvmResource;

class PtnMatcherOutputDocsManager {
 public:
  bool isInitialised() const { return false; }
  void startDoc(int) {}
  void endDoc(int) {}
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

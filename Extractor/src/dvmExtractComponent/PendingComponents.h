// Stand-ins for the parts of the extraction core that the concept dictionary
// and the project hold but that are built later: the text-link matcher and
// its match output (the term typer and
// the fuzzy-key maker come from TermTyper.h and WordFuzzier.h). Each keeps the contract its holders
// rely on with the least body that answers honestly: nothing here pretends to have worked.
//
// - PtnMatcher: no patterns; the dictionary never calls it while text links
//   cannot be set up (DvmDico::initialise raises instead).
// - PtnMatcherOutputDocsManager: never initialised, so no output is opened.
//
// When the real class lands, its stand-in here is removed and the includes
// point at the real header.
//
// Thread-safety: none, like their holders.
#ifndef PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_
#define PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmExtractComponent/WordFuzzier.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"

namespace PEMB {

class DvmConcept;
class IDvmResource;

class PtnMatcher {};

class PtnMatcherOutputDocsManager {
 public:
  bool isInitialised() const { return false; }
  void startDoc(int) {}
  void endDoc(int) {}
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

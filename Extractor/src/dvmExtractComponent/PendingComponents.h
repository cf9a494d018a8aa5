// Stand-ins for the parts of the extraction core that the concept dictionary
// and the project hold but that are built later: the text-link match output
// and the map of extraction candidates (the term typer and the fuzzy-key
// maker come from TermTyper.h and WordFuzzier.h). Each keeps the contract
// its holders rely on with the least body that answers honestly: nothing
// here pretends to have worked.
//
// - PtnMatcherOutputDocsManager: never initialised, so no output is opened.
// - ExtractedConceptsManager: the form-to-candidate map itself; it never owns
//   a concept (the dictionary's pool does).
//
// When the real class lands, its stand-in here is removed and the includes
// point at the real header.
//
// Thread-safety: none, like their holders.
#ifndef PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_
#define PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

#include <map>
#include <string>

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

class ExtractedConceptsManager {
 public:
  virtual ~ExtractedConceptsManager() {}
  // Registers `concept` under `form` unless the form is there; returns the
  // concept now registered under it.
  DvmConcept* add(const std::string& form, DvmConcept* concept);
  DvmConcept* findConceptByForm(const std::string& form) const;
  void erase() { concepts_.clear(); }
  size_t size() const { return concepts_.size(); }

 private:
  std::map<std::string, DvmConcept*> concepts_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

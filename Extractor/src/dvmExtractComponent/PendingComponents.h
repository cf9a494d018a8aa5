// Stand-ins for the parts of the extraction core that the concept dictionary
// and the project hold but that are built later: the text-link matcher and
// its match output, the map of extraction candidates, the fuzzy-key maker
// and the term typer. Each keeps the contract its holders rely on with the
// least body that answers honestly: nothing here pretends to have worked.
//
// - PtnMatcher: no patterns; the dictionary never calls it while text links
//   cannot be set up (DvmDico::initialise raises instead).
// - PtnMatcherOutputDocsManager: never initialised, so no output is opened.
// - ExtractedConceptsManager: the form-to-candidate map itself; it never owns
//   a concept (the dictionary's pool does).
// - WordFuzzier: holds nothing yet.
// - CTermTyper: making one throws PEMB::CException 1211 "Problem initializing
//   extractor: term typing is not available", so a project or dictionary
//   that needs a typer fails clearly instead of typing nothing.
//
// When the real class lands, its stand-in here is removed and the includes
// point at the real header.
//
// Thread-safety: none, like their holders.
#ifndef PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_
#define PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

#include <map>
#include <string>

#include "Extractor/src/dvmProjectComponent/IDvmProject.h"

namespace PEMB {

class DvmConcept;
class IDvmResource;

class PtnMatcher {};

class PtnMatcherOutputDocsManager {
 public:
  bool isInitialised() const { return false; }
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

class WordFuzzier {};

// A concept type as a typer answers it.
class CType {
 public:
  int getId() const { return id_; }

 private:
  int id_ = -1;
};

class CTermTyper {
 public:
  // Throws CException 1211 until typing is available.
  CTermTyper(IDvmResource& resource, TYPE_LOAD_POLICY policy);
  TYPE_LOAD_POLICY getLoadPolicy() const { return policy_; }
  int load(const std::string& rootDir);
  CType* type(const std::string& form);

 private:
  TYPE_LOAD_POLICY policy_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PENDINGCOMPONENTS_H_

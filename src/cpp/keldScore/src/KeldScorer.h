// PEMB::KeldScorer: the document scorer that the scorer facade keeps.
//
// It builds one PEMB::ScoreManager from the first text model it is given and
// keeps it (and so the compiled rules) for its whole life; later models are
// ignored. For every indexed document it hands the manager the document's
// lead terms and relations and returns the manager's matched-categories
// iterator, the same object every time. setSearchAllContributors changes
// nothing: either way the same categories come out.
//
// Errors: exceptions of building the model or of scoring pass unchanged;
// after a failed build there is no manager and the next setVORNML tries
// again. doScoring before any model, or for a document without a lead-term
// iterator, returns null.
//
// Thread-safety: none.
#ifndef PEMB_KELDSCORE_KELDSCORER_H_
#define PEMB_KELDSCORE_KELDSCORER_H_

#include <memory>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "common/ICallback.h"
#include "src/cpp/keldScore/src/ModelScorer.h"
#include "src/cpp/keldScore/src/ScoreManager.h"
#include "vornml/src/VORNML.h"

namespace PEMB {

class documentScorer {
 public:
  virtual ~documentScorer();
  virtual void setVORNML(VORNML& document) = 0;
  virtual void setSearchAllContributors(bool searchAll) = 0;
  virtual IMatchedCategoriesIterator* doScoring(const IDvmDocument& document) = 0;
};

class KeldScorer : public documentScorer {
 public:
  // `callback`, when given, receives the warnings of building the model and
  // outlives the scorer.
  explicit KeldScorer(ICallback* callback = nullptr);
  ~KeldScorer() override;
  void setVORNML(VORNML& document) override;
  void setSearchAllContributors(bool searchAll) override;
  IMatchedCategoriesIterator* doScoring(const IDvmDocument& document) override;

 private:
  ICallback* callback_;
  std::unique_ptr<ScoreManager> manager_;
};

}  // namespace PEMB

#endif  // PEMB_KELDSCORE_KELDSCORER_H_

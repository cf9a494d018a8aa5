#include "src/cpp/keldScore/src/KeldScorer.h"

namespace PEMB {

namespace {

// Stands in for a document that hands out no relations iterator.
class NoRelations : public IDvmDocumentRelationsIterator {
 public:
  bool hasMore() override { return false; }
  IDvmDocumentRelation* next() override { return nullptr; }
};

}  // namespace

documentScorer::~documentScorer() {}

KeldScorer::KeldScorer(ICallback* callback) : callback_(callback) {}
KeldScorer::~KeldScorer() {}

void KeldScorer::setVORNML(VORNML& document) {
  if (manager_) return;
  manager_.reset(new ScoreManager(document, callback_));
}

// Which categories the text-link step looks at never changes the result,
// and the manager looks only at those that own a sequence.
void KeldScorer::setSearchAllContributors(bool) {}

IMatchedCategoriesIterator* KeldScorer::doScoring(const IDvmDocument& document) {
  if (!manager_) return nullptr;
  std::unique_ptr<IDvmDocumentTermIterator> terms(document.createDocumentTermIterator(true));
  if (!terms) return nullptr;
  std::unique_ptr<IDvmDocumentRelationsIterator> relations(
      document.createDocumentRelationsIterator());
  NoRelations none;
  return manager_->Score(*terms, relations ? *relations : none);
}

}  // namespace PEMB

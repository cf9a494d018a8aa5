/*
 * Gives the exported interfaces their out-of-line destructors and default members, stores the
 * debug directory as a plain string, and builds every scorer the factory hands out as a
 * ModelScorerImp0 around the caller's callback.
 */
#include "src/cpp/keldScore/src/ModelScorer.h"

#include "src/cpp/keldScore/src/ModelScorerImp0.h"

namespace PEMB {

IContributor::~IContributor() {}
IContributorsIterator::~IContributorsIterator() {}
IMatchedCategoriesIterator::~IMatchedCategoriesIterator() {}
IDvmScoredDocumentIterator::~IDvmScoredDocumentIterator() {}

// Base defaults: a category that does not override these has no typed contributor lists.
IContributorsIterator* IMatchedCategory::createTermContributorsIterator() { return nullptr; }
IContributorsIterator* IMatchedCategory::createTypeContributorsIterator() { return nullptr; }

IModelScorer::IModelScorer() {}
IModelScorer::~IModelScorer() {}

void IModelScorer::setDebugDir(const std::string& dir) { debugDir_ = dir; }
std::string IModelScorer::getDebugDir() { return debugDir_; }

// Each call makes a new scorer; all of them share the one callback by reference.
IModelScorer* ModelScorerFactory::createModelScorer(ICallback& callback) {
  return new ModelScorerImp0(callback);
}

}  // namespace PEMB

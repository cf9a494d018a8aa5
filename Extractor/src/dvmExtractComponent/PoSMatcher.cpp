#include "Extractor/src/dvmExtractComponent/PoSMatcher.h"

namespace PEMB {

std::string PoSMatcher::match(PoSNode::Run& run) const {
  return root_.find(run, run.begin(), std::string());
}

void PoSMatcher::clear() {
  // The root's children live in the pool: drop them before the pool goes.
  root_.clear();
  factory_.erase();
}

}  // namespace PEMB

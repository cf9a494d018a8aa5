// PEMB::PoSMatcher: the part-of-speech pattern trie with its node pool, and
// the match of a run's head against it.
//
// Ownership: the matcher owns the root and the pool; every other node
// belongs to the pool. clear() empties both, so the next patterns start a
// trie from nothing.
//
// Thread-safety: filled on one thread; match() only reads and may run from
// several walks at once. Errors: allocation failures throw std::bad_alloc;
// nothing else throws.
#ifndef PEMB_EXTRACTOR_POSMATCHER_H_
#define PEMB_EXTRACTOR_POSMATCHER_H_

#include <string>

#include "Extractor/src/dvmExtractComponent/PoSNode.h"

namespace PEMB {

class PoSMatcher {
 public:
  PoSMatcher() = default;
  PoSMatcher(const PoSMatcher&) = delete;
  PoSMatcher& operator=(const PoSMatcher&) = delete;

  // The codes of the longest pattern the head of the run matches, one code
  // per term it covers; empty when none does.
  std::string match(PoSNode::Run& run) const;

  PoSNode& getRoot() { return root_; }
  const PoSNode& getRoot() const { return root_; }
  PoSNodeFactory& getFactory() { return factory_; }

  // Forgets every pattern and frees every node.
  void clear();

 private:
  PoSNode root_;
  PoSNodeFactory factory_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_POSMATCHER_H_

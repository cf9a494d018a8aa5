// PEMB::PoSNode and PEMB::PoSNodeFactory: the trie of part-of-speech
// patterns and the pool its nodes come from.
//
// A pattern is a string of part-of-speech codes, one per word. The trie
// keeps every pattern as a path of codes from the root; a node with a child
// under the end mark '0' closes a pattern. find() walks a run of
// language-dictionary terms down the trie, trying every code of every term,
// and answers the longest pattern the head of the run matches.
//
// Layout: a node keeps its children as two arrays side by side, the codes
// (ordered as signed chars) in a string and the child pointers in a vector,
// so that looking a code up reads a few bytes next to each other.
//
// Ownership: nodes belong to the pool (blocks of 20000) and are freed only
// all together, when the pool is emptied or destroyed; a node keeps plain
// pointers to its children and never frees one. Emptying the pool leaves
// every node pointer dangling, so the owner (PEMB::PoSMatcher) empties the
// root's children with it.
//
// Thread-safety: adding happens with nothing else using the trie; find()
// only reads it and keeps its state on the stack, so walks may share it.
//
// Limits: find() recurses once per term it matches, so its depth is bounded
// by the longest pattern (PEMB::PoSManager refuses patterns of more than
// kMaxPatternCodes codes). Errors: allocation failures throw std::bad_alloc;
// nothing else throws.
#ifndef PEMB_EXTRACTOR_POSNODE_H_
#define PEMB_EXTRACTOR_POSNODE_H_

#include <cstddef>
#include <list>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryTerm.h"

namespace PEMB {

class PoSMatcher;

// The end mark that closes every pattern in the trie.
constexpr char kPoSEndMark = '0';

class PoSNode {
 public:
  using Run = std::list<LanguageDictionnaryTerm>;

  // Adds codes[depth..] below this node, taking missing nodes from the
  // matcher's pool. A path already there changes nothing.
  void add(PoSMatcher& matcher, std::vector<PartOfSpeech>& codes, size_t depth);

  // The longest code string, starting with `prefix`, of a pattern that the
  // terms from `position` on match (`prefix` itself when a pattern ends
  // here); of equal lengths, the first found trying each term's codes in
  // their order, depth first. Empty when no pattern ends at or below this
  // node along the run. `prefix` holds one code per term before `position`.
  std::string find(Run& run, Run::iterator position, std::string prefix) const;

  // The child under `code`, null when none.
  const PoSNode* child(char code) const {
    // A plain loop: a node has a handful of codes.
    for (size_t i = 0; i < codes_.size(); ++i) {
      if (codes_[i] == code) return children_[i];
    }
    return nullptr;
  }
  bool empty() const { return codes_.empty(); }
  void clear() {
    codes_.clear();
    children_.clear();
  }

 private:
  // The child under `code`, made from the matcher's pool when missing.
  PoSNode* childOrNew(PoSMatcher& matcher, char code);
  void findLongest(Run::iterator position, Run::iterator end, std::string& path,
                   std::string& best) const;

  std::string codes_;               // ordered by the code as a signed char
  std::vector<PoSNode*> children_;  // children_[i] is the child under codes_[i]
};

// The node pool: hands out default-constructed nodes from blocks of
// kBlockSize; erase() destroys them all and starts again from no block.
class PoSNodeFactory {
 public:
  static constexpr size_t kBlockSize = 20000;

  PoSNodeFactory() : pool_(kBlockSize) {}
  virtual ~PoSNodeFactory();
  PoSNodeFactory(const PoSNodeFactory&) = delete;
  PoSNodeFactory& operator=(const PoSNodeFactory&) = delete;

  PoSNode* createPoSNode() { return pool_.take(); }
  void erase() { pool_.clear(); }
  size_t blockCount() const { return pool_.blockCount(); }

 private:
  BlockPool<PoSNode> pool_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_POSNODE_H_

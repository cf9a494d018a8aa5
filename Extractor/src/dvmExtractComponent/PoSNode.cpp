#include "Extractor/src/dvmExtractComponent/PoSNode.h"

#include "Extractor/src/dvmExtractComponent/PoSMatcher.h"

namespace PEMB {

bool PoSNode::CodeOrder::operator()(const PartOfSpeech& a, const PartOfSpeech& b) const {
  return static_cast<signed char>(a.getCode()) < static_cast<signed char>(b.getCode());
}

void PoSNode::add(PoSMatcher& matcher, std::vector<PartOfSpeech>& codes, size_t depth) {
  PoSNode* node = this;
  for (; depth < codes.size(); ++depth) {
    PoSNode*& next = node->children_[codes[depth]];
    if (next == nullptr) next = matcher.getFactory().createPoSNode();
    node = next;
  }
}

const PoSNode* PoSNode::child(char code) const {
  auto it = children_.find(PartOfSpeech(code));
  return it == children_.end() ? nullptr : it->second;
}

std::string PoSNode::find(Run& run, Run::iterator position, std::string prefix) const {
  // The prefix stands for the terms before `position`: past the run's size
  // there is no term left to try.
  std::string best;
  if (child(kPoSEndMark) != nullptr) best = prefix;
  if (prefix.size() < run.size()) findLongest(position, run.end(), prefix, best);
  return best;
}

// Depth first over every code of every term; a pattern replaces the best
// only when strictly longer, so of equal lengths the first found stays.
void PoSNode::findLongest(Run::iterator position, Run::iterator end, std::string& path,
                          std::string& best) const {
  if (position == end) return;
  Run::iterator after = std::next(position);
  for (const PartOfSpeech& code : position->getPoS()) {
    const PoSNode* next = child(code.getCode());
    if (next == nullptr) continue;
    path.push_back(code.getCode());
    if (path.size() > best.size() && next->child(kPoSEndMark) != nullptr) best = path;
    next->findLongest(after, end, path, best);
    path.pop_back();
  }
}

PoSNodeFactory::~PoSNodeFactory() = default;

}  // namespace PEMB

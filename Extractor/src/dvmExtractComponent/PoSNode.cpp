#include "Extractor/src/dvmExtractComponent/PoSNode.h"

#include <algorithm>
#include <cstddef>

#include "Extractor/src/dvmExtractComponent/PoSMatcher.h"

namespace PEMB {

void PoSNode::add(PoSMatcher& matcher, std::vector<PartOfSpeech>& codes, size_t depth) {
  PoSNode* node = this;
  for (; depth < codes.size(); ++depth) node = node->childOrNew(matcher, codes[depth].getCode());
}

PoSNode* PoSNode::childOrNew(PoSMatcher& matcher, char code) {
  const auto at = std::lower_bound(codes_.begin(), codes_.end(), code, [](char a, char b) {
    return static_cast<signed char>(a) < static_cast<signed char>(b);
  });
  const auto index = static_cast<size_t>(at - codes_.begin());
  if (at != codes_.end() && *at == code) return children_[index];
  // Room first, so that the two arrays never disagree.
  codes_.reserve(codes_.size() + 1);
  children_.reserve(children_.size() + 1);
  PoSNode* made = matcher.getFactory().createPoSNode();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), made);
  codes_.insert(index, 1, code);
  return made;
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
  for (const char code : position->getPoS()) {
    const PoSNode* next = child(code);
    if (next == nullptr) continue;
    path.push_back(code);
    if (path.size() > best.size() && next->child(kPoSEndMark) != nullptr) best = path;
    next->findLongest(after, end, path, best);
    path.pop_back();
  }
}

PoSNodeFactory::~PoSNodeFactory() = default;

}  // namespace PEMB

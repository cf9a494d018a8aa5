/*
 * Implements the term trie that the container, being its own root node, holds. addElem turns its
 * key into a string and calls addMatch, which walks down and creates the missing nodes and edges
 * from the container's factory pools. findElem copies the text and calls find, which walks the
 * same edges and falls back to a '*' edge or the node reached. Each node keeps its edges sorted,
 * so find and insert both rely on the one byte ordering in lowerBound. The iterators never
 * recurse; they keep a stack of (node, next edge index) pairs.
 */
#include "Extractor/src/dvmExtractComponent/WildcardTermContainer.h"

#include <algorithm>
#include <cstring>

#include "common/UAlphab.h"

namespace {

// The first edge whose character is not below `c`.
std::vector<CharDataTermPair*>::const_iterator lowerBound(
    const std::vector<CharDataTermPair*>& pairs, char c) {
  // find and insert both go through this comparator, so the order insert keeps is the order the
  // binary search expects; both sides are compared through byteOf.
  return std::lower_bound(pairs.begin(), pairs.end(), byteOf(c),
                          [](const CharDataTermPair* pair, unsigned char value) {
                            return byteOf(pair->character) < value;
                          });
}

}  // namespace

// Without `copy` the form passed is ignored and form_ keeps its null default, so getForm gives
// null.
IContainerElem::IContainerElem(const char* form, bool copy) {
  if (copy) init(form);
}

IContainerElem::~IContainerElem() { delete[] form_; }

// The copy is made before the old form is freed, so passing the element's own getForm() still
// works; a null form leaves form_ null.
void IContainerElem::init(const char* form) {
  char* copy = nullptr;
  if (form != nullptr) {
    size_t length = std::strlen(form);
    copy = new char[length + 1];
    std::memcpy(copy, form, length + 1);
  }
  delete[] form_;
  form_ = copy;
}

// lower_bound may stop on the next larger character, so the equality check is what tells a present
// edge from a missing one.
WildcardTermContainerNode* CharDataTermPairContainer::find(char c) const {
  auto it = lowerBound(pairs_, c);
  return it != pairs_.end() && (*it)->character == c ? (*it)->child : nullptr;
}

// When `c` is present already, the existing child is returned and the `child` passed in is linked
// nowhere; addMatch calls this only after find gave null.
WildcardTermContainerNode* CharDataTermPairContainer::insert(char c,
                                                             WildcardTermContainer& container,
                                                             WildcardTermContainerNode* child) {
  auto it = lowerBound(pairs_, c);
  if (it != pairs_.end() && (*it)->character == c) return (*it)->child;
  // Inserting at the lower bound keeps the edges sorted; later edges shift one place.
  pairs_.insert(it, container.getFactory().getTermPair(c, child));
  return child;
}

WildcardTermContainerNode* CharDataTermPairContainer::at(size_t index) const {
  return index < pairs_.size() ? pairs_[index]->child : nullptr;
}

// Example: storing "ab" on an empty root creates the nodes under 'a' and 'b' and puts the element
// on the 'b' node. An empty key stores the element on this node itself, and storing a key again
// overwrites element_.
void WildcardTermContainerNode::addMatch(std::string::const_iterator& position,
                                         const std::string::const_iterator& end,
                                         WildcardTermContainer& container,
                                         IContainerElem& element) {
  WildcardTermContainerNode* node = this;
  for (; position != end; ++position) {
    WildcardTermContainerNode* child = node->children_.find(*position);
    if (child == nullptr) {
      child = node->children_.insert(*position, container, container.getFactory().getNode());
    }
    node = child;
  }
  node->element_ = &element;
}

// Example with "ab*" and "a" stored: "abc" reaches the 'b' node, finds no 'c' edge and takes the
// '*' element. "ax" stops at the 'a' node with no '*' edge, so it gives the element of "a" when
// inexact and null when exact. "ab" ends on the 'b' node, which has an edge and no element, so its
// '*' element is given.
IContainerElem* WildcardTermContainerNode::find(const std::string::const_iterator&,
                                                std::string::const_iterator& position,
                                                const std::string::const_iterator& end, unsigned,
                                                bool exact) const {
  const WildcardTermContainerNode* node = this;
  for (;;) {
    if (position == end) {
      if (node->isLeaf() || node->hasDirectTerm()) return node->element_;
      const WildcardTermContainerNode* star = node->children_.find('*');
      return star != nullptr ? star->element_ : nullptr;
    }
    const WildcardTermContainerNode* child = node->children_.find(*position);
    if (child == nullptr) {
      const WildcardTermContainerNode* star = node->children_.find('*');
      if (star != nullptr) return star->element_;
      return exact ? nullptr : node->element_;
    }
    node = child;
    ++position;
  }
}

// Both fields are set here, so whatever the pool slot held before does not matter.
CharDataTermPair* WildcardTermFactory::getTermPair(char c, WildcardTermContainerNode* child) {
  CharDataTermPair* pair = edges_.take();
  pair->character = c;
  pair->child = child;
  return pair;
}

void WildcardTermContainer::addElem(IContainerElem& element) {
  addElem(element.getForm() != nullptr ? element.getForm() : "", element);
}

void WildcardTermContainer::addElem(const char* key, IContainerElem& element) {
  // A null key is stored like the empty key, on the root node.
  const std::string text = key != nullptr ? key : "";
  std::string::const_iterator position = text.begin();
  addMatch(position, text.end(), *this, element);
}

IContainerElem* WildcardTermContainer::findElem(const char* text, bool exact) const {
  // The copy supplies the iterators find needs; a null text is looked up as the empty text, which
  // gives the root's element or its '*' element.
  const std::string copy = text != nullptr ? text : "";
  return findElem(copy.begin(), copy.end(), exact);
}

IContainerElem* WildcardTermContainer::findElem(const std::string::const_iterator& begin,
                                                const std::string::const_iterator& end,
                                                bool exact) const {
  // find moves `position`, so a local copy is passed; `begin` goes in as the unused start
  // argument.
  std::string::const_iterator position = begin;
  return find(begin, position, end, 0, exact);
}

IWildcardTermContainerIterator* WildcardTermContainer::getContainerElems() const {
  return new WildcardTermContainerIteratorImp(*this, false);
}

IWildcardTermContainerIterator* WildcardTermContainer::getContainerElemsReverse() const {
  return new WildcardTermContainerIteratorImp(*this, true);
}

WildcardTermContainerIteratorImp::WildcardTermContainerIteratorImp(
    const WildcardTermContainer& container, bool reverse)
    : reverse_(reverse) {
  push(&container);
}

// The first index is edge 0 going forward and the last edge going in reverse; a leaf in reverse
// gets -1, and skipToNextValidMatch handles leaves before it checks the index.
void WildcardTermContainerIteratorImp::push(const WildcardTermContainerNode* node) {
  long first = reverse_ ? static_cast<long>(node->size()) - 1 : 0;
  positions_.push({node, first});
}

// Each call advances, so calling hasMore twice without next skips an element; next only gives back
// current_.
bool WildcardTermContainerIteratorImp::hasMore() {
  current_ = skipToNextValidMatch();
  return current_ != nullptr;
}

// Example with "a" and "ab" stored, forward: (root,0) pops, (root,1) and then (a,0) are pushed,
// and the root has no element. Then (a,0) pops, (a,1) and (b,0) are pushed, and "a" is returned.
// Then (b,0), a leaf, gives "ab". Finally (a,1) and (root,1) are out of range and are dropped, and
// null ends the walk.
IContainerElem* WildcardTermContainerIteratorImp::skipToNextValidMatch() {
  while (!positions_.empty()) {
    _WildcardTermContainerPos position = positions_.top();
    positions_.pop();
    const WildcardTermContainerNode* node = position.node;
    if (node->isLeaf()) {
      if (node->getElem() != nullptr) return node->getElem();
      continue;
    }
    // An index outside the edges means the node is finished; its entry is dropped.
    if (position.index < 0 || position.index >= static_cast<long>(node->size())) continue;
    // The node's next index is pushed below its child, so the child's subtree is walked before the
    // node's later edges.
    positions_.push({node, reverse_ ? position.index - 1 : position.index + 1});
    push(node->at(static_cast<size_t>(position.index)));
    if (position.index == 0 && node->getElem() != nullptr) return node->getElem();
  }
  return nullptr;
}

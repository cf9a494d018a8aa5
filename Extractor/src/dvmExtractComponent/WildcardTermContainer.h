// WildcardTermContainer: a character trie of terms in which a '*' edge stands
// for any remaining text.
//
// Elements (IContainerElem) are stored under 8-bit keys compared byte for
// byte (no case folding). A lookup gives the element of the text exactly, or,
// when not exact, of the key the walk down the trie ends on (a stored key the
// text starts with, when the walk stops right behind it); a '*' that ends a
// key accepts whatever text follows it. The normalisation manager
// keeps its terms in one.
//
// Ownership: the container owns its nodes and edges, which come from its
// WildcardTermFactory in blocks (100000 edges, 10000 nodes) and are freed only
// block by block, with the container. Elements are owned by whoever stores
// them and must outlive their registration. An iterator is owned by its
// caller and is valid while the container is unchanged.
//
// Thread-safety: lookups and iterators only read and may run at once; storing
// is not allowed while anything else uses the container.
//
// Limits: keys and texts of any length; every walk is a loop, so the depth of
// the trie never deepens the call stack.
//
// Errors: only std::bad_alloc is thrown.
#ifndef PEMB_EXTRACTOR_WILDCARDTERMCONTAINER_H_
#define PEMB_EXTRACTOR_WILDCARDTERMCONTAINER_H_

#include <cstddef>
#include <stack>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"

// An element of the container: a form, owned by the element.
class IContainerElem {
 public:
  // With `copy` the element owns a copy of `form`; without it, it has none.
  IContainerElem(const char* form, bool copy);
  virtual ~IContainerElem();
  IContainerElem(const IContainerElem&) = delete;
  IContainerElem& operator=(const IContainerElem&) = delete;

  // Gives the element a copy of `form` (null clears it).
  void init(const char* form);
  // The form, or null when the element has none.
  const char* getForm() const { return form_; }

 private:
  char* form_ = nullptr;
};

class WildcardTermContainer;
class WildcardTermContainerNode;

// One edge: a character and the node below it.
struct CharDataTermPair {
  char character = 0;
  WildcardTermContainerNode* child = nullptr;
};

// The edges of one node, sorted by their character read as an unsigned byte;
// one edge per character.
class CharDataTermPairContainer {
 public:
  // The child under `c` (binary search), or null.
  WildcardTermContainerNode* find(char c) const;
  // Inserts an edge from the container's pool at its sorted place unless `c`
  // is present already; returns the child now under `c`.
  WildcardTermContainerNode* insert(char c, WildcardTermContainer& container,
                                    WildcardTermContainerNode* child);
  // The child of the index-th edge, null beyond the end.
  WildcardTermContainerNode* at(size_t index) const;
  size_t size() const { return pairs_.size(); }

 private:
  std::vector<CharDataTermPair*> pairs_;
};

// One trie node: its edges and the element whose key ends here.
class WildcardTermContainerNode {
 public:
  WildcardTermContainerNode() = default;
  virtual ~WildcardTermContainerNode() = default;
  WildcardTermContainerNode(const WildcardTermContainerNode&) = delete;
  WildcardTermContainerNode& operator=(const WildcardTermContainerNode&) = delete;

  // Stores `element` under the key [position, end) below this node, replacing
  // an element stored there before; `position` ends at `end`.
  void addMatch(std::string::const_iterator& position, const std::string::const_iterator& end,
                WildcardTermContainer& container, IContainerElem& element);
  // The element found for [position, end) below this node (see findElem);
  // `position` rests where the walk stopped. The unsigned is not used.
  IContainerElem* find(const std::string::const_iterator& start,
                       std::string::const_iterator& position,
                       const std::string::const_iterator& end, unsigned, bool exact) const;

  bool isEmpty() const { return element_ == nullptr; }
  bool isLeaf() const { return children_.size() == 0; }
  bool hasDirectTerm() const { return element_ != nullptr; }
  IContainerElem* getElem() const { return element_; }
  size_t size() const { return children_.size(); }
  WildcardTermContainerNode* at(size_t index) const { return children_.at(index); }
  // Nodes are freed only with their block.
  void erase() {}

 private:
  CharDataTermPairContainer children_;
  IContainerElem* element_ = nullptr;
};

// The pools of one container. Edges and nodes are handed out in block order
// and freed only all together.
class WildcardTermFactory {
 public:
  static constexpr size_t kEdgesPerBlock = 100000;
  static constexpr size_t kNodesPerBlock = 10000;

  WildcardTermFactory() = default;
  virtual ~WildcardTermFactory() = default;
  WildcardTermFactory(const WildcardTermFactory&) = delete;
  WildcardTermFactory& operator=(const WildcardTermFactory&) = delete;

  // The next edge of the current block, set to (c, child).
  CharDataTermPair* getTermPair(char c, WildcardTermContainerNode* child);
  // The next node of the current block.
  WildcardTermContainerNode* getNode() { return nodes_.take(); }
  // Free every edge block, or every node block (nodes are destroyed).
  void deleteTermPairs() { edges_.clear(); }
  void deleteNodes() { nodes_.clear(); }

  size_t edgeBlockCount() const { return edges_.blockCount(); }
  size_t nodeBlockCount() const { return nodes_.blockCount(); }

 private:
  PEMB::BlockPool<CharDataTermPair> edges_{kEdgesPerBlock};
  PEMB::BlockPool<WildcardTermContainerNode> nodes_{kNodesPerBlock};
};

// Walks the elements of a container.
class IWildcardTermContainerIterator {
 public:
  virtual ~IWildcardTermContainerIterator() = default;
  // Finds the next element and keeps it; false at the end.
  virtual bool hasMore() = 0;
  // The element kept by the last hasMore (null before the first).
  virtual IContainerElem* next() = 0;
  // The next element in walk order, or null at the end.
  virtual IContainerElem* skipToNextValidMatch() = 0;
};

// The container; it is the root node of its trie.
//
// Lookup (findElem) of a text: the walk follows the text's bytes down the
// edges. Where the text ends, the node's element is the answer when the node
// has one or has no edges, else the element under its '*' edge (or null).
// Where a byte has no edge, a '*' edge gives its element whatever the rest of
// the text; otherwise an exact lookup gives null and an inexact one the
// node's own element (the key equal to the text read so far, or null). A '*'
// is thus a wildcard only as the last key character.
//
// Iteration: forward gives every element in ascending key order (unsigned
// bytes), a node's element before those below it; reverse visits the edges
// in descending order and yields a node's element when it turns to the
// node's first edge.
class WildcardTermContainer : public WildcardTermContainerNode {
 public:
  WildcardTermContainer() = default;
  ~WildcardTermContainer() override = default;

  // Stores the element under its own form (a form-less element under the
  // empty key), or under `key`. A key stored again keeps the later element.
  void addElem(IContainerElem& element);
  void addElem(const char* key, IContainerElem& element);

  IContainerElem* findElem(const char* text, bool exact) const;
  IContainerElem* findElem(const std::string::const_iterator& begin,
                           const std::string::const_iterator& end, bool exact) const;

  // New iterators; the caller deletes them.
  IWildcardTermContainerIterator* getContainerElems() const;
  IWildcardTermContainerIterator* getContainerElemsReverse() const;

  WildcardTermFactory& getFactory() { return factory_; }

 private:
  WildcardTermFactory factory_;
};

// One saved place of an iteration: a node and the index of its next edge.
struct _WildcardTermContainerPos {
  const WildcardTermContainerNode* node;
  long index;
};

class WildcardTermContainerIteratorImp : public IWildcardTermContainerIterator {
 public:
  WildcardTermContainerIteratorImp(const WildcardTermContainer& container, bool reverse);
  bool hasMore() override;
  IContainerElem* next() override { return current_; }
  IContainerElem* skipToNextValidMatch() override;

 private:
  void push(const WildcardTermContainerNode* node);

  std::stack<_WildcardTermContainerPos> positions_;
  bool reverse_;
  IContainerElem* current_ = nullptr;
};

#endif  // PEMB_EXTRACTOR_WILDCARDTERMCONTAINER_H_

/*
 * Tests WildcardTermContainer, a character tree of keys, and its block allocator. The container
 * stores the addresses of elements it does not own, so the helper keeps each element on the heap
 * for as long as the container lives. The cases cover exact and inexact lookup, a trailing '*'
 * that matches any rest of the text, and a later element replacing an earlier one under the same
 * key. They also cover forward and reverse walk orders, the factory opening a new edge or node
 * block once one fills, and a 50000-character key.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/WildcardTermContainer.h"

namespace {

using ::testing::ElementsAre;

// A container over elements that the test keeps.
class Container {
 public:
  // The element lives on the heap and is owned here, so the address the container stores stays
  // fixed while more elements are added.
  IContainerElem& add(const char* key) {
    elements_.push_back(std::make_unique<IContainerElem>(key, true));
    container.addElem(*elements_.back());
    return *elements_.back();
  }
  // The form of the element found for `text`, "-" for none.
  std::string find(const char* text, bool exact) const {
    IContainerElem* element = container.findElem(text, exact);
    return element == nullptr ? "-" : element->getForm();
  }
  // The iterator is created with new and released by the unique_ptr; `reverse` picks between the
  // two walk orders.
  std::vector<std::string> walk(bool reverse) const {
    std::unique_ptr<IWildcardTermContainerIterator> it(
        reverse ? container.getContainerElemsReverse() : container.getContainerElems());
    std::vector<std::string> forms;
    while (it->hasMore()) forms.push_back(it->next()->getForm());
    return forms;
  }

  // Public so that a test can take an iterator straight from the container.
  WildcardTermContainer container;

 private:
  std::vector<std::unique_ptr<IContainerElem>> elements_;
};

TEST(WildcardTermContainerTest, Lookups) {
  struct Case {
    const char* name;
    std::vector<const char*> keys;
    const char* text;
    bool exact;
    const char* found;  // "-" for none
  };
  // An inexact lookup returns only the element at the node where matching stops, not any shorter
  // key passed on the way. With keys "a" and "abc", the text "abx" stops at "ab", which holds no
  // element, so the result is "-". Only a final '*' acts as a wildcard; an inner one must match
  // literally.
  const Case cases[] = {
      {"exact key", {"ab"}, "ab", true, "ab"},
      {"longer text, inexact", {"ab"}, "abc", false, "ab"},
      {"longer text, exact", {"ab"}, "abc", true, "-"},
      {"shorter text", {"ab"}, "a", false, "-"},
      {"only the key where the walk stops", {"a", "abc"}, "abx", false, "-"},
      {"trailing star, more text", {"ab*"}, "abxyz", true, "ab*"},
      {"trailing star, text ends at it", {"ab*"}, "ab", true, "ab*"},
      {"trailing star, inexact", {"ab*"}, "ab", false, "ab*"},
      {"trailing star, text too short", {"ab*"}, "a", false, "-"},
      {"star inside a key", {"a*b"}, "axb", false, "-"},
      {"literal star reaches inner key", {"a*b"}, "a*b", true, "a*b"},
      {"no case folding", {"ab"}, "AB", false, "-"},
      {"high bytes", {"\xE9t\xE9"}, "\xE9t\xE9s", false, "\xE9t\xE9"},
      {"empty key, empty text", {""}, "", true, ""},
      {"empty container", {}, "ab", false, "-"},
  };
  for (const Case& c : cases) {
    Container container;
    for (const char* key : c.keys) container.add(key);
    EXPECT_EQ(container.find(c.text, c.exact), c.found) << c.name;
  }
}

// The second element added under a key takes the place of the first.
TEST(WildcardTermContainerTest, SameKeyTwiceKeepsTheSecondElement) {
  WildcardTermContainer container;
  IContainerElem first("ab", true);
  IContainerElem second("ab", true);
  container.addElem(first);
  container.addElem(second);
  EXPECT_EQ(container.findElem("ab", true), &second);
}

// addElem with an explicit key files the element under that key whatever its form is, so the form
// can still be null and can be set later with init.
TEST(WildcardTermContainerTest, ElementUnderAnotherKey) {
  WildcardTermContainer container;
  IContainerElem element(nullptr, false);
  EXPECT_EQ(element.getForm(), nullptr);
  container.addElem("key", element);
  EXPECT_EQ(container.findElem("key", true), &element);
  element.init("form");
  EXPECT_STREQ(element.getForm(), "form");
}

// The forward walk visits children in unsigned byte order, with a parent before its longer keys,
// so "\xE9" comes after "b". The reverse walk reverses only the order of siblings, so "a" still
// comes before "ab" and "abc".
TEST(WildcardTermContainerTest, IterationOrders) {
  Container container;
  EXPECT_TRUE(container.walk(false).empty());
  EXPECT_TRUE(container.walk(true).empty());
  for (const char* key : {"b", "a", "ab", "\xE9", "abc"}) container.add(key);
  EXPECT_THAT(container.walk(false), ElementsAre("a", "ab", "abc", "b", "\xE9"));
  EXPECT_THAT(container.walk(true), ElementsAre("\xE9", "b", "a", "ab", "abc"));
}

TEST(WildcardTermContainerTest, NextBeforeHasMoreIsNull) {
  Container container;
  container.add("a");
  std::unique_ptr<IWildcardTermContainerIterator> it(container.container.getContainerElems());
  EXPECT_EQ(it->next(), nullptr);
}

// Filling a block exactly leaves the count at 1, and only the next request opens a second block.
// After both delete calls the counts are 0 and the next node starts a fresh block.
TEST(WildcardTermContainerTest, BlocksRollOverAtTheirSize) {
  WildcardTermFactory factory;
  EXPECT_EQ(factory.edgeBlockCount(), 0u);
  for (size_t i = 0; i < WildcardTermFactory::kEdgesPerBlock; ++i)
    factory.getTermPair('a', nullptr);
  EXPECT_EQ(factory.edgeBlockCount(), 1u);
  CharDataTermPair* next = factory.getTermPair('b', nullptr);
  EXPECT_EQ(factory.edgeBlockCount(), 2u);
  EXPECT_EQ(next->character, 'b');

  for (size_t i = 0; i < WildcardTermFactory::kNodesPerBlock; ++i) factory.getNode();
  EXPECT_EQ(factory.nodeBlockCount(), 1u);
  factory.getNode();
  EXPECT_EQ(factory.nodeBlockCount(), 2u);

  factory.deleteTermPairs();
  factory.deleteNodes();
  EXPECT_EQ(factory.edgeBlockCount(), 0u);
  EXPECT_EQ(factory.nodeBlockCount(), 0u);
  factory.getNode();
  EXPECT_EQ(factory.nodeBlockCount(), 1u);
}

// A key of many thousand characters is stored, found and walked in loops.
TEST(WildcardTermContainerTest, VeryLongKey) {
  const std::string key(50000, 'k');
  WildcardTermContainer container;
  IContainerElem element(key.c_str(), true);
  container.addElem(element);
  // The inexact lookup walks past all 50000 characters and stops at the extra "x".
  EXPECT_EQ(container.findElem((key + "x").c_str(), false), &element);
  std::unique_ptr<IWildcardTermContainerIterator> it(container.getContainerElemsReverse());
  ASSERT_TRUE(it->hasMore());
  EXPECT_EQ(it->next(), &element);
  EXPECT_FALSE(it->hasMore());
}

}  // namespace

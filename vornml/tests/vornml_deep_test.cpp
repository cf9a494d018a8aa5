// Documents nested deeper than a call per level would allow on a thread with
// a small stack, as a host may give the scorer: 100,000 nested descriptor
// containers, categories or definition groups are written, indexed and freed
// there by the document's ordinary calls, and 10,000 read back. Also the orders
// the walks of nested elements must keep, and that freeing a document leaves
// elements another owner still holds whole.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testsupport/SmallStack.h"
#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using pemb_test::RunOnSmallStack;
using namespace PEMB;
using vornml_test::descriptor;
using vornml_test::kAll;

const int kDepth = 100000;
const int kReadDepth = 10000;

boost::shared_ptr<DescriptorContainer_> Container(int id) {
  auto container = boost::make_shared<DescriptorContainer_>();
  container->id = id;
  return container;
}

boost::shared_ptr<Category_> NewCategory(int id) {
  auto category = boost::make_shared<Category_>();
  category->id = id;
  category->name = "c" + std::to_string(id);
  return category;
}

// A text model whose one category group holds `top`.
void HoldCategory(VORNML& document, const boost::shared_ptr<Category_>& top) {
  document.textModel = boost::make_shared<TextModel_>();
  auto group = boost::make_shared<lexGroup_>();
  group->role = "TAXONOMY";
  group->elem = OBJECT_CATEGORY;
  group->elements.push_back(top);
  document.textModel->lexGroups.push_back(group);
}

// Container k holds a term descriptor and container k + 1, from 1 down to
// `depth`.
boost::shared_ptr<DescriptorContainer_> ContainerChain(int depth) {
  auto top = Container(1);
  auto container = top;
  for (int id = 2; id <= depth; ++id) {
    container->children.push_back(descriptor(OBJECT_TERM, id));
    auto nested = Container(id);
    container->children.push_back(nested);
    container = nested;
  }
  return top;
}

// Category k holds container `depth` + k and category k + 1, from 1 down to
// `depth`.
boost::shared_ptr<Category_> CategoryChain(int depth) {
  auto top = NewCategory(1);
  auto category = top;
  for (int id = 2; id <= depth; ++id) {
    category->descriptors.push_back(Container(depth + id));
    auto sub = NewCategory(id);
    category->subCategories.push_back(sub);
    category = sub;
  }
  return top;
}

void NestContainers(VORNML& document, int depth) {
  auto top = NewCategory(1);
  top->descriptors.push_back(ContainerChain(depth));
  HoldCategory(document, top);
}

void NestCategories(VORNML& document, int depth) { HoldCategory(document, CategoryChain(depth)); }

// Definition groups nested `depth` deep, each but the innermost with one def
// "d<level>" of value `value`.
boost::shared_ptr<defGroup_> DefGroupChain(int depth, const std::string& value = "") {
  auto top = boost::make_shared<defGroup_>();
  auto group = top;
  for (int level = 1; level < depth; ++level) {
    auto def = boost::make_shared<Def_>();
    def->name = "d" + std::to_string(level);
    if (!value.empty()) def->values.push_back(value);
    group->defs.push_back(def);
    auto sub = boost::make_shared<defGroup_>();
    group->subGroups.push_back(sub);
    group = sub;
  }
  return top;
}

void NestDefGroups(VORNML& document, int depth) {
  document.addTextService("EXTRACTOR")->defGroups.push_back(DefGroupChain(depth));
}

const defGroup_& Innermost(const defGroup_& top) {
  const defGroup_* group = &top;
  while (!group->subGroups.empty()) group = group->subGroups.front().get();
  return *group;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class DeepDocument : public pemb_test::ZefoFixture {};

TEST_F(DeepDocument, IsWrittenReadIndexedAndFreedOnASmallStack) {
  struct Case {
    const char* name;
    std::function<void(VORNML&, int)> build;
    const char* open;
    const char* close;
    const char* innermostId;  // found by the id index; empty: none
    const char* innermostReadId;
  };
  const Case cases[] = {
      {"containers", NestContainers, "<descriptors ", "</descriptors>", "desc100000", "desc10000"},
      {"categories", NestCategories, "<category ", "</category>", "cat100000", "cat10000"},
      {"definition groups", NestDefGroups, "<defGroup ", "</defGroup>", "", ""},
  };
  for (const Case& c : cases) {
    RunOnSmallStack([&c] {
      std::string text;
      {
        VORNML document;
        c.build(document, kDepth);
        document.writeToString(text);
        if (*c.innermostId) {
          boost::shared_ptr<Object_> innermost = document.findObjectByID(c.innermostId);
          ASSERT_TRUE(innermost) << c.name;
          EXPECT_EQ(innermost->id, kDepth) << c.name;
        }
      }
      EXPECT_EQ(Count(text, c.open), static_cast<size_t>(kDepth)) << c.name;
      EXPECT_EQ(Count(text, c.close), static_cast<size_t>(kDepth)) << c.name;

      // The XML library resolves each element's namespace through every
      // open element, so reading takes time in the square of the depth: the
      // read back is of a shallower document.
      std::string shallow;
      {
        VORNML document;
        c.build(document, kReadDepth);
        document.writeToString(shallow);
      }
      VORNML read;
      read.parseFromString(shallow, 229);
      std::string rewritten;
      read.writeToString(rewritten);
      EXPECT_TRUE(rewritten == shallow) << c.name;
      if (*c.innermostReadId) {
        EXPECT_TRUE(read.findObjectByID(c.innermostReadId)) << c.name;
      }
    });
  }
}

// The rule tests and the descriptor walks of the text model reach the
// innermost of 100,000 nested containers, or of 100,000 nested categories.
TEST_F(DeepDocument, RuleWalksReachTheInnermostOnASmallStack) {
  RunOnSmallStack([] {
    for (bool inCategories : {false, true}) {
      const char* name = inCategories ? "categories" : "containers";
      VORNML document;
      boost::shared_ptr<DescriptorContainer_> innermost, chainTop;
      if (inCategories) {
        auto top = CategoryChain(kDepth);
        HoldCategory(document, top);
        std::vector<boost::shared_ptr<Category_>> below;
        top->getSubCategories(below);
        innermost = below.back()->descriptors.emplace_back(Container(0));
      } else {
        chainTop = ContainerChain(kDepth);
        auto category = NewCategory(1);
        category->descriptors.push_back(chainTop);
        HoldCategory(document, category);
        innermost = boost::dynamic_pointer_cast<DescriptorContainer_>(
            document.findObjectByID(kDepth, OBJECT_DESCRIPTOR_CONTAINER));
      }
      ASSERT_TRUE(innermost) << name;
      TextModel_& model = *document.textModel;
      EXPECT_EQ(document.checkForStringDescriptors(), 0) << name;
      EXPECT_EQ(document.checkForTLADescriptors(), 0) << name;
      innermost->children.push_back(descriptor(OBJECT_STRING, 0));
      innermost->children.push_back(descriptor(OBJECT_TYPE, 7));
      innermost->children.push_back(descriptor(OBJECT_TERM, 3 * kDepth));
      innermost->op = BOOLOP_SEQUENCE;
      EXPECT_EQ(document.checkForStringDescriptors(), 2) << name;  // a "TAXONOMY" group
      EXPECT_EQ(document.checkForTLADescriptors(), 2) << name;
      if (inCategories) continue;  // the model's walks start at top-level categories only

      std::vector<int> typeIds;
      model.getTypeIDsInCategories(typeIds);
      EXPECT_EQ(typeIds, std::vector<int>{7}) << name;
      EXPECT_TRUE(model.isSequenceOpDefinedInCategories()) << name;
      std::vector<int> validTypes{7}, removedConcepts;
      EXPECT_FALSE(model.orphanizeDescriptors(chainTop, validTypes, removedConcepts, kDepth,
                                              {{3 * kDepth, 5}}))
          << name;
      EXPECT_EQ(static_cast<Descriptor_&>(*innermost->children.back()).refId, 5) << name;
    }
  });
}

// Freeing one owner frees only what no one else holds: a document copy, or
// a caller holding an element halfway down, keeps its part whole.
TEST_F(DeepDocument, FreeingLeavesElementsHeldElsewhereWhole) {
  RunOnSmallStack([] {
    std::string whole;
    boost::shared_ptr<DescriptorContainer_> middle;
    boost::shared_ptr<Category_> middleCategory;
    VORNML copy;
    {
      VORNML document;
      auto top = CategoryChain(kDepth);
      top->descriptors.insert(top->descriptors.begin(), ContainerChain(kDepth));
      HoldCategory(document, top);
      document.writeToString(whole);
      copy = document;
      middle = boost::dynamic_pointer_cast<DescriptorContainer_>(
          document.findObjectByID(kDepth / 2, OBJECT_DESCRIPTOR_CONTAINER));
      middleCategory = boost::dynamic_pointer_cast<Category_>(
          document.findObjectByID(kDepth / 2, OBJECT_CATEGORY));
      ASSERT_TRUE(middle && middleCategory);
    }
    std::string fromCopy;
    copy.writeToString(fromCopy);
    EXPECT_TRUE(fromCopy == whole);
    copy = VORNML();

    int containers = 1;
    for (DescriptorContainer_* at = middle.get(); at->children.size() == 2; ++containers) {
      at = dynamic_cast<DescriptorContainer_*>(at->children[1].get());
      ASSERT_NE(at, nullptr);
    }
    EXPECT_EQ(containers, kDepth - kDepth / 2 + 1);
    std::vector<boost::shared_ptr<Category_>> below;
    middleCategory->getSubCategories(below);
    EXPECT_EQ(below.size(), static_cast<size_t>(kDepth - kDepth / 2));
  });
}

// Two documents of the same deep groups merge level by level.
TEST_F(DeepDocument, DeepDefinitionGroupsMergeOnASmallStack) {
  RunOnSmallStack([] {
    VORNML own;
    own.addTextService("RULES")->defGroups.push_back(DefGroupChain(kDepth, "old"));
    VORNML incoming;
    incoming.addTextService("RULES")->defGroups.push_back(DefGroupChain(kDepth, "new"));
    own.merge(incoming, false);
    const defGroup_& top = *own.textServices[0]->defGroups.at(0);
    ASSERT_EQ(own.textServices[0]->defGroups.size(), 1u);
    // The level above the innermost took the incoming def.
    const defGroup_* parent = &top;
    for (int level = 2; level < kDepth - 1; ++level) parent = parent->subGroups.at(0).get();
    ASSERT_EQ(parent->defs.size(), 1u);
    EXPECT_EQ(parent->defs[0]->values, std::vector<std::string>{"new"});
    EXPECT_TRUE(Innermost(top).defs.empty());
  });
}

// Two incoming sub-groups matching one own sub-group merge into it one after
// the other, the second's sub-groups meeting those the first brought, and
// the second's defs last.
TEST_F(DeepDocument, SubGroupsMatchedTwiceMergeInOrder) {
  auto group = [](const std::string& name, const std::string& defValue,
                  std::vector<boost::shared_ptr<defGroup_>> subs) {
    auto g = boost::make_shared<defGroup_>();
    g->name = name;
    auto def = boost::make_shared<Def_>();
    def->name = "v";
    def->values.push_back(defValue);
    g->defs.push_back(def);
    g->subGroups = std::move(subs);
    return g;
  };
  auto own = group("R", "r", {group("S", "own", {})});
  auto first = group("S", "first", {group("T", "x", {})});
  auto second = group("s", "second", {group("t", "y", {})});
  std::map<int, int> typeIdMap;
  own->merge(group("R", "in", {first, second}), typeIdMap);

  ASSERT_EQ(own->subGroups.size(), 1u);
  const defGroup_& s = *own->subGroups[0];
  EXPECT_EQ(s.name, "s");
  EXPECT_EQ(s.defs.at(0)->values, std::vector<std::string>{"second"});
  ASSERT_EQ(s.subGroups.size(), 1u);
  // The first's sub-group came in shared; the second's merge changed a copy.
  EXPECT_NE(s.subGroups[0], first->subGroups[0]);
  EXPECT_EQ(s.subGroups[0]->name, "t");
  EXPECT_EQ(s.subGroups[0]->defs.at(0)->values, std::vector<std::string>{"y"});
  EXPECT_EQ(first->subGroups[0]->name, "T");
  EXPECT_EQ(first->subGroups[0]->defs.at(0)->values, std::vector<std::string>{"x"});
  EXPECT_EQ(own->defs.at(0)->values, std::vector<std::string>{"in"});
}

// Each container comes with its own descriptors, then its nested containers
// depth first in order; each category before its sub-categories, in order.
TEST_F(DeepDocument, WalksKeepTheirOrderInBranchingTrees) {
  // Container 1: d11, container 2 (d12, container 4), d13, container 3.
  auto c1 = Container(1), c2 = Container(2), c3 = Container(3), c4 = Container(4);
  c2->children = {descriptor(OBJECT_TYPE, 12), c4};
  c4->children = {descriptor(OBJECT_TYPE, 11)};  // listed once, where first met
  c1->children = {descriptor(OBJECT_TYPE, 11), c2, descriptor(OBJECT_TYPE, 13), c3};
  // Category 1: categories 2 (with 4 and 5) and 3.
  auto k1 = NewCategory(1), k2 = NewCategory(2), k3 = NewCategory(3), k4 = NewCategory(4),
       k5 = NewCategory(5);
  k2->subCategories = {k4, k5};
  k1->subCategories = {k2, k3};
  k1->descriptors = {c1};

  VORNML document;
  HoldCategory(document, k1);
  std::vector<boost::shared_ptr<Object_>> objects;
  document.getObjects(OBJECT_DESCRIPTOR | OBJECT_DESCRIPTOR_CONTAINER, objects, kAll);
  std::string order;
  for (const auto& object : objects) {
    order +=
        (object->type == OBJECT_DESCRIPTOR ? "d" : "c") +
        std::to_string(object->type == OBJECT_DESCRIPTOR ? static_cast<Descriptor_&>(*object).refId
                                                         : object->id) +
        " ";
  }
  EXPECT_EQ(order, "c1 d11 d13 c2 d12 c4 d11 c3 ");
  std::vector<int> typeIds;
  document.textModel->getTypeDescriptors(c1, typeIds);
  EXPECT_EQ(typeIds, (std::vector<int>{11, 13, 12}));

  std::vector<boost::shared_ptr<Category_>> below;
  k1->getSubCategories(below);
  std::string categories;
  for (const auto& category : below) categories += std::to_string(category->id) + " ";
  EXPECT_EQ(categories, "2 4 5 3 ");
}

}  // namespace

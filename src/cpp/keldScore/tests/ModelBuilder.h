// Builds small text models for the scorer's tests out of the document's own
// element classes: lead-term and concept groups, types, and a "TAXONOMY"
// group of categories with their descriptor containers.
#ifndef PEMB_KELDSCORE_TESTS_MODELBUILDER_H_
#define PEMB_KELDSCORE_TESTS_MODELBUILDER_H_

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "vornml/src/VORNML.h"

namespace keld_test {

// Every element is held by shared_ptr inside `document`, so the references the methods return stay
// valid as long as the document keeps those elements.
class ModelBuilder {
 public:
  // Starts from an empty text model; all groups are appended to it in call order.
  ModelBuilder() { document.textModel.reset(new PEMB::TextModel_()); }

  // A lexical group of lead terms of one type.
  PEMB::lexGroup_& LeadTerms(int typeId, const std::string& role = "XT_LEAD_TERMS") {
    // Each call appends a new group, even for a type that already has one. Two calls with type 1
    // give two lead-term groups.
    boost::shared_ptr<PEMB::lexGroup_> group(new PEMB::lexGroup_());
    group->role = role;
    group->typeId = typeId;
    group->elem = PEMB::OBJECT_TERM;
    document.textModel->lexGroups.push_back(group);
    return *group;
  }
  // Appends to the given group with no check against duplicate ids.
  void Term(PEMB::lexGroup_& group, int id, const std::string& form) {
    boost::shared_ptr<PEMB::Term_> term(new PEMB::Term_());
    term->id = id;
    term->form = form;
    group.elements.push_back(term);
  }
  void Concept(int id, const std::vector<int>& termIds) {
    // The "CONCEPTS" group is created on the first call and reused by later ones, so every concept
    // lands in one group.
    if (!concepts_) {
      concepts_.reset(new PEMB::lexGroup_());
      concepts_->role = "CONCEPTS";
      concepts_->elem = PEMB::OBJECT_CONCEPT;
      document.textModel->lexGroups.push_back(concepts_);
    }
    boost::shared_ptr<PEMB::Concept_> concept(new PEMB::Concept_());
    concept->id = id;
    concept->termIds = termIds;
    concepts_->elements.push_back(concept);
  }
  void Type(int id, const std::string& name) {
    // All types go into the first type container, which is created only when the document has
    // none.
    if (document.typeContainers.empty()) {
      document.typeContainers.push_back(
          boost::shared_ptr<PEMB::TypeContainer_>(new PEMB::TypeContainer_()));
    }
    boost::shared_ptr<PEMB::Type_> type(new PEMB::Type_());
    type->id = id;
    type->name = name;
    document.typeContainers.front()->types.push_back(type);
  }
  // A top-level category, or a sub-category of `parent`.
  PEMB::Category_& Category(int id, const std::string& name, PEMB::Category_* parent = nullptr,
                            const std::string& role = "TAXONOMY") {
    boost::shared_ptr<PEMB::Category_> category(new PEMB::Category_());
    category->id = id;
    category->name = name;
    // Derived from the id, e.g. id 7 gives "code7".
    category->iCode = "code" + std::to_string(id);
    if (parent) {
      parent->subCategories.push_back(category);
    } else {
      // A new category group is started when there is none or its role differs from the last one
      // used. Roles A, B, A therefore give three groups, not two.
      if (!taxonomy_ || taxonomy_->role != role) {
        taxonomy_.reset(new PEMB::lexGroup_());
        taxonomy_->role = role;
        taxonomy_->elem = PEMB::OBJECT_CATEGORY;
        document.textModel->lexGroups.push_back(taxonomy_);
      }
      taxonomy_->elements.push_back(category);
    }
    return *category;
  }
  // Attaches the new container to the category's own descriptors. Nested does the same for a
  // container inside another container.
  PEMB::DescriptorContainer_& Container(PEMB::Category_& category, int id,
                                        PEMB::BoolOp op = PEMB::BOOLOP_OR,
                                        PEMB::Scope scope = PEMB::SCOPE_TU) {
    boost::shared_ptr<PEMB::DescriptorContainer_> container = NewContainer(id, op, scope);
    category.descriptors.push_back(container);
    return *container;
  }
  PEMB::DescriptorContainer_& Nested(PEMB::DescriptorContainer_& outer, int id,
                                     PEMB::BoolOp op = PEMB::BOOLOP_OR,
                                     PEMB::Scope scope = PEMB::SCOPE_TU) {
    boost::shared_ptr<PEMB::DescriptorContainer_> container = NewContainer(id, op, scope);
    outer.children.push_back(container);
    return *container;
  }
  PEMB::Descriptor_& Descriptor(PEMB::DescriptorContainer_& container, PEMB::ObjectType kind,
                                int refId, const std::string& text = std::string()) {
    boost::shared_ptr<PEMB::Descriptor_> descriptor(new PEMB::Descriptor_());
    descriptor->kind = kind;
    descriptor->refId = refId;
    descriptor->text = text;
    // Both wildcards start as none. A caller may set them on the returned reference afterwards, as
    // the string-descriptor tests do with aStar.
    descriptor->aStar = PEMB::WILDCARD_NONE;
    descriptor->wStar = PEMB::WILDCARD_NONE;
    container.children.push_back(descriptor);
    return *descriptor;
  }
  // The document, its lookup indexes forgotten after direct changes.
  PEMB::VORNML& Get() {
    // Called on every Get, so lookups are rebuilt after changes made through the references this
    // builder returned.
    document.dropIndexes();
    return document;
  }

  PEMB::VORNML document;

 private:
  // Builds a detached container; the caller decides whether it goes under a category or inside
  // another container.
  boost::shared_ptr<PEMB::DescriptorContainer_> NewContainer(int id, PEMB::BoolOp op,
                                                             PEMB::Scope scope) {
    boost::shared_ptr<PEMB::DescriptorContainer_> container(new PEMB::DescriptorContainer_());
    container->id = id;
    container->op = op;
    container->scope = scope;
    return container;
  }

  // Null until the first Concept call creates the group.
  boost::shared_ptr<PEMB::lexGroup_> concepts_;
  // The category group most recently started; Category compares its role to decide whether to
  // start another.
  boost::shared_ptr<PEMB::lexGroup_> taxonomy_;
};

}  // namespace keld_test

#endif  // PEMB_KELDSCORE_TESTS_MODELBUILDER_H_

/*
 * Finds the elements of a text-model document. getObjects gathers every element whose object-type
 * bit is in a mask, walking groups, categories, descriptor containers and index files with
 * explicit stacks. The name, role, id and parameter lookups build their caches from getObjects on
 * first use and then reuse them. The category and descriptor-container tests and the TLA and
 * model-type checks read the text model's groups directly. The builders append new services,
 * parameter containers and parameters; of these, only addTextService calls dropIndexes.
 */
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstddef>

#include "common/StringUtil.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLUtil.h"

namespace PEMB {

namespace {

typedef std::vector<boost::shared_ptr<Object_>> ObjectList;

// Kinds that getObjects reaches by walking the lexGroups' elements, including categories and the
// descriptor containers below them.
const int kLexiconMask = OBJECT_TERM | OBJECT_CONCEPT | OBJECT_CONCEPT_VECTOR | OBJECT_TERM_VECTOR |
                         OBJECT_CLUSTER | OBJECT_CATEGORY | OBJECT_DESCRIPTOR |
                         OBJECT_DESCRIPTOR_CONTAINER;  // 0x24000F3
// Kinds held directly as lexGroup elements; any other element kind is expanded only when it is a
// category.
const int kPlainLexiconBits =
    OBJECT_TERM | OBJECT_CONCEPT | OBJECT_CONCEPT_VECTOR | OBJECT_TERM_VECTOR | OBJECT_CLUSTER;
// Kinds reached only through an index's files, documents and segments.
const int kIndexContentMask = OBJECT_SEGMENT | OBJECT_DOCUMENT | OBJECT_FILE | OBJECT_MATCH;
// Kinds collected to build the name index; each derives from Name_, so nameOf gives every one of
// them a key.
const int kNameIndexMask = OBJECT_CONCEPT | OBJECT_TYPE | OBJECT_CLUSTER | OBJECT_CATEGORY |
                           OBJECT_LEXGROUP | OBJECT_TEXT_SERVICE | OBJECT_PARAMETER |
                           OBJECT_REPORT | OBJECT_DEF | OBJECT_DEFGROUP |
                           OBJECT_PARAMETER_CONTAINER;  // 0x9E50C6
// Kinds collected for the role index; each derives from Role_.
const int kRoleIndexMask =
    OBJECT_LEXGROUP | OBJECT_INDEX | OBJECT_DEFGROUP | OBJECT_TYPE_CONTAINER;  // 0x1103000
// Kinds findObjectByID can return; an id of any other kind is never found.
const int kIdIndexMask = OBJECT_TERM | OBJECT_CONCEPT | OBJECT_TYPE | OBJECT_CONCEPT_VECTOR |
                         OBJECT_TERM_VECTOR | OBJECT_CLUSTER | OBJECT_CATEGORY | OBJECT_DOCUMENT |
                         OBJECT_DESCRIPTOR_CONTAINER;  // 0x20002F7

// Each container is followed by its own descriptors, then by the walk of its
// nested containers. Nesting may be deeper than a call per level allows: the
// walk keeps its own stack of the containers still to visit, the next one on
// top.
void getDescriptors(int mask, ObjectList& out,
                    const std::vector<boost::shared_ptr<DescriptorContainer_>>& containers) {
  // Reversed so that the first container sits on top of the stack and is walked first. Example:
  // containers A and B, with A holding descriptors d1 and d2 and a nested container C, give A, d1,
  // d2, then C and its contents, then B.
  std::vector<boost::shared_ptr<DescriptorContainer_>> pending(containers.rbegin(),
                                                               containers.rend());
  while (!pending.empty()) {
    const boost::shared_ptr<DescriptorContainer_> container = std::move(pending.back());
    pending.pop_back();
    if (!container) continue;
    // A container is listed only when the mask asks for containers, but its descriptors and nested
    // containers are walked either way.
    if (mask & OBJECT_DESCRIPTOR_CONTAINER) out.push_back(container);
    const std::size_t firstNested = pending.size();
    for (const auto& child : container->children) {
      if (!child) continue;
      // Nested containers are only pushed here. A container's descriptors therefore all come
      // before any nested walk, even when they follow a nested container among the children.
      if (child->type == OBJECT_DESCRIPTOR_CONTAINER) {
        auto sub = boost::dynamic_pointer_cast<DescriptorContainer_>(child);
        if (sub) pending.push_back(std::move(sub));
      } else if (child->type == OBJECT_DESCRIPTOR && (mask & OBJECT_DESCRIPTOR)) {
        out.push_back(child);
      }
    }
    // Pushing leaves the last nested container on top. Reversing just the newly pushed span
    // restores child order, so the first nested container is walked next, while containers pushed
    // earlier stay below.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstNested), pending.end());
  }
}

template <class T>
void appendAll(ObjectList& out, const std::vector<boost::shared_ptr<T>>& items) {
  for (const auto& item : items) {
    // Null entries are skipped, so callers never receive an empty pointer from these lists.
    if (item) out.push_back(item);
  }
}

// Cross-casts to the Name_ base and gives null for kinds without a name; such objects get no entry
// in the name index.
const std::string* nameOf(const Object_& object) {
  const Name_* named = dynamic_cast<const Name_*>(&object);
  return named ? &named->name : nullptr;
}

const std::string* roleOf(const Object_& object) {
  const Role_* withRole = dynamic_cast<const Role_*>(&object);
  return withRole ? &withRole->role : nullptr;
}

// An empty index is built on first use from the objects of `mask`.
void findIndexed(VORNML& document, std::multimap<std::string, boost::shared_ptr<Object_>>& index,
                 int mask, const std::string* (*keyOf)(const Object_&), const std::string& key,
                 ObjectType type, ObjectList& out) {
  // Built from the whole document, whatever the caller's scope. When no object of the mask has a
  // key, the index stays empty and the walk repeats on every call.
  if (index.empty()) {
    ObjectList objects;
    document.getObjects(mask, objects, static_cast<ObjectType>(0));
    for (const auto& object : objects) {
      const std::string* objectKey = keyOf(*object);
      if (objectKey) index.emplace(*objectKey, object);
    }
  }
  // Keys compare exactly, case included. Only objects whose type equals `type` exactly are
  // returned, appended to what `out` already holds.
  auto range = index.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->type == type) out.push_back(it->second);
  }
}

}  // namespace

// ---------------------------------------------------------------- collection

void VORNML::getObjects(int mask, ObjectList& out, ObjectType scope) {
  // Clearing first means that each nested call below fills its own local list, never the caller's.
  out.clear();
  // Scope 0 means the whole document. Any other scope limits only the lexGroups, indexes,
  // parameter containers and type containers taken. Services, model, score, reports, defs,
  // parameters and the view under its own bit are collected regardless of scope.
  const bool intoModel = scope == 0 || scope == OBJECT_TEXT_MODEL;
  const bool intoServices = scope == 0 || scope == OBJECT_TEXT_SERVICE;
  const bool intoScore = scope == 0 || scope == OBJECT_TEXT_SCORE;
  const bool intoView = scope == 0 || scope == OBJECT_VIEW;

  if (mask & kLexiconMask) {
    ObjectList groups;
    // The nested calls use single-bit masks that do not recurse again, so recursion stays one
    // level deep however deeply categories nest.
    getObjects(OBJECT_LEXGROUP, groups, scope);
    for (const auto& object : groups) {
      // A query with only the lexGroup bit returns nothing but lexGroup_ objects, which this
      // static cast relies on.
      const lexGroup_& group = static_cast<const lexGroup_&>(*object);
      for (const auto& element : group.elements) {
        if (!element) continue;
        // A term, concept, vector or cluster is listed when its own bit is in the mask; categories
        // fall through to the walk below.
        if ((element->type & kPlainLexiconBits) && (mask & element->type)) {
          out.push_back(element);
          continue;
        }
        if (element->type != OBJECT_CATEGORY) continue;
        auto category = boost::dynamic_pointer_cast<Category_>(element);
        if (!category) continue;
        std::vector<boost::shared_ptr<Category_>> descendants;
        category->getSubCategories(descendants);
        // A category is followed by its descendants, in getSubCategories order.
        if (mask & OBJECT_CATEGORY) {
          out.push_back(category);
          appendAll(out, descendants);
        }
        if (mask & (OBJECT_DESCRIPTOR | OBJECT_DESCRIPTOR_CONTAINER)) {
          // The category's own descriptor containers come first, then those of each descendant in
          // the same order; getDescriptors applies the mask to containers and descriptors itself.
          getDescriptors(mask, out, category->descriptors);
          for (const auto& sub : descendants) getDescriptors(mask, out, sub->descriptors);
        }
      }
    }
  }

  if (mask & OBJECT_TYPE) {
    ObjectList containers;
    getObjects(OBJECT_TYPE_CONTAINER, containers, scope);
    for (const auto& object : containers) {
      // At scope 0 this includes the document's own type containers as well as those of the
      // services.
      appendAll(out, static_cast<const TypeContainer_&>(*object).types);
    }
  }

  if (mask & kIndexContentMask) {
    ObjectList indexes;
    getObjects(OBJECT_INDEX, indexes, scope);
    for (const auto& object : indexes) {
      for (const auto& file : static_cast<const Index_&>(*object).files) {
        if (!file) continue;
        if (mask & OBJECT_FILE) out.push_back(file);
        // Each deeper level is entered only when the mask asks for something at or below it;
        // matches are taken only from segments.
        if (!(mask & (OBJECT_SEGMENT | OBJECT_DOCUMENT | OBJECT_MATCH))) continue;
        for (const auto& doc : file->docs) {
          if (!doc) continue;
          if (mask & OBJECT_DOCUMENT) out.push_back(doc);
          if (!(mask & (OBJECT_SEGMENT | OBJECT_MATCH))) continue;
          for (const auto& segment : doc->segments) {
            if (!segment) continue;
            if (mask & OBJECT_SEGMENT) out.push_back(segment);
            if (mask & OBJECT_MATCH) appendAll(out, segment->matches);
          }
        }
      }
    }
  }

  // The view is listed under its own bit, whatever the scope.
  if ((mask & OBJECT_VIEW) && textModel && textModel->view) out.push_back(textModel->view);

  if (mask & OBJECT_LEXGROUP) {
    if (intoModel && textModel) appendAll(out, textModel->lexGroups);
    if (intoServices) {
      for (const auto& service : textServices) {
        if (service) appendAll(out, service->lexGroups);
      }
    }
    if (intoScore && textScore) appendAll(out, textScore->lexGroups);
  }

  if (mask & OBJECT_INDEX) {
    if (intoModel && textModel && textModel->index) out.push_back(textModel->index);
    if (intoScore && textScore && textScore->index) out.push_back(textScore->index);
  }

  if (mask & OBJECT_TEXT_SERVICE) appendAll(out, textServices);
  if ((mask & OBJECT_TEXT_MODEL) && textModel) out.push_back(textModel);
  if ((mask & OBJECT_TEXT_SCORE) && textScore) out.push_back(textScore);

  if (mask & OBJECT_PARAMETER) {
    ObjectList containers;
    // Parameters come from every parameter container in the document, whatever the caller's scope.
    getObjects(OBJECT_PARAMETER_CONTAINER, containers, static_cast<ObjectType>(0));
    for (const auto& object : containers) {
      appendAll(out, static_cast<const ParameterContainer_&>(*object).parameters);
    }
  }

  if (mask & OBJECT_REPORT) {
    for (const auto& service : textServices) {
      if (service) appendAll(out, service->reports);
    }
  }
  if (mask & (OBJECT_DEFGROUP | OBJECT_DEF)) {
    for (const auto& service : textServices) {
      if (!service) continue;
      for (const auto& group : service->defGroups) {
        if (!group) continue;
        if (mask & OBJECT_DEFGROUP) out.push_back(group);
        if (mask & OBJECT_DEF) appendAll(out, group->defs);
      }
    }
  }

  if (mask & OBJECT_PARAMETER_CONTAINER) {
    if (intoServices) {
      for (const auto& service : textServices) {
        if (service) appendAll(out, service->parameterContainers);
      }
    }
    // The view is also a parameter container and is taken here when the scope is 0 or the view.
    if (intoView && textModel && textModel->view) out.push_back(textModel->view);
  }

  if (mask & OBJECT_TYPE_CONTAINER) {
    // The document's own type containers belong to no part, so only the whole-document scope takes
    // them.
    if (scope == 0) appendAll(out, typeContainers);
    if (intoServices) {
      for (const auto& service : textServices) {
        if (service) appendAll(out, service->typeContainers);
      }
    }
  }
}

// Example: subCategories [B, C], with B holding [D], append B, D, C. `out` is appended to rather
// than cleared, and null entries are skipped.
void Category_::getSubCategories(std::vector<boost::shared_ptr<Category_>>& out) {
  // A taxonomy may nest deeper than a call per level allows: a stack of the
  // lists being walked, each with the place reached in it.
  struct Level {
    const std::vector<boost::shared_ptr<Category_>>* list;
    std::size_t next;
  };
  std::vector<Level> levels{Level{&subCategories, 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    // A finished list is popped, which returns the walk to its parent list at the place it had
    // reached.
    if (level.next == level.list->size()) {
      levels.pop_back();
      continue;
    }
    const boost::shared_ptr<Category_>& sub = (*level.list)[level.next++];
    if (!sub) continue;
    out.push_back(sub);
    // Pushing the child list makes its walk come before the remaining siblings of the current
    // list.
    if (!sub->subCategories.empty()) levels.push_back(Level{&sub->subCategories, 0});
  }
}

// ---------------------------------------------------------------- indexed lookups

void VORNML::findObjectsByName(const std::string& name, ObjectType type, ObjectList& out) {
  findIndexed(*this, nameIndex, kNameIndexMask, nameOf, name, type, out);
}

void VORNML::findObjectsByRole(const std::string& role, ObjectType type, ObjectList& out) {
  findIndexed(*this, roleIndex, kRoleIndexMask, roleOf, role, type, out);
}

boost::shared_ptr<Object_> VORNML::findObjectByID(const std::string& idText) {
  // A flag rather than emptiness marks the build, so a document with no id-bearing objects is
  // walked only once.
  if (!idIndexBuilt) {
    ObjectList objects;
    getObjects(kIdIndexMask, objects, static_cast<ObjectType>(0));
    std::string key;
    for (const auto& object : objects) {
      VORNMLUtil::setIDToString(object->type, object->id, key);
      idIndex.emplace(key, object);  // the first object keeps a key
    }
    idIndexBuilt = true;
  }
  auto it = idIndex.find(idText);
  // An unknown id gives an empty pointer.
  return it == idIndex.end() ? boost::shared_ptr<Object_>() : it->second;
}

boost::shared_ptr<Object_> VORNML::findObjectByID(int id, ObjectType type) {
  std::string idText;
  // Builds the same text key that the index is keyed by, so both overloads find the same object.
  VORNMLUtil::setIDToString(type, id, idText);
  return findObjectByID(idText);
}

void VORNML::getParamValues(const std::string& name, std::vector<std::string>& values) {
  // Built once from every parameter in the document, with one entry per value. Values of one name
  // come back in document order, because equal multimap keys keep insertion order. `values` is
  // appended to, not cleared.
  if (paramIndex.empty()) {
    ObjectList parameters;
    getObjects(OBJECT_PARAMETER, parameters, static_cast<ObjectType>(0));
    for (const auto& object : parameters) {
      const Parameter_& parameter = static_cast<const Parameter_&>(*object);
      for (const auto& value : parameter.values) paramIndex.emplace(parameter.name, value);
    }
  }
  auto range = paramIndex.equal_range(name);
  for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
}

// ---------------------------------------------------------------- model tests

bool VORNML::checkForTLAPatterns() {
  // True for a Japanese document, for any language parameter whose value is exactly "jp", or when
  // some defGroup has the TLA role, compared exactly through the role index.
  if (lang == LANG_JAPANESE) return true;
  std::vector<std::string> languages;
  getParamValues(VORNMLDef::_PARAM_NAME_LANGUAGE_STR, languages);
  for (const auto& value : languages) {
    if (value == "jp") return true;
  }
  ObjectList groups;
  findObjectsByRole(VORNMLDef::_PARAM_DEFGROUP_ROLE_TLA_STR, OBJECT_DEFGROUP, groups);
  return !groups.empty();
}

namespace {

// Bit 1 is set by a GETVIEW category group and bit 2 by a TAXONOMY one (role compared ignoring
// ASCII case) when any top-level category of the group passes `test`; groups of other roles add
// nothing. Example: a passing GETVIEW group and a failing TAXONOMY group give 1, and both passing
// give 3.
template <class Test>
int categoryGroupFlags(const boost::shared_ptr<TextModel_>& model, Test test) {
  int flags = 0;
  if (!model) return flags;
  for (const auto& group : model->lexGroups) {
    if (!group || group->elem != OBJECT_CATEGORY) continue;
    int flag = 0;
    if (xt::StringUtil::equalsIgnoringCase(group->role, "GETVIEW")) {
      flag = 1;
    } else if (xt::StringUtil::equalsIgnoringCase(group->role, "TAXONOMY")) {
      flag = 2;
    }
    for (const auto& element : group->elements) {
      if (!element || element->type != OBJECT_CATEGORY) continue;
      auto category = boost::dynamic_pointer_cast<Category_>(element);
      if (category && test(*category)) {
        flags |= flag;
        // One passing category settles the group.
        break;
      }
    }
  }
  return flags;
}

}  // namespace

int VORNML::checkForTLADescriptors() {
  return categoryGroupFlags(textModel, [](Category_& c) { return c.checkForTLADescriptors(); });
}

int VORNML::checkForStringDescriptors() {
  return categoryGroupFlags(textModel, [](Category_& c) { return c.checkForStringDescriptors(); });
}

namespace {

// True when `holds` holds for the container or one nested in it, at any
// depth; the walk keeps its own stack.
template <class Holds>
bool anyContainer(DescriptorContainer_& top, Holds holds) {
  // Only whether some container holds matters, not the visiting order. The raw pointers stay valid
  // because the walk never changes the tree.
  std::vector<DescriptorContainer_*> pending{&top};
  while (!pending.empty()) {
    DescriptorContainer_& container = *pending.back();
    pending.pop_back();
    if (holds(container)) return true;
    for (const auto& child : container.children) {
      if (!child || child->type != OBJECT_DESCRIPTOR_CONTAINER) continue;
      if (auto* nested = dynamic_cast<DescriptorContainer_*>(child.get())) {
        pending.push_back(nested);
      }
    }
  }
  return false;
}

// True when `holds` holds for one of the containers of the category or of a
// category below it, at any depth.
template <class Holds>
bool anyCategoryContainer(Category_& top, Holds holds) {
  // The same stack walk over categories; each category's own containers are tested before its
  // sub-categories are pushed.
  std::vector<Category_*> pending{&top};
  while (!pending.empty()) {
    Category_& category = *pending.back();
    pending.pop_back();
    for (const auto& container : category.descriptors) {
      if (container && holds(*container)) return true;
    }
    for (const auto& sub : category.subCategories) {
      if (sub) pending.push_back(sub.get());
    }
  }
  return false;
}

}  // namespace

bool Category_::checkForTLADescriptors() {
  return anyCategoryContainer(
      *this, [](DescriptorContainer_& container) { return container.checkForTLADescriptors(); });
}

bool Category_::checkForStringDescriptors() {
  return anyCategoryContainer(
      *this, [](DescriptorContainer_& container) { return container.checkForStringDescriptors(); });
}

bool DescriptorContainer_::checkForTLADescriptors() {
  return anyContainer(*this, [](const DescriptorContainer_& container) {
    return container.op == BOOLOP_SEQUENCE || container.op == BOOLOP_TL ||
           container.scope == SCOPE_TL;
  });
}

bool DescriptorContainer_::checkForStringDescriptors() {
  return anyContainer(*this, [](const DescriptorContainer_& container) {
    for (const auto& child : container.children) {
      if (!child || child->type != OBJECT_DESCRIPTOR) continue;
      auto* descriptor = dynamic_cast<const Descriptor_*>(child.get());
      // Only a descriptor of the string kind counts; nested containers are left to the walk in
      // anyContainer.
      if (descriptor && descriptor->kind == OBJECT_STRING) return true;
    }
    return false;
  });
}

void VORNML::getTypesMap(std::map<int, std::string>& types) {
  // Only the document's own type containers are read. emplace keeps the first name seen for an id,
  // and entries already in `types` stay.
  for (const auto& container : typeContainers) {
    if (!container) continue;
    for (const auto& type : container->types) {
      if (type) types.emplace(type->id, type->name);
    }
  }
}

int VORNML::getModelType() {
  if (!textModel) return 0;
  for (const auto& group : textModel->lexGroups) {
    // The first TAXONOMY group (role compared ignoring ASCII case) decides, whatever its element
    // kind: 3 when its prop is not "boolean", otherwise 1 when its origin is the
    // document-frequency value and 2 for any other origin. No model, or no such group, gives 0.
    if (!group || !xt::StringUtil::equalsIgnoringCase(group->role, "TAXONOMY")) continue;
    if (!xt::StringUtil::equalsIgnoringCase(group->prop, "boolean")) return 3;
    return xt::StringUtil::equalsIgnoringCase(
               group->origin, VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_docFrequency_STR)
               ? 1
               : 2;
  }
  return 0;
}

// ---------------------------------------------------------------- builders

boost::shared_ptr<TextService_> VORNML::addTextService(const std::string& name) {
  auto service = boost::make_shared<TextService_>(name);
  textServices.push_back(service);
  // Runs after the append, while the lookups above keep whatever they cached from the document
  // before the service was added.
  dropIndexes();
  return service;
}

boost::shared_ptr<ParameterContainer_> TextService_::addParameter(const std::string& name) {
  // A container of the same name already present stays; the new one is appended, not merged, and
  // no index is dropped.
  auto container = boost::make_shared<ParameterContainer_>(name);
  parameterContainers.push_back(container);
  return container;
}

boost::shared_ptr<Parameter_> ParameterContainer_::addParameter(const std::string& name,
                                                                const std::string& value) {
  // Appends without looking for a parameter of the same name, so repeated calls leave several
  // parameters of that name.
  auto parameter = boost::make_shared<Parameter_>(name, value);
  parameters.push_back(parameter);
  return parameter;
}

boost::shared_ptr<Parameter_> ParameterContainer_::addParameter(const std::string& name,
                                                                int value) {
  auto parameter = boost::make_shared<Parameter_>(name, value);
  parameters.push_back(parameter);
  return parameter;
}

}  // namespace PEMB

#include "src/cpp/keldScore/src/VornmlInterface.h"

#include <boost/regex.hpp>
#include <stdexcept>

#include "common/StringUtil.h"

namespace PEMB {
namespace kscore {

const char* const kPlaceholderName = "xxxxxxxxxxx";

namespace {

const char* const kLeadTermsRole = "XT_LEAD_TERMS";
const char* const kPseudoTermsRole = "TLA_PSEUDO_TERM";

bool IsLeadTermGroup(const lexGroup_& group) { return group.role == kLeadTermsRole; }

// The category groups: element kind category, role "TAXONOMY" in any case.
bool IsTaxonomy(const lexGroup_& group) {
  if (group.elem != OBJECT_CATEGORY) return false;
  std::string role = group.role;
  xt::StringUtil::toupper(role);
  return role == "TAXONOMY";
}

template <typename Element>
const Element* As(const boost::shared_ptr<RefObject_>& object, ObjectType type) {
  return object && object->type == type ? dynamic_cast<const Element*>(object.get()) : nullptr;
}

template <typename Element>
const Element* As(const boost::shared_ptr<Object_>& object, ObjectType type) {
  return object && object->type == type ? dynamic_cast<const Element*>(object.get()) : nullptr;
}

const std::vector<boost::shared_ptr<lexGroup_>>& LexGroups(VORNML& document) {
  static const std::vector<boost::shared_ptr<lexGroup_>> none;
  return document.textModel ? document.textModel->lexGroups : none;
}

// A form the matcher gives up on (too complex a search) does not match.
bool FullMatch(const std::string& form, const boost::regex& expression) {
  try {
    return boost::regex_match(form, expression);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

// ------------------------------------------------------------ readers

void VornmlTerms::Extract() {
  for (const auto& group : LexGroups(document_)) {
    if (!IsLeadTermGroup(*group)) continue;
    for (const auto& element : group->elements) {
      const Term_* term = As<Term_>(element, OBJECT_TERM);
      if (term) terms_.GetTerm(term->id, term->form)->type = group->typeId;
    }
  }
  terms_.GetTerm(0, kPlaceholderName)->type = 0;
}

void VornmlTypes::Extract() {
  for (const auto& container : document_.typeContainers) {
    for (const auto& type : container->types) types_.GetType(type->id)->name = type->name;
  }
  types_.GetType(0)->name = kPlaceholderName;
  for (const auto& group : LexGroups(document_)) {
    if (!IsLeadTermGroup(*group)) continue;
    for (const auto& element : group->elements) {
      TypePtr type = types_.GetType(group->typeId);
      if (element && element->type == OBJECT_TERM)
        type->terms.push_back(terms_.GetTerm(element->id));
    }
  }
}

void VornmlConcepts::Extract() {
  for (const auto& group : LexGroups(document_)) {
    if (group->elem != OBJECT_CONCEPT) continue;
    for (const auto& element : group->elements) {
      const Concept_* concept = As<Concept_>(element, OBJECT_CONCEPT);
      if (!concept) continue;
      ConceptPtr model = concepts_.GetConcept(concept->id);
      for (int termId : concept->termIds) model->terms.insert(terms_.GetTerm(termId));
    }
  }
}

void VornmlCategories::Extract() {
  for (const auto& group : LexGroups(document_)) {
    if (!IsTaxonomy(*group)) continue;
    for (const auto& element : group->elements) {
      const Category_* source = As<Category_>(element, OBJECT_CATEGORY);
      if (!source) continue;
      CategoryPtr category = categories_.GetCategory(source->id);
      category->name = source->name;
      category->path = source->name;
      category->code = source->iCode;
      ParseCategory(*category, *source);
    }
  }
}

void VornmlCategories::ParseCategory(Category& category, const Category_& element) {
  for (const auto& subElement : element.subCategories) {
    CategoryPtr sub = categories_.GetCategory(subElement->id);
    // A model that repeats an id along its own branch would make the parent
    // chain a loop, which every walk up the taxonomy follows: skip that entry.
    bool repeatsAnAncestor = false;
    for (const Category* c = &category; c != nullptr; c = c->parent) {
      if (c == sub.get()) repeatsAnAncestor = true;
    }
    if (repeatsAnAncestor) continue;
    sub->name = subElement->name;
    sub->parent = &category;
    sub->path = category.path + "/" + subElement->name;
    sub->code = subElement->iCode;
    ParseCategory(*sub, *subElement);
  }
  DescriptorContainerPtr container = containers_.GetDescriptorContainer(category.id);
  container->category = &category;
  category.container = container;
  for (const auto& containerElement : element.descriptors) {
    ExtractDetails(category, *containerElement);
  }
}

void VornmlCategories::AddTerm(Category& category, const TermPtr& term) {
  term->AddCategory(&category);
  for (Category* c = &category; c != nullptr; c = c->parent) c->terms.push_back(term);
  term->AddDescriptorContainer(category.container.get());
  category.container->terms.push_back(term);
}

void VornmlCategories::ExtractDetails(Category& category, const DescriptorContainer_& element) {
  if (element.op == BOOLOP_SEQUENCE) return;
  DescriptorContainer& container = *category.container;
  for (const auto& child : element.children) {
    if (const DescriptorContainer_* nested =
            As<DescriptorContainer_>(child, OBJECT_DESCRIPTOR_CONTAINER)) {
      ExtractDetails(category, *nested);
      continue;
    }
    const Descriptor_* descriptor = As<Descriptor_>(child, OBJECT_DESCRIPTOR);
    if (!descriptor) continue;
    switch (descriptor->kind) {
      case OBJECT_TERM:
        AddTerm(category, terms_.GetTerm(descriptor->refId));
        break;
      case OBJECT_CONCEPT: {
        const Concept_* source = As<Concept_>(
            document_.findObjectByID(descriptor->refId, OBJECT_CONCEPT), OBJECT_CONCEPT);
        if (!source) break;
        ConceptPtr concept = concepts_.GetConcept(descriptor->refId);
        for (int termId : source->termIds) {
          TermPtr term = terms_.GetTerm(termId);
          concept->terms.insert(term);
          AddTerm(category, term);
          TypePtr type = types_.GetType(term->type);
          for (Category* c = &category; c != nullptr; c = c->parent) c->types.push_back(type);
          container.types.push_back(type);
        }
        break;
      }
      case OBJECT_TYPE: {
        TypePtr type = types_.GetType(descriptor->refId);
        type->AddCategory(&category);
        for (Category* c = &category; c != nullptr; c = c->parent) c->types.push_back(type);
        type->AddDescriptorContainer(&container);
        container.types.push_back(type);
        break;
      }
      default:
        break;
    }
  }
}

// ------------------------------------------------------------ readable rule texts

VornmlRules::~VornmlRules() {}

void VornmlRules::ParseLexGroup(const lexGroup_& group) {
  for (const auto& element : group.elements) {
    if (const Category_* category = As<Category_>(element, OBJECT_CATEGORY)) {
      ParseCategory(*category);
    }
  }
}

std::string VornmlRules::BoolOperator(BoolOp op) {
  switch (op) {
    case BOOLOP_AND:
    case BOOLOP_NAND:
    case BOOLOP_SEQUENCE:
      return "&";
    case BOOLOP_OR:
    case BOOLOP_NOR:
      return "|";
    default:
      return "";
  }
}

void VornmlRules::ParseCategory(const Category_& category) {
  for (const auto& container : category.descriptors) texts_.push_back(GenerateRule(*container));
}

std::string VornmlRules::GenerateRule(const DescriptorContainer_& container) {
  const bool negated = container.op == BOOLOP_NOR || container.op == BOOLOP_NAND;
  std::string text = negated ? "!(" : "(";
  bool first = true;
  for (const auto& child : container.children) {
    const Descriptor_* descriptor = As<Descriptor_>(child, OBJECT_DESCRIPTOR);
    if (!descriptor) continue;
    std::string item;
    if (descriptor->kind == OBJECT_TERM) {
      if (const Term_* term =
              As<Term_>(document_.findObjectByID(descriptor->refId, OBJECT_TERM), OBJECT_TERM)) {
        item = term->form;
      }
    } else if (descriptor->kind == OBJECT_CONCEPT) {
      if (const Concept_* concept = As<Concept_>(
              document_.findObjectByID(descriptor->refId, OBJECT_CONCEPT), OBJECT_CONCEPT)) {
        item = "(";
        for (size_t i = 0; i < concept->termIds.size(); ++i) {
          const Term_* term =
              As<Term_>(document_.findObjectByID(concept->termIds[i], OBJECT_TERM), OBJECT_TERM);
          item += (i ? "|" : "") + (term ? term->form : std::string());
        }
        item += ")";
      }
    } else if (descriptor->kind == OBJECT_TYPE) {
      if (const Type_* type =
              As<Type_>(document_.findObjectByID(descriptor->refId, OBJECT_TYPE), OBJECT_TYPE)) {
        item = "<" + type->name + ">";
      }
    }
    if (item.empty()) continue;
    if (!first) text += BoolOperator(container.op);
    text += item;
    first = false;
  }
  return text + ")";
}

void VornmlRules::GetRules(VORNML& document, std::vector<std::string>& out) {
  texts_.clear();
  for (const auto& group : LexGroups(document)) {
    if (IsTaxonomy(*group)) ParseLexGroup(*group);
  }
  out = texts_;
}

// ------------------------------------------------------------ string descriptors

std::string VornmlStringDescriptors::GenerateRegExp(const Descriptor_& descriptor) {
  static const std::string kSpecial = "\\^$.|?*+()[]{}";
  std::string expression;
  for (char c : descriptor.text) {
    if (kSpecial.find(c) != std::string::npos) expression += '\\';
    expression += c;
  }
  const std::string inWord = "([^ ]*)?";
  if (descriptor.aStar == WILDCARD_START || descriptor.aStar == WILDCARD_START_AND_END) {
    expression = inWord + expression;
  }
  if (descriptor.aStar == WILDCARD_END || descriptor.aStar == WILDCARD_START_AND_END) {
    expression += inWord;
  }
  if (descriptor.wStar == WILDCARD_START || descriptor.wStar == WILDCARD_START_AND_END) {
    expression = "((.*) )?" + expression;
  }
  if (descriptor.wStar == WILDCARD_END || descriptor.wStar == WILDCARD_START_AND_END) {
    expression += "( (.*))?";
  }
  return expression;
}

// ------------------------------------------------------------ coded rules

CodedRules::CodedRules(VORNML& document, TermManager& terms, TypeManager& types,
                       SequenceManager& sequences, RuleManager& rules, CategoryManager& categories,
                       DescriptorContainerManager& containers)
    : VornmlRules(document),
      terms_(terms),
      rules_(rules),
      categories_(categories),
      containers_(containers),
      parser_(terms, types, sequences) {}

CodedRules::~CodedRules() {}

void CodedRules::GetRules() {
  for (const auto& group : LexGroups(document_)) {
    if (IsTaxonomy(*group)) ParseLexGroup(*group);
  }
}

void CodedRules::ParseCategory(const Category_& element) {
  for (const auto& sub : element.subCategories) ParseCategory(*sub);
  for (const auto& containerElement : element.descriptors) {
    bool empty = false;
    bool textLinkOnly = false;
    RulePtr rule = ParseDescriptorContainer(*containerElement, empty, textLinkOnly);
    if (!rule || empty || textLinkOnly) continue;
    CategoryPtr category = categories_.GetCategory(element.id);
    rule->AddCategory(category.get());
    for (Category* c = category.get(); c != nullptr; c = c->parent) c->rules.push_back(rule);
    if (!category->container) {
      category->container = containers_.GetDescriptorContainer(category->id);
      category->container->category = category.get();
    }
    rule->AddDescriptorContainer(category->container.get());
    category->container->rules.push_back(rule);
  }
}

RulePtr CodedRules::ParseDescriptorContainer(const DescriptorContainer_& element, bool& empty,
                                             bool& textLinkOnly) {
  currentRule_ = GenerateRule(element, empty, textLinkOnly);
  if (empty || textLinkOnly) return RulePtr();
  if (currentRule_.find_first_not_of(" \t\r\n()") == std::string::npos) return RulePtr();
  if (!parser_.Parse(currentRule_) || parser_.Operands().empty()) return RulePtr();
  RulePtr rule(new Rule(element.id));
  rule->expression = parser_.Operands().back();
  for (int termId : parser_.TermIds()) rule->terms.insert(terms_.GetTerm(termId));
  rules_.rules.push_back(rule);
  for (const auto& child : element.children) {
    const DescriptorContainer_* nested =
        As<DescriptorContainer_>(child, OBJECT_DESCRIPTOR_CONTAINER);
    if (!nested) continue;
    bool subEmpty = false;
    bool subTextLinkOnly = false;
    RulePtr sub = ParseDescriptorContainer(*nested, subEmpty, subTextLinkOnly);
    if (sub && !subEmpty && !subTextLinkOnly) rule->AddRule(sub);
  }
  return rule;
}

std::string CodedRules::GenerateRule(const DescriptorContainer_& element, bool& empty,
                                     bool& textLinkOnly) {
  empty = true;
  textLinkOnly = element.scope == SCOPE_TL;
  std::string open = "(";
  std::string close = ")";
  if (element.op == BOOLOP_SEQUENCE) {
    open = "{";
    close = "}";
  } else if (element.op == BOOLOP_TL) {
    open = "[";
    close = "]";
    textLinkOnly = true;
  } else if (element.scope == SCOPE_TL) {
    open = "[";
    close = "]";
  }
  std::string text = open;
  const bool negated =
      element.op == BOOLOP_NOT || element.op == BOOLOP_NOR || element.op == BOOLOP_NAND;
  if (negated) {
    text += "!(";
    empty = false;
    textLinkOnly = false;
  }
  bool joinerPending = false;
  const std::string joiner = BoolOperator(element.op);
  for (size_t i = 0; i < element.children.size(); ++i) {
    const boost::shared_ptr<Object_>& child = element.children[i];
    std::string item;
    bool appended = false;
    if (const Descriptor_* descriptor = As<Descriptor_>(child, OBJECT_DESCRIPTOR)) {
      empty = false;
      textLinkOnly = false;
      item = DescriptorItem(*descriptor, open, close);
      appended = !item.empty();
    } else if (const DescriptorContainer_* nested =
                   As<DescriptorContainer_>(child, OBJECT_DESCRIPTOR_CONTAINER)) {
      empty = false;
      bool nestedEmpty = false;
      bool nestedTextLinkOnly = false;
      item = GenerateRule(*nested, nestedEmpty, nestedTextLinkOnly);
      if (!nestedEmpty) textLinkOnly = false;
      appended = true;
    }
    if (!appended) continue;
    if (joinerPending) text += joiner;
    text += item;
    joinerPending = false;
    if (i + 1 < element.children.size()) {
      empty = false;
      textLinkOnly = false;
      joinerPending = true;
    }
  }
  if (negated) text += ")";
  return text + close;
}

std::string CodedRules::DescriptorItem(const Descriptor_& descriptor, const std::string& open,
                                       const std::string& close) {
  switch (descriptor.kind) {
    case OBJECT_TERM: {
      const Term_* term =
          As<Term_>(document_.findObjectByID(descriptor.refId, OBJECT_TERM), OBJECT_TERM);
      return "t" + std::to_string(term ? term->id : 0);
    }
    case OBJECT_CONCEPT: {
      const Concept_* concept =
          As<Concept_>(document_.findObjectByID(descriptor.refId, OBJECT_CONCEPT), OBJECT_CONCEPT);
      if (!concept || concept->termIds.empty()) return std::string();
      std::string item = open;
      for (size_t i = 0; i < concept->termIds.size(); ++i) {
        item += (i ? "|t" : "t") + std::to_string(concept->termIds[i]);
      }
      return item + close;
    }
    case OBJECT_TYPE: {
      const Type_* type =
          As<Type_>(document_.findObjectByID(descriptor.refId, OBJECT_TYPE), OBJECT_TYPE);
      return "y" + std::to_string(type ? type->id : 0);
    }
    case OBJECT_STRING:
      return AddStringDescriptorToRule(descriptor);
    default:
      return std::string();
  }
}

std::string CodedRules::AddStringDescriptorToRule(const Descriptor_& descriptor) {
  const auto& groups = LexGroups(document_);
  if (groups.empty()) return "(t0)";
  boost::regex expression;
  try {
    expression.assign(VornmlStringDescriptors::GenerateRegExp(descriptor), boost::regex::perl);
  } catch (const boost::regex_error&) {
    return "(t0)";
  }
  std::string item = "(";
  bool any = false;
  for (const auto& group : groups) {
    if (group->role != kLeadTermsRole && group->role != kPseudoTermsRole) continue;
    for (const auto& element : group->elements) {
      const Term_* term = As<Term_>(element, OBJECT_TERM);
      if (!term || term->form.find(descriptor.text) == std::string::npos) continue;
      if (!FullMatch(term->form, expression)) continue;
      item += (any ? "|t" : "t") + std::to_string(term->id);
      any = true;
    }
  }
  return item + (any ? ")" : "t0)");
}

}  // namespace kscore
}  // namespace PEMB

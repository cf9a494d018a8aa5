/*
 * Reads a parsed VORNML text model into the term, type, concept, category and container managers,
 * and turns the descriptor containers of taxonomy categories into rule texts. The reader classes
 * each walk the lexical groups once in Extract. VornmlCategories walks each category tree depth
 * first with a heap stack and adds terms and types to the category and to every ancestor.
 * VornmlRules writes readable texts. CodedRules writes one coded text per outermost container,
 * parses it with RuleParser, reuses the recorded groups for nested containers, and attaches each
 * rule to its category, the category's ancestors and the category's container.
 */
#include "src/cpp/keldScore/src/VornmlInterface.h"

#include <algorithm>
#include <boost/regex.hpp>
#include <cctype>
#include <cstddef>
#include <stdexcept>

#include "common/CException.h"
#include "common/CMessage.h"
#include "common/StringUtil.h"

namespace PEMB {
namespace kscore {

// Set as the form of term 0 and the name of type 0, the ids that the "t0" and "y0" items of coded
// rules fall back to when the model lacks a term or type.
const char* const kPlaceholderName = "xxxxxxxxxxx";

namespace {

// These roles are compared case-sensitively, unlike the taxonomy role. Lead-term groups give terms
// their types, and string descriptors are matched against the terms of both roles.
const char* const kLeadTermsRole = "XT_LEAD_TERMS";
const char* const kPseudoTermsRole = "TLA_PSEUDO_TERM";

// Checks the role only, not the element kind, so callers still filter elements by OBJECT_TERM.
bool IsLeadTermGroup(const lexGroup_& group) { return group.role == kLeadTermsRole; }

// The category groups: element kind category, role "TAXONOMY" in any case.
bool IsTaxonomy(const lexGroup_& group) {
  // The kind is checked before the copy and upper-casing, so other groups cost nothing more; a
  // role "Taxonomy" passes.
  if (group.elem != OBJECT_CATEGORY) return false;
  std::string role = group.role;
  xt::StringUtil::toupper(role);
  return role == "TAXONOMY";
}

// A null object, a wrong tag, or a tag whose class does not cast all give nullptr. There is one
// overload per shared-pointer element type that the document hands out.
template <typename Element>
const Element* As(const boost::shared_ptr<RefObject_>& object, ObjectType type) {
  return object && object->type == type ? dynamic_cast<const Element*>(object.get()) : nullptr;
}

template <typename Element>
const Element* As(const boost::shared_ptr<Object_>& object, ObjectType type) {
  return object && object->type == type ? dynamic_cast<const Element*>(object.get()) : nullptr;
}

// A document without a text model reads as having no groups. The static empty vector lets callers
// range-for over the returned reference in both cases.
const std::vector<boost::shared_ptr<lexGroup_>>& LexGroups(VORNML& document) {
  static const std::vector<boost::shared_ptr<lexGroup_>> none;
  return document.textModel ? document.textModel->lexGroups : none;
}

// The model a scorer does not take, with the engine's text for it.
CException InvalidModel() {
  // __LINE__ is this helper's line, so every throw reports the same location.
  return CException(kInvalidModelCode, "Invalid VORNML", "src/cpp/keldScore/src/VornmlInterface",
                    __LINE__);
}

// A form the matcher gives up on (too complex a search) does not match.
bool FullMatch(const std::string& form, const boost::regex& expression) {
  try {
    // regex_match must cover the whole form: "network" against "net" fails.
    return boost::regex_match(form, expression);
  } catch (const std::runtime_error&) {
    return false;
  }
}

}  // namespace

// ------------------------------------------------------------ readers

void VornmlTerms::Extract() {
  // A term listed in several lead-term groups ends up with the typeId of the last group that holds
  // it.
  for (const auto& group : LexGroups(document_)) {
    if (!IsLeadTermGroup(*group)) continue;
    for (const auto& element : group->elements) {
      const Term_* term = As<Term_>(element, OBJECT_TERM);
      if (term) terms_.GetTerm(term->id, term->form)->type = group->typeId;
    }
  }
  // This runs after the loop, so type 0 on term 0 wins even if a group also listed id 0.
  terms_.GetTerm(0, kPlaceholderName)->type = 0;
}

void VornmlTypes::Extract() {
  for (const auto& container : document_.typeContainers) {
    // Container names come first; type 0 is named afterwards, so its name holds even when a
    // container defined id 0.
    for (const auto& type : container->types) types_.GetType(type->id)->name = type->name;
  }
  types_.GetType(0)->name = kPlaceholderName;
  for (const auto& group : LexGroups(document_)) {
    if (!IsLeadTermGroup(*group)) continue;
    for (const auto& element : group->elements) {
      // The type is fetched per element, so a group with no elements never fetches its type. A
      // term listed twice is appended twice.
      TypePtr type = types_.GetType(group->typeId);
      if (element && element->type == OBJECT_TERM)
        type->terms.push_back(terms_.GetTerm(element->id));
    }
  }
}

void VornmlConcepts::Extract() {
  for (const auto& group : LexGroups(document_)) {
    // Concept groups are chosen by element kind, not by role.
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
      // A top-level category's path is just its name; ParseCategory then reads its whole subtree.
      CategoryPtr category = categories_.GetCategory(source->id);
      category->name = source->name;
      category->path = source->name;
      category->code = source->iCode;
      ParseCategory(*category, *source);
    }
  }
}

void VornmlCategories::ParseCategory(Category& top, const Category_& topElement) {
  // Depth first with a stack of the categories being read: each
  // sub-category is read whole before its next sibling, and a category's
  // container after all of its sub-categories.
  struct Frame {
    Category* category;
    const Category_* element;
    size_t next;
  };
  // Frames point into objects that the managers and the document keep alive. The frame reference
  // is never used after push_back, since push_back may reallocate the vector.
  std::vector<Frame> frames{{&top, &topElement, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    Category& category = *frame.category;
    const Category_& element = *frame.element;
    if (frame.next < element.subCategories.size()) {
      const auto& subElement = element.subCategories[frame.next++];
      CategoryPtr sub = categories_.GetCategory(subElement->id);
      // A model that repeats an id along its own branch would make the
      // parent chain a loop, which every walk up the taxonomy follows: skip
      // that entry.
      bool repeatsAnAncestor = false;
      for (const Category* c = &category; c != nullptr; c = c->parent) {
        if (c == sub.get()) repeatsAnAncestor = true;
      }
      if (repeatsAnAncestor) continue;
      // Paths and the lists of every ancestor grow with the depth squared.
      if (frames.size() > kMaxCategoryDepth) throw InvalidModel();
      // With only the top on the stack the size is 1 and the new child is level 1. The check above
      // throws only when a sub-category would sit deeper than kMaxCategoryDepth, e.g. level 1001
      // with the limit 1000.
      sub->name = subElement->name;
      sub->parent = &category;
      // Names are joined with "/": top "A" and child "B" give "A/B".
      sub->path = category.path + "/" + subElement->name;
      sub->code = subElement->iCode;
      frames.push_back({sub.get(), subElement.get(), 0});
      continue;
    }
    // Reached once per category, after all of its sub-categories. The container is linked both
    // ways before the descriptors are read, because AddTerm dereferences category.container.
    DescriptorContainerPtr container = containers_.GetDescriptorContainer(category.id);
    container->category = &category;
    category.container = container;
    for (const auto& containerElement : element.descriptors) {
      ExtractDetails(category, *containerElement);
    }
    frames.pop_back();
  }
}

void VornmlCategories::AddTerm(Category& category, const TermPtr& term) {
  // Requires category.container to be set. Every ancestor's list receives the term, so a top-level
  // category collects the terms of its whole subtree. Repeated descriptors push duplicates.
  term->AddCategory(&category);
  for (Category* c = &category; c != nullptr; c = c->parent) c->terms.push_back(term);
  term->AddDescriptorContainer(category.container.get());
  category.container->terms.push_back(term);
}

void VornmlCategories::ExtractDetails(Category& category, const DescriptorContainer_& top) {
  // Nested containers in document order, each whole before its next sibling.
  struct Frame {
    const DescriptorContainer_* element;
    size_t next;
  };
  // A SEQUENCE container, whether top-level or nested, contributes nothing: its whole subtree is
  // skipped.
  if (top.op == BOOLOP_SEQUENCE) return;
  DescriptorContainer& container = *category.container;
  std::vector<Frame> frames{{&top, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.element->children.size()) {
      frames.pop_back();
      continue;
    }
    const auto& child = frame.element->children[frame.next++];
    if (const DescriptorContainer_* nested =
            As<DescriptorContainer_>(child, OBJECT_DESCRIPTOR_CONTAINER)) {
      if (nested->op != BOOLOP_SEQUENCE) frames.push_back({nested, 0});
      continue;
    }
    const Descriptor_* descriptor = As<Descriptor_>(child, OBJECT_DESCRIPTOR);
    if (!descriptor) continue;
    // Only term, concept and type descriptors add anything here; string and other kinds are
    // ignored.
    switch (descriptor->kind) {
      case OBJECT_TERM:
        AddTerm(category, terms_.GetTerm(descriptor->refId));
        break;
      case OBJECT_CONCEPT: {
        // The concept is read from the document, so its term list is the model's own; an id the
        // document lacks is skipped. Each term's type is pushed to the category, ancestors and
        // container, but unlike a type descriptor the type is not told of the category or
        // container.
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
        // Linked both ways, to the category and to its container, and pushed to every ancestor's
        // list.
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
  // Only the category elements themselves are visited; the base ParseCategory does not descend
  // into sub-categories.
  for (const auto& element : group.elements) {
    if (const Category_* category = As<Category_>(element, OBJECT_CATEGORY)) {
      ParseCategory(*category);
    }
  }
}

std::string VornmlRules::BoolOperator(BoolOp op) {
  // NAND and NOR join like AND and OR because their negation is written once around the whole
  // group. NOT, TL and unknown operators give no joiner, so their items are written back to back.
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
  // One text per direct container of the category.
  for (const auto& container : category.descriptors) texts_.push_back(GenerateRule(*container));
}

// Only descriptors are written; nested containers are skipped. Missing objects add nothing, so AND
// over a missing term and type T gives "(<T>)". In a concept, a missing term leaves an empty
// alternative: "(a|)".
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
    // Empty items are skipped before the joiner is added, so no dangling operator appears; a
    // container with nothing gives "()" or "!()".
    if (item.empty()) continue;
    if (!first) text += BoolOperator(container.op);
    text += item;
    first = false;
  }
  return text + ")";
}

void VornmlRules::GetRules(VORNML& document, std::vector<std::string>& out) {
  // Cleared so repeated calls do not accumulate. The argument picks the groups, while GenerateRule
  // looks objects up in the document given at construction.
  texts_.clear();
  for (const auto& group : LexGroups(document)) {
    if (IsTaxonomy(*group)) ParseLexGroup(*group);
  }
  out = texts_;
}

// ------------------------------------------------------------ string descriptors

std::string VornmlStringDescriptors::GenerateRegExp(const Descriptor_& descriptor) {
  // Each character of the set gets a backslash in front: "a.b" becomes "a\.b".
  static const std::string kSpecial = "\\^$.|?*+()[]{}";
  std::string expression;
  for (char c : descriptor.text) {
    if (kSpecial.find(c) != std::string::npos) expression += '\\';
    expression += c;
  }
  // aStar allows any non-blank run inside the word; wStar, applied after it, allows whole words
  // separated by a blank. For "net" with aStar END and wStar START the result is "((.*) )?net([^
  // ]*)?", which matches "the network".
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
                       DescriptorContainerManager& containers, ICallback* callback)
    : VornmlRules(document),
      terms_(terms),
      rules_(rules),
      categories_(categories),
      containers_(containers),
      parser_(terms, types, sequences),
      callback_(callback),
      category_(nullptr) {}

CodedRules::~CodedRules() {}

// Unlike the base GetRules, texts_ stays untouched: the overriding ParseCategory puts the rules
// into the managers instead.
void CodedRules::GetRules() {
  for (const auto& group : LexGroups(document_)) {
    if (IsTaxonomy(*group)) ParseLexGroup(*group);
  }
}

void CodedRules::ParseCategory(const Category_& topElement) {
  // Sub-categories first, each whole, then the category's own containers.
  struct Frame {
    const Category_* element;
    size_t next;
  };
  std::vector<Frame> frames{{&topElement, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next < frame.element->subCategories.size()) {
      const Category_* sub = frame.element->subCategories[frame.next++].get();
      frames.push_back({sub, 0});
      continue;
    }
    const Category_& element = *frame.element;
    frames.pop_back();
    // Set before the category's containers are compiled, so string-descriptor warnings can name
    // the category.
    category_ = &element;
    for (const auto& containerElement : element.descriptors) {
      bool empty = false;
      bool textLinkOnly = false;
      RulePtr rule = ParseDescriptorContainer(*containerElement, empty, textLinkOnly);
      // A container that gives no rule, was written empty, or holds only text-link matter attaches
      // nothing.
      if (!rule || empty || textLinkOnly) continue;
      CategoryPtr category = categories_.GetCategory(element.id);
      rule->AddCategory(category.get());
      // The ancestors are reached through the parent links of the managed category.
      for (Category* c = category.get(); c != nullptr; c = c->parent) c->rules.push_back(rule);
      // A category without a container gets one here, linked both ways, before the rule is
      // attached.
      if (!category->container) {
        category->container = containers_.GetDescriptorContainer(category->id);
        category->container->category = category.get();
      }
      rule->AddDescriptorContainer(category->container.get());
      category->container->rules.push_back(rule);
    }
  }
}

RulePtr CodedRules::ParseDescriptorContainer(const DescriptorContainer_& element, bool& empty,
                                             bool& textLinkOnly) {
  // The text of the container holds the text of every nested container, and
  // a nested container's rule is the rule of its own text. The text is
  // written once; a nested container whose text is a group of the text
  // around it takes the subtree that group parsed to, and only one inside a
  // text-link sequence is parsed on its own.
  std::string text;
  std::vector<WrittenContainer> written;
  WriteRule(element, text, written);
  // written[0] is the outermost container, so its flags are the ones reported to the caller.
  empty = written[0].empty;
  textLinkOnly = written[0].textLinkOnly;

  struct Parsed {
    size_t offset;  // of its text in `text`
    std::vector<RuleParser::Group> groups;
    std::vector<TermPtr> terms;  // of its term tokens, in text order
  };
  struct Pending {
    size_t index;  // in `written`
    RulePtr outer;
    boost::shared_ptr<const Parsed> parsed;  // of the rule around it
  };
  RulePtr top;
  size_t last = 0;
  // Jobs are taken last-in first-out; the first is the outermost container, with no outer rule and
  // no parse.
  std::vector<Pending> pending{{0, RulePtr(), boost::shared_ptr<const Parsed>()}};
  while (!pending.empty()) {
    const Pending job = pending.back();
    pending.pop_back();
    const WrittenContainer& container = written[job.index];
    last = job.index;
    // A skipped container's nested containers are never queued, so they get no rules either.
    if (container.empty || container.textLinkOnly || !container.content) continue;

    ExpressionPtr expression;
    boost::shared_ptr<const Parsed> parsed;
    size_t firstTermId = 0;
    size_t endTermId = 0;
    const RuleParser::Group* group = nullptr;
    if (job.parsed) {
      const std::vector<RuleParser::Group>& groups = job.parsed->groups;
      // The offset is relative to the outer parse: nested text at 12 in a parse that starts at 5
      // looks for a group beginning at 7. lower_bound relies on the groups being ordered by begin.
      const size_t begin = container.begin - job.parsed->offset;
      auto found = std::lower_bound(
          groups.begin(), groups.end(), begin,
          [](const RuleParser::Group& g, size_t offset) { return g.begin < offset; });
      if (found != groups.end() && found->begin == begin) group = &*found;
    }
    if (group) {
      if (!group->top) continue;  // refused alone, or nothing on its stack
      expression = group->top;
      parsed = job.parsed;
      firstTermId = group->firstTermId;
      endTermId = group->endTermId;
    } else {
      // Recording is switched on only around this parse, and Reset runs once the groups and term
      // ids are copied, so no parser state carries over to the next job.
      parser_.RecordGroups(true);
      const bool accepted =
          parser_.Parse(text.substr(container.begin, container.end - container.begin));
      parser_.RecordGroups(false);
      if (!accepted || parser_.Operands().empty()) continue;
      expression = parser_.Operands().back();
      // The shared Parsed keeps the groups and terms alive for every nested rule that reuses them.
      boost::shared_ptr<Parsed> own(new Parsed{container.begin, parser_.Groups(), {}});
      own->terms.reserve(parser_.TermIds().size());
      for (int id : parser_.TermIds()) own->terms.push_back(terms_.GetTerm(id));
      parsed = own;
      // A rule parsed from its own text spans all of its terms, [0, size).
      endTermId = own->terms.size();
      parser_.Reset();
    }
    RulePtr rule(new Rule(container.element->id));
    rule->expression = expression;
    // The aliasing constructor ties the vector's lifetime to its Parsed; the rule sees only the
    // slice [firstTermId, endTermId).
    rule->terms.Assign(boost::shared_ptr<const std::vector<TermPtr>>(parsed, &parsed->terms),
                       firstTermId, endTermId);
    rules_.rules.push_back(rule);
    if (job.outer) {
      job.outer->AddRule(rule);
    } else {
      top = rule;
    }
    // Its nested containers, in order.
    const size_t mark = pending.size();
    // The loop steps by next, so grandchildren are skipped; they are queued when their own parent
    // is processed.
    for (size_t child = job.index + 1; child < container.next; child = written[child].next) {
      pending.push_back({child, rule, parsed});
    }
    // The reversal makes the first nested container pop first, which keeps document order.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
  }
  // Holds the text of the last job popped, even when that job was skipped.
  currentRule_ = text.substr(written[last].begin, written[last].end - written[last].begin);
  return top;
}

std::string CodedRules::GenerateRule(const DescriptorContainer_& element, bool& empty,
                                     bool& textLinkOnly) {
  std::string text;
  std::vector<WrittenContainer> written;
  WriteRule(element, text, written);
  // The same flags ParseDescriptorContainer reports, but without any parsing.
  empty = written[0].empty;
  textLinkOnly = written[0].textLinkOnly;
  return text;
}

void CodedRules::WriteRule(const DescriptorContainer_& top, std::string& text,
                           std::vector<WrittenContainer>& written) {
  // One frame per container being written, the nested one on top: its text
  // goes straight into `text` where the item of the nested container stands.
  struct Frame {
    size_t index;  // in `written`
    size_t next;   // child
    bool joinerPending;
    bool negated;
    const char* open;  // brackets of the container, also around its descriptors' items
    const char* close;
  };
  // Compared against contentBefore when the container closes, which decides entry.content.
  size_t content = 0;  // characters other than blanks and parentheses so far
  auto append = [&text, &content](const std::string& part) {
    text += part;
    for (char c : part) {
      if (c != '(' && c != ')' && !std::isspace(static_cast<unsigned char>(c))) ++content;
    }
  };
  // Opens a container: brackets, the flags, "!(" of a negated operator.
  auto open = [&](const DescriptorContainer_& element) {
    WrittenContainer entry;
    entry.element = &element;
    entry.begin = text.size();
    entry.empty = true;
    // TL scope starts textLinkOnly as true and a TL operator forces it; "!(" clears both flags
    // because the negation is itself matter.
    entry.textLinkOnly = element.scope == SCOPE_TL;
    entry.content = false;
    entry.next = 0;
    const char* openBracket = "(";
    const char* closeBracket = ")";
    // SEQUENCE takes precedence over the TL-scope brackets, so a SEQUENCE with TL scope is written
    // in braces yet still starts textLinkOnly.
    if (element.op == BOOLOP_SEQUENCE) {
      openBracket = "{";
      closeBracket = "}";
    } else if (element.op == BOOLOP_TL) {
      openBracket = "[";
      closeBracket = "]";
      entry.textLinkOnly = true;
    } else if (element.scope == SCOPE_TL) {
      openBracket = "[";
      closeBracket = "]";
    }
    entry.contentBefore = content;
    append(openBracket);
    const bool negated =
        element.op == BOOLOP_NOT || element.op == BOOLOP_NOR || element.op == BOOLOP_NAND;
    if (negated) {
      append("!(");
      entry.empty = false;
      entry.textLinkOnly = false;
    }
    written.push_back(entry);
    return Frame{written.size() - 1, 0, false, negated, openBracket, closeBracket};
  };
  std::vector<Frame> frames{open(top)};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    WrittenContainer& entry = written[frame.index];
    const DescriptorContainer_& element = *entry.element;
    const size_t count = element.children.size();
    if (frame.next == count) {
      if (frame.negated) append(")");
      append(frame.close);
      entry.end = text.size();
      // Points past every entry that its nested containers added, which lets
      // ParseDescriptorContainer step over siblings.
      entry.next = written.size();
      // Brackets and blanks alone leave this false; "(!())" counts the "!", so a negated empty
      // container has content.
      entry.content = content > entry.contentBefore;
      const bool nestedEmpty = entry.empty;
      frames.pop_back();
      if (frames.empty()) break;
      // The nested container was its outer container's item.
      Frame& outer = frames.back();
      WrittenContainer& outerEntry = written[outer.index];
      // A non-empty nested container stops the outer from being text-link-only. A later sibling
      // means a joiner will follow, so the outer is not empty either.
      if (!nestedEmpty) outerEntry.textLinkOnly = false;
      outer.joinerPending = outer.next < outerEntry.element->children.size();
      if (outer.joinerPending) {
        outerEntry.empty = false;
        outerEntry.textLinkOnly = false;
      }
      continue;
    }
    const size_t i = frame.next++;
    const boost::shared_ptr<Object_>& child = element.children[i];
    if (const Descriptor_* descriptor = As<Descriptor_>(child, OBJECT_DESCRIPTOR)) {
      entry.empty = false;
      entry.textLinkOnly = false;
      const std::string item = DescriptorItem(*descriptor, frame.open, frame.close);
      // An empty item leaves joinerPending unchanged, so the next written item still gets its
      // joiner.
      if (item.empty()) continue;
      if (frame.joinerPending) append(BoolOperator(element.op));
      append(item);
      // A joiner is owed only if a later child exists: with children A and B, A sets it and B is
      // written as "&B".
      frame.joinerPending = i + 1 < count;
    } else if (const DescriptorContainer_* nested =
                   As<DescriptorContainer_>(child, OBJECT_DESCRIPTOR_CONTAINER)) {
      entry.empty = false;
      if (frame.joinerPending) append(BoolOperator(element.op));
      frames.push_back(open(*nested));  // `frame` and `entry` are stale from here
    }
  }
}

std::string CodedRules::DescriptorItem(const Descriptor_& descriptor, const std::string& open,
                                       const std::string& close) {
  // A concept list takes the container's brackets, e.g. "{t1|t2}" inside a SEQUENCE, and its term
  // ids are written as stored. A missing term or type falls back to id 0, and a missing or empty
  // concept gives no item.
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

std::string CodedRules::DescriptorExpression(const Descriptor_& descriptor) {
  // AddStringDescriptorToRule compiles whatever this virtual returns.
  return VornmlStringDescriptors::GenerateRegExp(descriptor);
}

std::string CodedRules::AddStringDescriptorToRule(const Descriptor_& descriptor) {
  const auto& groups = LexGroups(document_);
  // A model with no groups gives "(t0)" without compiling anything.
  if (groups.empty()) return "(t0)";
  boost::regex expression;
  try {
    // Perl syntax, matching the escaping in GenerateRegExp.
    expression.assign(DescriptorExpression(descriptor), boost::regex::perl);
  } catch (const boost::regex_error& error) {
    // Escaped, every text should compile; one that still does not matches
    // nothing, and the model's author is told which.
    if (callback_) {
      std::string text = "The string descriptor \"" + descriptor.text + "\"";
      if (category_) {
        text += " of the category \"" + category_->name + "\" (cat" +
                std::to_string(category_->id) + ")";
      }
      text += " does not compile and matches nothing: " + std::string(error.what());
      callback_->reportMessage(
          CMessage(0, CMessage::MSG_WARNING, text,
                   document_.encoding.empty() ? "UTF-8" : document_.encoding.c_str()));
    }
    return "(t0)";
  }
  std::string item = "(";
  bool any = false;
  for (const auto& group : groups) {
    if (group->role != kLeadTermsRole && group->role != kPseudoTermsRole) continue;
    for (const auto& element : group->elements) {
      const Term_* term = As<Term_>(element, OBJECT_TERM);
      // The escaped text must appear literally in any full match, so the substring test filters
      // cheaply: with "net", the form "apple" is dropped before the regex runs.
      if (!term || term->form.find(descriptor.text) == std::string::npos) continue;
      if (!FullMatch(term->form, expression)) continue;
      item += (any ? "|t" : "t") + std::to_string(term->id);
      any = true;
    }
  }
  // When nothing matches the result is "(t0)", the same as a failed compile, so the item is always
  // a non-empty group.
  return item + (any ? ")" : "t0)");
}

}  // namespace kscore
}  // namespace PEMB

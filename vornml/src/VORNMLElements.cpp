#include "vornml/src/VORNMLElements.h"

#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Nested categories, descriptor containers and definition groups may be
// deeper than a thread's stack allows a destructor call per level. Each of
// these destructors hands the nested elements of its own kind to a list and
// frees them one at a time, taking over the nested elements of each one it
// is the last owner of first, so every destructor below runs with nothing
// of its kind left to free. Elements still owned elsewhere just lose this
// owner.
template <class T, class Detach>
void releaseNested(std::vector<boost::shared_ptr<T>>& pending, Detach detach) {
  while (!pending.empty()) {
    boost::shared_ptr<T> element = std::move(pending.back());
    pending.pop_back();
    if (element.use_count() == 1) detach(*element, pending);
  }
}

// Frees the elements of `own`, a list of nested elements of one kind, with
// those nested in them through `nested`.
template <class T>
void releaseNestedList(std::vector<boost::shared_ptr<T>>& own,
                       std::vector<boost::shared_ptr<T>> T::*nested) {
  std::vector<boost::shared_ptr<T>> pending;
  pending.swap(own);
  releaseNested(pending, [nested](T& element, std::vector<boost::shared_ptr<T>>& more) {
    for (auto& sub : element.*nested) more.push_back(std::move(sub));
    (element.*nested).clear();
  });
}

// A child that is a nested container, or null.
DescriptorContainer_* nestedContainer(Object_* child) {
  if (child == nullptr || child->type != OBJECT_DESCRIPTOR_CONTAINER) return nullptr;
  return dynamic_cast<DescriptorContainer_*>(child);
}

// Moves the nested containers of `container` to `pending` and frees the
// rest of its children.
void detachContainers(DescriptorContainer_& container,
                      std::vector<boost::shared_ptr<DescriptorContainer_>>& pending) {
  for (auto& child : container.children) {
    if (DescriptorContainer_* nested = nestedContainer(child.get())) {
      pending.emplace_back(child, nested);  // shares ownership with `child`
    }
  }
  container.children.clear();
}

}  // namespace

Object_::~Object_() {}
RefObject_::~RefObject_() {}
Serializable_::~Serializable_() {}
Name_::~Name_() {}
Role_::~Role_() {}

Term_::Term_()
    : RefObject_(OBJECT_TERM),
      pseudo(0),
      typeId(-1),
      inf(-1),
      kwa(ANCHOR_NONE),
      occ(1),
      nbD(1),
      leadTermId(-1),
      sn(1),
      gOcc(1),
      gNbD(1),
      used(false),
      idx(true),
      xtr(true) {}
Term_::~Term_() {}

Concept_::Concept_() : RefObject_(OBJECT_CONCEPT), occ(1), nbD(1) {}
Concept_::~Concept_() {}

Type_::Type_()
    : RefObject_(OBJECT_TYPE), used(false), inf(-1), kwa(ANCHOR_NONE), occ(1), nbD(1), xtr(true) {}
Type_::~Type_() {}

TypeContainer_::TypeContainer_()
    : Object_(OBJECT_TYPE_CONTAINER), lang(LANG_ENGLISH), userDefined(false) {}
TypeContainer_::~TypeContainer_() {}

TermVector_::TermVector_()
    : RefObject_(OBJECT_TERM_VECTOR), arity(0), occ(1), nbD(1), used(false), value(0) {}
TermVector_::~TermVector_() {}

ConceptVector_::ConceptVector_()
    : RefObject_(OBJECT_CONCEPT_VECTOR), arity(0), occ(1), nbD(1), value(0) {}
ConceptVector_::~ConceptVector_() {}

Cluster_::Cluster_() : RefObject_(OBJECT_CLUSTER), saturated(false), threshold(-1) {}
Cluster_::~Cluster_() {}

Descriptor_::Descriptor_()
    : Object_(OBJECT_DESCRIPTOR),
      boolStat(BOOLSTAT_NONE),
      occ(1),
      weight(1000),
      unique(false),
      locked(false),
      kind(OBJECT_CONCEPT),
      refId(0),
      aStar(WILDCARD_NONE),
      wStar(WILDCARD_NONE),
      sel(false) {}
Descriptor_::~Descriptor_() {}

DescriptorContainer_::DescriptorContainer_()
    : RefObject_(OBJECT_DESCRIPTOR_CONTAINER),
      op(BOOLOP_OR),
      scope(SCOPE_TU),
      validated(false),
      userDefined(false),
      displayAsRule(false),
      xtr(true),
      nbD(0) {}
DescriptorContainer_::~DescriptorContainer_() {
  // Containers of descriptors alone, the common case, need no list.
  bool nests = false;
  for (const auto& child : children) {
    if (child && child->type == OBJECT_DESCRIPTOR_CONTAINER) {
      nests = true;
      break;
    }
  }
  if (!nests) return;
  std::vector<boost::shared_ptr<DescriptorContainer_>> pending;
  detachContainers(*this, pending);
  releaseNested(pending, detachContainers);
}

Category_::Category_()
    : RefObject_(OBJECT_CATEGORY),
      validated(false),
      userDefinedParent(false),
      sel(false),
      nbD(0),
      displayLabel(false) {}
Category_::~Category_() {
  // The descriptor containers free their own nesting.
  releaseNestedList(subCategories, &Category_::subCategories);
}

Parameter_::Parameter_() : Object_(OBJECT_PARAMETER) {}
Parameter_::Parameter_(const std::string& parameterName, const std::string& value)
    : Object_(OBJECT_PARAMETER), values(1, value) {
  name = parameterName;
}
Parameter_::Parameter_(const std::string& parameterName, int value)
    : Object_(OBJECT_PARAMETER), values(1, xt::StringUtil::itos(value)) {
  name = parameterName;
}
Parameter_::~Parameter_() {}

ParameterContainer_::ParameterContainer_() : Object_(OBJECT_PARAMETER_CONTAINER) {}
ParameterContainer_::ParameterContainer_(const std::string& containerName)
    : Object_(OBJECT_PARAMETER_CONTAINER) {
  name = containerName;
}
ParameterContainer_::~ParameterContainer_() {}

lexGroup_::lexGroup_()
    : Object_(OBJECT_LEXGROUP),
      lang(LANG_ENGLISH),
      userDefined(false),
      ordered(false),
      nbElements(0),
      nbRecursElements(0),
      typeId(-1),
      elem(OBJECT_TERM) {}
lexGroup_::~lexGroup_() {}

defGroup_::defGroup_()
    : Object_(OBJECT_DEFGROUP), lang(LANG_ENGLISH), typesOp(BOOLOP_OR), ordered(false) {}
defGroup_::~defGroup_() { releaseNestedList(subGroups, &defGroup_::subGroups); }

Def_::Def_() : Object_(OBJECT_DEF) {}
Def_::~Def_() {}

Report_::Report_() : Object_(OBJECT_REPORT), cpu(-1), memPeak(-1), value(-1) {}
Report_::~Report_() {}

TextService_::TextService_() : Object_(OBJECT_TEXT_SERVICE) {}
TextService_::TextService_(const std::string& serviceName) : Object_(OBJECT_TEXT_SERVICE) {
  name = serviceName;
}
TextService_::~TextService_() {}

TextModel_::TextModel_()
    : Object_(OBJECT_TEXT_MODEL),
      role(TEXTMODEL_SUMMARY),
      nbTermsSeen(-1),
      nbTermsOccTotal(-1),
      bOntologyLinksAvailable(false) {}
TextModel_::~TextModel_() {}

TextScore_::TextScore_() : Object_(OBJECT_TEXT_SCORE) {}
TextScore_::~TextScore_() {}

Index_::Index_()
    : Object_(OBJECT_INDEX),
      nbFiles(0),
      nbDocsSeen(0),
      nbSegsSeen(0),
      nbDocsSkipped(0),
      nbDocsTotal(0),
      nbDocsUncategorized(0),
      nbDocsUncategorizable(0),
      writeChildren(true) {}
Index_::~Index_() {}

File_::File_() : Object_(OBJECT_FILE), enc(0), nbDocsSkipped(0) {}
File_::~File_() {}

Document_::Document_()
    : RefObject_(OBJECT_DOCUMENT),
      offset(0),
      len(0),
      lang(LANG_ENGLISH),
      srcLang(LANG_ENGLISH),
      hasNoConcept(false) {}
Document_::~Document_() {}

Segment_::Segment_() : Object_(OBJECT_SEGMENT), nbW(0), tmOcc(0) {}
Segment_::~Segment_() {}

Match_::Match_()
    : Object_(OBJECT_MATCH),
      conf(0),
      matchedId(-1),
      matchedType(OBJECT_CATEGORY),
      boolQual(BOOLQUAL_NONE),
      matchesElemDescription(false) {}
Match_::~Match_() {}

LocalRefObject_::LocalRefObject_() : RefObject_(OBJECT_TERM), occ(1), weight(1000) {}
LocalRefObject_::LocalRefObject_(ObjectType referredType, int referredId)
    : RefObject_(referredType, referredId), occ(1), weight(1000) {}
LocalRefObject_::~LocalRefObject_() {}

}  // namespace PEMB

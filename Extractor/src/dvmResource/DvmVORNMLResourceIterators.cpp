/*
 * Exposes a parsed VORNML document through the DvmResource item and iterator interfaces. Each
 * iterator keeps a shared pointer to a group, container or def, plus index positions. Apart from
 * the two plain-value iterators, hasMore() skips null or non-matching entries and leaves the
 * position on the next match, while next() reads at that position unchecked, so hasMore() must
 * return true before each next(). next() refills one member item and returns its address. The type
 * iterator first walks the document's type containers, then, for structured text, key-declared
 * names not yet issued, numbered after the largest id seen.
 */
#include "Extractor/src/dvmResource/DvmVORNMLResourceIterators.h"

#include <limits>
#include <string>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "common/Tokenizer.h"
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

namespace {

typedef VORNMLDef D;

// Returned by reference when there is nothing to return, so it has to be an object that outlives
// every caller rather than a temporary.
const std::string kEmpty;

// A null def or one with no values gives the empty string; otherwise the reference points into the
// def and is valid only while the def lives, which is why callers copy it.
const std::string& firstValue(const boost::shared_ptr<Def_>& def) {
  return (def && !def->values.empty()) ? def->values.front() : kEmpty;
}

// The last def of that name: a later def overrides an earlier one.
boost::shared_ptr<Def_> lastDefNamed(const boost::shared_ptr<defGroup_>& group,
                                     const std::string& name) {
  boost::shared_ptr<Def_> found;
  if (group) {
    for (auto& def : group->defs) {
      // Keeps overwriting on each match so the last wins: for defs named value, order, value, the
      // third is returned.
      if (def && def->name == name) found = def;
    }
  }
  return found;
}

// Advances `position` to the next child of `group` with that role (and name,
// when `name` is given); false when there is none.
bool seekSubGroup(const boost::shared_ptr<defGroup_>& group, const std::string& role,
                  const std::string* name, std::size_t& position) {
  if (!group) return false;
  while (position < group->subGroups.size()) {
    const boost::shared_ptr<defGroup_>& child = group->subGroups[position];
    // The position is left on the match, not past it, so repeated hasMore() calls do not skip
    // entries; next() is what advances.
    if (child && child->role == role && (!name || child->name == *name)) return true;
    ++position;
  }
  return false;
}

// Leaves position on the next non-null def, skipping nulls; false for a null group or when the
// defs run out.
bool seekDef(const boost::shared_ptr<defGroup_>& group, std::size_t& position) {
  if (!group) return false;
  while (position < group->defs.size() && !group->defs[position]) ++position;
  return position < group->defs.size();
}

}  // namespace

// ------------------------------------------------------------ plain values

IDvmVORNMLResourceListWordsIteratorImp::IDvmVORNMLResourceListWordsIteratorImp(
    const std::vector<std::string>& words)
    : words_(words), position_(0) {}

bool IDvmVORNMLResourceListWordsIteratorImp::hasMore() { return position_ < words_.size(); }

const std::string& IDvmVORNMLResourceListWordsIteratorImp::next() {
  // Past the end this returns the empty string without advancing; current_ holds a copy so the
  // returned reference survives until the next call.
  current_ = position_ < words_.size() ? words_[position_++] : kEmpty;
  return current_;
}

IDvmVORNMLResourceListTypesIteratorImp::IDvmVORNMLResourceListTypesIteratorImp(
    boost::shared_ptr<defGroup_> group)
    : group_(group), position_(0), current_(-1) {}

bool IDvmVORNMLResourceListTypesIteratorImp::hasMore() {
  return group_ && position_ < group_->typeIds.size();
}

int IDvmVORNMLResourceListTypesIteratorImp::next() {
  // Gives -1 once the ids are exhausted or the group is null.
  current_ = hasMore() ? group_->typeIds[position_++] : -1;
  return current_;
}

// ------------------------------------------------------------ types

DvmVORNMLResourceType::DvmVORNMLResourceType()
    : DvmResourceType(-1, "", "", "", "", false, false, false, -1, ANCHOR_NONE),
      resource_(nullptr) {}

void DvmVORNMLResourceType::set(DvmVORNMLResource* resource, int id, const std::string& name,
                                const std::string& code, const std::string& color,
                                const std::string& poS, bool userDefined, bool positive,
                                bool nonLingEntity, int generateFlexion,
                                TypeAnchor kwMatchPosition) {
  // Every field is overwritten because one item is reused for each type; resource_ is what
  // getKeyWords and getTerms query later.
  resource_ = resource;
  id_ = id;
  name_ = name;
  code_ = code;
  color_ = color;
  poS_ = poS;
  userDefined_ = userDefined;
  positive_ = positive;
  nonLingEntity_ = nonLingEntity;
  generateFlexion_ = generateFlexion;
  kwMatchPosition_ = kwMatchPosition;
}

void DvmVORNMLResourceType::getKeyWords(std::vector<DvmResourceTypeTerm>& out) const {
  collect(out, true);
}

void DvmVORNMLResourceType::getTerms(std::vector<DvmResourceTypeTerm>& out) const {
  collect(out, false);
}

void DvmVORNMLResourceType::collect(std::vector<DvmResourceTypeTerm>& out, bool keywords) const {
  out.clear();
  // An item never set has no resource and yields an empty list.
  if (!resource_) return;
  std::vector<boost::shared_ptr<lexGroup_>> groups;
  resource_->getLexgroup(groups, D::_PARAM_LEXGROUP_ROLE_TYPE_TERM, id_);
  for (auto& group : groups) {
    for (auto& element : group->elements) {
      boost::shared_ptr<Term_> term = asTerm(element);
      if (!term) continue;
      // A term without its own anchor inherits the type's: a term with ANCHOR_NONE in a type with
      // ANCHOR_A is taken as a keyword anchored A.
      TypeAnchor anchor = term->kwa == ANCHOR_NONE ? kwMatchPosition_ : term->kwa;
      bool taken;
      if (keywords) {
        // Any anchor but NONE and ENT is a keyword, so a term anchored inside the ENT range other
        // than ENT itself appears in both lists.
        taken = anchor != ANCHOR_NONE && anchor != ANCHOR_ENT;
      } else {
        // Taken as a term only between ANCHOR_ENT and ANCHOR_ENT_A inclusive, by their declared
        // enumerator order; a term and type both without anchor end up as ENT.
        if (anchor == ANCHOR_NONE) anchor = ANCHOR_ENT;
        taken = anchor >= ANCHOR_ENT && anchor <= ANCHOR_ENT_A;
      }
      if (!taken) continue;
      // The term's inflection wins, then the type's; both -1 gives 0.
      int flexion = term->inf != -1 ? term->inf : generateFlexion_;
      if (flexion == -1) flexion = 0;
      out.push_back(DvmResourceTypeTerm(term->form, flexion, anchor));
    }
  }
}

DvmVORNMLResourceTypeIterator::DvmVORNMLResourceTypeIterator(DvmVORNMLResource* resource)
    : resource_(resource),
      containerPosition_(0),
      typePosition_(0),
      structuredPhase_(false),
      structuredText_(false),
      structuredPosition_(0),
      largestId_(0) {
  // The resource is dereferenced here, so it must not be null; the container list is copied once,
  // and containers added later are not seen.
  containers_ = resource->document_->typeContainers;
}

bool DvmVORNMLResourceTypeIterator::isKnown(const std::string& name) const {
  // One-character names are checked against issued codes, longer ones against issued names,
  // matching how next() turns a one-character structured name into a code.
  return name.size() == 1 ? issuedCodes_.count(name) != 0 : issuedNames_.count(name) != 0;
}

bool DvmVORNMLResourceTypeIterator::hasMore() {
  if (!structuredPhase_) {
    // First phase: positions stop on the next non-null type, so next() can read it directly.
    while (containerPosition_ < containers_.size()) {
      const boost::shared_ptr<TypeContainer_>& container = containers_[containerPosition_];
      if (container) {
        while (typePosition_ < container->types.size() && !container->types[typePosition_]) {
          ++typePosition_;
        }
        if (typePosition_ < container->types.size()) return true;
      }
      ++containerPosition_;
      typePosition_ = 0;
    }
    // With no type containers at all, the structured phase is never entered and the walk ends.
    if (containers_.empty()) return false;
    // Read once per iterator; structuredPhase_ keeps this block from running again.
    structuredText_ = resource_->getDocumentType() == DVM_DOCUMENT_TYPE_STRUCTURED_TEXT;
    if (structuredText_) {
      std::vector<std::string> keys;
      resource_->getKeys(keys);
      UStruc::getTypes(keys, structuredNames_, issuedNames_);
    }
    structuredPhase_ = true;
  }
  if (!structuredText_) return false;
  // A document may already use the largest id; there is none left to number
  // a structured type with.
  if (largestId_ == std::numeric_limits<int>::max()) return false;
  // Skips names already handed out, including duplicates within structuredNames_, since next()
  // records each name it issues.
  while (structuredPosition_ < structuredNames_.size() &&
         isKnown(structuredNames_[structuredPosition_])) {
    ++structuredPosition_;
  }
  return structuredPosition_ < structuredNames_.size();
}

IDvmResourceType* DvmVORNMLResourceTypeIterator::next() {
  if (!structuredPhase_) {
    const boost::shared_ptr<TypeContainer_>& container = containers_[containerPosition_];
    const boost::shared_ptr<Type_>& type = container->types[typePosition_++];
    item_.set(resource_, type->id, type->name, type->code, type->color, type->poses,
              container->userDefined, true, container->role == D::_PARAM_TYPE_ROLE_NONLING,
              type->inf, type->kwa);
    // Tracks the largest id so structured types are numbered after it.
    if (type->id > largestId_) largestId_ = type->id;
  } else {
    const std::string& name = structuredNames_[structuredPosition_++];
    // For container ids 3 and 7, the first structured type gets 8 and the next 9.
    const int id = ++largestId_;
    if (name.size() == 1) {
      // A one-character name becomes the code, and the name gets the id appended: "X" with id 8
      // gives name "X_8", code "X".
      item_.set(resource_, id, name + "_" + std::to_string(id), name, "", "", true, false, false, 0,
                ANCHOR_A);
    } else {
      item_.set(resource_, id, name, "", "", "", true, false, false, 0, ANCHOR_A);
    }
  }
  // Recording both lets isKnown skip a structured name that clashes with an earlier type's code or
  // name.
  issuedCodes_.insert(item_.getCode());
  issuedNames_.insert(item_.getName());
  return &item_;
}

// ------------------------------------------------------------ forced-type terms

DvmVORNMLResourceForcedTypeTermIterator::DvmVORNMLResourceForcedTypeTermIterator(
    DvmVORNMLResource* resource)
    : resource_(resource),
      service_(resource->getExtractorService()),
      groupPosition_(0),
      elementPosition_(0),
      groupTaken_(false) {}

bool DvmVORNMLResourceForcedTypeTermIterator::hasMore() {
  // Without an extractor service there are no groups to walk.
  if (!service_) return false;
  while (groupPosition_ < service_->lexGroups.size()) {
    const boost::shared_ptr<lexGroup_>& group = service_->lexGroups[groupPosition_];
    if (!groupTaken_) {
      // The language is asked when the walk reaches the group.
      groupTaken_ = group && group->role == D::_PARAM_LEXGROUP_ROLE_FORCED_TYPE_TERM &&
                    group->lang == resource_->getLanguage();
      // Element positions restart only when a new group is first examined; while groupTaken_ stays
      // true, the current position is kept across calls.
      elementPosition_ = 0;
    }
    if (groupTaken_) {
      while (elementPosition_ < group->elements.size()) {
        if (asTerm(group->elements[elementPosition_])) return true;
        ++elementPosition_;
      }
    }
    // Moving on clears groupTaken_ so the next group's role and language are tested afresh.
    ++groupPosition_;
    groupTaken_ = false;
  }
  return false;
}

IDvmResourceForcedTypeTerm* DvmVORNMLResourceForcedTypeTermIterator::next() {
  // The group position is not advanced here; the following hasMore() continues from the next
  // element.
  const boost::shared_ptr<lexGroup_>& group = service_->lexGroups[groupPosition_];
  boost::shared_ptr<Term_> term = asTerm(group->elements[elementPosition_++]);
  item_.term = term->form;
  item_.typeId = group->typeId;
  return &item_;
}

// ------------------------------------------------------------ non-linguistic entities

DvmVORNMLResourceNonLingEntityIterator::DvmVORNMLResourceNonLingEntityIterator(
    boost::shared_ptr<TypeContainer_> container)
    : container_(container), position_(0) {}

bool DvmVORNMLResourceNonLingEntityIterator::hasMore() {
  if (!container_) return false;
  while (position_ < container_->types.size() && !container_->types[position_]) ++position_;
  return position_ < container_->types.size();
}

IDvmResourceNonLingEntity* DvmVORNMLResourceNonLingEntityIterator::next() {
  const boost::shared_ptr<Type_>& type = container_->types[position_++];
  item_.name = type->name;
  item_.typeId = type->id;
  item_.code = type->code;
  item_.poS = type->poses;
  return &item_;
}

// ------------------------------------------------------------ text-link variables and macros

void DvmVORNMLResourceTlaVariableImp::set(boost::shared_ptr<defGroup_> group) {
  group_ = group;
  // The name comes from the first def only; a null or missing first def leaves it empty.
  name_ = (group_ && !group_->defs.empty() && group_->defs.front()) ? group_->defs.front()->name
                                                                    : kEmpty;
}

const std::string& DvmVORNMLResourceTlaVariableImp::getName() const { return name_; }

IDvmResourceStringsIterator* DvmVORNMLResourceTlaVariableImp::createListWordsIterator() const {
  std::vector<std::string> words;
  // The words are copied into the new iterator, so it stays valid after this item is refilled by
  // set(); the caller deletes it.
  if (group_ && !group_->defs.empty() && group_->defs.front()) words = group_->defs.front()->values;
  return new IDvmVORNMLResourceListWordsIteratorImp(words);
}

IDvmResourceIntsIterator* DvmVORNMLResourceTlaVariableImp::createListTypesIterator() const {
  // The iterator shares the group pointer, so it outlives later set() calls on this item.
  return new IDvmVORNMLResourceListTypesIteratorImp(group_);
}

DvmVORNMLResourceTlaVariablesIteratorImp::DvmVORNMLResourceTlaVariablesIteratorImp(
    boost::shared_ptr<defGroup_> tla)
    : tla_(tla), position_(0) {}

bool DvmVORNMLResourceTlaVariablesIteratorImp::hasMore() {
  return seekSubGroup(tla_, D::_PARAM_DEFGROUP_ROLE_TLA_VARIABLE_STR, nullptr, position_);
}

IDvmResourceTlaVariable* DvmVORNMLResourceTlaVariablesIteratorImp::next() {
  item_.set(tla_->subGroups[position_++]);
  return &item_;
}

DvmVORNMLResourceTlaMacroImp::DvmVORNMLResourceTlaMacroImp() : typeId(-1) {}
std::string DvmVORNMLResourceTlaMacroImp::getName() const { return name; }
std::string DvmVORNMLResourceTlaMacroImp::getValue() const { return value; }
int DvmVORNMLResourceTlaMacroImp::getTypeId() const { return typeId; }

DvmVORNMLResourceTlaMacrosIteratorImp::DvmVORNMLResourceTlaMacrosIteratorImp(
    boost::shared_ptr<defGroup_> tla)
    : tla_(tla), groupPosition_(0), defPosition_(0) {}

bool DvmVORNMLResourceTlaMacrosIteratorImp::hasMore() {
  while (seekSubGroup(tla_, D::_PARAM_DEFGROUP_ROLE_TLA_MACRO_STR, nullptr, groupPosition_)) {
    // Walks each matching macro group's non-null defs in turn; when a group has none left, the
    // walk moves on to the next matching group.
    if (seekDef(tla_->subGroups[groupPosition_], defPosition_)) return true;
    ++groupPosition_;
    // Def positions restart at zero for each new macro group.
    defPosition_ = 0;
  }
  return false;
}

IDvmResourceTlaMacro* DvmVORNMLResourceTlaMacrosIteratorImp::next() {
  const boost::shared_ptr<defGroup_>& group = tla_->subGroups[groupPosition_];
  const boost::shared_ptr<Def_>& def = group->defs[defPosition_++];
  item_.name = def->name;
  item_.value = firstValue(def);
  // A group with ids {5} gives 5; with none or with {5, 6} it gives -1.
  item_.typeId = group->typeIds.size() == 1 ? group->typeIds.front() : -1;
  return &item_;
}

// ------------------------------------------------------------ text-link sets and patterns

void DvmVORNMLResourceTlaPatternImp::set(boost::shared_ptr<defGroup_> pattern) {
  pattern_ = pattern;
  name_ = pattern_ ? pattern_->name : kEmpty;
  // The name, value and order are copied now, so getters do not touch the group again.
  value_ = firstValue(lastDefNamed(pattern_, D::_PARAM_DEF_ROLE_PATTERN_VALUE_STR));
  orderName_ = firstValue(lastDefNamed(pattern_, D::_PARAM_DEF_ROLE_PATTERN_ORDER_STR));
}

std::string DvmVORNMLResourceTlaPatternImp::getName() const { return name_; }
std::string DvmVORNMLResourceTlaPatternImp::getValue() const { return value_; }
std::string DvmVORNMLResourceTlaPatternImp::getOrderName() const { return orderName_; }

IDvmResourceStringsIterator* DvmVORNMLResourceTlaPatternImp::createTlaPatternOutputsIterator()
    const {
  // Each call makes a fresh iterator owned by the caller.
  return new DvmVORNMLResourceTlaPatternOutputsIteratorImp(pattern_, E_OUTPUTFMT_OUTPUT);
}

IDvmResourceStringsIterator* DvmVORNMLResourceTlaPatternImp::createTlaPatternOutputDicsIterator()
    const {
  return new DvmVORNMLResourceTlaPatternOutputsIteratorImp(pattern_, E_OUTPUTFMT_OUTPUTDIC);
}

DvmVORNMLResourceTlaPatternsIteratorImp::DvmVORNMLResourceTlaPatternsIteratorImp(
    boost::shared_ptr<defGroup_> set)
    : set_(set), position_(0) {}

bool DvmVORNMLResourceTlaPatternsIteratorImp::hasMore() {
  return seekSubGroup(set_, D::_PARAM_DEFGROUP_ROLE_PATTERN_STR, nullptr, position_);
}

IDvmResourceTlaPattern* DvmVORNMLResourceTlaPatternsIteratorImp::next() {
  item_.set(set_->subGroups[position_++]);
  return &item_;
}

void DvmVORNMLResourceTlaSetImp::set(boost::shared_ptr<defGroup_> set) { set_ = set; }
std::string DvmVORNMLResourceTlaSetImp::getName() const { return set_ ? set_->name : kEmpty; }

IDvmResourceTlaPatternsIterator* DvmVORNMLResourceTlaSetImp::createTlaPatternsIterator() const {
  return new DvmVORNMLResourceTlaPatternsIteratorImp(set_);
}

DvmVORNMLResourceTlaSetsIteratorImp::DvmVORNMLResourceTlaSetsIteratorImp(
    boost::shared_ptr<defGroup_> sets, const std::string& nameFilter)
    : sets_(sets), nameFilter_(nameFilter), position_(0) {}

bool DvmVORNMLResourceTlaSetsIteratorImp::hasMore() {
  // An empty filter passes every pattern set; otherwise only sets whose name equals it are
  // returned.
  return seekSubGroup(sets_, D::_PARAM_DEFGROUP_ROLE_PATTERN_SET_STR,
                      nameFilter_.empty() ? nullptr : &nameFilter_, position_);
}

IDvmResourceTlaSet* DvmVORNMLResourceTlaSetsIteratorImp::next() {
  item_.set(sets_->subGroups[position_++]);
  return &item_;
}

// Only the last def of the chosen kind is walked; earlier defs of the same name are ignored.
DvmVORNMLResourceTlaPatternOutputsIteratorImp::DvmVORNMLResourceTlaPatternOutputsIteratorImp(
    boost::shared_ptr<defGroup_> pattern, _E_OUTPUTFMT_TYPE kind)
    : def_(lastDefNamed(pattern, kind == E_OUTPUTFMT_OUTPUTDIC
                                     ? D::_PARAM_DEF_ROLE_PATTERN_OUTPUTDIC_STR
                                     : D::_PARAM_DEF_ROLE_PATTERN_OUTPUT_STR)),
      position_(0) {}

bool DvmVORNMLResourceTlaPatternOutputsIteratorImp::hasMore() {
  return def_ && position_ < def_->values.size();
}

const std::string& DvmVORNMLResourceTlaPatternOutputsIteratorImp::next() {
  current_ = def_->values[position_++];
  // Sanitizing works on the copy in current_, so the document's values stay unchanged.
  Token::sanitize(current_);
  return current_;
}

}  // namespace PEMB

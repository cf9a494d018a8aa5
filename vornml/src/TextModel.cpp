/*
 * Implements TextModel_'s queries and edits over its lexGroups: term groups told apart by role
 * string, category groups holding descriptor containers, and concept groups. Two lookup maps
 * (follow terms by lead id, lead terms by form) are filled by the load methods and emptied by the
 * unload methods; the find methods only read those maps, so a load must come before them. Category
 * rules are walked without recursion through nested descriptor containers. The orphan methods mark
 * terms, or report concepts and descriptors, whose ids pass a limit or were remapped, and
 * mergeTermLexGroups folds an incoming group into the one with the same type and role.
 */
#include <algorithm>

#include "common/StringUtil.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

namespace {

// Term roles are literals shared with the engine and the category scorer,
// compared exactly.
const char kLeadTerms[] = "XT_LEAD_TERMS";
const char kFollowTerms[] = "XT_FOLLOW_TERMS";
const char kPseudoTerms[] = "TLA_PSEUDO_TERM";
const char kRelations[] = "TLA_RELATION";

typedef std::vector<boost::shared_ptr<lexGroup_>> GroupList;
typedef std::vector<boost::shared_ptr<DescriptorContainer_>> ContainerList;

// True only for the four role literals; mergeTermLexGroups uses it to find a group to merge into,
// so a relation group can be matched even though a new one is never added.
bool isTermRole(const std::string& role) {
  return role == kLeadTerms || role == kFollowTerms || role == kPseudoTerms || role == kRelations;
}

// Calls `visit(group, term)` for every term of every group with that role.
template <class Visit>
void forEachTerm(const GroupList& groups, const char* role, Visit visit) {
  // Null groups and elements that are not Term_ are skipped (a null element casts to a null
  // pointer), so visit always gets a real term.
  for (const auto& group : groups) {
    if (!group || group->role != role) continue;
    for (const auto& element : group->elements) {
      auto term = boost::dynamic_pointer_cast<Term_>(element);
      if (term) visit(*group, term);
    }
  }
}

// Calls `visit(category)` for every category element of every category group.
template <class Visit>
void forEachCategory(const GroupList& groups, Visit visit) {
  for (const auto& group : groups) {
    // Both the group's elem and each element's type tag must be OBJECT_CATEGORY; the cast then
    // guards against a tag that disagrees with the object's class.
    if (!group || group->elem != OBJECT_CATEGORY) continue;
    for (const auto& element : group->elements) {
      if (!element || element->type != OBJECT_CATEGORY) continue;
      auto category = boost::dynamic_pointer_cast<Category_>(element);
      if (category) visit(*category);
    }
  }
}

// Calls `visit(descriptor)` for every descriptor child and returns the
// nested containers, in order.
template <class Visit>
ContainerList walkChildren(DescriptorContainer_& container, Visit visit) {
  // Children that are neither containers nor descriptors are skipped, as are null ones.
  ContainerList nested;
  for (const auto& child : container.children) {
    if (!child) continue;
    if (child->type == OBJECT_DESCRIPTOR_CONTAINER) {
      auto sub = boost::dynamic_pointer_cast<DescriptorContainer_>(child);
      if (sub) nested.push_back(sub);
    } else if (child->type == OBJECT_DESCRIPTOR) {
      auto descriptor = boost::dynamic_pointer_cast<Descriptor_>(child);
      if (descriptor) visit(*descriptor);
    }
  }
  return nested;
}

// Calls `visit(descriptor)` for every descriptor of the container and of the
// containers nested in it, each container's own before those of its nested
// ones, nested ones in order. Rules may nest deeper than a call per level
// allows: the walk keeps its own stack, the next container on top.
template <class Visit>
void forEachDescriptor(const boost::shared_ptr<DescriptorContainer_>& top, Visit visit) {
  // Example: A holds [d1, B, d2, C], B holds [d3], C holds [d4]. Popping A visits d1 and d2 and
  // returns [B, C]; pushing them reversed leaves C below B, so B is popped next (d3), then C (d4).
  // The order is d1, d2, d3, d4.
  ContainerList pending{top};
  while (!pending.empty()) {
    // The pointer is moved out before pop_back, so the container stays alive while its children
    // are walked.
    const boost::shared_ptr<DescriptorContainer_> container = std::move(pending.back());
    pending.pop_back();
    if (!container) continue;
    const ContainerList nested = walkChildren(*container, visit);
    pending.insert(pending.end(), nested.rbegin(), nested.rend());
  }
}

// Linear search; callers use it to keep id lists free of repeats.
bool contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// ---------------------------------------------------------------- lookup maps

void TextModel_::loadFollowTermsInMap() {
  // Each follow term is keyed by its leadTermId and stored with the typeId of the group it sits
  // in.
  forEachTerm(lexGroups, kFollowTerms,
              [this](const lexGroup_& group, const boost::shared_ptr<Term_>& term) {
                followTermsMap.emplace(term->leadTermId, TermAndType(term, group.typeId));
              });
}

void TextModel_::unloadFollowTermsMap() { followTermsMap.clear(); }

// out is cleared first, so one vector can be reused for each lead, as getLeadFollowTerms does.
void TextModel_::findTermsHavingLeadTerm(int leadId, std::vector<TermAndType>& out) {
  out.clear();
  auto range = followTermsMap.equal_range(leadId);
  for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
}

void TextModel_::loadLeadTermsInMap() {
  forEachTerm(lexGroups, kLeadTerms,
              [this](const lexGroup_&, const boost::shared_ptr<Term_>& term) {
                leadTermsMap.emplace(term->form, term);
              });
}

void TextModel_::unloadLeadTermsMap() { leadTermsMap.clear(); }

// Needs loadLeadTermsInMap first. out is left unchanged when no term of that form has typeId; when
// several do, the last one in map order wins.
void TextModel_::findLeadTermByForm(std::string form, int typeId, boost::shared_ptr<Term_>& out) {
  auto range = leadTermsMap.equal_range(form);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->typeId == typeId) out = it->second;
  }
}

// ---------------------------------------------------------------- lists and sets

void TextModel_::getLeadFollowTerms(std::vector<TermAndType>& out) {
  // Entries left by an earlier load would list their terms twice.
  followTermsMap.clear();
  // Example: lead L (id 5) with follow terms F1 and F2 whose leadTermId is 5 appends L, F1, F2,
  // then the next lead. Follow terms whose lead id matches no lead term are never listed; out is
  // appended to, not cleared.
  loadFollowTermsInMap();
  std::vector<TermAndType> followers;
  forEachTerm(lexGroups, kLeadTerms,
              [&](const lexGroup_& group, const boost::shared_ptr<Term_>& lead) {
                out.push_back(TermAndType(lead, group.typeId));
                findTermsHavingLeadTerm(lead->id, followers);
                out.insert(out.end(), followers.begin(), followers.end());
              });
  // Emptied again so the map is not left filled after the call.
  followTermsMap.clear();
}

// Appends to out; pseudo terms keep their group's typeId.
void TextModel_::getPseudoTerms(std::vector<TermAndType>& out) {
  forEachTerm(lexGroups, kPseudoTerms,
              [&](const lexGroup_& group, const boost::shared_ptr<Term_>& term) {
                out.push_back(TermAndType(term, group.typeId));
              });
}

// Null elements are skipped; an id present in two lead groups appears twice.
void TextModel_::getLeadTermIDs(std::vector<int>& out) {
  // Every element counts, not only terms: the list stands for the group.
  for (const auto& group : lexGroups) {
    if (!group || group->role != kLeadTerms) continue;
    for (const auto& element : group->elements) {
      if (element) out.push_back(element->id);
    }
  }
}

// The set drops repeated forms, also those already in it.
void TextModel_::getLeadTermForms(std::set<std::string>& forms) {
  forEachTerm(lexGroups, kLeadTerms, [&](const lexGroup_&, const boost::shared_ptr<Term_>& term) {
    forms.insert(term->form);
  });
}

void TextModel_::getLeadTermAndPseudoTermForms(std::set<std::string>& forms) {
  getLeadTermForms(forms);
  getPseudoTermForms(forms);
}

// Returns the size of the whole set, including forms present before the call: a set holding 3 lead
// forms plus 2 new pseudo forms gives 5.
int TextModel_::getPseudoTermForms(std::set<std::string>& forms) {
  forEachTerm(lexGroups, kPseudoTerms, [&](const lexGroup_&, const boost::shared_ptr<Term_>& term) {
    forms.insert(term->form);
  });
  return static_cast<int>(forms.size());
}

// Forms of lead and follow terms are split on blanks, so "red wine" adds "red" and "wine"; pseudo
// terms add nothing.
void TextModel_::getTermTokens(std::set<std::string>& tokens) {
  std::vector<std::string> words;
  auto addWords = [&](const lexGroup_&, const boost::shared_ptr<Term_>& term) {
    words.clear();
    xt::StringUtil::tokenize(term->form, words, " ");
    tokens.insert(words.begin(), words.end());
  };
  forEachTerm(lexGroups, kLeadTerms, addWords);
  forEachTerm(lexGroups, kFollowTerms, addWords);
}

// Counts every element of a group, term or not and null included; groups with any other role add
// to no count.
void TextModel_::getTermCounts(int& lead, int& follow, int& pseudo, int& relation) {
  lead = follow = pseudo = relation = 0;
  for (const auto& group : lexGroups) {
    if (!group) continue;
    const int count = static_cast<int>(group->elements.size());
    if (group->role == kLeadTerms) {
      lead += count;
    } else if (group->role == kFollowTerms) {
      follow += count;
    } else if (group->role == kPseudoTerms) {
      pseudo += count;
    } else if (group->role == kRelations) {
      relation += count;
    }
  }
}

// Types are indexed by id across all type containers, the first type with an id kept. A lead term
// whose group's typeId matches no type maps to an empty pointer; a term id already in out keeps
// its entry.
void TextModel_::getTermTypeMap(VORNML& document, std::map<int, boost::shared_ptr<Type_>>& out) {
  std::map<int, boost::shared_ptr<Type_>> types;
  for (const auto& container : document.typeContainers) {
    if (!container) continue;
    for (const auto& type : container->types) {
      if (type) types.emplace(type->id, type);
    }
  }
  for (const auto& group : lexGroups) {
    if (!group || group->role != kLeadTerms) continue;
    auto found = types.find(group->typeId);
    const boost::shared_ptr<Type_> type =
        found == types.end() ? boost::shared_ptr<Type_>() : found->second;
    for (const auto& element : group->elements) {
      auto term = boost::dynamic_pointer_cast<Term_>(element);
      if (term) out.emplace(term->id, type);
    }
  }
}

// Only the first group with this role and typeId is read, then the method returns; ids already in
// out keep their entry.
void TextModel_::getTermSetForType(std::map<int, boost::shared_ptr<RefObject_>>& out, int typeId,
                                   const std::string& role) {
  for (const auto& group : lexGroups) {
    if (!group || group->role != role || group->typeId != typeId) continue;
    for (const auto& element : group->elements) {
      if (element) out.emplace(element->id, element);
    }
    return;
  }
}

// ---------------------------------------------------------------- category rules

void TextModel_::getTypeDescriptors(boost::shared_ptr<DescriptorContainer_> container,
                                    std::vector<int>& out) {
  // Appends refIds of type descriptors in walk order, skipping any already in out, including ids
  // present before the call.
  forEachDescriptor(container, [&](Descriptor_& descriptor) {
    if (descriptor.kind == OBJECT_TYPE && !contains(out, descriptor.refId)) {
      out.push_back(descriptor.refId);
    }
  });
}

void TextModel_::getTypeIDsInCategories(std::vector<int>& out) {
  forEachCategory(lexGroups, [&](Category_& category) {
    for (const auto& container : category.descriptors) getTypeDescriptors(container, out);
  });
}

// For each id, each type container adds the name of its first type with that id; ids with no type
// add nothing.
void TextModel_::getTypeNamesInCategories(VORNML& document, std::set<std::string>& names) {
  std::vector<int> ids;
  getTypeIDsInCategories(ids);
  for (int id : ids) {
    for (const auto& container : document.typeContainers) {
      if (!container) continue;
      for (const auto& type : container->types) {
        if (type && type->id == id) {
          names.insert(type->name);
          break;
        }
      }
    }
  }
}

// A null container counts as having none.
bool TextModel_::isSeqOpDefinedInDescriptorContainer(
    boost::shared_ptr<DescriptorContainer_> container) {
  return container && container->checkForTLADescriptors();
}

// The lambda's return only leaves the current category, but since found is checked first, no later
// container is checked once one matched.
bool TextModel_::isSequenceOpDefinedInCategories() {
  bool found = false;
  forEachCategory(lexGroups, [&](Category_& category) {
    for (const auto& container : category.descriptors) {
      if (found) return;
      found = isSeqOpDefinedInDescriptorContainer(container);
    }
  });
  return found;
}

// ---------------------------------------------------------------- orphans

bool TextModel_::orphanizeDescriptors(boost::shared_ptr<DescriptorContainer_> container,
                                      std::vector<int>& validTypeIds,
                                      std::vector<int>& removedConceptIds, int maxTermId,
                                      std::map<int, int> termIdMap) {
  // Every term descriptor is remapped, also after an orphan has been seen.
  bool orphan = false;
  // Example: validTypeIds {2, 3} and a type descriptor with refId 4 makes the container an orphan.
  // With termIdMap {12 -> 7} and maxTermId 10, term refId 12 becomes 7 and is not an orphan; refId
  // 15, absent from the map, is. termIdMap is taken by value, so each call copies it.
  forEachDescriptor(container, [&](Descriptor_& descriptor) {
    switch (descriptor.kind) {
      case OBJECT_TYPE:
        if (!contains(validTypeIds, descriptor.refId)) orphan = true;
        break;
      case OBJECT_CONCEPT:
        if (contains(removedConceptIds, descriptor.refId)) orphan = true;
        break;
      case OBJECT_TERM: {
        auto mapped = termIdMap.find(descriptor.refId);
        if (mapped != termIdMap.end()) {
          descriptor.refId = mapped->second;
        } else if (descriptor.refId > maxTermId) {
          orphan = true;
        }
        break;
      }
      default:
        break;
    }
  });
  return orphan;
}

void TextModel_::orphanizeDescriptors(std::vector<int>& validTypeIds,
                                      std::vector<int>& removedConceptIds, int maxTermId,
                                      std::map<int, int> termIdMap) {
  forEachCategory(lexGroups, [&](Category_& category) {
    for (const auto& container : category.descriptors) {
      // This pass rewrites term descriptors of every category; whether a container is an orphan is
      // not reported from here.
      orphanizeDescriptors(container, validTypeIds, removedConceptIds, maxTermId, termIdMap);
    }
  });
}

// Only lead and pseudo term groups are touched.
void TextModel_::orphanizeLeadTermsHavingIdGreaterThan(int maxId) {
  for (const auto& group : lexGroups) {
    if (group && (group->role == kLeadTerms || group->role == kPseudoTerms)) {
      group->findAndOrphanizedLeadTermIdGreaterThan(maxId);
    }
  }
}

void lexGroup_::findAndOrphanizedLeadTermIdGreaterThan(int maxId) {
  for (const auto& element : elements) {
    auto term = boost::dynamic_pointer_cast<Term_>(element);
    // The term stays in its group; only xtr is cleared. With maxId 100, term 101 is marked and
    // term 100 is not.
    if (term && term->id > maxId) term->xtr = false;
  }
}

void TextModel_::getConceptsHavingLeadTermIdGreaterThan(int maxId, std::vector<int>& out) {
  for (const auto& group : lexGroups) {
    if (group && group->elem == OBJECT_CONCEPT) {
      group->getConceptsHavingLeadTermIdGreaterThan(maxId, out);
    }
  }
}

// A concept is added once, at its first term id above maxId.
void lexGroup_::getConceptsHavingLeadTermIdGreaterThan(int maxId, std::vector<int>& out) {
  for (const auto& element : elements) {
    auto concept = boost::dynamic_pointer_cast<Concept_>(element);
    if (!concept) continue;
    for (int termId : concept->termIds) {
      if (termId > maxId) {
        out.push_back(concept->id);
        break;
      }
    }
  }
}

void TextModel_::getConceptsHavingTermWithNewType(
    std::map<int, int>& idMap,
    std::vector<std::pair<boost::shared_ptr<Concept_>, boost::shared_ptr<lexGroup_>>>& out) {
  for (const auto& group : lexGroups) {
    if (group && group->elem == OBJECT_CONCEPT) {
      group->getConceptsHavingTermWithNewType(group, idMap, out);
    }
  }
}

void lexGroup_::getConceptsHavingTermWithNewType(
    boost::shared_ptr<lexGroup_> self, std::map<int, int>& idMap,
    std::vector<std::pair<boost::shared_ptr<Concept_>, boost::shared_ptr<lexGroup_>>>& out) {
  // An empty map changes and reports nothing.
  if (idMap.empty()) return;
  for (const auto& element : elements) {
    auto concept = boost::dynamic_pointer_cast<Concept_>(element);
    if (!concept) continue;
    bool changed = false;
    // Ids are rewritten in place and looked up once each, so maps do not chain: with {4 -> 9, 9 ->
    // 2}, termIds [4, 5] become [9, 5], not [2, 5]. A concept is reported once, paired with its
    // group, however many ids changed.
    for (int& termId : concept->termIds) {
      auto mapped = idMap.find(termId);
      if (mapped == idMap.end()) continue;
      termId = mapped->second;
      changed = true;
    }
    if (changed) out.push_back(std::make_pair(concept, self));
  }
}

// ---------------------------------------------------------------- merge and sort

void TextModel_::mergeTermLexGroups(boost::shared_ptr<lexGroup_> incoming, bool replace) {
  // A null incoming group is ignored. The match is the first group with the same typeId and role,
  // provided the role is a term role.
  if (!incoming) return;
  boost::shared_ptr<lexGroup_> found;
  for (const auto& group : lexGroups) {
    if (group && group->typeId == incoming->typeId && group->role == incoming->role &&
        isTermRole(group->role)) {
      found = group;
      break;
    }
  }
  if (!found) {
    // With no match, only lead, follow and pseudo groups are added; an unmatched relation group is
    // dropped.
    if (incoming->role == kLeadTerms || incoming->role == kFollowTerms ||
        incoming->role == kPseudoTerms) {
      lexGroups.push_back(incoming);
    }
    return;
  }
  // The element pointers are shared with incoming, not copied.
  if (replace) {
    found->elements = incoming->elements;
    return;
  }
  std::map<int, boost::shared_ptr<RefObject_>> own;
  // getTermSetForType reads the first group with this role and typeId, which is found itself, so
  // own holds found's elements at the start; it is not updated as elements are appended.
  getTermSetForType(own, found->typeId, found->role);
  const bool relations = found->role == kRelations;
  const auto incomingElements = incoming->elements;  // `found` may be `incoming`
  for (const auto& element : incomingElements) {
    if (!element) continue;
    // A relation merges into the first own relation with the same termIds; one with no such
    // partner is neither added nor kept, and elements that are not TermVector_ are skipped.
    if (relations) {
      auto relation = boost::dynamic_pointer_cast<TermVector_>(element);
      if (!relation) continue;
      for (const auto& entry : own) {
        auto candidate = boost::dynamic_pointer_cast<TermVector_>(entry.second);
        if (candidate && candidate->termIds == relation->termIds) {
          candidate->merge(relation);
          break;
        }
      }
      continue;
    }
    auto existing = own.find(element->id);
    if (existing == own.end()) {
      found->elements.push_back(element);
      continue;
    }
    auto ownTerm = boost::dynamic_pointer_cast<Term_>(existing->second);
    auto incomingTerm = boost::dynamic_pointer_cast<Term_>(element);
    // When either side is not a Term_, the id match merges nothing.
    if (ownTerm && incomingTerm) ownTerm->merge(incomingTerm);
  }
}

// Term groups sort by role, descending: XT_LEAD_TERMS, XT_FOLLOW_TERMS, TLA_RELATION,
// TLA_PSEUDO_TERM. Any other pair sorts by elem value. Both pointers are dereferenced, so
// lexGroups must hold no null group.
bool lexGroupSortPredicate(boost::shared_ptr<lexGroup_> a, boost::shared_ptr<lexGroup_> b) {
  if (a->elem == OBJECT_TERM && b->elem == OBJECT_TERM) return b->role < a->role;
  return static_cast<int>(a->elem) < static_cast<int>(b->elem);
}

void TextModel_::sortLexGroups() {
  // std::sort is not stable: groups with equal keys may change their relative order.
  std::sort(lexGroups.begin(), lexGroups.end(), lexGroupSortPredicate);
}

}  // namespace PEMB

/*
 * Merges one VORNML document, or a single element of one, into a receiving document. Incoming
 * elements are matched to receiving ones, mostly by case-insensitive name or role; a match takes
 * the incoming values and anything unmatched is appended. Each entry point first collects every
 * element reachable from the incoming side into a MergeContext, then walks the receiving lists.
 * Before an incoming element would be changed, writable() swaps a copy into its slot, so incoming
 * elements can be shared into the result without being altered. Types matched by name but carrying
 * different ids map the receiving id to the incoming one in typeIdMap. Receiving lex and def
 * groups are renumbered through that map before they are compared.
 */
#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstddef>
#include <set>

#include "common/StringUtil.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLUtil.h"

namespace PEMB {

namespace {

// State of one merge. The incoming side must come out unchanged, yet added
// elements are shared: so an element reachable from the incoming side is
// never changed in place (a copy takes its slot in the receiving list first)
// and never renumbered (it already carries the incoming ids). Every receiving
// list is renumbered at most once per merge.
struct MergeContext {
  explicit MergeContext(std::map<int, int>& map) : typeIdMap(map) {}

  // Belongs to the caller, so entries made here outlive the context; each maps a receiving type id
  // to the id of the incoming type it matched.
  std::map<int, int>& typeIdMap;
  // Filled by the collect functions before anything changes; membership is by address, so a copy
  // made later is never in it.
  std::set<const Object_*> incoming;
  std::set<const Object_*> settled;  // renumbered already, or copies of incoming elements
};

// Null children are skipped here, so callers can pass any list entry straight through.
void note(MergeContext& c, const Object_* object) {
  if (object) c.incoming.insert(object);
}

void collectContainer(MergeContext& c, const ParameterContainer_* container) {
  if (!container) return;
  note(c, container);
  for (const auto& parameter : container->parameters) note(c, parameter.get());
}

// Only the container and its types: writable() is never applied below a type, so the walk stops
// there.
void collectTypes(MergeContext& c, const TypeContainer_* container) {
  if (!container) return;
  note(c, container);
  for (const auto& type : container->types) note(c, type.get());
}

// Groups nest as deep as a document says: the walk keeps its own stack.
void collectDefGroup(MergeContext& c, const defGroup_* top) {
  std::vector<const defGroup_*> pending{top};
  while (!pending.empty()) {
    const defGroup_* group = pending.back();
    pending.pop_back();
    // A null sub-group in a list is skipped rather than dereferenced.
    if (!group) continue;
    note(c, group);
    for (const auto& def : group->defs) note(c, def.get());
    for (const auto& sub : group->subGroups) pending.push_back(sub.get());
  }
}

// Covers each list mergeService and the forced extractor pass reach through writable(); lex groups
// and reports have no children to visit.
void collectService(MergeContext& c, const TextService_* service) {
  if (!service) return;
  note(c, service);
  for (const auto& container : service->parameterContainers) collectContainer(c, container.get());
  for (const auto& container : service->typeContainers) collectTypes(c, container.get());
  for (const auto& group : service->defGroups) collectDefGroup(c, group.get());
  for (const auto& group : service->lexGroups) note(c, group.get());
  for (const auto& report : service->reports) note(c, report.get());
}

void collectModel(MergeContext& c, const TextModel_* model) {
  if (!model) return;
  note(c, model);
  // The view is walked like any parameter container, so mergeIntoView copies it before changing
  // it.
  collectContainer(c, model->view.get());
  note(c, model->index.get());
  for (const auto& group : model->lexGroups) note(c, group.get());
}

void collectScore(MergeContext& c, const TextScore_* score) {
  if (!score) return;
  note(c, score);
  note(c, score->index.get());
  for (const auto& group : score->lexGroups) note(c, group.get());
}

// Picks the walk by dynamic type, first match wins; an object of any other kind is noted alone,
// without children.
void collectObject(MergeContext& c, const Object_* object) {
  if (!object) return;
  if (auto model = dynamic_cast<const TextModel_*>(object)) return collectModel(c, model);
  if (auto score = dynamic_cast<const TextScore_*>(object)) return collectScore(c, score);
  if (auto service = dynamic_cast<const TextService_*>(object)) return collectService(c, service);
  if (auto container = dynamic_cast<const ParameterContainer_*>(object)) {
    return collectContainer(c, container);
  }
  if (auto types = dynamic_cast<const TypeContainer_*>(object)) return collectTypes(c, types);
  if (auto group = dynamic_cast<const defGroup_*>(object)) return collectDefGroup(c, group);
  note(c, object);
}

// Walks exactly the parts of `other` that VORNML::merge reads afterwards: model, score, document
// type containers and services.
void collectDocument(MergeContext& c, const VORNML& document) {
  collectModel(c, document.textModel.get());
  collectScore(c, document.textScore.get());
  for (const auto& container : document.typeContainers) collectTypes(c, container.get());
  for (const auto& service : document.textServices) collectService(c, service.get());
}

// The element in `slot`, ready to be changed: an element the incoming side
// holds is first replaced by a copy (its children stay shared).
template <class T>
T& writable(MergeContext& c, boost::shared_ptr<T>& slot) {
  if (c.incoming.count(slot.get())) {
    // Example: a slot holding incoming type X now points at a fresh copy of X; X itself, still
    // listed on the incoming side, keeps its values, and later changes go to the copy.
    slot = boost::make_shared<T>(*slot);
    // The copy already carries incoming ids, so marking it settled makes takeForRenumbering skip
    // it.
    c.settled.insert(slot.get());
  }
  return *slot;
}

// True once per merge for a receiving element that may be renumbered.
bool takeForRenumbering(MergeContext& c, const Object_* object) {
  // Incoming elements already use the incoming numbering and must stay unchanged.
  if (c.incoming.count(object)) return false;
  // insert() fails for an element seen before or for a copy from writable(), so each receiving
  // element is renumbered at most once even when reached along several paths.
  return c.settled.insert(object).second;
}

// Example: with map {3→7}, id 3 becomes 7 and id 5, having no entry, stays 5.
void renumber(const std::map<int, int>& map, int& id) {
  auto it = map.find(id);
  if (it != map.end()) id = it->second;
}

void renumberLexGroup(MergeContext& c, lexGroup_& group) {
  if (takeForRenumbering(c, &group)) renumber(c.typeIdMap, group.typeId);
}

void renumberDefGroup(MergeContext& c, defGroup_& group) {
  if (!takeForRenumbering(c, &group)) return;
  // Only this group's own ids; its sub-groups are renumbered when matchDefGroup scans them as
  // candidates.
  for (int& id : group.typeIds) renumber(c.typeIdMap, id);
}

// ---------------------------------------------------------------- take-overs

void takeType(Type_& own, const Type_& in) {
  own.id = in.id;
  own.name = in.name;
  own.code = in.code;
  own.color = in.color;
  own.kwa = in.kwa;
  own.inf = in.inf;
  own.poses = in.poses;
  own.occ = in.occ;
  own.nbD = in.nbD;
  // `used` only ever turns on: a receiving type already used stays used when the incoming one is
  // not.
  if (in.used) own.used = true;
}

void takeLexGroup(lexGroup_& own, const lexGroup_& in) {
  own.name = in.name;
  own.role = in.role;
  own.lang = in.lang;
  own.typeId = in.typeId;
  own.userDefined = in.userDefined;
  own.ordered = in.ordered;
  own.nbElements = in.nbElements;
  own.nbRecursElements = in.nbRecursElements;
  own.origin = in.origin;
  own.prop = in.prop;
  own.elem = in.elem;
  own.elements = in.elements;
}

void takeParameter(Parameter_& own, const Parameter_& in) {
  own.name = in.name;
  own.values = in.values;
}

void takeDef(Def_& own, const Def_& in) {
  own.name = in.name;
  own.values = in.values;
}

void takeReport(Report_& own, const Report_& in) {
  own.name = in.name;
  own.cpu = in.cpu;
  own.memPeak = in.memPeak;
  own.value = in.value;
}

void takeIndex(Index_& own, const Index_& in) {
  own.role = in.role;
  own.nbFiles = in.nbFiles;
  own.nbDocsSeen = in.nbDocsSeen;
  own.nbSegsSeen = in.nbSegsSeen;
  own.nbDocsSkipped = in.nbDocsSkipped;
  own.nbDocsTotal = in.nbDocsTotal;
  own.nbDocsUncategorized = in.nbDocsUncategorized;
  own.nbDocsUncategorizable = in.nbDocsUncategorizable;
}

// ---------------------------------------------------------------- element merges

void mergeTypeContainer(MergeContext& c, TypeContainer_& own, const TypeContainer_& in) {
  // Attributes are taken before any types are matched.
  own.lang = in.lang;
  own.role = in.role;
  own.userDefined = in.userDefined;
  const auto incomingTypes = in.types;  // `own` may be `in` itself
  for (const auto& type : incomingTypes) {
    if (!type) continue;
    bool found = false;
    for (auto& slot : own.types) {
      // Names compare ignoring case and the first matching receiving type wins; null slots are
      // skipped.
      if (!slot || !xt::StringUtil::equalsIgnoringCase(slot->name, type->name)) continue;
      // Example: receiving "Person" id 4 and incoming "person" id 9 record 4→9; emplace leaves an
      // existing entry for 4 as it was, so the first mapping wins.
      if (slot->id != type->id) c.typeIdMap.emplace(slot->id, type->id);
      takeType(writable(c, slot), *type);
      found = true;
      break;
    }
    // Appended types are shared, and a later incoming type of the same name matches this one and
    // is taken into a copy.
    if (!found) own.types.push_back(type);
  }
}

void testTypeContainer(MergeContext& c, const boost::shared_ptr<TypeContainer_>& in,
                       std::vector<boost::shared_ptr<TypeContainer_>>& containers) {
  if (!in) return;
  for (auto& slot : containers) {
    // Containers match on role, ignoring case, and on an equal userDefined flag; no match appends
    // the incoming container itself.
    if (slot && xt::StringUtil::equalsIgnoringCase(slot->role, in->role) &&
        slot->userDefined == in->userDefined) {
      mergeTypeContainer(c, writable(c, slot), *in);
      return;
    }
  }
  containers.push_back(in);
}

bool isAccumulatingRole(const std::string& role) {
  // Exact, case-sensitive comparison, unlike the name and role matching elsewhere in this merge.
  return role == "SYNONYM_TERMS" || role == "FUZZY_EXCLUDE_TERMS" || role == "FORCED_EXTRACT_TERM";
}

void testLexGroup(MergeContext& c, const boost::shared_ptr<lexGroup_>& in,
                  std::vector<boost::shared_ptr<lexGroup_>>& groups) {
  if (!in) return;
  // Groups of these roles are never matched: each merge appends the incoming group again.
  if (isAccumulatingRole(in->role)) {
    groups.push_back(in);
    return;
  }
  // Records whether any receiving group matched on the keys, so a matched but unmerged incoming
  // group is not appended.
  bool passed = false;
  for (auto& slot : groups) {
    if (!slot) continue;
    const lexGroup_& candidate = *slot;
    // Name and role compare ignoring case; typeId, lang and elem must be equal.
    if (!xt::StringUtil::equalsIgnoringCase(candidate.name, in->name) ||
        !xt::StringUtil::equalsIgnoringCase(candidate.role, in->role) ||
        candidate.typeId != in->typeId || candidate.lang != in->lang ||
        candidate.elem != in->elem) {
      continue;
    }
    passed = true;
    // Receiving group empty, incoming not: the incoming group replaces its contents.
    if (candidate.elements.empty() && !in->elements.empty()) {
      takeLexGroup(writable(c, slot), *in);
      return;
    }
    // Incoming group empty: the match ends with no elements, other fields kept.
    if (in->elements.empty()) {
      if (!candidate.elements.empty()) writable(c, slot).elements.clear();
      return;
    }
    const auto& ownFirst = candidate.elements.front();
    const auto& inFirst = in->elements.front();
    // Both non-empty: taken only when their first elements share a type; otherwise the search
    // continues with the next receiving group.
    if (ownFirst && inFirst && ownFirst->type == inFirst->type) {
      takeLexGroup(writable(c, slot), *in);
      return;
    }
  }
  // A group that matched on the keys but never on its elements is neither taken nor appended.
  if (!passed) groups.push_back(in);
}

void takeDefGroupAttributes(defGroup_& own, const defGroup_& in) {
  own.lang = in.lang;
  own.typesOp = in.typesOp;
  own.name = in.name;
  own.ordered = in.ordered;
  own.role = in.role;
  // typeIds are replaced whole, so a matched group ends with the incoming id list.
  own.typeIds = in.typeIds;
}

// A matched pair of groups whose sub-groups and defs are still to merge.
struct DefGroupMerge {
  // Points at the group, not at its slot, so it stays valid when the holding vector grows during
  // sub-group matching.
  defGroup_* own;
  boost::shared_ptr<defGroup_> in;
  // False while sub-groups are still to match; true once its sub-pairs are queued and only its
  // defs remain.
  bool subGroupsMatched;
};

// Merges `in` into the first group of `groups` it matches, taking its
// attributes at once; the matched pair's sub-groups and defs are left to
// `later`. Without a match `in` is appended.
void matchDefGroup(MergeContext& c, const boost::shared_ptr<defGroup_>& in,
                   std::vector<boost::shared_ptr<defGroup_>>& groups,
                   std::vector<DefGroupMerge>& later);

// Groups nest as deep as a document says: matched pairs wait on a stack
// rather than in a call per level, in the order a call per level would take
// them: a pair's sub-groups are matched, the matched sub-pairs merged in
// order, then the pair's defs.
void mergeDefGroups(MergeContext& c, std::vector<DefGroupMerge>& pending) {
  while (!pending.empty()) {
    DefGroupMerge next = std::move(pending.back());
    pending.pop_back();
    defGroup_& own = *next.own;
    const defGroup_& in = *next.in;
    if (!next.subGroupsMatched) {
      // Pushed back beneath its own sub-pairs, so its defs are merged after all of them.
      pending.push_back(DefGroupMerge{next.own, next.in, true});
      const std::size_t first = pending.size();
      // Copied because `own` may be `in` itself, and own.subGroups can grow while this loop runs.
      const auto incomingSubGroups = in.subGroups;
      for (const auto& sub : incomingSubGroups) matchDefGroup(c, sub, own.subGroups, pending);
      // Example: sub-pairs a then b are pushed as [self, a, b] and reversed to [self, b, a], so a
      // is popped first, as a call per level would take it.
      std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(first), pending.end());
      continue;
    }
    const auto incomingDefs = in.defs;
    // The receiving defs are discarded: the group ends with the incoming defs, those sharing a
    // name collapsed into the first.
    own.defs.clear();
    for (const auto& def : incomingDefs) {
      if (!def) continue;
      bool collapsed = false;
      // own.defs holds only defs pushed below, all non-null, so slot needs no null check.
      for (auto& slot : own.defs) {
        if (!xt::StringUtil::equalsIgnoringCase(slot->name, def->name)) continue;
        // `slot` holds an incoming def: writable() keeps that one as it was.
        takeDef(writable(c, slot), *def);
        collapsed = true;
        break;
      }
      if (!collapsed) own.defs.push_back(def);
    }
  }
}

// Name and role compare ignoring case; lang must be equal and the type id lists must hold the same
// number of ids.
bool sameDefGroup(const defGroup_& candidate, const defGroup_& in) {
  if (!xt::StringUtil::equalsIgnoringCase(candidate.name, in.name) ||
      !xt::StringUtil::equalsIgnoringCase(candidate.role, in.role) || candidate.lang != in.lang ||
      candidate.typeIds.size() != in.typeIds.size()) {
    return false;
  }
  // Order is ignored: {2, 5} matches {5, 2}.
  for (int id : candidate.typeIds) {
    if (std::find(in.typeIds.begin(), in.typeIds.end(), id) == in.typeIds.end()) return false;
  }
  return true;
}

void matchDefGroup(MergeContext& c, const boost::shared_ptr<defGroup_>& in,
                   std::vector<boost::shared_ptr<defGroup_>>& groups,
                   std::vector<DefGroupMerge>& later) {
  if (!in) return;
  for (auto& slot : groups) {
    if (!slot) continue;
    // Each candidate is renumbered before comparison so its ids match the incoming numbering;
    // candidates after the match are left for a later scan.
    renumberDefGroup(c, *slot);
    if (sameDefGroup(*slot, *in)) {
      defGroup_& own = writable(c, slot);
      takeDefGroupAttributes(own, *in);
      // Attributes are taken now; sub-groups and defs wait for mergeDefGroups.
      later.push_back(DefGroupMerge{&own, in, false});
      return;
    }
  }
  groups.push_back(in);
}

void testDefGroup(MergeContext& c, const boost::shared_ptr<defGroup_>& in,
                  std::vector<boost::shared_ptr<defGroup_>>& groups) {
  std::vector<DefGroupMerge> pending;
  matchDefGroup(c, in, groups, pending);
  mergeDefGroups(c, pending);
}

void mergeParameterContainer(MergeContext& c, ParameterContainer_& own,
                             const ParameterContainer_& in) {
  // The incoming spelling wins: a receiving "Config" matched by an incoming "CONFIG" is renamed
  // "CONFIG".
  own.name = in.name;
  const auto incomingParameters = in.parameters;
  for (const auto& parameter : incomingParameters) {
    if (!parameter) continue;
    bool found = false;
    for (auto& slot : own.parameters) {
      // First receiving parameter with the same name, ignoring case, takes the incoming values;
      // otherwise the incoming parameter is appended shared.
      if (!slot || !xt::StringUtil::equalsIgnoringCase(slot->name, parameter->name)) continue;
      takeParameter(writable(c, slot), *parameter);
      found = true;
      break;
    }
    if (!found) own.parameters.push_back(parameter);
  }
}

void testParameterContainer(MergeContext& c, const boost::shared_ptr<ParameterContainer_>& in,
                            std::vector<boost::shared_ptr<ParameterContainer_>>& containers) {
  if (!in) return;
  for (auto& slot : containers) {
    // Containers match only on name, ignoring case.
    if (slot && xt::StringUtil::equalsIgnoringCase(slot->name, in->name)) {
      mergeParameterContainer(c, writable(c, slot), *in);
      return;
    }
  }
  containers.push_back(in);
}

void testReport(MergeContext& c, const boost::shared_ptr<Report_>& in,
                std::vector<boost::shared_ptr<Report_>>& reports) {
  if (!in) return;
  for (auto& slot : reports) {
    // Reports match on name ignoring case; a match takes the incoming name, counters and value.
    if (slot && xt::StringUtil::equalsIgnoringCase(slot->name, in->name)) {
      takeReport(writable(c, slot), *in);
      return;
    }
  }
  reports.push_back(in);
}

// Makes the result of a container merge into [view] the model's view; an
// incoming container that is not yet marked as a view is copied, not marked.
void mergeIntoView(MergeContext& c, TextModel_& model,
                   const boost::shared_ptr<ParameterContainer_>& in) {
  // A one-entry list lets testParameterContainer decide between merging into the current view and
  // taking the incoming container.
  std::vector<boost::shared_ptr<ParameterContainer_>> list;
  if (model.view) list.push_back(model.view);
  testParameterContainer(c, in, list);
  // The first entry is the merged view, or the incoming container when the model had none; an
  // incoming container whose name differs from the view lands second and is dropped.
  boost::shared_ptr<ParameterContainer_> view = list.front();
  // Only an incoming container is copied here; a receiving one is passed on as it is.
  if (view->kind != "view") writable(c, view);
  model.setView(view);
}

// An empty slot takes the incoming element itself.
template <class T, class Merge>
void mergeInto(MergeContext& c, boost::shared_ptr<T>& own, const boost::shared_ptr<T>& in,
               Merge merge) {
  if (!in) return;
  if (!own) {
    // The incoming element is shared, not copied, and is still listed as incoming, so later writes
    // copy it first.
    own = in;
  } else {
    merge(c, writable(c, own), *in);
  }
}

void mergeIndex(MergeContext&, Index_& own, const Index_& in) { takeIndex(own, in); }

void mergeModel(MergeContext& c, TextModel_& own, const TextModel_& in) {
  own.role = in.role;
  own.nbTermsSeen = in.nbTermsSeen;
  own.nbTermsOccTotal = in.nbTermsOccTotal;
  own.bOntologyLinksAvailable = in.bOntologyLinksAvailable;
  // Copied before merging because `own` may be `in` itself.
  const auto incomingGroups = in.lexGroups;
  const auto incomingView = in.view;
  const auto incomingIndex = in.index;
  // Model lex groups are matched as they are; nothing renumbers them first.
  for (const auto& group : incomingGroups) testLexGroup(c, group, own.lexGroups);
  if (incomingView) mergeIntoView(c, own, incomingView);
  mergeInto(c, own.index, incomingIndex, mergeIndex);
}

void mergeScore(MergeContext& c, TextScore_& own, const TextScore_& in) {
  const auto incomingGroups = in.lexGroups;
  const auto incomingIndex = in.index;
  for (const auto& group : incomingGroups) testLexGroup(c, group, own.lexGroups);
  mergeInto(c, own.index, incomingIndex, mergeIndex);
}

void mergeService(MergeContext& c, TextService_& own, const TextService_& in) {
  own.name = in.name;
  const TextService_ incoming(in);  // `own` may be `in` itself
  // Type containers go first so typeIdMap holds every id change before the groups below are
  // renumbered.
  for (const auto& container : incoming.typeContainers) {
    testTypeContainer(c, container, own.typeContainers);
  }
  // Receiving lex groups are renumbered before matching, so their typeId compares against incoming
  // ids.
  for (const auto& group : own.lexGroups) {
    if (group) renumberLexGroup(c, *group);
  }
  for (const auto& group : incoming.lexGroups) testLexGroup(c, group, own.lexGroups);
  // Same for def groups; matchDefGroup also renumbers, but each group is renumbered only once.
  for (const auto& group : own.defGroups) {
    if (group) renumberDefGroup(c, *group);
  }
  for (const auto& group : incoming.defGroups) testDefGroup(c, group, own.defGroups);
  for (const auto& container : incoming.parameterContainers) {
    testParameterContainer(c, container, own.parameterContainers);
  }
  for (const auto& report : incoming.reports) testReport(c, report, own.reports);
}

// Routes one element to its place in the document by its type field; scope picks the target only
// for lex groups, parameter containers and type containers, and other types are ignored.
void mergeObject(MergeContext& c, VORNML& document, const boost::shared_ptr<Object_>& object,
                 ObjectType scope) {
  if (!object) return;
  switch (object->type) {
    case OBJECT_TEXT_MODEL: {
      // A cast that fails yields null, which mergeInto ignores.
      mergeInto(c, document.textModel, boost::dynamic_pointer_cast<TextModel_>(object), mergeModel);
      return;
    }
    case OBJECT_TEXT_SCORE: {
      mergeInto(c, document.textScore, boost::dynamic_pointer_cast<TextScore_>(object), mergeScore);
      return;
    }
    case OBJECT_TEXT_SERVICE: {
      auto service = boost::dynamic_pointer_cast<TextService_>(object);
      if (!service) return;
      for (auto& slot : document.textServices) {
        // Services match on exact, case-sensitive name, unlike the other elements.
        if (slot && slot->name == service->name) {
          mergeService(c, writable(c, slot), *service);
          return;
        }
      }
      document.textServices.push_back(service);
      return;
    }
    case OBJECT_LEXGROUP: {
      auto group = boost::dynamic_pointer_cast<lexGroup_>(object);
      if (!group) return;
      // A service-scoped lex group is tested against every service; score and model scopes apply
      // only when that part exists, and any other scope drops the group.
      if (scope == OBJECT_TEXT_SERVICE) {
        for (auto& slot : document.textServices) {
          if (slot) testLexGroup(c, group, writable(c, slot).lexGroups);
        }
      } else if (scope == OBJECT_TEXT_SCORE && document.textScore) {
        testLexGroup(c, group, writable(c, document.textScore).lexGroups);
      } else if (scope == OBJECT_TEXT_MODEL && document.textModel) {
        testLexGroup(c, group, writable(c, document.textModel).lexGroups);
      }
      return;
    }
    // Reports go into every service, whatever the scope.
    case OBJECT_REPORT: {
      auto report = boost::dynamic_pointer_cast<Report_>(object);
      if (!report) return;
      for (auto& slot : document.textServices) {
        if (slot) testReport(c, report, writable(c, slot).reports);
      }
      return;
    }
    // Def groups go into every service, whatever the scope.
    case OBJECT_DEFGROUP: {
      auto group = boost::dynamic_pointer_cast<defGroup_>(object);
      if (!group) return;
      for (auto& slot : document.textServices) {
        if (slot) testDefGroup(c, group, writable(c, slot).defGroups);
      }
      return;
    }
    case OBJECT_PARAMETER_CONTAINER: {
      auto container = boost::dynamic_pointer_cast<ParameterContainer_>(object);
      if (!container) return;
      // Service scope merges into every service; model scope merges into the model's view; any
      // other scope drops the container.
      if (scope == OBJECT_TEXT_SERVICE) {
        for (auto& slot : document.textServices) {
          if (slot) testParameterContainer(c, container, writable(c, slot).parameterContainers);
        }
      } else if (scope == OBJECT_TEXT_MODEL && document.textModel) {
        mergeIntoView(c, writable(c, document.textModel), container);
      }
      return;
    }
    case OBJECT_TYPE_CONTAINER: {
      auto container = boost::dynamic_pointer_cast<TypeContainer_>(object);
      if (!container) return;
      // Any scope other than service merges into the document's own type containers.
      if (scope == OBJECT_TEXT_SERVICE) {
        for (auto& slot : document.textServices) {
          if (slot) testTypeContainer(c, container, writable(c, slot).typeContainers);
        }
      } else {
        testTypeContainer(c, container, document.typeContainers);
      }
      return;
    }
    default:
      return;
  }
}

bool isKeptSettingsContainer(const std::string& name) {
  // The listed names are compared ignoring case.
  for (const std::string* keptName : VORNMLDef::_SETTINGS_CONTAINER_NAMES) {
    if (xt::StringUtil::equalsIgnoringCase(name, *keptName)) return true;
  }
  return false;
}

// The root attributes a merge passes on; referenceTime, encoding and
// sslEnabled belong to the receiving document.
struct RootAttribute {
  const char* name;
  // Copies this one attribute from the incoming document into the receiving one.
  void (*take)(VORNML& own, const VORNML& in);
};

// Entries are copied in table order, and only those the incoming document has marked as carried.
const RootAttribute kMergedRootAttributes[] = {
    {"applicationName", [](VORNML& o, const VORNML& i) { o.applicationName = i.applicationName; }},
    {"applicationVersion",
     [](VORNML& o, const VORNML& i) { o.applicationVersion = i.applicationVersion; }},
    {"copyright", [](VORNML& o, const VORNML& i) { o.copyright = i.copyright; }},
    {"createdBy", [](VORNML& o, const VORNML& i) { o.createdBy = i.createdBy; }},
    {"lang", [](VORNML& o, const VORNML& i) { o.lang = i.lang; }},
    {"locale", [](VORNML& o, const VORNML& i) { o.locale = i.locale; }},
    {"projectName", [](VORNML& o, const VORNML& i) { o.projectName = i.projectName; }},
    {"sessionId", [](VORNML& o, const VORNML& i) { o.sessionId = i.sessionId; }},
    {"debug", [](VORNML& o, const VORNML& i) { o.debug = i.debug; }},
    {"sessionHost", [](VORNML& o, const VORNML& i) { o.sessionHost = i.sessionHost; }},
    {"sessionPort", [](VORNML& o, const VORNML& i) { o.sessionPort = i.sessionPort; }},
    {"statusPort", [](VORNML& o, const VORNML& i) { o.statusPort = i.statusPort; }},
    {"sessionUser", [](VORNML& o, const VORNML& i) { o.sessionUser = i.sessionUser; }},
    {"sessionPassword", [](VORNML& o, const VORNML& i) { o.sessionPassword = i.sessionPassword; }},
    {"extracted", [](VORNML& o, const VORNML& i) { o.extracted = i.extracted; }},
};

}  // namespace

// ---------------------------------------------------------------- document

void VORNML::markRootAttribute(const std::string& name) { carriedRootAttributes.insert(name); }

bool VORNML::carriesRootAttribute(const std::string& name) const {
  // True only for names passed to markRootAttribute on this document.
  return carriedRootAttributes.count(name) != 0;
}

void VORNML::merge(VORNML& other, bool forced) {
  // The document's own typeIdMap is used and never cleared here, so its entries build up across
  // merges.
  MergeContext c(typeIdMap);
  // Collected before any change, so writable() recognises every incoming element however deep.
  collectDocument(c, other);
  // Taken before anything changes, so that merging a document into itself
  // reads the incoming side as it was.
  const boost::shared_ptr<Object_> incomingModel = other.textModel;
  const boost::shared_ptr<Object_> incomingScore = other.textScore;
  const auto incomingTypeContainers = other.typeContainers;
  const auto incomingServices = other.textServices;

  // Merging a document into itself would only copy each attribute onto itself.
  if (this != &other) {
    for (const RootAttribute& attribute : kMergedRootAttributes) {
      if (!other.carriesRootAttribute(attribute.name)) continue;
      attribute.take(*this, other);
      markRootAttribute(attribute.name);
    }
  }

  // Scope 0 is never the service scope, so a document type container below goes to the document
  // list; model, score and service are placed regardless of scope.
  mergeObject(c, *this, incomingModel, static_cast<ObjectType>(0));
  mergeObject(c, *this, incomingScore, static_cast<ObjectType>(0));
  // Forced: the incoming type containers replace the document's instead of merging with them.
  if (forced) typeContainers.clear();
  for (const auto& container : incomingTypeContainers) {
    mergeObject(c, *this, container, static_cast<ObjectType>(0));
  }
  // Forced: the extractor service is emptied after the type containers and before the incoming
  // services, so those refill it.
  if (forced) {
    for (auto& slot : textServices) {
      if (!slot || !xt::StringUtil::equalsIgnoringCase(
                       slot->name, VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR)) {
        continue;
      }
      TextService_& service = writable(c, slot);
      service.defGroups.clear();
      service.lexGroups.clear();
      service.reports.clear();
      service.typeContainers.clear();
      for (auto& container : service.parameterContainers) {
        // Settings containers named in VORNMLDef keep their parameters; other containers stay in
        // the list but lose their parameters.
        if (!container || container->parameters.empty()) continue;
        if (!isKeptSettingsContainer(container->name)) writable(c, container).parameters.clear();
      }
    }
  }
  for (const auto& service : incomingServices) {
    mergeObject(c, *this, service, static_cast<ObjectType>(0));
  }
  dropIndexes();
}

// Merges a single element placed by scope; a null object leaves the document unchanged.
void VORNML::merge(boost::shared_ptr<Object_>& object, ObjectType scope) {
  if (!object) return;
  MergeContext c(typeIdMap);
  // Only the element and its children count as incoming.
  collectObject(c, object.get());
  const boost::shared_ptr<Object_> incoming = object;
  mergeObject(c, *this, incoming, scope);
  dropIndexes();
}

// ---------------------------------------------------------------- elements

void TextModel_::merge(boost::shared_ptr<TextModel_> incoming) {
  if (!incoming) return;
  // mergeModel never records type ids, so a local map that is discarded afterwards is enough.
  std::map<int, int> unused;
  MergeContext c(unused);
  collectModel(c, incoming.get());
  mergeModel(c, *this, *incoming);
}

void TextScore_::merge(boost::shared_ptr<TextScore_> incoming) {
  if (!incoming) return;
  std::map<int, int> unused;
  MergeContext c(unused);
  collectScore(c, incoming.get());
  mergeScore(c, *this, *incoming);
}

void TextService_::merge(boost::shared_ptr<TextService_> incoming, std::map<int, int>& typeIdMap) {
  if (!incoming) return;
  // The caller's map receives the id changes, so the caller can renumber elsewhere.
  MergeContext c(typeIdMap);
  collectService(c, incoming.get());
  mergeService(c, *this, *incoming);
}

void TypeContainer_::merge(boost::shared_ptr<TypeContainer_> incoming,
                           std::map<int, int>& typeIdMap) {
  if (!incoming) return;
  MergeContext c(typeIdMap);
  collectTypes(c, incoming.get());
  mergeTypeContainer(c, *this, *incoming);
}

void Type_::merge(boost::shared_ptr<Type_> incoming) {
  if (incoming) takeType(*this, *incoming);
}

void lexGroup_::merge(boost::shared_ptr<lexGroup_> incoming) {
  if (incoming) takeLexGroup(*this, *incoming);
}

void defGroup_::merge(boost::shared_ptr<defGroup_> incoming, std::map<int, int>& typeIdMap) {
  if (!incoming) return;
  MergeContext c(typeIdMap);
  collectDefGroup(c, incoming.get());
  // This group is paired with the incoming one directly, without the sameDefGroup check.
  takeDefGroupAttributes(*this, *incoming);
  std::vector<DefGroupMerge> pending{DefGroupMerge{this, incoming, false}};
  mergeDefGroups(c, pending);
}

void Def_::merge(boost::shared_ptr<Def_> incoming) {
  if (incoming) takeDef(*this, *incoming);
}

void ParameterContainer_::merge(boost::shared_ptr<ParameterContainer_> incoming) {
  if (!incoming) return;
  std::map<int, int> unused;
  MergeContext c(unused);
  collectContainer(c, incoming.get());
  mergeParameterContainer(c, *this, *incoming);
}

void Parameter_::merge(boost::shared_ptr<Parameter_> incoming) {
  if (incoming) takeParameter(*this, *incoming);
}

void Report_::merge(boost::shared_ptr<Report_> incoming) {
  if (incoming) takeReport(*this, *incoming);
}

void Index_::merge(boost::shared_ptr<Index_> incoming) {
  if (incoming) takeIndex(*this, *incoming);
}

void Term_::merge(boost::shared_ptr<Term_> incoming) {
  if (!incoming) return;
  occ = incoming->occ;
  nbD = incoming->nbD;
  gOcc = incoming->gOcc;
  gNbD = incoming->gNbD;
  // `used` only ever turns on, as in takeType.
  if (incoming->used) used = true;
}

void TermVector_::merge(boost::shared_ptr<TermVector_> incoming) {
  // Only the `used` flag is merged; it never turns off.
  if (incoming && incoming->used) used = true;
}

// ---------------------------------------------------------------- merge tests

void VORNMLUtil::testTypeContainerMerge(boost::shared_ptr<TypeContainer_> container,
                                        std::vector<boost::shared_ptr<TypeContainer_>>& containers,
                                        std::map<int, int>& typeIdMap) {
  if (!container) return;
  // The context covers only this container and its types, so copies are made only when one of
  // those would change.
  MergeContext c(typeIdMap);
  collectTypes(c, container.get());
  testTypeContainer(c, container, containers);
}

void VORNMLUtil::testLexGroupMerge(boost::shared_ptr<lexGroup_> group,
                                   std::vector<boost::shared_ptr<lexGroup_>>& groups) {
  if (!group) return;
  std::map<int, int> unused;
  MergeContext c(unused);
  // Lex groups have no collected children, so noting the group alone covers it.
  note(c, group.get());
  testLexGroup(c, group, groups);
}

void VORNMLUtil::testDefGroupMerge(boost::shared_ptr<defGroup_> group,
                                   std::vector<boost::shared_ptr<defGroup_>>& groups,
                                   std::map<int, int>& typeIdMap) {
  if (!group) return;
  MergeContext c(typeIdMap);
  collectDefGroup(c, group.get());
  testDefGroup(c, group, groups);
}

void VORNMLUtil::testParameterContainerMerge(
    boost::shared_ptr<ParameterContainer_> container,
    std::vector<boost::shared_ptr<ParameterContainer_>>& containers) {
  if (!container) return;
  std::map<int, int> unused;
  MergeContext c(unused);
  collectContainer(c, container.get());
  testParameterContainer(c, container, containers);
}

void VORNMLUtil::testReportMerge(boost::shared_ptr<Report_> report,
                                 std::vector<boost::shared_ptr<Report_>>& reports) {
  if (!report) return;
  std::map<int, int> unused;
  MergeContext c(unused);
  note(c, report.get());
  testReport(c, report, reports);
}

}  // namespace PEMB

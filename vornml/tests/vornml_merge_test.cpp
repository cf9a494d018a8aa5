// Document merge: root attributes, matching rules of every element kind,
// type-id renumbering, the forced mode, object merges by scope, and that the
// incoming document comes out unchanged.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <map>
#include <string>
#include <vector>

#include "common/CException.h"
#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/src/VORNMLUtil.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using namespace PEMB;
using namespace vornml_test;

// Gives the tests below one suite name over pemb_test::ZefoFixture and adds no members of its own.
class MergeTest : public pemb_test::ZefoFixture {};

// Builds a type container from a role, a type list moved in and a userDefined flag; the flag
// defaults to false, and container matching compares it along with the role.
boost::shared_ptr<TypeContainer_> types(const std::string& role,
                                        std::vector<boost::shared_ptr<Type_>> list,
                                        bool userDefined = false) {
  auto c = boost::make_shared<TypeContainer_>();
  c->role = role;
  c->userDefined = userDefined;
  c->types = std::move(list);
  return c;
}

// Builds a lexicon group from name, role, type id and elements, leaving lang and elem at their
// defaults so later cases can change exactly one matching attribute.
boost::shared_ptr<lexGroup_> group(const std::string& name, const std::string& role, int typeId,
                                   std::vector<boost::shared_ptr<RefObject_>> elements = {}) {
  auto g = boost::make_shared<lexGroup_>();
  g->name = name;
  g->role = role;
  g->typeId = typeId;
  g->elements = std::move(elements);
  return g;
}

// Builds a definition holding exactly one value, so a merged result can be checked by comparing
// against a one-element vector.
boost::shared_ptr<Def_> def(const std::string& name, const std::string& value) {
  auto d = boost::make_shared<Def_>();
  d->name = name;
  d->values.push_back(value);
  return d;
}

// Every group built here gets the role "RULES", so two such groups differ only in name, type-id
// set and defs; the type-id set is what decides whether they match.
boost::shared_ptr<defGroup_> defGroup(const std::string& name, std::vector<int> typeIds,
                                      std::vector<boost::shared_ptr<Def_>> defs = {}) {
  auto g = boost::make_shared<defGroup_>();
  g->name = name;
  g->role = "RULES";
  g->typeIds = std::move(typeIds);
  g->defs = std::move(defs);
  return g;
}

// Builds a report from a name and an integer value; report matching is checked through the name
// and value fields.
boost::shared_ptr<Report_> report(const std::string& name, int value) {
  auto r = boost::make_shared<Report_>();
  r->name = name;
  r->value = value;
  return r;
}

// Serialises the whole document, so comparing the string before and after a merge catches a change
// in any element or attribute.
std::string xml(VORNML& doc) {
  std::string text;
  doc.writeToString(text);
  return text;
}

// ---------------------------------------------------------------- root attributes

TEST_F(MergeTest, NewDocumentLeavesRootAttributesAlone) {
  // The receiving document gets non-default root attributes so that any overwrite by the merge
  // would show.
  VORNML model;
  model.lang = LANG_GERMAN;
  model.locale = LANG_GERMAN;
  model.applicationName = "Modeller";
  model.sessionPort = 4000;
  model.statusPort = 4001;
  model.sessionUser = "ana";
  model.debug = true;
  VORNML settings;
  // The incoming document marks no root attribute as carried; only its text service should reach
  // the receiving side.
  settings.addTextService("EXTRACTOR");
  model.merge(settings, false);
  EXPECT_EQ(model.lang, LANG_GERMAN);
  EXPECT_EQ(model.locale, LANG_GERMAN);
  EXPECT_EQ(model.applicationName, "Modeller");
  EXPECT_EQ(model.sessionPort, 4000);
  EXPECT_EQ(model.statusPort, 4001);
  EXPECT_EQ(model.sessionUser, "ana");
  EXPECT_TRUE(model.debug);
  // The one incoming service arrives as a new service, while every root field checked above keeps
  // its own value.
  EXPECT_EQ(model.textServices.size(), 1u);
}

TEST_F(MergeTest, CarriedRootAttributesAreTakenAndPassedOn) {
  VORNML model;
  // referenceTime, encoding and sslEnabled are given values that differ from the incoming ones, so
  // the expectations show which marked attributes are really taken.
  model.referenceTime = "2020";
  model.encoding = "windows-1250";
  model.sslEnabled = true;
  model.projectName = "kept";

  VORNML incoming;
  incoming.lang = LANG_FRENCH;
  incoming.sessionPort = -1;
  incoming.extracted = true;
  incoming.referenceTime = "1999";
  incoming.sslEnabled = false;
  incoming.projectName = "not carried";
  // Only these five names are marked; projectName is set on the incoming document but stays
  // unmarked and so is not taken.
  for (const char* name : {"lang", "sessionPort", "extracted", "referenceTime", "sslEnabled"}) {
    incoming.markRootAttribute(name);
  }
  // Set after the incoming values so that the incoming -1 visibly replaces a real port.
  model.sessionPort = 80;
  model.merge(incoming, false);
  EXPECT_EQ(model.lang, LANG_FRENCH);
  EXPECT_EQ(model.locale, LANG_ENGLISH);  // "locale" not carried
  EXPECT_EQ(model.sessionPort, -1);       // carried, so taken even at its default
  EXPECT_TRUE(model.extracted);
  EXPECT_EQ(model.projectName, "kept");
  EXPECT_EQ(model.referenceTime, "2020");  // the receiving document's own
  EXPECT_EQ(model.encoding, "windows-1250");
  // sslEnabled was marked as well, yet the receiving true survives, just as referenceTime keeps
  // "2020" above.
  EXPECT_TRUE(model.sslEnabled);

  // What a merge took, the merged document carries into the next merge.
  EXPECT_TRUE(model.carriesRootAttribute("lang"));
  // Only attributes that were actually taken become carried, so referenceTime, though marked on
  // the incoming side, is not passed on.
  EXPECT_FALSE(model.carriesRootAttribute("referenceTime"));
  // A fresh document receives lang and extracted from the merged one, but not projectName, which
  // the merged document never carried.
  VORNML next;
  next.merge(model, false);
  EXPECT_EQ(next.lang, LANG_FRENCH);
  EXPECT_TRUE(next.extracted);
  EXPECT_EQ(next.projectName, "");

  // The copy constructor keeps the carried set, so the copy would pass sessionPort on in a later
  // merge.
  VORNML copy(model);
  EXPECT_TRUE(copy.carriesRootAttribute("sessionPort"));
}

// ---------------------------------------------------------------- matching

TEST_F(MergeTest, ServiceNamesKeepCaseContainerNamesDoNot) {
  VORNML model;
  // The returned pointer is kept so the test can check that the receiving service object survives
  // the merge.
  auto extractor = model.addTextService("EXTRACTOR");
  extractor->addParameter("DocumentSettings")->addParameter("Language", "en");
  // Index 0 is the DocumentSettings container created on the line above; Encoding is a second
  // parameter that the incoming container lacks.
  extractor->parameterContainers[0]->addParameter("Encoding", "utf-8");

  VORNML incoming;
  // "Extractor" differs from "EXTRACTOR" only in case and still becomes its own service, because
  // service names are compared with case.
  incoming.addTextService("Extractor");
  incoming.addTextService("EXTRACTOR")
      ->addParameter("documentsettings")
      ->addParameter("LANGUAGE", "fr");
  // The incoming "EXTRACTOR" matches; "documentsettings" matches "DocumentSettings" and "LANGUAGE"
  // matches "Language" case-insensitively, and each takes the incoming spelling.
  model.merge(incoming, false);
  ASSERT_EQ(model.textServices.size(), 2u);
  EXPECT_EQ(model.textServices[0], extractor);
  EXPECT_EQ(model.textServices[1]->name, "Extractor");
  ASSERT_EQ(extractor->parameterContainers.size(), 1u);
  const auto& settings = extractor->parameterContainers[0];
  EXPECT_EQ(settings->name, "documentsettings");
  // LANGUAGE replaces Language at position 0, and Encoding, which the incoming container lacks,
  // stays after it.
  ASSERT_EQ(settings->parameters.size(), 2u);
  EXPECT_EQ(settings->parameters[0]->name, "LANGUAGE");
  EXPECT_EQ(settings->parameters[0]->values, std::vector<std::string>{"fr"});
  EXPECT_EQ(settings->parameters[1]->name, "Encoding");
}

// In forced mode the lists of every service named EXTRACTOR in any case are cleared, while
// parameter containers are merged and only emptied where the incoming service has no match.
TEST_F(MergeTest, ForcedReplacesExtractorListsButKeepsSettings) {
  VORNML model;
  auto extractor = model.addTextService("EXTRACTOR");
  extractor->addParameter("ExtractionSettings")->addParameter("Depth", 2);
  extractor->parameterContainers[0]->addParameter("Mode", "slow");
  extractor->addParameter("languageIdentifierIni")->addParameter("Threshold", 5);
  extractor->lexGroups.push_back(group("abbreviations", "ABBREVIATION", -1, {term(1, "etc")}));
  extractor->defGroups.push_back(defGroup("old", {1}));
  extractor->reports.push_back(report("old", 1));
  extractor->typeContainers.push_back(types("OLD", {type(1, "Old")}));
  auto other = model.addTextService("GROUPING");
  other->addParameter("Misc")->addParameter("x", 1);
  other->reports.push_back(report("kept", 1));
  auto lower = model.addTextService("Extractor");  // cleared too: case is ignored here
  lower->reports.push_back(report("old", 1));
  // A document-level container, used to check that forced mode replaces the document's own type
  // containers as a whole.
  model.typeContainers.push_back(types("DEFAULT", {type(5, "Default")}));

  VORNML incoming;
  incoming.addTextService("EXTRACTOR")
      ->addParameter("ExtractionSettings")
      ->addParameter("Mode", "fast");
  incoming.typeContainers.push_back(types("MODEL", {type(9, "Model")}));
  // Forced merge: the incoming EXTRACTOR carries only ExtractionSettings/Mode and one
  // document-level MODEL container.
  model.merge(incoming, true);

  EXPECT_TRUE(extractor->lexGroups.empty());
  EXPECT_TRUE(extractor->defGroups.empty());
  EXPECT_TRUE(extractor->reports.empty());
  EXPECT_TRUE(extractor->typeContainers.empty());
  ASSERT_EQ(extractor->parameterContainers.size(), 2u);
  const auto& extraction = extractor->parameterContainers[0]->parameters;
  ASSERT_EQ(extraction.size(), 2u);
  EXPECT_EQ(extraction[0]->name, "Depth");
  // Depth, which the incoming container lacks, stays at index 0; Mode keeps index 1 but now holds
  // the incoming "fast".
  EXPECT_EQ(extraction[1]->values, std::vector<std::string>{"fast"});
  // languageIdentifierIni has no incoming counterpart, so it is kept as a container but its
  // parameters are emptied.
  EXPECT_TRUE(extractor->parameterContainers[1]->parameters.empty());
  // GROUPING is not an extractor name, so its parameters and reports are left as they were.
  EXPECT_EQ(other->parameterContainers[0]->parameters.size(), 1u);
  EXPECT_EQ(other->reports.size(), 1u);
  EXPECT_TRUE(lower->reports.empty());
  ASSERT_EQ(model.typeContainers.size(), 1u);
  EXPECT_EQ(model.typeContainers[0]->role, "MODEL");
  // The incoming EXTRACTOR matched an existing service, so the service count stays at three.
  EXPECT_EQ(model.textServices.size(), 3u);
}

TEST_F(MergeTest, TypeContainersMatchOnRoleAndUserDefined) {
  VORNML model;
  model.typeContainers.push_back(types("NONLING", {type(1, "Date")}, false));
  VORNML incoming;
  // Same role apart from case, but userDefined is true against the receiving false, so this
  // container does not match.
  incoming.typeContainers.push_back(types("nonling", {type(2, "Amount")}, true));
  incoming.typeContainers.push_back(types("NonLing", {type(3, "Percent")}, false));
  model.merge(incoming, false);
  ASSERT_EQ(model.typeContainers.size(), 2u);
  // The unmatched container is appended as the very same pointer, not as a copy.
  EXPECT_EQ(model.typeContainers[1], incoming.typeContainers[0]);
  const auto& merged = model.typeContainers[0];
  // The matching container takes the incoming role spelling, and the unmatched type Percent is
  // appended to it by pointer.
  EXPECT_EQ(merged->role, "NonLing");
  ASSERT_EQ(merged->types.size(), 2u);
  EXPECT_EQ(merged->types[1], incoming.typeContainers[1]->types[0]);
}

// A receiving type matched by name ignoring case takes the incoming id, name and code; the
// old-to-new id is recorded and the service's groups are renumbered with it.
TEST_F(MergeTest, MatchedTypeTakesIncomingIdAndRenumbersTheService) {
  VORNML model;
  auto service = model.addTextService("EXTRACTOR");
  auto person = type(10003, "Person");
  person->used = true;
  person->xtr = false;
  service->typeContainers.push_back(types("BUILTIN", {person}));
  service->lexGroups.push_back(group("people", "TYPE_TERMS", 10003, {term(1, "ana")}));
  // Holds the type id that will change (10003) and an id with no type in this test (4).
  auto rules = defGroup("rules", {10003, 4});
  service->defGroups.push_back(rules);

  VORNML incoming;
  auto in = type(7, "person");
  in->code = "P";
  in->used = false;
  incoming.addTextService("EXTRACTOR")->typeContainers.push_back(types("BUILTIN", {in}));
  // "person" matches "Person" inside the BUILTIN container of the same-named service, so 10003 is
  // mapped to 7.
  model.merge(incoming, false);

  EXPECT_EQ(person->id, 7);
  EXPECT_EQ(person->name, "person");
  EXPECT_EQ(person->code, "P");
  // Incoming used is false, but a receiving true is never reset to false by a merge.
  EXPECT_TRUE(person->used);  // never cleared
  EXPECT_FALSE(person->xtr);  // stays
  EXPECT_EQ(model.typeIdMap, (std::map<int, int>{{10003, 7}}));
  EXPECT_EQ(service->lexGroups[0]->typeId, 7);
  // Trace: 10003 is in the map and becomes 7; 4 has no entry and stays, giving {7, 4}.
  EXPECT_EQ(rules->typeIds, (std::vector<int>{7, 4}));
}

// Swapped ids: each receiving list is renumbered once, incoming groups never.
TEST_F(MergeTest, SwappedTypeIdsRenumberOncePerMerge) {
  // The receiving service has A=1, B=2 and the incoming one has A=2, B=1, so a second pass over
  // the same list would undo the first.
  VORNML model;
  auto service = model.addTextService("EXTRACTOR");
  service->typeContainers.push_back(types("T", {type(1, "A"), type(2, "B")}));
  auto own = defGroup("own", {1});
  auto ownGroup = group("g", "TYPE_TERMS", 1, {term(1, "x")});
  service->defGroups.push_back(own);
  service->lexGroups.push_back(ownGroup);

  VORNML incoming;
  auto in = incoming.addTextService("EXTRACTOR");
  // Matching goes by name, so A maps 1→2 and B maps 2→1.
  in->typeContainers.push_back(types("T", {type(2, "A"), type(1, "B")}));
  auto first = defGroup("first", {1});
  auto second = defGroup("second", {2});
  in->defGroups.push_back(first);
  in->defGroups.push_back(second);
  model.merge(incoming, false);

  EXPECT_EQ(model.typeIdMap, (std::map<int, int>{{1, 2}, {2, 1}}));
  // Own {1} is renumbered once to {2}; a second pass through the map would turn it back into {1}.
  EXPECT_EQ(own->typeIds, std::vector<int>{2});
  EXPECT_EQ(ownGroup->typeId, 2);
  // Neither incoming group merges into the receiving one, so all three stand, with the first
  // incoming group right after the receiving group.
  ASSERT_EQ(service->defGroups.size(), 3u);
  EXPECT_EQ(service->defGroups[1], first);
  // Incoming groups already carry the new ids and are not passed through the map.
  EXPECT_EQ(first->typeIds, std::vector<int>{1});
  EXPECT_EQ(second->typeIds, std::vector<int>{2});
}

// A type id that is already a key keeps its recorded target even when the type takes a different
// new id.
TEST_F(MergeTest, TypeIdMapKeepsItsFirstMapping) {
  std::map<int, int> map{{1, 50}};
  std::vector<boost::shared_ptr<TypeContainer_>> containers{types("T", {type(1, "A")})};
  VORNMLUtil::testTypeContainerMerge(types("T", {type(60, "a")}), containers, map);
  EXPECT_EQ(map, (std::map<int, int>{{1, 50}}));
  // The type takes 60 from the incoming "a", yet the map still says 1→50.
  EXPECT_EQ(containers[0]->types[0]->id, 60);
}

TEST_F(MergeTest, LexGroupRules) {
  auto concept = boost::make_shared<Concept_>();
  // Each row gives the receiving elements, the incoming role and elements, and the expected group
  // count, receiving element count and naming after one merge.
  const struct {
    const char* label;
    std::vector<boost::shared_ptr<RefObject_>> own;
    const char* incomingRole;
    std::vector<boost::shared_ptr<RefObject_>> incoming;
    size_t groups;         // afterwards
    size_t firstElements;  // of the receiving group afterwards
    bool takesIncoming;    // the receiving group bears the incoming name
  } cases[] = {
      {"synonyms accumulate", {term(1, "a")}, "SYNONYM_TERMS", {term(2, "b")}, 2, 1, false},
      {"empty incoming empties", {term(1, "a")}, "TYPE_TERMS", {}, 1, 0, false},
      {"fills an empty group", {}, "type_terms", {term(2, "b")}, 1, 1, true},
      {"same kind merges", {term(1, "a")}, "TYPE_TERMS", {term(2, "b"), term(3, "c")}, 1, 2, true},
      {"other kind is dropped", {concept}, "TYPE_TERMS", {term(2, "b")}, 1, 1, false},
  };
  for (const auto& c : cases) {
    // The receiving group is SYNONYM_TERMS only in the synonym row and TYPE_TERMS in every other
    // row; its name "Terms" differs from the incoming "TERMS" only in case.
    auto own = group(
        "Terms", c.incomingRole == std::string("SYNONYM_TERMS") ? "SYNONYM_TERMS" : "TYPE_TERMS", 5,
        c.own);
    std::vector<boost::shared_ptr<lexGroup_>> groups{own};
    auto incoming = group("TERMS", c.incomingRole, 5, c.incoming);
    // Row traces: synonyms append the incoming group; an empty incoming group empties the
    // receiving one; a same-kind group replaces a with b and c; a group holding a Concept_ keeps
    // its one element and drops the incoming group.
    VORNMLUtil::testLexGroupMerge(incoming, groups);
    EXPECT_EQ(groups.size(), c.groups) << c.label;
    EXPECT_EQ(own->elements.size(), c.firstElements) << c.label;
    // Only the rows where the incoming elements were taken over also take the incoming name.
    EXPECT_EQ(own->name == "TERMS", c.takesIncoming) << c.label;
  }
}

TEST_F(MergeTest, LexGroupAttributesMustAllMatch) {
  const struct {
    const char* label;
    // A plain function pointer; the lambdas below capture nothing and so convert to it.
    void (*change)(lexGroup_&);
  } cases[] = {
      {"type", [](lexGroup_& g) { g.typeId = 6; }},
      {"language", [](lexGroup_& g) { g.lang = LANG_FRENCH; }},
      {"element kind", [](lexGroup_& g) { g.elem = OBJECT_CONCEPT; }},
      {"name", [](lexGroup_& g) { g.name = "Other"; }},
  };
  for (const auto& c : cases) {
    auto own = group("Terms", "TYPE_TERMS", 5, {term(1, "a")});
    std::vector<boost::shared_ptr<lexGroup_>> groups{own};
    auto incoming = group("Terms", "TYPE_TERMS", 5, {term(2, "b")});
    // Exactly one attribute differs per row; each difference alone is enough to prevent a match,
    // whereas a name differing only in case still matches.
    c.change(*incoming);
    VORNMLUtil::testLexGroupMerge(incoming, groups);
    ASSERT_EQ(groups.size(), 2u) << c.label;
    // The unmatched incoming group is appended as the same pointer.
    EXPECT_EQ(groups[1], incoming) << c.label;
  }
}

TEST_F(MergeTest, DefGroupsMatchOnTheirTypeSet) {
  const struct {
    std::vector<int> own;
    bool same;
  } cases[] = {
      {{2, 1}, true},
      {{1, 2, 3}, false},
      {{1, 3}, false},
  };
  for (const auto& c : cases) {
    auto own = defGroup("Rules", c.own, {def("P", "p"), def("Q", "q")});
    std::vector<boost::shared_ptr<defGroup_>> groups{own};
    std::map<int, int> map;
    auto incoming = defGroup("rules", {1, 2}, {def("R", "r")});
    VORNMLUtil::testDefGroupMerge(incoming, groups, map);
    EXPECT_EQ(groups.size(), c.same ? 1u : 2u);
    if (!c.same) continue;
    // On a match the receiving group takes the incoming name, type-id order and defs, so P and Q
    // are replaced by R, held by the same pointer.
    EXPECT_EQ(own->name, "rules");
    EXPECT_EQ(own->typeIds, (std::vector<int>{1, 2}));
    ASSERT_EQ(own->defs.size(), 1u);
    EXPECT_EQ(own->defs[0], incoming->defs[0]);
  }
  // Two groups with empty type sets and the same name still count as a match, so no second group
  // is added.
  std::vector<boost::shared_ptr<defGroup_>> groups{defGroup("Rules", {})};
  std::map<int, int> map;
  VORNMLUtil::testDefGroupMerge(defGroup("Rules", {}), groups, map);
  EXPECT_EQ(groups.size(), 1u);
}

TEST_F(MergeTest, DefsOfOneNameCollapseWithoutTouchingTheIncomingDef) {
  auto own = defGroup("Rules", {1}, {def("P", "p")});
  auto upper = def("X", "first");
  // "x" differs from "X" only in case, so both fall under one name and the later one wins.
  auto lower = def("x", "second");
  auto incoming = defGroup("Rules", {1}, {upper, lower});
  std::map<int, int> map;
  // The receiving P has no counterpart and is dropped, leaving a single def.
  own->merge(incoming, map);
  ASSERT_EQ(own->defs.size(), 1u);
  EXPECT_EQ(own->defs[0]->name, "x");
  EXPECT_EQ(own->defs[0]->values, std::vector<std::string>{"second"});
  // upper keeps "X" and "first", so the merged def is not upper itself, and the incoming list
  // keeps both entries.
  EXPECT_EQ(upper->name, "X");
  EXPECT_EQ(upper->values, std::vector<std::string>{"first"});
  EXPECT_EQ(incoming->defs.size(), 2u);
}

TEST_F(MergeTest, SubGroupsMergeThroughTheMap) {
  auto ownSub = defGroup("sub", {1}, {def("A", "a")});
  auto own = defGroup("Rules", {3});
  own->subGroups.push_back(ownSub);
  auto inSub = defGroup("SUB", {9}, {def("B", "b")});
  auto incoming = defGroup("Rules", {3});
  incoming->subGroups.push_back(inSub);
  // The receiving sub-group's {1}, read through this map as {9}, meets the incoming {9}.
  std::map<int, int> map{{1, 9}};
  own->merge(incoming, map);
  ASSERT_EQ(own->subGroups.size(), 1u);
  // The matched sub-group takes the incoming spelling and the incoming def pointer.
  EXPECT_EQ(ownSub->name, "SUB");
  EXPECT_EQ(ownSub->defs[0], inSub->defs[0]);
}

TEST_F(MergeTest, ReportsAndIndexes) {
  std::vector<boost::shared_ptr<Report_>> reports{report("Timing", 1)};
  // "timing" matches "Timing" ignoring case and replaces both name and value; "memory" matches
  // nothing and is appended.
  VORNMLUtil::testReportMerge(report("timing", 7), reports);
  VORNMLUtil::testReportMerge(report("memory", 8), reports);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0]->name, "timing");
  EXPECT_EQ(reports[0]->value, 7);

  VORNML model;
  model.textScore = boost::make_shared<TextScore_>();
  auto index = boost::make_shared<Index_>();
  index->files.push_back(boost::make_shared<File_>());
  // The receiving index has a file and writeChildren=false, neither of which the incoming index
  // sets.
  index->writeChildren = false;
  model.textScore->index = index;
  VORNML incoming;
  incoming.textScore = boost::make_shared<TextScore_>();
  incoming.textScore->index = boost::make_shared<Index_>();
  incoming.textScore->index->nbDocsTotal = 12;
  incoming.textScore->index->role = "SCORE";
  model.merge(incoming, false);
  // The receiving index object is kept and updated in place: it takes the counts and role while
  // keeping its files and writeChildren.
  EXPECT_EQ(model.textScore->index, index);
  EXPECT_EQ(index->nbDocsTotal, 12);
  EXPECT_EQ(index->role, "SCORE");
  EXPECT_EQ(index->files.size(), 1u);
  EXPECT_FALSE(index->writeChildren);
}

TEST_F(MergeTest, TextModelAndItsView) {
  VORNML model;
  model.textModel = boost::make_shared<TextModel_>();
  VORNML incoming;
  incoming.textModel = boost::make_shared<TextModel_>();
  incoming.textModel->role = TEXTMODEL_FULL;
  incoming.textModel->nbTermsSeen = 40;
  incoming.textModel->view = boost::make_shared<ParameterContainer_>("Shown");
  incoming.textModel->view->kind = "view";
  incoming.textModel->index = boost::make_shared<Index_>();
  model.merge(incoming, false);
  EXPECT_EQ(model.textModel->role, TEXTMODEL_FULL);
  EXPECT_EQ(model.textModel->nbTermsSeen, 40);
  // The receiving model had no view or index, so it takes the incoming objects by pointer.
  EXPECT_EQ(model.textModel->view, incoming.textModel->view);
  EXPECT_EQ(model.textModel->index, incoming.textModel->index);

  // An own view of another name stays.
  VORNML other;
  other.textModel = boost::make_shared<TextModel_>();
  other.textModel->view = boost::make_shared<ParameterContainer_>("Hidden");
  other.textModel->view->kind = "view";
  // Now "Shown", taken from the first merge.
  auto own = model.textModel->view;
  model.merge(other, false);
  // "Hidden" does not match "Shown", so the receiving view is kept and not replaced.
  EXPECT_EQ(model.textModel->view, own);
}

TEST_F(MergeTest, DocumentWithoutModelTakesTheIncomingOne) {
  VORNML model;
  VORNML incoming;
  incoming.textModel = boost::make_shared<TextModel_>();
  model.merge(incoming, false);
  // With no model of its own, the receiving document takes the incoming model by pointer.
  EXPECT_EQ(model.textModel, incoming.textModel);
}

// ---------------------------------------------------------------- object merges

TEST_F(MergeTest, ObjectsWithoutARuleChangeNothing) {
  VORNML model;
  model.textModel = boost::make_shared<TextModel_>();
  model.addTextService("EXTRACTOR");
  // Snapshot of the whole document, to check that none of the object merges below changes
  // anything.
  const std::string before = xml(model);
  std::vector<boost::shared_ptr<Object_>> objects{term(1, "a"), boost::make_shared<Category_>(),
                                                  boost::make_shared<Parameter_>("p", "v"),
                                                  boost::shared_ptr<Object_>()};
  for (auto& object : objects) model.merge(object, kAll);
  boost::shared_ptr<Object_> lexicon = group("g", "TYPE_TERMS", 1);
  // A lexicon group given the kAll scope also leaves this document unchanged.
  model.merge(lexicon, kAll);
  EXPECT_EQ(xml(model), before);
}

TEST_F(MergeTest, ObjectsGoWhereTheScopeSays) {
  VORNML model;
  model.textModel = boost::make_shared<TextModel_>();
  model.textScore = boost::make_shared<TextScore_>();
  auto a = model.addTextService("A");
  auto b = model.addTextService("B");

  boost::shared_ptr<Object_> lexicon = group("g", "TYPE_TERMS", 1);
  // With the text-service scope the group goes into both services, A and B.
  model.merge(lexicon, OBJECT_TEXT_SERVICE);
  ASSERT_EQ(a->lexGroups.size(), 1u);
  EXPECT_EQ(b->lexGroups[0], lexicon);  // the same object in every service
  model.merge(lexicon, OBJECT_TEXT_SCORE);
  EXPECT_EQ(model.textScore->lexGroups.size(), 1u);

  boost::shared_ptr<Object_> rules = defGroup("r", {1});
  // kAll puts a definition group into every text service.
  model.merge(rules, kAll);
  EXPECT_EQ(a->defGroups.size(), 1u);
  EXPECT_EQ(b->defGroups.size(), 1u);

  boost::shared_ptr<Object_> containerTypes = types("T", {type(1, "A")});
  model.merge(containerTypes, kAll);
  EXPECT_EQ(model.typeContainers.size(), 1u);
  // A type container lands only in the document's own list, never in a service.
  EXPECT_TRUE(a->typeContainers.empty());

  // A plain container becomes the view as a copy marked as one; the
  // incoming container stays a "parameters" element.
  auto settings = boost::make_shared<ParameterContainer_>("Settings");
  settings->addParameter("p", "v");
  boost::shared_ptr<Object_> container = settings;
  model.merge(container, OBJECT_TEXT_MODEL);
  ASSERT_TRUE(model.textModel->view);
  EXPECT_EQ(model.textModel->view->kind, "view");
  EXPECT_EQ(model.textModel->view->name, "Settings");
  // The elements are pointers, so equality here means the view copy holds the same parameter
  // objects as settings.
  EXPECT_EQ(model.textModel->view->parameters, settings->parameters);
  EXPECT_EQ(settings->kind, "");
}

// ---------------------------------------------------------------- incoming side

// Duplicates inside the incoming document make later incoming elements merge
// into earlier ones the receiving document just took over.
TEST_F(MergeTest, IncomingDocumentComesOutUnchanged) {
  VORNML model;
  auto service = model.addTextService("EXTRACTOR");
  service->typeContainers.push_back(types("T", {type(1, "A"), type(2, "B")}));
  model.textModel = boost::make_shared<TextModel_>();
  model.textModel->view = boost::make_shared<ParameterContainer_>("V");
  model.textModel->view->kind = "view";
  model.textModel->view->addParameter("p", "old");

  VORNML incoming;
  // The second round repeats the first with type ids shifted by 10, NEW's type at 31 and no KEEP
  // container, so it merges into what the first round brought in.
  for (int round = 0; round < 2; ++round) {
    auto in = incoming.addTextService("EXTRACTOR");
    in->typeContainers.push_back(
        types("t", {type(2 + round * 10, "A"), type(1 + round * 10, "B")}));
    in->typeContainers.push_back(types("NEW", {type(30 + round, "C")}));
    if (round == 0) in->typeContainers.push_back(types("KEEP", {type(40, "D")}));
    in->lexGroups.push_back(group("g", "TYPE_TERMS", 1, {term(round + 1, "x")}));
    // An empty group matching the one above; by the lexicon rules it empties that group once both
    // are merged.
    in->lexGroups.push_back(group("g", "TYPE_TERMS", 1));
    in->defGroups.push_back(defGroup("d", {1, 2}, {def("X", "1"), def("x", "2")}));
    in->defGroups.push_back(defGroup("d", {2, 1}, {def("Y", "3")}));
    in->addParameter("C")->addParameter("p", round);
    // "c"/"P" duplicate "C"/"p" apart from case and so merge into them.
    in->addParameter("c")->addParameter("P", "again");
    in->reports.push_back(report("r", round));
    in->reports.push_back(report("R", 9));
  }
  incoming.textModel = boost::make_shared<TextModel_>();
  // The name "v" differs from the receiving "V" only in case, so this view matches and replaces
  // the value.
  incoming.textModel->view = boost::make_shared<ParameterContainer_>("v");
  incoming.textModel->view->addParameter("p", "new");
  incoming.markRootAttribute("lang");
  incoming.lang = LANG_FRENCH;

  const std::string before = xml(incoming);
  // Copied by value before the merge, so any renumbering of the incoming group would show in the
  // comparison.
  const std::vector<int> firstTypeIds = incoming.textServices[0]->defGroups[0]->typeIds;
  model.merge(incoming, false);
  EXPECT_EQ(xml(incoming), before);
  EXPECT_EQ(incoming.textServices[0]->defGroups[0]->typeIds, firstTypeIds);
  EXPECT_EQ(incoming.textServices[0]->name, "EXTRACTOR");

  // The receiving side did merge: new containers are shared, not copied.
  ASSERT_EQ(service->typeContainers.size(), 3u);
  // KEEP, which only the first round has, is shared by pointer with the incoming container.
  EXPECT_EQ(service->typeContainers[2], incoming.textServices[0]->typeContainers[2]);
  // The second round's C (31) is matched into NEW, while the serialised incoming document above
  // still shows 30.
  EXPECT_EQ(service->typeContainers[1]->types[0]->id, 31);
  EXPECT_EQ(model.textModel->view->parameters[0]->values, std::vector<std::string>{"new"});
  EXPECT_EQ(model.lang, LANG_FRENCH);
}

// One service object sits in both documents; the forced merge must not clear it through the
// receiving side.
TEST_F(MergeTest, ForcedMergeLeavesASharedServiceOfTheIncomingDocument) {
  VORNML model;
  auto shared = boost::make_shared<TextService_>("EXTRACTOR");
  shared->lexGroups.push_back(group("g", "TYPE_TERMS", 1, {term(1, "x")}));
  shared->addParameter("Other")->addParameter("p", "v");
  model.textServices.push_back(shared);
  VORNML incoming;
  incoming.textServices.push_back(shared);
  model.merge(incoming, true);
  EXPECT_EQ(shared->lexGroups.size(), 1u);
  EXPECT_EQ(shared->parameterContainers[0]->parameters.size(), 1u);
  ASSERT_EQ(model.textServices.size(), 1u);
  // The receiving list ends with a different object in place of the shared one, which keeps its
  // group and parameters.
  EXPECT_NE(model.textServices[0], shared);
}

TEST_F(MergeTest, MergingADocumentIntoItself) {
  VORNML model;
  auto service = model.addTextService("EXTRACTOR");
  service->addParameter("DocumentSettings")->addParameter("Language", "en");
  service->lexGroups.push_back(group("g", "TYPE_TERMS", 1, {term(1, "x")}));
  model.textModel = boost::make_shared<TextModel_>();
  const std::string before = xml(model);
  // Receiving and incoming are the same object; every element meets itself, and the serialised
  // form must not change.
  model.merge(model, false);
  EXPECT_EQ(xml(model), before);
}

TEST_F(MergeTest, ParsedIncomingDocument) {
  VORNML model;
  model.addTextService("EXTRACTOR")
      ->addParameter("DocumentSettings")
      ->addParameter("Language", "en");
  VORNML incoming;
  // The container name is in upper case and the parameter name in lower case; both still match the
  // receiving DocumentSettings/Language.
  incoming.parseFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<vornml><textService name=\"EXTRACTOR\"><parameters name=\"DOCUMENTSETTINGS\">"
      "<param name=\"language\"><val v=\"fr\"/></param></parameters></textService></vornml>",
      238);
  model.merge(incoming, false);
  std::vector<std::string> values;
  model.getParamValues("language", values);
  // Lookup by the lower-case name finds the replaced value "fr".
  EXPECT_EQ(values, std::vector<std::string>{"fr"});
}

TEST_F(MergeTest, ParsedFragmentPassesOnOnlyTheRootAttributesItCarries) {
  VORNML model;
  model.lang = model.locale = LANG_GERMAN;
  model.sessionPort = 80;
  model.sessionHost = "model-host";
  VORNML fragment;
  // The fragment names only lang and projectName on its root; nothing else is carried.
  fragment.parseFromString("<vornml lang=\"fr\" projectName=\"p\"/>", 238);
  model.merge(fragment, false);
  EXPECT_EQ(model.lang, LANG_FRENCH);
  // locale was not written in the fragment, yet it follows lang to French.
  EXPECT_EQ(model.locale, LANG_FRENCH);
  EXPECT_EQ(model.projectName, "p");
  EXPECT_EQ(model.sessionPort, 80);
  // Attributes absent from the fragment keep the receiving values.
  EXPECT_EQ(model.sessionHost, "model-host");

  // A failed parse leaves the carried set as it was.
  VORNML broken;
  // The unclosed element makes parsing throw CException even though the root named sessionPort.
  EXPECT_THROW(broken.parseFromString("<vornml sessionPort=\"9\"><oops></vornml>", 238),
               CException);
  // After the failed parse, sessionPort is not in the carried set.
  EXPECT_FALSE(broken.carriesRootAttribute("sessionPort"));
}

}  // namespace

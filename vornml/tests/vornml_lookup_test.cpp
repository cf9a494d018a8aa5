// Document lookups: collection by type mask and scope, the name, role, id and
// parameter indexes (and that they never answer stale), the model tests, the
// type table and the builders.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <map>
#include <string>
#include <vector>

#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using namespace PEMB;
using namespace vornml_test;

// Results of getObjects and the name and role finders, kept in their order so that ids() can
// compare whole sequences.
typedef std::vector<boost::shared_ptr<Object_>> Objects;

// Builds a lex group whose role and element type are what the role lookups, the model type and the
// category-group checks test; `elements` is moved in, and defaults to empty for groups that only
// carry attributes.
boost::shared_ptr<lexGroup_> group(const std::string& role, ObjectType elem,
                                   std::vector<boost::shared_ptr<RefObject_>> elements = {}) {
  auto g = boost::make_shared<lexGroup_>();
  g->role = role;
  g->elem = elem;
  g->elements = std::move(elements);
  return g;
}

// Defaults of BOOLOP_OR and SCOPE_TU give a container that raises no TLA flag;
// DescriptorFlagsOfCategoryGroups passes other op and scope pairs to make one qualify.
boost::shared_ptr<DescriptorContainer_> container(int id, BoolOp op = BOOLOP_OR,
                                                  Scope scope = SCOPE_TU) {
  auto c = boost::make_shared<DescriptorContainer_>();
  c->id = id;
  c->op = op;
  c->scope = scope;
  return c;
}

boost::shared_ptr<Category_> category(int id, const std::string& name) {
  auto c = boost::make_shared<Category_>();
  c->id = id;
  c->name = name;
  return c;
}

// Keeps the order of `objects`; elements that were never numbered, such as descriptors and
// services here, show as -1.
std::vector<int> ids(const Objects& objects) {
  std::vector<int> out;
  for (const auto& o : objects) out.push_back(o->id);
  return out;
}

// A document with something in every part: terms 1-2 in the model, 3 in the
// first service, 4 in the score; a category group; two services with
// "DocumentSettings"; a view; type containers at the root and in a service;
// an index under the score.
class LookupTest : public pemb_test::ZefoFixture {
 protected:
  // Rebuilt before each test, so a test can change `doc` and its indexes without affecting the
  // others.
  void SetUp() override {
    doc.textModel = boost::make_shared<TextModel_>();
    doc.textModel->lexGroups.push_back(
        group("XT_LEAD_TERMS", OBJECT_TERM, {term(1, "bank"), term(2, "loan")}));

    // cat 10 (container 100: descriptor, nested 101) with sub-category 11
    // (container 110), itself with sub-category 12.
    auto top = category(10, "Finance");
    // `outer` gets its nested container 101 before its own term descriptor, yet the walk in
    // CategoriesBeforeTheirDescriptorsDepthFirst lists descriptor 1 before 101: a container's own
    // descriptors come first.
    auto outer = container(100);
    auto inner = container(101);
    inner->children.push_back(descriptor(OBJECT_TERM, 2));
    outer->children.push_back(inner);
    outer->children.push_back(descriptor(OBJECT_TERM, 1));
    top->descriptors.push_back(outer);
    auto sub = category(11, "Loans");
    sub->descriptors.push_back(container(110));
    auto subsub = category(12, "Mortgages");
    sub->subCategories.push_back(subsub);
    top->subCategories.push_back(sub);
    categories = group("TAXONOMY", OBJECT_CATEGORY, {top});
    doc.textModel->lexGroups.push_back(categories);

    // The view is a parameter container named "ModelView" attached through setView; getObjects
    // lists it as OBJECT_VIEW and also last among the parameter containers, and its "fr" comes
    // after the services' values in getParamValues.
    auto view = boost::make_shared<ParameterContainer_>("ModelView");
    view->addParameter("Language", "fr");
    doc.textModel->setView(view);

    // Two parameter containers here and one in the second service make three in services, and with
    // the view four; the Language, Depth and Language parameters here and in the second service,
    // plus the view's, give four parameters.
    auto first = doc.addTextService("EXTRACTOR");
    first->addParameter("DocumentSettings")->addParameter("Language", "en");
    first->addParameter("ExtractionSettings")->addParameter("Depth", 3);
    first->lexGroups.push_back(group("XT_LEAD_TERMS", OBJECT_TERM, {term(3, "rate")}));
    auto serviceTypes = boost::make_shared<TypeContainer_>();
    serviceTypes->role = "NONLING";
    serviceTypes->types.push_back(type(50, "Amount"));
    first->typeContainers.push_back(serviceTypes);
    // The only def group in the fixture: its role "TEXTLINKS" is found by findObjectsByRole, and
    // its one def follows it in PartsOutsideEveryScope.
    auto tla = boost::make_shared<defGroup_>();
    tla->name = "patterns";
    tla->role = "TEXTLINKS";
    tla->defs.push_back(boost::make_shared<Def_>());
    first->defGroups.push_back(tla);
    auto report = boost::make_shared<Report_>();
    report->name = "timing";
    first->reports.push_back(report);

    auto second = doc.addTextService("GROUPING");
    second->addParameter("DocumentSettings")->addParameter("Language", "jp");

    // Root types 7 and 8 come before the service's type 50 in SectionsComeInTheirFixedOrder.
    auto rootTypes = boost::make_shared<TypeContainer_>();
    rootTypes->role = "TYPES";
    rootTypes->types.push_back(type(7, "Person"));
    rootTypes->types.push_back(type(8, "Place"));
    doc.typeContainers.push_back(rootTypes);

    doc.textScore = boost::make_shared<TextScore_>();
    doc.textScore->lexGroups.push_back(group("XT_LEAD_TERMS", OBJECT_TERM, {term(4, "fee")}));
    // One element at each index level (file, document 70, segment, match), so each type in
    // IndexContents yields exactly one object.
    auto index = boost::make_shared<Index_>();
    auto file = boost::make_shared<File_>();
    auto document = boost::make_shared<Document_>();
    document->id = 70;
    auto segment = boost::make_shared<Segment_>();
    segment->matches.push_back(boost::make_shared<Match_>());
    document->segments.push_back(segment);
    file->docs.push_back(document);
    index->files.push_back(file);
    doc.textScore->index = index;
  }

  VORNML doc;
  boost::shared_ptr<lexGroup_> categories;
};

// ---------------------------------------------------------------- getObjects

TEST_F(LookupTest, TermsFollowTheScope) {
  // Scope 0 collects from every section. OBJECT_VIEW and OBJECT_TERM are not sections that hold
  // terms, so they return nothing.
  const struct {
    int scope;
    std::vector<int> expected;
  } cases[] = {
      {0, {1, 2, 3, 4}},          {OBJECT_TEXT_MODEL, {1, 2}},
      {OBJECT_TEXT_SERVICE, {3}}, {OBJECT_TEXT_SCORE, {4}},
      {OBJECT_VIEW, {}},          {OBJECT_TERM, {}},  // not a scope: nothing
  };
  for (const auto& c : cases) {
    // Pre-filled so that a stale textModel entry would show in the result if getObjects appended
    // instead of replacing.
    Objects out{doc.textModel};  // emptied first
    doc.getObjects(OBJECT_TERM, out, static_cast<ObjectType>(c.scope));
    EXPECT_EQ(ids(out), c.expected) << std::hex << c.scope;
  }
}

TEST_F(LookupTest, CategoriesBeforeTheirDescriptorsDepthFirst) {
  Objects out;
  doc.getObjects(OBJECT_CATEGORY | OBJECT_DESCRIPTOR_CONTAINER | OBJECT_DESCRIPTOR, out, kAll);
  // Categories 10, 11, 12; then container 100, its own descriptor (id -1),
  // the nested 101 and its descriptor; then 110 of the sub-category.
  ASSERT_EQ(out.size(), 8u);
  EXPECT_EQ(ids(out), (std::vector<int>{10, 11, 12, 100, -1, 101, -1, 110}));
  EXPECT_EQ(out[4]->type, OBJECT_DESCRIPTOR);
  EXPECT_EQ(boost::static_pointer_cast<Descriptor_>(out[4])->refId, 1);
  EXPECT_EQ(boost::static_pointer_cast<Descriptor_>(out[6])->refId, 2);
}

// Terms come in model, service, score order (1, 2, 3, 4), then root types 7 and 8, then the
// service type 50, then the two unnumbered services; out[7] is the first service.
TEST_F(LookupTest, SectionsComeInTheirFixedOrder) {
  Objects out;
  doc.getObjects(OBJECT_TYPE | OBJECT_TERM | OBJECT_TEXT_SERVICE, out, kAll);
  ASSERT_EQ(out.size(), 9u);
  EXPECT_EQ(ids(out), (std::vector<int>{1, 2, 3, 4, 7, 8, 50, -1, -1}));
  EXPECT_EQ(out[7], doc.textServices[0]);
}

TEST_F(LookupTest, ContainersAndTheView) {
  Objects out;
  doc.getObjects(OBJECT_VIEW, out, kAll);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], doc.textModel->view);

  // `out` is reused without clear(), which relies on getObjects emptying it first.
  doc.getObjects(OBJECT_PARAMETER_CONTAINER, out, kAll);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], doc.textServices[0]->parameterContainers[0]);
  EXPECT_EQ(out[2], doc.textServices[1]->parameterContainers[0]);
  EXPECT_EQ(out[3], doc.textModel->view);

  // The view is left out under the service scope, so the three service containers remain.
  doc.getObjects(OBJECT_PARAMETER_CONTAINER, out, OBJECT_TEXT_SERVICE);
  EXPECT_EQ(out.size(), 3u);

  doc.getObjects(OBJECT_TYPE_CONTAINER, out, kAll);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], doc.typeContainers[0]);
  doc.getObjects(OBJECT_TYPE_CONTAINER, out, OBJECT_TEXT_SERVICE);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], doc.textServices[0]->typeContainers[0]);
}

TEST_F(LookupTest, IndexContents) {
  const struct {
    int mask;
    std::vector<int> types;
  } cases[] = {
      {OBJECT_FILE, {OBJECT_FILE}},
      {OBJECT_DOCUMENT, {OBJECT_DOCUMENT}},
      {OBJECT_MATCH, {OBJECT_MATCH}},
      {OBJECT_FILE | OBJECT_DOCUMENT | OBJECT_SEGMENT | OBJECT_MATCH,
       {OBJECT_FILE, OBJECT_DOCUMENT, OBJECT_SEGMENT, OBJECT_MATCH}},
  };
  for (const auto& c : cases) {
    Objects out;
    doc.getObjects(c.mask, out, kAll);
    std::vector<int> types;
    for (const auto& o : out) types.push_back(o->type);
    EXPECT_EQ(types, c.types) << std::hex << c.mask;
  }
  Objects out;
  doc.getObjects(OBJECT_DOCUMENT, out, OBJECT_TEXT_MODEL);  // the index is the score's
  EXPECT_TRUE(out.empty());
}

// Under a scope value that names no section, these types still come back: parameters first, then
// reports, then each def group followed by its defs.
TEST_F(LookupTest, PartsOutsideEveryScope) {
  Objects out;
  doc.getObjects(OBJECT_REPORT | OBJECT_DEFGROUP | OBJECT_DEF | OBJECT_PARAMETER, out,
                 static_cast<ObjectType>(0x1));
  // Parameters (3 in services, 1 in the view), then reports, then defGroups
  // each followed by its defs.
  std::vector<int> types;
  for (const auto& o : out) types.push_back(o->type);
  EXPECT_EQ(types,
            (std::vector<int>{OBJECT_PARAMETER, OBJECT_PARAMETER, OBJECT_PARAMETER,
                              OBJECT_PARAMETER, OBJECT_REPORT, OBJECT_DEFGROUP, OBJECT_DEF}));
}

// A document with no model, services, types or score yields nothing from any lookup, and its model
// type is 0.
TEST_F(LookupTest, EmptyDocumentYieldsNothing) {
  VORNML empty;
  Objects out;
  empty.getObjects(0x3FFFFFF, out, kAll);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(empty.findObjectByID("t1"));
  EXPECT_EQ(empty.checkForTLADescriptors(), 0);
  EXPECT_EQ(empty.getModelType(), 0);
}

// ---------------------------------------------------------------- indexes

TEST_F(LookupTest, ByNameIsExactAndTyped) {
  // findObjectsByName appends, so the pre-filled entry stays at out[0] and the two matches follow
  // in service order.
  Objects out{doc.textModel};  // appended to
  doc.findObjectsByName("DocumentSettings", OBJECT_PARAMETER_CONTAINER, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], doc.textServices[0]->parameterContainers[0]);
  EXPECT_EQ(out[2], doc.textServices[1]->parameterContainers[0]);

  out.clear();
  // Names match exactly and per type: a different case, a term's form, or a container name asked
  // for as a parameter each find nothing.
  doc.findObjectsByName("documentsettings", OBJECT_PARAMETER_CONTAINER, out);
  doc.findObjectsByName("bank", OBJECT_TERM, out);  // terms have no name
  doc.findObjectsByName("DocumentSettings", OBJECT_PARAMETER, out);
  EXPECT_TRUE(out.empty());

  // These lookups accumulate: category 11, type 7, then the three "Language" parameters (en, jp,
  // fr), five in all.
  doc.findObjectsByName("Loans", OBJECT_CATEGORY, out);
  doc.findObjectsByName("Person", OBJECT_TYPE, out);
  doc.findObjectsByName("Language", OBJECT_PARAMETER, out);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0]->id, 11);
  EXPECT_EQ(out[1]->id, 7);
}

// Parsed from XML, the view is indexed only as OBJECT_VIEW, not as a parameter container, although
// getObjects counts the fixture's view among parameter containers.
TEST_F(LookupTest, ViewReadFromXmlIsFoundOnlyAsView) {
  VORNML parsed;
  parsed.parseFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml><textModel>"
      "<view name=\"Shown\"><param name=\"p\"><val v=\"1\"/></param></view>"
      "</textModel></vornml>",
      238);
  ASSERT_TRUE(parsed.textModel && parsed.textModel->view);
  Objects out;
  parsed.findObjectsByName("Shown", OBJECT_PARAMETER_CONTAINER, out);
  EXPECT_TRUE(out.empty());
  parsed.findObjectsByName("Shown", OBJECT_VIEW, out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], parsed.textModel->view);
}

// Matching is by exact role and element type, in model, service, score order; the same role asked
// for under another type, or in another case, finds nothing.
TEST_F(LookupTest, ByRole) {
  Objects out;
  doc.findObjectsByRole("XT_LEAD_TERMS", OBJECT_LEXGROUP, out);
  ASSERT_EQ(out.size(), 3u);  // model, service, score
  EXPECT_EQ(out[0], doc.textModel->lexGroups[0]);
  EXPECT_EQ(out[2], doc.textScore->lexGroups[0]);
  out.clear();
  doc.findObjectsByRole("NONLING", OBJECT_TYPE_CONTAINER, out);
  doc.findObjectsByRole("TEXTLINKS", OBJECT_DEFGROUP, out);
  EXPECT_EQ(out.size(), 2u);
  out.clear();
  doc.findObjectsByRole("xt_lead_terms", OBJECT_LEXGROUP, out);
  doc.findObjectsByRole("XT_LEAD_TERMS", OBJECT_TYPE_CONTAINER, out);
  EXPECT_TRUE(out.empty());
}

// Text ids join a type prefix and the number (t3 term, cat12 category, desc101 container, y50
// type, d70 document) and must match exactly. The numeric form must also name the right type: 3 is
// a term, not a concept.
TEST_F(LookupTest, ByIdentifier) {
  EXPECT_EQ(doc.findObjectByID("t3"), doc.findObjectByID(3, OBJECT_TERM));
  ASSERT_TRUE(doc.findObjectByID("t3"));
  EXPECT_EQ(boost::static_pointer_cast<Term_>(doc.findObjectByID("t3"))->form, "rate");
  EXPECT_EQ(doc.findObjectByID("cat12")->id, 12);
  EXPECT_EQ(doc.findObjectByID("desc101")->id, 101);
  EXPECT_EQ(doc.findObjectByID("y50")->id, 50);  // types of services too
  EXPECT_EQ(doc.findObjectByID("d70")->id, 70);
  EXPECT_FALSE(doc.findObjectByID("t99"));
  EXPECT_FALSE(doc.findObjectByID("T3"));
  EXPECT_FALSE(doc.findObjectByID(3, OBJECT_CONCEPT));
}

// A second term numbered 1, added later in the service, does not replace the model's "bank" in the
// id index: the first one met keeps the id. An unnumbered term is still found under "t-1".
TEST_F(LookupTest, FirstObjectKeepsAnIdentifier) {
  auto twin = term(1, "twin");
  auto unnumbered = term(-1, "loose");
  doc.textServices[0]->lexGroups[0]->elements.push_back(twin);
  doc.textServices[0]->lexGroups[0]->elements.push_back(unnumbered);
  auto found = boost::static_pointer_cast<Term_>(doc.findObjectByID(1, OBJECT_TERM));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->form, "bank");
  EXPECT_EQ(doc.findObjectByID("t-1"), unnumbered);
}

// Values are appended after what `values` already holds: services first in their order (en, jp),
// then the view (fr). The parameter name is matched case-sensitively.
TEST_F(LookupTest, ParameterValuesInServiceOrder) {
  std::vector<std::string> values{"kept"};
  doc.getParamValues("Language", values);
  EXPECT_EQ(values, (std::vector<std::string>{"kept", "en", "jp", "fr"}));
  values.clear();
  doc.getParamValues("Depth", values);
  EXPECT_EQ(values, std::vector<std::string>{"3"});
  values.clear();
  doc.getParamValues("language", values);
  EXPECT_TRUE(values.empty());
}

// Each index once built must follow the document's own changes.
TEST_F(LookupTest, IndexesFollowTheDocumentsOwnChanges) {
  // These first lookups build the name, parameter and id indexes before the changes below, so
  // later answers show whether each index was refreshed rather than rebuilt fresh.
  Objects out;
  doc.findObjectsByName("INDEXING", OBJECT_TEXT_SERVICE, out);
  EXPECT_TRUE(out.empty());
  std::vector<std::string> values;
  doc.getParamValues("Mode", values);
  EXPECT_FALSE(doc.findObjectByID("t20"));

  // addTextService updates the name index that was already built.
  doc.addTextService("INDEXING");
  doc.findObjectsByName("INDEXING", OBJECT_TEXT_SERVICE, out);
  EXPECT_EQ(out.size(), 1u);

  VORNML other;
  auto service = other.addTextService("INDEXING");
  service->addParameter("IndexationSettings")->addParameter("Mode", "fast");
  service->lexGroups.push_back(group("XT_LEAD_TERMS", OBJECT_TERM, {term(20, "new")}));
  // merge brings in the service's parameter and its term, and both the parameter and the id
  // indexes see them.
  doc.merge(other, false);
  doc.getParamValues("Mode", values);
  EXPECT_EQ(values, std::vector<std::string>{"fast"});
  EXPECT_TRUE(doc.findObjectByID("t20"));

  // After parseFromString the name index answers for the parsed service.
  doc.parseFromString(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml>"
      "<textService name=\"PARSED\"/></vornml>",
      238);
  out.clear();
  doc.findObjectsByName("PARSED", OBJECT_TEXT_SERVICE, out);
  EXPECT_EQ(out.size(), 1u);

  // Direct changes are the caller's to announce.
  doc.textServices[0]->name = "RENAMED";
  // A direct field change is not seen by the indexes until dropIndexes, after which the next
  // lookup rebuilds from the document as it now is.
  doc.dropIndexes();
  out.clear();
  doc.findObjectsByName("RENAMED", OBJECT_TEXT_SERVICE, out);
  EXPECT_EQ(out.size(), 1u);
}

// The id index built on the empty document must still pick up term 5 after the merge.
TEST_F(LookupTest, IdIndexOfAnEmptyDocumentFillsLater) {
  VORNML empty;
  EXPECT_FALSE(empty.findObjectByID("t5"));
  VORNML other;
  other.textModel = boost::make_shared<TextModel_>();
  other.textModel->lexGroups.push_back(group("XT_LEAD_TERMS", OBJECT_TERM, {term(5, "x")}));
  empty.merge(other, false);
  EXPECT_TRUE(empty.findObjectByID("t5"));
}

// ---------------------------------------------------------------- model tests

TEST_F(LookupTest, TextLinkPatterns) {
  // Builds a one-service document from the three inputs that decide checkForTLAPatterns: the
  // document's language, the service's Language parameter, and a def group role.
  auto make = [](eLang lang, const std::string& language, const std::string& defRole) {
    auto d = boost::make_shared<VORNML>();
    d->lang = lang;
    auto service = d->addTextService("EXTRACTOR");
    service->addParameter("DocumentSettings")->addParameter("Language", language);
    auto g = boost::make_shared<defGroup_>();
    g->role = defRole;
    service->defGroups.push_back(g);
    return d;
  };
  // In the cases below, a Japanese document with "en", the language "jp", or a def role of "TLA"
  // each give true. "JP", "tla" and a plain English setup give false, so both strings are compared
  // case-sensitively.
  const struct {
    eLang lang;
    const char* language;
    const char* defRole;
    bool expected;
  } cases[] = {
      {LANG_JAPANESE, "en", "NONE", true}, {LANG_ENGLISH, "jp", "NONE", true},
      {LANG_ENGLISH, "JP", "NONE", false}, {LANG_ENGLISH, "en", "TLA", true},
      {LANG_ENGLISH, "en", "tla", false},  {LANG_ENGLISH, "en", "NONE", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make(c.lang, c.language, c.defRole)->checkForTLAPatterns(), c.expected)
        << c.lang << " " << c.language << " " << c.defRole;
  }
}

// In the expected results, a qualifying "getView" category group gives 1 and a qualifying
// "TAXONOMY" group gives 2, so both together give 3; a string descriptor in a "TAXONOMY" group
// gives 2.
TEST_F(LookupTest, DescriptorFlagsOfCategoryGroups) {
  VORNML d;
  d.textModel = boost::make_shared<TextModel_>();
  auto withRule = [](BoolOp op, Scope scope) {
    auto c = category(1, "c");
    c->descriptors.push_back(container(1, op, scope));
    return c;
  };
  // A term group holding a qualifying category is no category group.
  auto misplaced = group("GETVIEW", OBJECT_TERM, {withRule(BOOLOP_SEQUENCE, SCOPE_TU)});
  d.textModel->lexGroups.push_back(misplaced);
  EXPECT_EQ(d.checkForTLADescriptors(), 0);

  auto plain = withRule(BOOLOP_AND, SCOPE_TU);
  d.textModel->lexGroups.push_back(group("getView", OBJECT_CATEGORY, {plain}));
  EXPECT_EQ(d.checkForTLADescriptors(), 0);
  // A TL-scoped container nested inside the AND/TU one is enough to make the "getView" category
  // qualify.
  plain->descriptors[0]->children.push_back(container(2, BOOLOP_AND, SCOPE_TL));
  EXPECT_EQ(d.checkForTLADescriptors(), 1);

  d.textModel->lexGroups.push_back(
      group("TAXONOMY", OBJECT_CATEGORY, {withRule(BOOLOP_TL, SCOPE_TU)}));
  EXPECT_EQ(d.checkForTLADescriptors(), 3);
  EXPECT_EQ(d.checkForStringDescriptors(), 0);

  // A string descriptor two levels down, inside a nested container.
  auto deep = category(3, "deep");
  auto nested = container(4);
  nested->children.push_back(descriptor(OBJECT_STRING, 0));
  auto holder = container(5);
  holder->children.push_back(nested);
  deep->descriptors.push_back(holder);
  auto middle = category(2, "middle");
  middle->subCategories.push_back(deep);
  auto root = category(1, "root");
  root->subCategories.push_back(middle);
  d.textModel->lexGroups.push_back(group("TAXONOMY", OBJECT_CATEGORY, {root}));
  // The category's own checks reach the string descriptor through two sub-category levels and two
  // nested containers.
  EXPECT_TRUE(root->checkForStringDescriptors());
  EXPECT_FALSE(root->checkForTLADescriptors());
  EXPECT_EQ(d.checkForStringDescriptors(), 2);
}

// Role, prop and origin are matched ignoring case (e.g. "taxonomy", "BOOLEAN", "DOCFREQUENCY"
// gives 1). A role other than TAXONOMY gives 0, and a later TAXONOMY group with another prop is
// added to show that only the first category group counts.
TEST_F(LookupTest, ModelType) {
  const struct {
    const char* role;
    const char* prop;
    const char* origin;
    int expected;
  } cases[] = {
      {"taxonomy", "BOOLEAN", "DOCFREQUENCY", 1},
      {"TAXONOMY", "boolean", "occFrequency", 2},
      {"TAXONOMY", "weighted", "docFrequency", 3},
      {"GETVIEW", "boolean", "docFrequency", 0},
  };
  for (const auto& c : cases) {
    VORNML d;
    d.textModel = boost::make_shared<TextModel_>();
    auto g = group(c.role, OBJECT_CATEGORY);
    g->prop = c.prop;
    g->origin = c.origin;
    d.textModel->lexGroups.push_back(g);
    auto later = group("TAXONOMY", OBJECT_CATEGORY);  // only the first counts
    later->prop = "other";
    if (c.expected != 0) d.textModel->lexGroups.push_back(later);
    EXPECT_EQ(d.getModelType(), c.expected) << c.role << " " << c.prop << " " << c.origin;
  }
}

// Entries already in the map stay ("Kept" for 8), and for the twice-used id 7 the root container's
// "Person" wins over the later "Somebody".
TEST_F(LookupTest, TypesMapKeepsWhatItHolds) {
  auto duplicate = boost::make_shared<TypeContainer_>();
  duplicate->types.push_back(type(7, "Somebody"));
  doc.typeContainers.push_back(duplicate);
  std::map<int, std::string> types{{8, "Kept"}};
  doc.getTypesMap(types);
  EXPECT_EQ(types, (std::map<int, std::string>{{7, "Person"}, {8, "Kept"}}));
}

// addTextService appends a new service even for a name already present. addParameter returns the
// element it appended, allows a repeated name, and stores a number as its decimal text ("-3").
TEST_F(LookupTest, Builders) {
  VORNML d;
  auto first = d.addTextService("EXTRACTOR");
  auto second = d.addTextService("EXTRACTOR");
  ASSERT_EQ(d.textServices.size(), 2u);
  EXPECT_NE(first, second);
  auto settings = first->addParameter("DocumentSettings");
  EXPECT_EQ(first->parameterContainers.back(), settings);
  EXPECT_TRUE(settings->kind.empty());
  settings->addParameter("Language", "en");
  auto number = settings->addParameter("Language", -3);
  ASSERT_EQ(settings->parameters.size(), 2u);
  EXPECT_EQ(settings->parameters[1], number);
  EXPECT_EQ(number->values, std::vector<std::string>{"-3"});
}

}  // namespace

// Term queries of a text model: the lead/follow and pseudo-term lists the
// repository reads, the lookup maps, forms, counts, the types of category
// rules, orphaned descriptors, the term-group merge and the sort.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/ZefoFixture.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using namespace PEMB;
using namespace vornml_test;

// Each pair holds a term pointer (first) and a type id (second), the shape the term-list queries
// append to and forms() flattens.
typedef std::vector<TextModel_::TermAndType> Pairs;

// Elements are moved in, and elem defaults to OBJECT_TERM, so only category and concept groups
// need to pass a kind.
boost::shared_ptr<lexGroup_> group(const std::string& role, int typeId,
                                   std::vector<boost::shared_ptr<RefObject_>> elements,
                                   ObjectType elem = OBJECT_TERM) {
  auto g = boost::make_shared<lexGroup_>();
  g->role = role;
  g->typeId = typeId;
  g->elem = elem;
  g->elements = std::move(elements);
  return g;
}

// Children may be descriptors or further containers. The OR/SCOPE_TU default is the pair that
// SequenceOperators expects an empty container not to count as a sequence.
boost::shared_ptr<DescriptorContainer_> container(std::vector<boost::shared_ptr<Object_>> children,
                                                  BoolOp op = BOOLOP_OR, Scope scope = SCOPE_TU) {
  auto c = boost::make_shared<DescriptorContainer_>();
  c->children = std::move(children);
  c->op = op;
  c->scope = scope;
  return c;
}

// Wraps the containers in one Category_ inside a TAXONOMY group of type -1, the shape the
// category, sequence and orphan walks read.
boost::shared_ptr<lexGroup_> categoryGroup(
    std::vector<boost::shared_ptr<DescriptorContainer_>> containers) {
  auto c = boost::make_shared<Category_>();
  c->descriptors = std::move(containers);
  return group("TAXONOMY", -1, {c}, OBJECT_CATEGORY);
}

// getConceptsHavingTermWithNewType rewrites termIds in place, so tests keep the returned pointer
// to inspect it.
boost::shared_ptr<Concept_> concept(int id, std::vector<int> termIds) {
  auto c = boost::make_shared<Concept_>();
  c->id = id;
  c->termIds = std::move(termIds);
  return c;
}

// (form, type id) of each pair.
std::vector<std::pair<std::string, int>> forms(const Pairs& pairs) {
  // Turns pairs into literal-comparable values. The two "bank" terms differ here only by type id,
  // so pointer checks are made separately.
  std::vector<std::pair<std::string, int>> out;
  for (const auto& p : pairs) out.emplace_back(p.first->form, p.second);
  return out;
}

// Lead terms in two groups (types 3 and 5), "bank" in both; follow terms in
// two groups, one of them naming a lead term that does not exist; a pseudo
// group; a lead group whose role is written in lower case.
class TermQueriesTest : public pemb_test::ZefoFixture {
 protected:
  // bank3 (id 1, type 3), loan (id 2) and bank5 (id 5) are kept so tests can compare term identity
  // as well as form.
  void SetUp() override {
    bank3 = term(1, "bank", -1, 3);
    loan = term(2, "loan", -1, 3);
    bank5 = term(5, "bank", -1, 5);
    // Tests index this order directly: [1] is the type-3 lead group and [3] the type-5 one. Lead
    // entries number four (bank3 twice), follow four (orphan names missing lead 99), pseudo two
    // and relation one. The lower-case "xt_lead_terms" group is expected to count as no lead
    // group.
    model.lexGroups = {
        group("XT_FOLLOW_TERMS", 3, {term(10, "banks", 1), term(11, "orphan", 99)}),
        group("XT_LEAD_TERMS", 3, {bank3, loan}),
        group("TLA_PSEUDO_TERM", 8, {term(30, "pay day"), term(31, "due")}),
        group("XT_LEAD_TERMS", 5, {bank5, bank3}),
        group("XT_FOLLOW_TERMS", 4, {term(12, "loans", 2), term(13, "banking", 1)}),
        group("xt_lead_terms", 3, {term(40, "quiet")}),
        group("TLA_RELATION", 9, {boost::make_shared<TermVector_>()}),
    };
  }

  // Built fresh by SetUp for each test, so merges and flag changes do not leak between tests.
  TextModel_ model;
  boost::shared_ptr<Term_> bank3, loan, bank5;
};

// ---------------------------------------------------------------- lists the repository reads

TEST_F(TermQueriesTest, LeadTermsEachFollowedByTheirFollowers) {
  // Pre-filled so the test shows the call appends rather than clearing.
  Pairs out{TextModel_::TermAndType(term(0, "kept"), 0)};
  model.getLeadFollowTerms(out);
  // Each lead term carries its own group's type and is followed by the follow terms naming its id,
  // each with the follower's group type (banks 3, banking 4). bank3's second listing in the type-5
  // group therefore yields ("bank", 5) and its followers again. The orphan and "quiet" never
  // appear.
  const std::vector<std::pair<std::string, int>> expected = {
      {"kept", 0}, {"bank", 3}, {"banks", 3}, {"banking", 4}, {"loan", 3}, {"loans", 4},
      {"bank", 5}, {"bank", 5}, {"banks", 3}, {"banking", 4},  // the id-1 term again, in the type-5
                                                               // group
  };
  EXPECT_EQ(forms(out), expected);
  EXPECT_EQ(out[1].first, bank3);
  EXPECT_EQ(out[6].first, bank5);
  // The list is built without leaving entries in the follow map.
  EXPECT_TRUE(model.followTermsMap.empty());
}

// The follow map is expected to be empty after the call even when it was loaded just before. The
// lead map survives the call.
TEST_F(TermQueriesTest, LeadFollowListDoesNotDependOnTheMapState) {
  Pairs fresh;
  model.getLeadFollowTerms(fresh);

  model.loadFollowTermsInMap();  // an earlier load must not double the followers
  Pairs afterLoad;
  model.getLeadFollowTerms(afterLoad);
  EXPECT_EQ(forms(afterLoad), forms(fresh));
  EXPECT_TRUE(model.followTermsMap.empty());

  model.loadLeadTermsInMap();  // the lead map is not used and stays
  Pairs again;
  model.getLeadFollowTerms(again);
  EXPECT_EQ(forms(again), forms(fresh));
  // One entry per lead-group element, bank3's repeat included; "quiet" is not loaded.
  EXPECT_EQ(model.leadTermsMap.size(), 4u);
}

// Each pseudo term takes its group's type in group order (8, 8, then 2). A second call appends,
// giving 6.
TEST_F(TermQueriesTest, PseudoTermsWithTheirGroupType) {
  model.lexGroups.push_back(group("TLA_PSEUDO_TERM", 2, {term(32, "late")}));
  Pairs out;
  model.getPseudoTerms(out);
  EXPECT_EQ(forms(out),
            (std::vector<std::pair<std::string, int>>{{"pay day", 8}, {"due", 8}, {"late", 2}}));
  model.getPseudoTerms(out);  // appends
  EXPECT_EQ(out.size(), 6u);
}

// The counts start at 1 to show they are overwritten with zero, not added to. getPseudoTermForms
// returns 0 for an empty set.
TEST_F(TermQueriesTest, EmptyModelYieldsNothing) {
  TextModel_ empty;
  Pairs pairs;
  empty.getLeadFollowTerms(pairs);
  empty.getPseudoTerms(pairs);
  EXPECT_TRUE(pairs.empty());
  std::vector<int> ids;
  empty.getLeadTermIDs(ids);
  empty.getTypeIDsInCategories(ids);
  EXPECT_TRUE(ids.empty());
  std::set<std::string> set;
  EXPECT_EQ(empty.getPseudoTermForms(set), 0);
  empty.getTermTokens(set);
  EXPECT_TRUE(set.empty());
  int lead = 1, follow = 1, pseudo = 1, relation = 1;
  empty.getTermCounts(lead, follow, pseudo, relation);
  EXPECT_EQ(lead + follow + pseudo + relation, 0);
  EXPECT_FALSE(empty.isSequenceOpDefinedInCategories());
}

// Non-Term_ elements drop out of the term lists, yet getLeadTermIDs takes the concept's id 1 too.
TEST_F(TermQueriesTest, ElementsOfAnotherKindAreSkipped) {
  TextModel_ mixed;
  mixed.lexGroups.push_back(group("XT_LEAD_TERMS", 1, {concept(1, {}), term(2, "t")}));
  mixed.lexGroups.push_back(group("TLA_PSEUDO_TERM", 1, {concept(3, {})}));
  Pairs out;
  mixed.getLeadFollowTerms(out);
  mixed.getPseudoTerms(out);
  EXPECT_EQ(forms(out), (std::vector<std::pair<std::string, int>>{{"t", 1}}));
  // Ids are read from every element of a lead-term group.
  std::vector<int> ids;
  mixed.getLeadTermIDs(ids);
  EXPECT_EQ(ids, (std::vector<int>{1, 2}));
}

// ---------------------------------------------------------------- lookup maps

TEST_F(TermQueriesTest, FollowMap) {
  // The pre-filled loan disappears even before loading, so the call clears out first.
  Pairs out{TextModel_::TermAndType(loan, 0)};
  model.findTermsHavingLeadTerm(1, out);
  EXPECT_TRUE(out.empty());  // not loaded yet
  model.loadFollowTermsInMap();
  model.findTermsHavingLeadTerm(1, out);
  EXPECT_EQ(forms(out), (std::vector<std::pair<std::string, int>>{{"banks", 3}, {"banking", 4}}));
  // Lookup is by leadTermId alone, so "orphan" is found under 99 although no lead term 99 exists.
  model.findTermsHavingLeadTerm(99, out);
  EXPECT_EQ(forms(out), (std::vector<std::pair<std::string, int>>{{"orphan", 3}}));
  model.unloadFollowTermsMap();
  model.findTermsHavingLeadTerm(1, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(TermQueriesTest, LeadTermByFormAndType) {
  model.loadLeadTermsInMap();
  // out starts as loan before each lookup, so a miss shows as loan left unchanged. A type with no
  // terms, a case-changed form and the lower-case group all miss.
  const struct {
    const char* form;
    int typeId;
    boost::shared_ptr<Term_> expected;
  } cases[] = {
      {"bank", 3, bank3},  // bank3 is listed twice; either entry is the same term
      {"bank", 5, bank5}, {"bank", 7, loan},  // no such type: unchanged
      {"Bank", 3, loan},                      // forms compare exactly
      {"quiet", 3, loan},                     // its group is no lead-term group
  };
  for (const auto& c : cases) {
    boost::shared_ptr<Term_> out = loan;
    model.findLeadTermByForm(c.form, c.typeId, out);
    EXPECT_EQ(out, c.expected) << c.form << " " << c.typeId;
  }
  model.unloadLeadTermsMap();
  // After unloading, a null out stays null.
  boost::shared_ptr<Term_> out;
  model.findLeadTermByForm("bank", 3, out);
  EXPECT_FALSE(out);
}

// ---------------------------------------------------------------- ids, forms, counts

TEST_F(TermQueriesTest, IdsFormsAndCounts) {
  // One id per lead element in group order, the repeated bank3 included, after the existing 0.
  // "quiet"'s 40 is absent.
  std::vector<int> ids{0};
  model.getLeadTermIDs(ids);
  EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 5, 1}));

  std::set<std::string> lead;
  model.getLeadTermForms(lead);
  EXPECT_EQ(lead, (std::set<std::string>{"bank", "loan"}));
  std::set<std::string> both;
  model.getLeadTermAndPseudoTermForms(both);
  EXPECT_EQ(both, (std::set<std::string>{"bank", "due", "loan", "pay day"}));

  // The return is the set's size after insertion (two existing plus "c"), not the number added.
  std::set<std::string> pseudo{"a", "b"};
  TextModel_ one;
  one.lexGroups.push_back(group("TLA_PSEUDO_TERM", 1, {term(1, "c")}));
  EXPECT_EQ(one.getPseudoTermForms(pseudo), 3);

  // The values start at -1 to show each is assigned. Lead 4 counts bank3 twice and follow 4
  // includes the orphan.
  int l = -1, f = -1, p = -1, r = -1;
  model.getTermCounts(l, f, p, r);
  EXPECT_EQ(l, 4);
  EXPECT_EQ(f, 4);
  EXPECT_EQ(p, 2);
  EXPECT_EQ(r, 1);
}

TEST_F(TermQueriesTest, TokensOfLeadAndFollowTerms) {
  // Forms split on whitespace, with leading, trailing and repeated spaces dropped. Pseudo forms
  // such as "pay day" and "due" are not expected among the tokens.
  model.lexGroups.push_back(group("XT_LEAD_TERMS", 3, {term(50, "  central   bank ")}));
  std::set<std::string> tokens;
  model.getTermTokens(tokens);
  EXPECT_EQ(tokens, (std::set<std::string>{"bank", "banking", "banks", "central", "loan", "loans",
                                           "orphan"}));
}

TEST_F(TermQueriesTest, TermTypeMap) {
  // Two types share id 3, and the expected map is keyed by lead term id.
  VORNML document;
  auto types = boost::make_shared<TypeContainer_>();
  auto t3 = boost::make_shared<Type_>();
  t3->id = 3;
  auto t3again = boost::make_shared<Type_>();
  t3again->id = 3;
  types->types = {t3, t3again};
  document.typeContainers.push_back(types);

  std::map<int, boost::shared_ptr<Type_>> out{{2, t3again}};
  // Expected keys are 1, 2 and 5. Term 1 gets the first type with id 3. The existing entry for 2
  // is not replaced, and 5 is present but null, since no type 5 exists.
  model.getTermTypeMap(document, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], t3);
  EXPECT_EQ(out[2], t3again);  // already present
  EXPECT_FALSE(out[5]);        // type 5 is not among the document's types
}

// Only the first type-3 XT_LEAD_TERMS group (bank3, loan) is read, not the appended "late" group.
// The existing key 2 keeps bank5 instead of loan.
TEST_F(TermQueriesTest, TermSetReadsOnlyTheFirstGroup) {
  model.lexGroups.push_back(group("XT_LEAD_TERMS", 3, {term(60, "late")}));
  std::map<int, boost::shared_ptr<RefObject_>> out{{2, bank5}};
  model.getTermSetForType(out, 3, "XT_LEAD_TERMS");
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], bank3);
  EXPECT_EQ(out[2], bank5);
  // A role no group has leaves out unchanged.
  model.getTermSetForType(out, 3, "XT_RELATION");
  EXPECT_EQ(out.size(), 2u);
}

// ---------------------------------------------------------------- category rules

TEST_F(TermQueriesTest, TypesOfCategoryRules) {
  // Expected {2, 6, 4}: the outer container's own type descriptors come before the nested ones.
  // Ids already present (2, the second 6) are skipped, and the term descriptor is ignored. The
  // empty taxonomy group adds nothing.
  TextModel_ rules;
  auto nested = container({descriptor(OBJECT_TYPE, 4), descriptor(OBJECT_TYPE, 2)});
  auto outer = container(
      {nested, descriptor(OBJECT_TYPE, 6), descriptor(OBJECT_TERM, 7), descriptor(OBJECT_TYPE, 6)});
  rules.lexGroups.push_back(categoryGroup({outer}));
  rules.lexGroups.push_back(group("TAXONOMY", -1, {}, OBJECT_CATEGORY));
  std::vector<int> ids{2};
  rules.getTypeIDsInCategories(ids);
  EXPECT_EQ(ids, (std::vector<int>{2, 6, 4}));

  // Both type containers hold ids 6 and 4, so names from every container are expected. Type 2 has
  // no Type_ and gives no name.
  VORNML document;
  for (const char* name : {"Money", "Cash"}) {
    auto types = boost::make_shared<TypeContainer_>();
    for (int id : {6, 4}) {
      auto t = boost::make_shared<Type_>();
      t->id = id;
      t->name = std::string(name) + std::to_string(id);
      types->types.push_back(t);
    }
    document.typeContainers.push_back(types);
  }
  std::set<std::string> names;
  rules.getTypeNamesInCategories(document, names);
  EXPECT_EQ(names, (std::set<std::string>{"Cash4", "Cash6", "Money4", "Money6"}));
}

TEST_F(TermQueriesTest, SequenceOperators) {
  // An AND counts as a sequence only with SCOPE_TL. SEQUENCE counts at any scope, BOOLOP_TL counts
  // at clause scope, and an OR/TU rule counts only through a nested SEQUENCE container. The
  // category-level check must agree when an empty default container precedes the rule.
  const struct {
    BoolOp op;
    Scope scope;
    bool nestedSequence;
    bool expected;
  } cases[] = {
      {BOOLOP_AND, SCOPE_TL, false, true},      {BOOLOP_AND, SCOPE_TU, false, false},
      {BOOLOP_SEQUENCE, SCOPE_TU, false, true}, {BOOLOP_TL, SCOPE_CLAUSE, false, true},
      {BOOLOP_OR, SCOPE_TU, true, true},
  };
  for (const auto& c : cases) {
    auto rule = container({descriptor(OBJECT_TERM, 1)}, c.op, c.scope);
    if (c.nestedSequence) rule->children.push_back(container({}, BOOLOP_SEQUENCE));
    TextModel_ rules;
    EXPECT_EQ(rules.isSeqOpDefinedInDescriptorContainer(rule), c.expected) << c.op << c.scope;
    rules.lexGroups.push_back(categoryGroup({container({}), rule}));
    EXPECT_EQ(rules.isSequenceOpDefinedInCategories(), c.expected) << c.op << c.scope;
  }
}

// ---------------------------------------------------------------- orphans

TEST_F(TermQueriesTest, OrphanedDescriptors) {
  // Expected per kind: a type is an orphan when not in validTypes, a concept when in
  // removedConcepts, and a term when its id exceeds 100 and is not in the map (100 itself is kept,
  // 500 maps to 1). Strings and clusters are never orphans.
  std::vector<int> validTypes{4};
  std::vector<int> removedConcepts{8};
  const struct {
    ObjectType kind;
    int refId;
    bool orphan;
  } cases[] = {
      {OBJECT_TYPE, 4, false},    {OBJECT_TYPE, 5, true},      {OBJECT_CONCEPT, 8, true},
      {OBJECT_CONCEPT, 9, false}, {OBJECT_TERM, 100, false},   {OBJECT_TERM, 101, true},
      {OBJECT_TERM, 500, false},  {OBJECT_STRING, 999, false}, {OBJECT_CLUSTER, 999, false},
  };
  for (const auto& c : cases) {
    auto rule = container({descriptor(c.kind, c.refId)});
    EXPECT_EQ(model.orphanizeDescriptors(rule, validTypes, removedConcepts, 100, {{500, 1}}),
              c.orphan)
        << c.kind << " " << c.refId;
  }
}

// An orphan does not stop the remapping of the children after it.
TEST_F(TermQueriesTest, OrphanDoesNotStopTheRemapping) {
  // Type 4 is an orphan because validTypes is empty. The later direct and nested term descriptors
  // must still be remapped to 1 and 2.
  std::vector<int> validTypes;
  std::vector<int> removedConcepts;
  auto mapped = descriptor(OBJECT_TERM, 500);
  auto nestedMapped = descriptor(OBJECT_TERM, 501);
  auto rule = container({descriptor(OBJECT_TYPE, 4), mapped, container({nestedMapped})});
  const std::map<int, int> termIdMap{{500, 1}, {501, 2}};
  EXPECT_TRUE(model.orphanizeDescriptors(rule, validTypes, removedConcepts, 100, termIdMap));
  EXPECT_EQ(mapped->refId, 1);
  EXPECT_EQ(nestedMapped->refId, 2);

  // An orphan only in a nested container makes the whole rule one.
  auto clean = container({descriptor(OBJECT_TERM, 3), container({descriptor(OBJECT_TYPE, 9)})});
  // Only the nested type 9 is an orphan, and that alone makes the result true.
  EXPECT_TRUE(model.orphanizeDescriptors(clean, validTypes, removedConcepts, 100, termIdMap));

  // Over every category's containers.
  auto first = descriptor(OBJECT_TERM, 500);
  auto second = descriptor(OBJECT_TERM, 501);
  // Concept 1 is removed in the first container, yet remapping reaches both that container and the
  // next.
  TextModel_ rules;
  rules.lexGroups.push_back(
      categoryGroup({container({descriptor(OBJECT_CONCEPT, 1), first}), container({second})}));
  std::vector<int> removed{1};
  rules.orphanizeDescriptors(validTypes, removed, 100, termIdMap);
  EXPECT_EQ(first->refId, 1);
  EXPECT_EQ(second->refId, 2);
}

TEST_F(TermQueriesTest, ExtractionFlagOfTermsAboveAnId) {
  // Expected: xtr is cleared only on terms with id above 10 in XT_LEAD_TERMS and TLA_PSEUDO_TERM
  // groups (the pseudo terms 30 and 31 included). Follow terms 10–13 and the lower-case group's 40
  // keep it set.
  model.orphanizeLeadTermsHavingIdGreaterThan(10);
  for (const auto& g : model.lexGroups) {
    for (const auto& element : g->elements) {
      auto t = boost::dynamic_pointer_cast<Term_>(element);
      if (!t) continue;
      const bool cleared =
          t->id > 10 && (g->role == "XT_LEAD_TERMS" || g->role == "TLA_PSEUDO_TERM");
      EXPECT_EQ(t->xtr, !cleared) << t->id << " " << g->role;
    }
  }
}

TEST_F(TermQueriesTest, ConceptsAboveAnIdAndRetyped) {
  // Only high holds a term id above 10. The concept in the lead-term group is expected to be
  // skipped.
  auto low = concept(1, {2, 3});
  auto high = concept(2, {11, 12, 3});
  auto ignored = group("XT_LEAD_TERMS", 1, {concept(3, {50})});  // not a concept group
  auto concepts = group("CONCEPTS", -1, {low, high}, OBJECT_CONCEPT);
  TextModel_ m;
  m.lexGroups = {ignored, concepts};
  std::vector<int> ids;
  m.getConceptsHavingLeadTermIdGreaterThan(10, ids);
  EXPECT_EQ(ids, std::vector<int>{2});

  std::vector<std::pair<boost::shared_ptr<Concept_>, boost::shared_ptr<lexGroup_>>> changed;
  std::map<int, int> none;
  // No mapping, so nothing is reported. With {3→30, 12→120}, both concepts are rewritten in place
  // and reported with their group, low first. Unmapped ids 2 and 11 stay.
  m.getConceptsHavingTermWithNewType(none, changed);
  EXPECT_TRUE(changed.empty());
  std::map<int, int> idMap{{3, 30}, {12, 120}};
  m.getConceptsHavingTermWithNewType(idMap, changed);
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].first, low);
  EXPECT_EQ(changed[0].second, concepts);
  EXPECT_EQ(low->termIds, (std::vector<int>{2, 30}));
  EXPECT_EQ(high->termIds, (std::vector<int>{11, 120, 30}));
}

// ---------------------------------------------------------------- merge and sort

TEST_F(TermQueriesTest, MergeTermGroups) {
  // New type: the lead group itself is appended; a relation group is not.
  auto fresh = group("XT_LEAD_TERMS", 6, {term(70, "new")});
  // A lead group of a type the model lacks is appended as the same object. A relation group of
  // unknown type and an unknown role are expected to add nothing.
  model.mergeTermLexGroups(fresh, false);
  EXPECT_EQ(model.lexGroups.back(), fresh);
  const size_t count = model.lexGroups.size();
  model.mergeTermLexGroups(group("TLA_RELATION", 6, {}), false);
  model.mergeTermLexGroups(group("SYNONYM_TERMS", 3, {term(1, "x")}), false);
  EXPECT_EQ(model.lexGroups.size(), count);

  // Merge mode: a known id merges into the own term, a new id is appended.
  auto known = term(2, "loan");
  // This merges into the first type-3 lead group. The known id 2 copies occ and used onto the
  // existing loan object, which keeps its place, and the new id 3 is appended.
  known->occ = 9;
  known->used = true;
  auto added = term(3, "credit");
  model.mergeTermLexGroups(group("XT_LEAD_TERMS", 3, {known, added}), false);
  const auto& leads = model.lexGroups[1];
  ASSERT_EQ(leads->elements.size(), 3u);
  EXPECT_EQ(leads->elements[1], loan);
  EXPECT_EQ(loan->occ, 9);
  EXPECT_TRUE(loan->used);
  EXPECT_EQ(leads->elements[2], added);

  // Replace mode: the found group takes the incoming elements.
  auto replacement = group("XT_LEAD_TERMS", 5, {term(80, "only")});
  // The type-5 group keeps its identity but takes the incoming element vector.
  model.mergeTermLexGroups(replacement, true);
  EXPECT_EQ(model.lexGroups[3]->elements, replacement->elements);
  EXPECT_NE(model.lexGroups[3], replacement);
}

TEST_F(TermQueriesTest, MergeRelations) {
  // An incoming relation whose termIds equal an own one sets used on the own relation, whatever
  // its id. {5, 4} equals no own list and is not appended.
  auto own = boost::make_shared<TermVector_>();
  own->id = 1;
  own->termIds = {4, 5};
  TextModel_ m;
  m.lexGroups.push_back(group("TLA_RELATION", 9, {own}));
  auto same = boost::make_shared<TermVector_>();
  same->id = 77;
  same->termIds = {4, 5};
  same->used = true;
  auto other = boost::make_shared<TermVector_>();
  other->termIds = {5, 4};
  m.mergeTermLexGroups(group("TLA_RELATION", 9, {same, other}), false);
  EXPECT_TRUE(own->used);
  EXPECT_EQ(m.lexGroups[0]->elements.size(), 1u);  // no equal list: dropped
}

TEST_F(TermQueriesTest, SortPutsTermGroupsFirst) {
  // Expected order by kind: lead, follow, relation, pseudo, concept, category, whatever the input
  // order.
  TextModel_ m;
  auto categories = group("TAXONOMY", -1, {}, OBJECT_CATEGORY);
  auto follow = group("XT_FOLLOW_TERMS", 1, {});
  auto concepts = group("CONCEPTS", -1, {}, OBJECT_CONCEPT);
  auto lead = group("XT_LEAD_TERMS", 1, {});
  auto pseudo = group("TLA_PSEUDO_TERM", 1, {});
  auto relations = group("TLA_RELATION", 1, {});
  m.lexGroups = {categories, pseudo, follow, concepts, relations, lead};
  m.sortLexGroups();
  EXPECT_EQ(m.lexGroups, (std::vector<boost::shared_ptr<lexGroup_>>{lead, follow, relations, pseudo,
                                                                    concepts, categories}));
}

}  // namespace

// Scoring documents against a compiled model: matches, weights,
// confidences, contributors, and the document scorer around the manager.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/KeldScorer.h"
#include "src/cpp/keldScore/src/ScoreManager.h"
#include "src/cpp/keldScore/tests/FakeViews.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"

namespace {

using keld_test::FakeDocument;
using keld_test::FakeSegment;
using keld_test::ModelBuilder;
using namespace PEMB;

// Pairs a category id with its confidence so that a whole scoring result can be compared with
// EXPECT_EQ; two matches are equal only when both fields agree.
struct Match {
  int id;
  int confidence;
  bool operator==(const Match& o) const { return id == o.id && confidence == o.confidence; }
};
// Lets gtest print a mismatched result as {id, confidence} pairs rather than raw bytes.
std::ostream& operator<<(std::ostream& out, const Match& m) {
  return out << "{" << m.id << ", " << m.confidence << "}";
}

// Drains the iterator in the order it yields categories, so the expected vectors below must list
// them in that order. A null iterator gives an empty vector, which lets a null result be compared
// with an empty list.
std::vector<Match> Matches(IMatchedCategoriesIterator* categories) {
  std::vector<Match> out;
  while (categories && categories->hasMore()) {
    IMatchedCategory* c = categories->next();
    out.push_back({c->getCategoryId(), c->getConfidence()});
  }
  return out;
}

// "t1" for a term, "r100" for a rule, "s..." for a sequence.
std::vector<std::string> Contributors(IMatchedCategory& category) {
  // The caller owns each iterator made by createContributorsIterator, so it is held here and freed
  // on return. Object type 1 is written with the prefix "t" and 0x2000000 with "r"; any other type
  // shows as "?".
  std::vector<std::string> out;
  std::unique_ptr<IContributorsIterator> it(category.createContributorsIterator());
  while (it->hasMore()) {
    IContributor* k = it->next();
    const char* prefix = k->getObjectType() == 1           ? "t"
                         : k->getObjectType() == 0x2000000 ? "r"
                                                           : "?";
    out.push_back(prefix + std::to_string(k->getId()));
  }
  return out;
}

// Terms 1 to 4 of type 3; category 1 "Top" with sub-category 2 "Sub".
class Scoring : public ::testing::Test {
 protected:
  // Terms 1 to 4 get the forms "term1" to "term4", which the contributor test reads back. The
  // second category names the first as its parent.
  Scoring() {
    leads = &model.LeadTerms(3);
    for (int id = 1; id <= 4; ++id) model.Term(*leads, id, "term" + std::to_string(id));
    top = &model.Category(1, "Top");
    sub = &model.Category(2, "Sub", top);
  }
  // A container of `op` over the terms, on `category`.
  void Rule(Category_& category, int id, BoolOp op, const std::vector<int>& termIds) {
    // Each call makes one container, with one term descriptor per id, in the order given.
    DescriptorContainer_& container = model.Container(category, id, op);
    for (int t : termIds) model.Descriptor(container, OBJECT_TERM, t);
  }
  IMatchedCategoriesIterator* Score(FakeSegment& segment) {
    // The manager is built on the first Score only, so a test can finish building the model first.
    // Later calls reuse it, so whatever one call leaves in the manager can reach the next.
    if (!manager) manager.reset(new ScoreManager(model.Get()));
    keld_test::FakeTermIterator terms(segment);
    keld_test::FakeRelationIterator relations(segment);
    return manager->Score(terms, relations);
  }

  ModelBuilder model;
  lexGroup_* leads;
  Category_* top;
  Category_* sub;
  std::unique_ptr<ScoreManager> manager;
};

// Traced cases: 3 over total 10 gives 3 x (1000/10 + 1000) = 3300. 2 over 3 gives 2 x (333 + 1000)
// = 2666, with integer division. Weight 0 over 1200 gives 1000, so a weight of 0 counts as 1.
// Total 0 adds nothing to the 1000. Products above INT_MAX, such as 2000000 x 2000, stop at
// INT_MAX.
TEST(Confidence, WeightTimesThousandOverTotalPlusThousand) {
  struct Case {
    int weight;
    int64_t total;
    int confidence;
  };
  const Case cases[] = {
      {3, 10, 3300},   {2, 3, 2666}, {1, 1500, 1000},       {4, 1, 8000},
      {0, 1200, 1000}, {5, 0, 5000}, {INT_MAX, 1, INT_MAX}, {2000000, 1, INT_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ConfidenceOf(c.weight, c.total), c.confidence) << c.weight << " / " << c.total;
  }
}

// Only the OR on the sub-category holds, yet both categories match, because a true rule also
// credits the category's ancestors. Term 1 has a frequency of 4 but contributes a weight of 1.
TEST_F(Scoring, TrueRulesCreditTheirCategoryAndItsAncestors) {
  Rule(*sub, 200, BOOLOP_OR, {1, 2});
  Rule(*top, 100, BOOLOP_AND, {3, 4});
  FakeSegment segment;
  segment.terms = {{1, 3, 4}, {9, 3, 2}};  // term 9 is not in the model
  segment.relations = {{4, {{1, 3}}}};
  // Term total 6, relation total 4: weight 1 x (100 + 1000).
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 1100}, {2, 1100}}));
  // Every document term is cleared, the unknown term 9 included, and the single relation is read
  // once.
  EXPECT_EQ(segment.clearedTerms, 2);
  EXPECT_EQ(segment.relationsRead, 1);
  // The unknown id is left in the manager's terms as an entry with the form "empty form".
  EXPECT_EQ(manager->Terms().GetTerm(9)->form, "empty form");  // a placeholder stays
}

// With no lead terms, nothing matches and the relations are not read at all.
TEST_F(Scoring, DocumentWithoutLeadTermsMatchesNothing) {
  DescriptorContainer_& container = model.Container(*top, 100, BOOLOP_NOT);
  model.Descriptor(container, OBJECT_TERM, 4);
  FakeSegment segment;
  segment.relations = {{1, {{1, 3}}}};
  EXPECT_TRUE(Matches(Score(segment)).empty());
  EXPECT_EQ(segment.relationsRead, 0);
  // With a term, the same rule holds with weight 0, counted as 1.
  segment.terms = {{1, 3, 1200}};
  segment.relations.clear();
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 1000}}));
}

// The OR gives weight 1 and the AND gives 2, so 3 in all. The total is 3, so the confidence is 3 x
// (1000/3 + 1000) = 3999. On the second call the same document scores 6 x 1333 = 7998, because
// what the manager holds from the first call adds to the weights.
TEST_F(Scoring, TwoTrueRulesAddUpAndTheCategoryComesOnce) {
  Rule(*top, 100, BOOLOP_OR, {1});
  Rule(*top, 101, BOOLOP_AND, {2, 3});
  FakeSegment segment;
  segment.terms = {{1, 3, 1}, {2, 3, 1}, {3, 3, 1}};
  // Weights 1 and 1 + 1: 3 x (333 + 1000).
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 3999}}));
  // Scored again: every term has been seen once more, so weighs one more.
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 7998}}));
}

// The rule's terms are given as 2, 1 but are listed by id. Term 2 is listed although the document
// lacks it. Each new iterator appends the same contributors again, which doubles the list on the
// second call.
TEST_F(Scoring, ContributorsAreRuleTermsThenRulesAndRepeatOnASecondCall) {
  Rule(*top, 100, BOOLOP_OR, {2, 1});
  FakeSegment segment;
  segment.terms = {{1, 3, 2}};
  IMatchedCategoriesIterator* categories = Score(segment);
  ASSERT_TRUE(categories->hasMore());
  IMatchedCategory* category = categories->next();
  EXPECT_EQ(Contributors(*category), (std::vector<std::string>{"t1", "t2", "r100"}));
  EXPECT_EQ(Contributors(*category),
            (std::vector<std::string>{"t1", "t2", "r100", "t1", "t2", "r100"}));
  std::unique_ptr<IContributorsIterator> it(category->createContributorsIterator());
  // The first contributor carries the document frequency as its occurrences and the term's type.
  // Its contribution is 0.
  IContributor* first = it->next();
  EXPECT_EQ(first->getForm(), "term1");
  EXPECT_EQ(first->getOccurrences(), 2);
  EXPECT_EQ(first->getType(), 3);
  EXPECT_EQ(first->getContribution(), 0.0f);
  EXPECT_EQ(category->createTermContributorsIterator(), nullptr);
  EXPECT_EQ(category->createTypeContributorsIterator(), nullptr);
  EXPECT_EQ(category->getCategoryName(), "Top");
  EXPECT_EQ(category->getCategoryPath(), "Top");
  EXPECT_EQ(category->getCode(), "code1");
}

// The term named only by the nested container still makes both the outer rule and the nested rule
// contributors, and term 1 is listed though it is absent.
TEST_F(Scoring, TrueSubRulesFollowTheirRule) {
  DescriptorContainer_& outer = model.Container(*top, 100, BOOLOP_OR);
  model.Descriptor(outer, OBJECT_TERM, 1);
  model.Descriptor(model.Nested(outer, 101, BOOLOP_OR), OBJECT_TERM, 2);
  FakeSegment segment;
  segment.terms = {{2, 3, 1}};
  IMatchedCategoriesIterator* categories = Score(segment);
  ASSERT_TRUE(categories->hasMore());
  EXPECT_EQ(Contributors(*categories->next()),
            (std::vector<std::string>{"t1", "t2", "r100", "r101"}));
}

// Top is matched only through its child, so it reports false for its own descriptors, while Sub
// reports true.
TEST_F(Scoring, OwnDescriptorsTellParentFromChild) {
  Rule(*sub, 200, BOOLOP_OR, {1});
  Rule(*top, 100, BOOLOP_OR, {4});
  FakeSegment segment;
  segment.terms = {{1, 3, 1}};
  std::vector<std::pair<int, bool>> own;
  IMatchedCategoriesIterator* categories = Score(segment);
  while (categories->hasMore()) {
    IMatchedCategory* c = categories->next();
    own.push_back({c->getCategoryId(), c->isMatchedByOwnDescriptors()});
  }
  EXPECT_EQ(own, (std::vector<std::pair<int, bool>>{{1, false}, {2, true}}));
  // A category without a container of its own.
  kscore::Category loose(9);
  KeldMatchedCategory view;
  view.Point(&loose);
  EXPECT_FALSE(view.isMatchedByOwnDescriptors());
}

// Relations are written as {frequency, slots}, with each slot as {term id, type}. The sequence
// container requires slot order, so the reversed relation alone fails to match. Adding the
// relation in order makes it match: the total is 1 + 1 + 2 = 4, giving 1000/4 = 250.
TEST_F(Scoring, TextLinkSequenceRulesMatchARelation) {
  DescriptorContainer_& sequence = model.Container(*top, 100, BOOLOP_SEQUENCE);
  model.Descriptor(sequence, OBJECT_TERM, 1);
  model.Descriptor(sequence, OBJECT_TERM, 2);
  FakeSegment segment;
  segment.terms = {{1, 3, 1}};
  segment.relations = {{1, {{2, 3}, {1, 3}}}};
  EXPECT_TRUE(Matches(Score(segment)).empty());
  segment.relations = {{1, {{2, 3}, {1, 3}}}, {2, {{1, 3}, {2, 3}}}};
  // Term total 1, relation total 3: weight 1 x (250 + 1000).
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 1250}}));
}

// A term of type 3 leaves the type rule false. Two terms of type 7 give weight 2 over a total of
// 2, so 2 x (500 + 1000) = 3000.
TEST_F(Scoring, TypeRulesCountMatchingTerms) {
  model.Type(7, "Person");
  DescriptorContainer_& types = model.Container(*top, 100, BOOLOP_OR);
  model.Descriptor(types, OBJECT_TYPE, 7);
  FakeSegment segment;
  segment.terms = {{1, 3, 1}};
  EXPECT_TRUE(Matches(Score(segment)).empty());
  segment.terms = {{1, 7, 1}, {2, 7, 1}};
  EXPECT_EQ(Matches(Score(segment)), (std::vector<Match>{{1, 2 * 1500}}));
}

// After a Score, what every part of the model says against what each rule's
// own expression and the rules' categories say: a document must leave
// nothing to the next, and rules sharing a nested subtree must each hold
// their own answer.
class ScoringInTurn : public Scoring {
 protected:
  // The model covers a nested AND under Sub's OR, an AND and a NOT on Top, and a type rule and an
  // ordered sequence on Other. Together these let each case reach every kind of expression.
  ScoringInTurn() {
    model.Type(7, "Place");
    other = &model.Category(3, "Other");
    DescriptorContainer_& outer = model.Container(*sub, 200, BOOLOP_OR);
    model.Descriptor(outer, OBJECT_TERM, 1);
    model.Descriptor(outer, OBJECT_TERM, 2);
    DescriptorContainer_& inner = model.Nested(outer, 201, BOOLOP_AND);
    model.Descriptor(inner, OBJECT_TERM, 3);
    model.Descriptor(inner, OBJECT_TERM, 4);
    Rule(*top, 100, BOOLOP_AND, {1, 3});
    Rule(*top, 101, BOOLOP_NOT, {4});
    model.Descriptor(model.Container(*other, 300, BOOLOP_OR), OBJECT_TYPE, 7);
    DescriptorContainer_& linked = model.Container(*other, 301, BOOLOP_SEQUENCE);
    model.Descriptor(linked, OBJECT_TERM, 1);
    model.Descriptor(linked, OBJECT_TERM, 2);
  }

  // Checks the state `segment` left; `what` names it in failures.
  void ExpectConsistent(const FakeSegment& segment, IMatchedCategoriesIterator* scored,
                        const std::string& what) {
    // Re-evaluates each rule's own expression apart from the manager. With no lead terms every
    // rule must read false, because scoring stops there. The std::map keeps category ids
    // ascending, the same order as the result in the earlier tests.
    std::map<int, int> weights;  // category id: its rules' weights
    for (const kscore::RulePtr& rule : manager->Rules().rules) {
      int weight = 0;
      const bool holds = !segment.terms.empty() && rule->expression->Evaluate(weight);
      EXPECT_EQ(rule->matched, holds) << what << ", rule " << rule->id;
      EXPECT_EQ(rule->weight, holds ? weight : 0) << what << ", rule " << rule->id;
      if (!holds) continue;
      for (kscore::Category* category : rule->categories) weights[category->id] += weight;
    }
    // The total sums the frequencies of the terms and of the relations, as the confidence formula
    // needs.
    int64_t total = 0;
    for (const keld_test::FakeTerm& term : segment.terms) total += term.freq;
    for (const keld_test::FakeRelation& relation : segment.relations) total += relation.freq;
    std::vector<Match> expected;
    for (const auto& entry : weights) {
      expected.push_back({entry.first, ConfidenceOf(entry.second, total)});
    }
    EXPECT_EQ(Matches(scored), expected) << what;
    // A category must be matched exactly when some true rule credited it. Its container must be
    // matched exactly when one of its own rules holds.
    for (const auto& entry : manager->Categories().categories) {
      const kscore::Category& category = *entry.second;
      EXPECT_EQ(category.matched, weights.count(category.id) != 0) << what << ", " << category.id;
      if (!category.container) continue;
      bool own = false;
      for (const kscore::RulePtr& rule : category.container->rules) own = own || rule->matched;
      EXPECT_EQ(category.container->matched, own) << what << ", container of " << category.id;
    }
    // This also covers types created by earlier documents, which must not stay marked for a later
    // one.
    for (const auto& entry : manager->Types().types) {
      bool named = false;
      for (const keld_test::FakeTerm& term : segment.terms)
        named = named || term.type == entry.first;
      EXPECT_EQ(entry.second->matched, named) << what << ", type " << entry.first;
    }
  }

  Category_* other;
};

TEST_F(ScoringInTurn, EachDocumentStandsAlone) {
  struct Case {
    const char* name;
    std::vector<keld_test::FakeTerm> terms;
    std::vector<keld_test::FakeRelation> relations;
  };
  const Case cases[] = {
      {"the outer or", {{1, 3, 2}, {2, 3, 1}}, {}},
      {"no lead terms", {}, {{1, {{1, 3}, {2, 3}}}}},
      {"the nested and, a type, a not that fails", {{3, 7, 1}, {4, 7, 3}}, {}},
      {"an and over two containers, a link", {{1, 3, 1}, {3, 3, 1}}, {{2, {{1, 3}, {2, 3}}}}},
      {"a term outside the model", {{9, 5, 1}}, {}},
      {"the outer or again, its terms weighing more", {{1, 3, 2}, {2, 3, 1}}, {}},
      {"terms and types of far and negative ids beside a model term",
       {{-4, -2, 1}, {3000000, 9000000, 2}, {1, 7, 1}},
       {}},
  };
  // In list order, then backwards: objects made by one document stay in
  // the model unmarked for the next, whichever comes first.
  const size_t count = sizeof cases / sizeof cases[0];
  // Turns at or past count run the cases backward: with 7 cases, turn 7 uses case 6 and turn 13
  // uses case 0.
  for (size_t turn = 0; turn < 2 * count; ++turn) {
    const Case& c = cases[turn < count ? turn : 2 * count - 1 - turn];
    FakeSegment segment;
    segment.terms = c.terms;
    segment.relations = c.relations;
    ExpectConsistent(segment, Score(segment), std::string(c.name) + (turn < count ? "" : ", back"));
  }
}

// With terms 1 and 2, rule 100 (an AND over 1 and 3) is false. Once it takes rule 200's
// expression, two rules hold one expression object, and each must still record its own answer,
// including on a repeat score.
TEST_F(ScoringInTurn, AReplacedExpressionIsFollowed) {
  FakeSegment segment;
  segment.terms = {{1, 3, 1}, {2, 3, 1}};
  ExpectConsistent(segment, Score(segment), "before");
  // The and of container 100 takes the or of container 200, and back.
  std::vector<kscore::RulePtr>& rules = manager->Rules().rules;
  kscore::Rule* andRule = nullptr;
  kscore::Rule* orRule = nullptr;
  for (const kscore::RulePtr& rule : rules) {
    if (rule->id == 100) andRule = rule.get();
    if (rule->id == 200) orRule = rule.get();
  }
  ASSERT_TRUE(andRule != nullptr && orRule != nullptr);
  const kscore::ExpressionPtr original = andRule->expression;
  andRule->expression = orRule->expression;
  ExpectConsistent(segment, Score(segment), "replaced");
  ExpectConsistent(segment, Score(segment), "replaced, scored again");
  EXPECT_TRUE(andRule->matched);
  andRule->expression = original;
  ExpectConsistent(segment, Score(segment), "put back");
  EXPECT_FALSE(andRule->matched);
}

// The second model is ignored once a first is set. Only category 1 matches, with 1 x (1000/1 +
// 1000) = 2000.
TEST(KeldScorer, KeepsTheFirstModelAndAnswersNullWithoutOne) {
  ModelBuilder first;
  first.Term(first.LeadTerms(1), 1, "one");
  first.Descriptor(first.Container(first.Category(1, "First"), 100), OBJECT_TERM, 1);
  ModelBuilder second;
  second.Term(second.LeadTerms(1), 1, "one");
  second.Descriptor(second.Container(second.Category(2, "Second"), 100), OBJECT_TERM, 1);

  FakeSegment segment;
  segment.terms = {{1, 1, 1}};
  FakeDocument document;
  document.segment = &segment;
  KeldScorer scorer;
  scorer.setSearchAllContributors(false);  // ignored: no model yet
  EXPECT_EQ(scorer.doScoring(document), nullptr);
  scorer.setVORNML(first.Get());
  scorer.setVORNML(second.Get());
  IMatchedCategoriesIterator* categories = scorer.doScoring(document);
  EXPECT_EQ(Matches(categories), (std::vector<Match>{{1, 2000}}));
  // A repeated call hands back the same iterator object.
  EXPECT_EQ(scorer.doScoring(document), categories);  // the same object, rewound
  // A document whose segment gives no term iterator is answered with null.
  segment.withoutTermIterator = true;
  EXPECT_EQ(scorer.doScoring(document), nullptr);
}

}  // namespace

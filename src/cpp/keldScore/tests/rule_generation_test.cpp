// Reading a text model into the category model and writing one rule text
// per descriptor container.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "src/cpp/keldScore/src/VornmlInterface.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"
#include "testsupport/RecordingCallback.h"

namespace {

using keld_test::ModelBuilder;
using namespace PEMB;
using namespace PEMB::kscore;

// The managers of one score manager, and the readers run in its order.
struct CompiledModel {
  // rules is bound to the other members before the constructor body runs. The readers then fill
  // them in order: terms, types, concepts, and last categories, which need the other three.
  explicit CompiledModel(VORNML& document)
      : rules(document, terms, types, sequences, ruleList, categories, containers) {
    VornmlTerms(document, terms).Extract();
    VornmlTypes(document, terms, types).Extract();
    VornmlConcepts(document, terms, concepts).Extract();
    VornmlCategories(document, categories, containers, terms, types, concepts).Extract();
  }
  TermManager terms;
  TypeManager types;
  ConceptManager concepts;
  SequenceManager sequences;
  RuleManager ruleList;
  CategoryManager categories;
  DescriptorContainerManager containers;
  // rules is declared last because members are built in declaration order, and its initializer
  // refers to every manager above it.
  CodedRules rules;
};

// Ids keeps the input order, so tests check the order of categories, rules and terms, not only
// which ones are present.
std::vector<int> Ids(const std::vector<Category*>& categories) {
  std::vector<int> ids;
  for (const Category* c : categories) ids.push_back(c->id);
  return ids;
}

// This is the overload for smart-pointer vectors. The non-template overload above is still chosen
// for plain Category* vectors.
template <typename Ptr>
std::vector<int> Ids(const std::vector<Ptr>& objects) {
  std::vector<int> ids;
  for (const auto& o : objects) ids.push_back(o->id);
  return ids;
}

TEST(RuleGeneration, ContainersBecomeRuleTexts) {
  // An item of a container: a descriptor of a kind, or a nested container
  // holding nothing.
  struct Item {
    // 'n' adds a nested container with no descriptors, which is written as "()".
    char what;  // 't' term, 'c' concept, 'y' type, 'k' cluster, 'n' empty nested container
    int id;
  };
  struct Case {
    const char* name;
    BoolOp op;
    Scope scope;
    std::vector<Item> items;
    const char* text;
  };
  // Worked examples: concept 10 expands to its terms as (t7|t8); concept 11 has no terms and is
  // left out; missing concept 99 and the cluster are dropped; missing term 99 and missing type 98
  // are written with id 0.
  const Case cases[] = {
      {"or", BOOLOP_OR, SCOPE_TU, {{'t', 5}, {'t', 6}}, "(t5|t6)"},
      {"and", BOOLOP_AND, SCOPE_TU, {{'t', 5}, {'t', 6}}, "(t5&t6)"},
      {"nor", BOOLOP_NOR, SCOPE_TU, {{'t', 5}, {'t', 6}}, "(!(t5|t6))"},
      {"nand", BOOLOP_NAND, SCOPE_TU, {{'t', 5}, {'t', 6}}, "(!(t5&t6))"},
      {"sequence", BOOLOP_SEQUENCE, SCOPE_TU, {{'t', 5}, {'t', 6}}, "{t5&t6}"},
      {"and in text-link scope", BOOLOP_AND, SCOPE_TL, {{'t', 5}, {'t', 6}}, "[t5&t6]"},
      {"text-link operator", BOOLOP_TL, SCOPE_TU, {{'t', 5}, {'t', 6}}, "[t5t6]"},
      {"not one term", BOOLOP_NOT, SCOPE_TU, {{'t', 5}}, "(!(t5))"},
      {"not two terms", BOOLOP_NOT, SCOPE_TU, {{'t', 5}, {'t', 6}}, "(!(t5t6))"},
      {"concept", BOOLOP_OR, SCOPE_TU, {{'c', 10}, {'t', 5}}, "((t7|t8)|t5)"},
      {"concept in sequence", BOOLOP_SEQUENCE, SCOPE_TU, {{'c', 10}}, "{{t7|t8}}"},
      {"concept without terms", BOOLOP_AND, SCOPE_TU, {{'t', 5}, {'c', 11}, {'t', 6}}, "(t5&t6)"},
      {"missing concept", BOOLOP_AND, SCOPE_TU, {{'t', 5}, {'c', 99}}, "(t5)"},
      {"cluster last", BOOLOP_AND, SCOPE_TU, {{'t', 5}, {'k', 1}}, "(t5)"},
      {"nested empty container", BOOLOP_AND, SCOPE_TU, {{'n', 0}, {'t', 5}}, "(()&t5)"},
      {"types", BOOLOP_OR, SCOPE_TU, {{'y', 3}, {'y', 98}}, "(y3|y0)"},
      {"missing term", BOOLOP_OR, SCOPE_TU, {{'t', 99}}, "(t0)"},
  };
  // A fresh model per case, so each container holds only its own items.
  for (const Case& c : cases) {
    ModelBuilder model;
    lexGroup_& leads = model.LeadTerms(3);
    for (int id : {5, 6, 7, 8}) model.Term(leads, id, "form" + std::to_string(id));
    // Concept 11 has no terms, which is how the "concept without terms" case gets an item that
    // writes nothing.
    model.Concept(10, {7, 8});
    model.Concept(11, {});
    model.Type(3, "Place");
    Category_& category = model.Category(1, "A");
    DescriptorContainer_& container = model.Container(category, 100, c.op, c.scope);
    for (const Item& item : c.items) {
      switch (item.what) {
        case 't':
          model.Descriptor(container, OBJECT_TERM, item.id);
          break;
        case 'c':
          model.Descriptor(container, OBJECT_CONCEPT, item.id);
          break;
        case 'y':
          model.Descriptor(container, OBJECT_TYPE, item.id);
          break;
        case 'k':
          model.Descriptor(container, OBJECT_CLUSTER, item.id);
          break;
        case 'n':
          // The nested container gets id 101 and no descriptors. Its "()" makes the outer text one
          // the rule reader refuses later (see RefusedTextsGiveNoRuleButKeepTheirTerms).
          model.Nested(container, 101, BOOLOP_AND);
          break;
      }
    }
    CompiledModel compiled(model.Get());
    // empty starts true. Every case expects it cleared, because each container has at least one
    // item.
    bool empty = true;
    bool textLinkOnly = true;
    EXPECT_EQ(compiled.rules.GenerateRule(container, empty, textLinkOnly), c.text) << c.name;
    EXPECT_FALSE(empty) << c.name;
  }
}

TEST(RuleGeneration, StringDescriptorsMatchLeadAndPseudoTermForms) {
  struct Case {
    const char* text;
    WildcardPos inWord;
    WildcardPos word;
    const char* expression;  // empty: not checked
    const char* item;
  };
  const WildcardPos none = WILDCARD_NONE;
  // Worked example: "st.paul" alone matches only t1, not t5 "stxpaul", because the dot is escaped.
  // An in-word end wildcard adds t2 "st.pauls"; an in-word start adds t19 "ast.paul"; word-level
  // end and start add t3 "st.paul bank" and t4 "the st.paul".
  const Case cases[] = {
      {"st.paul", none, none, "st\\.paul", "(t1)"},
      {"st.paul", WILDCARD_END, none, "st\\.paul([^ ]*)?", "(t1|t2)"},
      {"st.paul", WILDCARD_START, none, "([^ ]*)?st\\.paul", "(t1|t19)"},
      {"st.paul", WILDCARD_START_AND_END, none, "([^ ]*)?st\\.paul([^ ]*)?", "(t1|t2|t19)"},
      {"st.paul", none, WILDCARD_END, "st\\.paul( (.*))?", "(t1|t3)"},
      {"st.paul", none, WILDCARD_START, "((.*) )?st\\.paul", "(t1|t4)"},
      {"st.paul", none, WILDCARD_START_AND_END, "((.*) )?st\\.paul( (.*))?", "(t1|t3|t4)"},
      {"stxpaul", none, none, "", "(t5)"},
      // Every metacharacter stands for itself.
      {"a|b", none, none, "a\\|b", "(t6)"},
      {"+x", none, none, "\\+x", "(t8)"},
      {"x{2}", none, none, "x\\{2\\}", "(t9)"},
      {"x\\", none, none, "x\\\\", "(t10)"},
      {"(a)", none, none, "", "(t15)"},
      {"[a]", none, none, "", "(t16)"},
      {"^a$", none, none, "", "(t17)"},
      {".*?", none, none, "", "(t18)"},
      // Shift-JIS characters whose second byte is 0x5B to 0x5E.
      {"\x83\x5C", none, none, "", "(t11)"},
      {"\x83\x5B", none, none, "", "(t12)"},
      {"\x83\x5D", none, none, "", "(t13)"},
      {"\x83\x5E", none, none, "", "(t14)"},
      // A pseudo term counts; a term of another role does not.
      {"pseudo", none, none, "", "(t20)"},
      {"other", none, none, "", "(t0)"},
      {"nothing", none, none, "", "(t0)"},
  };
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  const char* forms[] = {"st.paul",  "st.pauls", "st.paul bank", "the st.paul", "stxpaul",
                         "a|b",      "a",        "+x",           "x{2}",        "x\\",
                         "\x83\x5C", "\x83\x5B", "\x83\x5D",     "\x83\x5E",    "(a)",
                         "[a]",      "^a$",      ".*?",          "ast.paul"};
  // Forms get ids 1 to 19 in array order. t7 "a" exists so that "a|b" would wrongly find it if the
  // bar were read as alternation.
  for (int i = 0; i < 19; ++i) model.Term(leads, i + 1, forms[i]);
  // The second argument names the group's role. Only the pseudo-term group counts besides lead
  // terms, so t20 is found and t21 gives (t0).
  model.Term(model.LeadTerms(1, "TLA_PSEUDO_TERM"), 20, "pseudo");
  model.Term(model.LeadTerms(1, "xt_lead_terms"), 21, "other");
  CompiledModel compiled(model.Get());
  for (const Case& c : cases) {
    Descriptor_ descriptor;
    descriptor.kind = OBJECT_STRING;
    descriptor.text = c.text;
    descriptor.aStar = c.inWord;
    descriptor.wStar = c.word;
    // An empty expression means the case checks only the rule item.
    if (*c.expression) {
      EXPECT_EQ(VornmlStringDescriptors::GenerateRegExp(descriptor), c.expression) << c.text;
    }
    // Every item is parenthesised, and term ids appear in the order of the lead-group forms.
    EXPECT_EQ(compiled.rules.AddStringDescriptorToRule(descriptor), c.item) << c.text;
  }
}

// Compiles every string descriptor with a broken expression when `broken`.
class MaybeBrokenExpressions : public CodedRules {
 public:
  // All other constructor arguments are forwarded to CodedRules, so the test passes the same
  // managers and callback as a real score manager.
  template <typename... Args>
  explicit MaybeBrokenExpressions(bool broken, Args&&... args)
      : CodedRules(std::forward<Args>(args)...), broken_(broken) {}

 protected:
  // When broken, every string descriptor gets an expression that cannot compile. Otherwise the
  // base class's expression is used.
  std::string DescriptorExpression(const Descriptor_& descriptor) override {
    return broken_ ? "(unclosed" : CodedRules::DescriptorExpression(descriptor);
  }

 private:
  bool broken_;
};

TEST(RuleGeneration, StringDescriptorsThatDoNotCompileAreReported) {
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  model.Term(leads, 1, "+ship");
  model.Term(leads, 2, "+ships");
  model.Term(leads, 3, "ship");
  Category_& category = model.Category(7, "Fleet");
  // With an end wildcard, "+ship" should find t1 "+ship" and t2 "+ships" but not t3 "ship", which
  // shows the plus is escaped.
  model.Descriptor(model.Container(category, 100), OBJECT_STRING, 0, "+ship").aStar = WILDCARD_END;
  struct Case {
    const char* name;
    bool broken;       // the expressions do not compile
    const char* rule;  // CurrentRule after GetRules
  };
  // The outer parentheses come from the container and the inner ones from the descriptor item.
  const Case cases[] = {
      // Escaped, the text compiles and finds its forms; nothing is reported.
      {"escaped", false, "((t1|t2))"},
      // An expression that still does not compile matches nothing, and says so.
      {"broken", true, "((t0))"},
  };
  for (const Case& c : cases) {
    // A fresh CompiledModel per case, so the rules of one case never see the other case's
    // managers.
    CompiledModel compiled(model.Get());
    pemb_test::RecordingCallback callback;
    MaybeBrokenExpressions rules(c.broken, model.Get(), compiled.terms, compiled.types,
                                 compiled.sequences, compiled.ruleList, compiled.categories,
                                 compiled.containers, &callback);
    // GetRules compiles the category's container, and with it the string descriptor, which reports
    // through the callback when its expression fails.
    rules.GetRules();
    EXPECT_EQ(rules.CurrentRule(), c.rule) << c.name;
    if (!c.broken) {
      EXPECT_TRUE(callback.messages().empty()) << c.name;
      continue;
    }
    // Exactly one warning per broken expression. It names the descriptor's text and the category
    // as "name" (catN).
    ASSERT_EQ(callback.messages().size(), 1u) << c.name;
    const CMessage& warning = callback.messages()[0];
    EXPECT_EQ(warning.getMessageLevel(), CMessage::MSG_WARNING);
    EXPECT_NE(warning.getMessage().find("\"+ship\""), std::string::npos) << warning.getMessage();
    EXPECT_NE(warning.getMessage().find("\"Fleet\" (cat7)"), std::string::npos)
        << warning.getMessage();
  }
}

TEST(RuleGeneration, StringDescriptorsSkipWhatIsNotATermInALeadGroup) {
  // A lead-term group may hold other elements: a concept, or an element
  // whose type says term but which is not one.
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  // The lead group gets a concept, a Concept_ that claims the term type, and a null element, all
  // before the real term 1.
  boost::shared_ptr<Concept_> concept(new Concept_());
  concept->id = 9;
  concept->termIds = {1};
  leads.elements.push_back(concept);
  boost::shared_ptr<Concept_> posing(new Concept_());
  posing->id = 8;
  posing->type = OBJECT_TERM;
  leads.elements.push_back(posing);
  leads.elements.push_back(boost::shared_ptr<RefObject_>());
  model.Term(leads, 1, "bank");
  CompiledModel compiled(model.Get());
  Descriptor_ descriptor;
  descriptor.kind = OBJECT_STRING;
  // An empty text with an end wildcard matches any form, so only the skipping of the non-terms
  // keeps the result at (t1).
  descriptor.text = "";
  descriptor.aStar = WILDCARD_END;
  descriptor.wStar = WILDCARD_NONE;
  EXPECT_EQ(compiled.rules.AddStringDescriptorToRule(descriptor), "(t1)");
}

TEST(RuleGeneration, StringDescriptorWithoutLexicalGroupsNamesTermZero) {
  ModelBuilder model;
  // A model with no lexical groups at all.
  CompiledModel compiled(model.Get());
  Descriptor_ descriptor;
  descriptor.kind = OBJECT_STRING;
  descriptor.text = "bank";
  // With no lexical groups the descriptor names term 0, the same as a text that matches nothing.
  EXPECT_EQ(compiled.rules.AddStringDescriptorToRule(descriptor), "(t0)");
}

TEST(RuleGeneration, ModelReadsTermsTypesAndTheCategoryTree) {
  ModelBuilder model;
  lexGroup_& places = model.LeadTerms(3);
  model.Term(places, 5, "paris");
  model.Term(places, 6, "rome");
  lexGroup_& people = model.LeadTerms(4);
  model.Term(people, 5, "paris again");  // keeps its first form, takes the last type
  model.Term(people, 7, "anna");
  model.Type(3, "Place");
  model.Type(0, "Unknown");
  model.Concept(10, {6, 7});
  // Category A is the root, so B's path and its terms' category lists run up to A.
  Category_& a = model.Category(1, "A", nullptr, "taxonomy");
  Category_& b = model.Category(2, "B", &a);
  model.Descriptor(model.Container(b, 200), OBJECT_TERM, 5);
  DescriptorContainer_& concepts = model.Container(b, 201);
  model.Descriptor(concepts, OBJECT_CONCEPT, 10);
  model.Descriptor(concepts, OBJECT_CONCEPT, 99);  // not in the model: nothing
  model.Descriptor(model.Container(a, 100), OBJECT_TYPE, 3);
  DescriptorContainer_& sequence = model.Container(a, 101, BOOLOP_SEQUENCE);
  model.Descriptor(sequence, OBJECT_TERM, 6);
  model.Descriptor(sequence, OBJECT_TERM, 7);
  CompiledModel compiled(model.Get());
  compiled.rules.GetRules();

  TermPtr paris = compiled.terms.GetTerm(5);
  EXPECT_EQ(paris->form, "paris");
  EXPECT_EQ(paris->type, 4);
  // The term manager and the type manager both hold an id 0 entry, with this fixed form or name,
  // even though the model has no such term.
  EXPECT_EQ(compiled.terms.GetTerm(0)->form, "xxxxxxxxxxx");
  EXPECT_EQ(compiled.types.GetType(0)->name, "xxxxxxxxxxx");
  EXPECT_EQ(compiled.types.GetType(3)->name, "Place");
  // Term 5 is listed under type 3 although its own type is now 4: the type keeps the terms of the
  // group that first named them.
  EXPECT_EQ(Ids(compiled.types.GetType(3)->terms), (std::vector<int>{5, 6}));
  EXPECT_EQ(compiled.concepts.GetConcept(10)->terms.size(), 2u);

  CategoryPtr catA = compiled.categories.GetCategory(1);
  CategoryPtr catB = compiled.categories.GetCategory(2);
  EXPECT_EQ(catB->path, "A/B");
  EXPECT_EQ(catB->code, "code2");
  EXPECT_EQ(catB->parent, catA.get());
  // A term lists its category first, then each ancestor: B, then A.
  EXPECT_EQ(Ids(paris->categories), (std::vector<int>{2, 1}));
  // B's terms: its term, then the concept's; A has B's and none of the
  // sequence container's.
  EXPECT_EQ(Ids(catB->terms), (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(Ids(catA->terms), (std::vector<int>{5, 6, 7}));
  // B's types are the types of its terms: 3 from term 5 and term 6, 4 from term 7.
  EXPECT_EQ(Ids(catB->types), (std::vector<int>{3, 4}));  // the concept terms' types
  // A gets B's types plus 3 from its own type container; the repeated 3 is kept.
  EXPECT_EQ(Ids(catA->types), (std::vector<int>{3, 4, 3}));
  EXPECT_EQ(Ids(catB->container->terms), (std::vector<int>{5, 6, 7}));

  // Rules: children first; each on its category and the ancestors.
  EXPECT_EQ(Ids(compiled.ruleList.rules), (std::vector<int>{200, 201, 100, 101}));
  // Child rules come before the parent's (200, 201 before 100, 101), and each rule is listed on
  // its category and on every ancestor.
  EXPECT_EQ(Ids(catB->rules), (std::vector<int>{200, 201}));
  EXPECT_EQ(Ids(catA->rules), (std::vector<int>{200, 201, 100, 101}));
  EXPECT_EQ(Ids(catA->container->rules), (std::vector<int>{100, 101}));
  // Rule 201 belongs to B and, through B, to A.
  EXPECT_EQ(Ids(compiled.ruleList.rules[1]->categories), (std::vector<int>{2, 1}));
  // The sequence container's text becomes a key of the sequence manager.
  EXPECT_EQ(compiled.sequences.sequences.count("{t6&t7}"), 1u);
}

TEST(RuleGeneration, RefusedTextsGiveNoRuleButKeepTheirTerms) {
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  model.Term(leads, 5, "five");
  Category_& a = model.Category(1, "A");
  // This container writes "(()&t5)" because of its empty nested container.
  DescriptorContainer_& refused = model.Container(a, 100, BOOLOP_AND);
  model.Nested(refused, 101, BOOLOP_AND);
  model.Descriptor(refused, OBJECT_TERM, 5);
  // An OR container with no descriptors writes "()".
  model.Container(a, 102, BOOLOP_OR);  // writes "()"
  CompiledModel compiled(model.Get());
  compiled.rules.GetRules();
  // Both texts are refused, so no rule is made.
  EXPECT_TRUE(compiled.ruleList.rules.empty());
  // Term 5 is still listed on category 1, even though no rule was made.
  EXPECT_EQ(Ids(compiled.categories.GetCategory(1)->terms), (std::vector<int>{5}));
}

TEST(RuleGeneration, NestedContainersBecomeSubRules) {
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  model.Term(leads, 5, "five");
  model.Term(leads, 6, "six");
  Category_& a = model.Category(1, "A");
  DescriptorContainer_& outer = model.Container(a, 100, BOOLOP_AND);
  model.Descriptor(outer, OBJECT_TERM, 5);
  model.Descriptor(model.Nested(outer, 101, BOOLOP_OR), OBJECT_TERM, 6);
  CompiledModel compiled(model.Get());
  compiled.rules.GetRules();
  // CurrentRule holds the last text compiled, which here is the nested container's.
  EXPECT_EQ(compiled.rules.CurrentRule(), "(t6)");
  ASSERT_EQ(compiled.ruleList.rules.size(), 2u);
  const RulePtr& rule = compiled.ruleList.rules[0];
  // The outer rule records the nested container as a sub-rule.
  EXPECT_EQ(Ids(rule->subRules), (std::vector<int>{101}));
  // The nested rule is on the list but is attached to no category.
  EXPECT_TRUE(compiled.ruleList.rules[1]->categories.empty());
  // The outer rule's terms include the nested rule's term 6 along with its own term 5.
  EXPECT_EQ(rule->terms.size(), 2u);
}

TEST(RuleGeneration, ReadableTextsOfTheBase) {
  ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  model.Term(leads, 5, "paris");
  model.Term(leads, 6, "rome");
  model.Concept(10, {5, 6});
  model.Type(3, "Place");
  Category_& a = model.Category(1, "A");
  DescriptorContainer_& container = model.Container(a, 100, BOOLOP_NAND);
  model.Descriptor(container, OBJECT_TERM, 5);
  model.Descriptor(container, OBJECT_CONCEPT, 10);
  model.Descriptor(container, OBJECT_TYPE, 3);
  // VornmlRules writes readable texts from the model alone, without the managers.
  VornmlRules rules(model.Get());
  std::vector<std::string> texts;
  rules.GetRules(model.Get(), texts);
  // Terms are written by form, the concept as the OR of its terms' forms, the type as <name>, and
  // NAND as a negated AND.
  EXPECT_EQ(texts, (std::vector<std::string>{"!(paris&(paris|rome)&<Place>)"}));
}

}  // namespace

TEST(RuleGeneration, SubCategoryRepeatingAnAncestorsIdIsSkipped) {
  // A model whose sub-category reuses its parent's id must not turn the
  // parent chain into a loop that every walk up the taxonomy follows.
  ModelBuilder model;
  // One lead group for term 5. Its type id is 3, as in ModelText.
  model.Term(model.LeadTerms(3), 5, "paris");
  Category_& top = model.Category(1, "Top", nullptr, "taxonomy");
  Category_& again = model.Category(1, "Again", &top);
  model.Descriptor(model.Container(again, 200), OBJECT_TERM, 5);
  model.Descriptor(model.Container(top, 100), OBJECT_TERM, 5);
  // The repeated category id 1 comes second, under Top.
  CompiledModel compiled(model.Get());
  compiled.rules.GetRules();
  CategoryPtr category = compiled.categories.GetCategory(1);
  // The repeat is skipped, so category 1 is still Top: no parent and path "Top".
  EXPECT_EQ(category->parent, nullptr);
  EXPECT_EQ(category->path, "Top");
  // Term 5 is listed on category 1 only once, though both containers name it.
  EXPECT_EQ(Ids(compiled.terms.GetTerm(5)->categories), (std::vector<int>{1}));
}

namespace {

// Every rule the model compiles to, in the rule list's order:
// "id:printed expression:term ids:sub-rule ids", joined by " ; ".
std::string DescribeRules(const PEMB::kscore::RuleManager& rules) {
  // Each rule gives id, printed expression, term ids and sub-rule ids, separated by colons. Ids
  // are each followed by a comma, so an empty list shows as nothing between two colons, and no
  // rules give "".
  std::string out;
  for (const PEMB::kscore::RulePtr& rule : rules.rules) {
    std::ostringstream printed;
    rule->expression->Print(printed);
    // The printed form can differ from the generated text: a sequence or text-link expression is
    // prefixed with s, and redundant parentheses are dropped.
    out += (out.empty() ? "" : " ; ") + std::to_string(rule->id) + ":" + printed.str() + ":";
    for (const PEMB::kscore::TermPtr& term : rule->terms) out += std::to_string(term->id) + ",";
    out += ":";
    for (const PEMB::kscore::RulePtr& sub : rule->subRules) out += std::to_string(sub->id) + ",";
  }
  return out;
}

// Worked examples: sequence and text-link sub-rules print with s and give their parent no terms,
// so "sequence child" has only term 5. A refused text anywhere in the tree, as in "child refused
// alone", leaves no rules at all.
TEST(RuleGeneration, NestedContainersKeepTheirTextsAndSubRules) {
  using namespace PEMB;
  using keld_test::ModelBuilder;
  // A container written as a small tree: 't'<id> term, 'c'<id> concept,
  // 'N' an empty nested container, and nested containers given by their op.
  struct Node {
    char what;  // 't', 'c', 'n' (nested container), 'N' (empty nested)
    int id;
    BoolOp op;
    Scope scope;
    std::vector<Node> children;
  };
  // Helpers for building the test trees. Op and scope matter only for nested containers; the
  // leaves fill them with fixed values.
  auto T = [](int id) { return Node{'t', id, BOOLOP_OR, SCOPE_TU, {}}; };
  auto C = [](int id) { return Node{'c', id, BOOLOP_OR, SCOPE_TU, {}}; };
  auto N = [](int id, BoolOp op, std::vector<Node> children, Scope scope = SCOPE_TU) {
    return Node{'n', id, op, scope, children};
  };
  // An empty nested container. It is added with the fixed id 999 and writes "()".
  const Node empty{'N', 0, BOOLOP_AND, SCOPE_TU, {}};
  struct Case {
    const char* name;
    Node top;
    const char* text;   // the top container's rule text
    const char* rules;  // DescribeRules after GetRules
  };
  // Expected rules list the top rule first, then its sub-rules depth-first, as each nested
  // container is reached.
  const Case cases[] = {
      {"and over or", N(100, BOOLOP_AND, {T(5), N(101, BOOLOP_OR, {T(6), T(7)})}), "(t5&(t6|t7))",
       "100:(t5&(t6|t7)):5,6,7,:101, ; 101:(t6|t7):6,7,:"},
      {"or, and, not",
       N(100, BOOLOP_OR, {T(5), N(101, BOOLOP_AND, {T(6), N(102, BOOLOP_NOT, {T(7)})}), T(8)}),
       "(t5|(t6&(!(t7)))|t8)",
       "100:((t5|(t6&!t7))|t8):5,6,7,8,:101, ; 101:(t6&!t7):6,7,:102, ; 102:!t7:7,:"},
      {"refused top", N(100, BOOLOP_AND, {empty, T(5)}), "(()&t5)", ""},
      {"sequence child", N(100, BOOLOP_OR, {T(5), N(101, BOOLOP_SEQUENCE, {T(6), T(7)})}),
       "(t5|{t6&t7})", "100:(t5|s{t6&t7}):5,:101, ; 101:s{t6&t7}::"},
      {"text-link scope top", N(100, BOOLOP_AND, {T(5), N(101, BOOLOP_OR, {T(6), T(7)})}, SCOPE_TL),
       "[t5&(t6|t7)]", "100:s[t5&(t6|t7)]::101, ; 101:(t6|t7):6,7,:"},
      {"text-link child", N(100, BOOLOP_OR, {T(5), N(101, BOOLOP_TL, {T(6)})}), "(t5|[t6])",
       "100:(t5|s[t6]):5,:101, ; 101:s[t6]::"},
      {"not of two",
       N(100, BOOLOP_NOT, {N(101, BOOLOP_OR, {T(5), T(6)}), N(102, BOOLOP_AND, {T(7), T(8)})}),
       "(!((t5|t6)(t7&t8)))",
       "100:!(t7&t8):5,6,7,8,:101,102, ; 101:(t5|t6):5,6,: ; 102:(t7&t8):7,8,:"},
      {"chain",
       N(100, BOOLOP_AND,
         {T(1),
          N(101, BOOLOP_AND, {T(2), N(102, BOOLOP_AND, {T(3), N(103, BOOLOP_OR, {T(4), T(5)})})})}),
       "(t1&(t2&(t3&(t4|t5))))",
       "100:(t1&(t2&(t3&(t4|t5)))):1,2,3,4,5,:101, ; 101:(t2&(t3&(t4|t5))):2,3,4,5,:102, ; "
       "102:(t3&(t4|t5)):3,4,5,:103, ; 103:(t4|t5):4,5,:"},
      {"child refused alone", N(100, BOOLOP_AND, {T(5), N(101, BOOLOP_AND, {empty, T(6)})}),
       "(t5&(()&t6))", ""},
      {"child of two operands", N(100, BOOLOP_AND, {T(5), N(101, BOOLOP_NOT, {T(6), T(7)})}),
       "(t5&(!(t6t7)))", "100:(t6&!t7):5,6,7,:101, ; 101:!t7:6,7,:"},
      {"two operands first", N(100, BOOLOP_OR, {N(101, BOOLOP_NOT, {T(6), T(7)}), T(5)}),
       "((!(t6t7))|t5)", "100:(!t7|t5):5,6,7,:101, ; 101:!t7:6,7,:"},
      {"concept in nested",
       N(100, BOOLOP_AND,
         {T(5), N(101, BOOLOP_SEQUENCE, {C(10), T(6)}), N(102, BOOLOP_NAND, {C(10)})}),
       "(t5&{{t7|t8}&t6}&(!((t7|t8))))",
       "100:((t5&s{{t7|t8}&t6})&!(t7|t8)):5,7,8,:101,102, ; 101:s{{t7|t8}&t6}:: ; "
       "102:!(t7|t8):7,8,:"},
      {"sequence of nested",
       N(100, BOOLOP_SEQUENCE, {N(101, BOOLOP_OR, {T(5), N(102, BOOLOP_AND, {T(6), T(7)})}), T(8)}),
       "{(t5|(t6&t7))&t8}",
       "100:s{(t5|(t6&t7))&t8}::101, ; 101:(t5|(t6&t7)):5,6,7,:102, ; 102:(t6&t7):6,7,:"},
      {"nor of nested",
       N(100, BOOLOP_NOR,
         {N(101, BOOLOP_AND, {T(5), T(6)}), N(102, BOOLOP_OR, {N(103, BOOLOP_AND, {T(7)}), T(8)})}),
       "(!((t5&t6)|((t7)|t8)))",
       "100:!((t5&t6)|(t7|t8)):5,6,7,8,:101,102, ; 101:(t5&t6):5,6,: ; 102:(t7|t8):7,8,:103, ; "
       "103:t7:7,:"},
  };
  for (const Case& c : cases) {
    ModelBuilder model;
    lexGroup_& leads = model.LeadTerms(1);
    for (int id = 1; id <= 8; ++id) model.Term(leads, id, "form" + std::to_string(id));
    model.Concept(10, {7, 8});
    Category_& category = model.Category(1, "A");
    DescriptorContainer_& top = model.Container(category, c.top.id, c.top.op, c.top.scope);
    // This is a stack of containers still to fill, each paired with the tree node that describes
    // it.
    std::vector<std::pair<DescriptorContainer_*, const Node*>> pending{{&top, &c.top}};
    while (!pending.empty()) {
      DescriptorContainer_* container = pending.back().first;
      const Node* node = pending.back().second;
      pending.pop_back();
      std::vector<std::pair<DescriptorContainer_*, const Node*>> nested;
      for (const Node& child : node->children) {
        switch (child.what) {
          case 't':
            model.Descriptor(*container, OBJECT_TERM, child.id);
            break;
          case 'c':
            model.Descriptor(*container, OBJECT_CONCEPT, child.id);
            break;
          case 'N':
            // The empty nested container is added and never filled, so it stays empty.
            model.Nested(*container, 999, BOOLOP_AND);
            break;
          default:
            // A nested container is created in its parent's item order now and filled when it is
            // popped later.
            nested.push_back({&model.Nested(*container, child.id, child.op, child.scope), &child});
        }
      }
      // Nested children are pushed in reverse, so the first one is popped and filled next, giving
      // a depth-first walk in written order.
      pending.insert(pending.end(), nested.rbegin(), nested.rend());
    }
    CompiledModel compiled(model.Get());
    // Both flags start false here. Only the returned text is checked.
    bool isEmpty = false;
    bool textLinkOnly = false;
    EXPECT_EQ(compiled.rules.GenerateRule(top, isEmpty, textLinkOnly), c.text) << c.name;
    compiled.rules.GetRules();
    // GetRules compiles the whole tree; the rule list is then checked through DescribeRules.
    EXPECT_EQ(DescribeRules(compiled.ruleList), c.rules) << c.name;
  }
}

}  // namespace

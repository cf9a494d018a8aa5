// The compiled category model: terms, types, concepts, categories,
// descriptor containers and rules, and the managers that hold them by id.
//
// Ownership: every model object is held by boost::shared_ptr in its manager
// (or, for rules, the rule manager's list) until the score manager is
// destroyed. References down the model (a category's terms, types, rules
// and container; a rule's terms and sub-rules; a concept's terms) share the
// objects; references back up (an object's categories and containers, a
// category's parent, a container's category) are plain pointers, so the
// model holds no cycle and is freed with its managers.
//
// Counters: the per-document values (matched flags, occurrences, weights,
// confidences, contributor lists) are set and reset by the scoring; the
// occurrences for relevance of terms and the counts of types grow over
// every document scored. Every sum saturates at the largest int.
//
// Thread-safety: none; all of it belongs to one scorer.
#ifndef PEMB_KELDSCORE_VORNMLCLASSES_H_
#define PEMB_KELDSCORE_VORNMLCLASSES_H_

#include <boost/shared_ptr.hpp>
#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/ModelScorer.h"

namespace PEMB {
namespace kscore {

class Term;
class Type;
class Concept;
class Category;
class DescriptorContainer;
class Rule;
class Sequence;
class BooleanExpression;
typedef boost::shared_ptr<Term> TermPtr;
typedef boost::shared_ptr<Type> TypePtr;
typedef boost::shared_ptr<Concept> ConceptPtr;
typedef boost::shared_ptr<Category> CategoryPtr;
typedef boost::shared_ptr<DescriptorContainer> DescriptorContainerPtr;
typedef boost::shared_ptr<Rule> RulePtr;
typedef boost::shared_ptr<Sequence> SequencePtr;

// `value` + `add`, held within the int range.
inline int AddSaturated(int value, int64_t add) {
  const int64_t sum = static_cast<int64_t>(value) + add;
  if (sum > INT_MAX) return INT_MAX;
  if (sum < INT_MIN) return INT_MIN;
  return static_cast<int>(sum);
}

// Sets of terms list them by id.
struct TermIdLess {
  bool operator()(const TermPtr& a, const TermPtr& b) const;
};
typedef std::set<TermPtr, TermIdLess> TermSet;

// The terms a rule names, by id, each once. A nested container's rule names
// the terms of its own text, which the rules around it name as well: a rule
// keeps its part of the terms its text was parsed with, shared by all the
// rules of that text, and makes the set when it is first read, so that a
// deep nesting does not hold its terms once per level.
class RuleTerms {
 public:
  typedef TermSet::const_iterator const_iterator;
  RuleTerms() : first_(0), end_(0) {}
  // The terms from `first` up to `end` of `named`, which stays unchanged.
  void Assign(const boost::shared_ptr<const std::vector<TermPtr>>& named, size_t first, size_t end);
  void insert(const TermPtr& term) { Made().insert(term); }
  size_t size() const { return Made().size(); }
  bool empty() const { return Made().empty(); }
  const_iterator begin() const { return Made().begin(); }
  const_iterator end() const { return Made().end(); }

 private:
  TermSet& Made() const;

  mutable TermSet set_;
  mutable boost::shared_ptr<const std::vector<TermPtr>> named_;
  size_t first_;
  size_t end_;
};

class Term : public IContributor {
 public:
  Term(int termId, const std::string& termForm);
  // Appends the category, then each of its ancestors, nearest first.
  void AddCategory(Category* category);
  void AddDescriptorContainer(DescriptorContainer* container);

  int getObjectType() const override { return 1; }
  int getId() const override { return id; }
  const std::string& getForm() const override { return form; }
  float getContribution() const override { return 0.0f; }
  int getType() const override { return type; }
  int getOccurrences() const override { return occurrences; }
  int getOccurrencesForRelevance() const { return occurrencesForRelevance; }

  // What scoring reads and writes per document comes first, on the
  // object's first cache line; the same holds for the classes below.
  int id;
  bool matched;
  int type;
  int occurrences;
  int occurrencesForRelevance;
  std::string form;
  std::vector<Category*> categories;
  std::vector<DescriptorContainer*> containers;
};

class Type {
 public:
  explicit Type(int typeId);
  void AddCategory(Category* category);
  void AddDescriptorContainer(DescriptorContainer* container);

  int id;
  std::string name;
  bool matched;
  int occurrences;
  int count;
  std::vector<Category*> categories;
  std::vector<DescriptorContainer*> containers;
  std::vector<TermPtr> terms;  // its lead terms
};

class Concept : public IContributor {
 public:
  explicit Concept(int conceptId);
  Concept(const Concept&) = delete;
  Concept& operator=(const Concept&) = delete;

  int getObjectType() const override { return 2; }
  int getId() const override { return id; }
  const std::string& getForm() const override { return form_; }
  float getContribution() const override { return 0.0f; }
  int getType() const override { return 0; }
  int getOccurrences() const override { return 0; }

  int id;
  TermSet terms;
  bool matched;

 private:
  std::string form_;
};

class Rule : public IContributor {
 public:
  explicit Rule(int ruleId);
  // Frees the sub-rules it alone holds without recursing into them.
  ~Rule() override;
  Rule(const Rule&) = delete;
  Rule& operator=(const Rule&) = delete;
  void AddCategory(Category* category);
  void AddDescriptorContainer(DescriptorContainer* container);
  void AddRule(const RulePtr& subRule);

  int getObjectType() const override { return 0x2000000; }
  int getId() const override { return id; }
  const std::string& getForm() const override { return form; }
  float getContribution() const override { return 0.0f; }
  int getType() const override { return 0; }
  int getOccurrences() const override { return 0; }

  bool matched;
  int weight;
  boost::shared_ptr<BooleanExpression> expression;
  std::vector<Category*> categories;
  std::vector<DescriptorContainer*> containers;
  int id;
  RuleTerms terms;
  std::string form;
  std::vector<RulePtr> subRules;
};

class DescriptorContainer {
 public:
  explicit DescriptorContainer(int containerId);

  int id;
  bool matched;
  Category* category;
  std::vector<TermPtr> terms;
  std::vector<TypePtr> types;
  std::vector<RulePtr> rules;
  std::vector<SequencePtr> sequences;
};

class Category {
 public:
  explicit Category(int categoryId);

  // The contributor steps of one matched category, in the order
  // createContributorsIterator runs them; each appends to `contributors`.
  void AddMatchedRuleTerms();
  void AddMatchedConceptTerms();
  void AddMatchedRelationTerms();
  void AddMatchedConcepts();
  void AddMatchedRelations();
  void AddMatchedRules();

  int id;
  bool matched;
  int weight;
  int confidence;
  std::vector<boost::shared_ptr<IContributor>> contributors;
  std::string name;
  std::string path;
  std::string code;
  Category* parent;
  DescriptorContainerPtr container;
  std::vector<TermPtr> terms;
  std::vector<TypePtr> types;
  std::vector<RulePtr> rules;
  std::vector<ConceptPtr> concepts;
  std::vector<SequencePtr> sequences;

 private:
  void AddMatchedSubRules(const Rule& rule);
};

// ------------------------------------------------------------ managers

class TermManager {
 public:
  // A missing term is made with that form; an existing one is unchanged.
  TermPtr GetTerm(int id, const std::string& form);
  // A missing term is made with the form "empty form".
  TermPtr GetTerm(int id);
  std::map<int, TermPtr> terms;
};

class TypeManager {
 public:
  TypePtr GetType(int id);
  std::map<int, TypePtr> types;
};

class ConceptManager {
 public:
  ConceptPtr GetConcept(int id);
  std::map<int, ConceptPtr> concepts;
};

class CategoryManager {
 public:
  CategoryPtr GetCategory(int id);
  std::map<int, CategoryPtr> categories;
};

class DescriptorContainerManager {
 public:
  DescriptorContainerPtr GetDescriptorContainer(int id);
  std::map<int, DescriptorContainerPtr> containers;
};

class RuleManager {
 public:
  // Every rule, in order of making.
  std::vector<RulePtr> rules;
};

}  // namespace kscore
}  // namespace PEMB

#endif  // PEMB_KELDSCORE_VORNMLCLASSES_H_

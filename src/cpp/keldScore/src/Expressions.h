// Expressions of the rule language and the text-link sequences.
//
// A rule text parses (RuleParser.h) into a tree of BooleanExpression nodes:
// term, type and sequence leaves joined by or, and and not. Evaluate tells
// whether the rule holds for the document now marked on the model and adds
// the rule's weight. A sequence ("[...]" or "{...}") parses into text-link
// expressions that are matched against the element slots of one relation:
// Match returns one bit per slot.
//
// Ownership: nodes are held by boost::shared_ptr; a node shares its operands
// and the model objects (terms, types, sequences) it names; a nested
// container's rule shares its subtree with the rule around it. One Sequence
// exists per distinct text, in the SequenceManager, shared by every rule
// that names it.
//
// Depth: a rule of a long model is a chain as deep as it is long (175,000
// operands of one container, a string descriptor matching every lead term,
// thousands of nested containers). Print, EvalPrint, Match, Flat and the
// destructor therefore walk the operators with stacks on the heap; Evaluate
// calls itself for the first few dozen levels, which is all a usual rule
// has, and goes on with a stack below them. A tree of any depth runs on a
// small thread stack. RuleEvaluator evaluates a whole list of rules over
// flat tables, each shared node once, with no recursion at all.
//
// Thread-safety: none; all of it belongs to one scorer.
#ifndef PEMB_KELDSCORE_EXPRESSIONS_H_
#define PEMB_KELDSCORE_EXPRESSIONS_H_

#include <boost/dynamic_bitset.hpp>
#include <boost/shared_ptr.hpp>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "src/cpp/keldScore/src/ModelScorer.h"
#include "src/cpp/keldScore/src/VornmlClasses.h"

namespace PEMB {
namespace kscore {

class TLRuleParser;
class BooleanExpression;
class RuleEvaluator;
typedef boost::shared_ptr<BooleanExpression> ExpressionPtr;
typedef boost::dynamic_bitset<unsigned long> SlotBits;
// One (term id, type id) pair per element of a relation, in element order.
typedef std::vector<std::pair<int, int>> Slots;

// Values of getKind().
enum ExpressionKind {
  KIND_TERM = 0,
  KIND_TYPE = 1,
  KIND_AND = 2,
  KIND_OR = 3,
  KIND_NOT = 4,
  KIND_SEQUENCE = 5
};

class BooleanExpression {
 public:
  // Frees the operands it alone holds without recursing into them.
  virtual ~BooleanExpression();
  // Whether the expression holds; adds its weight to `weight`.
  virtual bool Evaluate(int& weight) = 0;
  virtual std::ostream& Print(std::ostream& out) = 0;
  // As Print, with "true" or "false" in place of each leaf.
  virtual std::ostream& EvalPrint(std::ostream& out) = 0;
  virtual int getKind() = 0;
  // Appends the operands of a chain of ands, in text order.
  virtual void Flat(std::vector<ExpressionPtr>& items);
  // The slots this text-link expression matches.
  virtual SlotBits& Match(Slots& slots);

 protected:
  friend class RuleEvaluator;

  // What an operator node does; leaves answer through their own overrides.
  enum Shape {
    SHAPE_LEAF,
    SHAPE_OR,
    SHAPE_AND,
    SHAPE_NOT,
    SHAPE_TL_OR,
    SHAPE_TL_AND,
    SHAPE_TL_NOT
  };

  BooleanExpression() : shape_(SHAPE_LEAF) {}
  // An operator; a not has no right operand.
  BooleanExpression(Shape shape, const ExpressionPtr& left, const ExpressionPtr& right)
      : left_(left), right_(right), shape_(shape) {}

  // The truth of an operand and the weight it added.
  struct Evaluated {
    bool value;
    int weight;
  };
  // What an operator gives from its operands; a not has only `left`.
  static Evaluated Combine(Shape shape, Evaluated left, Evaluated right);

  // The walks of the operator nodes below `root`, each with its own stack.
  // Evaluate recurses while `calls` lasts, which covers every rule of a
  // usual model, and goes on with its stack below that.
  static bool EvaluateNear(BooleanExpression* node, int& weight, int calls);
  static bool EvaluateTree(BooleanExpression* root, int& weight);
  static std::ostream& PrintTree(BooleanExpression* root, std::ostream& out, bool evaluated);
  static SlotBits& MatchTree(BooleanExpression* root, Slots& slots);
  static void FlatTree(BooleanExpression* root, std::vector<ExpressionPtr>& items);

  SlotBits bits_;
  ExpressionPtr left_, right_;
  Shape shape_;
};

// ------------------------------------------------------------ rule expressions

class TermExpression : public BooleanExpression {
 public:
  explicit TermExpression(const TermPtr& term) : term_(term) {}
  // A matched term weighs its occurrences for relevance, at least 1.
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_TERM; }

 private:
  friend class RuleEvaluator;
  TermPtr term_;
};

class TypeExpression : public BooleanExpression {
 public:
  explicit TypeExpression(const TypePtr& type) : type_(type) {}
  // A matched type weighs its count, at least 1.
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_TYPE; }

 private:
  friend class RuleEvaluator;
  TypePtr type_;
};

class SequenceExpression : public BooleanExpression {
 public:
  explicit SequenceExpression(const SequencePtr& sequence) : sequence_(sequence) {}
  // A matched sequence weighs 1.
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_SEQUENCE; }

 private:
  friend class RuleEvaluator;
  SequencePtr sequence_;
};

// Both operands are evaluated, each with its own weight; the weight of each
// true operand is added.
class OrExpression : public BooleanExpression {
 public:
  OrExpression(const ExpressionPtr& left, const ExpressionPtr& right)
      : BooleanExpression(SHAPE_OR, left, right) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_OR; }
};

// Both operands are evaluated; both weights are added only when both hold.
class AndExpression : public BooleanExpression {
 public:
  AndExpression(const ExpressionPtr& left, const ExpressionPtr& right)
      : BooleanExpression(SHAPE_AND, left, right) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_AND; }
};

// Adds nothing to the weight.
class NotExpression : public BooleanExpression {
 public:
  explicit NotExpression(const ExpressionPtr& operand)
      : BooleanExpression(SHAPE_NOT, operand, ExpressionPtr()) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_NOT; }
};

// ------------------------------------------------------------ every rule at once

// Evaluates a list of rules with the answers their expressions give one by
// one, but each distinct node once per document: a nested container's rule
// is a subtree of the rule around it, and the leaves of one term, type or
// sequence are read once whatever the number of rules naming it. The nodes
// sit in flat tables, operands before their operator, and evaluating
// allocates nothing.
//
// The tables are built on the first Evaluate and hold a share of every
// rule's expression, so nothing they point at is freed under them. A rule
// whose expression is not the one the tables were built from (replaced, or
// the list changed) is evaluated through its own expression by Apply, and
// the tables are rebuilt on the next Evaluate. Nodes cannot change after
// they are made.
class RuleEvaluator {
 public:
  // Evaluates every node of the rules' expressions for the model as marked.
  void Evaluate(const std::vector<RulePtr>& rules);
  // Rule number `index` of the list last evaluated: sets its matched flag
  // and adds its weight, as `rule.matched = rule.expression->Evaluate(
  // rule.weight)` would (with `fresh`, the weight is first taken as 0).
  // Returns the flag.
  bool Apply(size_t index, Rule& rule, bool fresh);

 private:
  typedef BooleanExpression::Evaluated Evaluated;
  // Leaves by kind, then operators, operands before their operator; each
  // writes the value of its node. The leaves of a kind form one dense pass
  // whose reads of the model do not wait on each other.
  template <typename Object>
  struct Leaf {
    Object* object;
    int node;
  };
  struct Operator {
    BooleanExpression::Shape shape;
    int left;
    int right;  // -1 for a not
    int node;
  };
  struct Root {
    ExpressionPtr expression;
    int node;  // -1 without an expression
  };

  void Build(const std::vector<RulePtr>& rules);

  std::vector<Leaf<const Term>> terms_;
  std::vector<Leaf<const Type>> types_;
  std::vector<Leaf<const Sequence>> sequences_;
  std::vector<Leaf<BooleanExpression>> others_;  // any other leaf: asked through Evaluate
  std::vector<Operator> operators_;
  std::vector<Evaluated> values_;  // of the nodes, for the current document
  std::vector<Root> roots_;        // one per rule, in list order
  bool stale_ = true;
};

// Inline: the scorer calls it once per rule and document.
inline bool RuleEvaluator::Apply(size_t index, Rule& rule, bool fresh) {
  if (fresh) rule.weight = 0;
  const Root& root = roots_[index];
  if (rule.expression != root.expression || root.node < 0) {
    if (rule.expression != root.expression) stale_ = true;
    return rule.matched = rule.expression->Evaluate(rule.weight);
  }
  const Evaluated& value = values_[static_cast<size_t>(root.node)];
  rule.weight = AddSaturated(rule.weight, value.weight);
  return rule.matched = value.value;
}

// ------------------------------------------------------------ text-link expressions

// Bit i set when slot i holds the term (by its first member).
class TermTLExpression : public BooleanExpression {
 public:
  explicit TermTLExpression(const TermPtr& term) : term_(term) {}
  bool Evaluate(int&) override { return false; }
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_TERM; }
  SlotBits& Match(Slots& slots) override;

 private:
  TermPtr term_;
};

// Bit i set when slot i holds the type (by its second member).
class TypeTLExpression : public BooleanExpression {
 public:
  explicit TypeTLExpression(const TypePtr& type) : type_(type) {}
  bool Evaluate(int&) override { return false; }
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_TYPE; }
  SlotBits& Match(Slots& slots) override;

 private:
  TypePtr type_;
};

// The slots of either operand; an and below an or matches nothing.
class OrTLExpression : public BooleanExpression {
 public:
  OrTLExpression(const ExpressionPtr& left, const ExpressionPtr& right)
      : BooleanExpression(SHAPE_TL_OR, left, right) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_OR; }
  SlotBits& Match(Slots& slots) override;
};

// Only flattened into the items of a sequence; matches nothing itself.
class AndTLExpression : public BooleanExpression {
 public:
  AndTLExpression(const ExpressionPtr& left, const ExpressionPtr& right)
      : BooleanExpression(SHAPE_TL_AND, left, right) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_AND; }
  void Flat(std::vector<ExpressionPtr>& items) override;
  SlotBits& Match(Slots& slots) override;
};

// Every slot when the operand matches none, else none.
class NotTLExpression : public BooleanExpression {
 public:
  explicit NotTLExpression(const ExpressionPtr& operand)
      : BooleanExpression(SHAPE_TL_NOT, operand, ExpressionPtr()) {}
  bool Evaluate(int& weight) override;
  std::ostream& Print(std::ostream& out) override;
  std::ostream& EvalPrint(std::ostream& out) override;
  int getKind() override { return KIND_NOT; }
  SlotBits& Match(Slots& slots) override;
};

// ------------------------------------------------------------ sequences

// A text-link sequence: one item per slot pattern. "{...}" is ordered (item
// i must match slot i of a relation of as many slots as items); "[...]" is
// not (every positive item matches some slot and together they cover at
// least as many slots as there are positive items; a not item matches no
// slot).
class Sequence : public IContributor {
 public:
  explicit Sequence(const std::string& text);

  // Parses the text once into its items; later calls do nothing. A text
  // of blanks and brackets only has no items and matches every relation.
  void initialize(TLRuleParser& parser);
  // Matches one relation and sets the matched flag to the answer.
  bool Match(Slots& slots);

  int getObjectType() const override { return 0x10; }
  int getId() const override { return id; }
  const std::string& getForm() const override { return form; }
  float getContribution() const override { return 0.0f; }
  int getType() const override { return 0; }
  int getOccurrences() const override { return 0; }

  std::string text;
  TermSet terms;
  std::vector<ExpressionPtr> items;
  bool matched;
  bool initialised;
  bool ordered;
  int id;
  std::string form;
};

// One sequence per distinct text, ordered by text.
class SequenceManager {
 public:
  // The sequence of that text, made uninitialised when missing.
  SequencePtr GetSequence(const std::string& text);
  std::map<std::string, SequencePtr> sequences;
};

}  // namespace kscore
}  // namespace PEMB

#endif  // PEMB_KELDSCORE_EXPRESSIONS_H_

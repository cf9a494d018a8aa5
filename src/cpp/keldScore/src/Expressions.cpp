/*
 * Evaluates, prints, matches and flattens trees of BooleanExpression nodes: rule expressions over
 * terms, types and sequences, and text-link expressions that mark which slots each leaf matches.
 * Weights are added with AddSaturated, and Combine merges each operator's two results. Evaluation
 * recurses up to kNearCalls levels and then continues with an explicit stack. Printing, matching
 * and tree destruction always work from explicit stacks, and the per-thread stack sets are reused
 * through Borrowed. RuleEvaluator turns all rules into one table of leaves and operators, in an
 * order where operands come before the operators that use them, so one forward pass evaluates
 * every rule. A Sequence parses its text once into items and matches them against the slots;
 * SequenceManager hands out one Sequence per text.
 */
#include "src/cpp/keldScore/src/Expressions.h"

#include <algorithm>
#include <cctype>
#include <typeinfo>
#include <unordered_map>

#include "src/cpp/keldScore/src/RuleParser.h"

namespace PEMB {
namespace kscore {

namespace {

const char* TruthText(bool value) { return value ? "true" : "false"; }

// A leaf weighs its counter, at least 1.
void AddLeafWeight(int& weight, int counter) {
  // A counter of 0 still adds 1: counter 0 adds 1, counter 3 adds 3.
  weight = AddSaturated(weight, counter == 0 ? 1 : counter);
}

// Levels evaluated by plain calls before the walk takes its own stack: a
// few kilobytes of the thread's stack at most.
const int kNearCalls = 48;

// The stacks of one walk. A thread keeps one set and reuses it, so a rule
// evaluated per document allocates nothing; a walk started from inside
// another (a leaf of someone else's making) takes a fresh set.
template <typename Frame, typename Value>
struct WalkStacks {
  // Nodes still to visit. The walks push and pop only at the back.
  std::vector<Frame> frames;
  // Partial results: operands pushed before the operators that consume them.
  std::vector<Value> values;
  // Set while a walk uses this set. A walk nested on the same thread finds it set and uses a set
  // of its own.
  bool busy = false;
};

// Gives a walk either the thread's shared stacks or, when those are busy, the object's own member
// set, and marks the chosen set busy for the walk's lifetime.
template <typename Stacks>
class Borrowed {
 public:
  // Clearing on entry is needed because a finished walk leaves things behind, such as the final
  // value that EvaluateTree leaves on its stack.
  explicit Borrowed(Stacks& shared) : stacks_(shared.busy ? own_ : shared) {
    stacks_.busy = true;
    stacks_.frames.clear();
    stacks_.values.clear();
  }
  ~Borrowed() { stacks_.busy = false; }
  Borrowed(const Borrowed&) = delete;
  Borrowed& operator=(const Borrowed&) = delete;
  Stacks* operator->() { return &stacks_; }

 private:
  Stacks own_;
  Stacks& stacks_;
};

}  // namespace

BooleanExpression::~BooleanExpression() {
  // A leaf, or a node whose operands are already gone, has nothing to take apart.
  if (!left_ && !right_) return;
  // Operands held by this node only are taken apart here, one at a time, so
  // that freeing a chain never nests one destructor in another.
  std::vector<ExpressionPtr> doomed;
  auto take = [&doomed](ExpressionPtr& operand) {
    // Only an operand with no other owner is moved out. A shared operand stays attached and just
    // loses one owner when this node is destroyed.
    if (operand && operand.use_count() == 1) doomed.push_back(std::move(operand));
  };
  take(left_);
  take(right_);
  // Each popped node has its unique operands moved out before it is freed at the end of the
  // iteration, so a chain of any depth is freed at a constant depth of calls.
  while (!doomed.empty()) {
    ExpressionPtr node = std::move(doomed.back());
    doomed.pop_back();
    take(node->left_);
    take(node->right_);
  }
}

void BooleanExpression::Flat(std::vector<ExpressionPtr>&) {}
// The base node's set, which Match never fills.
SlotBits& BooleanExpression::Match(Slots&) { return bits_; }

// Worked values: OR with left {true,2} and right {false,0} gives {true,2}; AND with {true,2} and
// {true,3} gives {true,5}, but gives 0 as soon as either side is false; TL_AND with left {true,2}
// and right {false,0} gives {false,2}, so weight can come out of a false result.
BooleanExpression::Evaluated BooleanExpression::Combine(Shape shape, Evaluated left,
                                                        Evaluated right) {
  switch (shape) {
    case SHAPE_OR:
      // The weight of each operand that holds.
      return {left.value || right.value,
              AddSaturated(left.value ? left.weight : 0, right.value ? right.weight : 0)};
    case SHAPE_AND:
      // Both weights, only when both hold.
      return {left.value && right.value,
              left.value && right.value ? AddSaturated(left.weight, right.weight) : 0};
    case SHAPE_NOT:
      // A rule's not adds nothing.
      return {!left.value, 0};
    case SHAPE_TL_OR:
      // The right operand only counts when the left is false.
      return {left.value || right.value,
              left.value ? left.weight : AddSaturated(left.weight, right.weight)};
    case SHAPE_TL_AND:
      // The right operand only counts when the left holds.
      return {left.value && right.value,
              left.value ? AddSaturated(left.weight, right.weight) : left.weight};
    default:  // SHAPE_TL_NOT passes its operand's weight on
      return {!left.value, left.weight};
  }
}

bool BooleanExpression::EvaluateNear(BooleanExpression* node, int& weight, int calls) {
  // A leaf adds its own weight to the caller's weight through its own Evaluate.
  if (node->shape_ == SHAPE_LEAF) return node->Evaluate(weight);
  // Once the budget of nested calls is used up, this subtree continues on an explicit stack, so
  // deep trees cannot exhaust the thread's stack.
  if (calls == 0) return EvaluateTree(node, weight);
  // Every operand is evaluated (no short cut), left before right.
  Evaluated left{false, 0};
  Evaluated right{false, 0};
  left.value = EvaluateNear(node->left_.get(), left.weight, calls - 1);
  // Not shapes have only a left operand, and a missing right operand counts as {false, 0}.
  if (node->right_) right.value = EvaluateNear(node->right_.get(), right.weight, calls - 1);
  const Evaluated result = Combine(node->shape_, left, right);
  // Only the combined weight reaches the caller; the operands' weights were collected in their own
  // fields and never added directly.
  weight = AddSaturated(weight, result.weight);
  return result.value;
}

// Post-order walk: each operator's frame is met twice, first to push its operands and then to pop
// their results and combine them. When the loop ends, exactly one value is left, the root's.
bool BooleanExpression::EvaluateTree(BooleanExpression* root, int& weight) {
  struct Frame {
    BooleanExpression* node;
    bool expanded;
  };
  static thread_local WalkStacks<Frame, Evaluated> shared;
  Borrowed<WalkStacks<Frame, Evaluated>> stacks(shared);
  std::vector<Frame>& frames = stacks->frames;
  std::vector<Evaluated>& values = stacks->values;
  frames.push_back({root, false});
  while (!frames.empty()) {
    // Held by reference, so it must not be used after any push, since a push may move the vector.
    // Every branch that pushes ends with continue.
    Frame& frame = frames.back();
    BooleanExpression* node = frame.node;
    if (node->shape_ == SHAPE_LEAF) {
      frames.pop_back();
      int added = 0;
      const bool value = node->Evaluate(added);
      values.push_back({value, added});
      continue;
    }
    if (!frame.expanded) {
      // Every operand is evaluated (no short cut), left before right.
      frame.expanded = true;
      // The right operand is pushed first so that the left is popped first, which keeps evaluation
      // left before right as in EvaluateNear.
      if (node->right_) frames.push_back({node->right_.get(), false});
      frames.push_back({node->left_.get(), false});
      continue;
    }
    frames.pop_back();
    Evaluated right{false, 0};
    if (node->right_) {
      // The right result sits above the left one because the left was evaluated first.
      right = values.back();
      values.pop_back();
    }
    const Evaluated left = values.back();
    values.pop_back();
    values.push_back(Combine(node->shape_, left, right));
  }
  // The root's value is left on the stack. Borrowed clears it when the next walk starts.
  weight = AddSaturated(weight, values.back().weight);
  return values.back().value;
}

// Prints iteratively. An operator pushes its close bracket, right operand, joiner and left operand
// in reverse order, so that, for example, an OR of t1 and t2 prints "(t1|t2)", a TL_OR prints
// "[t1|t2]", and in evaluated mode leaves print their truth, as in "(true&false)".
std::ostream& BooleanExpression::PrintTree(BooleanExpression* root, std::ostream& out,
                                           bool evaluated) {
  // Either a node to print or a fixed text to write.
  struct Frame {
    BooleanExpression* node;
    const char* text;
  };
  static thread_local WalkStacks<Frame, char> shared;
  Borrowed<WalkStacks<Frame, char>> stacks(shared);
  std::vector<Frame>& frames = stacks->frames;
  frames.push_back({root, nullptr});
  while (!frames.empty()) {
    // Copied out before the pop, because the pushes below may move the vector.
    const Frame frame = frames.back();
    frames.pop_back();
    if (frame.text != nullptr) {
      out << frame.text;
      continue;
    }
    BooleanExpression* node = frame.node;
    const char* open = "(";
    const char* close = ")";
    const char* joiner = "|";
    switch (node->shape_) {
      case SHAPE_LEAF:
        evaluated ? node->EvalPrint(out) : node->Print(out);
        continue;
      case SHAPE_NOT:
      case SHAPE_TL_NOT:
        // A not prints as "!" followed by its operand, with no brackets of its own.
        out << "!";
        frames.push_back({node->left_.get(), nullptr});
        continue;
      case SHAPE_OR:
        break;
      case SHAPE_AND:
        joiner = "&";
        break;
      case SHAPE_TL_OR:
        open = "[";
        close = "]";
        break;
      case SHAPE_TL_AND:
        // Printed as a rule's and; evaluated in text-link brackets.
        joiner = "&";
        if (evaluated) {
          open = "[";
          close = "]";
        }
        break;
    }
    out << open;
    frames.push_back({nullptr, close});
    frames.push_back({node->right_.get(), nullptr});
    frames.push_back({nullptr, joiner});
    frames.push_back({node->left_.get(), nullptr});
  }
  return out;
}

// Computes the slot set of a text-link tree with an explicit stack, passing pointers to each
// node's own bits_ upward. Only TL_OR, TL_NOT and leaves compute a set; every other shape
// contributes its own set without visiting its operands.
SlotBits& BooleanExpression::MatchTree(BooleanExpression* root, Slots& slots) {
  struct Frame {
    BooleanExpression* node;
    bool expanded;
  };
  static thread_local WalkStacks<Frame, SlotBits*> shared;
  Borrowed<WalkStacks<Frame, SlotBits*>> stacks(shared);
  std::vector<Frame>& frames = stacks->frames;
  std::vector<SlotBits*>& values = stacks->values;
  frames.push_back({root, false});
  while (!frames.empty()) {
    Frame& frame = frames.back();
    BooleanExpression* node = frame.node;
    switch (node->shape_) {
      case SHAPE_TL_OR: {
        if (!frame.expanded) {
          // An and below an or matches nothing: the own, empty set.
          if (node->left_->getKind() == KIND_AND || node->right_->getKind() == KIND_AND) {
            frames.pop_back();
            values.push_back(&node->bits_);
          } else {
            frame.expanded = true;
            frames.push_back({node->right_.get(), false});
            frames.push_back({node->left_.get(), false});
          }
          continue;
        }
        frames.pop_back();
        // Copied, so that resizing it below cannot change the operand's own set.
        SlotBits right = *values.back();
        values.pop_back();
        node->bits_ = *values.back();
        values.pop_back();
        // An operand that matched nothing may hold no bits at all (a not
        // over an and): it counts as all clear.
        const size_t size = std::max(node->bits_.size(), right.size());
        // Sizes are aligned before the OR: a left set of 0101 and an empty right set give 0101.
        node->bits_.resize(size);
        right.resize(size);
        node->bits_ |= right;
        values.push_back(&node->bits_);
        continue;
      }
      case SHAPE_TL_NOT:
        if (!frame.expanded) {
          frame.expanded = true;
          frames.push_back({node->left_.get(), false});
        } else {
          frames.pop_back();
          node->bits_ = *values.back();
          values.pop_back();
          // Any match in the operand clears every bit, and no match sets every bit: 0010 gives
          // 0000, and 0000 gives 1111, within the set's current size.
          if (node->bits_.any()) {
            node->bits_.reset();
          } else {
            node->bits_.set();
          }
          values.push_back(&node->bits_);
        }
        continue;
      case SHAPE_LEAF:
        frames.pop_back();
        // A leaf fills and returns its own set for these slots.
        values.push_back(&node->Match(slots));
        continue;
      default:
        // A text-link and, or a rule's operator: its own set, never filled.
        frames.pop_back();
        values.push_back(&node->bits_);
        continue;
    }
  }
  // The root's set: a pointer into a node of the tree, valid until that node is matched again.
  return *values.back();
}

// Collects the operands of nested text-link ands from left to right, so a & (b & c) gives a, b, c.
// It stores pointers to the shared pointers, so nothing is copied until an item is appended.
void BooleanExpression::FlatTree(BooleanExpression* root, std::vector<ExpressionPtr>& items) {
  std::vector<const ExpressionPtr*> pending{&root->right_, &root->left_};
  while (!pending.empty()) {
    const ExpressionPtr& operand = *pending.back();
    pending.pop_back();
    if (operand->getKind() != KIND_AND) {
      items.push_back(operand);
    } else if (operand->shape_ == SHAPE_TL_AND) {
      pending.push_back(&operand->right_);
      pending.push_back(&operand->left_);
    } else {
      // Any other and is asked to flatten itself, through its own Flat.
      operand->Flat(items);
    }
  }
}

// ------------------------------------------------------------ rule expressions

bool TermExpression::Evaluate(int& weight) {
  // An unmatched term adds no weight.
  if (!term_->matched) return false;
  AddLeafWeight(weight, term_->occurrencesForRelevance);
  return true;
}
std::ostream& TermExpression::Print(std::ostream& out) { return out << "t" << term_->getId(); }
std::ostream& TermExpression::EvalPrint(std::ostream& out) {
  return out << TruthText(term_->matched);
}

bool TypeExpression::Evaluate(int& weight) {
  if (!type_->matched) return false;
  AddLeafWeight(weight, type_->count);
  return true;
}
std::ostream& TypeExpression::Print(std::ostream& out) { return out << "y" << type_->id; }
std::ostream& TypeExpression::EvalPrint(std::ostream& out) {
  return out << TruthText(type_->matched);
}

bool SequenceExpression::Evaluate(int& weight) {
  // A matched sequence always adds exactly 1, whatever its number of items.
  if (!sequence_->matched) return false;
  weight = AddSaturated(weight, 1);
  return true;
}
std::ostream& SequenceExpression::Print(std::ostream& out) { return out << "s" << sequence_->text; }
std::ostream& SequenceExpression::EvalPrint(std::ostream& out) {
  return out << TruthText(sequence_->matched);
}

// Each operator class starts EvaluateNear with the full budget of plain calls.
bool OrExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
std::ostream& OrExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& OrExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

bool AndExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
std::ostream& AndExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& AndExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

bool NotExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
std::ostream& NotExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& NotExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

// ------------------------------------------------------------ every rule at once

void RuleEvaluator::Build(const std::vector<RulePtr>& rules) {
  // Everything is rebuilt from scratch, so repeated builds never accumulate entries.
  terms_.clear();
  types_.clear();
  sequences_.clear();
  others_.clear();
  operators_.clear();
  roots_.clear();
  roots_.reserve(rules.size());
  int nodes = 0;
  std::unordered_map<const BooleanExpression*, int> made;
  std::unordered_map<const void*, int> leafOf;  // a term, type or sequence: its node
  // A leaf of a term, type or sequence already seen shares that one's node.
  const auto leaf = [&](auto& table, auto* object) {
    const auto known = leafOf.emplace(object, nodes);
    if (known.second) table.push_back({object, nodes++});
    return known.first->second;
  };
  const auto add = [&](BooleanExpression* node) {
    if (node->shape_ != BooleanExpression::SHAPE_LEAF) {
      const int right = node->right_ ? made.at(node->right_.get()) : -1;
      // Operands are always numbered before their operator, so each operator's left and right
      // indices are lower than its own.
      operators_.push_back({node->shape_, made.at(node->left_.get()), right, nodes});
      return nodes++;
    }
    // Only these exact classes are read directly; any other leaf is asked.
    const std::type_info& type = typeid(*node);
    if (type == typeid(TermExpression)) {
      return leaf(terms_, static_cast<TermExpression*>(node)->term_.get());
    }
    if (type == typeid(TypeExpression)) {
      return leaf(types_, static_cast<TypeExpression*>(node)->type_.get());
    }
    if (type == typeid(SequenceExpression)) {
      return leaf(sequences_, static_cast<SequenceExpression*>(node)->sequence_.get());
    }
    others_.push_back({node, nodes});
    return nodes++;
  };
  // Operands first, left before right, each node once.
  std::vector<std::pair<BooleanExpression*, bool>> pending;  // node, operands done
  // Post-order, one rule at a time. Subtrees shared between rules, or within one rule, are
  // numbered only once because made is checked first.
  for (const RulePtr& rule : rules) {
    Root root{rule->expression, -1};
    // A rule without an expression keeps node -1.
    if (root.expression) {
      pending.push_back({root.expression.get(), false});
      while (!pending.empty()) {
        BooleanExpression* node = pending.back().first;
        if (made.count(node) != 0) {
          pending.pop_back();
        } else if (node->shape_ != BooleanExpression::SHAPE_LEAF && !pending.back().second) {
          pending.back().second = true;
          if (node->right_) pending.push_back({node->right_.get(), false});
          pending.push_back({node->left_.get(), false});
        } else {
          pending.pop_back();
          made.emplace(node, add(node));
        }
      }
      root.node = made.at(root.expression.get());
    }
    roots_.push_back(std::move(root));
  }
  // One slot per numbered node; Evaluate fills every slot before any operator reads it.
  values_.assign(static_cast<size_t>(nodes), Evaluated{false, 0});
  stale_ = false;
}

void RuleEvaluator::Evaluate(const std::vector<RulePtr>& rules) {
  // Rebuilds only when stale_ is set or the number of rules changed; a list of the same length is
  // otherwise taken to be the one already built.
  if (stale_ || roots_.size() != rules.size()) Build(rules);
  // As TermExpression::Evaluate, TypeExpression::Evaluate and
  // SequenceExpression::Evaluate from a weight of 0.
  for (const Leaf<const Term>& term : terms_) {
    int weight = 0;
    AddLeafWeight(weight, term.object->occurrencesForRelevance);
    const bool holds = term.object->matched;
    values_[term.node] = {holds, holds ? weight : 0};
  }
  for (const Leaf<const Type>& type : types_) {
    int weight = 0;
    AddLeafWeight(weight, type.object->count);
    const bool holds = type.object->matched;
    values_[type.node] = {holds, holds ? weight : 0};
  }
  for (const Leaf<const Sequence>& sequence : sequences_) {
    const bool holds = sequence.object->matched;
    values_[sequence.node] = {holds, holds ? 1 : 0};
  }
  for (const Leaf<BooleanExpression>& other : others_) {
    Evaluated value{false, 0};
    // Leaves of other classes are asked directly, starting from a weight of 0.
    value.value = other.object->Evaluate(value.weight);
    values_[other.node] = value;
  }
  const Evaluated none{false, 0};
  // Operators run in build order, so their operands are already computed. A missing right operand
  // (-1) is {false,0}, as in the tree walks.
  for (const Operator& op : operators_) {
    values_[op.node] = BooleanExpression::Combine(op.shape, values_[op.left],
                                                  op.right < 0 ? none : values_[op.right]);
  }
}

// ------------------------------------------------------------ text-link expressions

SlotBits& TermTLExpression::Match(Slots& slots) {
  // Bit i is set when slot i's first field equals the term id: slots (5,1),(3,2),(5,2) and term 5
  // give 101.
  bits_.resize(slots.size());
  bits_.reset();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].first == term_->id) bits_.set(i);
  }
  return bits_;
}
std::ostream& TermTLExpression::Print(std::ostream& out) { return out << "t" << term_->id; }
// Always prints "false", whatever the slots.
std::ostream& TermTLExpression::EvalPrint(std::ostream& out) { return out << "false"; }

SlotBits& TypeTLExpression::Match(Slots& slots) {
  bits_.resize(slots.size());
  bits_.reset();
  for (size_t i = 0; i < slots.size(); ++i) {
    // Same as the term leaf, but compares the slot's second field.
    if (slots[i].second == type_->id) bits_.set(i);
  }
  return bits_;
}
std::ostream& TypeTLExpression::Print(std::ostream& out) { return out << "y" << type_->id; }
std::ostream& TypeTLExpression::EvalPrint(std::ostream& out) { return out << "false"; }

bool OrTLExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
SlotBits& OrTLExpression::Match(Slots& slots) { return MatchTree(this, slots); }
std::ostream& OrTLExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& OrTLExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

bool AndTLExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
void AndTLExpression::Flat(std::vector<ExpressionPtr>& items) { FlatTree(this, items); }
// A text-link and is never matched directly; its own set is returned unfilled.
SlotBits& AndTLExpression::Match(Slots&) { return bits_; }
std::ostream& AndTLExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& AndTLExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

bool NotTLExpression::Evaluate(int& weight) { return EvaluateNear(this, weight, kNearCalls); }
SlotBits& NotTLExpression::Match(Slots& slots) { return MatchTree(this, slots); }
std::ostream& NotTLExpression::Print(std::ostream& out) { return PrintTree(this, out, false); }
std::ostream& NotTLExpression::EvalPrint(std::ostream& out) { return PrintTree(this, out, true); }

// ------------------------------------------------------------ sequences

Sequence::Sequence(const std::string& sequenceText)
    : text(sequenceText), matched(false), initialised(false), ordered(false), id(0) {}

void Sequence::initialize(TLRuleParser& parser) {
  // Parses only once; later calls keep the first result.
  if (initialised) return;
  std::string copy = text;
  // Any '{' makes the whole sequence ordered.
  ordered = copy.find('{') != std::string::npos;
  bool onlyBrackets = true;
  for (char& c : copy) {
    // Square and curly brackets become round ones before parsing.
    if (c == '[' || c == '{') c = '(';
    if (c == ']' || c == '}') c = ')';
    if (c != '(' && c != ')' && !std::isspace(static_cast<unsigned char>(c))) {
      onlyBrackets = false;
    }
  }
  // A text made only of brackets and spaces, or an empty one, yields no items, and Match then
  // always succeeds.
  if (!onlyBrackets) {
    parser.Parse(copy);
    if (!parser.Operands().empty()) {
      const ExpressionPtr& top = parser.Operands().back();
      // A top-level and is flattened into its operands; anything else becomes a single item.
      if (top->getKind() == KIND_AND) {
        top->Flat(items);
      } else {
        items.push_back(top);
      }
    }
  }
  initialised = true;
}

bool Sequence::Match(Slots& slots) {
  if (items.empty()) return matched = true;
  // An ordered sequence needs exactly one slot per item.
  if (ordered && items.size() != slots.size()) return matched = false;
  size_t positive = items.size();
  std::vector<SlotBits> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    const SlotBits& bits = items[i]->Match(slots);
    // Each item must match some slot. A not item matches when its operand matched no slot.
    if (bits.none()) return matched = false;
    // In order: item i must match slot i. The size check guards sets that were never sized for
    // these slots.
    if (ordered && (i >= bits.size() || !bits.test(i))) return matched = false;
    // Not items are left out of both the count and the union.
    if (items[i]->getKind() == KIND_NOT) {
      --positive;
    } else {
      kept.push_back(bits);
    }
  }
  if (ordered) return matched = true;
  // Copies of the positive items' sets, padded to the slot count and joined.
  SlotBits covered(slots.size());
  for (SlotBits& bits : kept) {
    bits.resize(slots.size());
    covered |= bits;
  }
  // The positive items together must cover at least as many slots as there are positive items: if
  // t1 and t2 both match only slot 0, 1 < 2 and the match fails.
  return matched = covered.count() >= positive;
}

SequencePtr SequenceManager::GetSequence(const std::string& text) {
  // A new text inserts an empty pointer, which is filled next. The same text always returns the
  // same Sequence, so its matched state is shared by every rule that uses it.
  SequencePtr& sequence = sequences[text];
  if (!sequence) sequence.reset(new Sequence(text));
  return sequence;
}

}  // namespace kscore
}  // namespace PEMB

#include "src/cpp/keldScore/src/Expressions.h"

#include <algorithm>
#include <cctype>

#include "src/cpp/keldScore/src/RuleParser.h"

namespace PEMB {
namespace kscore {

namespace {

const char* TruthText(bool value) { return value ? "true" : "false"; }

// A leaf weighs its counter, at least 1.
void AddLeafWeight(int& weight, int counter) {
  weight = AddSaturated(weight, counter == 0 ? 1 : counter);
}

// "<open>left<joiner>right<close>", with EvalPrint of the operands when
// `evaluated`.
std::ostream& PrintPair(std::ostream& out, const ExpressionPtr& left, const char* joiner,
                        const ExpressionPtr& right, const char* open, const char* close,
                        bool evaluated) {
  out << open;
  evaluated ? left->EvalPrint(out) : left->Print(out);
  out << joiner;
  evaluated ? right->EvalPrint(out) : right->Print(out);
  return out << close;
}

}  // namespace

BooleanExpression::~BooleanExpression() {}
void BooleanExpression::Flat(std::vector<ExpressionPtr>&) {}
SlotBits& BooleanExpression::Match(Slots&) { return bits_; }

// ------------------------------------------------------------ rule expressions

bool TermExpression::Evaluate(int& weight) {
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
  if (!sequence_->matched) return false;
  weight = AddSaturated(weight, 1);
  return true;
}
std::ostream& SequenceExpression::Print(std::ostream& out) { return out << "s" << sequence_->text; }
std::ostream& SequenceExpression::EvalPrint(std::ostream& out) {
  return out << TruthText(sequence_->matched);
}

bool OrExpression::Evaluate(int& weight) {
  int leftWeight = 0;
  int rightWeight = 0;
  const bool left = left_->Evaluate(leftWeight);
  const bool right = right_->Evaluate(rightWeight);
  if (left) weight = AddSaturated(weight, leftWeight);
  if (right) weight = AddSaturated(weight, rightWeight);
  return left || right;
}
std::ostream& OrExpression::Print(std::ostream& out) {
  return PrintPair(out, left_, "|", right_, "(", ")", false);
}
std::ostream& OrExpression::EvalPrint(std::ostream& out) {
  return PrintPair(out, left_, "|", right_, "(", ")", true);
}

bool AndExpression::Evaluate(int& weight) {
  int leftWeight = 0;
  int rightWeight = 0;
  const bool left = left_->Evaluate(leftWeight);
  const bool right = right_->Evaluate(rightWeight);
  if (left && right) weight = AddSaturated(AddSaturated(weight, leftWeight), rightWeight);
  return left && right;
}
std::ostream& AndExpression::Print(std::ostream& out) {
  return PrintPair(out, left_, "&", right_, "(", ")", false);
}
std::ostream& AndExpression::EvalPrint(std::ostream& out) {
  return PrintPair(out, left_, "&", right_, "(", ")", true);
}

bool NotExpression::Evaluate(int&) {
  int scratch = 0;
  return !operand_->Evaluate(scratch);
}
std::ostream& NotExpression::Print(std::ostream& out) { return operand_->Print(out << "!"); }
std::ostream& NotExpression::EvalPrint(std::ostream& out) {
  return operand_->EvalPrint(out << "!");
}

// ------------------------------------------------------------ text-link expressions

SlotBits& TermTLExpression::Match(Slots& slots) {
  bits_.resize(slots.size());
  bits_.reset();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].first == term_->id) bits_.set(i);
  }
  return bits_;
}
std::ostream& TermTLExpression::Print(std::ostream& out) { return out << "t" << term_->id; }
std::ostream& TermTLExpression::EvalPrint(std::ostream& out) { return out << "false"; }

SlotBits& TypeTLExpression::Match(Slots& slots) {
  bits_.resize(slots.size());
  bits_.reset();
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i].second == type_->id) bits_.set(i);
  }
  return bits_;
}
std::ostream& TypeTLExpression::Print(std::ostream& out) { return out << "y" << type_->id; }
std::ostream& TypeTLExpression::EvalPrint(std::ostream& out) { return out << "false"; }

bool OrTLExpression::Evaluate(int& weight) {
  return left_->Evaluate(weight) || right_->Evaluate(weight);
}
SlotBits& OrTLExpression::Match(Slots& slots) {
  if (left_->getKind() == KIND_AND || right_->getKind() == KIND_AND) return bits_;
  bits_ = left_->Match(slots);
  SlotBits right = right_->Match(slots);
  // An operand that matched nothing may hold no bits at all (a not over an
  // and): it counts as all clear.
  const size_t size = std::max(bits_.size(), right.size());
  bits_.resize(size);
  right.resize(size);
  bits_ |= right;
  return bits_;
}
std::ostream& OrTLExpression::Print(std::ostream& out) {
  return PrintPair(out, left_, "|", right_, "[", "]", false);
}
std::ostream& OrTLExpression::EvalPrint(std::ostream& out) {
  return PrintPair(out, left_, "|", right_, "[", "]", true);
}

bool AndTLExpression::Evaluate(int& weight) {
  return left_->Evaluate(weight) && right_->Evaluate(weight);
}
void AndTLExpression::Flat(std::vector<ExpressionPtr>& items) {
  for (const ExpressionPtr& operand : {left_, right_}) {
    if (operand->getKind() == KIND_AND) {
      operand->Flat(items);
    } else {
      items.push_back(operand);
    }
  }
}
SlotBits& AndTLExpression::Match(Slots&) { return bits_; }
std::ostream& AndTLExpression::Print(std::ostream& out) {
  return PrintPair(out, left_, "&", right_, "(", ")", false);
}
std::ostream& AndTLExpression::EvalPrint(std::ostream& out) {
  return PrintPair(out, left_, "&", right_, "[", "]", true);
}

bool NotTLExpression::Evaluate(int& weight) { return !operand_->Evaluate(weight); }
SlotBits& NotTLExpression::Match(Slots& slots) {
  bits_ = operand_->Match(slots);
  if (bits_.any()) {
    bits_.reset();
  } else {
    bits_.set();
  }
  return bits_;
}
std::ostream& NotTLExpression::Print(std::ostream& out) { return operand_->Print(out << "!"); }
std::ostream& NotTLExpression::EvalPrint(std::ostream& out) {
  return operand_->EvalPrint(out << "!");
}

// ------------------------------------------------------------ sequences

Sequence::Sequence(const std::string& sequenceText)
    : text(sequenceText), matched(false), initialised(false), ordered(false), id(0) {}

void Sequence::initialize(TLRuleParser& parser) {
  if (initialised) return;
  std::string copy = text;
  ordered = copy.find('{') != std::string::npos;
  bool onlyBrackets = true;
  for (char& c : copy) {
    if (c == '[' || c == '{') c = '(';
    if (c == ']' || c == '}') c = ')';
    if (c != '(' && c != ')' && !std::isspace(static_cast<unsigned char>(c))) {
      onlyBrackets = false;
    }
  }
  if (!onlyBrackets) {
    parser.Parse(copy);
    if (!parser.Operands().empty()) {
      const ExpressionPtr& top = parser.Operands().back();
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
  if (ordered && items.size() != slots.size()) return matched = false;
  size_t positive = items.size();
  std::vector<SlotBits> kept;
  for (size_t i = 0; i < items.size(); ++i) {
    const SlotBits& bits = items[i]->Match(slots);
    if (bits.none()) return matched = false;
    if (ordered && (i >= bits.size() || !bits.test(i))) return matched = false;
    if (items[i]->getKind() == KIND_NOT) {
      --positive;
    } else {
      kept.push_back(bits);
    }
  }
  if (ordered) return matched = true;
  SlotBits covered(slots.size());
  for (SlotBits& bits : kept) {
    bits.resize(slots.size());
    covered |= bits;
  }
  return matched = covered.count() >= positive;
}

SequencePtr SequenceManager::GetSequence(const std::string& text) {
  SequencePtr& sequence = sequences[text];
  if (!sequence) sequence.reset(new Sequence(text));
  return sequence;
}

}  // namespace kscore
}  // namespace PEMB

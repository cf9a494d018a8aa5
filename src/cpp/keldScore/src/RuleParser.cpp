/*
 * Implements the rule tokeniser and a table-driven operator-precedence parser that turns rule text
 * into expression trees. Operand tokens are built and pushed onto operands_ at once. Operator
 * tokens look up parseTable with the operator on top of operators_, whose bottom is the TOKEN_END
 * marker, and either shift or reduce. The virtual Mk* builders let TLRuleParser run the same loop
 * to build text-link nodes. While recording, opens, closes and reductions also keep groups_ and
 * openGroups_ up to date.
 */
#include "src/cpp/keldScore/src/RuleParser.h"

#include <boost/lexical_cast.hpp>
#include <cctype>

namespace PEMB {
namespace kscore {

// Cells are ParseAction codes. For "t1|t2&t3": at '&' the top is or, and row or, column and gives
// 0, so it shifts. At the end the top is and, giving 1, so t2&t3 is reduced. The end token comes
// again and or reduces, then end over end gives 2, accept.
const int parseTable[6][6] = {
    // or  and not open close end
    {1, 0, 0, 0, 1, 1},  // or
    {1, 1, 0, 0, 1, 1},  // and
    {1, 1, 0, 0, 1, 1},  // not
    {0, 0, 0, 0, 1, 3},  // open
    {1, 1, 1, 4, 1, 1},  // close
    {0, 0, 0, 0, 5, 2},  // end (bottom marker)
};

// ------------------------------------------------------------ tokeniser

void Tokeniser::SetText(const std::string& text) {
  text_ = text;
  position_ = 0;
  start_ = 0;
  token_.clear();
  id_.clear();
}

Token_t Tokeniser::NextToken() {
  token_.clear();
  const size_t size = text_.size();
  while (position_ < size) {
    // start_ follows every character read, so when a token is returned it holds that token's first
    // offset.
    start_ = position_;
    const unsigned char c = static_cast<unsigned char>(text_[position_++]);
    if (std::isspace(c)) continue;
    switch (c) {
      case '!':
        token_ = "!";
        return TOKEN_NOT;
      case '&':
        token_ = "&";
        return TOKEN_AND;
      case '(':
        token_ = "(";
        return TOKEN_OPEN;
      case ')':
        token_ = ")";
        return TOKEN_CLOSE;
      case '|':
        token_ = "|";
        return TOKEN_OR;
      // Any 't' or 'y', even inside a word, starts a term or type token, and the digits after it,
      // possibly none, become id_: "t12" gives id "12" and token "t12", while a bare "t" leaves
      // id_ empty and GetId throws.
      case 't':
      case 'y': {
        const size_t digits = position_;
        while (position_ < size && std::isdigit(static_cast<unsigned char>(text_[position_]))) {
          ++position_;
        }
        id_.assign(text_, digits, position_ - digits);
        token_.assign(text_, start_, position_ - start_);
        return c == 't' ? TOKEN_TERM : TOKEN_TYPE;
      }
      case '[':
      case '{': {
        const char open = static_cast<char>(c);
        const char close = open == '[' ? ']' : '}';
        int depth = 1;
        // Only brackets of the opening kind are counted, so "[t1 [t2] {]" ends at its last ']';
        // without a closing bracket the token runs to the end of the text.
        while (depth > 0 && position_ < size) {
          const char d = text_[position_++];
          if (d == open) ++depth;
          if (d == close) --depth;
        }
        token_.assign(text_, start_, position_ - start_);
        return TOKEN_SEQUENCE;
      }
      default:
        break;  // any other character is skipped
    }
  }
  // Every later call lands here again, which lets Parse keep receiving TOKEN_END until the stack
  // unwinds.
  start_ = size;
  return TOKEN_END;
}

// Throws boost::bad_lexical_cast for empty digits or a value beyond int.
int Tokeniser::GetId() const { return boost::lexical_cast<int>(id_); }

// ------------------------------------------------------------ parser

RuleParser::RuleParser(TermManager& terms, TypeManager& types, SequenceManager& sequences)
    : terms_(terms), types_(types), sequences_(sequences) {}

void RuleParser::Reset() {
  tokeniser_.SetText(std::string());
  operators_.clear();
  operands_.clear();
  termIds_.clear();
  groups_.clear();
  openGroups_.clear();
}

bool RuleParser::Parse(const std::string& text) {
  Reset();
  tokeniser_.SetText(text);
  // The bottom marker makes the row for end apply once every operator is consumed, and a close
  // that reaches it is unmatched.
  operators_.push_back(TOKEN_END);
  for (;;) {
    const Token_t token = tokeniser_.NextToken();
    switch (token) {
      // Operands bypass the table and the loop reads on. While recording, a sequence becomes a
      // finished group whose top is its own expression and which spans no term ids, because its
      // inner terms belong to a separate parser.
      case TOKEN_SEQUENCE:
        MkSequenceExpression();
        if (recording_) {
          groups_.push_back(
              Group{tokeniser_.TokenStart(), operands_.back(), termIds_.size(), termIds_.size()});
        }
        continue;
      case TOKEN_TYPE:
        MkTypeExpression();
        continue;
      case TOKEN_TERM:
        MkTermExpression();
        // termIds_ lists term tokens in text order; types and sequence contents add nothing.
        SaveTermId();
        continue;
      default:
        break;
    }
    switch (parseTable[operators_.back()][token]) {
      case ACTION_SHIFT:
        operators_.push_back(token);
        // The group is noted at its open with a null top; base is the operand count before it, so
        // whatever the group pushes sits above base.
        if (recording_ && token == TOKEN_OPEN) {
          openGroups_.push_back(OpenGroup{groups_.size(), operands_.size(), false});
          groups_.push_back(
              Group{tokeniser_.TokenStart(), ExpressionPtr(), termIds_.size(), termIds_.size()});
        }
        break;
      case ACTION_REDUCE:
        // A close reduces back to the nearest open and fails if the bottom marker comes first. It
        // then drops the open and reduces once more, so the operator pending before the group
        // applies at once: in "t1&(t2)" the and is built at the close.
        if (token == TOKEN_CLOSE) {
          while (operators_.back() != TOKEN_OPEN) {
            if (operators_.back() == TOKEN_END || !Reduce()) return false;
          }
          operators_.pop_back();
          if (recording_) CloseGroup();
          if (!Reduce()) return false;
        } else {
          if (!Reduce()) return false;
          // Any other reducing token applies one operator and then takes its place; the end token
          // is never pushed, so it keeps arriving until accept.
          if (token != TOKEN_END) operators_.push_back(token);
        }
        break;
      case ACTION_ACCEPT:
        return true;
      // The other codes (an open still pending at the end, or a close with no open) refuse the
      // text, leaving the stacks as they are.
      default:
        return false;
    }
  }
}

void RuleParser::CloseGroup() {
  const OpenGroup open = openGroups_.back();
  openGroups_.pop_back();
  Group& group = groups_[open.group];
  group.endTermId = termIds_.size();
  // Alone, the group's text is refused when it needed an operand from
  // before it, and gives no rule when it leaves none.
  if (!open.stolen && operands_.size() > open.base) group.top = operands_.back();
}

bool RuleParser::Reduce() {
  if (recording_ && !openGroups_.empty()) {
    const Token_t op = operators_.back();
    // Not needs 1 operand, and or or need 2. Each open group whose base lies above the lowest
    // operand this reduction takes is marked stolen: in "t1 (& t2)" the and takes t1 from below
    // base 1, so that group gets no top.
    const size_t needed = op == TOKEN_NOT ? 1 : (op == TOKEN_AND || op == TOKEN_OR) ? 2 : 0;
    const size_t left = operands_.size() >= needed ? operands_.size() - needed : 0;
    for (auto it = openGroups_.rbegin(); it != openGroups_.rend() && it->base > left; ++it) {
      it->stolen = true;
    }
  }
  switch (operators_.back()) {
    case TOKEN_NOT:
      return MkNotExpression();
    case TOKEN_AND:
      return MkAndExpression();
    case TOKEN_OR:
      return MkOrExpression();
    default:
      return true;
  }
}

bool RuleParser::MkBinaryExpression(ExpressionPtr (RuleParser::*make)(const ExpressionPtr&,
                                                                      const ExpressionPtr&)) {
  // With fewer than two operands nothing is popped; the right operand comes off first so left and
  // right keep text order.
  if (operands_.size() < 2) return false;
  ExpressionPtr right = operands_.back();
  operands_.pop_back();
  ExpressionPtr left = operands_.back();
  operands_.pop_back();
  operands_.push_back((this->*make)(left, right));
  operators_.pop_back();
  return true;
}

bool RuleParser::MkOrExpression() { return MkBinaryExpression(&RuleParser::MkOrNode); }

bool RuleParser::MkAndExpression() { return MkBinaryExpression(&RuleParser::MkAndNode); }

bool RuleParser::MkNotExpression() {
  if (operands_.empty()) return false;
  ExpressionPtr operand = operands_.back();
  operands_.pop_back();
  operands_.push_back(MkNotNode(operand));
  operators_.pop_back();
  return true;
}

void RuleParser::SaveTermId() { termIds_.push_back(tokeniser_.GetId()); }

void RuleParser::MkTermExpression() {
  operands_.push_back(ExpressionPtr(new TermExpression(terms_.GetTerm(tokeniser_.GetId()))));
}

void RuleParser::MkTypeExpression() {
  operands_.push_back(ExpressionPtr(new TypeExpression(types_.GetType(tokeniser_.GetId()))));
}

void RuleParser::MkSequenceExpression() {
  // The sequence is looked up by its whole bracketed text, and its inside goes to a fresh
  // TLRuleParser over the same managers, so it is built of text-link expressions.
  SequencePtr sequence = sequences_.GetSequence(tokeniser_.GetToken());
  TLRuleParser parser(terms_, types_, sequences_);
  sequence->initialize(parser);
  operands_.push_back(ExpressionPtr(new SequenceExpression(sequence)));
}

ExpressionPtr RuleParser::MkOrNode(const ExpressionPtr& left, const ExpressionPtr& right) {
  return ExpressionPtr(new OrExpression(left, right));
}

ExpressionPtr RuleParser::MkAndNode(const ExpressionPtr& left, const ExpressionPtr& right) {
  return ExpressionPtr(new AndExpression(left, right));
}

ExpressionPtr RuleParser::MkNotNode(const ExpressionPtr& operand) {
  return ExpressionPtr(new NotExpression(operand));
}

// ------------------------------------------------------------ text-link parser

void TLRuleParser::MkTermExpression() {
  // TLRuleParser replaces only the node builders; term-id saving and sequence handling stay as in
  // RuleParser.
  operands_.push_back(ExpressionPtr(new TermTLExpression(terms_.GetTerm(tokeniser_.GetId()))));
}

void TLRuleParser::MkTypeExpression() {
  operands_.push_back(ExpressionPtr(new TypeTLExpression(types_.GetType(tokeniser_.GetId()))));
}

ExpressionPtr TLRuleParser::MkOrNode(const ExpressionPtr& left, const ExpressionPtr& right) {
  return ExpressionPtr(new OrTLExpression(left, right));
}

ExpressionPtr TLRuleParser::MkAndNode(const ExpressionPtr& left, const ExpressionPtr& right) {
  return ExpressionPtr(new AndTLExpression(left, right));
}

ExpressionPtr TLRuleParser::MkNotNode(const ExpressionPtr& operand) {
  return ExpressionPtr(new NotTLExpression(operand));
}

}  // namespace kscore
}  // namespace PEMB

#include "src/cpp/keldScore/src/RuleParser.h"

#include <boost/lexical_cast.hpp>
#include <cctype>

namespace PEMB {
namespace kscore {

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
  stream_.clear();
  stream_.str(text);
  token_.clear();
  id_.clear();
}

Token_t Tokeniser::NextToken() {
  token_.clear();
  for (;;) {
    int c = stream_.get();
    if (c == EOF) return TOKEN_END;
    if (std::isspace(c)) {
      while ((c = stream_.get()) != EOF && std::isspace(c)) {
      }
      if (c == EOF) return TOKEN_END;
    }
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
      case 't':
      case 'y': {
        token_ = static_cast<char>(c);
        id_.clear();
        int d;
        while ((d = stream_.get()) != EOF && std::isdigit(d)) {
          id_ += static_cast<char>(d);
          token_ += static_cast<char>(d);
        }
        if (d != EOF) stream_.unget();
        return c == 't' ? TOKEN_TERM : TOKEN_TYPE;
      }
      case '[':
      case '{': {
        const char open = static_cast<char>(c);
        const char close = open == '[' ? ']' : '}';
        token_ = open;
        int depth = 1;
        int d;
        while (depth > 0 && (d = stream_.get()) != EOF) {
          token_ += static_cast<char>(d);
          if (d == open) ++depth;
          if (d == close) --depth;
        }
        return TOKEN_SEQUENCE;
      }
      default:
        break;  // any other character is skipped
    }
  }
}

int Tokeniser::GetId() const { return boost::lexical_cast<int>(id_); }

// ------------------------------------------------------------ parser

RuleParser::RuleParser(TermManager& terms, TypeManager& types, SequenceManager& sequences)
    : terms_(terms), types_(types), sequences_(sequences) {}

void RuleParser::Reset() {
  tokeniser_.SetText(std::string());
  operators_.clear();
  operands_.clear();
  termIds_.clear();
}

bool RuleParser::Parse(const std::string& text) {
  Reset();
  tokeniser_.SetText(text);
  operators_.push_back(TOKEN_END);
  for (;;) {
    const Token_t token = tokeniser_.NextToken();
    switch (token) {
      case TOKEN_SEQUENCE:
        MkSequenceExpression();
        continue;
      case TOKEN_TYPE:
        MkTypeExpression();
        continue;
      case TOKEN_TERM:
        MkTermExpression();
        SaveTermId();
        continue;
      default:
        break;
    }
    switch (parseTable[operators_.back()][token]) {
      case ACTION_SHIFT:
        operators_.push_back(token);
        break;
      case ACTION_REDUCE:
        if (token == TOKEN_CLOSE) {
          while (operators_.back() != TOKEN_OPEN) {
            if (operators_.back() == TOKEN_END || !Reduce()) return false;
          }
          operators_.pop_back();
          if (!Reduce()) return false;
        } else {
          if (!Reduce()) return false;
          if (token != TOKEN_END) operators_.push_back(token);
        }
        break;
      case ACTION_ACCEPT:
        return true;
      default:
        return false;
    }
  }
}

bool RuleParser::Reduce() {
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

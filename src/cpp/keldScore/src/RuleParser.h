// The rule language: tokeniser and operator-precedence parser.
//
// A rule text is made of terms "t<id>", types "y<id>", "|", "&", "!",
// parentheses and text-link sequences ("[...]" or "{...}", read as one
// token up to the bracket that closes it), with blanks between tokens; any
// other character is skipped. The parser reduces once per incoming
// operator, driven by parseTable, so "t1|t2&t3" is t1 or (t2 and t3), while
// after a close the pending operator applies at once: "t1|(t2)&t3" is
// (t1 or t2) and t3. Operands written side by side are all pushed and the
// last is on top.
//
// RuleParser builds rule expressions; TLRuleParser, for the inside of a
// sequence, builds text-link expressions. Terms, types and sequences are
// looked up in (and, when missing, added to) the managers given at
// construction, which outlive the parser.
//
// Errors: Parse returns false for unbalanced parentheses and for an operator
// without its operands ("t1&", "&t1", "(t1|)"), leaving the stacks as they
// are. An id that is missing ("t") or beyond int throws
// boost::bad_lexical_cast.
//
// Thread-safety: none; a parser is reused for many texts by one thread.
#ifndef PEMB_KELDSCORE_RULEPARSER_H_
#define PEMB_KELDSCORE_RULEPARSER_H_

#include <deque>
#include <sstream>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/Expressions.h"
#include "src/cpp/keldScore/src/VornmlClasses.h"

namespace PEMB {
namespace kscore {

enum Token_t {
  TOKEN_OR = 0,
  TOKEN_AND = 1,
  TOKEN_NOT = 2,
  TOKEN_OPEN = 3,
  TOKEN_CLOSE = 4,
  TOKEN_END = 5,
  TOKEN_TERM = 7,
  TOKEN_TYPE = 8,
  TOKEN_SEQUENCE = 9,
};

// Parser actions: row the operator on top of the stack, column the incoming
// operator (Token_t 0 to 5).
enum ParseAction {
  ACTION_SHIFT = 0,
  ACTION_REDUCE = 1,
  ACTION_ACCEPT = 2,
  ACTION_OPEN_AT_END = 3,
  ACTION_CLOSE_ON_STACK = 4,
  ACTION_CLOSE_WITHOUT_OPEN = 5,
};
extern const int parseTable[6][6];

class Tokeniser {
 public:
  // Replaces the text being read.
  void SetText(const std::string& text);
  // The next token; TOKEN_END at the end of the text and every call after.
  Token_t NextToken();
  // The digits of the last term or type token as an int.
  int GetId() const;
  // The characters of the last token.
  const std::string& GetToken() const { return token_; }

 private:
  std::stringstream stream_;
  std::string token_;
  std::string id_;
};

class RuleParser {
 public:
  RuleParser(TermManager& terms, TypeManager& types, SequenceManager& sequences);

  // True when the text was accepted: its expression is then on top of the
  // operand stack (nothing for an empty text or one of blanks and
  // parentheses only) and TermIds() lists the ids of its term tokens.
  bool Parse(const std::string& text);
  void Reset();
  // Applies the operator on top of the stack; false when its operands are
  // missing. An open or the bottom marker on top is left alone.
  bool Reduce();

  const std::deque<ExpressionPtr>& Operands() const { return operands_; }
  const std::vector<int>& TermIds() const { return termIds_; }

  virtual void SaveTermId();
  virtual void MkTermExpression();
  virtual void MkTypeExpression();
  virtual void MkSequenceExpression();
  virtual ExpressionPtr MkOrNode(const ExpressionPtr& left, const ExpressionPtr& right);
  virtual ExpressionPtr MkAndNode(const ExpressionPtr& left, const ExpressionPtr& right);
  virtual ExpressionPtr MkNotNode(const ExpressionPtr& operand);

 protected:
  // Pops the right, then the left operand and pushes what `make` builds.
  bool MkBinaryExpression(ExpressionPtr (RuleParser::*make)(const ExpressionPtr&,
                                                            const ExpressionPtr&));
  bool MkOrExpression();
  bool MkAndExpression();
  bool MkNotExpression();

  Tokeniser tokeniser_;
  std::deque<Token_t> operators_;
  std::deque<ExpressionPtr> operands_;
  std::vector<int> termIds_;
  TermManager& terms_;
  TypeManager& types_;
  SequenceManager& sequences_;
};

// The parser of the inside of a sequence.
class TLRuleParser final : public RuleParser {
 public:
  using RuleParser::RuleParser;
  void MkTermExpression() override;
  void MkTypeExpression() override;
  ExpressionPtr MkOrNode(const ExpressionPtr& left, const ExpressionPtr& right) override;
  ExpressionPtr MkAndNode(const ExpressionPtr& left, const ExpressionPtr& right) override;
  ExpressionPtr MkNotNode(const ExpressionPtr& operand) override;
};

}  // namespace kscore
}  // namespace PEMB

#endif  // PEMB_KELDSCORE_RULEPARSER_H_

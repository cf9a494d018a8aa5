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
// Nested containers: with RecordGroups(true), Parse also notes every
// parenthesised group and sequence token of an accepted text with the
// expression that the group's own text would leave on top of the stack if
// it were parsed alone (none when that parse would be refused or leave
// nothing), so that the rule of a nested container shares the subtree of
// the rule around it instead of parsing its text again.
//
// Errors: Parse returns false for unbalanced parentheses and for an operator
// without its operands ("t1&", "&t1", "(t1|)"), leaving the stacks as they
// are. An id that is missing ("t") or beyond int throws
// boost::bad_lexical_cast.
//
// Thread-safety: none; a parser is reused for many texts by one thread.
#ifndef PEMB_KELDSCORE_RULEPARSER_H_
#define PEMB_KELDSCORE_RULEPARSER_H_

#include <cstddef>
#include <deque>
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
  Tokeniser() : position_(0), start_(0) {}
  // Replaces the text being read.
  void SetText(const std::string& text);
  // The next token; TOKEN_END at the end of the text and every call after.
  Token_t NextToken();
  // The digits of the last term or type token as an int.
  int GetId() const;
  // The characters of the last token.
  const std::string& GetToken() const { return token_; }
  // The offset in the text of the last token's first character.
  size_t TokenStart() const { return start_; }

 private:
  std::string text_;
  size_t position_;
  size_t start_;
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

  // A group of the last text parsed while recording.
  struct Group {
    size_t begin;        // offset of its "(", "[" or "{"
    ExpressionPtr top;   // the top of its parse alone; null: no rule
    size_t firstTermId;  // its term tokens: TermIds() from here
    size_t endTermId;    // up to here
  };
  void RecordGroups(bool record) { recording_ = record; }
  // In the order of their offsets.
  const std::vector<Group>& Groups() const { return groups_; }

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
  // Notes what the group whose open was just popped leaves alone.
  void CloseGroup();

  // An open group while recording: its entry in groups_, the operands below
  // it, and whether a reduction inside it took one of those.
  struct OpenGroup {
    size_t group;
    size_t base;
    bool stolen;
  };

  Tokeniser tokeniser_;
  std::deque<Token_t> operators_;
  std::deque<ExpressionPtr> operands_;
  std::vector<int> termIds_;
  TermManager& terms_;
  TypeManager& types_;
  SequenceManager& sequences_;
  bool recording_ = false;
  std::vector<Group> groups_;
  std::vector<OpenGroup> openGroups_;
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

// One sub-expression line: its tokens, and the nondeterministic automaton
// over word numbers that they denote.
//
// CRexoTokenizer cuts a line into CThompsonParser::CToken values, entering
// every word (folded by the handle's flags) into the handle's dictionary.
// CThompsonParser turns the tokens into a CNFA by Thompson's construction:
// a blank joins, '|' alternates, '*', '?', {m}, {m,n} repeat, '@' is any
// word, '!X' any word that X cannot start with, '(...)' groups and '[n]'
// puts a score on what precedes it. Every state carries the number of the
// top-level element of the line that made it (its element tag): an element
// with its postfix operators, or an alternative's right side, counts once.
//
// Limits: repeat counts above kMaxRepeat and scores above kMaxScore are
// invalid tokens; an automaton above kMaxNfaStates or groups nested deeper
// than kMaxNesting make the line too complex.
//
// Objects here are used by one compiling thread; nothing throws but
// std::bad_alloc.
#ifndef PEMB_REXO_PATTERN_H_
#define PEMB_REXO_PATTERN_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "rexo/CharMapping.h"
#include "rexo/Dictionary.h"

namespace REXO {

constexpr int32_t kMaxRepeat = 1000;
constexpr int32_t kMaxScore = 2147483647;
constexpr size_t kMaxNfaStates = 100000;
constexpr int kMaxNesting = 200;

// Symbols of automaton moves.
enum : int32_t { SYMBOL_EMPTY = -1, SYMBOL_ANY_WORD = 0 };

class CNFA {
 public:
  struct State {
    int64_t score = 0;
    // (symbol, target) in insertion order.
    std::vector<std::pair<int32_t, int32_t>> moves;
    int32_t tag = 0;
  };

  CNFA();

  // Appends a state; throws CTooComplex past kMaxNfaStates.
  int32_t createState(int32_t tag);
  void addMove(int32_t from, int32_t symbol, int32_t to);
  // Copies every state reachable from the fragment's first state; returns the
  // copies of (first, last).
  std::pair<int32_t, int32_t> duplicateSubNfa(std::pair<int32_t, int32_t> fragment);

  bool isTagEmpty(int32_t state) const { return states_[state].score == 0; }

  size_t stateCount() const { return states_.size() - 1; }
  const State& state(int32_t s) const { return states_[s]; }
  State& state(int32_t s) { return states_[s]; }
  bool accepting(int32_t s) const { return accepting_[s] != 0; }
  void setAccepting(int32_t s) { accepting_[s] = 1; }
  const std::vector<int32_t>& startSet() const { return start_; }
  void addStart(int32_t s);

  struct CTooComplex {};

 private:
  std::vector<State> states_;
  std::vector<uint8_t> accepting_;
  std::vector<int32_t> start_;  // sorted
};

class CThompsonParser {
 public:
  enum Kind : int32_t {
    TOKEN_JOIN = 0,
    TOKEN_ALTERNATIVE = 1,
    TOKEN_STAR = 2,
    TOKEN_ANY_WORD = 3,
    TOKEN_OPEN = 4,
    TOKEN_CLOSE = 5,
    TOKEN_REPEAT = 6,  // a = minimum, b = maximum
    TOKEN_WORD = 7,    // a = word number
    TOKEN_NOT = 8,
    TOKEN_SCORE = 10,  // d = score
    TOKEN_ERROR = 11,
  };

  struct CToken {
    int32_t offset = 0;  // of the token's first character within its line
    int32_t kind = TOKEN_ERROR;
    int32_t a = 0, b = 0, d = 0;
  };

  // Parses a line's tokens into `nfa`; returns the index of the token where
  // parsing stopped, tokens.size() on success.
  size_t parse(CNFA& nfa, const std::vector<CToken>& tokens);
  // After a failed parse: whether a size limit, not the syntax, stopped it.
  bool tooComplex() const { return tooComplex_; }

 private:
  using Fragment = std::pair<int32_t, int32_t>;

  bool loop(bool inGroup, Fragment& fragment);
  bool element(Fragment& out);
  bool elementWithPostfix(Fragment& out);
  bool join(Fragment& fragment);
  bool requireElementAfterOperator();
  void applyPostfix(const CToken& token, Fragment& fragment);
  bool isPostfix(size_t index) const;
  bool fail(size_t index);

  CNFA* nfa_ = nullptr;
  const std::vector<CToken>* tokens_ = nullptr;
  size_t pos_ = 0;
  size_t stop_ = 0;
  int32_t element_ = 0;
  int depth_ = 0;
  bool tooComplex_ = false;
};

// Cuts one line [begin, end) into tokens.
class CRexoTokenizer {
 public:
  CRexoTokenizer(const unsigned char* begin, const unsigned char* end, CDictionary& dictionary,
                 const CCharMapping& wordMapping);

  std::vector<CThompsonParser::CToken> tokens();
  // True when a word could not be entered because the dictionary is full.
  bool dictionaryFull() const { return dictionaryFull_; }

 private:
  CThompsonParser::CToken operator*();
  void advance();
  bool readNumber(size_t& i, int32_t limit, int32_t& value);

  const unsigned char* line_;
  size_t length_;
  size_t position_ = 0;
  CDictionary& dictionary_;
  const CCharMapping& wordMapping_;
  CCharMapping boundary_;
  bool dictionaryFull_ = false;
};

}  // namespace REXO

#endif  // PEMB_REXO_PATTERN_H_

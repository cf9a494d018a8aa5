/*
 * Turns one pattern line into a Thompson NFA. CRexoTokenizer splits the bytes into tokens,
 * entering each word into the dictionary and reading the numbers of score and repeat operators.
 * CThompsonParser then reads the tokens by recursive descent and builds fragments in a CNFA, each
 * a start/end state pair, where state 0 means "none". Every state is tagged with the number of the
 * top-level element being built. CNFA caps the state count by throwing CTooComplex, and parse
 * catches it. parse returns the token count on success or the index of the token where it stopped.
 */
#include "rexo/Pattern.h"

#include <algorithm>
#include <unordered_map>

#include "common/StringUtil.h"

namespace REXO {

// ---------------------------------------------------------------- CNFA

CNFA::CNFA() {
  // Index 0 stands for "no state" in fragments and loops, so real states start at 1; accepting_ is
  // kept parallel to states_.
  states_.emplace_back();  // entry 0 is never a state
  accepting_.push_back(0);
}

int32_t CNFA::createState(int32_t tag) {
  // Every state of a build passes through here, so this check bounds the whole NFA; the exception
  // unwinds to CThompsonParser::parse.
  if (stateCount() >= kMaxNfaStates) throw CTooComplex();
  states_.emplace_back();
  states_.back().tag = tag;
  accepting_.push_back(0);
  return static_cast<int32_t>(states_.size() - 1);
}

void CNFA::addMove(int32_t from, int32_t symbol, int32_t to) {
  states_[from].moves.emplace_back(symbol, to);
}

void CNFA::addStart(int32_t s) {
  // Binary-search insertion keeps start_ ascending and free of duplicates.
  auto it = std::lower_bound(start_.begin(), start_.end(), s);
  if (it == start_.end() || *it != s) start_.insert(it, s);
}

// Copies every state reachable from fragment.first, plus fragment.second even when it is
// unreachable, with tag, score, accepting flag and moves, and returns the copy's start/end pair.
// The copies are created only after the walk, so copyOf is complete before any move is redirected.
std::pair<int32_t, int32_t> CNFA::duplicateSubNfa(std::pair<int32_t, int32_t> fragment) {
  std::unordered_map<int32_t, int32_t> copyOf;
  std::vector<int32_t> work{fragment.first};
  std::vector<int32_t> order;
  copyOf[fragment.first] = 0;
  while (!work.empty()) {
    int32_t s = work.back();
    work.pop_back();
    order.push_back(s);
    for (const auto& m : states_[s].moves) {
      // emplace succeeds only for a state seen for the first time, so each state is queued once
      // even around the loops a star adds.
      if (copyOf.emplace(m.second, 0).second) work.push_back(m.second);
    }
  }
  if (copyOf.find(fragment.second) == copyOf.end()) order.push_back(fragment.second);
  for (int32_t s : order) {
    const int32_t c = createState(states_[s].tag);
    states_[c].score = states_[s].score;
    accepting_[c] = accepting_[s];
    copyOf[s] = c;
  }
  for (int32_t s : order) {
    // Index anew: createState may have moved the vector.
    const size_t n = states_[s].moves.size();
    for (size_t k = 0; k < n; ++k) {
      const auto m = states_[s].moves[k];
      addMove(copyOf[s], m.first, copyOf[m.second]);
    }
  }
  return {copyOf[fragment.first], copyOf[fragment.second]};
}

// ---------------------------------------------------------------- parser

bool CThompsonParser::fail(size_t index) {
  // stop_ is a token index, and parse hands it back as the failure point.
  stop_ = index;
  return false;
}

bool CThompsonParser::isPostfix(size_t index) const {
  if (index >= tokens_->size()) return false;
  const int32_t k = (*tokens_)[index].kind;
  return k == TOKEN_STAR || k == TOKEN_REPEAT || k == TOKEN_SCORE;
}

static bool startsElement(int32_t kind) {
  return kind == CThompsonParser::TOKEN_WORD || kind == CThompsonParser::TOKEN_ANY_WORD ||
         kind == CThompsonParser::TOKEN_NOT || kind == CThompsonParser::TOKEN_OPEN;
}

// After a join, '|' or '!': an element must follow.
bool CThompsonParser::requireElementAfterOperator() {
  // Past the last token, the failure is reported on the last token, so the index stays in range.
  if (pos_ >= tokens_->size()) return fail(tokens_->size() - 1);
  if (!startsElement((*tokens_)[pos_].kind)) return fail(pos_);
  return true;
}

size_t CThompsonParser::parse(CNFA& nfa, const std::vector<CToken>& tokens) {
  nfa_ = &nfa;
  tokens_ = &tokens;
  pos_ = 0;
  stop_ = 0;
  element_ = 0;
  depth_ = 0;
  tooComplex_ = false;
  if (tokens.empty()) return 0;
  Fragment f{0, 0};
  bool ok;
  try {
    ok = loop(false, f);
  } catch (const CNFA::CTooComplex&) {
    tooComplex_ = true;
    // pos_ may already be past the end; clamping keeps the reported index on a real token.
    stop_ = std::min(pos_, tokens.size() - 1);
    ok = false;
  }
  // On failure no start or accepting state is set, but states already created remain in the NFA.
  if (!ok) return stop_;
  nfa.addStart(f.first);
  nfa.setAccepting(f.second);
  return tokens.size();
}

bool CThompsonParser::loop(bool inGroup, Fragment& f) {
  const size_t n = tokens_->size();
  // f.first == 0 means no element has been read yet at this level.
  f = {0, 0};
  while (true) {
    if (pos_ >= n) {
      if (inGroup) return fail(n - 1);  // group never closed
      return true;
    }
    // Every step takes one element with its postfix operators, so the counter
    // numbers elements: in x? b the b is element 2, as in a b.
    if (!inGroup) ++element_;
    const CToken& tok = (*tokens_)[pos_];
    if (f.first == 0) {
      // A sequence or group must open with an element, so a leading blank, '|', postfix operator
      // or ')' fails here.
      if (!startsElement(tok.kind)) return fail(pos_);
      if (!elementWithPostfix(f)) return false;
    } else if (tok.kind == TOKEN_JOIN) {
      if (!join(f)) return false;
    } else if (tok.kind == TOKEN_ALTERNATIVE) {
      ++pos_;
      if (!requireElementAfterOperator()) return false;
      Fragment r;
      if (!element(r)) return false;
      // The right side takes joins and postfix operators: a b|c d is
      // (a b)|(c d).
      while (pos_ < n) {
        const CToken& next = (*tokens_)[pos_];
        if (isPostfix(pos_)) {
          ++pos_;
          applyPostfix(next, r);
        } else if (next.kind == TOKEN_JOIN) {
          if (!join(r)) return false;
        } else {
          break;
        }
      }
      // Example: for a|b, s has empty moves into both sides and both ends have empty moves into e,
      // so either side alone matches.
      const int32_t s = nfa_->createState(element_);
      const int32_t e = nfa_->createState(element_);
      nfa_->addMove(s, SYMBOL_EMPTY, f.first);
      nfa_->addMove(s, SYMBOL_EMPTY, r.first);
      nfa_->addMove(f.second, SYMBOL_EMPTY, e);
      nfa_->addMove(r.second, SYMBOL_EMPTY, e);
      f = {s, e};
    } else {
      return fail(pos_);
    }
    // A group closes only after a complete step, so "()" or "(a |)" fails earlier on the missing
    // element.
    if (inGroup && pos_ < n && (*tokens_)[pos_].kind == TOKEN_CLOSE) {
      ++pos_;
      return true;
    }
  }
}

// At a join token: appends the element after it to `f`.
bool CThompsonParser::join(Fragment& f) {
  ++pos_;
  if (!requireElementAfterOperator()) return false;
  Fragment e;
  if (!elementWithPostfix(e)) return false;
  // An empty move from f's end to e's start chains the two fragments; f keeps its start.
  nfa_->addMove(f.second, SYMBOL_EMPTY, e.first);
  f.second = e.second;
  return true;
}

bool CThompsonParser::elementWithPostfix(Fragment& out) {
  if (!element(out)) return false;
  // Postfix operators apply left to right to the same fragment: in a*[2], the score is set on the
  // starred fragment.
  while (isPostfix(pos_)) {
    const CToken& tok = (*tokens_)[pos_];
    ++pos_;
    applyPostfix(tok, out);
  }
  return true;
}

bool CThompsonParser::element(Fragment& out) {
  const CToken& tok = (*tokens_)[pos_];
  switch (tok.kind) {
    case TOKEN_WORD:
    case TOKEN_ANY_WORD: {
      ++pos_;
      const int32_t s = nfa_->createState(element_);
      const int32_t e = nfa_->createState(element_);
      nfa_->addMove(s, tok.kind == TOKEN_WORD ? tok.a : SYMBOL_ANY_WORD, e);
      out = {s, e};
      return true;
    }
    case TOKEN_NOT: {
      ++pos_;
      if (!requireElementAfterOperator()) return false;
      // Nesting depth is limited by throwing, which parse reports as too complex.
      if (++depth_ > kMaxNesting) throw CNFA::CTooComplex();
      Fragment x;
      const bool ok = elementWithPostfix(x);
      --depth_;
      if (!ok) return false;
      // X only takes its own first words away from the any-word move: its end
      // leads nowhere.
      const int32_t s = nfa_->createState(element_);
      const int32_t e = nfa_->createState(element_);
      nfa_->addMove(s, SYMBOL_ANY_WORD, e);
      nfa_->addMove(s, SYMBOL_EMPTY, x.first);
      out = {s, e};
      return true;
    }
    case TOKEN_OPEN: {
      ++pos_;
      // Inside a group element_ does not advance, so all of the group's states share one element
      // number.
      if (++depth_ > kMaxNesting) throw CNFA::CTooComplex();
      const bool ok = loop(true, out);
      --depth_;
      return ok;
    }
    default:
      return fail(pos_);
  }
}

void CThompsonParser::applyPostfix(const CToken& tok, Fragment& f) {
  switch (tok.kind) {
    case TOKEN_STAR: {
      // The back edge repeats the element; the new start can skip straight to the end, allowing
      // zero repetitions. The end state is unchanged.
      const int32_t s = nfa_->createState(element_);
      nfa_->addMove(f.second, SYMBOL_EMPTY, f.first);
      nfa_->addMove(s, SYMBOL_EMPTY, f.first);
      nfa_->addMove(s, SYMBOL_EMPTY, f.second);
      f.first = s;
      break;
    }
    // Trace of {1,2}: f.second goes to last; t gets moves to f.first and, since 2 > 1, to last; a
    // copy of the element leads into t. The result runs copy, then the original or straight to
    // last, so one or two elements.
    case TOKEN_REPEAT: {
      const int32_t m = tok.a;
      const int32_t n = tok.b;
      const int32_t last = nfa_->createState(element_);
      nfa_->addMove(f.second, SYMBOL_EMPTY, last);
      int32_t q = f.first;
      for (int32_t k = n; k >= 2; --k) {
        const int32_t t = nfa_->createState(element_);
        nfa_->addMove(t, SYMBOL_EMPTY, q);
        if (k > m) nfa_->addMove(t, SYMBOL_EMPTY, last);
        // The t states are not reachable from f.first, so each copy holds only the element and its
        // own copy of last.
        const Fragment copy = nfa_->duplicateSubNfa({f.first, last});
        nfa_->addMove(copy.second, SYMBOL_EMPTY, t);
        q = copy.first;
      }
      // With no required repetition, a new start may bypass the whole chain.
      if (m == 0) {
        const int32_t s = nfa_->createState(element_);
        nfa_->addMove(s, SYMBOL_EMPTY, q);
        nfa_->addMove(s, SYMBOL_EMPTY, last);
        q = s;
      }
      f = {q, last};
      break;
    }
    case TOKEN_SCORE:
      // The score sits on the fragment's end state, and the start is zeroed so entering the
      // fragment adds nothing.
      nfa_->state(f.first).score = 0;
      nfa_->state(f.second).score = tok.d;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- tokenizer

CRexoTokenizer::CRexoTokenizer(const unsigned char* begin, const unsigned char* end,
                               CDictionary& dictionary, const CCharMapping& wordMapping)
    : line_(begin),
      length_(static_cast<size_t>(end - begin)),
      dictionary_(dictionary),
      wordMapping_(wordMapping),
      boundary_(MAP_EXACT, rexo_operators, CODEPAGE_WESTERN) {}

// White space that separates tokens without being one: every kind but the
// blank, which joins.
static bool skippedSpace(unsigned char c) {
  // Only these characters are skipped; the blank is a token of its own.
  return c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void CRexoTokenizer::advance() {
  // operator* leaves position_ on the last byte of its token, and this steps past it and any
  // skipped space.
  ++position_;
  while (position_ < length_ && skippedSpace(line_[position_])) ++position_;
}

// Reads decimal digits from i on; false (i on the offending digit) when the
// number would pass `limit`.
bool CRexoTokenizer::readNumber(size_t& i, int32_t limit, int32_t& value) {
  // Accumulating in 64 bits lets v * 10 be checked against limit before it could overflow. With no
  // digits the value is 0, so "[]" is score 0 and "{,3}" is {0,3}.
  int64_t v = 0;
  while (i < length_ && xt::StringUtil::isDigit(line_[i])) {
    v = v * 10 + (line_[i] - '0');
    if (v > limit) return false;
    ++i;
  }
  value = static_cast<int32_t>(v);
  return true;
}

CThompsonParser::CToken CRexoTokenizer::operator*() {
  using P = CThompsonParser;
  P::CToken tok;
  tok.offset = static_cast<int32_t>(position_);
  const unsigned char c = line_[position_];
  // The error token's offset and position_ both move to the offending byte; parse stops at any
  // error token, since none begins or continues an element.
  auto breakOff = [&](size_t at) {
    tok.kind = P::TOKEN_ERROR;
    tok.offset = static_cast<int32_t>(at);
    position_ = at;
    return tok;
  };
  auto single = [&](int32_t kind) {
    tok.kind = kind;
    return tok;
  };
  switch (c) {
    case ' ':
      // Each blank is one join, so two blanks in a row give two joins and the second fails
      // requireElementAfterOperator.
      return single(P::TOKEN_JOIN);
    case '|':
      return single(P::TOKEN_ALTERNATIVE);
    case '*':
      return single(P::TOKEN_STAR);
    case '@':
      return single(P::TOKEN_ANY_WORD);
    case '(':
      return single(P::TOKEN_OPEN);
    case ')':
      return single(P::TOKEN_CLOSE);
    case '!':
      return single(P::TOKEN_NOT);
    case '?':
      tok.b = 1;  // {0,1}
      return single(P::TOKEN_REPEAT);
    case ']':
    case '}':
      return single(P::TOKEN_ERROR);
    case '[': {
      size_t i = position_ + 1;
      int32_t d = 0;
      // "[d]" accepts d from 0 to kMaxScore; position_ is left on the ']'.
      if (!readNumber(i, kMaxScore, d)) return breakOff(i);
      if (i >= length_ || line_[i] != ']') return breakOff(i);
      tok.kind = P::TOKEN_SCORE;
      tok.d = d;
      position_ = i;
      return tok;
    }
    case '{': {
      size_t i = position_ + 1;
      int32_t lo = 0, hi = 0;
      if (!readNumber(i, kMaxRepeat, lo)) return breakOff(i);
      // "{n}" means exactly n; "{m,n}" also requires m <= n.
      if (i < length_ && line_[i] == '}') {
        hi = lo;
      } else if (i < length_ && line_[i] == ',') {
        ++i;
        if (!readNumber(i, kMaxRepeat, hi)) return breakOff(i);
        if (i >= length_ || line_[i] != '}' || hi < lo) return breakOff(i);
      } else {
        return breakOff(i);
      }
      tok.kind = P::TOKEN_REPEAT;
      tok.a = lo;
      tok.b = hi;
      position_ = i;
      return tok;
    }
    default:
      break;
  }
  // A word runs to the next operator character; its bytes are folded as the
  // pattern set's flags ask and closed by one blank.
  std::vector<unsigned char> word;
  size_t i = position_;
  while (i < length_ && boundary_(line_[i]) != ' ') word.push_back(wordMapping_(line_[i++]));
  // The word is stored with a closing blank.
  word.push_back(' ');
  // Left on the word's last byte, so advance resumes at the operator that ended it.
  position_ = i - 1;
  const CMyPair value = dictionary_.enterWord(word.data(), word.data() + word.size());
  // A zero number from enterWord means the dictionary took no more words.
  if (value.first == 0) {
    dictionaryFull_ = true;
    tok.kind = P::TOKEN_ERROR;
    return tok;
  }
  tok.kind = P::TOKEN_WORD;
  tok.a = value.first;
  return tok;
}

std::vector<CThompsonParser::CToken> CRexoTokenizer::tokens() {
  std::vector<CThompsonParser::CToken> out;
  // Tokenizing always starts again from the first byte of the line.
  position_ = 0;
  while (position_ < length_) {
    out.push_back(**this);
    advance();
  }
  return out;
}

}  // namespace REXO

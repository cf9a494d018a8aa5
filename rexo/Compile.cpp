/*
 * Turns a pattern-set text into a handle's compiled parts, and makes per-thread copies of a
 * compiled handle. compile cuts the text into non-empty lines. The leading lines that do not start
 * with a quote are sub-expressions: each is tokenized against the shared dictionary, parsed into
 * an NFA and determinized into one DFA. The remaining lines hold clause tokens, read by
 * readClauseToken and routed to the unordered cursor or to the clause DFA. Any failure frees the
 * handle and returns a negative code; success returns the clause count.
 */
#include "rexo/Compile.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "common/DvorexProgressMsg.h"
#include "common/ICallback.h"
#include "common/StringUtil.h"
#include "rexo/Automata.h"
#include "rexo/CharMapping.h"
#include "rexo/Dictionary.h"
#include "rexo/Matching.h"
#include "rexo/Pattern.h"

namespace REXO {

namespace {

// Offsets must stay below the codes of rexo.h; no real pattern set nears it.
constexpr size_t kMaxTextLength = (size_t(1) << 30) - 16;

void sendProgress(PEMB::ICallback* callback, int percentage) {
  if (callback == nullptr) return;
  callback->reportMessage(PEMB::makeDvorexStepMessage(PEMB::DVOREX_STEP_TLA_COMPILATION, percentage,
                                                      callback->language));
}

// Offset 0 cannot be negated into an error, and offset 10 gets its own code. Any other offset is
// returned negated, so offset 7 gives -7.
int invalidAt(int32_t offset) {
  if (offset == 0) return REXO_INVALID_AT_OFFSET_0;
  if (offset == 10) return REXO_INVALID_AT_OFFSET_10;
  return -offset;
}

// Newlines are absent here because lines are already split.
bool isBlankSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

}  // namespace

// For example, "a\r\n\r\nb" gives {"a", "b"}. No line is ever empty, which lets compile read
// lines[i][0] without a check.
std::vector<std::string> splitLines(const char* text) {
  std::vector<std::string> lines;
  std::string line;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\r') continue;
    if (*p == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else {
      line.push_back(*p);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> splitClauseTokens(const std::vector<std::string>& lines, size_t first) {
  std::vector<std::string> tokens;
  for (size_t i = first; i < lines.size(); ++i) xt::StringUtil::tokenize(lines[i], tokens, "-");
  return tokens;
}

bool readClauseToken(const std::string& token, CClauseToken& out) {
  out = CClauseToken();
  if (token.empty()) return false;
  // Only a leading '"' marks an unordered clause; any other first character gives an ordered one.
  out.unordered = token[0] == '"';
  // For example, for "\"1 2\"[5]": the body is 1 2"[5], the value is 5, and resizing to bracket -
  // 1 leaves "1 2", so the numbers are {1, 2}.
  std::string body = token.substr(1);
  if (body.empty()) return false;
  const size_t bracket = body.find('[');
  if (bracket != std::string::npos) {
    if (bracket == 0) return false;
    const size_t close = body.find(']', bracket + 1);
    // A '[' with no ']' takes its digits up to the end of the body.
    const size_t stop = close == std::string::npos ? body.size() : close;
    int64_t value = 0;
    for (size_t i = bracket + 1; i < stop; ++i) {
      if (!xt::StringUtil::isDigit(body[i])) return false;
      value = value * 10 + (body[i] - '0');
      // The check runs after each digit, so value stays far below the int64 limit and fits int32
      // when it is cast.
      if (value > kMaxClauseValue) return false;
    }
    out.value = static_cast<int32_t>(value);
    // The '[' goes with the character before it (the closing quote).
    body.resize(bracket - 1);
  } else {
    // Drops the closing quote, so "'1'" reads as 1.
    body.pop_back();
  }
  // Numbers separated by white space, up to the first thing that is none.
  size_t i = 0;
  while (true) {
    while (i < body.size() && isBlankSpace(body[i])) ++i;
    // A body without a leading number, such as "'x'", still succeeds, with no numbers.
    if (i == body.size() || !xt::StringUtil::isDigit(body[i])) break;
    int32_t n = 0;
    while (i < body.size() && xt::StringUtil::isDigit(body[i])) {
      n = n * 10 + (body[i] - '0');
      // The check runs on each digit, before another digit is added.
      if (n > kMaxSubExpressions) return false;
      ++i;
    }
    if (out.unordered && n == 0) return false;
    out.numbers.push_back(n);
    // A number glued to other text, such as "12x", ends the reading after 12.
    if (i < body.size() && !isBlankSpace(body[i])) break;
  }
  return true;
}

// Cleared so that a handle may be freed again.
template <class T>
static void release(T*& pointer) {
  delete pointer;
  pointer = nullptr;
}

// These parts belong to one copy alone; the dictionary, the DFAs and the clause DFA may be shared
// with duplicates, so only freeAll releases those.
void freeDuplicate(RexoHandle& handle) {
  release(handle.wordReader);
  release(handle.cursors);
  release(handle.unordered);
  release(handle.combo);
}

void freeAll(RexoHandle& handle) {
  freeDuplicate(handle);
  release(handle.dictionary);
  release(handle.dfas);
  release(handle.clauseDfa);
}

int compile(RexoHandle& handle, const char* text, PEMB::ICallback* callback) {
  const std::clock_t started = std::clock();
  sendProgress(callback, 0);
  // A null or empty text returns 0 and leaves the handle untouched.
  if (text == nullptr || text[0] == '\0') return 0;
  if (std::strlen(text) > kMaxTextLength) {
    freeAll(handle);
    return REXO_TOO_COMPLEX;
  }

  const std::vector<std::string> lines = splitLines(text);
  size_t subCount = 0;
  // The first line that starts with a quote ends the sub-expressions; it and every line after it
  // are clause lines.
  while (subCount < lines.size() && lines[subCount][0] != '"' && lines[subCount][0] != '\'') {
    if (++subCount > static_cast<size_t>(kMaxSubExpressions)) {
      std::fprintf(stderr, "rexo: Maximum number of sub-expression %d have reached\n",
                   kMaxSubExpressions);
      freeAll(handle);
      return REXO_TOO_MANY_SUBEXPRESSIONS;
    }
  }

  uint64_t flags = handle.flags;
  // Only 1, 2, 4 and 6 are accepted as mode bit sets; any other value, such as 3, becomes 2
  // (lower-casing).
  if (flags != 1 && flags != 2 && flags != 4 && flags != 6) flags = 2;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = flags;
  handle.maxGap = 3;
  handle.dictionary = new CDictionary();
  handle.dfas = new CDFAList();
  handle.cursors = new std::vector<CRegExpCursor>();

  // CWordReader builds the same mapping from these flags, so text and pattern words fold alike.
  const CCharMapping wordMapping(static_cast<int>(flags), rexo_blanks);
  // This single budget starts at kMaxTotalDfaStates and is passed to the determinize call of every
  // sub-expression.
  size_t stateBudget = kMaxTotalDfaStates;
  int lastPercentage = 0;
  int failure = 0;
  for (size_t j = 0; j < subCount; ++j) {
    const std::string& line = lines[j];
    const auto* lineBegin = reinterpret_cast<const unsigned char*>(line.data());
    CRexoTokenizer tokenizer(lineBegin, lineBegin + line.size(), *handle.dictionary, wordMapping);
    const std::vector<CThompsonParser::CToken> tokens = tokenizer.tokens();
    CNFA nfa;
    CThompsonParser parser;
    // parse returns the index of the token it stopped at; reaching tokens.size() means the whole
    // line parsed.
    const size_t stop = parser.parse(nfa, tokens);
    std::unique_ptr<CDFA<CScoreTag>> dfa;
    if (stop == tokens.size() && !tokenizer.dictionaryFull()) {
      dfa.reset(new CDFA<CScoreTag>());
      if (!determinize(nfa, *dfa, stateBudget)) failure = REXO_TOO_COMPLEX;
    } else if (tokenizer.dictionaryFull() || parser.tooComplex()) {
      failure = REXO_TOO_COMPLEX;
    } else {
      failure = invalidAt(tokens[stop].offset);
    }
    if (failure != 0) {
      std::fprintf(stderr, "REXO: INVALID EXPRESSION - %s\n", line.c_str());
      break;
    }
    // The DFA now belongs to handle.dfas, and each DFA gets one cursor at the same index.
    handle.dfas->dfas.push_back(dfa.release());
    handle.cursors->emplace_back();
    if (callback != nullptr) {
      const int percentage =
          static_cast<int>(static_cast<float>(j) * (100.0f / static_cast<float>(subCount)));
      if (percentage > lastPercentage) {
        sendProgress(callback, percentage);
        lastPercentage = percentage;
      }
    }
  }
  if (failure != 0) {
    freeAll(handle);
    return failure;
  }
  if (subCount == 0) {
    // Freed like a failed set, so the caller owns nothing after a result
    // below 1 (freeing it again does no harm).
    freeAll(handle);
    return 0;
  }

  // The dictionary is frozen only after every sub-expression has entered its words. It must be
  // frozen before CWordReader is built, because the reader takes its byte classes and start state
  // from the frozen table.
  if (!handle.dictionary->finish()) {
    std::fprintf(stderr, "REXO: INVALID EXPRESSION - %s\n", "(dictionary too large)");
    freeAll(handle);
    return REXO_TOO_COMPLEX;
  }
  handle.wordReader = new CWordReader(static_cast<int>(flags), handle.dictionary);
  handle.dfas->buildStartIndex();

  handle.unordered = new CShuffleCursor();
  handle.clauseDfa = new CClauseDFA();
  std::vector<std::string> clauseTokens;
  if (subCount < lines.size()) {
    clauseTokens = splitClauseTokens(lines, subCount);
  } else {
    // With no clause lines, one ordered clause holding sub-expression 1 alone is used.
    clauseTokens.push_back("'1'");
  }
  for (size_t c = 0; c < clauseTokens.size(); ++c) {
    CClauseToken clause;
    if (!readClauseToken(clauseTokens[c], clause)) {
      std::fprintf(stderr, "REXO: INVALID CLAUSE - %s\n", clauseTokens[c].c_str());
      freeAll(handle);
      return REXO_BAD_CLAUSE;
    }
    CClauseTag tag;
    // Clauses are numbered from 1 in token order across all clause lines.
    tag.clause = static_cast<int32_t>(c + 1);
    tag.value = clause.value;
    if (clause.unordered) {
      handle.unordered->add(clause.numbers, tag);
    } else {
      handle.clauseDfa->buildTree(clause.numbers, tag);
    }
  }
  handle.unordered->finish();
  handle.clauseDfa->finish();
  handle.clauseCount = static_cast<uint32_t>(clauseTokens.size());
  handle.combo = new CComboCursor(handle.unordered, handle.clauseDfa);

  std::printf("number of TLA patterns: %u\n", handle.clauseCount);
  std::printf("overall time to compile TLA patterns: %u\n",
              static_cast<uint32_t>(std::clock() - started));
  std::fflush(stdout);
  sendProgress(callback, 100);
  return static_cast<int>(handle.clauseCount);
}

// Copying a handle to itself returns 0 and changes nothing. Otherwise the target is zeroed first,
// so an incomplete source leaves it empty with the result 0.
int duplicate(const RexoHandle& source, RexoHandle& target) {
  if (&source == &target) return 0;
  std::memset(static_cast<void*>(&target), 0, sizeof target);
  if (source.dictionary == nullptr || source.dfas == nullptr || source.clauseDfa == nullptr ||
      source.unordered == nullptr || source.combo == nullptr)
    return 0;
  target.maxGap = source.maxGap;
  target.flags = source.flags;
  target.clauseCount = source.clauseCount;
  target.dictionary = source.dictionary;
  target.dfas = source.dfas;
  target.clauseDfa = source.clauseDfa;
  target.wordReader = new CWordReader(static_cast<int>(target.flags), target.dictionary);
  // Each copy gets its own cursors, one per shared DFA, and its own copy of the unordered cursor.
  // Both copies read the same clause DFA.
  target.cursors = new std::vector<CRegExpCursor>(source.dfas->dfas.size());
  target.unordered = new CShuffleCursor(*source.unordered);
  target.combo = new CComboCursor(target.unordered, target.clauseDfa);
  return static_cast<int>(target.clauseCount);
}

}  // namespace REXO

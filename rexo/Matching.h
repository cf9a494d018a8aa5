// Matching a compiled pattern set against one text.
//
// From each listed word of the text in turn, a depth-first search follows
// chains of sub-expression matches: each match starts on the start word
// (first link) or on one of the maxGap + 1 words after the previous match
// (later links), is the longest match from the earliest such word, and the
// chain's sub-expression numbers must follow an ordered clause (the clause
// trie) or make up the set of an unordered clause. The first start word from
// which any clause completes wins; from it the lowest clause number wins, and
// among equal numbers the chain found first (sub-expression numbers
// ascending at every link).
//
// The search is exact but pruned: a branch is left when no clause below the
// best one found can be completed from it, when it cannot complete any clause,
// or when the same clause position, set of used sub-expressions and text
// position were already explored from this start word. As a last guard
// against pathological pattern sets, one start word's search stops after
// kMaxSearchNodes expansions, keeping what it found.
//
// CComboCursor is a handle's clause-level start position; the search cursor
// and the word storage are kept in the handle (CMatchScratch) so that calls
// reuse their room, and everything in them is reset by the call that uses it.
// The handle's CRegExpCursor vector and its scratch belong to the calling
// thread: one handle, one thread at a time.
#ifndef PEMB_REXO_MATCHING_H_
#define PEMB_REXO_MATCHING_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

#include "rexo/Automata.h"
#include "rexo/Dictionary.h"
#include "rexo/rexo.h"

namespace REXO {

constexpr size_t kMaxSearchNodes = 20000;

// The cursor of one sub-expression: the score of the states entered while it
// was last searched.
struct CRegExpCursor {
  int64_t score = 0;
};

// What taking one sub-expression from a clause position leads to: which
// parts take it, whether it completes a clause, and the lowest clause the
// position after it could still complete.
struct CComboStep {
  static constexpr int64_t kNoClause = std::numeric_limits<int64_t>::max();

  bool unorderedTakes = false;
  int32_t orderedTarget = 0;  // 0: the ordered part does not take it
  bool targetUnorderedDead = true;
  bool targetOrderedDead = true;
  int64_t completes = kNoClause;  // the clause the step completes, the lower of two
  int32_t value = 0;              // that clause's value
  int64_t reach = kNoClause;

  bool isTargetAcceptingState() const { return completes != kNoClause; }
  // Whether anything below `best` can come of the step.
  bool canImprove(int64_t best) const { return completes < best || reach < best; }
};

// The clause level of one search node: the unordered part (sub-expressions
// used since it last started afresh) and the ordered part (a state of the
// clause trie, 0 once ended). A part that cannot take a step is ended
// (ordered) or starts afresh (unordered).
class CComboCursor {
 public:
  CComboCursor(const CShuffleCursor* unordered, const CClauseDFA* ordered);

  // Back to the start of an attempt: nothing used, the trie's start state.
  void reset();

  // Fills `step` for sub-expression `index` (0-based); false when neither
  // part offers it.
  bool evaluate(int32_t index, CComboStep& step) const;
  // Becomes the position after `parent` took `index` as `step` describes.
  void forward(const CComboCursor& parent, int32_t index, const CComboStep& step);

  CSubSet used;
  int32_t depth = 0;
  int32_t ordered = 0;
  bool unorderedDead = true;
  bool orderedDead = true;
  // Unordered clauses whose set holds `used` (all of them when it is empty).
  bool compatibleAll = true;
  std::vector<int32_t> compatible;

 private:
  void computeLiveness();
  bool unorderedDeadAt(int32_t atDepth) const;
  bool orderedDeadAt(int32_t state) const;

  const CShuffleCursor* table_;
  const CClauseDFA* clauses_;
};

// Everything one call shares between its search nodes.
struct CSearchContext {
  CWordIterator* words;
  const CDFAList* dfas;
  std::vector<CRegExpCursor>* cursors;
  int32_t maxGap;
  size_t origin;  // word index of the attempt's start word

  // How many words from `from` on a match may start on: the chain's first
  // match on the start word itself, a later one within the gap.
  int32_t startWords(size_t from) const { return from == origin ? 1 : maxGap + 1; }
};

// The text level of one node: where the next match may start, and the match
// of the sub-expression chosen last.
class CRexoForwardCursor {
 public:
  size_t from = 0;    // word index
  int64_t total = 0;  // scores of the matches before this node
  int32_t current = -1;
  size_t matchBeginWord = 0;
  size_t matchEndWord = 0;  // one past the last word
  std::vector<CTriple> words;

  // Searches sub-expression `index` from `from`: the longest match from the
  // earliest allowed start word. True with the match set; the handle cursor
  // of `index` keeps the score of every state entered meanwhile.
  bool search(CSearchContext& context, int32_t index);
};

// One node of the search: the clause level, the text level, and the step on
// which both agreed last.
class CIntersectionCursor {
 public:
  explicit CIntersectionCursor(const CComboCursor& start) : combo(start) {}

  // An ascending run of sub-expression indexes, read in place from the
  // starter lists; the node merges its runs as it walks them.
  struct Run {
    const int32_t* at;
    const int32_t* end;
  };

  // The first / next sub-expression, in ascending order, that the clause
  // level offers and that matches in the text, skipping those from which no
  // clause below `best` can come.
  bool firstTransition(CSearchContext& context, int64_t best);
  bool nextTransition(CSearchContext& context, int64_t best);

  CComboCursor combo;
  CRexoForwardCursor text;
  CComboStep step;  // of the transition found last

 private:
  // Gathers the sub-expressions that can start a match on one of the words
  // the node may start on: a superset of those that match from there.
  void prepare(CSearchContext& context);

  // The next candidate: the lowest head of the runs, taken from every run
  // that has it. False when the runs are used up.
  bool nextCandidate(int32_t& index);

  std::vector<Run> runs_;
};

// Depth-first search from one start word.
class CDFirstCursor {
 public:
  explicit CDFirstCursor(CSearchContext& context) : context_(&context) {}
  // Searches of a later call with the same storage.
  void bind(CSearchContext& context) { context_ = &context; }

  // Searches from the context's origin; fills `result` and returns true when
  // a clause completes. Sets result.clause to 4294967295 and result.count to
  // 0 once a first step is found.
  bool search(const CComboCursor& start, RexoResult& result);

 private:
  // One move: down into the step the top node agreed on, or else on to the
  // next agreed step of the deepest node that has one. False when the search
  // is over.
  bool forward();

  struct Key {
    CSubSet used;
    int32_t ordered;
    size_t from;
    bool operator==(const Key& o) const {
      return ordered == o.ordered && from == o.from && used == o.used;
    }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      return k.used.hash() ^ (static_cast<size_t>(k.ordered) * 0x9E3779B97F4A7C15ull) ^
             (k.from * 0xC2B2AE3D27D4EB4Full);
    }
  };

  CSearchContext* context_;
  std::vector<CIntersectionCursor> stack_;  // nodes [0, depth_) are live
  size_t depth_ = 0;
  int64_t best_ = 0;
  size_t expansions_ = 0;
  std::vector<tmatchedWords> path_;
  std::unordered_set<Key, KeyHash> seen_;
};

// The storage a handle's calls reuse (CWordReader::scratch): the words read
// (up to kKeptWords of room) and the search's stack, sets and paths, emptied
// by each call before use.
constexpr size_t kKeptWords = 1 << 16;
struct CMatchScratch {
  std::vector<CWordIterator::Word> words;
  CSearchContext context{};
  CDFirstCursor search{context};
};

// Matches [begin, end) with the handle; the body of rexoexec.
int execute(RexoHandle& handle, const unsigned char* begin, const unsigned char* end,
            RexoResult& result);

}  // namespace REXO

#endif  // PEMB_REXO_MATCHING_H_

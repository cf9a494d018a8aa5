// Deterministic automata of a compiled pattern set and its clause tables.
//
// CDFA<CScoreTag> is one sub-expression's automaton over word numbers, built
// from its CNFA by the subset construction: it accepts exactly the word
// sequences the sub-expression denotes. Symbol 0 is taken by a word that has
// no move of its own from a state; the construction therefore gives every
// word that has a move of its own also the any-word targets it is entitled
// to ('@' takes every word, '!X' every word X does not start with).
//
// CClauseDFA is the trie of the ordered clauses over sub-expression numbers;
// CShuffleCursor keeps the unordered clauses keyed by their set of
// sub-expression numbers. CDFAList holds the sub-expression automata with an
// index of the words each can start on.
//
// Ownership and threads: a compiled handle owns its automata, CDFAList and
// CClauseDFA, which are read-only afterwards and shared with its duplicates;
// each handle owns its CShuffleCursor table. Building throws only
// std::bad_alloc; a construction that would pass its limits reports failure.
#ifndef PEMB_REXO_AUTOMATA_H_
#define PEMB_REXO_AUTOMATA_H_

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "rexo/Pattern.h"

namespace REXO {

constexpr int kMaxSubExpressions = 1024;
// States of one sub-expression automaton, and of all of one pattern set.
constexpr size_t kMaxDfaStates = 20000;
constexpr size_t kMaxTotalDfaStates = 400000;

struct CScoreTag {
  int32_t tag = 0;
};

struct CClauseTag {
  int32_t clause = INT_MAX;  // INT_MAX: the state ends no clause
  int32_t value = 0;
};

template <class Tag>
class CDFA {
 public:
  struct State {
    Tag tag;
    int64_t score = 0;
    std::vector<std::pair<int32_t, int32_t>> moves;  // sorted by symbol
  };

  CDFA() {
    states_.emplace_back();
    accepting_.push_back(0);
  }

  int32_t createState(const Tag& tag) {
    states_.emplace_back();
    states_.back().tag = tag;
    accepting_.push_back(0);
    // Frozen: the new state, with no move, is searched by halves.
    if (!direct_.empty()) direct_.emplace_back();
    return static_cast<int32_t>(states_.size() - 1);
  }

  // Adds from --symbol--> to unless `from` already moves on the symbol.
  void setTransition(int32_t from, int32_t symbol, int32_t to) {
    if (!direct_.empty()) thaw();
    auto& moves = states_[from].moves;
    if (moves.empty() || moves.back().first < symbol) {
      moves.emplace_back(symbol, to);
      return;
    }
    auto it = lowerBound(moves, symbol);
    if (it != moves.end() && it->first == symbol) return;
    moves.insert(it, {symbol, to});
  }

  // The target of `state` on `symbol`, 0 when there is none.
  int32_t next(int32_t state, int32_t symbol) const {
    if (!direct_.empty()) {
      const Direct& d = direct_[state];
      if (d.span != 0) {
        const int64_t k = int64_t(symbol) - d.first;
        return k >= 0 && k < d.span ? directTargets_[d.offset + static_cast<size_t>(k)] : 0;
      }
    }
    const auto& moves = states_[state].moves;
    // The any-word symbol sorts first: asked after every failed word move.
    if (moves.empty() || symbol < moves.front().first || symbol > moves.back().first) return 0;
    if (symbol == moves.front().first) return moves.front().second;
    auto it = lowerBound(moves, symbol);
    return it->first == symbol ? it->second : 0;
  }

  // After the last transition: a state with many moves over a narrow range
  // of symbols (a long alternation's start) answers next() by index. A
  // later setTransition undoes it; moves changed through state() are not
  // seen by next() until freeze() is called again.
  void freeze() {
    thaw();
    for (size_t s = 1; s < states_.size(); ++s) {
      const auto& moves = states_[s].moves;
      if (moves.size() < kDirectMoves) continue;
      const int64_t span = int64_t(moves.back().first) - moves.front().first + 1;
      if (span > 2 * static_cast<int64_t>(moves.size())) continue;
      if (direct_.empty()) direct_.resize(states_.size());
      direct_[s] = {moves.front().first, static_cast<int32_t>(span), directTargets_.size()};
      directTargets_.resize(directTargets_.size() + static_cast<size_t>(span), 0);
      for (const auto& m : moves) {
        directTargets_[direct_[s].offset + static_cast<size_t>(m.first - moves.front().first)] =
            m.second;
      }
    }
  }

  int32_t startState() const { return start_; }
  void setStartState(int32_t s) { start_ = s; }
  bool accepting(int32_t s) const { return accepting_[s] != 0; }
  void setAccepting(int32_t s, bool on) { accepting_[s] = on ? 1 : 0; }
  const State& state(int32_t s) const { return states_[s]; }
  State& state(int32_t s) { return states_[s]; }
  size_t stateCount() const { return states_.size() - 1; }

  // For const and non-const move lists alike.
  template <class Moves>
  static auto lowerBound(Moves& moves, int32_t symbol) {
    return std::lower_bound(
        moves.begin(), moves.end(), symbol,
        [](const std::pair<int32_t, int32_t>& m, int32_t s) { return m.first < s; });
  }

 protected:
  std::vector<State> states_;
  std::vector<uint8_t> accepting_;
  int32_t start_ = 0;

 private:
  // Fewer moves than this are searched by halves.
  static constexpr size_t kDirectMoves = 16;
  // The targets of one frozen state for symbols first .. first + span - 1
  // (0 where it has no move) at directTargets_[offset...]; span 0: none.
  struct Direct {
    int32_t first = 0;
    int32_t span = 0;
    size_t offset = 0;
  };

  void thaw() {
    direct_.clear();
    directTargets_.clear();
  }

  // Empty, or one entry per state.
  std::vector<Direct> direct_;
  std::vector<int32_t> directTargets_;
};

// Builds the automaton of `nfa` into `dfa` (which must be empty). False when
// it would pass kMaxDfaStates or `stateBudget` (lowered by the states made).
bool determinize(const CNFA& nfa, CDFA<CScoreTag>& dfa, size_t& stateBudget);

// The ordered clauses: a trie over sub-expression numbers.
class CClauseDFA : public CDFA<CClauseTag> {
 public:
  // Enters one clause; returns its last state. A clause without numbers
  // marks the start state, which no match reaches.
  int32_t buildTree(const std::vector<int32_t>& numbers, const CClauseTag& tag);

  // After the last clause: the lowest clause number that a path of at least
  // one more step from each state can complete.
  void finish();
  int32_t lowestClauseBelow(int32_t state) const {
    return state > 0 && static_cast<size_t>(state) < below_.size() ? below_[state] : INT_MAX;
  }

 private:
  std::vector<int32_t> below_;
};

// A set of sub-expression indexes 0..1023 (bit k - 1 for sub-expression k).
struct CSubSet {
  uint64_t words[kMaxSubExpressions / 64] = {};

  void set(int32_t index) { words[index >> 6] |= uint64_t(1) << (index & 63); }
  bool test(int32_t index) const { return (words[index >> 6] >> (index & 63)) & 1; }
  bool operator==(const CSubSet& other) const {
    return std::equal(std::begin(words), std::end(words), std::begin(other.words));
  }
  size_t hash() const {
    uint64_t h = 1469598103934665603ull;
    for (uint64_t w : words) h = (h ^ w) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

// The unordered clause table: one tag per set of sub-expression numbers.
class CShuffleCursor {
 public:
  // Orders sets by their lowest differing bit, the set without it first.
  struct CBitSetCmp {
    bool operator()(const CSubSet& x, const CSubSet& y) const;
  };

  // Enters one clause (numbers 1..1024, repeats allowed); an equal set
  // replaces the earlier tag.
  void add(const std::vector<int32_t>& numbers, const CClauseTag& tag);
  // After the last clause: builds the lookups used while matching.
  void finish();

  // The tag stored for exactly this set, or null.
  const CClauseTag* find(const CSubSet& set) const;
  uint32_t largestClauseSize() const { return largest_; }

  // Matching support: the clauses (indexes into the table's order) whose set
  // holds sub-expression index i, ascending; and per clause its tag.
  const std::vector<int32_t>& clausesWith(int32_t index) const { return with_[index]; }
  const CClauseTag& clauseTag(size_t k) const { return tags_[k]; }
  int32_t lowestClause() const { return lowest_; }
  // Lowest clause number among the clauses holding sub-expression index i.
  int32_t lowestClauseWith(int32_t index) const { return lowestWith_[index]; }

 private:
  std::map<CSubSet, CClauseTag, CBitSetCmp> table_;
  uint32_t largest_ = 0;
  std::vector<CClauseTag> tags_;
  std::vector<std::vector<int32_t>> with_;
  std::vector<int32_t> lowestWith_;
  int32_t lowest_ = INT_MAX;
};

// The sub-expression automata in line order, with an index of the
// sub-expressions that can start a match on a given pair of words.
class CDFAList {
 public:
  ~CDFAList();
  CDFAList() = default;
  CDFAList(const CDFAList&) = delete;
  CDFAList& operator=(const CDFAList&) = delete;

  std::vector<CDFA<CScoreTag>*> dfas;  // owned

  // Sub-expressions (ascending indexes) whose match can start with a given
  // first word, split by what the second word must be.
  struct Starters {
    std::vector<int32_t> oneWord;    // the first word alone is a match
    std::vector<int32_t> anySecond;  // any second word goes on
    // Ascending by second word: looked up for every start word of a search,
    // where a short sorted array beats a hash.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> bySecond;

    // Those listed for this second word; null when none.
    const std::vector<int32_t>* withSecond(int32_t word) const;
  };

  // After the last automaton is added.
  void buildStartIndex();
  // Those whose start state moves on the word itself; null when none.
  const Starters* startingOn(int32_t word) const;
  // Those whose start state moves on any word. A sub-expression listed in
  // startingOn(w) takes its own move on w instead of this one.
  const Starters& startingOnAnyWord() const { return anyWord_; }
  bool hasAnyWordStarters() const { return anyWordCount_ != 0; }

 private:
  void enter(Starters& starters, int32_t index, const CDFA<CScoreTag>& dfa, int32_t state);

  std::unordered_map<int32_t, Starters> byWord_;
  std::vector<const Starters*> byNumber_;  // into byWord_, by word number
  Starters anyWord_;
  size_t anyWordCount_ = 0;
};

}  // namespace REXO

#endif  // PEMB_REXO_AUTOMATA_H_

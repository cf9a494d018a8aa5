/*
 * Turns a pattern's CNFA into a deterministic automaton by the subset construction and builds the
 * clause tables and the start-word index used while matching. ClosureBuilder walks empty moves and
 * keeps only the states that matter in a set. It also caches, per state, the words its empty-move
 * successors already move on. determinize drives a worklist of such sets, making each distinct set
 * one DFA state through a hash map. CClauseDFA, CShuffleCursor and CDFAList each fill their tables
 * by repeated calls and then need one finish or build call before lookups.
 */
#include "rexo/Automata.h"

#include <algorithm>

namespace REXO {

namespace {

// Total NFA states visited by the closures of one determinization; beyond it
// the automaton counts as too complex.
constexpr size_t kMaxClosureWork = size_t(2) * 1000 * 1000;

// The first of the second-word lists in [begin, end), ascending by word, whose
// word is not below `word`.
template <typename Iterator>
Iterator firstFrom(Iterator begin, Iterator end, int32_t word) {
  // The list must be sorted ascending by its first member, as lower_bound requires.
  return std::lower_bound(begin, end, word,
                          [](const auto& listed, int32_t w) { return listed.first < w; });
}

// FNV-1a-style hash over the elements in order; the sets are sorted first, so equal sets hash
// equally.
struct SetHash {
  size_t operator()(const std::vector<int32_t>& v) const {
    uint64_t h = 1469598103934665603ull;
    for (int32_t x : v) h = (h ^ static_cast<uint32_t>(x)) * 1099511628211ull;
    return static_cast<size_t>(h);
  }
};

class ClosureBuilder {
 public:
  // One stamp slot per state number up to stateCount().
  explicit ClosureBuilder(const CNFA& nfa) : nfa_(nfa), seen_(nfa.stateCount() + 1, 0) {}

  // Depth-first closure over empty moves. A fresh stamp marks visited states, so seen_ never needs
  // clearing. The sorted result keys `known` in determinize.
  std::vector<int32_t> run(const std::vector<int32_t>& from) {
    ++stamp_;
    std::vector<int32_t> out;
    stack_.assign(from.begin(), from.end());
    for (int32_t s : from) seen_[s] = stamp_;
    while (!stack_.empty()) {
      const int32_t q = stack_.back();
      stack_.pop_back();
      // Counts every popped state across all calls, excludedBy included; determinize stops once it
      // passes kMaxClosureWork.
      ++work_;
      const CNFA::State& st = nfa_.state(q);
      bool onWord = false;
      for (const auto& m : st.moves) {
        if (m.first == SYMBOL_EMPTY) {
          if (seen_[m.second] != stamp_) {
            seen_[m.second] = stamp_;
            stack_.push_back(m.second);
          }
        } else {
          onWord = true;
        }
      }
      // A state with only empty moves, not accepting and untagged, is dropped, so two closures
      // differing only in such states give one DFA state.
      if (onWord || nfa_.accepting(q) || !nfa_.isTagEmpty(q)) out.push_back(q);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // The words that the states reached from q by empty moves (q itself left
  // out) move on; `all` when one of them moves on any word.
  struct Excluded {
    bool all = false;
    std::vector<int32_t> words;  // sorted
  };
  // Cached per state. q is marked first, so a cycle back to q is not walked and q's own word moves
  // are never counted as exclusions.
  const Excluded& excludedBy(int32_t q) {
    auto it = excluded_.find(q);
    if (it != excluded_.end()) return it->second;
    Excluded ex;
    ++stamp_;
    stack_.clear();
    seen_[q] = stamp_;
    for (const auto& m : nfa_.state(q).moves) {
      if (m.first == SYMBOL_EMPTY && seen_[m.second] != stamp_) {
        seen_[m.second] = stamp_;
        stack_.push_back(m.second);
      }
    }
    while (!stack_.empty()) {
      const int32_t r = stack_.back();
      stack_.pop_back();
      ++work_;
      for (const auto& m : nfa_.state(r).moves) {
        if (m.first == SYMBOL_EMPTY) {
          if (seen_[m.second] != stamp_) {
            seen_[m.second] = stamp_;
            stack_.push_back(m.second);
          }
        } else if (m.first == SYMBOL_ANY_WORD) {
          ex.all = true;
        } else {
          ex.words.push_back(m.first);
        }
      }
    }
    std::sort(ex.words.begin(), ex.words.end());
    ex.words.erase(std::unique(ex.words.begin(), ex.words.end()), ex.words.end());
    // The returned reference stays valid across later inserts, since unordered_map rehashing keeps
    // element references.
    return excluded_.emplace(q, std::move(ex)).first->second;
  }

  size_t work() const { return work_; }

 private:
  const CNFA& nfa_;
  std::vector<uint32_t> seen_;
  uint32_t stamp_ = 0;
  std::vector<int32_t> stack_;
  std::unordered_map<int32_t, Excluded> excluded_;
  size_t work_ = 0;
};

}  // namespace

// An NFA with no start states leaves `dfa` empty and counts as success; buildStartIndex later
// skips it because its start state is 0.
bool determinize(const CNFA& nfa, CDFA<CScoreTag>& dfa, size_t& stateBudget) {
  if (nfa.startSet().empty()) return true;
  ClosureBuilder closures(nfa);
  std::unordered_map<std::vector<int32_t>, int32_t, SetHash> known;
  std::vector<std::pair<std::vector<int32_t>, int32_t>> work;

  auto makeState = [&](std::vector<int32_t>&& set, int32_t tagSource) -> int32_t {
    auto found = known.find(set);
    if (found != known.end()) return found->second;
    // 0 is never a real state, so it doubles as the failure signal every caller checks.
    if (dfa.stateCount() >= kMaxDfaStates || stateBudget == 0) return 0;
    --stateBudget;
    CScoreTag tag;
    // The tag comes from the lowest-numbered source state: the closure's first state at the start,
    // the lowest target afterwards.
    tag.tag = tagSource > 0 ? nfa.state(tagSource).tag : 0;
    const int32_t d = dfa.createState(tag);
    int64_t score = 0;
    bool accepting = false;
    for (int32_t q : set) {
      // A DFA state's score is the sum of its member states' scores; it accepts if any member
      // does.
      score += nfa.state(q).score;
      accepting = accepting || nfa.accepting(q);
    }
    dfa.state(d).score = score;
    dfa.setAccepting(d, accepting);
    known.emplace(set, d);
    work.emplace_back(std::move(set), d);
    return d;
  };

  std::vector<int32_t> startSet = closures.run(nfa.startSet());
  const int32_t startTag = startSet.empty() ? 0 : startSet.front();
  const int32_t start = makeState(std::move(startSet), startTag);
  if (start == 0) return false;
  dfa.setStartState(start);

  // Symbols in the order the set's states meet them (states ascending, each
  // state's symbols ascending): a target set reached on several symbols takes
  // its element tag from the first, so word numbering must not decide it.
  std::map<int32_t, std::vector<int32_t>> bySymbol;
  std::vector<int32_t> symbolOrder;
  std::vector<int32_t> ownSymbols;
  std::vector<int32_t> anyWordStates;
  while (!work.empty()) {
    // Moved out before popping, because `set` is read while new sets are pushed.
    std::pair<std::vector<int32_t>, int32_t> top = std::move(work.back());
    work.pop_back();
    const std::vector<int32_t>& set = top.first;
    bySymbol.clear();
    symbolOrder.clear();
    anyWordStates.clear();
    for (int32_t q : set) {
      ownSymbols.clear();
      for (const auto& m : nfa.state(q).moves) {
        if (m.first == SYMBOL_EMPTY) continue;
        std::vector<int32_t>& targets = bySymbol[m.first];
        // The list is empty only on this symbol's first move in the set, so each symbol enters
        // symbolOrder once.
        if (targets.empty()) ownSymbols.push_back(m.first);
        targets.push_back(m.second);
        // A state's moves are read together, so comparing with the last entry is enough to list
        // each state once.
        if (m.first == SYMBOL_ANY_WORD && (anyWordStates.empty() || anyWordStates.back() != q))
          anyWordStates.push_back(q);
      }
      std::sort(ownSymbols.begin(), ownSymbols.end());
      symbolOrder.insert(symbolOrder.end(), ownSymbols.begin(), ownSymbols.end());
    }
    for (const int32_t symbol : symbolOrder) {
      // A copy, since the any-word targets added below belong to this symbol only.
      std::vector<int32_t> targets = bySymbol[symbol];
      if (symbol != SYMBOL_ANY_WORD) {
        // A word with a move of its own also takes every any-word move that
        // does not exclude it.
        for (int32_t q : anyWordStates) {
          const ClosureBuilder::Excluded& ex = closures.excludedBy(q);
          // For example, if q's empty-move successors move on word 7, q's any-word move does not
          // also serve word 7. If one of them moves on any word, q's move serves no specific word
          // here.
          if (ex.all || std::binary_search(ex.words.begin(), ex.words.end(), symbol)) continue;
          for (const auto& m : nfa.state(q).moves) {
            if (m.first == SYMBOL_ANY_WORD) targets.push_back(m.second);
          }
        }
      }
      std::sort(targets.begin(), targets.end());
      targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
      // Never empty: the symbol came from at least one move.
      const int32_t tagSource = targets.front();
      const int32_t target = makeState(closures.run(targets), tagSource);
      // The work limit is checked after every closure, so one large set cannot run far past it.
      if (target == 0 || closures.work() > kMaxClosureWork) return false;
      dfa.setTransition(top.second, symbol, target);
    }
  }
  dfa.freeze();
  return true;
}

// ---------------------------------------------------------------- clauses

int32_t CClauseDFA::buildTree(const std::vector<int32_t>& numbers, const CClauseTag& tag) {
  // The start state is made on the first clause; an empty `numbers` makes it accepting.
  if (start_ == 0) start_ = createState(CClauseTag());
  int32_t s = start_;
  for (int32_t n : numbers) {
    // Shared prefixes reuse existing states; a new state is made only where the path ends.
    int32_t t = next(s, n);
    if (t == 0) {
      t = createState(CClauseTag());
      setTransition(s, n, t);
    }
    s = t;
  }
  setAccepting(s, true);
  // A repeated clause overwrites the earlier tag on the same state.
  states_[s].tag = tag;
  return s;
}

void CClauseDFA::finish() {
  freeze();
  below_.assign(states_.size(), INT_MAX);
  // A trie's states are made after their parents: children first by number.
  for (size_t s = states_.size(); s-- > 1;) {
    int32_t best = INT_MAX;
    for (const auto& m : states_[s].moves) {
      const int32_t t = m.second;
      if (accepting(t)) best = std::min(best, states_[t].tag.clause);
      best = std::min(best, below_[t]);
    }
    below_[s] = best;
  }
}

bool CShuffleCursor::CBitSetCmp::operator()(const CSubSet& x, const CSubSet& y) const {
  for (size_t k = 0; k < kMaxSubExpressions / 64; ++k) {
    const uint64_t diff = x.words[k] ^ y.words[k];
    if (diff != 0) {
      // ~diff + 1 equals -diff, so this keeps only the lowest set bit of diff.
      const uint64_t lowest = diff & (~diff + 1);
      // x sorts first when y has the bit and x lacks it. For x holding bit 1 and y holding bit 0,
      // the lowest difference is bit 0, so y sorts first.
      return (y.words[k] & lowest) != 0;
    }
  }
  return false;
}

void CShuffleCursor::add(const std::vector<int32_t>& numbers, const CClauseTag& tag) {
  CSubSet set;
  // Numbers 1..1024 map to bits 0..1023; repeats set the same bit.
  for (int32_t n : numbers) set.set(n - 1);
  table_[set] = tag;
  // Counts numbers with repeats, not distinct set members.
  largest_ = std::max<uint32_t>(largest_, static_cast<uint32_t>(numbers.size()));
}

void CShuffleCursor::finish() {
  tags_.clear();
  with_.assign(kMaxSubExpressions, {});
  lowestWith_.assign(kMaxSubExpressions, INT_MAX);
  lowest_ = INT_MAX;
  // k follows the map's comparator order, and each with_ list grows with k, so every list is
  // ascending.
  for (const auto& entry : table_) {
    const int32_t k = static_cast<int32_t>(tags_.size());
    tags_.push_back(entry.second);
    lowest_ = std::min(lowest_, entry.second.clause);
    for (int32_t w = 0; w < kMaxSubExpressions / 64; ++w) {
      for (uint64_t bits = entry.first.words[w]; bits != 0; bits &= bits - 1) {
        // The lowest remaining bit gives the index; bits &= bits - 1 then clears it.
        const int32_t i = w * 64 + __builtin_ctzll(bits);
        with_[i].push_back(k);
        lowestWith_[i] = std::min(lowestWith_[i], entry.second.clause);
      }
    }
  }
}

const CClauseTag* CShuffleCursor::find(const CSubSet& set) const {
  auto it = table_.find(set);
  return it == table_.end() ? nullptr : &it->second;
}

CDFAList::~CDFAList() {
  for (CDFA<CScoreTag>* d : dfas) delete d;
}

void CDFAList::enter(Starters& starters, int32_t index, const CDFA<CScoreTag>& dfa, int32_t state) {
  if (dfa.accepting(state)) {
    starters.oneWord.push_back(index);
    return;
  }
  const auto& moves = dfa.state(state).moves;
  // The any-word symbol sorts first among the moves, so checking the front suffices.
  if (!moves.empty() && moves.front().first == SYMBOL_ANY_WORD) {
    starters.anySecond.push_back(index);
    return;
  }
  auto& list = starters.bySecond;
  for (const auto& m : moves) {
    auto at = firstFrom(list.begin(), list.end(), m.first);
    // Inserting at the lower bound keeps bySecond sorted by word.
    if (at == list.end() || at->first != m.first) at = list.insert(at, {m.first, {}});
    at->second.push_back(index);
  }
}

const std::vector<int32_t>* CDFAList::Starters::withSecond(int32_t word) const {
  const auto at = firstFrom(bySecond.begin(), bySecond.end(), word);
  return at != bySecond.end() && at->first == word ? &at->second : nullptr;
}

void CDFAList::buildStartIndex() {
  byWord_.clear();
  anyWord_ = Starters();
  anyWordCount_ = 0;
  for (size_t i = 0; i < dfas.size(); ++i) {
    const CDFA<CScoreTag>& d = *dfas[i];
    // An automaton with no start state can start nothing.
    if (d.startState() == 0) continue;
    for (const auto& m : d.state(d.startState()).moves) {
      if (m.first == SYMBOL_ANY_WORD) {
        enter(anyWord_, static_cast<int32_t>(i), d, m.second);
        ++anyWordCount_;
      } else {
        enter(byWord_[m.first], static_cast<int32_t>(i), d, m.second);
      }
    }
  }
  // Looked up once per start word and search node: an array, not a hash.
  int32_t highest = 0;
  // Only non-negative words go into the array; startingOn rejects negative ones.
  for (const auto& entry : byWord_) highest = std::max(highest, entry.first);
  // The pointers into byWord_ remain valid because byWord_ is not changed again until the next
  // rebuild.
  byNumber_.assign(static_cast<size_t>(highest) + 1, nullptr);
  for (const auto& entry : byWord_) {
    if (entry.first >= 0) byNumber_[static_cast<size_t>(entry.first)] = &entry.second;
  }
}

const CDFAList::Starters* CDFAList::startingOn(int32_t word) const {
  if (word < 0 || static_cast<size_t>(word) >= byNumber_.size()) return nullptr;
  return byNumber_[static_cast<size_t>(word)];
}

}  // namespace REXO

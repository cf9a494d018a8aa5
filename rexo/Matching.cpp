#include "rexo/Matching.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace REXO {

namespace {

constexpr int64_t kNoClause = CComboStep::kNoClause;
constexpr int64_t kNoHitYet = 4294967295LL;

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  if (__builtin_add_overflow(a, b, &sum)) {
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
  }
  return sum;
}

int64_t clauseOrNone(int32_t clause) { return clause == INT_MAX ? kNoClause : clause; }

}  // namespace

// ---------------------------------------------------------------- clause level

CComboCursor::CComboCursor(const CShuffleCursor* unordered, const CClauseDFA* ordered)
    : table_(unordered), clauses_(ordered) {
  reset();
}

void CComboCursor::reset() {
  used = CSubSet();
  depth = 0;
  ordered = clauses_ != nullptr ? clauses_->startState() : 0;
  compatibleAll = true;
  compatible.clear();
  computeLiveness();
}

void CComboCursor::computeLiveness() {
  unorderedDead = unorderedDeadAt(depth);
  orderedDead = orderedDeadAt(ordered);
}

bool CComboCursor::unorderedDeadAt(int32_t atDepth) const {
  return static_cast<uint32_t>(atDepth) >= table_->largestClauseSize() ||
         atDepth >= kMaxSubExpressions;
}

bool CComboCursor::orderedDeadAt(int32_t state) const {
  return state == 0 || clauses_->state(state).moves.empty();
}

namespace {

// Lowest clause number in the intersection of two ascending lists of
// unordered clauses; kNoClause when it is empty.
int64_t lowestInBoth(const CShuffleCursor& table, const std::vector<int32_t>& a,
                     const std::vector<int32_t>& b) {
  int64_t best = kNoClause;
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      best = std::min<int64_t>(best, clauseOrNone(table.clauseTag(a[i]).clause));
      ++i;
      ++j;
    }
  }
  return best;
}

}  // namespace

bool CComboCursor::evaluate(int32_t index, CComboStep& step) const {
  const CShuffleCursor& table = *table_;
  const CClauseDFA& clauses = *clauses_;
  step.unorderedTakes = !unorderedDead && !used.test(index);
  step.orderedTarget = orderedDead ? 0 : clauses.next(ordered, index + 1);
  if (!step.unorderedTakes && step.orderedTarget == 0) return false;

  step.completes = kNoClause;
  step.value = 0;
  step.reach = kNoClause;
  // The ordered part stepping alone starts the unordered part afresh.
  const int32_t targetDepth = step.unorderedTakes ? depth + 1 : 0;
  step.targetUnorderedDead = unorderedDeadAt(targetDepth);
  step.targetOrderedDead = orderedDeadAt(step.orderedTarget);

  if (step.unorderedTakes) {
    const int64_t stillPossible = compatibleAll
                                      ? clauseOrNone(table.lowestClauseWith(index))
                                      : lowestInBoth(table, compatible, table.clausesWith(index));
    if (stillPossible != kNoClause) {
      CSubSet after = used;
      after.set(index);
      if (const CClauseTag* tag = table.find(after)) {
        step.completes = clauseOrNone(tag->clause);
        step.value = tag->value;
      }
      if (!step.targetUnorderedDead) step.reach = stillPossible;
    }
  } else if (!step.targetUnorderedDead) {
    step.reach = clauseOrNone(table.lowestClause());
  }
  if (step.orderedTarget != 0 && clauses.accepting(step.orderedTarget)) {
    const CClauseTag& tag = clauses.state(step.orderedTarget).tag;
    if (clauseOrNone(tag.clause) < step.completes) {
      step.completes = clauseOrNone(tag.clause);
      step.value = tag.value;
    }
  }
  if (!step.targetOrderedDead) {
    step.reach = std::min(step.reach, clauseOrNone(clauses.lowestClauseBelow(step.orderedTarget)));
    // A later step of the ordered part alone starts the unordered part afresh.
    step.reach = std::min(step.reach, clauseOrNone(table.lowestClause()));
  }
  return true;
}

void CComboCursor::forward(const CComboCursor& parent, int32_t index, const CComboStep& step) {
  if (this != &parent) *this = parent;
  if (step.unorderedTakes) {
    const std::vector<int32_t>& with = table_->clausesWith(index);
    used.set(index);
    depth = parent.depth + 1;
    if (compatibleAll) {
      compatible = with;
    } else {
      std::vector<int32_t> both;
      std::set_intersection(compatible.begin(), compatible.end(), with.begin(), with.end(),
                            std::back_inserter(both));
      compatible.swap(both);
    }
    compatibleAll = false;
  } else {
    used = CSubSet();
    depth = 0;
    compatibleAll = true;
    compatible.clear();
  }
  ordered = step.orderedTarget;
  unorderedDead = step.targetUnorderedDead;
  orderedDead = step.targetOrderedDead;
}

// ---------------------------------------------------------------- text level

bool CRexoForwardCursor::search(CSearchContext& context, int32_t index) {
  CRegExpCursor& cursor = (*context.cursors)[index];
  const CDFA<CScoreTag>& dfa = *context.dfas->dfas[index];
  CWordIterator& text = *context.words;
  cursor.score = 0;
  current = index;
  const int32_t start = dfa.startState();
  int32_t budget = context.startWords(from);
  size_t k = from;
  while (budget > 0 && text.has(k)) {
    if (text[k].number == 0 || start == 0) {  // no match starts on an unlisted word
      --budget;
      ++k;
      continue;
    }
    int32_t state = start;
    size_t end = 0;  // one past the last word of the longest match so far
    bool blocked = false;
    for (size_t m = k; text.has(m); ++m) {
      const int32_t number = text[m].number;
      int32_t target = dfa.next(state, number);
      if (target == 0 && number != 0) target = dfa.next(state, SYMBOL_ANY_WORD);
      if (target == 0) {
        blocked = true;
        break;
      }
      cursor.score = saturatingAdd(cursor.score, dfa.state(target).score);
      state = target;
      if (dfa.accepting(target)) end = m + 1;
    }
    if (end != 0) {
      // Walk the match again for its words.
      words.clear();
      int32_t s = start;
      for (size_t w = k; w < end; ++w) {
        const CWordIterator::Word& word = text[w];
        int32_t target = dfa.next(s, word.number);
        if (target == 0) target = dfa.next(s, SYMBOL_ANY_WORD);
        s = target;
        // An unlisted word's start is not known: one byte after the previous
        // word's end stands for it.
        const unsigned char* wordBegin = word.number != 0 ? word.begin : words.back().end + 1;
        words.push_back({wordBegin, word.end, dfa.state(s).tag.tag});
      }
      matchBeginWord = k;
      matchEndWord = end;
      return true;
    }
    if (!blocked) return false;  // the run reached the end of the text
    --budget;
    ++k;
  }
  return false;
}

// ---------------------------------------------------------------- nodes

namespace {

// Adds the runs of `starters` that can go on from word k.
void addStarters(const CDFAList::Starters& starters, CWordIterator& words, size_t k,
                 std::vector<CIntersectionCursor::Run>& runs) {
  auto add = [&runs](const std::vector<int32_t>& list) {
    if (!list.empty()) runs.push_back({list.data(), list.data() + list.size()});
  };
  add(starters.oneWord);
  if (words.has(k + 1)) {
    add(starters.anySecond);
    const int32_t second = words[k + 1].number;
    if (const std::vector<int32_t>* listed = starters.withSecond(second)) add(*listed);
  }
}

}  // namespace

void CIntersectionCursor::prepare(CSearchContext& context) {
  runs_.clear();
  if (combo.unorderedDead && combo.orderedDead) return;
  CWordIterator& words = *context.words;
  const CDFAList& list = *context.dfas;
  const int32_t budget = context.startWords(text.from);
  for (int32_t j = 0; j < budget; ++j) {
    const size_t k = text.from + static_cast<size_t>(j);
    if (!words.has(k)) break;
    const int32_t number = words[k].number;
    if (number == 0) continue;  // no match starts on an unlisted word
    if (const CDFAList::Starters* own = list.startingOn(number)) {
      addStarters(*own, words, k, runs_);
    }
    if (list.hasAnyWordStarters()) {
      // Sub-expressions with a move of their own on this word are already in
      // (or rightly out); the extra entries are harmless, only a superset.
      addStarters(list.startingOnAnyWord(), words, k, runs_);
    }
  }
}

bool CIntersectionCursor::nextCandidate(int32_t& index) {
  if (runs_.size() == 1) {  // the common case: nothing to merge
    Run& run = runs_[0];
    if (run.at == run.end) return false;
    index = *run.at++;
    return true;
  }
  int32_t lowest = std::numeric_limits<int32_t>::max();
  bool any = false;
  for (const Run& run : runs_) {
    if (run.at != run.end && *run.at <= lowest) {
      lowest = *run.at;
      any = true;
    }
  }
  if (!any) return false;
  for (Run& run : runs_) {
    if (run.at != run.end && *run.at == lowest) ++run.at;
  }
  index = lowest;
  return true;
}

// ---------------------------------------------------------------- search

bool CIntersectionCursor::firstTransition(CSearchContext& context, int64_t best) {
  prepare(context);
  return nextTransition(context, best);
}

bool CIntersectionCursor::nextTransition(CSearchContext& context, int64_t best) {
  int32_t index = 0;
  while (nextCandidate(index)) {
    if (!combo.evaluate(index, step)) continue;
    // Nothing below the best clause can come of it: no text search.
    if (!step.canImprove(best)) continue;
    if (text.search(context, index)) return true;
  }
  return false;
}

bool CDFirstCursor::forward() {
  const size_t level = depth_ - 1;
  const CComboStep step = stack_[level].step;  // the stack may grow below
  const bool worthDescending = !(step.targetUnorderedDead && step.targetOrderedDead) &&
                               step.reach < best_ && expansions_ < kMaxSearchNodes;
  if (worthDescending) {
    if (depth_ == stack_.size()) stack_.emplace_back(stack_[level].combo);
    CIntersectionCursor& parent = stack_[level];
    CIntersectionCursor& child = stack_[depth_];
    child.combo.forward(parent.combo, parent.text.current, step);
    // The same clause position at the same text position was searched already.
    if (seen_.insert(Key{child.combo.used, child.combo.ordered, parent.text.matchEndWord}).second) {
      ++expansions_;
      child.text.from = parent.text.matchEndWord;
      child.text.total =
          saturatingAdd(parent.text.total, (*context_->cursors)[parent.text.current].score);
      if (child.firstTransition(*context_, best_)) {
        ++depth_;
        return true;
      }
    }
  }
  // Back up to the deepest node with another agreed step.
  while (depth_ > 0) {
    if (expansions_ >= kMaxSearchNodes) return false;
    if (stack_[depth_ - 1].nextTransition(*context_, best_)) return true;
    --depth_;
  }
  return false;
}

bool CDFirstCursor::search(const CComboCursor& start, RexoResult& result) {
  if (seen_.bucket_count() > 4096) {
    std::unordered_set<Key, KeyHash>().swap(seen_);
  } else if (!seen_.empty()) {
    seen_.clear();
  }
  best_ = kNoHitYet;
  expansions_ = 0;
  if (stack_.empty()) stack_.emplace_back(start);
  CIntersectionCursor& root = stack_[0];
  root.combo = start;
  root.combo.reset();
  root.text.from = context_->origin;
  root.text.total = 0;
  if (!root.firstTransition(*context_, best_)) return false;
  depth_ = 1;
  result.clause = kNoHitYet;
  result.count = 0;

  bool found = false;
  do {
    // The top node has just agreed on a step: record its match.
    const size_t level = depth_ - 1;
    const CIntersectionCursor& node = stack_[level];
    if (path_.size() <= level) path_.resize(level + 1);
    tmatchedWords& entry = path_[level];
    entry.triples = node.text.words;
    entry.begin = (*context_->words)[node.text.matchBeginWord].begin;
    entry.end = (*context_->words)[node.text.matchEndWord - 1].end;
    if (node.step.isTargetAcceptingState() && node.step.completes < best_) {
      best_ = node.step.completes;
      found = true;
      result.clause = node.step.completes;
      result.value = node.step.value;
      result.score = saturatingAdd(node.text.total, (*context_->cursors)[node.text.current].score);
      result.count = level + 1;
      result.words.assign(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(level + 1));
    }
  } while (forward());
  return found;
}

int execute(RexoHandle& handle, const unsigned char* begin, const unsigned char* end,
            RexoResult& result) {
  if (handle.dfas == nullptr || handle.wordReader == nullptr || handle.cursors == nullptr ||
      handle.combo == nullptr || handle.dictionary == nullptr)
    return 0;
  if (begin == nullptr || end == nullptr || end <= begin) return 0;

  // The handle cursors need no reset: a search sets the one it uses.
  CMatchScratch& scratch = handle.wordReader->scratch();
  // The words of a long text without a hit are not kept after the call.
  struct KeepSmall {
    std::vector<CWordIterator::Word>& words;
    ~KeepSmall() {
      if (words.capacity() > kKeptWords) std::vector<CWordIterator::Word>().swap(words);
    }
  } keepSmall{scratch.words};
  CWordIterator words(*handle.wordReader, begin, end, scratch.words);
  scratch.context = CSearchContext{&words, handle.dfas, handle.cursors, handle.maxGap, 0};
  CSearchContext& context = scratch.context;
  CDFirstCursor& search = scratch.search;
  const CDFAList& list = *handle.dfas;
  for (size_t k = 0; words.has(k); ++k) {
    if (words[k].number == 0) continue;  // a match starts on a listed word
    // Nothing starts on this word: the search would find no first step.
    if (list.startingOn(words[k].number) == nullptr && !list.hasAnyWordStarters()) continue;
    context.origin = k;
    if (search.search(*handle.combo, result)) return static_cast<int>(result.clause);
  }
  return 0;
}

CMatchScratch* newMatchScratch() { return new CMatchScratch(); }
void deleteMatchScratch(CMatchScratch* scratch) { delete scratch; }

}  // namespace REXO

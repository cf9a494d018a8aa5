// Scoring documents of 50 lead terms and 5 relations against a model of
// 2,000 categories with four descriptor containers each, through
// ScoreManager::Score, against two baselines:
//  - a flat evaluator of the same compiled rules: every rule printed once
//    and compiled into postfix over dense term, type and sequence slots,
//    the document read straight from its record, no allocation per
//    document. It gives the same categories and confidences (checked over
//    the documents twice, so that the counters that grow from document to
//    document are covered, before anything is timed; a difference fails
//    the program). BM_ScoreVsFlat times both in turns; the goal for its
//    "ratio" (flat time over scoring time) is 0.3 or more. It was near 0.1
//    while Score reset the whole model for every document and evaluated
//    each rule as a tree of virtual calls; with a reset of what the last
//    document marked and every rule evaluated at once over flat tables it
//    is near 0.45. What is left is mostly reading the model's own objects
//    (the terms' flags, each rule's answer), which the flat evaluator keeps
//    in dense arrays of its own.
//  - the bare evaluation of the same compiled rules (reset, the same terms
//    marked, MatchRules): the project's own evaluation without the
//    bookkeeping of Score, kept for comparison with earlier figures
//    ("vs_bare", which should stay at 0.5 or more).
// A last benchmark builds the compiled model of one category whose
// container nests 10,000 containers, each holding a term and the next
// container.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/alternated.h"
#include "src/cpp/keldScore/src/ScoreManager.h"
#include "src/cpp/keldScore/tests/FakeViews.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"

namespace {

using namespace PEMB;

const int kTerms = 6000;
const int kTypes = 20;
const int kCategories = 2000;
const int kDocuments = 64;

// Set when the flat evaluator cannot take the model or disagrees with
// Score; main then fails, whatever the benchmarks printed.
bool flatMismatch = false;

void ReportMismatch(const std::string& what) {
  std::fprintf(stderr, "scorer_bench: flat evaluator: %s\n", what.c_str());
  flatMismatch = true;
}

int64_t Saturate(int64_t sum) {
  return std::min<int64_t>(std::max<int64_t>(sum, INT_MIN), INT_MAX);
}
int Add(int value, int64_t add) { return static_cast<int>(Saturate(value + add)); }

// The compiled rules as postfix programs over dense slots. Flags hold the
// number of the document that set them, so nothing is cleared between
// documents; the vectors are sized when compiled and only reused after.
class FlatScorer {
 public:
  struct Result {
    int id;
    int confidence;
    bool operator==(const Result& other) const {
      return id == other.id && confidence == other.confidence;
    }
  };

  explicit FlatScorer(ScoreManager& manager) {
    for (const auto& entry : manager.Terms().terms) {
      termSlot_.resize(std::max<size_t>(termSlot_.size(), Index(entry.first) + 1), -1);
      termSlot_[Index(entry.first)] = static_cast<int>(termRelevance_.size());
      termRelevance_.push_back(entry.second->occurrencesForRelevance);
    }
    termSeen_.assign(termRelevance_.size(), 0);
    for (const auto& entry : manager.Types().types) {
      typeSlot_.resize(std::max<size_t>(typeSlot_.size(), Index(entry.first) + 1), -1);
      typeSlot_[Index(entry.first)] = static_cast<int>(typeCount_.size());
      typeCount_.push_back(entry.second->count);
    }
    typeSeen_.assign(typeCount_.size(), 0);
    std::map<std::string, int> sequenceSlot;
    for (const auto& entry : manager.Sequences().sequences) {
      sequenceSlot[entry.first] = static_cast<int>(sequences_.size());
      sequences_.push_back(CompileSequence(*entry.second));
    }
    sequenceSeen_.assign(sequences_.size(), 0);
    std::map<const kscore::Category*, int> categorySlot;
    for (const auto& entry : manager.Categories().categories) {
      categorySlot[entry.second.get()] = static_cast<int>(categoryIds_.size());
      categoryIds_.push_back(entry.first);
    }
    for (const auto& entry : manager.Categories().categories) {
      for (const kscore::SequencePtr& sequence : entry.second->sequences) {
        categorySequences_.push_back(
            {categorySlot[entry.second.get()], sequenceSlot[sequence->text]});
      }
    }
    categoryWeight_.assign(categoryIds_.size(), 0);
    categorySeen_.assign(categoryIds_.size(), 0);
    categoryConfidence_.assign(categoryIds_.size(), 0);
    for (const kscore::RulePtr& rule : manager.Rules().rules) {
      if (!rule->expression) {
        ReportMismatch("rule " + std::to_string(rule->id) + " has no expression");
        continue;
      }
      std::ostringstream printed;
      rule->expression->Print(printed);
      FlatRule flat{};
      flat.firstOp = ops_.size();
      CompileRule(printed.str(), sequenceSlot);
      flat.endOp = ops_.size();
      flat.firstCategory = ruleCategories_.size();
      for (kscore::Category* category : rule->categories) {
        ruleCategories_.push_back(categorySlot[category]);
      }
      flat.endCategory = ruleCategories_.size();
      rules_.push_back(flat);
    }
    stack_.resize(maxDepth_);
    matched_.reserve(categoryIds_.size());
    results_.reserve(categoryIds_.size());
  }

  // What the last document left on the rules and sequences, in the order
  // of the manager's lists, against what Score left there.
  bool SameState(ScoreManager& manager) const {
    if (manager.Rules().rules.size() != rules_.size()) return false;
    for (size_t r = 0; r < rules_.size(); ++r) {
      const kscore::Rule& rule = *manager.Rules().rules[r];
      if (rule.matched != rules_[r].holds || rule.weight != rules_[r].weight) return false;
    }
    size_t s = 0;
    for (const auto& entry : manager.Sequences().sequences) {
      if (entry.second->matched != (sequenceSeen_[s++] == document_)) return false;
    }
    return true;
  }

  // Sequences matched, over every document scored.
  size_t linked() const { return linked_; }

  // The matched categories of the document, by id, as Score gives them.
  const std::vector<Result>& Score(const keld_test::FakeSegment& document) {
    ++document_;
    matched_.clear();
    results_.clear();
    if (document.terms.empty()) return results_;
    int termTotal = 0;
    for (const keld_test::FakeTerm& term : document.terms) {
      termTotal = Add(termTotal, term.freq);
      const int slot = Slot(termSlot_, term.id);
      if (slot >= 0) {
        termSeen_[slot] = document_;
        termRelevance_[slot] = Add(termRelevance_[slot], 1);
      }
      const int type = Slot(typeSlot_, term.type);
      if (type >= 0) {
        typeSeen_[type] = document_;
        typeCount_[type] = Add(typeCount_[type], 1);
      }
    }
    int relationTotal = 0;
    for (const keld_test::FakeRelation& relation : document.relations) {
      relationTotal = Add(relationTotal, relation.freq);
      for (size_t s = 0; s < sequences_.size(); ++s) {
        if (sequenceSeen_[s] != document_ && Matches(sequences_[s], relation.slots)) {
          sequenceSeen_[s] = document_;
          ++linked_;
        }
      }
    }
    for (FlatRule& rule : rules_) {
      int weight = 0;
      rule.holds = Evaluate(rule, weight);
      rule.weight = weight;
      if (!rule.holds) continue;
      for (size_t c = rule.firstCategory; c < rule.endCategory; ++c) {
        const int category = ruleCategories_[c];
        Touch(category);
        categoryWeight_[category] = Add(categoryWeight_[category], weight);
      }
    }
    const int64_t total = static_cast<int64_t>(termTotal) + relationTotal;
    const int64_t factor = total != 0 ? 1000 / total + 1000 : 1000;
    for (int category : matched_) {
      const int weight = categoryWeight_[category] == 0 ? 1 : categoryWeight_[category];
      categoryConfidence_[category] = static_cast<int>(Saturate(weight * factor));
    }
    // A category that only a text link matched has no confidence.
    for (const auto& entry : categorySequences_) {
      if (sequenceSeen_[entry.second] == document_) Touch(entry.first);
    }
    std::sort(matched_.begin(), matched_.end());  // slots run in id order
    for (int category : matched_) {
      results_.push_back({categoryIds_[category], categoryConfidence_[category]});
    }
    return results_;
  }

 private:
  enum Code : uint8_t { kTerm, kType, kSequence, kOr, kAnd, kNot };
  struct Op {
    Code code;
    int slot;
  };
  struct FlatRule {
    size_t firstOp, endOp, firstCategory, endCategory;
    bool holds;  // for the last document
    int weight;
  };
  struct Value {
    bool holds;
    int weight;
  };
  // One item of a text-link sequence: a term or type, or its negation.
  struct Item {
    bool type;
    bool negated;
    int id;
  };
  struct FlatSequence {
    bool ordered;
    std::vector<Item> items;
  };

  // Ids index the slot tables directly; a model of far larger ids would
  // want a hash here.
  static size_t Index(int id) {
    if (id >= 0 && id < (1 << 24)) return static_cast<size_t>(id);
    ReportMismatch("id " + std::to_string(id) + " beyond the slot tables");
    return 0;
  }
  static int Slot(const std::vector<int>& slots, int id) {
    return id >= 0 && static_cast<size_t>(id) < slots.size() ? slots[id] : -1;
  }

  void Touch(int category) {
    if (categorySeen_[category] == document_) return;
    categorySeen_[category] = document_;
    categoryWeight_[category] = 0;
    categoryConfidence_[category] = 0;
    matched_.push_back(category);
  }

  static FlatSequence CompileSequence(const kscore::Sequence& sequence) {
    FlatSequence flat{sequence.ordered, {}};
    for (const kscore::ExpressionPtr& item : sequence.items) {
      std::ostringstream printed;
      item->Print(printed);
      const std::string text = printed.str();
      const bool negated = !text.empty() && text[0] == '!';
      const size_t kind = negated ? 1 : 0;
      if (text.size() < kind + 2 || (text[kind] != 't' && text[kind] != 'y') ||
          text.find_first_not_of("0123456789", kind + 1) != std::string::npos) {
        ReportMismatch("text-link item \"" + text + "\" is not a term or type");
        continue;
      }
      flat.items.push_back({text[kind] == 'y', negated, std::stoi(text.substr(kind + 1))});
    }
    return flat;
  }

  // The relation's slots as bits: at most 64, which is all a relation has.
  static bool Matches(const FlatSequence& sequence, const std::vector<std::pair<int, int>>& slots) {
    if (sequence.items.empty()) return true;
    const size_t n = slots.size();
    if (sequence.ordered && sequence.items.size() != n) return false;
    if (n > 64) {
      ReportMismatch("relation of more than 64 slots");
      return false;
    }
    const uint64_t all = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
    uint64_t covered = 0;
    size_t positive = 0;
    for (size_t i = 0; i < sequence.items.size(); ++i) {
      const Item& item = sequence.items[i];
      uint64_t bits = 0;
      for (size_t s = 0; s < n; ++s) {
        if ((item.type ? slots[s].second : slots[s].first) == item.id) bits |= uint64_t{1} << s;
      }
      if (item.negated) bits = bits ? 0 : all;
      if (bits == 0) return false;
      if (sequence.ordered && (i >= n || !(bits >> i & 1))) return false;
      if (!item.negated) {
        ++positive;
        covered |= bits;
      }
    }
    return sequence.ordered || static_cast<size_t>(__builtin_popcountll(covered)) >= positive;
  }

  // The printed rule is fully parenthesised: "(a|b)", "(a&b)", "!a",
  // leaves "t<id>", "y<id>" and "s" followed by a bracketed sequence text.
  void CompileRule(const std::string& text, const std::map<std::string, int>& sequenceSlot) {
    std::vector<char> pending;  // '(', '|', '&', '!'
    size_t depth = 0;
    const auto operand = [&] {
      maxDepth_ = std::max(maxDepth_, ++depth);
      while (!pending.empty() && pending.back() == '!') {
        ops_.push_back({kNot, 0});
        pending.pop_back();
      }
    };
    for (size_t i = 0; i < text.size();) {
      const char c = text[i];
      if (c == 't' || c == 'y') {
        size_t end = i + 1;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        const int id = std::stoi(text.substr(i + 1, end - i - 1));
        const int slot = Slot(c == 't' ? termSlot_ : typeSlot_, id);
        if (slot < 0) ReportMismatch("rule names an unknown term or type: " + text);
        ops_.push_back({c == 't' ? kTerm : kType, slot});
        i = end;
        operand();
      } else if (c == 's') {
        size_t end = i + 1;
        for (int nesting = 0; end < text.size();) {
          if (text[end] == '[' || text[end] == '{') ++nesting;
          if (text[end] == ']' || text[end] == '}') --nesting;
          if (++end, nesting == 0) break;
        }
        const auto found = sequenceSlot.find(text.substr(i + 1, end - i - 1));
        if (found == sequenceSlot.end()) ReportMismatch("rule names an unknown sequence: " + text);
        ops_.push_back({kSequence, found == sequenceSlot.end() ? 0 : found->second});
        i = end;
        operand();
      } else if (c == '(' || c == '|' || c == '&' || c == '!') {
        pending.push_back(c);
        ++i;
      } else if (c == ')') {
        if (pending.size() < 2 || pending[pending.size() - 2] != '(') {
          ReportMismatch("cannot read the printed rule " + text);
          return;
        }
        ops_.push_back({pending.back() == '|' ? kOr : kAnd, 0});
        pending.resize(pending.size() - 2);
        --depth;
        --depth;
        operand();
        ++i;
      } else {
        ReportMismatch("cannot read the printed rule " + text);
        return;
      }
    }
    if (depth != 1 || !pending.empty()) ReportMismatch("cannot read the printed rule " + text);
  }

  // Both operands always count, as the rule language weighs them.
  bool Evaluate(const FlatRule& rule, int& weight) {
    Value* top = stack_.data();
    for (size_t o = rule.firstOp; o < rule.endOp; ++o) {
      const Op& op = ops_[o];
      switch (op.code) {
        case kTerm: {
          const bool holds = termSeen_[op.slot] == document_;
          const int counter = termRelevance_[op.slot];
          *top++ = {holds, holds ? (counter == 0 ? 1 : counter) : 0};
          break;
        }
        case kType: {
          const bool holds = typeSeen_[op.slot] == document_;
          const int counter = typeCount_[op.slot];
          *top++ = {holds, holds ? (counter == 0 ? 1 : counter) : 0};
          break;
        }
        case kSequence: {
          const bool holds = sequenceSeen_[op.slot] == document_;
          *top++ = {holds, holds ? 1 : 0};
          break;
        }
        case kNot:
          top[-1] = {!top[-1].holds, 0};
          break;
        case kOr: {
          const Value right = *--top;
          Value& left = top[-1];
          left = {left.holds || right.holds,
                  Add(left.holds ? left.weight : 0, right.holds ? right.weight : 0)};
          break;
        }
        case kAnd: {
          const Value right = *--top;
          Value& left = top[-1];
          const bool both = left.holds && right.holds;
          left = {both, both ? Add(left.weight, right.weight) : 0};
          break;
        }
      }
    }
    weight = top[-1].weight;
    return top[-1].holds;
  }

  std::vector<int> termSlot_, typeSlot_;
  std::vector<int> termRelevance_, typeCount_;
  std::vector<uint32_t> termSeen_, typeSeen_, sequenceSeen_, categorySeen_;
  std::vector<FlatSequence> sequences_;
  std::vector<int> categoryIds_, categoryWeight_, categoryConfidence_;
  std::vector<std::pair<int, int>> categorySequences_;  // category, sequence slot
  std::vector<Op> ops_;
  std::vector<FlatRule> rules_;
  std::vector<int> ruleCategories_;
  std::vector<Value> stack_;
  size_t maxDepth_ = 1;
  uint32_t document_ = 0;
  size_t linked_ = 0;
  std::vector<int> matched_;
  std::vector<Result> results_;
};

// Score's answer as the flat evaluator writes it.
std::vector<FlatScorer::Result> Scored(ScoreManager& manager,
                                       const keld_test::FakeSegment& document) {
  keld_test::FakeTermIterator terms(document);
  keld_test::FakeRelationIterator relations(document);
  IMatchedCategoriesIterator* matched = manager.Score(terms, relations);
  std::vector<FlatScorer::Result> results;
  while (matched->hasMore()) {
    IMatchedCategory* category = matched->next();
    results.push_back({category->getCategoryId(), category->getConfidence()});
  }
  return results;
}

struct Fixture {
  Fixture() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> term(1, kTerms);
    std::vector<lexGroup_*> groups;
    for (int t = 1; t <= kTypes; ++t) {
      groups.push_back(&model.LeadTerms(t));
      model.Type(t, "type" + std::to_string(t));
    }
    for (int id = 1; id <= kTerms; ++id) {
      model.Term(*groups[id % kTypes], id, "term" + std::to_string(id));
    }
    int container = 100000;
    std::vector<std::pair<int, int>> sequenced;  // the terms of each sequence
    for (int c = 1; c <= kCategories; ++c) {
      Category_& category = model.Category(c, "category" + std::to_string(c));
      DescriptorContainer_& any = model.Container(category, ++container, BOOLOP_OR);
      for (int i = 0; i < 3; ++i) model.Descriptor(any, OBJECT_TERM, term(random));
      DescriptorContainer_& both = model.Container(category, ++container, BOOLOP_AND);
      for (int i = 0; i < 2; ++i) model.Descriptor(both, OBJECT_TERM, term(random));
      DescriptorContainer_& without = model.Container(category, ++container, BOOLOP_NOT);
      model.Descriptor(without, OBJECT_TERM, term(random));
      if (c % 10 == 0) {
        DescriptorContainer_& sequence = model.Container(category, ++container, BOOLOP_SEQUENCE);
        const int first = term(random);
        const int second = term(random);
        model.Descriptor(sequence, OBJECT_TERM, first);
        model.Descriptor(sequence, OBJECT_TERM, second);
        sequenced.push_back({first, second});
      } else {
        model.Descriptor(model.Container(category, ++container, BOOLOP_OR), OBJECT_TYPE,
                         1 + c % kTypes);
      }
    }
    for (int d = 0; d < kDocuments; ++d) {
      keld_test::FakeSegment segment;
      for (int i = 0; i < 50; ++i) {
        const int id = term(random);
        segment.terms.push_back({id, id % kTypes, 1 + i % 3});
      }
      for (int r = 0; r < 5; ++r) {
        const int a = segment.terms[r].id;
        const int b = segment.terms[r + 5].id;
        segment.relations.push_back({1, {{a, a % kTypes}, {b, b % kTypes}}});
      }
      // Every eighth document links the terms of a sequence in their order,
      // which matches it; four documents on, in reverse, which does not.
      if (d % 4 == 0) {
        const std::pair<int, int>& linked = sequenced[static_cast<size_t>(d) % sequenced.size()];
        const int a = d % 8 == 0 ? linked.first : linked.second;
        const int b = d % 8 == 0 ? linked.second : linked.first;
        segment.relations[0].slots = {{a, a % kTypes}, {b, b % kTypes}};
      }
      documents.push_back(segment);
    }
    manager.reset(new ScoreManager(model.Get()));
    flat.reset(new FlatScorer(*manager));
    // Twice over, as the leaves' weights grow from one document to the next.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t d = 0; d < documents.size(); ++d) {
        const std::vector<FlatScorer::Result> expected = Scored(*manager, documents[d]);
        const std::vector<FlatScorer::Result>& got = flat->Score(documents[d]);
        if (!flat->SameState(*manager)) {
          ReportMismatch("document " + std::to_string(d) + " of pass " + std::to_string(pass) +
                         ": rules or sequences differ from Score's");
        }
        if (got != expected) {
          ReportMismatch("document " + std::to_string(d) + " of pass " + std::to_string(pass) +
                         ": " + std::to_string(got.size()) + " categories, Score gives " +
                         std::to_string(expected.size()));
        }
        matchedCategories += expected.size();
      }
    }
    linkedSequences = flat->linked();
  }

  keld_test::ModelBuilder model;
  std::vector<keld_test::FakeSegment> documents;
  std::unique_ptr<ScoreManager> manager;
  std::unique_ptr<FlatScorer> flat;
  // Over the checked documents: what the check covered.
  size_t matchedCategories = 0;
  size_t linkedSequences = 0;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

double bareRate = 0;
double flatRate = 0;
double scoreRate = 0;
double alternatedRatio = 0;

double DocumentsPerSecond(benchmark::State& state, std::chrono::steady_clock::duration spent) {
  const double seconds = std::chrono::duration<double>(spent).count();
  return seconds > 0 ? static_cast<double>(state.iterations()) / seconds : 0;
}

void BM_BareRuleEvaluation(benchmark::State& state) {
  Fixture& f = Shared();
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const keld_test::FakeSegment& document = f.documents[next++ % f.documents.size()];
    f.manager->Reset();
    for (const keld_test::FakeTerm& t : document.terms) {
      f.manager->Terms().GetTerm(t.id)->matched = true;
    }
    f.manager->MatchRules();
    benchmark::DoNotOptimize(f.manager->Rules().rules.front()->matched);
  }
  bareRate = DocumentsPerSecond(state, std::chrono::steady_clock::now() - start);
  state.counters["documents_per_second"] = bareRate;
}
BENCHMARK(BM_BareRuleEvaluation)->Unit(benchmark::kMicrosecond);

void BM_FlatEvaluation(benchmark::State& state) {
  Fixture& f = Shared();
  if (flatMismatch) {
    state.SkipWithError("the flat evaluator disagrees with Score");
    return;
  }
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.flat->Score(f.documents[next++ % f.documents.size()]).data());
  }
  flatRate = DocumentsPerSecond(state, std::chrono::steady_clock::now() - start);
  state.counters["documents_per_second"] = flatRate;
  state.counters["categories_per_document"] =
      static_cast<double>(f.matchedCategories) / (2.0 * f.documents.size());
  state.counters["linked_sequences"] = static_cast<double>(f.linkedSequences);
}
BENCHMARK(BM_FlatEvaluation)->Unit(benchmark::kMicrosecond);

void BM_ScoreDocuments(benchmark::State& state) {
  Fixture& f = Shared();
  size_t next = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const keld_test::FakeSegment& document = f.documents[next++ % f.documents.size()];
    keld_test::FakeTermIterator terms(document);
    keld_test::FakeRelationIterator relations(document);
    benchmark::DoNotOptimize(f.manager->Score(terms, relations));
  }
  const double rate = DocumentsPerSecond(state, std::chrono::steady_clock::now() - start);
  scoreRate = rate;
  state.counters["documents_per_second"] = rate;
  if (bareRate > 0) state.counters["vs_bare"] = rate / bareRate;
  if (flatRate > 0) state.counters["vs_flat"] = rate / flatRate;
}
BENCHMARK(BM_ScoreDocuments)->Unit(benchmark::kMicrosecond);

// Every document through Score, then through the flat evaluator, in turns.
void BM_ScoreVsFlat(benchmark::State& state) {
  Fixture& f = Shared();
  if (flatMismatch) {
    state.SkipWithError("the flat evaluator disagrees with Score");
    return;
  }
  pemb_bench::alternate(
      state,
      [&f] {
        for (const keld_test::FakeSegment& document : f.documents) {
          keld_test::FakeTermIterator terms(document);
          keld_test::FakeRelationIterator relations(document);
          benchmark::DoNotOptimize(f.manager->Score(terms, relations));
        }
      },
      [&f] {
        for (const keld_test::FakeSegment& document : f.documents) {
          benchmark::DoNotOptimize(f.flat->Score(document).data());
        }
      });
  alternatedRatio = state.counters["ratio"];
}
BENCHMARK(BM_ScoreVsFlat)->Unit(benchmark::kMillisecond);

void BM_BuildNestedContainers(benchmark::State& state) {
  const int depth = static_cast<int>(state.range(0));
  keld_test::ModelBuilder model;
  lexGroup_& leads = model.LeadTerms(1);
  for (int id = 1; id <= depth; ++id) model.Term(leads, id, "term" + std::to_string(id));
  DescriptorContainer_* container = &model.Container(model.Category(1, "nested"), 1, BOOLOP_AND);
  for (int level = 1; level <= depth; ++level) {
    model.Descriptor(*container, OBJECT_TERM, level);
    if (level < depth) container = &model.Nested(*container, 1 + level, BOOLOP_AND);
  }
  VORNML& document = model.Get();
  for (auto _ : state) {
    ScoreManager manager(document);
    benchmark::DoNotOptimize(manager.Rules().rules.size());
  }
}
BENCHMARK(BM_BuildNestedContainers)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (scoreRate > 0 && flatRate > 0 && bareRate > 0) {
    std::printf(
        "Score %.0f documents/s, flat evaluator %.0f (ratio %.2f), bare rules %.0f (%.2f)\n",
        scoreRate, flatRate, scoreRate / flatRate, bareRate, scoreRate / bareRate);
  }
  if (alternatedRatio > 0) std::printf("alternated Score / flat: %.2f\n", alternatedRatio);
  if (flatMismatch) {
    std::fprintf(stderr, "scorer_bench: FAILED: the flat evaluator disagrees with Score\n");
    return 1;
  }
  return 0;
}

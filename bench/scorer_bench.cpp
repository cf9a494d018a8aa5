// Scoring documents of 50 lead terms and 5 relations against a model of
// 2,000 categories with four descriptor containers each, through
// ScoreManager::Score, against the bare evaluation of the same compiled
// rules (reset, the same terms marked, MatchRules). Both report documents
// per second; the scoring benchmark also reports its rate over the bare
// one ("vs_bare"), which should stay at 0.5 or more. A third benchmark
// builds the compiled model of one category whose container nests 10,000
// containers, each holding a term and the next container.
#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/ScoreManager.h"
#include "src/cpp/keldScore/tests/FakeViews.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"

namespace {

using namespace PEMB;

const int kTerms = 6000;
const int kTypes = 20;
const int kCategories = 2000;
const int kDocuments = 64;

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
        model.Descriptor(sequence, OBJECT_TERM, term(random));
        model.Descriptor(sequence, OBJECT_TERM, term(random));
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
      documents.push_back(segment);
    }
    manager.reset(new ScoreManager(model.Get()));
  }

  keld_test::ModelBuilder model;
  std::vector<keld_test::FakeSegment> documents;
  std::unique_ptr<ScoreManager> manager;
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

double bareRate = 0;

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
  state.counters["documents_per_second"] = rate;
  if (bareRate > 0) state.counters["vs_bare"] = rate / bareRate;
}
BENCHMARK(BM_ScoreDocuments)->Unit(benchmark::kMicrosecond);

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

// Grouping: the key step over a dictionary of generated concepts (one to
// three words, a fifth of them with a plural, a hyphenated or a permuted
// variant), against a baseline that makes the same keys with the same key
// operations and files them in a std::unordered_map of vectors. Both are
// timed in turns; the program prints both times and their ratio. Goal: the
// key step within twice the baseline's time. A whole doTermGrouping over the
// same dictionary is reported beside it.
//
// The dictionary holds PEMB_GROUPING_CONCEPTS concepts (default 20,000, so
// the smoke run stays short); the full figure is taken with 200,000.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "common/CMessage.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using pemb_test::QuietCallback;

int conceptCount() {
  const char* text = std::getenv("PEMB_GROUPING_CONCEPTS");
  const int count = text != nullptr ? std::atoi(text) : 0;
  return count > 0 ? count : 20000;
}

// Two to four consonant-vowel pairs: a word the normaliser leaves mostly
// alone, so concepts group only where the workload makes variants.
std::string word(std::mt19937& random) {
  static const char kConsonants[] = "bdgklmnprstvz";
  static const char kVowels[] = "aeiou";
  std::string out;
  for (int pairs = 2 + static_cast<int>(random() % 3); pairs > 0; --pairs) {
    out += kConsonants[random() % 13];
    out += kVowels[random() % 5];
  }
  return out;
}

struct Workload {
  Workload() : project(callback) {
    std::string root = "/nonexistent";
    project.setRootDir(root);
    project.setResourceWithXML(pemb_test::TextModelBuilder().Get());
    dico = new PEMB::DvmDico(project);
    std::mt19937 random(29);
    const int count = conceptCount();
    int made = 0;
    while (made < count) {
      std::vector<std::string> words;
      const int n = 1 + made % 3;
      for (int i = 0; i < n; ++i) words.push_back(word(random));
      std::string form;
      for (const std::string& w : words) form += (form.empty() ? "" : " ") + w;
      std::vector<std::string> forms{form};
      switch (made % 15) {
        case 0:
          forms.push_back(form + "s");
          break;
        case 1:
          if (n > 1) forms.push_back(words[1] + " " + words[0]);
          break;
        case 2:
          if (n > 1) forms.push_back(words[0] + "-" + words[1]);
          break;
        default:
          break;
      }
      for (const std::string& f : forms) {
        PEMB::DvmConcept* concept = dico->addTerm(f, 1, PEMB::DvmConceptFactory::kNextId);
        if (concept != nullptr) concept->setXtrCounter(1 + static_cast<int>(random() % 20));
        ++made;
      }
    }
    grouping = new PEMB::DvmGroupingImp0(*dico);
  }
  ~Workload() {
    delete grouping;
    delete dico;
  }

  QuietCallback callback;
  PEMB::DvmProjectImp0 project;
  PEMB::DvmDico* dico;
  PEMB::DvmGroupingImp0* grouping;
};

Workload& workload() {
  static Workload* w = new Workload();
  return *w;
}

void BM_GroupTermWithKeys(benchmark::State& state) {
  Workload& w = workload();
  long sink = 0;
  pemb_bench::alternate(
      state,
      [&] {
        PEMB::RuleTargetCounts counts;
        w.grouping->groupTermWithKeys(counts, false);
      },
      [&] {
        std::unordered_map<std::string, std::vector<PEMB::DvmConcept*>> table;
        std::vector<std::string> keys;
        std::unique_ptr<PEMB::IDvmConceptIterator> concepts(w.dico->createConceptIterator(false));
        while (concepts->hasMore()) {
          PEMB::DvmConcept* concept = concepts->next();
          PEMB::DvmGroupingImp0::computeKeys(*concept, false, keys);
          for (const std::string& key : keys) table[key].push_back(concept);
        }
        sink += static_cast<long>(table.size());
      });
  benchmark::DoNotOptimize(sink);
  const double measured = state.counters["measured_ms"];
  const double baseline = state.counters["baseline_ms"];
  if (measured > 0 && baseline > 0) {
    state.counters["ratio"] = measured / baseline;
    std::printf(
        "%d concepts: key step %.1f ms, keys into an unordered_map %.1f ms, ratio %.2f (goal <= "
        "2)\n",
        conceptCount(), measured, baseline, measured / baseline);
  }
}
BENCHMARK(BM_GroupTermWithKeys)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DoTermGrouping(benchmark::State& state) {
  Workload& w = workload();
  for (auto _ : state) {
    state.PauseTiming();
    w.dico->clearGrouping();
    state.ResumeTiming();
    w.grouping->doTermGrouping();
  }
  state.counters["concepts"] = conceptCount();
}
BENCHMARK(BM_DoTermGrouping)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

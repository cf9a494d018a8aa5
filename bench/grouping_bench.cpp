// Grouping: the key step over a dictionary of generated concepts (one to
// three words, a fifth of them with a plural, a hyphenated or a permuted
// variant). Baseline: the same grouping done with keys of its own (words cut
// at blanks and hyphens, lower-cased, a final plural "s" dropped; the words
// in order and sorted, and the whole form glued) filed in a
// std::unordered_map of vectors; it must form the same groups of concepts as
// the project's keys do (checked once, untimed). The older baseline, which
// made its keys with the project's own key operations and so timed them on
// both sides, is kept beside it. Each is timed in turns with the key step;
// the program prints both times and their ratio. Goal: the key step within
// twice the baseline's time. A whole doTermGrouping over the same dictionary
// is reported beside them.
//
// The dictionary holds PEMB_GROUPING_CONCEPTS concepts (default 20,000, so
// the smoke run stays short); the full figure is taken with 200,000.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "bench/run_length.h"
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

using KeyLists = std::unordered_map<std::string, std::vector<PEMB::DvmConcept*>>;

// The lists of two or more concepts, each as its sorted ids, once each.
std::set<std::vector<unsigned>> Groups(const KeyLists& table) {
  std::set<std::vector<unsigned>> groups;
  for (const auto& entry : table) {
    if (entry.second.size() < 2) continue;
    std::vector<unsigned> ids;
    for (const PEMB::DvmConcept* concept : entry.second) ids.push_back(concept->getId());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.size() > 1) groups.insert(ids);
  }
  return groups;
}

// The key lists the key step makes.
KeyLists ProjectKeyLists(Workload& w) {
  KeyLists table;
  std::vector<std::string> keys;
  std::unique_ptr<PEMB::IDvmConceptIterator> concepts(w.dico->createConceptIterator(false));
  while (concepts->hasMore()) {
    PEMB::DvmConcept* concept = concepts->next();
    PEMB::DvmGroupingImp0::computeKeys(*concept, false, keys);
    for (const std::string& key : keys) table[key].push_back(concept);
  }
  return table;
}

// The baseline's keys of one form into `keys`: "w" the words' normal forms in
// order, "s" sorted, "g" the glued form's; `words` is scratch.
void OwnKeys(std::string_view form, std::vector<std::string>& words,
             std::vector<std::string>& keys) {
  const auto normal = [](std::string& word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (word.size() > 2 && word.back() == 's') word.pop_back();
  };
  words.clear();
  std::string glued;
  for (std::size_t i = 0; i <= form.size(); ++i) {
    if (i == form.size() || form[i] == ' ' || form[i] == '-') {
      if (!words.empty() && !words.back().empty()) normal(words.back());
      if (i < form.size()) words.emplace_back();
      continue;
    }
    if (words.empty()) words.emplace_back();
    words.back() += form[i];
    glued += form[i];
  }
  normal(glued);
  keys.clear();
  keys.emplace_back("w");
  for (const std::string& word : words) keys.back() += word;
  std::sort(words.begin(), words.end());
  keys.emplace_back("s");
  for (const std::string& word : words) keys.back() += word;
  keys.push_back("g" + glued);
}

KeyLists OwnKeyLists(Workload& w) {
  KeyLists table;
  std::vector<std::string> words;
  std::vector<std::string> keys;
  std::unique_ptr<PEMB::IDvmConceptIterator> concepts(w.dico->createConceptIterator(false));
  while (concepts->hasMore()) {
    PEMB::DvmConcept* concept = concepts->next();
    OwnKeys(concept->getPreferedSurface(), words, keys);
    for (const std::string& key : keys) table[key].push_back(concept);
  }
  return table;
}

template <typename Baseline>
void TimeKeyStep(benchmark::State& state, Workload& w, Baseline baseline, const char* name) {
  long sink = 0;
  pemb_bench::alternate(
      state,
      [&] {
        PEMB::RuleTargetCounts counts;
        w.grouping->groupTermWithKeys(counts, false);
      },
      [&] { sink += static_cast<long>(baseline().size()); });
  benchmark::DoNotOptimize(sink);
  const double measured = state.counters["measured_ms"];
  const double baselineMs = state.counters["baseline_ms"];
  if (measured > 0 && baselineMs > 0) {
    state.counters["ratio"] = measured / baselineMs;
    std::printf("%d concepts: key step %.1f ms, %s %.1f ms, ratio %.2f (goal <= 2)\n",
                conceptCount(), measured, name, baselineMs, measured / baselineMs);
  }
}

void BM_GroupTermWithKeys(benchmark::State& state) {
  Workload& w = workload();
  const std::set<std::vector<unsigned>> expected = Groups(ProjectKeyLists(w));
  const std::set<std::vector<unsigned>> actual = Groups(OwnKeyLists(w));
  if (expected != actual) {
    state.SkipWithError(("the baseline formed " + std::to_string(actual.size()) +
                         " groups, the key step " + std::to_string(expected.size()))
                            .c_str());
    return;
  }
  state.counters["groups"] = static_cast<double>(expected.size());
  TimeKeyStep(
      state, w, [&] { return OwnKeyLists(w); }, "own keys into an unordered_map");
}
BENCHMARK(BM_GroupTermWithKeys)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<1>);

// The older baseline: the project's own keys filed in an unordered_map.
void BM_GroupTermWithKeysAgainstItsOwnKeys(benchmark::State& state) {
  Workload& w = workload();
  TimeKeyStep(
      state, w, [&] { return ProjectKeyLists(w); }, "its own keys into an unordered_map");
}
BENCHMARK(BM_GroupTermWithKeysAgainstItsOwnKeys)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<1>);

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
BENCHMARK(BM_DoTermGrouping)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<1>);

}  // namespace

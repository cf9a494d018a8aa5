// Synonym substitution: 100,000 generated concept forms of one to four words
// rewritten with 10,000 generated rules of one to three words (about a third
// of the forms hold a rule's source), one pass per form with a fresh applied-
// rule record, as grouping does. Baseline: for each of the first 1,000 forms,
// every rule's source searched in it with std::string::find. Both run once
// untimed, then are timed in turns; the program prints forms per second of
// each and their ratio.
// Goal: substitution at least 100 times the baseline's forms per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "common/CMessage.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

constexpr int kRules = 10000;
constexpr int kForms = 100000;
constexpr int kBaselineForms = 1000;

using pemb_test::QuietCallback;

std::string word(std::mt19937& random) {
  static const char* const kSyllables[] = {"ba", "ko", "ri", "tu", "me", "sa", "lo", "ni",
                                           "pe", "da", "fu", "gi", "vo", "xa", "ze", "qu"};
  std::string out;
  const int syllables = 2 + static_cast<int>(random() % 3);
  for (int i = 0; i < syllables; ++i) out += kSyllables[random() % 16];
  return out;
}

std::string phrase(std::mt19937& random, int words) {
  std::string out;
  for (int i = 0; i < words; ++i) {
    if (i > 0) out += ' ';
    out += word(random);
  }
  return out;
}

struct Workload {
  Workload() : project(callback) {
    std::string root = "/nonexistent";
    project.setRootDir(root);
    project.setResourceWithXML(pemb_test::TextModelBuilder().Get());
    dico = new PEMB::DvmDico(project);
    synonyms.init(*dico);
    std::mt19937 random(27);
    for (int i = 0; i < kRules; ++i) {
      sources.push_back(phrase(random, 1 + i % 3));
      synonyms.addRule((sources.back() + "\t" + phrase(random, 2)).c_str());
    }
    for (int i = 0; i < kForms; ++i) {
      std::string form = phrase(random, 1 + i % 4);
      if (i % 3 == 0) form += " " + sources[random() % sources.size()];
      forms.push_back(form);
    }
  }
  ~Workload() {
    synonyms.clean();
    delete dico;
  }

  QuietCallback callback;
  PEMB::DvmProjectImp0 project;
  PEMB::DvmDico* dico;
  PEMB::Synonymes synonyms;
  std::vector<std::string> sources;
  std::vector<std::string> forms;
};

void BM_Substitute(benchmark::State& state) {
  Workload w;
  long sink = 0;
  const auto substitute = [&] {
    std::string out;
    for (const std::string& form : w.forms) {
      PEMB::AppliedSyno applied(*w.dico);
      bool fully = false;
      sink += w.synonyms.subtitute(form, out, applied, &fully, false);
    }
  };
  const auto search = [&] {
    for (int i = 0; i < kBaselineForms; ++i) {
      for (const std::string& source : w.sources) {
        sink += w.forms[static_cast<std::size_t>(i)].find(source) != std::string::npos;
      }
    }
  };
  // One untimed round of each, so that neither is timed with cold caches.
  substitute();
  search();
  pemb_bench::alternate(state, substitute, search);
  benchmark::DoNotOptimize(sink);
  const double measured = state.counters["measured_ms"];
  const double baseline = state.counters["baseline_ms"];
  if (measured > 0 && baseline > 0) {
    const double formsPerSecond = kForms / measured * 1e3;
    const double baselinePerSecond = kBaselineForms / baseline * 1e3;
    state.counters["forms/s"] = formsPerSecond;
    state.counters["baseline_forms/s"] = baselinePerSecond;
    // The two workloads differ in size: the ratio is of forms per second.
    state.counters["ratio"] = formsPerSecond / baselinePerSecond;
    std::printf("substitution %.0f forms/s, naive search %.0f forms/s, ratio %.1f (goal >= 100)\n",
                formsPerSecond, baselinePerSecond, formsPerSecond / baselinePerSecond);
  }
}
BENCHMARK(BM_Substitute)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

// Synonym substitution: 100,000 generated concept forms of one to four words
// rewritten with 10,000 generated rules of one to three words (about a third
// of the forms hold a rule's source), one pass per form with a fresh applied-
// rule record, as grouping does. Baseline: the same pass written with a hash
// of word n-grams (ngram_hash.h): in each form the longest rule source at
// each word is replaced by its target; it must make the same substitutions
// (their number and every rewritten form, checked). The older baseline, for
// each of the first 1,000 forms every rule's source searched in it with
// std::string::find, is kept beside it. Each runs once untimed, then is timed
// in turns with the substitution; the program prints forms per second of
// each and the ratios.
// Goals: substitution at least 100 times the older baseline's forms per
// second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "bench/alternated.h"
#include "bench/ngram_hash.h"
#include "bench/run_length.h"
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
      targets.push_back(phrase(random, 2));
      synonyms.addRule((sources.back() + "\t" + targets.back()).c_str());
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
  std::vector<std::string> targets;  // of the same rules
  std::vector<std::string> forms;
};

bool IsWordByte(int c) { return c != ' '; }

// The baseline's rules, applied as the rule table applies them: at each
// word of a form the longest source is replaced by its target (of two rules
// with one source the later wins); a rule is not applied again until as many
// words have been passed since as its target holds, and the words it would
// cover are passed instead.
class NgramRules {
 public:
  explicit NgramRules(const Workload& w) : hash_(w.sources, IsWordByte) {
    for (size_t i = 0; i < w.sources.size(); ++i) targets_[w.sources[i]] = w.targets[i];
  }

  // One pass over `form` into `out`; the number of substitutions.
  int rewrite(const std::string& form, std::string& out) {
    out.clear();
    applied_.clear();
    const size_t words = hash_.cut(form);
    int made = 0;
    int passed = 0;
    for (size_t w = 0; w < words;) {
      std::string_view source;
      const size_t n = hash_.longestAt(form, w, source);
      if (!out.empty()) out += ' ';
      const auto covers = [&](const Applied& a) {
        return a.source == source.data() && passed >= a.first && passed - a.first < a.count;
      };
      if (n > 0 && std::none_of(applied_.begin(), applied_.end(), covers)) {
        const std::string_view target = targets_.find(source)->second;
        applied_.push_back({source.data(), passed, TargetWords(target)});
        out += target;
        ++made;
        w += n;
        continue;
      }
      const size_t last = w + std::max<size_t>(n, 1) - 1;
      out.append(form, hash_.start(w), hash_.end(last) - hash_.start(w));
      w = last + 1;
      ++passed;
    }
    return made;
  }

 private:
  // A rule applied after `first` words were passed; it stays applied for as
  // many more as its target has words.
  struct Applied {
    const char* source;
    int first;
    int count;
  };

  static int TargetWords(std::string_view target) {
    return 1 + static_cast<int>(std::count(target.begin(), target.end(), ' '));
  }

  pemb_bench::NgramHash hash_;
  std::unordered_map<std::string_view, std::string_view> targets_;
  std::vector<Applied> applied_;
};

// The first difference between the substitution and the baseline over all
// forms; empty when they agree.
std::string firstDifference(Workload& w, NgramRules& rules) {
  std::string expected;
  std::string actual;
  for (const std::string& form : w.forms) {
    PEMB::AppliedSyno applied(*w.dico);
    bool fully = false;
    const int made = w.synonyms.subtitute(form, expected, applied, &fully, false);
    if (rules.rewrite(form, actual) != made || actual != expected) {
      return "\"" + form + "\": \"" + expected + "\" against the baseline's \"" + actual + "\"";
    }
  }
  return "";
}

// Times the substitution of every form against `baseline`, which handles
// `baselineForms` forms, and reports forms per second of each.
template <typename Baseline>
void timeAgainst(benchmark::State& state, Workload& w, Baseline baseline, int baselineForms,
                 const char* baselineName) {
  long sink = 0;
  const auto substitute = [&] {
    std::string out;
    for (const std::string& form : w.forms) {
      PEMB::AppliedSyno applied(*w.dico);
      bool fully = false;
      sink += w.synonyms.subtitute(form, out, applied, &fully, false);
    }
  };
  // One untimed round of each, so that neither is timed with cold caches.
  substitute();
  sink += baseline();
  pemb_bench::alternate(state, substitute, [&] { sink += baseline(); });
  benchmark::DoNotOptimize(sink);
  const double measured = state.counters["measured_ms"];
  const double baselineMs = state.counters["baseline_ms"];
  if (measured > 0 && baselineMs > 0) {
    const double formsPerSecond = kForms / measured * 1e3;
    const double baselinePerSecond = baselineForms / baselineMs * 1e3;
    state.counters["forms/s"] = formsPerSecond;
    state.counters["baseline_forms/s"] = baselinePerSecond;
    // The two workloads may differ in size: the ratio is of forms per second.
    state.counters["ratio"] = formsPerSecond / baselinePerSecond;
    std::printf("substitution %.0f forms/s, %s %.0f forms/s, ratio %.2f\n", formsPerSecond,
                baselineName, baselinePerSecond, formsPerSecond / baselinePerSecond);
  }
}

void BM_Substitute(benchmark::State& state) {
  Workload w;
  NgramRules rules(w);
  const std::string difference = firstDifference(w, rules);
  if (!difference.empty()) {
    state.SkipWithError(("substitution and baseline differ at " + difference).c_str());
    return;
  }
  std::string out;
  timeAgainst(
      state, w,
      [&] {
        long made = 0;
        for (const std::string& form : w.forms) made += rules.rewrite(form, out);
        return made;
      },
      kForms, "n-gram hash baseline");
}
BENCHMARK(BM_Substitute)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

// The older baseline, kept for its figure: every rule's source searched in
// each of the first forms (it finds sources inside words too, and replaces
// nothing). Goal: substitution at least 100 times its forms per second.
void BM_SubstituteAgainstFind(benchmark::State& state) {
  Workload w;
  timeAgainst(
      state, w,
      [&] {
        long hits = 0;
        for (int i = 0; i < kBaselineForms; ++i) {
          for (const std::string& source : w.sources) {
            hits += w.forms[static_cast<std::size_t>(i)].find(source) != std::string::npos;
          }
        }
        return hits;
      },
      kBaselineForms, "naive search (goal >= 100)");
}
BENCHMARK(BM_SubstituteAgainstFind)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

}  // namespace

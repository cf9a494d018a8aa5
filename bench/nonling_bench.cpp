// Non-linguistic entity search: the sample English entity set (eight kinds)
// asked at every token start of 10 MB of generated text, about 2% of whose
// tokens begin an entity, with at most 128 bytes a call. Baseline in the same
// binary: the text split into words at blanks, each word looked up in a
// std::unordered_set<std::string_view> of terms. Both report words/s; the
// program prints the ratio at the end. Goal: entity search at no less than a
// tenth of the baseline's rate.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "Extractor/src/nonling/tests/EntitySampleResources.h"
#include "common/ICallback.h"
#include "testsupport/RecordingCallback.h"

namespace {

constexpr std::size_t kTextBytes = 10u << 20;

using pemb_test::QuietCallback;

struct Corpus {
  std::string text;
  std::vector<std::size_t> tokenStarts;
  std::vector<std::string> vocabulary;
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus out;
    std::mt19937 random(20);
    static const char* const kSyllables[] = {"ka",  "lo", "mi", "ten", "ra",  "su", "vel", "do",
                                             "pre", "an", "ti", "qua", "ber", "on", "es",  "ul"};
    for (int i = 0; i < 5000; ++i) {
      std::string word;
      const int syllables = 1 + static_cast<int>(random() % 4);
      for (int s = 0; s < syllables; ++s) word += kSyllables[random() % 16];
      out.vocabulary.push_back(word);
    }
    static const char* const kEntities[] = {"May 5, 2004",
                                            "6:45 pm",
                                            "12,50 euros",
                                            "12,5 percent",
                                            "2,5 kilograms",
                                            "(555) 123-4567",
                                            "http://www.example.com/a/b",
                                            "two hundred three",
                                            "1,234.50",
                                            "quarter to six",
                                            "12/25/2004",
                                            "EUR 10.50"};
    while (out.text.size() < kTextBytes) {
      if (!out.text.empty()) out.text += ' ';
      if (random() % 100 < 2) {
        out.text += kEntities[random() % 12];
      } else {
        out.text += out.vocabulary[random() % out.vocabulary.size()];
      }
    }
    for (std::size_t pos = 0; pos < out.text.size(); ++pos) {
      if (pos == 0 || out.text[pos - 1] == ' ') out.tokenStarts.push_back(pos);
    }
    return out;
  }();
  return c;
}

double entityWordsPerSecond = 0;
double baselineWordsPerSecond = 0;

double threadSeconds() {
  timespec now;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Words per second of CPU time (the machine may be shared).
template <typename Body>
double timedRate(benchmark::State& state, std::size_t words, Body body) {
  double seconds = 0;
  for (auto _ : state) {
    const double start = threadSeconds();
    body();
    seconds += threadSeconds() - start;
  }
  const double rate = seconds > 0 ? static_cast<double>(words) * state.iterations() / seconds : 0;
  state.counters["words/s"] = rate;
  return rate;
}

void BM_EntityFindAtTokenStarts(benchmark::State& state) {
  const Corpus& c = corpus();
  QuietCallback callback;
  PEMB::DvmVORNMLResource resource(callback);
  std::string document = pemb_test::SampleTextModel("en");
  std::string noDefaults = "/nonexistent-pemb-bench-dir";
  resource.setResourceWithXMLBuffer(document, noDefaults);
  PEMB::CNonLingEntities entities(resource);
  entities.initialize();

  std::size_t found = 0;
  entityWordsPerSecond = timedRate(state, c.tokenStarts.size(), [&] {
    found = 0;
    std::string matched;
    PEMB::CNonLingEntity* entity = nullptr;
    for (std::size_t pos : c.tokenStarts) {
      const std::size_t end = std::min(c.text.size(), pos + PEMB::CNonLingEntities::kMaxSearch);
      if (entities.find(c.text.cbegin() + pos, c.text.cbegin() + end, matched, entity) >= 0) {
        ++found;
      }
    }
    benchmark::DoNotOptimize(found);
  });
  state.counters["entities"] = static_cast<double>(found);
  state.counters["tokens"] = static_cast<double>(c.tokenStarts.size());
}
BENCHMARK(BM_EntityFindAtTokenStarts)->Unit(benchmark::kMillisecond);

// Split into words at blanks, each looked up in a set of terms.
void BM_WordSetLookupBaseline(benchmark::State& state) {
  const Corpus& c = corpus();
  std::unordered_set<std::string_view> terms;
  for (std::size_t i = 0; i < c.vocabulary.size(); i += 2) terms.insert(c.vocabulary[i]);

  std::size_t words = 0;
  std::size_t hits = 0;
  const std::string_view text(c.text);
  baselineWordsPerSecond = timedRate(state, c.tokenStarts.size(), [&] {
    words = 0;
    hits = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find(' ', start);
      if (end == std::string_view::npos) end = text.size();
      if (end > start) {
        ++words;
        hits += terms.count(text.substr(start, end - start));
      }
      start = end + 1;
    }
    benchmark::DoNotOptimize(hits);
  });
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_WordSetLookupBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (entityWordsPerSecond > 0 && baselineWordsPerSecond > 0) {
    std::printf("entity search %.0f words/s, word-set baseline %.0f words/s, ratio 1:%.1f\n",
                entityWordsPerSecond, baselineWordsPerSecond,
                baselineWordsPerSecond / entityWordsPerSecond);
  }
  return 0;
}

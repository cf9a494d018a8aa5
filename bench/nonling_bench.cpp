// Non-linguistic entity search: the sample English entity set (eight kinds)
// asked at every token start of 10 MB of generated text, about 2% of whose
// tokens begin an entity, with at most 128 bytes a call. Baseline in the same
// binary: the same expressions compiled into one Boost.Regex alternation,
// anchored at each token start and required to end where a token may end,
// as the entity search requires; it must find an entity at as many token
// starts (checked). The older baseline, the text split into words at blanks
// and each word looked up in a std::unordered_set<std::string_view> of terms
// (no expression at all), is kept beside it. All report words/s; the program
// prints the ratios at the end, BM_EntityFindAgainstOneRegex times the search
// and its baseline in turns. Goal: entity search at no less than a tenth of
// the older baseline's rate.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <boost/regex.hpp>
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
#include "bench/alternated.h"
#include "bench/run_length.h"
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
    const std::size_t textBytes = pemb_bench::sharedTextBytes(kTextBytes);
    while (out.text.size() < textBytes) {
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
double regexWordsPerSecond = 0;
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

// The sample entity set as the search reads it for English.
struct EntitySearch {
  EntitySearch() : resource(callback) {
    std::string document = pemb_test::SampleTextModel("en");
    std::string noDefaults = "/nonexistent-pemb-bench-dir";
    resource.setResourceWithXMLBuffer(document, noDefaults);
    entities = std::make_unique<PEMB::CNonLingEntities>(resource);
    entities->initialize();
  }

  // Token starts where an entity starts.
  std::size_t count(const Corpus& c) {
    std::size_t found = 0;
    std::string matched;
    PEMB::CNonLingEntity* entity = nullptr;
    for (std::size_t pos : c.tokenStarts) {
      const std::size_t end = std::min(c.text.size(), pos + PEMB::CNonLingEntities::kMaxSearch);
      if (entities->find(c.text.cbegin() + pos, c.text.cbegin() + end, matched, entity) >= 0) {
        ++found;
      }
    }
    return found;
  }

  QuietCallback callback;
  PEMB::DvmVORNMLResource resource;
  std::unique_ptr<PEMB::CNonLingEntities> entities;
};

// The English kinds' expressions (and those for every language) with their
// macros expanded, as one alternation; the case-insensitive kinds in (?i:).
// A match must end where the search lets a token end: not before a letter or
// digit, nor before '-', '/' or ':' glued to more text, nor before a decimal
// point.
boost::regex OneRegex() {
  std::string alternation;
  for (const pemb_test::SampleKind& kind : pemb_test::SampleKinds()) {
    for (const pemb_test::SampleExpressions& set : pemb_test::SampleExpressionSets()) {
      const std::string language = set.language;
      if (std::string(set.kind) != kind.name || (language != "english" && !language.empty())) {
        continue;
      }
      bool caseless = false;
      std::vector<std::string> expressions;
      for (const auto& [name, value] : set.items) {
        if (name == "caseSensitive") caseless = value == "0";
        if (name.compare(0, 6, "regexp") != 0) continue;
        std::string expression = value;
        for (const auto& [macro, text] : pemb_test::SampleMacros()) {
          const std::string reference = "$(" + macro + ")";
          for (std::size_t at = expression.find(reference); at != std::string::npos;
               at = expression.find(reference, at + text.size())) {
            expression.replace(at, reference.size(), text);
          }
        }
        expressions.push_back(expression);
      }
      for (const std::string& expression : expressions) {
        if (!alternation.empty()) alternation += '|';
        alternation += (caseless ? "(?i:" : "(?:") + expression + ")";
      }
    }
  }
  return boost::regex("(?:" + alternation + ")(?![[:alnum:]]|[-/:][^ ]|\\.[0-9])",
                      boost::regex::perl);
}

std::size_t OneRegexCount(const Corpus& c, const boost::regex& expression) {
  std::size_t found = 0;
  boost::match_results<const char*> results;
  const char* text = c.text.data();
  for (std::size_t pos : c.tokenStarts) {
    const std::size_t end = std::min(c.text.size(), pos + PEMB::CNonLingEntities::kMaxSearch);
    found += boost::regex_search(text + pos, text + end, results, expression,
                                 boost::match_continuous | boost::match_not_null);
  }
  return found;
}

void BM_EntityFindAtTokenStarts(benchmark::State& state) {
  const Corpus& c = corpus();
  EntitySearch search;
  std::size_t found = 0;
  entityWordsPerSecond = timedRate(state, c.tokenStarts.size(), [&] {
    found = search.count(c);
    benchmark::DoNotOptimize(found);
  });
  state.counters["entities"] = static_cast<double>(found);
  state.counters["tokens"] = static_cast<double>(c.tokenStarts.size());
}
BENCHMARK(BM_EntityFindAtTokenStarts)->Unit(benchmark::kMillisecond);

void BM_OneRegexBaseline(benchmark::State& state) {
  const Corpus& c = corpus();
  const boost::regex expression = OneRegex();
  std::size_t found = 0;
  regexWordsPerSecond = timedRate(state, c.tokenStarts.size(), [&] {
    found = OneRegexCount(c, expression);
    benchmark::DoNotOptimize(found);
  });
  state.counters["entities"] = static_cast<double>(found);
}
BENCHMARK(BM_OneRegexBaseline)->Unit(benchmark::kMillisecond);

void BM_EntityFindAgainstOneRegex(benchmark::State& state) {
  const Corpus& c = corpus();
  EntitySearch search;
  const boost::regex expression = OneRegex();
  std::size_t found = 0;
  std::size_t baseline = 0;
  pemb_bench::alternate(
      state, [&] { found = search.count(c); }, [&] { baseline = OneRegexCount(c, expression); });
  state.counters["entities"] = static_cast<double>(found);
  if (found != baseline) {
    state.SkipWithError(("the one-regex baseline found " + std::to_string(baseline) +
                         " entities, the search " + std::to_string(found))
                            .c_str());
  }
}
BENCHMARK(BM_EntityFindAgainstOneRegex)->Unit(benchmark::kMillisecond);

// The older baseline: split into words at blanks, each looked up in a set of
// terms.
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
  if (entityWordsPerSecond > 0 && regexWordsPerSecond > 0) {
    std::printf("entity search %.0f words/s, one-regex baseline %.0f words/s, ratio %.2f\n",
                entityWordsPerSecond, regexWordsPerSecond,
                entityWordsPerSecond / regexWordsPerSecond);
  }
  if (entityWordsPerSecond > 0 && baselineWordsPerSecond > 0) {
    std::printf("entity search %.0f words/s, word-set baseline %.0f words/s, ratio 1:%.1f\n",
                entityWordsPerSecond, baselineWordsPerSecond,
                baselineWordsPerSecond / entityWordsPerSecond);
  }
  return 0;
}

// The term trie: a dictionary of 100,000 generated terms of one to four
// words (kind 6) matched over 10 MB of generated text that mixes its terms,
// other words, capitals and punctuation, walking with findElem over all
// kinds from the end of each result as the extraction parser does.
// Baseline: the same job done with a hash of word n-grams (ngram_hash.h):
// the text cut into words (runs of letters and digits), and at each word the
// longest run of words whose lower-cased text is a form of the dictionary; a
// found term is skipped whole. It must find as many terms as the matcher
// (checked). The older baseline, each single word looked up alone (it finds
// only the one-word terms and words inside longer ones), is kept beside it.
// All report words per second over the same word count; the matcher should
// keep at least half the n-gram baseline's rate. BM_WalkAgainstNgramHash
// and BM_WalkAgainstSingleWords time the walk and a baseline in turns
// (alternated.h), the steadier figure on a shared machine; otherwise compare
// the separate rows with
//   --benchmark_repetitions=6 --benchmark_enable_random_interleaving=true
// (the ratio then uses the medians). The build benchmark reports the
// dictionary's build time and the heap it takes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "bench/alternated.h"
#include "bench/ngram_hash.h"
#include "bench/run_length.h"

namespace {

constexpr size_t kTerms = 100000;
constexpr size_t kTextBytes = 10 * 1000 * 1000;

class Term : public PEMB::MatchedElem {
 public:
  explicit Term(std::string form)
      : PEMB::MatchedElem(PEMB::MATCH_INDEXED_TERM), form_(std::move(form)) {}
  const char* getForm() const override { return form_.c_str(); }

 private:
  std::string form_;
};

std::string randomWord(std::mt19937& random) {
  static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqz";
  std::uniform_int_distribution<int> length(2, 9);
  // Skewed towards frequent letters, as in text.
  std::geometric_distribution<int> letter(0.15);
  std::string word;
  for (int i = length(random); i > 0; --i) word.push_back(kLetters[letter(random) % 26]);
  return word;
}

struct Corpus {
  std::vector<std::string> forms;  // lower case, distinct
  std::string text;
  size_t words = 0;  // runs of letters and digits in the text
};

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus built;
    std::mt19937 random(20261214);
    std::vector<std::string> vocabulary;
    for (int i = 0; i < 40000; ++i) vocabulary.push_back(randomWord(random));
    std::uniform_int_distribution<size_t> pick(0, vocabulary.size() - 1);
    std::uniform_int_distribution<int> wordCount(1, 4);
    std::unordered_set<std::string> seen;
    while (built.forms.size() < kTerms) {
      std::string form = vocabulary[pick(random)];
      for (int n = wordCount(random); n > 1; --n) form += " " + vocabulary[pick(random)];
      if (seen.insert(form).second) built.forms.push_back(form);
    }

    static const char* const kPunctuation[] = {" ",  " ",  " ",   " ",   ", ", ". ", "; ",
                                               " (", ") ", " - ", "'s ", "! ", "\n"};
    std::uniform_int_distribution<size_t> term(0, built.forms.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<size_t> separator(0, std::size(kPunctuation) - 1);
    const size_t textBytes = pemb_bench::sharedTextBytes(kTextBytes);
    while (built.text.size() < textBytes) {
      const int roll = percent(random);
      std::string piece = roll < 40   ? built.forms[term(random)]
                          : roll < 90 ? randomWord(random) + "q"  // not a vocabulary word
                                      : std::to_string(random() % 100000);
      if (percent(random) < 15) piece[0] = static_cast<char>(std::toupper(piece[0]));
      built.text += piece;
      built.text += kPunctuation[separator(random)];
    }
    bool inWord = false;
    for (char c : built.text) {
      const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
      if (alnum && !inWord) ++built.words;
      inWord = alnum;
    }
    return built;
  }();
  return c;
}

// The entries of a dictionary and their matcher, set up as the concept
// dictionary sets up its own.
struct Dictionary {
  explicit Dictionary(const std::vector<std::string>& forms) : matcher(PEMB::LANG_ENGLISH) {
    matcher.setConceptEndingQuoteTolerant(true);
    for (const std::string& form : forms) terms.emplace_back(form);
  }
  void build() {
    for (Term& term : terms) matcher.addElem(term);
  }
  std::deque<Term> terms;
  PEMB::TermMatcher matcher;
};

size_t heapInUse() { return mallinfo2().uordblks; }

// Times the insertion of every entry; the heap figures are the matcher's
// (pools and node arrays) and the entries' own.
void BM_BuildDictionary(benchmark::State& state) {
  const Corpus& c = corpus();
  size_t trieHeap = 0;
  size_t entriesHeap = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const size_t before = heapInUse();
    auto dictionary = std::make_unique<Dictionary>(c.forms);
    const size_t withEntries = heapInUse();
    state.ResumeTiming();
    dictionary->build();
    state.PauseTiming();
    entriesHeap = withEntries - before;
    trieHeap = heapInUse() - withEntries;
    dictionary.reset();
    state.ResumeTiming();
  }
  state.counters["terms"] = static_cast<double>(c.forms.size());
  state.counters["trie_MB"] = static_cast<double>(trieHeap) / 1e6;
  state.counters["entries_MB"] = static_cast<double>(entriesHeap) / 1e6;
}
BENCHMARK(BM_BuildDictionary)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::iterations<3>);

// The extraction parser's walk; the number of dictionary entries found.
class Walker {
 public:
  explicit Walker(const std::vector<std::string>& forms)
      : dictionary_(forms),
        props_(PEMB::LANG_ENGLISH),
        abbreviations_(&props_),
        delimiter_(PEMB::LANG_ENGLISH, "", &abbreviations_, nullptr) {
    dictionary_.build();
    delimiter_.init();
  }

  size_t walk(const std::string& text) {
    const PEMB::MatchTypeSet all(1023);
    size_t terms = 0;
    PEMB::MatchResult result;
    std::string::const_iterator position = text.begin();
    while (position != text.end()) {
      dictionary_.matcher.findElem(position, text.end(), result, all, delimiter_);
      if (!result.isValidMatch()) {
        ++position;
      } else if (result.getElem() != nullptr) {
        ++terms;
      }
    }
    return terms;
  }

  // As the indexing walk does: one result for every token that fills no
  // surface, the indexing kinds. The terms found; `tokens` counts the
  // lookups.
  size_t indexingWalk(const std::string& text, size_t& tokens) {
    const PEMB::MatchTypeSet indexing(127);
    size_t terms = 0;
    PEMB::MatchResult result(false);
    std::string::const_iterator position = text.begin();
    while (position != text.end()) {
      const std::string::const_iterator start = position;
      dictionary_.matcher.findElem(position, text.end(), result, indexing, delimiter_);
      if (position == start) ++position;
      ++tokens;
      terms += result.getElem() != nullptr;
    }
    return terms;
  }

 private:
  Dictionary dictionary_;
  xt::CSpecialCharManagerProps props_;
  xt::CAbbreviationManager abbreviations_;
  PEMB::TokenDelimiter delimiter_;
};

void BM_TermMatcherWalk(benchmark::State& state) {
  const Corpus& c = corpus();
  Walker walker(c.forms);
  size_t terms = 0;
  for (auto _ : state) {
    terms = walker.walk(c.text);
    benchmark::DoNotOptimize(terms);
  }
  state.counters["terms_found"] = static_cast<double>(terms);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.words),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TermMatcherWalk)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

bool IsWordByte(int c) { return std::isalnum(c) != 0; }

void BM_NgramHashLongestMatch(benchmark::State& state) {
  const Corpus& c = corpus();
  pemb_bench::NgramHash hash(c.forms, IsWordByte);
  size_t found = 0;
  for (auto _ : state) {
    found = hash.count(c.text);
    benchmark::DoNotOptimize(found);
  }
  state.counters["terms_found"] = static_cast<double>(found);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.words),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NgramHashLongestMatch)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

// Shows the matcher's terms; a run whose n-gram baseline found others is
// no measure.
void ReportTermsAgainstBaseline(benchmark::State& state, size_t terms, size_t found) {
  state.counters["terms_found"] = static_cast<double>(terms);
  if (terms != found) {
    state.SkipWithError(("the n-gram baseline found " + std::to_string(found) +
                         " terms, the matcher " + std::to_string(terms))
                            .c_str());
  }
}

void BM_WalkAgainstNgramHash(benchmark::State& state) {
  const Corpus& c = corpus();
  Walker walker(c.forms);
  pemb_bench::NgramHash hash(c.forms, IsWordByte);
  size_t terms = 0;
  size_t found = 0;
  pemb_bench::alternate(
      state, [&] { terms = walker.walk(c.text); }, [&] { found = hash.count(c.text); });
  ReportTermsAgainstBaseline(state, terms, found);
}
BENCHMARK(BM_WalkAgainstNgramHash)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

// Each single word looked up alone: the older baseline, kept for its figure
// (it finds only the one-word terms, and words inside longer ones).
size_t SingleWordLookups(const std::unordered_set<std::string_view>& forms, const std::string& text,
                         std::string& word) {
  size_t found = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p != end) {
    while (p != end && !std::isalnum(static_cast<unsigned char>(*p))) ++p;
    word.clear();
    while (p != end && std::isalnum(static_cast<unsigned char>(*p))) {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*p))));
      ++p;
    }
    if (!word.empty()) found += forms.count(word);
  }
  return found;
}

void BM_UnorderedSetWords(benchmark::State& state) {
  const Corpus& c = corpus();
  const std::unordered_set<std::string_view> forms(c.forms.begin(), c.forms.end());
  size_t found = 0;
  std::string word;
  for (auto _ : state) {
    found = SingleWordLookups(forms, c.text, word);
    benchmark::DoNotOptimize(found);
  }
  state.counters["terms_found"] = static_cast<double>(found);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.words),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_UnorderedSetWords)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

void BM_WalkAgainstSingleWords(benchmark::State& state) {
  const Corpus& c = corpus();
  Walker walker(c.forms);
  const std::unordered_set<std::string_view> forms(c.forms.begin(), c.forms.end());
  std::string word;
  size_t sink = 0;
  pemb_bench::alternate(
      state, [&] { sink += walker.walk(c.text); },
      [&] { sink += SingleWordLookups(forms, c.text, word); });
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_WalkAgainstSingleWords)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::minTime<2>);

// Short records over a small dictionary, as a scoring road scores customer
// comments: a few dozen one-word terms, records of about 45 bytes, so most
// tokens are blanks or words that start no term or only part of one, and the
// per-token cost of a lookup counts more than the trie's size. Walks as the
// indexing walk does (Walker::indexingWalk). Alternated with the n-gram hash
// over the same records; both must find the same terms.
const std::vector<std::string>& shortRecordForms() {
  static const std::vector<std::string> forms = {
      "laptop", "phone",  "headphones", "laptops",  "phones",  "london",
      "paris",  "berlin", "refund",     "delivery", "late",    "broken",
      "great",  "thanks", "shipping",   "shipped",  "service", "order"};
  return forms;
}

const std::vector<std::string>& shortRecords() {
  static const std::vector<std::string> records = [] {
    static const char* const kSentences[] = {"My laptop arrived broken and I want a refund.",
                                             "Great phone, thanks for the quick delivery!",
                                             "The shipping to London took three weeks.",
                                             "Headphones are fine but the delivery was late.",
                                             "Ordered two laptops for the Paris office.",
                                             "Nothing to report this month.",
                                             "Your store in Berlin was very helpful.",
                                             "Parcel shipped late, box was broken.",
                                             "Can I change the delivery address to Paris?",
                                             "Late again. Third time this year.",
                                             "Is there a shop near Berlin station?",
                                             "Please cancel my order."};
    std::vector<std::string> built;
    for (int i = 0; i < 200; ++i) built.emplace_back(kSentences[i % std::size(kSentences)]);
    return built;
  }();
  return records;
}

void BM_ShortRecordsWalk(benchmark::State& state) {
  Walker walker(shortRecordForms());
  pemb_bench::NgramHash hash(shortRecordForms(), IsWordByte);
  size_t tokens = 0;
  size_t terms = 0;
  size_t found = 0;
  pemb_bench::alternate(
      state,
      [&] {
        tokens = 0;
        terms = 0;
        for (const std::string& record : shortRecords()) {
          terms += walker.indexingWalk(record, tokens);
        }
        benchmark::DoNotOptimize(terms);
      },
      [&] {
        found = 0;
        for (const std::string& record : shortRecords()) found += hash.count(record);
        benchmark::DoNotOptimize(found);
      });
  state.counters["tokens"] = static_cast<double>(tokens);
  ReportTermsAgainstBaseline(state, terms, found);
}
BENCHMARK(BM_ShortRecordsWalk)->Unit(benchmark::kMicrosecond)->Apply(pemb_bench::minTime<1>);

// Keeps the words/s of each benchmark (the median aggregate when there are
// repetitions, else the median of the runs) to print the ratio after the
// table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      auto counter = run.counters.find("words/s");
      if (counter == run.counters.end()) continue;
      const std::string name = run.run_name.function_name;
      if (run.run_type == Run::RT_Iteration) {
        samples_[name].push_back(counter->second.value);
      } else if (run.aggregate_name == "median") {
        medians_[name] = counter->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The words/s of a benchmark; 0 when it did not run.
  double rate(const std::string& name) {
    if (medians_.count(name) != 0) return medians_[name];
    std::vector<double>& values = samples_[name];
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }

 private:
  std::map<std::string, std::vector<double>> samples_;
  std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double matcher = reporter.rate("BM_TermMatcherWalk");
  const double ngrams = reporter.rate("BM_NgramHashLongestMatch");
  const double words = reporter.rate("BM_UnorderedSetWords");
  if (matcher > 0 && ngrams > 0) {
    std::printf("term matcher %.2f M words/s, n-gram hash baseline %.2f M words/s, ratio %.2f\n",
                matcher / 1e6, ngrams / 1e6, matcher / ngrams);
  }
  if (matcher > 0 && words > 0) {
    std::printf("(older single-word unordered_set baseline %.2f M words/s, ratio %.2f)\n",
                words / 1e6, matcher / words);
  }
  benchmark::Shutdown();
  return 0;
}

// The word-pattern library: compiling 1,000 word patterns and matching them
// over 10 MB of generated English-like text, against a naive matcher that
// tries every pattern at every word position.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rexo/rexo.h"

namespace {

constexpr size_t kTextBytes = 10 * 1000 * 1000;
constexpr int kPatterns = 1000;

// rexocomp reports on standard output; keep that out of the benchmark table.
class QuietStdout {
 public:
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_;
};

struct Corpus {
  std::string text;
  size_t wordCount = 0;
  std::vector<std::vector<std::string>> patterns;  // lower-case words
  std::string patternSet;                          // the same, as rexocomp reads it
};

// Common English words first, then made-up ones; drawn with Zipf weights.
std::vector<std::string> vocabulary(std::mt19937& rng) {
  std::vector<std::string> words = {
      "the",     "of",       "and",     "to",      "a",      "in",     "is",    "it",
      "you",     "that",     "he",      "was",     "for",    "on",     "are",   "with",
      "as",      "his",      "they",    "be",      "at",     "one",    "have",  "this",
      "from",    "or",       "had",     "by",      "word",   "but",    "what",  "some",
      "we",      "can",      "out",     "other",   "were",   "all",    "there", "when",
      "up",      "use",      "your",    "how",     "said",   "an",     "each",  "she",
      "which",   "do",       "their",   "time",    "if",     "will",   "way",   "about",
      "many",    "then",     "them",    "write",   "would",  "like",   "so",    "these",
      "her",     "long",     "make",    "thing",   "see",    "him",    "two",   "has",
      "look",    "more",     "day",     "could",   "go",     "come",   "did",   "number",
      "sound",   "no",       "most",    "people",  "my",     "over",   "know",  "water",
      "than",    "call",     "first",   "who",     "may",    "down",   "side",  "been",
      "now",     "find",     "company", "acquire", "market", "price",  "share", "report",
      "year",    "increase", "bank",    "deal",    "board",  "profit", "sale",  "growth",
      "product", "customer"};
  const char* syllables[] = {"ka",  "ro",  "mi",  "ten", "sul", "par", "vo", "lin", "dra", "es",
                             "qui", "mon", "bel", "tor", "na",  "gre", "fi", "sto", "ul",  "pe"};
  while (words.size() < 3000) {
    std::string w;
    const int parts = 2 + static_cast<int>(rng() % 3);
    for (int p = 0; p < parts; ++p) w += syllables[rng() % 20];
    words.push_back(w);
  }
  return words;
}

const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus out;
    std::mt19937 rng(20240601);
    const std::vector<std::string> words = vocabulary(rng);
    std::vector<double> weights;
    for (size_t r = 0; r < words.size(); ++r) weights.push_back(1.0 / static_cast<double>(r + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::vector<std::string> all;  // lower-case words of the text, in order
    out.text.reserve(kTextBytes + 200);
    while (out.text.size() < kTextBytes) {
      const int length = 8 + static_cast<int>(rng() % 18);
      for (int i = 0; i < length; ++i) {
        std::string w = words[pick(rng)];
        all.push_back(w);
        if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        out.text += w;
        out.text += (i + 1 == length) ? ". " : (rng() % 9 == 0 ? ", " : " ");
      }
    }
    out.wordCount = all.size();
    // Patterns are word sequences of the text itself, so they do occur.
    std::string clauses;
    for (int p = 0; p < kPatterns; ++p) {
      const size_t n = 2 + rng() % 5;
      const size_t at = rng() % (all.size() - n);
      out.patterns.emplace_back(all.begin() + static_cast<long>(at),
                                all.begin() + static_cast<long>(at + n));
      std::string line;
      for (const std::string& w : out.patterns.back()) line += (line.empty() ? "" : " ") + w;
      out.patternSet += line + "\n";
      clauses += (p == 0 ? "'" : "-'") + std::to_string(p + 1) + "'";
    }
    out.patternSet += clauses + "\n";
    return out;
  }();
  return c;
}

void BM_RexoCompile1000Patterns(benchmark::State& state) {
  const Corpus& c = corpus();
  for (auto _ : state) {
    RexoHandle handle;
    std::memset(static_cast<void*>(&handle), 0, sizeof handle);
    handle.flags = 2;
    int result;
    {
      QuietStdout quiet;
      result = rexocomp(&handle, c.patternSet.c_str(), nullptr);
    }
    if (result != kPatterns) state.SkipWithError("compilation failed");
    rexofree(&handle);
  }
  state.counters["patterns/s"] = benchmark::Counter(static_cast<double>(kPatterns),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RexoCompile1000Patterns)->Unit(benchmark::kMillisecond);

void BM_RexoMatchText(benchmark::State& state) {
  const Corpus& c = corpus();
  RexoHandle handle;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = 2;
  {
    QuietStdout quiet;
    if (rexocomp(&handle, c.patternSet.c_str(), nullptr) != kPatterns) {
      state.SkipWithError("compilation failed");
      return;
    }
  }
  const auto* begin = reinterpret_cast<const unsigned char*>(c.text.data());
  const unsigned char* end = begin + c.text.size();
  size_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    RexoResult result{};
    const unsigned char* at = begin;
    while (at < end && rexoexec(&handle, at, end, &result) > 0) {
      ++hits;
      at = result.words.back().end;
    }
    benchmark::DoNotOptimize(hits);
  }
  rexofree(&handle);
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.wordCount),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RexoMatchText)->Unit(benchmark::kMillisecond)->Iterations(3);

// Cuts the text into lower-case words at the same separators.
void naiveWords(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  const std::string separators(rexoblanks());
  std::string word;
  for (char ch : text) {
    if (separators.find(ch) != std::string::npos) {
      if (!word.empty()) out.push_back(word);
      word.clear();
    } else {
      word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
    }
  }
  if (!word.empty()) out.push_back(word);
}

void BM_NaiveMatchText(benchmark::State& state) {
  const Corpus& c = corpus();
  std::vector<std::string> words;
  size_t hits = 0;
  for (auto _ : state) {
    naiveWords(c.text, words);
    hits = 0;
    size_t i = 0;
    while (i < words.size()) {
      size_t advance = 1;
      for (const auto& p : c.patterns) {  // the lowest-numbered pattern wins
        if (i + p.size() > words.size()) continue;
        size_t k = 0;
        while (k < p.size() && words[i + k] == p[k]) ++k;
        if (k == p.size()) {
          ++hits;
          advance = p.size();
          break;
        }
      }
      i += advance;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.wordCount),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NaiveMatchText)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

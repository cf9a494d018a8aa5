// The word-pattern library: compiling 1,000 word patterns and matching them
// over 10 MB of generated English-like text, against a naive matcher that
// tries every pattern at every word position and against the simplest fast
// literal matcher: tokenise once, look the patterns up by their first word,
// verify. Both baselines must give the library's hits. The alternated run
// reports ratio = hash matcher / library (goal: at least 1).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "rexo/rexo.h"

namespace {

constexpr size_t kTextBytes = 10 * 1000 * 1000;
constexpr int kPatterns = 1000;

// rexocomp reports on standard output; keep that out of the benchmark table.
class QuietStdout {
 public:
  // Saves the real standard output with dup, then points descriptor 1 at /dev/null. The flush
  // comes first so that text already buffered goes to the real output and is not lost. If open
  // fails, output is left where it was. If dup fails, saved_ is -1 and the destructor leaves the
  // redirect in place.
  QuietStdout() : saved_(dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      close(null);
    }
  }
  // Flushes again before restoring, so anything rexocomp buffered while silenced is written to
  // /dev/null and does not appear later in the benchmark table.
  ~QuietStdout() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }

 private:
  // Descriptor of the original standard output, or -1 if dup failed.
  int saved_;
};

struct Corpus {
  std::string text;
  size_t wordCount = 0;
  std::vector<std::vector<std::string>> patterns;  // lower-case words
  // Each pattern is written as one line of space-separated words. A last line then lists the
  // clauses: for three patterns it reads '1'-'2'-'3'.
  std::string patternSet;                          // the same, as rexocomp reads it
};

// Common English words first, then made-up ones; drawn with Zipf weights.
std::vector<std::string> vocabulary(std::mt19937& rng) {
  // Order matters, because corpus() weights each word by its index: the earlier a word stands
  // here, the more often it is drawn.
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
  // Pads the list to 3000 words with made-up words of 2 to 4 syllables. Repeats are not removed,
  // so a repeated word simply gets drawn under two weights.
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
    // The weight is 1/(rank+1): word 0 gets 1, word 1 gets 0.5, and word 2999 gets 1/3000.
    for (size_t r = 0; r < words.size(); ++r) weights.push_back(1.0 / static_cast<double>(r + 1));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    // Holds the words before capitalisation. Both wordCount and the patterns come from it, so
    // every pattern is lower-case.
    std::vector<std::string> all;  // lower-case words of the text, in order
    const size_t textBytes = pemb_bench::sharedTextBytes(kTextBytes);
    out.text.reserve(textBytes + 200);
    while (out.text.size() < textBytes) {
      // Each sentence has 8 to 25 words; it closes with ". " and about one word gap in nine is ",
      // ". The size is checked only between sentences, so the text ends up to one sentence past
      // textBytes.
      const int length = 8 + static_cast<int>(rng() % 18);
      for (int i = 0; i < length; ++i) {
        std::string w = words[pick(rng)];
        all.push_back(w);
        // Only the copy written into the text is capitalised. Both baseline matchers lower-case
        // the text before comparing it with the patterns.
        if (i == 0) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
        out.text += w;
        out.text += (i + 1 == length) ? ". " : (rng() % 9 == 0 ? ", " : " ");
      }
    }
    out.wordCount = all.size();
    // Patterns are word sequences of the text itself, so they do occur.
    std::string clauses;
    for (int p = 0; p < kPatterns; ++p) {
      // A pattern is 2 to 6 consecutive words taken from the lower-case word list. Because that
      // list has no punctuation, a pattern can span a sentence end.
      const size_t n = 2 + rng() % 5;
      const size_t at = rng() % (all.size() - n);
      out.patterns.emplace_back(all.begin() + static_cast<long>(at),
                                all.begin() + static_cast<long>(at + n));
      std::string line;
      for (const std::string& w : out.patterns.back()) line += (line.empty() ? "" : " ") + w;
      out.patternSet += line + "\n";
      // Builds the clause line: p=0 adds '1', p=1 adds -'2', and so on up to '1000'.
      clauses += (p == 0 ? "'" : "-'") + std::to_string(p + 1) + "'";
    }
    out.patternSet += clauses + "\n";
    return out;
  }();
  return c;
}

// Each iteration compiles into a fresh zero-filled handle and frees it again, even when
// compilation fails. The inner scope restores standard output before SkipWithError can report
// anything.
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
    // Compilation counts as successful only when rexocomp returns the number of patterns it was
    // given.
    if (result != kPatterns) state.SkipWithError("compilation failed");
    rexofree(&handle);
  }
  // kIsIterationInvariantRate multiplies the 1000 by the iteration count and divides by the
  // elapsed time.
  state.counters["patterns/s"] = benchmark::Counter(static_cast<double>(kPatterns),
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RexoCompile1000Patterns)->Unit(benchmark::kMillisecond);

// Compiles the corpus's pattern set into a zero-filled handle.
bool compileCorpus(RexoHandle& handle, const Corpus& c) {
  // The QuietStdout lives until this function returns, so only rexocomp's output is hidden. The
  // caller owns the handle and must call rexofree on it.
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = 2;
  QuietStdout quiet;
  return rexocomp(&handle, c.patternSet.c_str(), nullptr) == kPatterns;
}

// The hits of the library over the text, each search starting after the
// previous hit.
size_t rexoHits(RexoHandle& handle, const std::string& text) {
  // Each search resumes at the end of the last word of the previous hit, so hits never overlap.
  // The loop stops at the first search that returns 0 or less, or when the end of the text is
  // reached.
  const auto* begin = reinterpret_cast<const unsigned char*>(text.data());
  const unsigned char* end = begin + text.size();
  size_t hits = 0;
  RexoResult result{};
  const unsigned char* at = begin;
  while (at < end && rexoexec(&handle, at, end, &result) > 0) {
    ++hits;
    at = result.words.back().end;
  }
  return hits;
}

void BM_RexoMatchText(benchmark::State& state) {
  const Corpus& c = corpus();
  RexoHandle handle;
  if (!compileCorpus(handle, c)) {
    state.SkipWithError("compilation failed");
    return;
  }
  size_t hits = 0;
  // hits keeps the count from the last iteration; that count becomes the counter.
  for (auto _ : state) benchmark::DoNotOptimize(hits = rexoHits(handle, c.text));
  rexofree(&handle);
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.wordCount),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RexoMatchText)->Unit(benchmark::kMillisecond)->Apply(pemb_bench::iterations<3>);

// Cuts the text into lower-case words at the same separators.
void naiveWords(const std::string& text, std::vector<std::string>& out) {
  // Each byte outside rexoblanks() is lower-cased and appended to the current word; each run of
  // separators closes at most one word, so no empty words appear. The vector is cleared first
  // because the caller reuses it.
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

// At each word position, tries all patterns in order. The first full match adds a hit and skips
// past its words; with no match, the position moves on by one. The cost is therefore about words ×
// patterns, which is why this benchmark is run only once.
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

// Tokenises the text once into word numbers (0 for words of no pattern),
// then tries at each word only the patterns that begin with it, lowest
// pattern first.
class HashMatcher {
 public:
  // Numbers the distinct pattern words from 1 in the order first seen, leaving 0 for words in no
  // pattern. byFirst_ gets pattern indices in ascending order, so run() tries them lowest first,
  // as the naive matcher does.
  explicit HashMatcher(const Corpus& c) : separators_(rexoblanks()) {
    for (size_t p = 0; p < c.patterns.size(); ++p) {
      std::vector<int> numbers;
      for (const std::string& w : c.patterns[p]) {
        auto it = numbers_.find(w);
        if (it == numbers_.end()) {
          keys_.push_back(w);
          // The size is read before insertion, so the first word gets 1, the second 2, and so on.
          // The key views the string just stored in keys_.
          it = numbers_.emplace(keys_.back(), static_cast<int>(numbers_.size()) + 1).first;
        }
        numbers.push_back(it->second);
      }
      byFirst_[numbers[0]].push_back(static_cast<int>(p));
      patterns_.push_back(std::move(numbers));
    }
    // Tables for all 256 byte values, so tokenising needs no string search per character.
    for (int ch = 0; ch < 256; ++ch) {
      isSeparator_[ch] = separators_.find(static_cast<char>(ch)) != std::string::npos && ch != 0;
      lower_[ch] = static_cast<char>(std::tolower(ch));
    }
  }

  size_t run(const std::string& text) {
    words_.clear();
    char word[256];
    size_t length = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
      // Position text.size() reads a blank, so a word that runs to the end of the text is closed
      // the same way as the others, given that the blank is a separator.
      const unsigned char ch = i < text.size() ? static_cast<unsigned char>(text[i]) : ' ';
      if (!isSeparator_[ch]) {
        if (length < sizeof word) word[length] = lower_[ch];
        ++length;
        continue;
      }
      if (length == 0) continue;
      auto it =
          length <= sizeof word ? numbers_.find(std::string_view(word, length)) : numbers_.end();
      words_.push_back(it == numbers_.end() ? 0 : it->second);
      length = 0;
    }
    size_t hits = 0;
    // k starts at 1 because the byFirst_ lookup has already matched the first word. On a hit, the
    // position advances past the whole pattern; otherwise it advances by one, the same rule the
    // naive matcher uses.
    for (size_t i = 0; i < words_.size();) {
      size_t advance = 1;
      auto it = words_[i] != 0 ? byFirst_.find(words_[i]) : byFirst_.end();
      if (it != byFirst_.end()) {
        for (int p : it->second) {
          const std::vector<int>& pattern = patterns_[static_cast<size_t>(p)];
          if (i + pattern.size() > words_.size()) continue;
          size_t k = 1;
          while (k < pattern.size() && words_[i + k] == pattern[k]) ++k;
          if (k == pattern.size()) {
            ++hits;
            advance = pattern.size();
            break;
          }
        }
      }
      i += advance;
    }
    return hits;
  }

 private:
  std::string separators_;
  bool isSeparator_[256];
  char lower_[256];
  // A deque is used because push_back never moves the strings already stored, so the string_view
  // keys in numbers_ stay valid.
  std::deque<std::string> keys_;  // the words numbers_ looks at
  std::unordered_map<std::string_view, int> numbers_;
  // Maps a first-word number to the indices of the patterns that begin with it, in ascending
  // order.
  std::unordered_map<int, std::vector<int>> byFirst_;
  // Each pattern's words as numbers, indexed by pattern.
  std::vector<std::vector<int>> patterns_;
  // Reused on each run: one number per word of the text, 0 for words outside every pattern.
  std::vector<int> words_;
};

void BM_HashMatchText(benchmark::State& state) {
  const Corpus& c = corpus();
  HashMatcher matcher(c);
  size_t hits = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hits = matcher.run(c.text));
  state.counters["hits"] = static_cast<double>(hits);
  state.counters["words/s"] = benchmark::Counter(static_cast<double>(c.wordCount),
                                                 benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HashMatchText)->Unit(benchmark::kMillisecond);

// ratio = hash matcher / library; the goal is at least 1.
void BM_RexoVsHashMatcher(benchmark::State& state) {
  const Corpus& c = corpus();
  RexoHandle handle;
  if (!compileCorpus(handle, c)) {
    state.SkipWithError("compilation failed");
    return;
  }
  HashMatcher matcher(c);
  // Compares the hit counts of the two matchers once before timing, so that a differing count is
  // reported as an error.
  if (rexoHits(handle, c.text) != matcher.run(c.text)) {
    state.SkipWithError("the hash matcher does not find the library's hits");
  }
  pemb_bench::alternate(
      state, [&] { benchmark::DoNotOptimize(rexoHits(handle, c.text)); },
      [&] { benchmark::DoNotOptimize(matcher.run(c.text)); });
  // Frees the handle only after the alternated runs have finished using it.
  rexofree(&handle);
}
BENCHMARK(BM_RexoVsHashMatcher)->Apply(pemb_bench::iterations<9>)->Unit(benchmark::kMillisecond);

}  // namespace

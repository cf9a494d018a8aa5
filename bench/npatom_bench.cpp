// Reading a feed result of 10,000 entries with NPAtom::parseFromString,
// against a bare xerces-c SAX2 parse of the same bytes with the same reader
// settings and a handler that only counts the entry elements. Reports MB/s
// of input, the alternated medians and their ratio (goal: at least 0.5), the
// read at 1k, 10k and 100k entries (the cost must grow linearly), and the
// same ratio for a 1 MB title nested in itself 1 and 997 deep (the cost must
// not grow with the depth).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "src/NewsPullNode/NPAtom/SaxText.h"

namespace {

const int kEntries = 10000;

// A result as the feed reader writes it: per entry a title, an author, a
// contributor, two dates, a summary and an escaped HTML content, some of it
// beyond ASCII; every 50th entry a warning.
const std::string& resultText(int entries = kEntries) {
  static std::map<int, std::string> texts;
  std::string& text = texts[entries];
  if (!text.empty()) return text;
  text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\">\n";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    text += "<entry>\n<title>Harbour news item " + n + ": caf\xC3\xA9 re-opens</title>\n";
    text +=
        "<author><name>Reporter " + n + "</name><email>r" + n + "@example.org</email></author>\n";
    text += "<contributor><name>Desk</name></contributor>\n";
    text += "<published>2026-12-01T08:30:00.250+01:00</published>\n";
    text += "<updated>2026-12-02T09:00:00Z</updated>\n";
    text += "<link rel=\"alternate\" href=\"http://example.org/items/" + n + "\"/>\n";
    text +=
        "<summary>The ferry leaves at 05:40 from Monday &amp; the tide tables change.</summary>\n";
    text += "<content type=\"html\">&lt;p&gt;Item " + n +
            " tells of the harbour, the ferry and the caf\xC3\xA9 by the pier, open daily "
            "from 7 until late.&lt;/p&gt;</content>\n";
    if (i % 50 == 0) {
      text += "<problem_type>2</problem_type>\n<problem_msg>Channel1: entry " + n +
              " has no identifier</problem_msg>\n";
    } else {
      text += "<problem_type>0</problem_type>\n";
    }
    text += "</entry>\n";
  }
  text += "</feed>\n";
  return text;
}

void readOnce(const std::string& text, std::size_t expected) {
  PEMB::NPAtom atom;
  atom.parseFromString(text);
  if (atom.m_entries.size() != expected) std::abort();
  benchmark::DoNotOptimize(atom.m_entries.data());
}

class EntryCounter : public xercesc::DefaultHandler {
 public:
  void startElement(const XMLCh* const, const XMLCh* const localName, const XMLCh* const,
                    const xercesc::Attributes&) override {
    if (PEMB::SameSaxName(localName, "entry")) ++count;
  }
  std::size_t count = 0;
};

void bareParse(const std::string& text, std::size_t expected) {
  EntryCounter handler;
  const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                          text.size(), "XSECMem", false);
  PEMB::ParseWithSaxReader(handler, source, "npatom_bench");
  if (handler.count != expected) std::abort();
}

void BM_ParseResult(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  const std::string& text = resultText(entries);
  for (auto _ : state) readOnce(text, static_cast<std::size_t>(entries));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["ns_per_entry"] = benchmark::Counter(
      static_cast<double>(entries),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseResult)
    ->Apply(pemb_bench::sizes<1000, kEntries, 100000>)
    ->Unit(benchmark::kMillisecond);

void BM_BareSaxParse(benchmark::State& state) {
  const std::string& text = resultText();
  PEMB::NPAtom platform;  // keeps xerces-c initialised
  for (auto _ : state) bareParse(text, kEntries);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareSaxParse)->Unit(benchmark::kMillisecond);

// ratio = bare parse / NPAtom; the goal is at least 0.5.
void BM_ParserVsBareSax(benchmark::State& state) {
  const std::string& text = resultText();
  PEMB::NPAtom platform;
  pemb_bench::alternate(
      state, [&] { readOnce(text, kEntries); }, [&] { bareParse(text, kEntries); });
}
BENCHMARK(BM_ParserVsBareSax)->Apply(pemb_bench::iterations<30>)->Unit(benchmark::kMillisecond);

// One entry whose title holds 1 MB beyond ASCII, the title nested `depth`
// deep in itself (997 is as deep as a result may go).
const std::string& nestedTitle(int depth) {
  static std::map<int, std::string> texts;
  std::string& text = texts[depth];
  if (!text.empty()) return text;
  std::string title;
  for (int i = 0; i < (1 << 19); ++i) title += "\xC3\xA9";
  text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed><entry>";
  for (int i = 0; i < depth; ++i) text += "<title>";
  text += title;
  for (int i = 0; i < depth; ++i) text += "</title>";
  text += "</entry></feed>\n";
  return text;
}

// A field nested in itself costs its text once: the ratio (bare parse /
// NPAtom) at 997 levels must stay as at 1 (it was about 0.015 at 997 when
// each end tag wrote the whole text out again).
void BM_NestedFieldVsBareSax(benchmark::State& state) {
  const std::string& text = nestedTitle(static_cast<int>(state.range(0)));
  PEMB::NPAtom platform;
  pemb_bench::alternate(
      state, [&] { readOnce(text, 1); }, [&] { bareParse(text, 1); });
}
// Both depths in the smoke run too: only the deeper one nests.
BENCHMARK(BM_NestedFieldVsBareSax)
    ->Arg(1)
    ->Arg(997)
    ->Apply(pemb_bench::iterations<10>)
    ->Unit(benchmark::kMillisecond);

}  // namespace

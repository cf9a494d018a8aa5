// Document intake on the scoring road against ICU's conversion alone, timed
// in turns (alternated.h) on the same records.
//
// Intake, per record, as the indexing step drives it: the corpus is
// emptied, the record given as a UTF-8 text, a cleaning indexing pass set up
// from the resource and its one document taken (chunker, cleanser with the
// UTF-8 conversion, controller). Baseline: ICU's UTF-8 to windows-1252
// conversion of the same record, the one step of that road that a plain
// program would keep. "ratio" is the baseline's time over the intake's (the
// intake's share of the baseline's rate); the goal is 0.1 or more.
//
// Workloads: the retail example's comments (short, ASCII); 1 KB news-like
// records made from a word list (fixed seed), each with a few accented
// words; and the earlier 1 KB record of accents, mark-up and references.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "bench/alternated.h"
#include "common/ICUEncodingConv.h"
#include "platform/wyframework/Csv.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

const size_t kRecordBytes = 1024;

std::vector<std::string> RetailComments() {
  std::vector<PZWY_940::FieldInfo> fields;
  std::vector<std::vector<wyframework::Cell>> rows;
  std::string error;
  if (!wyframework::ParseCsv(
          pemb_test::ReadWholeFile(pemb_test::SourcePath("examples/retail/records.csv")), fields,
          rows, error) ||
      rows.empty()) {
    std::fprintf(stderr, "document_processor_bench: no retail records: %s\n", error.c_str());
    std::abort();
  }
  size_t column = 0;
  while (column < fields.size() && fields[column].name != "comment") ++column;
  std::vector<std::string> out;
  for (const auto& row : rows) out.push_back(row.at(column).text);
  return out;
}

// Sentences of common words with, now and then, a name written with an
// accent (UTF-8), capitalised and punctuated.
std::vector<std::string> NewsRecords() {
  static const char* const kWords[] = {
      "the",   "of",       "and",     "to",        "in",       "said",     "for",     "on",
      "that",  "is",       "with",    "was",       "at",       "by",       "it",      "from",
      "its",   "year",     "would",   "new",       "market",   "company",  "shares",  "percent",
      "trade", "analysts", "billion", "officials", "expected", "sources",  "quarter", "group",
      "oil",   "prices",   "dollar",  "central",   "bank",     "interest", "rates",   "exports"};
  static const char* const kAccented[] = {"Z\xC3\xBCrich", "caf\xC3\xA9", "S\xC3\xA3o Paulo",
                                          "Cr\xC3\xA9"
                                          "dit",
                                          "Soci\xC3\xA9t\xC3\xA9"};
  std::mt19937 random(45);
  std::uniform_int_distribution<int> word(0, sizeof kWords / sizeof kWords[0] - 1),
      accented(0, sizeof kAccented / sizeof kAccented[0] - 1), length(8, 16), chance(0, 19);
  std::vector<std::string> out;
  for (int r = 0; r < 16; ++r) {
    std::string text;
    while (text.size() < kRecordBytes - 24) {
      const int words = length(random);
      for (int i = 0; i < words; ++i) {
        std::string next = chance(random) == 0 ? kAccented[accented(random)] : kWords[word(random)];
        if (i == 0 && next[0] >= 'a' && next[0] <= 'z') next[0] = static_cast<char>(next[0] - 32);
        text += next;
        text += i + 1 == words ? ". " : chance(random) == 1 ? ", " : " ";
      }
    }
    text += "Reported by Fran\xC3\xA7ois.";
    out.push_back(text);
  }
  return out;
}

// Accents, mark-up, references and a euro sign, repeated to 1 KB.
std::vector<std::string> MarkedUpRecords() {
  const std::string piece =
      "Caf\xC3\xA9 cr\xC3\xA8me &eacute; <b>br\xC3\xBBl\xC3\xA9</b> served at 12.50 "
      "\xE2\x82\xAC; the guest said: \"excellent\".\n";
  std::string text;
  while (text.size() + piece.size() <= kRecordBytes) text += piece;
  text.append(kRecordBytes - text.size(), ' ');
  return std::vector<std::string>(8, text);
}

void Intake(benchmark::State& state, const std::vector<std::string>& records) {
  pemb_test::QuietCallback callback;
  pemb_test::FakeResource resource;
  // The settings the scoring road gives its records.
  resource.textEncoding = PEMB::ENCODING_UTF_8;
  resource.textualUnity = PEMB::DVM_TEXTUAL_UNITY_DOCUMENT;
  resource.minCharsPerExtract = 1;
  PEMB::DocumentProcessorImp processor;
  processor.init(&callback, false);
  PEMB::DocumentProcessorItemUser item;
  PEMB::ICUEncodingConv converter;
  size_t kept = 0;
  pemb_bench::alternate(
      state,
      [&] {
        for (const std::string& record : records) {
          processor.cleanDocuments();
          processor.addCorpusString(record.c_str(), true, false);
          std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
              processor.getDocuments(&resource, 2, true, PEMB::LANG_ALL));
          while (it->hasMore()) it->next(item);
          const char* text = item.getText();
          kept += text != nullptr ? std::char_traits<char>::length(text) : 0;
        }
      },
      [&] {
        for (const std::string& record : records) {
          std::unique_ptr<char[]> out(
              converter.utf8ToWindows1252(record.data(), static_cast<int>(record.size())));
          benchmark::DoNotOptimize(out.get());
        }
      });
  if (kept == 0) state.SkipWithError("the intake kept no text");
  const auto perSecond = [&](double ms) {
    return ms > 0 ? static_cast<double>(records.size()) * 1000.0 / ms : 0;
  };
  state.counters["intake_records_per_s"] = perSecond(state.counters["measured_ms"]);
  state.counters["icu_records_per_s"] = perSecond(state.counters["baseline_ms"]);
}

void BM_IntakeRetailRecords(benchmark::State& state) {
  static const std::vector<std::string> records = RetailComments();
  Intake(state, records);
}
BENCHMARK(BM_IntakeRetailRecords)->Unit(benchmark::kMillisecond);

void BM_IntakeNewsRecords1KB(benchmark::State& state) {
  static const std::vector<std::string> records = NewsRecords();
  Intake(state, records);
}
BENCHMARK(BM_IntakeNewsRecords1KB)->Unit(benchmark::kMillisecond);

void BM_IntakeMarkedUpRecords1KB(benchmark::State& state) {
  static const std::vector<std::string> records = MarkedUpRecords();
  Intake(state, records);
}
BENCHMARK(BM_IntakeMarkedUpRecords1KB)->Unit(benchmark::kMillisecond);

// Prints each benchmark's two rates and their ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto ratio = run.counters.find("ratio");
      if (ratio == run.counters.end()) continue;
      lines_ += run.benchmark_name() + ": intake " +
                std::to_string(static_cast<long>(run.counters.at("intake_records_per_s"))) +
                " records/s, ICU alone " +
                std::to_string(static_cast<long>(run.counters.at("icu_records_per_s"))) +
                " records/s, ratio " + std::to_string(ratio->second.value) + " (goal >= 0.1)\n";
    }
  }
  const std::string& lines() const { return lines_; }

 private:
  std::string lines_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::fputs(reporter.lines().c_str(), stdout);
  benchmark::Shutdown();
  return 0;
}

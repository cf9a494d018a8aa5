// DocumentProcessorImp on the scoring road, per 1 KB UTF-8 record: the corpus is
// emptied, the record given as a text, a cleaning indexing pass started and
// its one document taken (chunker, cleanser with the UTF-8 conversion,
// controller). Baseline: ICU's UTF-8 to windows-1252 conversion of the same
// record, the one step of that road no intake can skip. Goal: the intake
// keeps at least a tenth of the baseline's records per second; the ratio is
// printed after the two figures.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "common/ICUEncodingConv.h"
#include "common/ICallback.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"

namespace {

const size_t kRecordBytes = 1024;

const std::string& record() {
  static const std::string text = [] {
    const std::string piece =
        "Caf\xC3\xA9 cr\xC3\xA8me &eacute; <b>br\xC3\xBBl\xC3\xA9</b> served at 12.50 "
        "\xE2\x82\xAC; the guest said: \"excellent\".\n";
    std::string out;
    while (out.size() + piece.size() <= kRecordBytes) out += piece;
    out.append(kRecordBytes - out.size(), ' ');
    return out;
  }();
  return text;
}

using pemb_test::QuietCallback;

void BM_IntakeRecord(benchmark::State& state) {
  QuietCallback callback;
  pemb_test::FakeResource resource;
  resource.textEncoding = PEMB::ENCODING_UTF_8;
  PEMB::DocumentProcessorImp processor;
  processor.init(&callback, false);
  PEMB::DocumentProcessorItemUser item;
  for (auto _ : state) {
    processor.cleanDocuments();
    processor.addCorpusString(record().c_str(), true, false);
    std::unique_ptr<PEMB::IDocumentProcessorItemIterator> it(
        processor.getDocuments(&resource, 2, true, PEMB::LANG_ALL));
    while (it->hasMore()) it->next(item);
    benchmark::DoNotOptimize(item.getText());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IntakeRecord);

void BM_IcuUtf8ToWindows1252(benchmark::State& state) {
  PEMB::ICUEncodingConv converter;
  for (auto _ : state) {
    std::unique_ptr<char[]> out(
        converter.utf8ToWindows1252(record().data(), static_cast<int>(record().size())));
    benchmark::DoNotOptimize(out.get());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_IcuUtf8ToWindows1252);

// Keeps records per second of each benchmark for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto found = run.counters.find("items_per_second");
      if (found != run.counters.end()) rates[run.benchmark_name()] = found->second.value;
    }
  }
  std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double intake = reporter.rates["BM_IntakeRecord"];
  const double baseline = reporter.rates["BM_IcuUtf8ToWindows1252"];
  if (intake > 0 && baseline > 0) {
    std::printf("intake %.0f records/s, ICU baseline %.0f records/s, ratio %.3f (goal >= 0.1)\n",
                intake, baseline, intake / baseline);
  }
  benchmark::Shutdown();
  return 0;
}

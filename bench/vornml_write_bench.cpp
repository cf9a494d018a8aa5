// Writing a text model of 100,000 terms (lead and follow groups per type,
// with types and categories) to text, against the same finished text in the
// document's encoding turned into UTF-8 by one xerces-c XMLFormatter call
// (the least any writer through xerces-c does). Reports MB/s of UTF-8 output,
// the alternated medians and their ratio, and the write at 10k, 100k and 1M
// terms (the cost must grow linearly).
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/framework/XMLFormatter.hpp>
#include <xercesc/util/TransService.hpp>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "bench/text_model_generator.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;
using pemb_bench::buildModel;

// The finished text in the document's encoding, through one formatter call.
class FormatterBaseline {
 public:
  explicit FormatterBaseline(const std::string& utf8, const std::string& encoding)
      : encoding_(encoding) {
    xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(utf8.data()), utf8.size(),
                                   "UTF-8");
    xercesc::TranscodeToStr narrow(wide.str(), wide.length(), encoding.c_str());
    text_.assign(reinterpret_cast<const char*>(narrow.str()), narrow.length());
  }

  // Returns the UTF-8 bytes written.
  std::size_t run(std::string* copy = nullptr) const {
    xercesc::TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(text_.data()), text_.size(),
                                   encoding_.c_str());
    xercesc::MemBufFormatTarget target(text_.size() + text_.size() / 8);
    xercesc::XMLFormatter formatter("UTF-8", "1.0", &target, xercesc::XMLFormatter::NoEscapes,
                                    xercesc::XMLFormatter::UnRep_Fail);
    formatter.formatBuf(wide.str(), wide.length(), xercesc::XMLFormatter::NoEscapes);
    if (copy != nullptr) {
      copy->assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    }
    return target.getLen();
  }

 private:
  std::string encoding_;
  std::string text_;
};

void BM_WriteTextModel(benchmark::State& state) {
  VORNML doc;
  buildModel(doc, static_cast<int>(state.range(0)));
  std::string text;
  for (auto _ : state) {
    doc.writeToString(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(text.size());
  state.counters["ns_per_term"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WriteTextModel)
    ->Apply(pemb_bench::sizes<10000, pemb_bench::kTerms, 1000000>)
    ->Unit(benchmark::kMillisecond);

// The model and its written text.
std::string writtenModel(VORNML& doc) {
  buildModel(doc);
  std::string written;
  doc.writeToString(written);
  return written;
}

void BM_FormatterBaseline(benchmark::State& state) {
  VORNML doc;
  const std::string written = writtenModel(doc);
  const FormatterBaseline baseline(written, doc.encoding);
  std::string formatted;
  baseline.run(&formatted);
  if (formatted != written) state.SkipWithError("the baseline does not give the writer's text");
  for (auto _ : state) benchmark::DoNotOptimize(baseline.run());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(written.size()));
}
BENCHMARK(BM_FormatterBaseline)->Unit(benchmark::kMillisecond);

// ratio = formatter / writer; the goal is at least 0.7.
void BM_WriterVsFormatter(benchmark::State& state) {
  VORNML doc;
  std::string written = writtenModel(doc);
  const FormatterBaseline baseline(written, doc.encoding);
  pemb_bench::alternate(
      state,
      [&] {
        doc.writeToString(written);
        benchmark::DoNotOptimize(written.data());
      },
      [&] { benchmark::DoNotOptimize(baseline.run()); });
}
BENCHMARK(BM_WriterVsFormatter)->Apply(pemb_bench::iterations<21>)->Unit(benchmark::kMillisecond);

}  // namespace

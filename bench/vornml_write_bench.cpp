// Writing a text model of 100,000 terms (lead and follow groups per type,
// with types and categories) to text; reports MB/s of UTF-8 output.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <string>

#include "bench/text_model_generator.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;
using pemb_bench::buildModel;

void BM_WriteTextModel(benchmark::State& state) {
  VORNML doc;
  buildModel(doc);
  std::string text;
  for (auto _ : state) {
    doc.writeToString(text);
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["output_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_WriteTextModel)->Unit(benchmark::kMillisecond);

}  // namespace

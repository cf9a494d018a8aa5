// Reading a text model of 100,000 terms (the model of the writer's
// benchmark), against a bare xerces-c SAX2 parse of the same bytes with an
// empty handler and the reader's parser settings. Reports MB/s of UTF-8
// input, the alternated medians and their ratio (goal: at least 0.85), the
// heap the read document keeps (per term and over the file's size; goal: at
// most 1.5 times the file) and the read at 10k, 100k and 1M terms (the cost
// must grow linearly).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <boost/make_shared.hpp>
#include <map>
#include <memory>
#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "bench/text_model_generator.h"
#include "vornml/src/SaxHandler.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;
using pemb_bench::buildModel;

const std::string& modelText(int terms = pemb_bench::kTerms) {
  static std::map<int, std::string> texts;
  std::string& text = texts[terms];
  if (text.empty()) {
    VORNML doc;
    buildModel(doc, terms);
    doc.writeToString(text);
  }
  return text;
}

void readOnce(const std::string& text) {
  VORNML doc;
  doc.parseFromString(text, 238);
  benchmark::DoNotOptimize(doc.textModel.get());
}

void bareParse(const std::string& text) {
  xercesc::DefaultHandler handler;
  std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
  xercesc::SecurityManager security;
  SaxHandler::configureReader(*reader, security);
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                          text.size(), "XSECMem", false);
  reader->parse(source);
}

void BM_ReadTextModel(benchmark::State& state) {
  const int terms = static_cast<int>(state.range(0));
  const std::string& text = modelText(terms);
  for (auto _ : state) readOnce(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["input_bytes"] = static_cast<double>(text.size());
  state.counters["ns_per_term"] =
      benchmark::Counter(static_cast<double>(terms), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReadTextModel)
    ->Apply(pemb_bench::sizes<10000, pemb_bench::kTerms, 1000000>)
    ->Unit(benchmark::kMillisecond);

void BM_BareSaxParse(benchmark::State& state) {
  const std::string& text = modelText();
  VORNML platform;  // keeps xerces-c initialised
  for (auto _ : state) bareParse(text);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareSaxParse)->Unit(benchmark::kMillisecond);

// ratio = bare parse / reader; the goal is at least 0.85.
void BM_ReaderVsBareSax(benchmark::State& state) {
  const std::string& text = modelText();
  VORNML platform;
  pemb_bench::alternate(
      state, [&] { readOnce(text); }, [&] { bareParse(text); });
}
BENCHMARK(BM_ReaderVsBareSax)->Apply(pemb_bench::iterations<15>)->Unit(benchmark::kMillisecond);

// The heap a read document holds, against the size of its text.
void BM_KeptAfterRead(benchmark::State& state) {
  const int terms = static_cast<int>(state.range(0));
  const std::string& text = modelText(terms);
  VORNML platform;
  double kept = 0;
  for (auto _ : state) {
    const std::size_t before = mallinfo2().uordblks;
    VORNML doc;
    doc.parseFromString(text, 238);
    kept = static_cast<double>(mallinfo2().uordblks - before);
  }
  state.counters["kept_bytes_per_term"] = kept / terms;
  state.counters["kept_over_file"] = kept / static_cast<double>(text.size());
}
BENCHMARK(BM_KeptAfterRead)
    ->Apply(pemb_bench::sizes<10000, pemb_bench::kTerms, 1000000>)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

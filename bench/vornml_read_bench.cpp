// Reading a text model of 100,000 terms (the model of the writer's
// benchmark), against a bare xerces-c SAX2 parse of the same bytes with an
// empty handler and the reader's parser settings. Both report MB/s of UTF-8
// input; the reader should keep at least half the bare parser's rate.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "bench/text_model_generator.h"
#include "vornml/src/SaxHandler.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using namespace PEMB;
using pemb_bench::buildModel;

const std::string& modelText() {
  static const std::string text = [] {
    VORNML doc;
    buildModel(doc);
    std::string written;
    doc.writeToString(written);
    return written;
  }();
  return text;
}

void BM_ReadTextModel(benchmark::State& state) {
  const std::string& text = modelText();
  for (auto _ : state) {
    VORNML doc;
    doc.parseFromString(text, 238);
    benchmark::DoNotOptimize(doc.textModel.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.counters["input_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadTextModel)->Unit(benchmark::kMillisecond);

void BM_BareSaxParse(benchmark::State& state) {
  const std::string& text = modelText();
  VORNML platform;  // keeps xerces-c initialised
  xercesc::DefaultHandler handler;
  for (auto _ : state) {
    std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
    xercesc::SecurityManager security;
    SaxHandler::configureReader(*reader, security);
    reader->setContentHandler(&handler);
    reader->setErrorHandler(&handler);
    const xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()),
                                            text.size(), "XSECMem", false);
    reader->parse(source);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_BareSaxParse)->Unit(benchmark::kMillisecond);

}  // namespace

// Throughput of the conversions the engine runs per document and per message.
// The message rows run with ZEFO pointing at a scratch installation that holds
// a default-encoding file, as an installed engine runs; the ...ReadingTheFile
// row does the work each message did before the internal encoding was kept
// (read the file, open the three converters, convert) for comparison.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/scratch_installation.h"
#include "common/CMessage.h"
#include "common/ICUEncodingConv.h"

namespace {

std::string LatinText(size_t size) {
  std::string text;
  while (text.size() < size)
    text +=
        "Caf\xE9 cr\xE8me br\xFBl\xE9"
        "e, \x80 12; ";
  text.resize(size);
  return text;
}

void BM_InternalToUtf8(benchmark::State& state) {
  PEMB::ICUEncodingConv conv;
  const std::string text = LatinText(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::unique_ptr<char[]> out(
        conv.convertToUTF8("windows-1252", text.data(), static_cast<int>(text.size()), 4));
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_InternalToUtf8)->Arg(64)->Arg(64 << 10);

void BM_Utf8ToInternal(benchmark::State& state) {
  PEMB::ICUEncodingConv conv;
  const std::string latin = LatinText(static_cast<size_t>(state.range(0)));
  std::unique_ptr<char[]> utf8(
      conv.convertToUTF8("windows-1252", latin.data(), static_cast<int>(latin.size()), 4));
  const std::string text(utf8.get());
  for (auto _ : state) {
    std::unique_ptr<char[]> out(conv.utf8ToWindows1252(text.data(), static_cast<int>(text.size())));
    benchmark::DoNotOptimize(out.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Utf8ToInternal)->Arg(64 << 10);

bool Installed() { return !pemb_bench::ScratchInstallationDir().empty(); }

// What a warning costs its sender.
void BM_MessageConstruction(benchmark::State& state) {
  if (!Installed()) state.SkipWithError("no scratch installation");
  for (auto _ : state) {
    PEMB::CMessage message(1179, PEMB::CMessage::MSG_WARNING, "Native file loaded", "windows-1252");
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_MessageConstruction);

// The same message as it was built before: a converter object for each one,
// which reads the file and opens three converters.
void BM_MessageConstructionReadingTheFile(benchmark::State& state) {
  if (!Installed()) state.SkipWithError("no scratch installation");
  const std::string text = "Native file loaded";
  for (auto _ : state) {
    PEMB::ICUEncodingConv conv;
    std::unique_ptr<char[]> out(
        conv.convertToUTF8("windows-1252", text.data(), static_cast<int>(text.size()), 4));
    std::string message(out.get());
    benchmark::DoNotOptimize(message);
  }
}
BENCHMARK(BM_MessageConstructionReadingTheFile);

}  // namespace

// The feed reader's block parser on a reader's output of 2 MB and 20 MB (a
// few status blocks and one result of feed entries), fed in reads of 512
// bytes as the pipe gives them, against appending the same reads to one
// string. Reports the alternated medians and their ratio (goal: at least
// 0.25 at both sizes, so the parser stays linear).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/alternated.h"
#include "src/NewsPullNode/ShellChildProcess.h"

namespace {

class Quiet : public ProcessCallback {
 public:
  void reportMessage(const PEMB::CMessage&) override {}
  bool isCancelRequested() override { return false; }
};

std::string ReaderOutput(size_t bytes) {
  std::string out = "BeginStatusMessage\nReading channel 1 of 2\nEndStatusMessage\n";
  out += "BeginStatusMessage\nReading channel 2 of 2\nEndStatusMessage\n";
  out += "BeginResultMessage<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BlogResult>\n";
  for (int i = 0; out.size() < bytes; ++i) {
    out += "<Entry><Title>Election results: Berlin and Edinburgh report " + std::to_string(i) +
           "</Title><URL>http://example.org/news/" + std::to_string(i) +
           "</URL><Date>1765152000000</Date><Content>Both cities Expect the final "
           "Ballots by Evening; Electors queued Early.</Content></Entry>\n";
  }
  out += "</BlogResult>\nEndResultMessage\n";
  return out;
}

std::vector<std::string> Reads(const std::string& output) {
  std::vector<std::string> reads;
  for (size_t at = 0; at < output.size(); at += 512) reads.push_back(output.substr(at, 512));
  return reads;
}

std::string ParseAll(const std::vector<std::string>& reads) {
  Quiet callback;
  CShellChildProcess process(callback);
  for (const std::string& read : reads) {
    process.ParseReadPipe(read, static_cast<long>(read.size()));
  }
  return callback.keptResult();
}

std::string AppendAll(const std::vector<std::string>& reads) {
  std::string all;
  for (const std::string& read : reads) all.append(read);
  return all;
}

void BM_ParseVsAppend(benchmark::State& state) {
  const std::string output = ReaderOutput(static_cast<size_t>(state.range(0)) << 20);
  const std::vector<std::string> reads = Reads(output);
  // Both see the same result text.
  const std::string appended = AppendAll(reads);
  const size_t begin = appended.find("BeginResultMessage") + 18;
  const size_t end = appended.find("EndResultMessage");
  if (ParseAll(reads) != appended.substr(begin, end - begin)) {
    state.SkipWithError("the parser and the baseline disagree");
    return;
  }
  pemb_bench::alternate(
      state, [&] { benchmark::DoNotOptimize(ParseAll(reads)); },
      [&] { benchmark::DoNotOptimize(AppendAll(reads)); });
  state.counters["MB"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_ParseVsAppend)->Arg(2)->Arg(20)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

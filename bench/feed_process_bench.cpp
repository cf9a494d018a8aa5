// The feed reader's process, two measures.
//
// BM_ParseVsAppend: the block parser on a reader's output of 2 MB and 20 MB
// (a few status blocks and one result of feed entries), fed in reads of 512
// bytes as the pipe gives them, against appending the same reads to one
// string. Reports the alternated medians and their ratio (goal: at least
// 0.25 at both sizes, so the parser stays linear).
//
// BM_FetchPeakMemory: a whole fetch through the service from a scripted
// reader (a shell script standing in for java) that writes one result block
// of 19 MB and of 36 MB, against reading the same reader's output into one
// string and cutting the block out of it in place. Reports each one's peak
// resident memory above what the process held before, per byte of the block
// (goal: at most 1.5 for the fetch at every size; a string grown by copies
// holds its old and new text during the last copy, so its figure lies
// between 1 and 2 by where its doublings fall, which the pipe's read sizes
// move).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "src/NewsPullNode/NPServiceAPIJar.h"
#include "src/NewsPullNode/ShellChildProcess.h"
#include "testsupport/TempDir.h"

extern char** environ;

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
BENCHMARK(BM_ParseVsAppend)
    ->Apply(pemb_bench::sizes<2, 20>)
    ->Apply(pemb_bench::iterations<15>)
    ->Unit(benchmark::kMillisecond);

// Resident bytes of this process.
double Resident(int statm) {
  char text[128] = {};
  if (::pread(statm, text, sizeof text - 1, 0) <= 0) return 0;
  long size = 0;
  long resident = 0;
  std::sscanf(text, "%ld %ld", &size, &resident);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

// Runs `job` and gives the peak resident memory it added, in bytes, as a
// thread sampling every 0.2 ms saw it (the kernel's own peak is taken only
// at some unmappings, and misses a copy's brief peak).
template <typename Job>
double PeakAbove(Job job) {
  // Free memory the heap still holds would hide what the job takes.
  ::malloc_trim(0);
  const int statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  const double before = Resident(statm);
  std::atomic<bool> done{false};
  double peak = before;
  std::thread sampler([&] {
    while (!done.load()) {
      peak = std::max(peak, Resident(statm));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  job();
  done = true;
  sampler.join();
  ::close(statm);
  return peak - before;
}

// The scripted reader's output, read to its end in reads of 512 bytes; the
// result block cut out of it in place.
std::string ReadAndCut(const std::string& reader, const std::string& moduleDir) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  std::string program = reader;
  std::string dir = moduleDir;
  char* argv[] = {&program[0], &dir[0], nullptr};
  pid_t child = -1;
  const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string all;
  char buffer[512];
  for (ssize_t n; started && (n = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    all.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  if (started) ::waitpid(child, nullptr, 0);
  const size_t end = all.find("EndResultMessage");
  const size_t begin = all.find("BeginResultMessage");
  if (begin == std::string::npos || end == std::string::npos) return "";
  all.erase(end);
  all.erase(0, begin + 18);
  return all;
}

void BM_FetchPeakMemory(benchmark::State& state) {
  const size_t block = static_cast<size_t>(state.range(0)) << 20;
  pemb_test::TempDir root;
  const std::string moduleDir = root.path() + "/a/b/c";
  const std::string reader = root.path() + "/jre/bin/java";
  std::filesystem::create_directories(moduleDir);
  std::filesystem::create_directories(root.path() + "/jre/bin");
  // One entry per line, repeated to the size of the block.
  std::ofstream(reader) << "#!/bin/sh\n"
                           "cat >/dev/null\n"
                           "printf 'BeginStatusMessage\\nfetching\\nEndStatusMessage\\n'\n"
                           "printf 'BeginResultMessage<feed>'\n"
                           "yes '<entry><title>Berlin and Edinburgh report</title></entry>' | "
                           "head -c "
                        << block - 13
                        << "\n"
                           "printf '</feed>EndResultMessage\\n'\n";
  std::filesystem::permissions(reader, std::filesystem::perms::owner_all);

  // Large buffers each in a mapping of their own, so that freeing one gives
  // its memory back at once rather than to the heap.
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  Quiet callback;
  PEMB::NPServiceAPIJar service;
  service.setCallBack(callback);
  double fetchPeak = 0;
  double baselinePeak = 0;
  bool same = true;
  pemb_bench::alternate(
      state,
      [&] {
        fetchPeak = PeakAbove([&] {
          std::string result;
          service.getBlogData("s", "<request/>", moduleDir, result);
          same = same && result.size() == block;
        });
      },
      [&] {
        baselinePeak = PeakAbove([&] {
          const std::string result = ReadAndCut(reader, moduleDir);
          same = same && result.size() == block;
        });
      });
  if (!same) {
    state.SkipWithError("the fetch or the baseline did not give the whole block");
    return;
  }
  state.counters["block_MB"] = static_cast<double>(state.range(0));
  state.counters["fetch_peak_per_byte"] = fetchPeak / static_cast<double>(block);
  state.counters["baseline_peak_per_byte"] = baselinePeak / static_cast<double>(block);
}
BENCHMARK(BM_FetchPeakMemory)
    ->Apply(pemb_bench::sizes<19, 36>)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

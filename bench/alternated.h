// Two workloads timed in turns within one benchmark, so both see the same
// machine load: each iteration runs the measured code, then its baseline.
// Reports the medians of both (ms) and the ratio baseline / measured (above 1
// the measured code is faster).
#ifndef PEMB_BENCH_ALTERNATED_H_
#define PEMB_BENCH_ALTERNATED_H_

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace pemb_bench {

template <typename Measured, typename Baseline>
void alternate(benchmark::State& state, Measured measured, Baseline baseline) {
  using Clock = std::chrono::steady_clock;
  std::vector<double> a, b;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    measured();
    const auto t1 = Clock::now();
    baseline();
    const auto t2 = Clock::now();
    a.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    b.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  const auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
  };
  if (a.empty()) return;
  const double ma = median(a);
  const double mb = median(b);
  state.counters["measured_ms"] = ma;
  state.counters["baseline_ms"] = mb;
  state.counters["ratio"] = mb / ma;
}

}  // namespace pemb_bench

#endif  // PEMB_BENCH_ALTERNATED_H_

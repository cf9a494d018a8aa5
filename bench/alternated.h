// Two workloads timed in turns within one benchmark, so both see the same
// machine load: each iteration runs the measured code, then its baseline.
// Reports the medians of both (ms of the thread's CPU time, which a busy
// machine disturbs less than the wall clock) and the ratio baseline /
// measured (above 1 the measured code is faster).
#ifndef PEMB_BENCH_ALTERNATED_H_
#define PEMB_BENCH_ALTERNATED_H_

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <vector>

namespace pemb_bench {

inline double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

template <typename Measured, typename Baseline>
void alternate(benchmark::State& state, Measured measured, Baseline baseline) {
  std::vector<double> a, b;
  for (auto _ : state) {
    const double t0 = threadCpuMs();
    measured();
    const double t1 = threadCpuMs();
    baseline();
    const double t2 = threadCpuMs();
    a.push_back(t1 - t0);
    b.push_back(t2 - t1);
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

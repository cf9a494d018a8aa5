// A benchmark's minimum run time, for steady figures when run by hand. The
// CTest smoke run (PEMB_BENCH_SMOKE set) leaves it out: one iteration shows
// that the benchmark runs and agrees with its baseline.
#ifndef PEMB_BENCH_MIN_TIME_H_
#define PEMB_BENCH_MIN_TIME_H_

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace pemb_bench {

// Use as ->Apply(pemb_bench::minTime<2>).
template <int Seconds>
void minTime(benchmark::internal::Benchmark* b) {
  if (std::getenv("PEMB_BENCH_SMOKE") == nullptr) b->MinTime(Seconds);
}

}  // namespace pemb_bench

#endif  // PEMB_BENCH_MIN_TIME_H_

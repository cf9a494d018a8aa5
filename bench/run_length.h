// How long a benchmark runs. Run by hand, each benchmark registers its
// minimum run time, fixed iteration count and every size, for steady
// figures. The CTest smoke run (PEMB_BENCH_SMOKE set) only shows that each
// benchmark function runs and that its baseline agrees with the code it
// measures (those checks stay in every run): no minimum time, one
// iteration (enough for a plain loop and for alternated.h's medians), the
// smallest size, and a tenth of a generated text that all of a program's
// benchmarks share.
#ifndef PEMB_BENCH_RUN_LENGTH_H_
#define PEMB_BENCH_RUN_LENGTH_H_

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>

namespace pemb_bench {

inline bool smokeRun() { return std::getenv("PEMB_BENCH_SMOKE") != nullptr; }

// ->Apply(pemb_bench::minTime<2>): at least 2 s by hand.
template <int Seconds>
void minTime(benchmark::internal::Benchmark* b) {
  if (!smokeRun()) b->MinTime(Seconds);
}

// ->Apply(pemb_bench::iterations<15>): 15 iterations by hand, one in the
// smoke run.
template <int N>
void iterations(benchmark::internal::Benchmark* b) {
  b->Iterations(smokeRun() ? 1 : N);
}

// ->Apply(pemb_bench::sizes<10000, 100000, 1000000>): one argument per size
// by hand, only the first (the smallest) in the smoke run. A family whose
// larger sizes reach code the smallest does not lists its arguments itself.
template <int Smallest, int... Larger>
void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(Smallest);
  if (!smokeRun()) (b->Arg(Larger), ...);
}

// ->Apply(pemb_bench::withGoalSize<256, 10240>): the usual size always; the
// goal's size too (too slow for every run) only with PEMB_BENCH_FULL set.
template <int Usual, int Goal>
void withGoalSize(benchmark::internal::Benchmark* b) {
  b->Arg(Usual);
  if (std::getenv("PEMB_BENCH_FULL") != nullptr) b->Arg(Goal);
}

// The bytes of a generated text that no argument sizes (one text for all of
// a program's benchmarks): `byHand` by hand, a tenth in the smoke run.
inline std::size_t sharedTextBytes(std::size_t byHand) { return smokeRun() ? byHand / 10 : byHand; }

}  // namespace pemb_bench

#endif  // PEMB_BENCH_RUN_LENGTH_H_

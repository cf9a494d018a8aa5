// Processor time of the test process, for tests that bound what a hostile
// input costs: unlike the wall clock it does not grow while other processes
// of a loaded machine run.
#ifndef PEMB_TESTSUPPORT_CPUTIME_H_
#define PEMB_TESTSUPPORT_CPUTIME_H_

#include <ctime>

namespace pemb_test {

// Seconds of processor time since `start`, a reading of std::clock().
inline double CpuSecondsSince(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_CPUTIME_H_

// A function in its own shared library that throws PEMB::CException, so a
// test can prove the exception is caught by type across the boundary.
#ifndef PEMB_COMMON_TESTS_THROW_PROBE_H_
#define PEMB_COMMON_TESTS_THROW_PROBE_H_

#include "common/Export.h"

PEMB_EXPORT void pembThrowProbe(int code);

#endif  // PEMB_COMMON_TESTS_THROW_PROBE_H_

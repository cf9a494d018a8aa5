/*
 * Throws PEMB::CException carrying the caller's code.
 */
#include "common/tests/throw_probe.h"

#include "common/CException.h"

void pembThrowProbe(int code) {
  throw PEMB::CException(code, "thrown in a shared library", "throw_probe.cpp", 7);
}

// A scratch installation directory for the benchmarks that read the
// engine's internal encoding: the tests' ScopedZefo, made on first use with
// the default-encoding file naming windows-1252, ZEFO pointing at it from
// then on, and removed when the program ends. The first call must not race
// another thread's; the program aborts when the folder cannot be made.
#ifndef PEMB_BENCH_SCRATCH_INSTALLATION_H_
#define PEMB_BENCH_SCRATCH_INSTALLATION_H_

#include <cstdlib>
#include <string>

#include "testsupport/ZefoFixture.h"

namespace pemb_bench {

inline const std::string& ScratchInstallationDir() {
  static pemb_test::ScopedZefo installation;
  static const bool written = [] {
    if (installation.dir().path().empty()) std::abort();
    installation.setDefaultEncoding("windows-1252");
    return true;
  }();
  static_cast<void>(written);
  return installation.dir().path();
}

}  // namespace pemb_bench

#endif  // PEMB_BENCH_SCRATCH_INSTALLATION_H_

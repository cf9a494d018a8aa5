// A scratch installation directory for the benchmarks that read the
// engine's internal encoding: made on first use with the default-encoding
// file (windows-1252) below ext/bin/vorn.PEMBServer, ZEFO pointing at it
// from then on, and removed when the program ends. The first call must not
// race another thread's; the program aborts when the folder cannot be made.
#ifndef PEMB_BENCH_SCRATCH_INSTALLATION_H_
#define PEMB_BENCH_SCRATCH_INSTALLATION_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace pemb_bench {

inline const std::string& ScratchInstallationDir() {
  struct Installation {
    Installation() {
      std::string pattern = (std::filesystem::temp_directory_path() / "pemb-bench-XXXXXX");
      if (::mkdtemp(&pattern[0]) == nullptr) std::abort();
      dir = pattern;
      const std::string server = dir + "/ext/bin/vorn.PEMBServer";
      std::filesystem::create_directories(server);
      std::ofstream(server + "/default_encoding.txt") << "windows-1252\n";
      ::setenv("ZEFO", dir.c_str(), 1);
    }
    ~Installation() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
  };
  static Installation installation;
  return installation.dir;
}

}  // namespace pemb_bench

#endif  // PEMB_BENCH_SCRATCH_INSTALLATION_H_

// The feed reader's block parser over arbitrary outputs: the first byte
// chooses the read size; the outcome must not depend on it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "src/NewsPullNode/ShellChildProcess.h"
#include "src/NewsPullNode/tests/RecordingProcessCallback.h"

namespace {

using Recorder = pemb_test::RecordingProcessCallback;

void Run(const std::string& output, size_t chunk, Recorder& recorder) {
  CShellChildProcess process(recorder);
  for (size_t at = 0; at < output.size(); at += chunk) {
    const std::string slice = output.substr(at, chunk);
    process.ParseReadPipe(slice, static_cast<long>(slice.size()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const std::string output(reinterpret_cast<const char*>(data) + 1, size - 1);
  Recorder whole;
  Recorder cut;
  Run(output, output.size() + 1, whole);
  Run(output, chunk, cut);
  if (whole.reports != cut.reports || whole.keptResult() != cut.keptResult()) std::abort();
  return 0;
}

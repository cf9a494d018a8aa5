// Feeds arbitrary argument vectors to the command-line parser: the input's
// NUL-separated pieces are argv, the first one the program name. The kept
// arguments must be a null-terminated list of copies of given arguments.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "common/CException.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream input(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> pieces;
  for (std::string piece; std::getline(input, piece, '\0');) pieces.push_back(piece);
  if (pieces.empty()) return 0;
  std::vector<char*> argv;
  for (std::string& piece : pieces) argv.push_back(&piece[0]);
  argv.push_back(nullptr);

  PEMB::Prefer pref;
  try {
    pref.initParams(static_cast<int>(pieces.size()), argv.data());
  } catch (const PEMB::CException&) {
    // A refused value: the earlier arguments stay applied.
  }

  const std::set<std::string> given(pieces.begin() + 1, pieces.end());
  const PEMB::Prefer copy(pref);
  const int count = copy.getPassThroughArgc();
  char** kept = copy.getPassThroughArgv();
  Check(count >= 0 && count < static_cast<int>(pieces.size()));
  for (int i = 0; i < count; ++i) {
    Check(kept != nullptr && kept[i] != nullptr && given.count(kept[i]) == 1);
  }
  Check(count == 0 || kept[count] == nullptr);
  return 0;
}

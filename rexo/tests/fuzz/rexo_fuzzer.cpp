// rexocomp, rexodup and rexoexec on arbitrary input. The first byte picks
// the folding flags; the rest up to the first NUL is the pattern set, what
// follows it the text. A hit must describe words inside the text, and a
// duplicate must report what its source reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ICallback.h"
#include "rexo/rexo.h"
#include "testsupport/FuzzerArguments.h"

namespace {

class CountingCallback : public PEMB::ICallback {
 public:
  void reportMessage(const PEMB::CMessage&) override { ++messages; }
  bool isCancelRequested() override { return false; }
  int messages = 0;
};

void check(bool condition) {
  if (!condition) std::abort();
}

void checkHit(const RexoResult& r, int returned, const unsigned char* begin,
              const unsigned char* end) {
  if (returned <= 0) return;
  check(r.clause == returned);
  check(r.count >= 1 && r.count == r.words.size());
  for (const tmatchedWords& m : r.words) {
    check(begin <= m.begin && m.begin < m.end && m.end <= end);
    check(!m.triples.empty());
    for (const REXO::CTriple& t : m.triples)
      check(begin <= t.begin && t.begin <= t.end && t.end <= end);
  }
}

}  // namespace

// Keeps the library's diagnostic lines (one per bad pattern set) out of the
// fuzzer's log.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static char mask[] = "-close_fd_mask=3";
  pemb_test::AddFuzzerArgument(argc, argv, mask);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const uint64_t kFlags[] = {1, 2, 4, 6, 3};
  const uint64_t flags = kFlags[data[0] % 5];
  ++data;
  --size;
  const auto* nul = static_cast<const std::uint8_t*>(std::memchr(data, 0, size));
  const size_t patternLength = nul != nullptr ? static_cast<size_t>(nul - data) : size;
  const std::string patterns(reinterpret_cast<const char*>(data), patternLength);
  // The text in a buffer of its own size, so a read past it is caught.
  const size_t textLength = nul != nullptr ? size - patternLength - 1 : 0;
  std::vector<unsigned char> text(data + size - textLength, data + size);
  const unsigned char* begin = text.data();
  const unsigned char* end = begin + text.size();

  RexoHandle handle;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = flags;
  CountingCallback callback;
  const int compiled = rexocomp(&handle, patterns.c_str(), &callback);
  check(callback.messages >= 1);
  if (compiled > 0) {
    RexoResult result{};
    const int hit = rexoexec(&handle, begin, end, &result);
    checkHit(result, hit, begin, end);

    RexoHandle copy;
    check(rexodup(&handle, &copy) == compiled);
    RexoResult again{};
    const int hitAgain = rexoexec(&copy, begin, end, &again);
    check(hitAgain == hit);
    if (hit > 0) check(again.count == result.count && again.score == result.score);
    rexodupfree(&copy);
  }
  rexofree(&handle);
  rexofree(&handle);
  return 0;
}

// Feeds arbitrary bytes to the preference-file reader as "dvmpref.txt", over
// a record holding the defaults. What the reader accepted is written back in
// every layout, and the bare layout must read back without a refusal when all
// its lines fit one read piece. (The reader cuts longer lines into several,
// and the commented layout need not read back: an empty text line is accepted
// from a bare file, whose line end counts as content, and refused with a
// comment after it.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "common/CException.h"
#include "testsupport/TempDir.h"

namespace {

// The reader's piece, its line feed included.
const std::size_t kMaxPieceBytes = 239;

const pemb_test::TempDir& Scratch() {
  static const pemb_test::TempDir dir;
  return dir;
}

void ReadBack(const pemb_test::TempDir& dir, std::string path) {
  std::size_t lineStart = 0;
  const std::string text = dir.readFile(path);
  for (std::size_t end = text.find('\n'); end != std::string::npos;
       lineStart = end + 1, end = text.find('\n', lineStart)) {
    if (end + 1 - lineStart > kMaxPieceBytes) return;
  }
  PEMB::Prefer again;
  try {
    if (again.loadPrefFile(path) != 0) std::abort();
  } catch (const PEMB::CException&) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pemb_test::TempDir& dir = Scratch();
  dir.writeFile("dvmpref.txt", std::string(reinterpret_cast<const char*>(data), size));

  PEMB::Prefer pref;
  pref.loadDefaultsFromNothing();
  std::string directory = dir.path();
  try {
    pref.loadDefaultsFromTemplateFile(directory);
  } catch (const PEMB::CException&) {
    // The lines before the refused one stay applied.
  }

  std::string saved = dir.file("saved.txt");
  std::string commented = dir.file("commented.txt");
  std::string bare = dir.file("bare.txt");
  pref.savePrefFile(saved);
  pref.saveWithCommentPrefFile(commented);
  pref.saveNoCommentPrefFile(bare);
  ReadBack(dir, bare);
  return 0;
}

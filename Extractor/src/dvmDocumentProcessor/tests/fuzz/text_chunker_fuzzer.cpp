// TextChunkerDocIdManager::manage on arbitrary text and formats. The first
// byte picks the format; the rest is the text. Chunks must lie inside the
// text, in order, without overlapping, so no document is handed out twice.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/TextChunker.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kFormats[] = {"<", ":", "<id>%s</id>", "ID=%d;", "Doc %s", "\n"};
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  PEMB::TextChunkerDocIdManager manager;
  check(manager.setDocIdFormat(kFormats[data[0] % 6]) == 0);
  std::vector<PEMB::TextChunk*> chunks;
  const int result = manager.manage("", text, chunks);
  check(result == 0 || result == -1);
  check(result == -1 || !chunks.empty());
  size_t previousEnd = 0;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const PEMB::TextChunk* chunk = chunks[i];
    check(chunk->getBeginPos() <= chunk->getEndPos());
    check(chunk->getEndPos() <= text.size());
    if (i > 0) check(chunk->getBeginPos() > previousEnd);
    previousEnd = chunk->getEndPos();
  }
  for (PEMB::TextChunk* chunk : chunks) delete chunk;
  return 0;
}

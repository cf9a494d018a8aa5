/*
 * Builds and frees NUL-terminated arrays of line copies, taken either from a file read through
 * UFgets or from a vector of strings; both paths end in buildArray. Every block comes from
 * UMAlloc, which zero-fills, so the null after the last kept line and the NUL after each copy come
 * from the allocation itself. If an allocation fails, what was built is freed and the exception is
 * rethrown.
 */
#include "common/LineArray.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/PathUtil.h"

namespace {

// The file reader's buffer holds this many bytes plus the NUL, and vector texts are cut to the
// same length.
constexpr std::size_t kMaxLinePieceBytes = 1023;

char* copyLine(const char* text, std::size_t length) {
  // Two spare zero bytes, as the older readers of these copies expect.
  char* copy = static_cast<char*>(UMAlloc(length + 2, "line"));
  // Only `length` bytes are copied; the zero-filled block supplies the terminator.
  std::memcpy(copy, text, length);
  return copy;
}

bool isLeftOut(const char* text, std::size_t length, bool skipComments) {
  return length == 0 || (skipComments && text[0] == '#');
}

// Builds the array from candidates; frees what it made if an allocation fails.
char** buildArray(const std::vector<std::string>& candidates, int* count, bool skipComments) {
  // Room for every candidate plus two, so a zero entry follows the kept ones even when nothing is
  // left out.
  char** array = static_cast<char**>(UMAlloc((candidates.size() + 2) * sizeof(char*), "lines"));
  int kept = 0;
  try {
    for (const std::string& text : candidates) {
      // strlen stops at an embedded NUL, so a string containing one is cut there.
      const std::size_t length = std::min(std::strlen(text.c_str()), kMaxLinePieceBytes);
      if (isLeftOut(text.c_str(), length, skipComments)) continue;
      array[kept] = copyLine(text.c_str(), length);
      ++kept;
    }
  } catch (...) {
    // Only the `kept` copies exist at this point, so this frees everything that was made.
    UDosFreePt2(array, kept);
    throw;
  }
  *count = kept;
  return array;
}

}  // namespace

void* UMAlloc(unsigned long size, const char* /*tag*/) {
  void* block = std::calloc(size == 0 ? 1 : size, 1);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void UFree(void* block, const char* /*tag*/) { std::free(block); }

char** UDosCharPt2(const std::string& path, int* count, bool skipComments) {
  int ignored = 0;
  // A null count is pointed at a local, so callers may ignore the number.
  if (count == nullptr) count = &ignored;
  *count = 0;
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return nullptr;
  std::vector<std::string> pieces;
  // Each fgets call takes at most 1023 bytes, so a longer line arrives as several pieces, each
  // trimmed and judged on its own. A line of blanks trims to empty and is left out.
  char buffer[kMaxLinePieceBytes + 1];
  try {
    while (UFgets(buffer, sizeof buffer, file) != nullptr) pieces.emplace_back(buffer);
  } catch (...) {
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  if (pieces.empty()) return nullptr;
  return buildArray(pieces, count, skipComments);
}

char** UDosVectCharPt2(const std::vector<std::string>& lines, int* count, bool skipComments) {
  int ignored = 0;
  if (count == nullptr) count = &ignored;
  *count = 0;
  if (lines.empty()) return nullptr;
  return buildArray(lines, count, skipComments);
}

void UDosFreePt2(char** array, int count) {
  if (array == nullptr) return;
  // The terminating null bounds the walk, so a count larger than the array
  // cannot run past it.
  for (int i = 0; i < count && array[i] != nullptr; ++i) UFree(array[i], "line");
  UFree(array, "lines");
}

void UFreePt2(char** array) {
  if (array == nullptr) return;
  for (char** entry = array; *entry != nullptr; ++entry) UFree(*entry, "line");
  UFree(array, "lines");
}

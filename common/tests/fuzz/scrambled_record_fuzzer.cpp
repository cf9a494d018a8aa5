// Feeds arbitrary bytes to the scrambled-record reader as a file. The first
// byte picks the caller's buffer capacity; the buffer is allocated at exactly
// that size so the sanitizer sees any write past it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/DescriptorIO.h"

namespace {

int scratchDescriptor() {
  static std::FILE* scratch = std::tmpfile();
  if (scratch == nullptr) std::abort();
  return fileno(scratch);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t capacity = static_cast<std::size_t>(data[0]) * 3;  // 0 to 765 bytes
  ++data;
  --size;

  const int fd = scratchDescriptor();
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, data, size, 0) != static_cast<ssize_t>(size) ||
      ::lseek(fd, 0, SEEK_SET) != 0) {
    std::abort();
  }
  std::unique_ptr<char[]> buffer(new char[capacity == 0 ? 1 : capacity]);
  for (;;) {
    const int length = FSReadText(fd, buffer.get(), capacity);
    if (length <= 0) break;
    if (length > kMaxScrambledRecordBytes || static_cast<std::size_t>(length) + 1 > capacity ||
        buffer[length] != '\0') {
      std::abort();
    }
  }

  const int decoded = FSDecodeText(static_cast<int>(size), buffer.get(), capacity,
                                   reinterpret_cast<const char*>(data));
  if (decoded != -1 && (static_cast<std::size_t>(decoded) != size || buffer[decoded] != '\0')) {
    std::abort();
  }
  return 0;
}

/*
 * Wraps POSIX open, read, close and stat for the resource readers, and decodes their scrambled
 * records. FSRead, FSReadText and FSLect1 all read through readFully, so interrupted and short
 * reads are retried the same way in each. unscramble serves both FSReadText and FSDecodeText.
 */
#include "common/DescriptorIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "common/LineArray.h"

namespace {

// Reads until `size` bytes arrive, the file ends or an error occurs; returns
// the count read, or -1 on error.
long readFully(int fd, char* buffer, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = ::read(fd, buffer + done, size - done);
    if (got < 0) {
      // An interrupted read is retried without losing the bytes already counted; any other error
      // returns -1 even when some bytes arrived.
      if (errno == EINTR) continue;
      return -1;
    }
    // End of file returns the short count: asking for 10 bytes with 6 left gives 6.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long>(done);
}

void unscramble(const char* in, char* out, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    out[i] = static_cast<char>(in[i] ^ kRecordScrambleKey[i % kRecordScrambleKeyLength]);
  }
  // Writes out[length], so out needs length + 1 bytes; both callers check that before calling.
  out[length] = '\0';
}

}  // namespace

void FSOpen(const std::string& path, int mode, int* fd) {
  int result = -1;
  switch (mode) {
    case 1:
      result = ::open(path.c_str(), O_RDONLY);
      break;
    case 2:
      result = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
      break;
    case 3:
      result = ::open(path.c_str(), O_RDWR);
      break;
    default:
      break;
  }
  // With no place to put the descriptor, an opened one is closed at once; mode 2 has still created
  // or truncated the file.
  if (fd != nullptr) {
    *fd = result;
  } else if (result >= 0) {
    ::close(result);
  }
}

int FSRead(int fd, unsigned long* size, char* buffer) {
  if (size == nullptr) return 0;
  if (buffer == nullptr) {
    *size = 0;
    return 0;
  }
  const long got = readFully(fd, buffer, *size);
  *size = got < 0 ? 0 : static_cast<unsigned long>(got);
  return 0;
}

int FSReadText(int fd, char* buffer, std::size_t capacity) {
  unsigned char header[4];
  const long got = readFully(fd, reinterpret_cast<char*>(header), sizeof header);
  // No header bytes at all is a clean end; one to three bytes means the file is cut short and
  // gives -1.
  if (got == 0) return 0;
  if (got != static_cast<long>(sizeof header)) return -1;
  // Little-endian on every host: the byte order is part of the file format.
  const std::uint32_t raw =
      static_cast<std::uint32_t>(header[0]) | static_cast<std::uint32_t>(header[1]) << 8 |
      static_cast<std::uint32_t>(header[2]) << 16 | static_cast<std::uint32_t>(header[3]) << 24;
  const std::int32_t length = static_cast<std::int32_t>(raw);
  if (length == 0) return 0;
  // Callers stop at 0 and -1 only, so every other negative length is folded
  // into -1 rather than handed back as a record.
  if (length < 0 || length > kMaxScrambledRecordBytes) return -1;
  // The NUL needs one more byte: a 512-byte record needs a capacity of 513.
  if (buffer == nullptr || static_cast<std::size_t>(length) + 1 > capacity) return -1;
  char scrambled[kMaxScrambledRecordBytes];
  // The record goes to a local block first, so buffer stays untouched when the file ends inside
  // the record.
  if (readFully(fd, scrambled, static_cast<std::size_t>(length)) != length) return -1;
  unscramble(scrambled, buffer, static_cast<std::size_t>(length));
  return length;
}

int FSDecodeText(int length, char* out, std::size_t outCapacity, const char* in) {
  if (length < 0 || out == nullptr || (in == nullptr && length > 0)) return -1;
  if (static_cast<std::size_t>(length) + 1 > outCapacity) return -1;
  unscramble(in, out, static_cast<std::size_t>(length));
  return length;
}

int FSClose(int fd) { return ::close(fd); }

int FSGetFileDate(const char* path) {
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) return 1;
  return static_cast<int>(info.st_mtime);
}

std::int32_t FSGetSize(const char* path) {
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) return -1;
  // A file over INT32_MAX bytes, such as one of 3 GB, gives -1 rather than a wrapped size.
  if (info.st_size < 0 || info.st_size > std::numeric_limits<std::int32_t>::max()) return -1;
  return static_cast<std::int32_t>(info.st_size);
}

char* FSLect1(const std::string& path, unsigned long* size) {
  unsigned long ignored = 0;
  if (size == nullptr) size = &ignored;
  *size = 0;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return nullptr;
  struct stat info;
  std::size_t fileSize = 0;
  // A failed fstat or an empty file leaves fileSize 0, so the block holds just the two markers.
  if (::fstat(fd, &info) == 0 && info.st_size > 0)
    fileSize = static_cast<std::size_t>(info.st_size);
  char* block;
  // The descriptor is closed before an allocation failure propagates.
  try {
    block = static_cast<char*>(UMAlloc(fileSize + 2, "FSLect1"));
  } catch (...) {
    ::close(fd);
    throw;
  }
  long got = readFully(fd, block, fileSize);
  ::close(fd);
  if (got < 0) {
    // After a failed read the partly filled bytes are cleared and got drops to 0, so the markers
    // land at the start.
    std::memset(block, 0, fileSize);
    got = 0;
  }
  block[got] = static_cast<char>(0xFF);
  block[got + 1] = static_cast<char>(0xFF);
  *size = static_cast<unsigned long>(got);
  return block;
}

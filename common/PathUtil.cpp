/*
 * POSIX helpers that read trimmed lines, join paths, pick a resource file, split off extensions,
 * draw pseudo-random numbers, and create unique files and directory chains. USelecF builds its
 * candidates with the string form of UCpyCat and tests each with access. URandom advances one
 * process-wide generator state by compare-and-swap. UChoixNomFichier draws from it to vary names,
 * then claims each name with an exclusive open. Only recursiveMkDir also splits paths at '\\'.
 */
#include "common/PathUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

namespace {

// Draws lie in 1 to kModulus - 1.
constexpr std::int32_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::size_t kMaxNameBytes = 1023;
constexpr int kMaxNameAttempts = 10000;

// 0 means not seeded yet, so the first URandom call seeds from the clock.
std::atomic<std::int32_t> generatorState{0};

std::int32_t nextDraw(std::int32_t seed) {
  // Schrage's method keeps 16807 * seed within 32 bits.
  std::int32_t next = 16807 * (seed % 127773) - 2836 * (seed / 127773);
  // Adding the modulus to a non-positive result brings it back into range.
  if (next <= 0) next += kModulus;
  return next;
}

std::int32_t timeSeed() {
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  // The double modulo maps a negative time into 0 to kModulus - 1. A result of 0 becomes 1, since
  // 0 in the state means unseeded.
  std::int32_t seed = static_cast<std::int32_t>(((now % kModulus) + kModulus) % kModulus);
  return seed == 0 ? 1 : seed;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

}  // namespace

char* UFgets(char* buffer, int size, FILE* file) {
  if (buffer == nullptr || size <= 0 || file == nullptr) return nullptr;
  if (std::fgets(buffer, size, file) == nullptr) return nullptr;
  // Every trailing byte up to 0x20 is removed, so the newline, a carriage return, tabs and spaces
  // all go.
  std::size_t length = std::strlen(buffer);
  while (length > 0 && static_cast<unsigned char>(buffer[length - 1]) <= 0x20)
    buffer[--length] = '\0';
  return buffer;
}

FILE* UOpen(const std::string& path, const char* mode) {
  if (mode == nullptr) return nullptr;
  return std::fopen(path.c_str(), mode);
}

std::string& UCpyCat(const char* dir1, const char* dir2, const char* sub1, const char* sub2,
                     std::string& out, const char* file) {
  const char* dir = dir1 != nullptr ? dir1 : dir2;
  // With both directories null the result starts with '/'. For example, sub1 "a" and file "b" give
  // "/ab"; sub1, sub2 and file are joined with no separator between them.
  out = dir != nullptr ? dir : "";
  if (out.empty() || out.back() != '/') out += '/';
  if (sub1 != nullptr) out += sub1;
  if (sub2 != nullptr) out += sub2;
  if (file != nullptr) out += file;
  return out;
}

char* UCpyCat(char* out, std::size_t outSize, const char* a, const char* b) {
  if (out == nullptr || outSize == 0) return nullptr;
  // Joined apart first: `a` or `b` may point into `out`.
  std::string joined = a != nullptr ? a : "";
  if (b != nullptr) joined += b;
  if (joined.size() + 1 > outSize) {
    out[0] = '\0';
    return nullptr;
  }
  std::memcpy(out, joined.c_str(), joined.size() + 1);
  return out;
}

int UIsExiste(const std::string& path) { return ::access(path.c_str(), F_OK) == 0 ? 0 : -1; }

void USelecF(const char* projectDir, const char* resourceDir, const char* sub1, const char* sub2,
             std::string& out, const char* file) {
  if (projectDir != nullptr) {
    // Each call rewrites out completely, so out holds the candidate just tested.
    if (exists(UCpyCat(projectDir, nullptr, sub1, sub2, out, file))) return;
    if (exists(UCpyCat(projectDir, nullptr, nullptr, sub2, out, file))) return;
  }
  if (exists(UCpyCat(resourceDir, nullptr, sub1, sub2, out, file))) return;
  UCpyCat(resourceDir, nullptr, nullptr, sub2, out, file);
}

bool UDosExtExtention(const char* path, char* base, std::size_t baseSize, char* extension,
                      std::size_t extensionSize) {
  if (path == nullptr || base == nullptr || extension == nullptr) return false;
  const std::size_t length = std::strlen(path);
  std::size_t dot = length;
  // The backward scan stops at the first '/', so a dot in a directory name does not count: "a.d/f"
  // gives false.
  for (std::size_t i = length; i > 0; --i) {
    if (path[i - 1] == '/') break;
    if (path[i - 1] == '.') {
      dot = i - 1;
      break;
    }
  }
  if (dot == length) return false;
  // Both sizes count the NUL. For "dir/a.txt" the dot is at 5, base needs 6 bytes and extension
  // needs 5.
  if (dot + 1 > baseSize || length - dot + 1 > extensionSize) return false;
  std::memcpy(extension, path + dot, length - dot);
  extension[length - dot] = '\0';
  std::memcpy(base, path, dot);
  base[dot] = '\0';
  return true;
}

int URandom(int n) {
  std::int32_t current = generatorState.load(std::memory_order_relaxed);
  std::int32_t next;
  do {
    // The time seed is drawn inside the loop. A failed compare-and-swap reloads current and
    // redraws from the value another thread stored.
    next = nextDraw(current == 0 ? timeSeed() : current);
  } while (!generatorState.compare_exchange_weak(current, next, std::memory_order_relaxed));
  if (n <= 0) return 0;
  // Scales next, which lies in 1 to 2^31 - 2, by n / 2^31. For example, next 1073741824 with n 10
  // gives 5.
  const int value =
      static_cast<int>(static_cast<float>(next) * static_cast<float>(n) / 2147483648.0f);
  // Single precision rounds the largest draws up to n itself.
  return value >= n ? n - 1 : value;
}

int UChoixNomFichier(char* base, std::size_t baseSize, const char* suffix) {
  if (base == nullptr || baseSize == 0) return -1;
  // strnlen reads at most baseSize bytes; a stem that fills the whole buffer has no NUL.
  const std::string stem(base, strnlen(base, baseSize));
  if (stem.size() == baseSize) return -1;  // not NUL-terminated within its buffer
  const std::string tail = suffix != nullptr ? suffix : "";
  std::string candidate = stem + tail;
  for (int attempt = 0; attempt < kMaxNameAttempts; ++attempt) {
    if (candidate.size() > kMaxNameBytes || candidate.size() + 1 > baseSize) return -1;
    // O_EXCL makes creation fail with EEXIST when the name exists, so testing and claiming a name
    // is one step. The empty file is left on disk for the caller.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0) {
      ::close(fd);
      std::memcpy(base, candidate.c_str(), candidate.size() + 1);
      return 0;
    }
    if (errno != EEXIST) return -1;
    char digits[16];
    // URandom(999999) gives 0 to 999998, and %06d pads it to six digits, so 42 becomes 000042.
    std::snprintf(digits, sizeof digits, "%06d", URandom(999999));
    candidate = stem + digits + tail;
  }
  return -1;
}

int UExtracRacine(const char* path) {
  if (path == nullptr) return 0;
  const char* slash = std::strrchr(path, '/');
  // A slash at index 0 gives 0: "/a/b" gives 2, and "/a" gives 0.
  return (slash != nullptr && slash > path) ? static_cast<int>(slash - path) : 0;
}

int UnLink(const std::string& path) { return ::unlink(path.c_str()); }

int recursiveMkDir(const char* path) {
  if (path == nullptr || *path == '\0') return -1;
  if (exists(path)) return 0;
  const std::string whole(path);
  // Starting at index 1 skips a leading separator. For example, "/x/y/z" makes "/x" and "/x/y"
  // here and "/x/y/z" below.
  for (std::size_t i = 1; i < whole.size(); ++i) {
    if (whole[i] != '/' && whole[i] != '\\') continue;
    const std::string prefix = whole.substr(0, i);
    // EEXIST: another process made it between the test and the call.
    if (!exists(prefix) && ::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  }
  if (!exists(whole) && ::mkdir(whole.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  return 0;
}

bool isAbsolutePath(const char* path) { return path != nullptr && path[0] == '/'; }

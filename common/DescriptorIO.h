// Low-level descriptor I/O and the scrambled text records of binary resource
// files.
//
// A scrambled record is a signed 32-bit little-endian length n followed by n
// bytes, byte i combined by XOR with byte (i mod 72) of kRecordScrambleKey.
// Since XOR is its own inverse, FSDecodeText also scrambles.
//
// Ownership: descriptors opened by FSOpen belong to the caller, who closes
// them with FSClose; the block of FSLect1 belongs to the caller, who frees it
// with UFree. Thread-safety: no shared state. Errors are reported only through
// the results listed below; nothing throws except std::bad_alloc from FSLect1.
#ifndef PEMB_COMMON_DESCRIPTORIO_H_
#define PEMB_COMMON_DESCRIPTORIO_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/Export.h"

// The fixed key of scrambled records. It is a file-format constant, the same
// for every file of this kind and for every writer of them; it protects
// nothing and must never be treated as a secret.
inline constexpr char kRecordScrambleKey[] =
    "Record-scrambling key of binary resource files: a fixed format constant.";
inline constexpr std::size_t kRecordScrambleKeyLength = sizeof(kRecordScrambleKey) - 1;
static_assert(kRecordScrambleKeyLength == 72, "the record key has 72 bytes");

// The longest record the format allows, in bytes (its NUL not counted).
inline constexpr int kMaxScrambledRecordBytes = 512;

// Mode 1 opens for reading, mode 3 for reading and writing, mode 2 creates or
// truncates the file and opens it for writing. `*fd` receives the descriptor,
// or -1 on failure or for any other mode.
PEMB_EXPORT void FSOpen(const std::string& path, int mode, int* fd);

// Reads up to `*size` bytes; `*size` becomes the count read, 0 at the end of
// the file or on error. Returns 0.
PEMB_EXPORT int FSRead(int fd, unsigned long* size, char* buffer);

// Reads one scrambled record into `buffer` (which holds `capacity` bytes),
// unscrambled and NUL-terminated, and returns its length. Returns 0 for a
// record of length 0 or at a clean end of file, and -1 (buffer untouched) for a
// negative length, a length over kMaxScrambledRecordBytes, a record that with
// its NUL does not fit `capacity`, or a file that ends inside the record. After
// -1 the descriptor's position is unspecified.
PEMB_EXPORT int FSReadText(int fd, char* buffer, std::size_t capacity);

// Unscrambles `length` bytes of `in` into `out` (which holds `outCapacity`
// bytes), adds a NUL and returns `length`. Returns -1, writing nothing, for a
// negative length, null pointers, or output that with its NUL does not fit.
PEMB_EXPORT int FSDecodeText(int length, char* out, std::size_t outCapacity, const char* in);

// The result of close.
PEMB_EXPORT int FSClose(int fd);

// The modification time in seconds; 1 when stat fails.
PEMB_EXPORT int FSGetFileDate(const char* path);

// The file size; -1 when stat fails or the size does not fit 31 bits.
PEMB_EXPORT std::int32_t FSGetSize(const char* path);

// The whole file in a new zero-filled block of (file size + 2) bytes from
// UMAlloc: the bytes read, then two bytes 0xFF. `*size` becomes the count read,
// 0 when a read fails (the block then holds only the two 0xFF bytes at its
// start). Returns null, `*size` 0, when the file cannot be opened.
PEMB_EXPORT char* FSLect1(const std::string& path, unsigned long* size);

#endif  // PEMB_COMMON_DESCRIPTORIO_H_

// Compiled type-term files: the terms of one concept type, stored below the
// root directory's "dic" folder.
//
// Layout (integers signed 32-bit little-endian): 4 reserved bytes, the record
// count, then the records back to back. A record is 5 reserved bytes, the
// text length L and L scrambled bytes; the next record starts 9 + L bytes
// after it. Only the first 65 bytes of a text count: byte i is combined by
// XOR with byte i of kTypeTermScrambleKey (byte 64 is its NUL, so stays), and
// the term ends at the first zero byte.
//
// Ownership: the caller's set receives the terms.
//
// Thread-safety: no shared state.
//
// Limits: a negative record count adds nothing; a record whose header or
// text runs past the end of the file, or whose length is negative, ends the
// reading and the terms before it are kept.
//
// Errors: a file that cannot be read gives -1 with nothing added; nothing
// throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_TYPETERMFILE_H_
#define PEMB_EXTRACTOR_TYPETERMFILE_H_

#include <cstddef>
#include <set>
#include <string>

namespace PEMB {

// The fixed key of type-term records: a file-format constant shared by the
// reader and every writer; it protects nothing and is not a secret.
inline constexpr char kTypeTermScrambleKey[] =
    "Type-term record key of compiled type files: a format constant..";
inline constexpr std::size_t kTypeTermScrambleKeyLength = sizeof(kTypeTermScrambleKey) - 1;
static_assert(kTypeTermScrambleKeyLength == 64, "the type-term key has 64 bytes");

// The longest part of a record text that is read.
inline constexpr int kTypeTermMaxBytes = 65;

// Adds the terms of the file at `path` to `terms`. An empty path adds nothing
// and gives 0; a file that cannot be opened or read gives -1; otherwise 0,
// also when a fault in the file ended the reading early.
int readTypeTermFile(const std::string& path, std::set<std::string>& terms);

// Adds the terms of an image of such a file; the same rules as above.
void readTypeTermImage(const char* data, std::size_t size, std::set<std::string>& terms);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TYPETERMFILE_H_

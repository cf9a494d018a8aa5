// The older code's zero-filled allocator and its NUL-terminated line arrays.
//
// A line array is a zero-filled block of (n + 2) pointers, n being the number
// of candidate lines, holding the kept lines as separately allocated,
// zero-filled, NUL-terminated copies (each with two spare bytes), followed by
// a null pointer. The caller owns the array and frees it with UDosFreePt2 or
// UFreePt2, never with free or delete.
//
// Thread-safety: no shared state; distinct arrays may be used on distinct
// threads. Errors: a file that cannot be opened gives a null array and count
// 0; allocation failure throws std::bad_alloc.
#ifndef PEMB_COMMON_LINEARRAY_H_
#define PEMB_COMMON_LINEARRAY_H_

#include <string>
#include <vector>

#include "common/Export.h"

// A zero-filled block of `size` bytes (a request of 0 bytes still yields a
// distinct block). `tag` names the caller for diagnostics and is not used.
// Throws std::bad_alloc when memory is exhausted; never returns null.
PEMB_EXPORT void* UMAlloc(unsigned long size, const char* tag);
// Frees a block of UMAlloc; a null block is ignored.
PEMB_EXPORT void UFree(void* block, const char* tag);

// The line array of a text file, read in pieces of at most 1023 bytes, each
// with its trailing bytes of value 0x20 or less removed. Empty pieces, and
// with skipComments pieces that begin with "#", are left out; `*count` becomes
// the number kept. A file without any line, or one that cannot be opened,
// gives a null pointer and count 0; a file whose lines were all left out gives
// an array holding only its terminating null and count 0.
PEMB_EXPORT char** UDosCharPt2(const std::string& path, int* count, bool skipComments);

// The line array of the given texts, untrimmed, leaving out empty texts and,
// with skipComments, texts that begin with "#". A text is cut after its first
// 1023 bytes (and at an embedded NUL). An empty vector gives a null pointer and
// count 0.
PEMB_EXPORT char** UDosVectCharPt2(const std::vector<std::string>& lines, int* count,
                                   bool skipComments);

// Frees the first `count` entries, stopping at the terminating null, then the
// array; count 0 or a negative count frees the array alone. A null array is
// ignored.
PEMB_EXPORT void UDosFreePt2(char** array, int count);
// Frees the entries up to the first null one, then the array. A null array is
// ignored.
PEMB_EXPORT void UFreePt2(char** array);

#endif  // PEMB_COMMON_LINEARRAY_H_

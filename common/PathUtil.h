// File and path functions of the older code: trimmed line reading, path
// joining, the choice of a resource file between a project directory and the
// resource directory, extension splitting, unique file names, and creation of
// directory chains.
//
// Thread-safety: every function but URandom and UChoixNomFichier keeps no
// state. Those two share one process-wide generator, updated atomically, so
// they may run on several threads at once. Nothing throws except
// std::bad_alloc; failures are reported by the results listed below, and a
// caller's char buffer is never written past the size it gives.
#ifndef PEMB_COMMON_PATHUTIL_H_
#define PEMB_COMMON_PATHUTIL_H_

#include <cstddef>
#include <cstdio>
#include <string>

#include "common/Export.h"

// fgets, then removes every trailing byte of value 0x20 or less. Returns
// `buffer`, or null at the end of the file or for bad arguments.
PEMB_EXPORT char* UFgets(char* buffer, int size, FILE* file);

// fopen of the path; the caller closes the stream.
PEMB_EXPORT FILE* UOpen(const std::string& path, const char* mode);

// `out` becomes dir1 (dir2 when dir1 is null, nothing when both are), a "/"
// unless the text so far ends with one, then sub1 and sub2 when not null, then
// `file` when not null. Returns `out`.
PEMB_EXPORT std::string& UCpyCat(const char* dir1, const char* dir2, const char* sub1,
                                 const char* sub2, std::string& out, const char* file);

// Copies `a` then `b` (null taken as empty) into `out`, which holds `outSize`
// bytes. Returns `out`, or null when the result with its NUL does not fit; `out`
// then holds the empty text (when outSize is not 0).
PEMB_EXPORT char* UCpyCat(char* out, std::size_t outSize, const char* a, const char* b);

// The result of access with mode 0: 0 when the path exists, -1 otherwise.
PEMB_EXPORT int UIsExiste(const std::string& path);

// Sets `out` to the first existing candidate among: project directory + sub1
// + sub2 + file, project directory + sub2 + file, resource directory + sub1 +
// sub2 + file, resource directory + sub2 + file, each joined as UCpyCat joins
// them. The first two are tried only with a project directory. When none
// exists, `out` holds the last candidate.
PEMB_EXPORT void USelecF(const char* projectDir, const char* resourceDir, const char* sub1,
                         const char* sub2, std::string& out, const char* file);

// Looks backwards from the end of `path` for a "." after the last "/". When
// there is one, `extension` receives the dot and the rest of the path and
// `base` the path before the dot, both NUL-terminated, and the result is true.
// Otherwise, or when either part does not fit its buffer, nothing is written
// and the result is false.
PEMB_EXPORT bool UDosExtExtention(const char* path, char* base, std::size_t baseSize,
                                  char* extension, std::size_t extensionSize);

// The next value of the process-wide minimal standard generator (16807 mod
// 2^31 - 1, seeded with the time at first use), scaled to 0 <= value < n.
// 0 when n is 0 or less.
PEMB_EXPORT int URandom(int n);

// Finds a name `base` + `suffix` that does not exist yet, or else `base`, six
// random digits and `suffix`, and creates that file empty with
// O_CREAT|O_EXCL, so no other caller or process can be handed the same name.
// On success `base` (which holds `baseSize` bytes) holds the name and the
// result is 0. Returns -1, `base` unchanged, when a name does not fit `base`
// or 1023 bytes, when the file cannot be created for another reason than an
// existing name, or when no free name turns up after many attempts.
PEMB_EXPORT int UChoixNomFichier(char* base, std::size_t baseSize, const char* suffix);

// The index of the last "/" at index 1 or later, else 0.
PEMB_EXPORT int UExtracRacine(const char* path);

// The result of unlink.
PEMB_EXPORT int UnLink(const std::string& path);

// Creates the directory and every missing parent (separators "/" or "\" at
// index 1 or later), each with mode 0755 before the umask. Returns 0 when the
// path exists at the end, else -1.
PEMB_EXPORT int recursiveMkDir(const char* path);

// True when the path begins with "/".
PEMB_EXPORT bool isAbsolutePath(const char* path);

#endif  // PEMB_COMMON_PATHUTIL_H_

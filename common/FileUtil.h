// File helpers of the newer code: document-type tests on file extensions,
// opening and reading regular files without blocking on other kinds,
// whole-file and line-list reading, a binary writer, file sizes, path joining
// and the field splitter of setting lines.
//
// The functions are free, keep no state and may run on several threads at
// once; a ScopedDescriptor belongs to one thread. None throws except
// std::bad_alloc; failures are reported by the results listed below.
#ifndef PEMB_COMMON_FILEUTIL_H_
#define PEMB_COMMON_FILEUTIL_H_

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "common/Export.h"

// Extension tests: each takes the extension without its dot, as getExtension
// gives it, compares ignoring ASCII case, and is false for null.
PEMB_EXPORT bool isXls_ext(const char* extension);  // "xls"
PEMB_EXPORT bool isDb_ext(const char* extension);   // "db"
PEMB_EXPORT bool isTxt_ext(const char* extension);  // "txt", "text"
PEMB_EXPORT bool isXml_ext(const char* extension);  // "xml"
// "htm", "html", "xml", "xsl", "xslt", "asp", "jsp", "shtml", "cfm", "php", "php3".
PEMB_EXPORT bool isHtml_ext(const char* extension);
// The document kind: "doc" 0, "rtf" 1, "pdf" 2, "xls" 3, "ppt" 4, else -1.
PEMB_EXPORT int getMime(const char* extension);

// A pointer into `path` just after its last "." that is followed by at least
// one character, or to its terminating NUL when there is none. Directories are
// searched too ("a.b/c" gives "b/c"). Null for a null path.
PEMB_EXPORT char* getExtension(char* path);
PEMB_EXPORT const char* getExtension(const char* path);

// Closes the descriptor it holds (none when negative) when it goes, keeping
// errno as it was.
class ScopedDescriptor {
 public:
  explicit ScopedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~ScopedDescriptor() {
    if (descriptor_ < 0) return;
    const int error = errno;
    ::close(descriptor_);
    errno = error;
  }
  ScopedDescriptor(const ScopedDescriptor&) = delete;
  ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;

  int get() const { return descriptor_; }
  // Hands the descriptor over; nothing is closed.
  int release() {
    const int descriptor = descriptor_;
    descriptor_ = -1;
    return descriptor;
  }

 private:
  int descriptor_;
};

// Opens `path` for reading without waiting on what it names, and keeps the
// descriptor only when it is a regular file: a FIFO or device put where a
// file was expected is not opened when its name already says what it is, and
// neither blocks the caller nor is read when it is swapped in meanwhile.
// Returns the descriptor (close-on-exec, reads blocking as usual), which the
// caller closes, or -1 with errno set (EINVAL for a file of another kind).
PEMB_EXPORT int openRegularFile(const std::string& path);

// As openRegularFile, also taking a FIFO or pipe, read as its writer writes:
// its open waits for a writer, as a pipe's reader does. A device, folder or
// socket is refused (EINVAL) without being opened.
PEMB_EXPORT int openRegularFileOrPipe(const std::string& path);

// The absolute path, links resolved, by which `path` leads to the file open on
// `descriptor` (the same device and inode); empty when it leads elsewhere or
// nowhere, as when the file was moved or replaced since it was opened.
PEMB_EXPORT std::string resolvedPathOf(int descriptor, const std::string& path);

// Appends up to `wanted` bytes read from `descriptor` to `content`, stopping
// early at the end of the file. False when a read fails; what was read before
// stays appended.
PEMB_EXPORT bool readOpenFile(int descriptor, std::string& content, unsigned long wanted);

// Empties `content` and appends the file's bytes, all of them or the first
// maxBytes when maxBytes is positive and smaller. A file that cannot be opened
// or is not a regular file (openRegularFile) leaves `content` empty and writes
// "Could not open file: <path>" to standard error; a failure while reading
// writes "Error reading file:  <path>" to standard output and keeps what was
// read. The last argument is not used.
PEMB_EXPORT void readFile(const std::string& path, std::string& content, int maxBytes, bool);

// Empties `content`, seeks `stream` to `offset` and appends up to `length`
// bytes; a stream exception writes "Error reading stream" to standard output
// and keeps what was read.
PEMB_EXPORT void readStream(std::ifstream& stream, std::string& content, unsigned long offset,
                            unsigned long length);

// Writes `content` to the file, created or truncated. Returns 0, or -1 when the
// file cannot be opened or written.
PEMB_EXPORT int writeFile(const std::string& path, const std::string& content);

// Appends the file's lines to `lines`, read in pieces of at most 255 bytes
// (a longer line gives several entries), trailing CR and LF removed; empty
// pieces, and with skipComments pieces beginning with "#", are skipped.
// Returns 0, or -1 when the file cannot be opened.
PEMB_EXPORT int readLineFile(const std::string& path, std::vector<std::string>& lines,
                             bool skipComments);

// True when the file's first line (at most 255 bytes, trailing CR and LF
// removed) is not empty and names a path that exists.
PEMB_EXPORT bool isMetaFile(const std::string& path);

// The size in bytes; -1 for a null path or one that stat refuses.
PEMB_EXPORT long fileSize(const char* path);

// `directory`, a "/" when it is not empty and does not end with one, `name`.
PEMB_EXPORT std::string buildCompletePath(const std::string& directory, const std::string& name);

// Appends every maximal run of characters not in `delimiters` to `pieces` and
// returns how many it appended. Empty pieces are never appended; an empty
// delimiter set appends the whole text when it is not empty.
PEMB_EXPORT int split(const std::string& text, std::vector<std::string>& pieces,
                      const std::string& delimiters);

#endif  // PEMB_COMMON_FILEUTIL_H_

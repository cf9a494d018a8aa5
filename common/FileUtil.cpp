/*
 * Implements the free file helpers: extension tests built on one case-insensitive matcher, guarded
 * opening of regular files and pipes, and readers and writers over descriptors, streams and stdio
 * files. openForReading is the single opening path: it checks the name with stat, opens without
 * blocking, checks the open descriptor again and only then clears O_NONBLOCK; readFile builds on
 * it and on readOpenFile. Chunked reads use one 32000-byte heap buffer per call, line readers one
 * 256-byte stack buffer. The functions keep no state between calls.
 */
#include "common/FileUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <memory>

#include "common/StringUtil.h"

namespace {

// Upper bound of each read request, so a 70000-byte read asks for 32000, 32000 and then 6000
// bytes.
constexpr std::size_t kChunkBytes = 32000;
// fgets gets this plus one byte for the NUL, so a line longer than 255 bytes comes back in several
// pieces.
constexpr int kLinePieceBytes = 255;

bool isOneOf(const char* extension, std::initializer_list<const char*> names) {
  if (extension == nullptr) return false;
  for (const char* name : names) {
    if (xt::StringUtil::equalsIgnoringCase(extension, name)) return true;
  }
  return false;
}

// Appends up to `wanted` bytes of `in` to `content` in fixed chunks; stops
// early when the stream runs dry. Stream exceptions pass through.
void appendChunks(std::istream& in, std::string& content, unsigned long wanted) {
  std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
  while (wanted > 0) {
    const std::size_t ask = wanted < kChunkBytes ? static_cast<std::size_t>(wanted) : kChunkBytes;
    in.read(buffer.get(), static_cast<std::streamsize>(ask));
    const std::streamsize got = in.gcount();
    if (got <= 0) break;
    content.append(buffer.get(), static_cast<std::size_t>(got));
    wanted -= static_cast<unsigned long>(got);
    // A short read sets failbit, but gcount still counted the partial chunk, which was appended
    // above before this ends the loop.
    if (!in) break;
  }
}

void stripLineEnd(char* text) {
  std::size_t length = std::strlen(text);
  // Every trailing CR and LF goes, so "a\r\n" becomes "a"; a piece that fgets cut mid-line has
  // none and stays whole.
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
    text[--length] = '\0';
}

}  // namespace

bool isXls_ext(const char* extension) { return isOneOf(extension, {"xls"}); }
bool isDb_ext(const char* extension) { return isOneOf(extension, {"db"}); }
bool isTxt_ext(const char* extension) { return isOneOf(extension, {"txt", "text"}); }
bool isXml_ext(const char* extension) { return isOneOf(extension, {"xml"}); }

bool isHtml_ext(const char* extension) {
  return isOneOf(extension, {"htm", "html", "xml", "xsl", "xslt", "asp", "jsp", "shtml", "cfm",
                             "php", "php3"});
}

int getMime(const char* extension) {
  static const char* const kKinds[] = {"doc", "rtf", "pdf", "xls", "ppt"};
  // The position in kKinds is the returned kind, so the bound 5 must match the array and
  // reordering it changes the codes callers get.
  for (int kind = 0; kind < 5; ++kind) {
    if (isOneOf(extension, {kKinds[kind]})) return kind;
  }
  return -1;
}

const char* getExtension(const char* path) {
  if (path == nullptr) return nullptr;
  const std::size_t length = std::strlen(path);
  // A dot in the last position is followed by nothing and does not count.
  for (std::size_t i = length; i >= 2; --i) {
    // Scanning from the end, i - 2 is the candidate dot and i - 1 the first character after it:
    // for "a.b" (length 3), i = 3 finds the dot at 1 and returns "b". A path of length 0 or 1
    // skips the loop.
    if (path[i - 2] == '.') return path + i - 1;
  }
  // No qualifying dot gives the empty extension rather than null, so the extension tests see ""
  // and are false.
  return path + length;
}

char* getExtension(char* path) {
  return const_cast<char*>(getExtension(static_cast<const char*>(path)));
}

namespace {

bool isReadable(mode_t mode, bool pipes) { return S_ISREG(mode) || (pipes && S_ISFIFO(mode)); }

int openForReading(const std::string& path, bool pipes) {
  // A device may act on being opened: what is not a regular file (or pipe) by
  // its name is not opened at all. What is swapped in after this look is
  // caught on the open descriptor, and O_NONBLOCK keeps a FIFO's open from
  // waiting for a writer where none is wanted, O_NOCTTY a terminal from
  // becoming ours.
  struct stat info;
  // stat follows symbolic links, so a link is judged by the file it points at.
  if (::stat(path.c_str(), &info) != 0) return -1;
  if (!isReadable(info.st_mode, pipes)) {
    errno = EINVAL;
    return -1;
  }
  // An expected FIFO opens blocking, waiting for a writer; other files get O_NONBLOCK, which
  // changes nothing for a regular file and only guards against something swapped in after the
  // stat.
  const int wait = S_ISFIFO(info.st_mode) ? 0 : O_NONBLOCK;
  ScopedDescriptor file(::open(path.c_str(), O_RDONLY | wait | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) return -1;
  // This check looks at what was actually opened, not at what the name led to at the stat.
  if (::fstat(file.get(), &info) != 0) return -1;
  if (!isReadable(info.st_mode, pipes)) {
    errno = EINVAL;
    return -1;
  }
  const int flags = ::fcntl(file.get(), F_GETFL);
  // Cleared only after the type check so later reads block as usual; on failure ScopedDescriptor
  // closes the file, keeping fcntl's errno.
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return -1;
  // Ownership passes to the caller; every earlier return lets ScopedDescriptor close the
  // descriptor.
  return file.release();
}

}  // namespace

int openRegularFile(const std::string& path) { return openForReading(path, false); }

int openRegularFileOrPipe(const std::string& path) { return openForReading(path, true); }

std::string resolvedPathOf(int descriptor, const std::string& path) {
  // realpath with a null buffer allocates its result with malloc, hence the free deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  struct stat open, named;
  // Device and inode together identify the file; a failed realpath or stat, or a path now leading
  // to another file, gives the empty string.
  if (resolved == nullptr || ::fstat(descriptor, &open) != 0 ||
      ::stat(resolved.get(), &named) != 0 || named.st_dev != open.st_dev ||
      named.st_ino != open.st_ino) {
    return std::string();
  }
  return resolved.get();
}

bool readOpenFile(int descriptor, std::string& content, unsigned long wanted) {
  std::unique_ptr<char[]> buffer(new char[kChunkBytes]);
  while (wanted > 0) {
    const std::size_t ask = wanted < kChunkBytes ? static_cast<std::size_t>(wanted) : kChunkBytes;
    const ssize_t got = ::read(descriptor, buffer.get(), ask);
    // An interrupted read consumed nothing and is simply retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    // Zero is end of file: a file shorter than wanted still returns true with what it had.
    if (got == 0) break;
    content.append(buffer.get(), static_cast<std::size_t>(got));
    wanted -= static_cast<unsigned long>(got);
  }
  return true;
}

void readFile(const std::string& path, std::string& content, int maxBytes, bool) {
  content.clear();
  const ScopedDescriptor file(openRegularFile(path));
  struct stat info;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    std::fprintf(stderr, "Could not open file: %s\n", path.c_str());
    return;
  }
  // The size is taken once from fstat, so bytes added to the file afterwards are not read.
  unsigned long wanted = info.st_size > 0 ? static_cast<unsigned long>(info.st_size) : 0;
  // maxBytes of zero or less means no limit: on a 5000-byte file, maxBytes 100 reads 100 bytes and
  // maxBytes 0 reads all 5000.
  if (maxBytes > 0 && static_cast<unsigned long>(maxBytes) < wanted) {
    wanted = static_cast<unsigned long>(maxBytes);
  }
  if (!readOpenFile(file.get(), content, wanted)) {
    std::printf("Error reading file:  %s\n", path.c_str());
    std::fflush(stdout);
  }
}

void readStream(std::ifstream& stream, std::string& content, unsigned long offset,
                unsigned long length) {
  content.clear();
  try {
    // A stream left at its end by an earlier read must still seek.
    stream.clear();
    stream.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
    // A failed seek leaves content empty and prints nothing.
    if (!stream) return;
    appendChunks(stream, content, length);
  } catch (const std::exception&) {
    std::printf("Error reading stream\n");
    std::fflush(stdout);
  }
}

int writeFile(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return -1;
  const std::size_t written = std::fwrite(content.data(), 1, content.size(), file);
  // fclose flushes buffered data, so its failure also counts as a failed write; the file is closed
  // in either case.
  const int closed = std::fclose(file);
  return (written == content.size() && closed == 0) ? 0 : -1;
}

int readLineFile(const std::string& path, std::vector<std::string>& lines, bool skipComments) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return -1;
  char buffer[kLinePieceBytes + 1];
  try {
    while (std::fgets(buffer, sizeof buffer, file) != nullptr) {
      stripLineEnd(buffer);
      // A line holding only CR or LF is empty after stripping and is dropped.
      if (buffer[0] == '\0' || (skipComments && buffer[0] == '#')) continue;
      lines.emplace_back(buffer);
    }
  } catch (...) {
    // emplace_back may throw std::bad_alloc; the file is closed before the exception goes on.
    std::fclose(file);
    throw;
  }
  std::fclose(file);
  return 0;
}

bool isMetaFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "r");
  if (file == nullptr) return false;
  char buffer[kLinePieceBytes + 1];
  const bool gotLine = std::fgets(buffer, sizeof buffer, file) != nullptr;
  std::fclose(file);
  if (!gotLine) return false;
  stripLineEnd(buffer);
  // F_OK tests existence only; a relative first line is looked up from the current directory.
  return buffer[0] != '\0' && ::access(buffer, F_OK) == 0;
}

long fileSize(const char* path) {
  struct stat info;
  if (path == nullptr || ::stat(path, &info) != 0) return -1;
  return static_cast<long>(info.st_size);
}

std::string buildCompletePath(const std::string& directory, const std::string& name) {
  std::string path = directory;
  // An empty directory gives the name alone: "" and "x" give "x", while "d" and "d/" both give
  // "d/x".
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

int split(const std::string& text, std::vector<std::string>& pieces,
          const std::string& delimiters) {
  const std::size_t before = pieces.size();
  xt::StringUtil::tokenize(text, pieces, delimiters);
  // Only the pieces this call added are counted: with 3 entries already present, "a,b" split on
  // "," returns 2.
  return static_cast<int>(pieces.size() - before);
}

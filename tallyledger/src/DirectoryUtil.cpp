/*
 * Makes, tests and deletes directories with POSIX calls. DeleteDir splits its path into a parent
 * and a last name, opens the parent, and opens the target relative to it without following a link.
 * It then hands that descriptor to EmptyDirectory, which walks the tree through descriptors alone
 * (fstatat, openat, unlinkat) and empties each subdirectory before removing it. Only when the tree
 * is empty does DeleteDir remove the directory itself.
 */
#include "tallyledger/src/DirectoryUtil.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace PEMB {

namespace {

constexpr mode_t kPrivateDirectoryMode = 0700;

void PrintOpenError(const std::string& path, int error) {
  std::printf("Error opening %s: %s", path.c_str(), std::strerror(error));
  std::fflush(stdout);
}

// Empties the directory open as `fd` (which this takes over) and reports
// whether everything went: 0, else 1. `shown` is its path for messages.
int EmptyDirectory(int fd, const std::string& shown) {
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    PrintOpenError(shown, errno);
    ::close(fd);
    return 1;
  }
  // Names first, changes after: the listing is not disturbed by removals.
  std::vector<std::string> names;
  // readdir returns null both at the end and on error, so errno is cleared before each call and
  // read after the loop to tell the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
    errno = 0;
  }
  // A read error marks the result as failed, yet the names gathered so far are still removed.
  int result = errno == 0 ? 0 : 1;
  const int dfd = ::dirfd(dir);
  for (const std::string& name : names) {
    const std::string entryPath = shown + "/" + name;
    struct stat st;
    // With AT_SYMLINK_NOFOLLOW a link to a directory reports as a link, so it is unlinked below
    // rather than entered.
    if (::fstatat(dfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      std::printf("Error statting %s: %s\n", entryPath.c_str(), std::strerror(errno));
      std::fflush(stdout);
      ::closedir(dir);
      return 1;
    }
    if (S_ISDIR(st.st_mode)) {
      const int child =
          ::openat(dfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child < 0) {
        PrintOpenError(entryPath, errno);
        ::closedir(dir);
        return 1;
      }
      // The recursion takes over `child` and closes it; any failure inside ends this level too,
      // and later names stay untouched.
      if (EmptyDirectory(child, entryPath) != 0) {
        ::closedir(dir);
        return 1;
      }
      if (::unlinkat(dfd, name.c_str(), AT_REMOVEDIR) != 0) result = 1;
    } else if (::unlinkat(dfd, name.c_str(), 0) != 0) {
      // Files, links, devices and sockets alike: the entry goes, nothing it
      // points at is touched.
      result = 1;
    }
  }
  ::closedir(dir);
  return result;
}

}  // namespace

int DirectoryUtil::CreateDir(const char* path) {
  int error = 0;
  // mkdir's mode is narrowed by the file-creation mask, so chmod sets 0700 afterwards; when that
  // fails, the new directory is removed and chmod's error is returned.
  if (::mkdir(path, kPrivateDirectoryMode) != 0) {
    error = errno;
  } else if (::chmod(path, kPrivateDirectoryMode) != 0) {
    error = errno;
    ::rmdir(path);
  }
  if (error != 0) {
    std::printf("CreateDirectory: Failed with error %d.\n", error);
    std::fflush(stdout);
  }
  return error;
}

bool DirectoryUtil::IsDirExist(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int DirectoryUtil::DeleteDir(const char* path) {
  std::string shown(path);
  std::string trimmed = shown;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  // Trailing slashes go first: "a/b/" gives parent "a" and name "b"; "/x" gives "/" and "x"; "x"
  // gives "." and "x"; "/" leaves an empty name and is refused.
  const size_t slash = trimmed.rfind('/');
  const std::string parent =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : trimmed.substr(0, slash));
  const std::string name = slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
  if (name.empty() || name == "." || name == ".." || name == "/") {
    PrintOpenError(shown, EINVAL);
    return 1;
  }
  const int parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0) {
    PrintOpenError(shown, errno);
    return 1;
  }
  const int fd = ::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    PrintOpenError(shown, errno);
    ::close(parentFd);
    return 1;
  }
  int result = EmptyDirectory(fd, trimmed);
  if (result == 0 && ::unlinkat(parentFd, name.c_str(), AT_REMOVEDIR) != 0) result = 1;
  ::close(parentFd);
  return result;
}

}  // namespace PEMB

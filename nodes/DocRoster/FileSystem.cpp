/*
 * Walks a start directory, collecting the paths of regular files whose type test passes into the
 * caller's list. Get validates the start path, resets the per-walk sets and starts the recursion.
 * ReadDirectory reads one directory's names, and GetFilesDirectories stats each one, recursing or
 * testing it. Problems collect errors instead of stopping the walk.
 */
#include "nodes/DocRoster/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>
#include <cerrno>
#include <cstring>
#include <memory>

FileSystem::FileSystem(const std::string& startPath, FileTypes& types, bool recurse,
                       bool noExtension, std::vector<std::string>& files)
    : startPath_(startPath),
      recurse_(recurse),
      noExtension_(noExtension),
      types_(types),
      files_(files) {}

FileSystem::FileSystem(FileTypes& types, bool recurse, bool noExtension,
                       std::vector<std::string>& files)
    : FileSystem(std::string(), types, recurse, noExtension, files) {}

void FileSystem::ValidateInitialPath(const std::string& path) {
  namespace fs = boost::filesystem;
  boost::system::error_code error;
  // Any failure to make the path absolute counts as a missing path.
  const fs::path absolute = fs::system_complete(fs::path(path), error);
  if (error) throw kPathMissing;
  // The error-code form reports a status it cannot read (a parent that may
  // not be searched) as status_error instead of throwing it.
  const fs::file_status status = fs::status(absolute, error);
  if (status.type() == fs::file_not_found || status.type() == fs::status_error) {
    throw kPathMissing;
  }
  if (status.type() != fs::directory_file) throw kPathNotDirectory;
}

void FileSystem::validateInitialPath() const { ValidateInitialPath(startPath_); }

void FileSystem::Get() {
  ValidateInitialPath(startPath_);
  // Only the walk's own state is reset; files_ keeps whatever the caller had in it.
  entered_.clear();
  problems_.clear();
  GetFilesDirectories(startPath_.c_str());
}

bool FileSystem::ReadDirectory(const char* directory, std::vector<std::string>& names) {
  // The unique_ptr closes the stream on every return path.
  const std::unique_ptr<DIR, int (*)(DIR*)> stream(::opendir(directory), &::closedir);
  struct stat self;
  // fstat on the open stream gives the identity of the directory actually opened, which is what
  // makes the entered check immune to links.
  if (stream == nullptr || ::fstat(::dirfd(stream.get()), &self) != 0) {
    const int error = errno;
    problems_.push_back({directory, error});
    return false;
  }
  // The directory as opened, whichever links led here.
  if (!entered_.insert({self.st_dev, self.st_ino}).second) return false;
  for (;;) {
    // readdir signals both the end and an error with null, so errno is cleared first to tell them
    // apart.
    errno = 0;
    const dirent* entry = ::readdir(stream.get());
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) names.emplace_back(name);
  }
  const int error = errno;
  // A read error keeps the names gathered so far and still counts as entered.
  if (error != 0) problems_.push_back({directory, error});
  return true;
}

void FileSystem::GetFilesDirectories(const char* directory) {
  // The directory is closed before any of its subdirectories is opened: the
  // walk holds one descriptor at any depth.
  std::vector<std::string> names;
  if (!ReadDirectory(directory, names)) return;

  std::string path(directory);
  path += '/';
  const size_t prefix = path.size();
  for (const std::string& name : names) {
    // One buffer is reused: it is cut back to "directory/" and the next name is appended.
    path.resize(prefix);
    path += name;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
      // A link to nothing, or an entry gone since it was read, is no loss.
      const int error = errno;
      // ENOENT and ELOOP mean a dangling link or a loop of links and are ignored; any other stat
      // error is kept as a problem.
      if (error != ENOENT && error != ELOOP) problems_.push_back({path, error});
      continue;
    }
    if (S_ISDIR(info.st_mode)) {
      // Without recurse, subdirectories are neither walked nor listed.
      if (recurse_) GetFilesDirectories(path.c_str());
    } else if (S_ISREG(info.st_mode)) {
      if (IsValidType(path)) files_.push_back(path);
    }
  }
}

bool FileSystem::IsValidType(const std::string& path) const {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  // A dot before the last slash, or none at all, means no extension. E.g. "a.d/file" and "a/b."
  // take noExtension_, "a/b.txt" tests "txt", and "a/.rc" tests "rc".
  if (dot == std::string::npos || dot < nameStart || dot + 1 == path.size()) return noExtension_;
  std::string extension = path.substr(dot + 1);
  return types_.Exists(extension);
}

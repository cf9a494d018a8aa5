#include "nodes/DocRoster/FileSystem.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <boost/system/error_code.hpp>
#include <cstring>

namespace {

// Closes the stream however the walk of its directory ends.
class DirectoryStream {
 public:
  explicit DirectoryStream(const char* path) : dir_(::opendir(path)) {}
  ~DirectoryStream() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirectoryStream(const DirectoryStream&) = delete;
  DirectoryStream& operator=(const DirectoryStream&) = delete;

  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

}  // namespace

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
  ancestors_.clear();
  GetFilesDirectories(startPath_.c_str());
}

void FileSystem::GetFilesDirectories(const char* directory) {
  const DirectoryStream stream(directory);
  if (stream.get() == nullptr) return;
  // The directory as opened, whichever links led here.
  struct stat self;
  if (::fstat(::dirfd(stream.get()), &self) != 0) return;
  const std::pair<dev_t, ino_t> key(self.st_dev, self.st_ino);
  if (std::find(ancestors_.begin(), ancestors_.end(), key) != ancestors_.end()) return;
  ancestors_.push_back(key);

  std::string path(directory);
  path += '/';
  const size_t prefix = path.size();
  while (const dirent* entry = ::readdir(stream.get())) {
    const char* name = entry->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    path.resize(prefix);
    path += name;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (recurse_) GetFilesDirectories(path.c_str());
    } else if (S_ISREG(info.st_mode)) {
      if (IsValidType(path)) files_.push_back(path);
    }
  }
  ancestors_.pop_back();
}

bool FileSystem::IsValidType(const std::string& path) const {
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart || dot + 1 == path.size()) return noExtension_;
  std::string extension = path.substr(dot + 1);
  return types_.Exists(extension);
}

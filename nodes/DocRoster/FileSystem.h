// FileSystem: checks the file-list node's start directory and walks it,
// appending the paths of the regular files whose extension the node's
// FileTypes hold.
//
// The walk reads each directory in the order the directory stream gives
// (unsorted), depth first and pre-order: a subdirectory is walked as soon as
// it is met when recurse is on, and never listed. Hidden names are handled
// like any other. Paths are the directory as given, "/" and the entry name,
// so a start path ending in "/" gives "//" after it. Entries are looked at
// through symbolic links: a link to a file is listed under the link's path
// and a link to a directory walked like one; but a directory already on the
// current walk path (the same device and inode as an ancestor) is not
// entered again, so a link to an ancestor cannot loop. Directories that
// cannot be opened and entries whose status cannot be read are skipped in
// silence.
//
// The type test takes the extension from the entry's own name, after its
// last "."; a name without one, or ending in one, is a file without
// extension. Extensions compare without regard to ASCII case.
//
// Ownership: the types and the result list are the caller's and outlive the
// walk; the walk only appends to the list, never clears it. Thread-safety:
// one thread at a time. Errors: the start-path check throws FileSystemError
// by value; the walk throws only std::bad_alloc.
#ifndef PEMB_NODES_DOCROSTER_FILESYSTEM_H_
#define PEMB_NODES_DOCROSTER_FILESYSTEM_H_

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "nodes/DocRoster/FileTypes.h"

// Why the start path cannot be walked.
enum FileSystemError {
  // Missing, or its status could not be determined (for instance a parent
  // directory that may not be searched).
  kPathMissing = 1,
  kPathNotDirectory = 5,  // it exists but is not a directory
};

class FileSystem {
 public:
  FileSystem(const std::string& startPath, FileTypes& types, bool recurse, bool noExtension,
             std::vector<std::string>& files);
  // The same without a start path (it stays empty).
  FileSystem(FileTypes& types, bool recurse, bool noExtension, std::vector<std::string>& files);
  FileSystem(const FileSystem&) = delete;
  FileSystem& operator=(const FileSystem&) = delete;

  // Throws FileSystemError unless `path`, made absolute against the current
  // directory and followed through links, is an existing directory. The
  // absolute form serves the check only.
  static void ValidateInitialPath(const std::string& path);
  // The same on the stored start path.
  void validateInitialPath() const;

  // Checks the stored start path, then walks it exactly as stored.
  void Get();
  // The walk of one directory, recursing as described above.
  void GetFilesDirectories(const char* directory);
  // The type test of one file path (only its last component counts).
  bool IsValidType(const std::string& path) const;

  const std::string& startPath() const { return startPath_; }

 private:
  std::string startPath_;
  bool recurse_;
  bool noExtension_;
  FileTypes& types_;
  std::vector<std::string>& files_;
  // (device, inode) of each directory on the current walk path.
  std::vector<std::pair<dev_t, ino_t>> ancestors_;
};

#endif  // PEMB_NODES_DOCROSTER_FILESYSTEM_H_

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
// and a link to a directory walked like one; but each directory (device and
// inode, as opened) is entered once per walk, under the first path that
// reaches it, so links can neither loop nor list a directory's files twice,
// and the walk takes time linear in the tree. A directory's names are read
// and the directory closed before its subdirectories are walked, so the walk
// holds one descriptor at any depth. A directory that cannot be opened or
// read, and an entry whose status cannot be read for another reason than
// that it is gone (a link to nothing, a loop of links), is skipped and kept
// in problems() for the caller to report.
//
// The type test takes the extension from the entry's own name, after its
// last "."; a name without one, or ending in one, is a file without
// extension. Extensions compare without regard to ASCII case.
//
// Ownership: the types and the result list are the caller's and outlive the
// walk; the walk only appends to the list, never clears it. Thread-safety:
// one thread at a time. Errors: the start-path check throws FileSystemError
// by value; the walk throws only std::bad_alloc and keeps the rest in
// problems().
#ifndef PEMB_NODES_DOCROSTER_FILESYSTEM_H_
#define PEMB_NODES_DOCROSTER_FILESYSTEM_H_

#include <sys/types.h>

#include <set>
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

  // What the last walk skipped, in walk order: the path and the errno value.
  struct Problem {
    std::string path;
    int error;
  };
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  // Appends the names of `directory` but "." and ".." to `names`; false,
  // adding none, when it cannot be opened (a problem) or was entered before.
  bool ReadDirectory(const char* directory, std::vector<std::string>& names);

  std::string startPath_;
  bool recurse_;
  bool noExtension_;
  FileTypes& types_;
  std::vector<std::string>& files_;
  // (device, inode) of each directory the walk entered.
  std::set<std::pair<dev_t, ino_t>> entered_;
  std::vector<Problem> problems_;
};

#endif  // PEMB_NODES_DOCROSTER_FILESYSTEM_H_

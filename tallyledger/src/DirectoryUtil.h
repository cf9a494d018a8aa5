// PEMB::DirectoryUtil: making, testing and deleting the session store's
// directories.
//
// Directories are private to their user: made with mode 0700. Deletion never
// follows a link: a link (or a device, a socket) inside the tree is unlinked
// as an entry, and a link at the path itself is refused.
//
// Thread-safety: no state; calls on different paths may run at once.
// Errors: results only, each failing step with a line on standard output
// (texts below); nothing throws.
#ifndef PEMB_TALLYLEDGER_SRC_DIRECTORYUTIL_H_
#define PEMB_TALLYLEDGER_SRC_DIRECTORYUTIL_H_

namespace PEMB {

class DirectoryUtil {
 public:
  // One level (the parent must exist), mode 0700 whatever the process's
  // file-creation mask; 0, else the error number after
  // "CreateDirectory: Failed with error <n>.\n".
  static int CreateDir(const char* path);
  // Whether the path names a directory (links followed).
  static bool IsDirExist(const char* path);
  // Deletes the directory `path` and everything in it; 0 when nothing stays,
  // else 1. Prints "Error opening <path>: <reason>" when a directory does not
  // open (a link at `path` does not) and "Error statting <entry>: <reason>\n"
  // when an entry cannot be examined, and stops there.
  static int DeleteDir(const char* path);
};

}  // namespace PEMB

#endif  // PEMB_TALLYLEDGER_SRC_DIRECTORYUTIL_H_

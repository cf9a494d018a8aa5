// CRecordFile: one file of fixed-size records (the session table, the
// compaction's new table, the update's redo record) reached through one
// descriptor.
//
// Ownership: the object owns its descriptor and closes it when destroyed.
// Thread-safety: an object is used by one thread at a time. The lock is a
// POSIX record lock (lockf): it belongs to the process, and any close of a
// descriptor of the file by the process drops it, so a holder reads and writes
// through this one object only.
//
// Errors: every operation returns 0 or the system's error number, after one
// line on standard error ("<operation text>" then the number, flushed).
// ReadRecord never writes a line, and a missing file is an answer of
// OpenExistingRecordFile and IsFileAtPath, not a failure.
#ifndef PEMB_TALLYLEDGER_SRC_RECORDFILE_H_
#define PEMB_TALLYLEDGER_SRC_RECORDFILE_H_

#include <sys/types.h>

#include <string>

class CRecordFile {
 public:
  static constexpr int RECORD_FILE_EOF = 999;

  // Keeps the path; not open.
  explicit CRecordFile(const std::string& path);
  // Closes the file when it is open (a failure reported as CloseRecordFile's).
  ~CRecordFile();
  CRecordFile(const CRecordFile&) = delete;
  CRecordFile& operator=(const CRecordFile&) = delete;

  // Opening. The file is private to its user: made with mode 0600 and set
  // to 0600 (so a table of another user, which cannot be set, does not open);
  // a link at the path is not followed and anything but a regular file is
  // refused (EINVAL).
  //
  // Opens for reading and writing, making the file when it is missing.
  int OpenRecordFile();
  // Makes a new file; EEXIST when something is at the path.
  int CreateNewRecordFile();
  // Opens an existing file; ENOENT, with no line, when there is none.
  int OpenExistingRecordFile();
  // Closes; afterwards not open.
  int CloseRecordFile();
  // Removes the file at the path.
  int DeleteRecordFile();
  // Renames the file to `target`, which it replaces; path() becomes `target`.
  int RenameRecordFile(const std::string& target);

  // Data. Writes all `size` bytes at the current position, over short writes
  // and interruptions; `*written` (when given) receives the count written,
  // also on failure.
  int WriteRecord(const char* data, int size, int* written = nullptr);
  // 0 when `size` bytes were read; RECORD_FILE_EOF when the file ended first
  // (nothing left, or a short tail, which is consumed); else the error number.
  int ReadRecord(char* buffer, int size);
  // Forces the file's data to the disk (fsync).
  int FlushRecordFile();
  // Forces a directory's entries to the disk (a rename in it, say).
  static int FlushDirectory(const std::string& path);

  // Position and length.
  int SeekBeginOfFile();
  int SeekFilePosFromCurrent(int offset);
  int SeekFilePos(off_t position);
  int SeekEndOfFile();
  int GetRecordFileSize(off_t* size);
  // Truncates to length 0 / to `length`; the position does not change.
  int EraseContentOfFile();
  int TruncateRecordFile(off_t length);

  // Locking. Takes the exclusive lock on the one byte at the current
  // position, waiting while another process holds it.
  int LockRecordFile();
  // Releases the byte that LockRecordFile locked (the same record lock, by
  // its absolute offset), wherever the position is; the position stays.
  int UnLockRecordFile();
  // `*same`: whether the open file is still the file at path() (device and
  // inode; false when nothing is there), e.g. after a rename replaced it.
  int IsFileAtPath(bool* same);

  bool IsOpen() const { return open_; }
  const std::string& path() const { return path_; }

 private:
  int OpenWith(int flags, bool reportMissing);

  int fd_ = -1;
  bool open_ = false;
  off_t lockedAt_ = -1;
  dev_t device_ = 0;  // of the open file
  ino_t inode_ = 0;
  std::string path_;
};

#endif  // PEMB_TALLYLEDGER_SRC_RECORDFILE_H_

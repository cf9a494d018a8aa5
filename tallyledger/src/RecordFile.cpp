/*
 * Wraps one file descriptor in POSIX calls for a file of fixed-size records. OpenWith is the
 * common path of the three opening calls: it opens without following links, accepts only a regular
 * file, forces mode 0600 and keeps the device and inode that IsFileAtPath later compares with the
 * path. Reads, writes and seeks all go through that descriptor. LockRecordFile remembers the
 * offset it locked so that UnLockRecordFile can release it after the position has moved.
 */
#include "tallyledger/src/RecordFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

namespace {

constexpr mode_t kPrivateFileMode = 0600;

// One diagnostic line; returns `error` so a failing step reads
// `return Report(text, errno)`.
int Report(const char* text, int error) {
  // std::endl flushes, so the line is out even when the process is killed right after.
  std::cerr << text << error << std::endl;
  return error;
}

int ReportOpen(const std::string& path, int error) {
  std::cerr << "CRecordFile::OpenRecordFile: Failed to open file: " << path << ". Error = " << error
            << std::endl;
  return error;
}

}  // namespace

CRecordFile::CRecordFile(const std::string& path) : path_(path) {}

CRecordFile::~CRecordFile() {
  if (open_) CloseRecordFile();
}

int CRecordFile::OpenWith(int flags, bool reportMissing) {
  if (open_) CloseRecordFile();
  int fd;
  do {
    // Mode 0600 applies only when O_CREAT makes the file, and the file-creation mask may narrow
    // it; the fchmod below settles the mode either way.
    fd = ::open(path_.c_str(), flags | O_RDWR | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    // A missing file is an answer for OpenExistingRecordFile, which passes reportMissing false, so
    // no line is printed.
    if (error == ENOENT && !reportMissing) return error;
    return ReportOpen(path_, error);
  }
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    // A FIFO or device would block or lie to the record reads.
    error = EINVAL;
  } else if ((st.st_mode & 07777) != kPrivateFileMode && ::fchmod(fd, kPrivateFileMode) != 0) {
    // fchmod fails on a file owned by another user, so such a table does not open.
    error = errno;
  }
  if (error != 0) {
    ::close(fd);
    return ReportOpen(path_, error);
  }
  fd_ = fd;
  open_ = true;
  lockedAt_ = -1;
  device_ = st.st_dev;
  inode_ = st.st_ino;
  return 0;
}

int CRecordFile::OpenRecordFile() { return OpenWith(O_CREAT, true); }

int CRecordFile::CreateNewRecordFile() { return OpenWith(O_CREAT | O_EXCL, true); }

int CRecordFile::OpenExistingRecordFile() { return OpenWith(0, false); }

int CRecordFile::CloseRecordFile() {
  if (!open_) return 0;
  const int fd = fd_;
  // State is cleared before close, so the object counts as closed even when close reports an
  // error.
  open_ = false;
  fd_ = -1;
  lockedAt_ = -1;
  // Linux frees the descriptor even when close fails, so it is never retried.
  if (::close(fd) != 0) {
    return Report("CRecordFile::CloseRecordFile: Failed to close file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::DeleteRecordFile() {
  // Removes the name only; the open descriptor, if any, still reaches the file.
  if (std::remove(path_.c_str()) != 0) {
    return Report("CRecordFile::DeleteRecordFile: Failed to delete file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::RenameRecordFile(const std::string& target) {
  if (std::rename(path_.c_str(), target.c_str()) != 0) {
    return Report("CRecordFile::RenameRecordFile: Failed to rename file. Error = ", errno);
  }
  // path_ changes only on success; device and inode stay, so IsFileAtPath still holds for the new
  // path.
  path_ = target;
  return 0;
}

int CRecordFile::WriteRecord(const char* data, int size, int* written) {
  int done = 0;
  int error = 0;
  // Example: for size 840, a first write of 420 bytes leaves done at 420, and the next call writes
  // the other 420, making done 840.
  while (done < size) {
    const ssize_t n = ::write(fd_, data + done, static_cast<size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A write of 0 bytes makes no progress; it is taken for a full disk.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
  }
  if (written != nullptr) *written = done;
  if (error != 0) return Report("CRecordFile::WriteRecord: Failed to write. Error = ", error);
  return 0;
}

int CRecordFile::ReadRecord(char* buffer, int size) {
  int done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd_, buffer + done, static_cast<size_t>(size - done));
    if (n > 0) {
      done += static_cast<int>(n);
    } else if (n == 0) {
      // Returned even after a partial read: asking for 840 bytes with 300 left reads the 300, then
      // gets 0 and answers RECORD_FILE_EOF with those bytes consumed.
      return RECORD_FILE_EOF;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

int CRecordFile::FlushRecordFile() {
  if (::fsync(fd_) != 0) {
    return Report("CRecordFile::FlushRecordFile: Failed to flush. Error = ", errno);
  }
  return 0;
}

int CRecordFile::FlushDirectory(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int error = 0;
  if (fd < 0) {
    error = errno;
  } else {
    // The fsync error is captured before close, which could overwrite errno.
    if (::fsync(fd) != 0) error = errno;
    ::close(fd);
  }
  if (error != 0) {
    return Report("CRecordFile::FlushDirectory: Failed to flush directory. Error = ", error);
  }
  return 0;
}

int CRecordFile::SeekBeginOfFile() {
  if (::lseek(fd_, 0, SEEK_SET) < 0) {
    return Report("CRecordFile::SeekBeginOfFile: Failed to seek begin of file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::SeekFilePosFromCurrent(int offset) {
  if (::lseek(fd_, offset, SEEK_CUR) < 0) {
    return Report("CRecordFile::SeekFilePosFromCurrent: Failed to seek file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::SeekFilePos(off_t position) {
  if (::lseek(fd_, position, SEEK_SET) < 0) {
    return Report("CRecordFile::SeekFilePos: Failed to seek file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::SeekEndOfFile() {
  if (::lseek(fd_, 0, SEEK_END) < 0) {
    return Report("CRecordFile::SeekEndOfFile: Failed to seek end of file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::GetRecordFileSize(off_t* size) {
  struct stat st;
  if (::fstat(fd_, &st) != 0) {
    return Report("CRecordFile::GetRecordFileSize: Failed to read the file size. Error = ", errno);
  }
  *size = st.st_size;
  return 0;
}

int CRecordFile::EraseContentOfFile() {
  if (::ftruncate(fd_, 0) != 0) {
    return Report("CRecordFile::EraseContentOfFile: Failed to erase content of file. Error = ",
                  errno);
  }
  return 0;
}

int CRecordFile::TruncateRecordFile(off_t length) {
  if (::ftruncate(fd_, length) != 0) {
    return Report("CRecordFile::TruncateRecordFile: Failed to truncate file. Error = ", errno);
  }
  return 0;
}

int CRecordFile::LockRecordFile() {
  const off_t at = ::lseek(fd_, 0, SEEK_CUR);
  // lockf locks from the current position, so that position is read first and kept; a failing
  // lseek leaves its errno for the report.
  int result = at < 0 ? -1 : 0;
  if (result == 0) {
    do {
      // F_LOCK waits while another process holds the byte; an interruption by a signal retries.
      result = ::lockf(fd_, F_LOCK, 1);
    } while (result != 0 && errno == EINTR);
  }
  if (result != 0) {
    return Report("CRecordFile::LockRecordFile: Failed to lock file. Error = ", errno);
  }
  lockedAt_ = at;
  return 0;
}

int CRecordFile::UnLockRecordFile() {
  // lockf works from the current position, which has moved on since the
  // lock: the same lock released at the locked byte, the position untouched.
  struct flock region = {};
  region.l_type = F_UNLCK;
  region.l_whence = SEEK_SET;
  region.l_start = lockedAt_ < 0 ? 0 : lockedAt_;
  region.l_len = 1;
  if (::fcntl(fd_, F_SETLK, &region) != 0) {
    return Report("CRecordFile::UnLockRecordFile: Failed to unlock file. Error = ", errno);
  }
  lockedAt_ = -1;
  return 0;
}

int CRecordFile::IsFileAtPath(bool* same) {
  if (!open_) {
    return Report("CRecordFile::IsFileAtPath: Failed to examine file. Error = ", EBADF);
  }
  struct stat named;
  // lstat is used, so a link now at the path has its own inode and compares as not the same file.
  if (::lstat(path_.c_str(), &named) != 0) {
    if (errno != ENOENT) {
      return Report("CRecordFile::IsFileAtPath: Failed to examine file. Error = ", errno);
    }
    *same = false;
    return 0;
  }
  *same = named.st_dev == device_ && named.st_ino == inode_;
  return 0;
}

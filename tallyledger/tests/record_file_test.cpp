// The record file: its operations, their diagnostic lines, its modes and its
// lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "tallyledger/src/RecordFile.h"
#include "tallyledger/tests/LedgerTestSupport.h"
#include "testsupport/TempDir.h"

namespace {

using ledger_test::Capture;
using ledger_test::ModeOf;
using pemb_test::TempDir;

// Runs `body` in a child process; its exit code (or 128 + the signal).
int InChild(const std::function<int()>& body) {
  // The child leaves with _exit, so it runs none of the atexit handlers or stdio flushes it copied
  // from the parent; only the low 8 bits of body's result reach the parent.
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit gives its code; a death by signal gives 128 plus the signal number, so SIGKILL
  // (9) comes back as 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Every failing operation writes its own line: text, error number, line end.
// A file that is not open fails each with EBADF (9).
TEST(RecordFile, EachFailingOperationWritesItsLine) {
  // Each case pairs one operation on a never-opened file with the result it must return and the
  // exact stderr text it must leave.
  struct Case {
    const char* name;
    std::function<int(CRecordFile&)> call;
    int error;
    const char* line;
  };
  // Shared by reference with the WriteRecord and ReadRecord lambdas, one 840-byte record.
  char buffer[840] = {};
  const Case cases[] = {
      {"WriteRecord", [&](CRecordFile& f) { return f.WriteRecord(buffer, 840); }, EBADF,
       "CRecordFile::WriteRecord: Failed to write. Error = 9\n"},
      {"FlushRecordFile", [](CRecordFile& f) { return f.FlushRecordFile(); }, EBADF,
       "CRecordFile::FlushRecordFile: Failed to flush. Error = 9\n"},
      {"SeekBeginOfFile", [](CRecordFile& f) { return f.SeekBeginOfFile(); }, EBADF,
       "CRecordFile::SeekBeginOfFile: Failed to seek begin of file. Error = 9\n"},
      {"SeekFilePosFromCurrent", [](CRecordFile& f) { return f.SeekFilePosFromCurrent(-840); },
       EBADF, "CRecordFile::SeekFilePosFromCurrent: Failed to seek file. Error = 9\n"},
      {"SeekEndOfFile", [](CRecordFile& f) { return f.SeekEndOfFile(); }, EBADF,
       "CRecordFile::SeekEndOfFile: Failed to seek end of file. Error = 9\n"},
      {"EraseContentOfFile", [](CRecordFile& f) { return f.EraseContentOfFile(); }, EBADF,
       "CRecordFile::EraseContentOfFile: Failed to erase content of file. Error = 9\n"},
      {"LockRecordFile", [](CRecordFile& f) { return f.LockRecordFile(); }, EBADF,
       "CRecordFile::LockRecordFile: Failed to lock file. Error = 9\n"},
      {"UnLockRecordFile", [](CRecordFile& f) { return f.UnLockRecordFile(); }, EBADF,
       "CRecordFile::UnLockRecordFile: Failed to unlock file. Error = 9\n"},
      {"DeleteRecordFile", [](CRecordFile& f) { return f.DeleteRecordFile(); }, ENOENT,
       "CRecordFile::DeleteRecordFile: Failed to delete file. Error = 2\n"},
      {"SeekFilePos", [](CRecordFile& f) { return f.SeekFilePos(840); }, EBADF,
       "CRecordFile::SeekFilePos: Failed to seek file. Error = 9\n"},
      {"TruncateRecordFile", [](CRecordFile& f) { return f.TruncateRecordFile(840); }, EBADF,
       "CRecordFile::TruncateRecordFile: Failed to truncate file. Error = 9\n"},
      {"GetRecordFileSize",
       [](CRecordFile& f) {
         off_t size;
         return f.GetRecordFileSize(&size);
       },
       EBADF, "CRecordFile::GetRecordFileSize: Failed to read the file size. Error = 9\n"},
      {"RenameRecordFile", [](CRecordFile& f) { return f.RenameRecordFile(f.path() + ".to"); },
       ENOENT, "CRecordFile::RenameRecordFile: Failed to rename file. Error = 2\n"},
      // A read failure is the caller's to report.
      {"ReadRecord", [&](CRecordFile& f) { return f.ReadRecord(buffer, 840); }, EBADF, ""},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // A fresh unopened object per case, so no case sees state left by another. missing.dat is
    // never created, which is why DeleteRecordFile and RenameRecordFile fail with ENOENT (2)
    // instead of EBADF.
    CRecordFile file(dir.file("missing.dat"));
    int result = 0;
    // Capture collects both streams during the call; the line must be on stderr, and stdout must
    // stay empty.
    const auto streams = Capture([&] { result = c.call(file); });
    EXPECT_EQ(c.line, streams.err) << c.name;
    EXPECT_EQ("", streams.out) << c.name;
    EXPECT_EQ(c.error, result) << c.name;
  }
}

TEST(RecordFile, OpenFailureNamesThePath) {
  TempDir dir;
  const std::string path = dir.file("no/such/folder/t.dat");
  CRecordFile file(path);
  int result = 0;
  // The missing parent folders give ENOENT, so OpenRecordFile does not create them.
  const auto streams = Capture([&] { result = file.OpenRecordFile(); });
  EXPECT_EQ(ENOENT, result);
  EXPECT_EQ("CRecordFile::OpenRecordFile: Failed to open file: " + path + ". Error = 2\n",
            streams.err);
  EXPECT_FALSE(file.IsOpen());
}

// Opening makes a private file and refuses what is not a regular file of its
// own: a link (not followed), a directory, a FIFO (which would block reads).
TEST(RecordFile, OpensOnlyARegularFileAndMakesItPrivate) {
  TempDir dir;
  // With umask 0 nothing is masked, so a 0600 result comes from the code itself; the saved mask is
  // put back below.
  const mode_t saved = ::umask(0);
  {
    CRecordFile made(dir.file("made.dat"));
    EXPECT_EQ(0, made.OpenRecordFile());
    EXPECT_EQ(0600u, ModeOf(dir.file("made.dat")));
  }
  ::umask(0277);
  {
    // Umask 0277 would strip the owner's write bit from a newly created file, yet the mode must
    // still end at 0600, so it cannot rest on the creation mode alone.
    CRecordFile narrowed(dir.file("narrowed.dat"));
    EXPECT_EQ(0, narrowed.OpenRecordFile());
    EXPECT_EQ(0600u, ModeOf(dir.file("narrowed.dat")));
  }
  ::umask(saved);
  // An existing file with mode 0777 is narrowed to 0600 when opened.
  dir.writeFile("open.dat", "x");
  ::chmod(dir.file("open.dat").c_str(), 0777);
  CRecordFile open(dir.file("open.dat"));
  EXPECT_EQ(0, open.OpenRecordFile());
  EXPECT_EQ(0600u, ModeOf(dir.file("open.dat")));

  dir.writeFile("target.dat", "untouched");
  // The link's target holds content that is checked at the end, so the refusal must come before
  // anything is written through the link.
  ASSERT_EQ(0, ::symlink(dir.file("target.dat").c_str(), dir.file("link.dat").c_str()));
  ASSERT_EQ(0, ::mkdir(dir.file("folder.dat").c_str(), 0700));
  ASSERT_EQ(0, ::mkfifo(dir.file("fifo.dat").c_str(), 0600));
  struct Case {
    const char* name;
    int error;
  };
  // ELOOP is what open reports for a final symbolic link it does not follow; EISDIR is for the
  // directory.
  const Case cases[] = {{"link.dat", ELOOP}, {"folder.dat", EISDIR}, {"fifo.dat", EINVAL}};
  for (const Case& c : cases) {
    CRecordFile file(dir.file(c.name));
    int result = 0;
    const auto streams = Capture([&] { result = file.OpenRecordFile(); });
    EXPECT_EQ(c.error, result) << c.name;
    EXPECT_FALSE(file.IsOpen()) << c.name;
    // Only the part of the line naming the path is checked, since the error number in the line
    // differs from case to case.
    EXPECT_NE(std::string::npos, streams.err.find("Failed to open file: " + dir.file(c.name)))
        << c.name;
  }
  EXPECT_EQ("untouched", dir.readFile("target.dat"));
}

TEST(RecordFile, NewAndExistingOpens) {
  TempDir dir;
  CRecordFile fresh(dir.file("new.dat"));
  // The second object on the same path gets EEXIST, so CreateNewRecordFile only succeeds where no
  // file exists yet.
  EXPECT_EQ(0, fresh.CreateNewRecordFile());
  CRecordFile again(dir.file("new.dat"));
  int result = 0;
  Capture([&] { result = again.CreateNewRecordFile(); });
  EXPECT_EQ(EEXIST, result);
  CRecordFile missing(dir.file("missing.dat"));
  // Unlike OpenRecordFile, a missing path gives ENOENT with no diagnostic line and leaves no file
  // behind.
  const auto streams = Capture([&] { result = missing.OpenExistingRecordFile(); });
  EXPECT_EQ(ENOENT, result);
  EXPECT_EQ("", streams.err);
  EXPECT_FALSE(ledger_test::Exists(dir.file("missing.dat")));
}

// Reads give whole records, then 999 without a line, also for a short tail.
TEST(RecordFile, ReadsWholeRecordsThenEndOfFile) {
  TempDir dir;
  // Two full records and a 100-byte tail: the loop sees 'a' then 'b', and the tail gives
  // RECORD_FILE_EOF, not a partial record.
  dir.writeFile("t.dat", std::string(840, 'a') + std::string(840, 'b') + std::string(100, 'c'));
  CRecordFile file(dir.file("t.dat"));
  ASSERT_EQ(0, file.OpenRecordFile());
  char buffer[840];
  std::string seen;
  const auto streams = Capture([&] {
    int result;
    while ((result = file.ReadRecord(buffer, 840)) == 0) seen += buffer[0];
    EXPECT_EQ(CRecordFile::RECORD_FILE_EOF, result);
    // A second read past the end again gives RECORD_FILE_EOF.
    EXPECT_EQ(CRecordFile::RECORD_FILE_EOF, file.ReadRecord(buffer, 840));
  });
  EXPECT_EQ("ab", seen);
  EXPECT_EQ("", streams.err);
}

TEST(RecordFile, SeeksTruncatesAndRenames) {
  TempDir dir;
  dir.writeFile("t.dat", "0123456789");
  CRecordFile file(dir.file("t.dat"));
  ASSERT_EQ(0, file.OpenRecordFile());
  char c;
  ASSERT_EQ(0, file.SeekEndOfFile());
  // From the end of the ten bytes, back 3 is offset 7, so '7' is read; SeekFilePos(2) is absolute
  // and gives '2'.
  ASSERT_EQ(0, file.SeekFilePosFromCurrent(-3));
  ASSERT_EQ(0, file.ReadRecord(&c, 1));
  EXPECT_EQ('7', c);
  ASSERT_EQ(0, file.SeekFilePos(2));
  ASSERT_EQ(0, file.ReadRecord(&c, 1));
  EXPECT_EQ('2', c);
  // Truncating to 4 leaves "0123"; the size comes back through the pointer.
  ASSERT_EQ(0, file.TruncateRecordFile(4));
  off_t size = 0;
  ASSERT_EQ(0, file.GetRecordFileSize(&size));
  EXPECT_EQ(4, size);
  bool same = false;
  // IsFileAtPath reports through its out parameter whether the open file is still the one the path
  // names.
  ASSERT_EQ(0, file.IsFileAtPath(&same));
  EXPECT_TRUE(same);

  // Another file renamed over the path: the open file is no longer the one there.
  dir.writeFile("other.dat", "x");
  CRecordFile other(dir.file("other.dat"));
  // After a rename the object's path() is the new name.
  ASSERT_EQ(0, other.RenameRecordFile(dir.file("t.dat")));
  EXPECT_EQ(dir.file("t.dat"), other.path());
  ASSERT_EQ(0, file.IsFileAtPath(&same));
  EXPECT_FALSE(same);
  // The erase acts on the open file, which is no longer named, so the file now at the path keeps
  // "x".
  ASSERT_EQ(0, file.EraseContentOfFile());
  ASSERT_EQ(0, file.GetRecordFileSize(&size));
  EXPECT_EQ(0, size);
  EXPECT_EQ("x", dir.readFile("t.dat"));
}

// The lock is taken on byte 0 after the open; the unlock releases that byte
// even when the file has moved on, so another process can take it at once.
TEST(RecordFile, UnlockReleasesTheLockedByteWhereverThePositionIs) {
  TempDir dir;
  dir.writeFile("t.dat", std::string(1680, 'r'));
  CRecordFile file(dir.file("t.dat"));
  ASSERT_EQ(0, file.OpenRecordFile());
  ASSERT_EQ(0, file.LockRecordFile());
  const std::string path = dir.file("t.dat");
  // A child's test of byte 0: 0 when free, 1 when another process holds it.
  auto byteZeroHeld = [&] {
    return InChild([&] {
      // A separate process with its own descriptor: F_TEST on one byte from offset 0 succeeds only
      // when no other process holds a lock there.
      const int fd = ::open(path.c_str(), O_RDWR);
      return ::lockf(fd, F_TEST, 1) == 0 ? 0 : 1;
    });
  };
  EXPECT_EQ(1, byteZeroHeld());
  // Moving to offset 1680 first means an unlock taken from the current position would miss byte 0.
  ASSERT_EQ(0, file.SeekEndOfFile());
  ASSERT_EQ(0, file.UnLockRecordFile());
  EXPECT_EQ(0, byteZeroHeld());
  // The position is where it was.
  char c;
  // Still at offset 1680, so a one-byte read gives end of file.
  EXPECT_EQ(CRecordFile::RECORD_FILE_EOF, file.ReadRecord(&c, 1));
}

// A write cut by a file-size limit reports the part written; the rest of the
// file is untouched.
TEST(RecordFile, WriteCutByAFileSizeLimitReportsThePartWritten) {
  TempDir dir;
  dir.writeFile("t.dat", std::string(4200, 'o'));
  const std::string path = dir.file("t.dat");
  const int code = InChild([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    // The write starts at 3360, so only 4096 - 3360 = 736 bytes fit under this limit.
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    CRecordFile file(path);
    // Return codes 10 to 13 tell the parent which step failed, since checks inside the child would
    // not reach the test.
    if (file.OpenRecordFile() != 0 || file.SeekFilePos(3360) != 0) return 10;
    const std::string record(840, 'n');
    int written = -1;
    ::testing::internal::CaptureStderr();
    // The third argument receives the count written, even though the call fails.
    const int result = file.WriteRecord(record.data(), 840, &written);
    const std::string err = ::testing::internal::GetCapturedStderr();
    if (result != EFBIG) return 11;
    if (written != 736) return 12;
    return err == "CRecordFile::WriteRecord: Failed to write. Error = 27\n" ? 0 : 13;
  });
  EXPECT_EQ(0, code);
  // Bytes 0 to 3359 and 4096 to 4199 stay 'o'; only the 736 bytes up to the limit become 'n'.
  EXPECT_EQ(std::string(3360, 'o') + std::string(736, 'n') + std::string(104, 'o'),
            pemb_test::ReadWholeFile(path));
}

}  // namespace

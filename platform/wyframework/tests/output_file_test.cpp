// The run tools' output file on the way to its place: the syncs that make
// the new output durable, a sync that fails or is stopped, and a folder
// that takes no new file. This program's own fsync stands in for the C
// library's, so that a test can fail or slow it and see what it was given.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/wyframework/OutputFile.h"
#include "testsupport/DescriptorLimit.h"
#include "testsupport/RunTool.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unchangeable.h"

namespace {

enum class FsyncFault { kNone, kFiles, kFolders };
FsyncFault g_outputFsyncFault = FsyncFault::kNone;
// A sync during which this process is asked to stop, and takes a while.
FsyncFault g_outputFsyncStopped = FsyncFault::kNone;

// A folder synced, and what the output held at that moment.
struct SyncedFolder {
  dev_t device;
  ino_t inode;
  std::string outputThen;
};
std::vector<SyncedFolder> g_outputFoldersSynced;
std::string g_outputWatched;  // the output whose bytes a folder sync notes

}  // namespace

extern "C" int fsync(int fd) {
  struct stat info;
  const bool folder = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  if ((g_outputFsyncFault == FsyncFault::kFiles && !folder) ||
      (g_outputFsyncFault == FsyncFault::kFolders && folder)) {
    errno = EIO;
    return -1;
  }
  if ((g_outputFsyncStopped == FsyncFault::kFiles && !folder) ||
      (g_outputFsyncStopped == FsyncFault::kFolders && folder)) {
    ::kill(::getpid(), SIGTERM);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (folder && !g_outputWatched.empty()) {
    g_outputFoldersSynced.push_back(
        {info.st_dev, info.st_ino, pemb_test::ReadWholeFile(g_outputWatched)});
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

namespace fs = std::filesystem;

// Writes a header and one row to `path` and commits.
bool WriteAndCommit(wyframework::OutputFile& out, const std::string& path) {
  return out.Open(path, "test") && out.Write("h\n", 0) && out.Write("r\n", 1) && out.Commit();
}

// The folder that holds the output is synced after the rename: an output in
// a folder, one named by a link into another folder (that folder holds the
// file replaced) and a new output.
TEST(WyOutputFile, CommitSyncsTheFolderAfterTheRename) {
  pemb_test::TempDir dir;
  const std::string root = fs::canonical(dir.path()).string();
  dir.writeFile("a/out.csv", "earlier\n");
  dir.writeFile("b/real.csv", "earlier\n");
  fs::create_symlink(root + "/b/real.csv", root + "/a/link.csv");
  struct Case {
    std::string path;    // given to Open
    std::string folder;  // synced
    std::string file;    // replaced
  };
  const Case cases[] = {
      {root + "/a/out.csv", root + "/a", root + "/a/out.csv"},
      {root + "/a/link.csv", root + "/b", root + "/b/real.csv"},
      {root + "/a/new.csv", root + "/a", root + "/a/new.csv"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    g_outputFoldersSynced.clear();
    g_outputWatched = c.file;
    wyframework::OutputFile out;
    const bool committed = WriteAndCommit(out, c.path);
    g_outputWatched.clear();
    ASSERT_TRUE(committed) << out.error();
    struct stat folder;
    ASSERT_EQ(0, ::stat(c.folder.c_str(), &folder));
    bool synced = false;
    for (const SyncedFolder& s : g_outputFoldersSynced) {
      if (s.device == folder.st_dev && s.inode == folder.st_ino) {
        synced = true;
        EXPECT_EQ("h\nr\n", s.outputThen) << "synced before the rename";
      }
    }
    EXPECT_TRUE(synced) << g_outputFoldersSynced.size() << " folders synced, not " << c.folder;
    EXPECT_EQ("h\nr\n", pemb_test::ReadWholeFile(c.file));
  }
}

// A sync that fails fails the commit and leaves no descriptor open. A failed
// sync of the file keeps the earlier output; one of the folder comes after
// the rename and says so.
TEST(WyOutputFile, AFailedSyncClosesTheFileAndSaysWhatStays) {
  struct Case {
    FsyncFault fault;
    std::string error;  // "" for the folder's message
    std::string output;
  };
  const Case cases[] = {
      {FsyncFault::kFiles, std::strerror(EIO), "earlier\n"},
      {FsyncFault::kFolders, "", "h\nr\n"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    const std::string root = fs::canonical(dir.path()).string();
    dir.writeFile("out.csv", "earlier\n");
    const int before = pemb_test::OpenDescriptorCount();
    wyframework::OutputFile out;
    g_outputFsyncFault = c.fault;
    const bool committed = WriteAndCommit(out, root + "/out.csv");
    g_outputFsyncFault = FsyncFault::kNone;
    EXPECT_FALSE(committed);
    EXPECT_EQ(before, pemb_test::OpenDescriptorCount()) << "a descriptor was left open";
    const std::string error =
        c.error.empty() ? "the new output is in place but may not survive a crash: its folder " +
                              root + " was not synced: " + std::strerror(EIO)
                        : c.error;
    EXPECT_EQ(error, out.error());
    EXPECT_EQ(c.error.empty(), out.inPlace());
    out.Abandon();
    EXPECT_EQ(c.output, pemb_test::ReadWholeFile(root + "/out.csv"));
    EXPECT_EQ("", pemb_test::Leftovers(root, {"out.csv"}));
  }
}

// A stop during the final save: one during the file's sync, before the
// rename, keeps the earlier output, whether the tool cancels (morvext-run)
// or ends at once (wy-run); one during the folder's sync, after the rename,
// comes too late and the save succeeds. Each case runs in a child, as the
// first stop is kept for the life of the process.
TEST(WyOutputFile, AStopDuringTheSaveEitherKeepsTheEarlierOutputOrComesTooLate) {
  enum class Mode { kCancel, kRemove };
  // What the child tells by its exit status.
  const int kSaved = 10, kRefused = 20, kSignalledToo = 1;
  struct Case {
    const char* name;
    Mode mode;
    FsyncFault stopped;
    int exitStatus;  // -1: ended by SIGTERM
    std::string output;
  };
  const Case cases[] = {
      {"cancel during the file's sync", Mode::kCancel, FsyncFault::kFiles,
       kRefused + kSignalledToo, "earlier\n"},
      {"cancel during the folder's sync", Mode::kCancel, FsyncFault::kFolders, kSaved,
       "h\nr\n"},
      {"end during the file's sync", Mode::kRemove, FsyncFault::kFiles, -1, "earlier\n"},
      {"end during the folder's sync", Mode::kRemove, FsyncFault::kFolders, kSaved, "h\nr\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pemb_test::TempDir dir;
    const std::string root = fs::canonical(dir.path()).string();
    dir.writeFile("out.csv", "earlier\n");
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      pemb_test::StopSignalsAtDefault();
      int notify[2];
      if (::pipe2(notify, O_NONBLOCK) != 0) ::_exit(2);
      if (c.mode == Mode::kCancel) {
        wyframework::OutputFile::CancelOnSignals(notify[1]);
      } else {
        wyframework::OutputFile::RemoveOnSignals();
      }
      wyframework::OutputFile out;
      g_outputFsyncStopped = c.stopped;
      const bool saved = WriteAndCommit(out, root + "/out.csv");
      if (!saved) out.Abandon();
      ::_exit((saved ? kSaved : kRefused) +
              (wyframework::OutputFile::Signalled() != 0 ? kSignalledToo : 0));
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    if (c.exitStatus == -1) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
      EXPECT_EQ(c.exitStatus, WEXITSTATUS(status));
    }
    EXPECT_EQ(c.output, pemb_test::ReadWholeFile(root + "/out.csv"));
    EXPECT_EQ("", pemb_test::Leftovers(root, {"out.csv"}));
  }
}

// An output that could be written in a folder that takes no new file: the
// one-line error names the folder, and the output stays as it was.
TEST(WyOutputFile, AFolderThatTakesNoNewFileIsNamed) {
  pemb_test::TempDir dir;
  const std::string folder = fs::canonical(dir.path()).string() + "/locked";
  dir.writeFile("locked/out.csv", "earlier\n");
  ASSERT_EQ(0, ::chmod((folder + "/out.csv").c_str(), 0666));
  pemb_test::Unchangeable fixed(folder);
  if (!fixed.ok()) GTEST_SKIP() << "no way to keep new files out of a folder here";
  wyframework::OutputFile out;
  EXPECT_FALSE(out.Open(folder + "/out.csv", "test"));
  const std::string prefix = "no temporary file can be made in its folder " + folder + ": ";
  EXPECT_EQ(prefix, out.error().substr(0, prefix.size())) << out.error();
  EXPECT_EQ(std::string::npos, out.error().find('\n')) << out.error();
  out.Abandon();
  EXPECT_EQ("earlier\n", pemb_test::ReadWholeFile(folder + "/out.csv"));
  EXPECT_EQ("", pemb_test::Leftovers(folder, {"out.csv"}));
}

}  // namespace

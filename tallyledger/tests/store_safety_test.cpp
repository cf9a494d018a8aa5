// A store private to its user: a root that another user controls is refused,
// records that point where the store never made a directory are refused with
// nothing touched, deletion follows no link, and the table and directories
// are made private whatever the file-creation mask.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tallyledger/src/DirectoryUtil.h"
#include "tallyledger/src/TallyLedger.h"
#include "tallyledger/tests/LedgerTestSupport.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unchangeable.h"

namespace {

using ledger_test::Capture;
using ledger_test::Entries;
using ledger_test::Exists;
using ledger_test::Fields;
using ledger_test::Image;
using ledger_test::StoreTest;

class SafetyTest : public StoreTest {
 protected:
  // A folder outside the root with a file the store must never touch.
  std::string outside() {
    dir_.writeFile("outside/keep.txt", "keep");
    return dir_.file("outside");
  }
  // One record naming `path`, alone in the table.
  std::string tableNaming(const std::string& path) {
    Fields f;
    f.id = "target";
    f.path = path;
    const std::string bytes = Image(f);
    writeTable(bytes);
    return bytes;
  }
};

// Each record below names something the store did not make; its removal fails
// as that of an undeletable directory does, and leaves it and the record be.
TEST_F(SafetyTest, RecordsPointingElsewhereAreRefused) {
  const std::string out = outside();
  const std::string name = "TG_260314_093005_001";
  struct Case {
    const char* name;
    std::string path;                // what the record names
    std::function<void()> arrange;   // makes it
    std::vector<std::string> stays;  // paths that must still exist
  };
  const std::string inRoot = root() + name;
  const Case cases[] = {
      {"a TG_ folder outside the root",
       dir_.file("outside/" + name),
       [&] { ::mkdir((out + "/" + name).c_str(), 0700); },
       {out + "/" + name, out + "/keep.txt"}},
      {"the root's parent by ..", root() + "../outside", [] {}, {out + "/keep.txt"}},
      {"a TG_ name through ..",
       root() + "TG_260314_093005_001/../../outside",
       [&] { ::mkdir(inRoot.c_str(), 0700); },
       {out + "/keep.txt", inRoot}},
      {"a link named like a session",
       inRoot,
       [&] { ::symlink(out.c_str(), inRoot.c_str()); },
       {out + "/keep.txt", inRoot}},
      {"a folder of another name",
       root() + "work",
       [&] { ::mkdir((root() + "work").c_str(), 0700); },
       {root() + "work"}},
      {"a folder of a session name's length and another form",
       root() + "TG_2603a4_093005_001",
       [&] { ::mkdir((root() + "TG_2603a4_093005_001").c_str(), 0700); },
       {root() + "TG_2603a4_093005_001"}},
      {"a folder of another prefix",
       root() + "XY_260314_093005_001",
       [&] { ::mkdir((root() + "XY_260314_093005_001").c_str(), 0700); },
       {root() + "XY_260314_093005_001"}},
      {"a file named like a session",
       inRoot,
       [&] { dir_.writeFile("Session/" + name, "data"); },
       {inRoot}},
      {"the root itself", root(), [] {}, {root()}},
      {"a relative path", name, [] {}, {}},
  };
  for (const Case& c : cases) {
    const std::string bytes = tableNaming(c.path);
    c.arrange();
    pemb_test::ThrownError error;
    const auto streams =
        Capture([&] { error = pemb_test::Thrown([] { PEMB::DeleteSession("target"); }); });
    EXPECT_EQ(6000, error.code) << c.name;
    EXPECT_EQ("TallyLedger: Cannot remove temporary directory", error.message) << c.name;
    EXPECT_EQ(bytes, tableBytes()) << c.name;
    EXPECT_EQ("", streams.out) << c.name;
    for (const std::string& path : c.stays) EXPECT_TRUE(Exists(path)) << c.name << ": " << path;
    EXPECT_EQ("keep", pemb_test::ReadWholeFile(out + "/keep.txt")) << c.name;
    ::unlink(inRoot.c_str());
    ::rmdir(inRoot.c_str());
    ::rmdir((out + "/" + name).c_str());
  }
}

// Inside a session's directory every entry goes and nothing is followed: the
// targets of links (to a file, to a folder) keep everything.
TEST_F(SafetyTest, DirectoryHoldingLinksIsDeletedWithoutFollowingThem) {
  const std::string out = outside();
  const std::string id = PEMB::CreateSession("u", "", "", false);
  PEMB::IDSession* s = PEMB::GetSession(id);
  const std::string path = s->GetTempStoragePath();
  PEMB::FreeSession(s);
  dir_.writeFile(path.substr(dir_.path().size() + 1) + "/data/cache.db", "cache");
  ASSERT_EQ(0, ::symlink((out + "/keep.txt").c_str(), (path + "/file-link").c_str()));
  ASSERT_EQ(0, ::symlink(out.c_str(), (path + "/data/folder-link").c_str()));
  ASSERT_EQ(0, ::symlink("/nonexistent", (path + "/dangling").c_str()));
  ASSERT_EQ(0, ::mkfifo((path + "/fifo").c_str(), 0600));
  const auto streams = Capture([&] { PEMB::DeleteSession(id); });
  EXPECT_EQ("", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_FALSE(Exists(path));
  EXPECT_EQ(nullptr, PEMB::GetSession(id));
  EXPECT_EQ((std::vector<std::string>{"keep.txt"}), Entries(out));
  EXPECT_EQ("keep", pemb_test::ReadWholeFile(out + "/keep.txt"));
}

// DeleteDir answers 0 only when nothing stays; a link at the path itself is
// not followed.
TEST_F(SafetyTest, DeleteDirAnswersWhetherAnythingStays) {
  const std::string out = outside();
  const std::string link = dir_.file("link");
  ASSERT_EQ(0, ::symlink(out.c_str(), link.c_str()));
  int result = 0;
  auto streams = Capture([&] { result = PEMB::DirectoryUtil::DeleteDir(link.c_str()); });
  EXPECT_EQ(1, result);
  EXPECT_EQ(0u, streams.out.rfind("Error opening " + link + ": ", 0)) << streams.out;
  EXPECT_TRUE(Exists(out + "/keep.txt"));

  dir_.writeFile("tree/a/b/c/file", "x");
  EXPECT_EQ(0, PEMB::DirectoryUtil::DeleteDir(dir_.file("tree/").c_str()));
  EXPECT_FALSE(Exists(dir_.file("tree")));

  // An entry that cannot go: the answer says so (it used to be 0).
  dir_.writeFile("locked/inner/file", "x");
  {
    pemb_test::Unchangeable fixed(dir_.file("locked/inner"));
    if (!fixed.ok()) GTEST_SKIP() << "no way to keep an entry here";
    streams =
        Capture([&] { result = PEMB::DirectoryUtil::DeleteDir(dir_.file("locked").c_str()); });
  }
  EXPECT_EQ(1, result);
  EXPECT_TRUE(Exists(dir_.file("locked/inner/file")));
}

// Whatever the file-creation mask, the table is 0600 and every directory
// 0700; a table left open to all is made private by the next call.
TEST_F(SafetyTest, TableAndDirectoriesArePrivate) {
  const mode_t saved = ::umask(0);
  const std::string id = PEMB::CreateSession("u", "", "", false);
  ::umask(saved);
  PEMB::IDSession* s = PEMB::GetSession(id);
  const std::string path = s->GetTempStoragePath();
  PEMB::FreeSession(s);
  EXPECT_EQ(0700u, ledger_test::ModeOf(root()));
  EXPECT_EQ(0700u, ledger_test::ModeOf(path));
  EXPECT_EQ(0600u, ledger_test::ModeOf(table()));

  ASSERT_EQ(0, ::chmod(table().c_str(), 0777));
  PEMB::GetStatus(id);
  EXPECT_EQ(0600u, ledger_test::ModeOf(table()));

  PEMB::SetStatus(id, "private");
  PEMB::DestroyAllSessions();
  EXPECT_EQ(0600u, ledger_test::ModeOf(table()));
}

// Every call refuses with 6002 naming `path`, making nothing.
void ExpectRootRefused(const std::string& label, const std::string& path, const std::string& why) {
  const std::function<void()> calls[] = {
      [] { PEMB::CreateSession("u", "", "", false); },
      [] {
        std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions("");
        PEMB::FreeSessionTable(all);
      },
      [] { PEMB::GetStatus("x"); },
      [] { PEMB::SetStatus("x", "y"); },
      [] { PEMB::DestroyAllSessions(); },
  };
  for (const auto& call : calls) {
    pemb_test::ThrownError error;
    Capture([&] { error = pemb_test::Thrown(call); });
    EXPECT_EQ(6002, error.code) << label;
    EXPECT_EQ("TallyLedger: Failed to open Session Directory: " + path + why, error.message)
        << label;
    EXPECT_EQ("src/TallyLedger", error.file) << label;
  }
}

// A folder named as the root, or the Session folder in it, that someone else
// could change (a link, open to group or others) is refused before anything
// is made in it; one that only its user may change serves.
TEST_F(SafetyTest, RootOthersCouldChangeIsRefused) {
  const std::string out = outside();
  const std::string base = dir_.file("base");
  const std::string session = base + "/Session";
  const std::string open = " is writable by group or others";
  struct Case {
    const char* name;
    std::function<void()> arrange;  // on a fresh private `base`
    std::string named;              // passed as the root
    std::string refused;            // "" when the store works
    std::string why;
  };
  const Case cases[] = {
      {"named folder open to all", [&] { ::chmod(base.c_str(), 0777); }, base, base, open},
      {"named folder shared like /tmp", [&] { ::chmod(base.c_str(), 01777); }, base, base, open},
      {"named folder writable by its group", [&] { ::chmod(base.c_str(), 0770); }, base, base,
       open},
      {"named folder a link to a private one",
       [&] { ::symlink(base.c_str(), dir_.file("link").c_str()); }, dir_.file("link"),
       dir_.file("link"), " is a link"},
      {"named folder given with a slash, a link",
       [&] { ::symlink(base.c_str(), dir_.file("link").c_str()); }, dir_.file("link") + "/",
       dir_.file("link"), " is a link"},
      {"Session folder open to all",
       [&] {
         ::mkdir(session.c_str(), 0700);
         ::chmod(session.c_str(), 0777);
       },
       base, session + "/", open},
      {"Session folder writable by its group",
       [&] {
         ::mkdir(session.c_str(), 0700);
         ::chmod(session.c_str(), 0730);
       },
       base, session + "/", open},
      {"Session folder a link to a private one", [&] { ::symlink(out.c_str(), session.c_str()); },
       base, session + "/", " is a link"},
      {"readable by all, writable by its user only",
       [&] {
         ::chmod(base.c_str(), 0755);
         ::mkdir(session.c_str(), 0755);
       },
       base, "", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(base);
    ::unlink(dir_.file("link").c_str());
    ASSERT_EQ(0, ::mkdir(base.c_str(), 0700));
    c.arrange();
    PEMB::SetSessionRootPath(c.named);
    if (c.refused.empty()) {
      EXPECT_NO_THROW(PEMB::CreateSession("u", "", "", false)) << c.name;
      std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions("");
      EXPECT_EQ(1u, all.size()) << c.name;
      PEMB::FreeSessionTable(all);
      continue;
    }
    ExpectRootRefused(c.name, c.refused, c.why);
    EXPECT_FALSE(Exists(session + "/SessionTable.dat")) << c.name;
    EXPECT_EQ((std::vector<std::string>{"keep.txt"}), Entries(out)) << c.name;
  }
}

// A root of another user, or a Session folder of another user in a root of
// one's own, is refused even when no one else may write to it. Only root can
// give a folder away.
TEST_F(SafetyTest, RootOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a folder to another user takes root";
  const uid_t other = 65534;
  const std::string base = dir_.file("base");
  const std::string session = base + "/Session";
  ASSERT_EQ(0, ::mkdir(base.c_str(), 0755));
  ASSERT_EQ(0, ::chown(base.c_str(), other, other));
  PEMB::SetSessionRootPath(base);
  ExpectRootRefused("named folder of another user", base, " belongs to another user");
  EXPECT_FALSE(Exists(session));

  ASSERT_EQ(0, ::chown(base.c_str(), 0, 0));
  ASSERT_EQ(0, ::mkdir(session.c_str(), 0700));
  ASSERT_EQ(0, ::chown(session.c_str(), other, other));
  ExpectRootRefused("Session folder of another user", session + "/", " belongs to another user");
  EXPECT_FALSE(Exists(session + "/SessionTable.dat"));
}

// A link in place of the table is not followed: 6001, its target untouched.
TEST_F(SafetyTest, LinkInPlaceOfTheTableIsRefused) {
  const std::string out = outside();
  ASSERT_EQ(0, ::mkdir(root().c_str(), 0700));
  ASSERT_EQ(0, ::symlink((out + "/keep.txt").c_str(), table().c_str()));
  pemb_test::ThrownError error;
  Capture([&] { error = pemb_test::Thrown([] { PEMB::CreateSession("u", "", "", false); }); });
  EXPECT_EQ(6001, error.code);
  EXPECT_EQ("keep", pemb_test::ReadWholeFile(out + "/keep.txt"));
  EXPECT_EQ(0, ::unlink(table().c_str()));
}

}  // namespace

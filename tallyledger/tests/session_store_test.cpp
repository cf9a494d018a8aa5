// The session store through its exported functions: sessions, look-ups,
// updates, removals, the root, and the codes, texts and lines of failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tallyledger/src/TallyLedger.h"
#include "tallyledger/src/TallyLedgerStore.h"
#include "tallyledger/tests/LedgerTestSupport.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "testsupport/Unchangeable.h"

namespace {

using ledger_test::Capture;
using ledger_test::Exists;
using ledger_test::Fields;
using ledger_test::Image;
using ledger_test::StoreTest;
using pemb_test::Thrown;

// The sessions of a scan, freed; one text per session.
std::vector<std::string> Ids(std::vector<PEMB::IDSession*> sessions) {
  std::vector<std::string> ids;
  for (PEMB::IDSession* s : sessions) ids.push_back(s->GetSessionID());
  PEMB::FreeSessionTable(sessions);
  return ids;
}

std::string PathOf(const std::string& id) {
  PEMB::IDSession* s = PEMB::GetSession(id);
  const std::string path = s == nullptr ? "" : s->GetTempStoragePath();
  PEMB::FreeSession(s);
  return path;
}

TEST_F(StoreTest, FirstCallMakesAnEmptyPrivateTable) {
  const auto streams = Capture([] {
    EXPECT_TRUE(Ids(PEMB::GetAllSessions("")).empty());
    EXPECT_EQ(nullptr, PEMB::GetSession("none"));
  });
  EXPECT_EQ("", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_TRUE(Exists(table()));
  EXPECT_EQ("", tableBytes());
  EXPECT_EQ(0600u, ledger_test::ModeOf(table()));
  EXPECT_EQ(0700u, ledger_test::ModeOf(root()));
}

TEST_F(StoreTest, CreatedSessionsAreFoundWithTheirFields) {
  const time_t before = std::time(nullptr);
  std::string first;
  std::string second;
  const auto streams = Capture([&] {
    first = PEMB::CreateSession("Ambrel", "Label one", "NewsPull", false);
    second = PEMB::CreateSession("Other", "Label two", "Reader", true);
  });
  const time_t after = std::time(nullptr);
  EXPECT_EQ("", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_NE(first, second);
  EXPECT_EQ(2u * 840, tableBytes().size());

  PEMB::IDSession* s = PEMB::GetSession(second);
  ASSERT_NE(nullptr, s);
  EXPECT_EQ(second, s->GetSessionID());
  EXPECT_EQ("Label two", s->GetDescription());
  EXPECT_EQ("Other", s->GetUsername());
  EXPECT_EQ("Reader", s->GetRole());
  EXPECT_TRUE(s->GetPersistFlag());
  EXPECT_EQ("ok", s->GetStatus());
  EXPECT_EQ("DataCache.db", s->GetDataCacheFilename());
  EXPECT_LE(before, s->GetCreationTimeStamp());
  EXPECT_GE(after, s->GetCreationTimeStamp());
  const std::string path = s->GetTempStoragePath();
  EXPECT_EQ(0u, path.rfind(root() + "TG_", 0)) << path;
  EXPECT_TRUE(PEMB::IsSessionDirectoryName(path.substr(root().size()))) << path;
  EXPECT_EQ(0700u, ledger_test::ModeOf(path));
  PEMB::FreeSession(s);
  EXPECT_EQ(nullptr, s);

  // Names made within one second differ in the counter, one apart.
  const std::string a = PathOf(first);
  const std::string b = PathOf(second);
  const int ca = std::stoi(a.substr(a.size() - 3));
  const int cb = std::stoi(b.substr(b.size() - 3));
  EXPECT_EQ((ca + 1) % 256, cb) << a << " " << b;
}

TEST_F(StoreTest, ScansByUserAndByTime) {
  const std::string a = PEMB::CreateSession("Ambrel", "", "", false);
  const std::string b = PEMB::CreateSession("ambrel", "", "", false);
  const std::string c = PEMB::CreateSession("Ambrel", "", "", false);
  EXPECT_EQ((std::vector<std::string>{a, b, c}), Ids(PEMB::GetAllSessions("")));
  EXPECT_EQ((std::vector<std::string>{a, c}), Ids(PEMB::GetAllSessions("Ambrel")));
  EXPECT_TRUE(Ids(PEMB::GetAllSessions("Nobody")).empty());

  // Records with fixed times: the range includes both ends.
  Fields f;
  std::string bytes;
  for (time_t t : {100, 200, 200, 300}) {
    f.id = "t" + std::to_string(bytes.size() / 840);
    f.created = t;
    bytes += Image(f);
  }
  writeTable(bytes);
  struct Case {
    time_t from;
    time_t to;
    std::vector<std::string> expected;
  };
  const Case cases[] = {{200, 200, {"t1", "t2"}},
                        {100, 300, {"t0", "t1", "t2", "t3"}},
                        {101, 199, {}},
                        {300, 100, {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, Ids(PEMB::GetAllSessions(c.from, c.to))) << c.from << ".." << c.to;
  }
}

TEST_F(StoreTest, DeleteSessionRemovesThatSessionOnly) {
  const std::string a = PEMB::CreateSession("u", "a", "", false);
  const std::string b = PEMB::CreateSession("u", "b", "", false);
  const std::string c = PEMB::CreateSession("u", "c", "", false);
  const std::string pa = PathOf(a), pb = PathOf(b), pc = PathOf(c);
  pemb_test::TempDir scratch;
  scratch.writeFile("x", "");
  // Files and folders inside go with the directory.
  ::mkdir((pb + "/sub").c_str(), 0700);
  ASSERT_EQ(0, ::symlink(scratch.file("x").c_str(), (pb + "/sub/link").c_str()));
  const auto streams = Capture([&] { PEMB::DeleteSession(b); });
  EXPECT_EQ("", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_EQ((std::vector<std::string>{a, c}), Ids(PEMB::GetAllSessions("")));
  EXPECT_TRUE(Exists(pa));
  EXPECT_FALSE(Exists(pb));
  EXPECT_TRUE(Exists(pc));
  EXPECT_TRUE(Exists(scratch.file("x")));
  EXPECT_FALSE(Exists(dir_.path() + "/Session/SessionTable.dat.new"));
  EXPECT_EQ(0600u, ledger_test::ModeOf(table()));
}

TEST_F(StoreTest, PersistentSessionsSurviveDeleteAll) {
  const std::string a = PEMB::CreateSession("u", "", "", false);
  const std::string b = PEMB::CreateSession("u", "", "", false);
  const std::string c = PEMB::CreateSession("u", "", "", true);
  PEMB::SetPersistSession(a);
  PEMB::ClearPersistSession(c);
  PEMB::DeleteAllSessions();
  EXPECT_EQ((std::vector<std::string>{a}), Ids(PEMB::GetAllSessions("")));
  PEMB::DestroyAllSessions();
  EXPECT_TRUE(Ids(PEMB::GetAllSessions("")).empty());
  EXPECT_EQ("", tableBytes());
}

TEST_F(StoreTest, StatusAndDataCacheFile) {
  const std::string id = PEMB::CreateSession("u", "", "", false);
  EXPECT_EQ("ok", PEMB::GetStatus(id));
  EXPECT_EQ("DataCache.db", PEMB::GetDataCacheFilename(id));
  EXPECT_EQ("", PEMB::GetStatus("unknown"));
  EXPECT_EQ("", PEMB::GetDataCacheFilename("unknown"));
  const std::string status300 = std::string(256, 'a') + std::string(44, 'b');
  PEMB::SetStatus(id, status300);
  EXPECT_EQ(status300.substr(0, 256), PEMB::GetStatus(id));
  PEMB::SetDataCacheFilename(id, "Cache.db");
  EXPECT_EQ("Cache.db", PEMB::GetDataCacheFilename(id));
  EXPECT_EQ(status300.substr(0, 256), PEMB::GetStatus(id));
}

// An update or removal for an id that no record carries changes no byte,
// rewrites nothing and says nothing.
TEST_F(StoreTest, UnknownIdChangesNothing) {
  PEMB::CreateSession("u", "", "", false);
  PEMB::CreateSession("u", "", "", false);
  const std::string before = tableBytes();
  struct stat st;
  ::stat(table().c_str(), &st);
  const ino_t inode = st.st_ino;
  const auto streams = Capture([] {
    PEMB::SetStatus("unknown", "x");
    PEMB::SetDataCacheFilename("unknown", "x");
    PEMB::SetPersistSession("unknown");
    PEMB::ClearPersistSession("unknown");
    PEMB::DeleteSession("unknown");
  });
  EXPECT_EQ("", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_EQ(before, tableBytes());
  ::stat(table().c_str(), &st);
  EXPECT_EQ(inode, st.st_ino);
}

// Two records with one id: look-up and update take the first, removal both.
TEST_F(StoreTest, DuplicateIds) {
  const std::string d1 = sessionDir("TG_260314_093005_001");
  const std::string d2 = sessionDir("TG_260314_093005_002");
  const std::string d3 = sessionDir("TG_260314_093005_003");
  Fields f;
  f.id = "twin";
  f.path = d1;
  f.description = "first";
  std::string bytes = Image(f);
  f.path = d2;
  f.description = "second";
  bytes += Image(f);
  f.id = "other";
  f.path = d3;
  bytes += Image(f);
  writeTable(bytes);

  PEMB::IDSession* s = PEMB::GetSession("twin");
  ASSERT_NE(nullptr, s);
  EXPECT_EQ("first", s->GetDescription());
  PEMB::FreeSession(s);
  PEMB::SetStatus("twin", "changed");
  std::string expected = bytes;
  expected.replace(517, 7, std::string("changed", 7));
  EXPECT_EQ(expected, tableBytes());

  PEMB::DeleteSession("twin");
  EXPECT_EQ(bytes.substr(1680), tableBytes());
  EXPECT_FALSE(Exists(d1));
  EXPECT_FALSE(Exists(d2));
  EXPECT_TRUE(Exists(d3));
}

// An id is matched whole: neither its first characters nor the empty id find
// a record, and an update changes the record a look-up finds.
TEST_F(StoreTest, LookUpAndUpdateMatchTheWholeId) {
  const std::string full(40, 'f');  // fills its field, no terminating zero
  Fields f;
  std::string bytes;
  for (const char* id : {"abc", "ab", full.c_str()}) {
    f.id = id;
    f.description = std::string("record of ") + id;
    bytes += Image(f);
  }
  writeTable(bytes);
  struct Case {
    std::string id;
    std::string description;  // of the record found; "" for none
    size_t at;                // where that record starts in the table
  };
  const Case cases[] = {
      {"ab", "record of ab", 840},
      {"abc", "record of abc", 0},
      {"a", "", 0},
      {"", "", 0},
      {"abcd", "", 0},
      {full, "record of " + full, 1680},
      {full.substr(0, 39), "", 0},
      {full + "f", "", 0},
  };
  for (const Case& c : cases) {
    PEMB::IDSession* s = PEMB::GetSession(c.id);
    EXPECT_EQ(c.description, s == nullptr ? "" : s->GetDescription()) << "[" << c.id << "]";
    PEMB::FreeSession(s);
    EXPECT_EQ(c.description.empty() ? "" : "ok", PEMB::GetStatus(c.id)) << "[" << c.id << "]";

    PEMB::SetStatus(c.id, "changed");
    std::string expected = bytes;
    if (!c.description.empty()) {
      expected.replace(c.at + 517, 7, "changed");
    }
    EXPECT_EQ(expected, tableBytes()) << "[" << c.id << "]";
    writeTable(bytes);
  }
}

// A removal stops at the first directory that stays: the records before it
// go, it and every record after it stay (matching or not), and the table is
// rewritten consistently before the failure is thrown.
TEST_F(StoreTest, RemovalStopsAtTheSecondOfThree) {
  const std::string d1 = sessionDir("TG_260314_093005_001");
  const std::string d2 = root() + "TG_260314_093005_002";  // removed by hand
  const std::string d3 = sessionDir("TG_260314_093005_003");
  Fields f;
  std::string bytes;
  for (const std::string& d : {d1, d2, d3}) {
    f.id = "id" + d.substr(d.size() - 1);
    f.path = d;
    bytes += Image(f);
  }
  writeTable(bytes);
  pemb_test::ThrownError error;
  const auto streams = Capture([&] { error = Thrown([] { PEMB::DestroyAllSessions(); }); });
  EXPECT_EQ(6000, error.code);
  EXPECT_EQ("TallyLedger: Cannot remove temporary directory", error.message);
  EXPECT_EQ("./src/TallyLedger", error.file);
  EXPECT_EQ(bytes.substr(840), tableBytes());
  EXPECT_FALSE(Exists(d1));
  EXPECT_TRUE(Exists(d3));
  EXPECT_EQ("", streams.err);
  EXPECT_EQ("Error opening " + d2 + ": No such file or directory", streams.out);

  // The same record by its id: it stays, and so does the table.
  const std::string left = tableBytes();
  EXPECT_EQ(6000, pemb_test::ErrorCode([] { PEMB::DeleteSession("id2"); }));
  EXPECT_EQ(left, tableBytes());
}

// A short tail (a kill in mid-append) ends the scan, is cut by the next
// append and is dropped by the next compaction.
TEST_F(StoreTest, ShortTailIsCutAndDropped) {
  const std::string d1 = sessionDir("TG_260314_093005_001");
  Fields f;
  f.id = "whole";
  f.path = d1;
  const std::string whole = Image(f);
  writeTable(whole + std::string(100, 'z'));
  EXPECT_EQ((std::vector<std::string>{"whole"}), Ids(PEMB::GetAllSessions("")));
  EXPECT_EQ(nullptr, PEMB::GetSession("zzz"));

  const std::string id = PEMB::CreateSession("u", "", "", false);
  EXPECT_EQ(2u * 840, tableBytes().size());
  EXPECT_EQ(whole, tableBytes().substr(0, 840));
  EXPECT_EQ((std::vector<std::string>{"whole", id}), Ids(PEMB::GetAllSessions("")));

  writeTable(tableBytes() + std::string(300, 'y'));
  PEMB::DeleteSession("whole");
  EXPECT_EQ(840u, tableBytes().size());
  EXPECT_EQ((std::vector<std::string>{id}), Ids(PEMB::GetAllSessions("")));
}

// The redo record of an update naming the record at `offset`; `marked`: with
// the mark that makes it count.
std::string Redo(std::uint64_t offset, const std::string& record, bool marked) {
  std::string redo;
  for (int i = 0; i < 8; ++i) redo += static_cast<char>((offset >> (8 * i)) & 0xff);
  return redo + record + (marked ? std::string("TLREDO\0\0", 8) : std::string(8, '\0'));
}

// What a kill leaves between the steps: a marked redo record is completed by
// the next procedure (of any kind) and its mark cleared; one without its mark
// or naming no record of the table (whatever its offset) is dropped; a stale
// new table goes at the next compaction.
TEST_F(StoreTest, LeftoversOfAKillAreSettled) {
  const std::string d1 = sessionDir("TG_260314_093005_001");
  const std::string d2 = sessionDir("TG_260314_093005_002");
  Fields f;
  f.id = "one";
  f.path = d1;
  const std::string one = Image(f);
  f.id = "two";
  f.path = d2;
  const std::string two = Image(f);
  f.status = "redone";
  const std::string redone = Image(f);
  writeTable(one + two);
  const std::string redoFile = "Session/SessionTable.dat.redo";

  struct Case {
    const char* name;
    std::string redo;
    std::string table;  // afterwards
  };
  const Case cases[] = {
      {"marked", Redo(840, redone, true), one + redone},
      {"without its mark", Redo(840, redone, false), one + two},
      {"cut short", Redo(840, redone, true).substr(0, 855), one + two},
      {"past the end", Redo(1680, redone, true), one + two},
      {"not at a record", Redo(420, redone, true), one + two},
      // 2^64 - 16 is a multiple of 840; adding a record's length wraps to 824.
      {"at an offset that wraps", Redo(~std::uint64_t{15}, redone, true), one + two},
      {"far past any file", Redo(std::uint64_t{840} << 50, redone, true), one + two},
  };
  for (const Case& c : cases) {
    writeTable(one + two);
    dir_.writeFile(redoFile, c.redo);
    const auto streams = Capture([] { Ids(PEMB::GetAllSessions("")); });
    EXPECT_EQ(c.table, tableBytes()) << c.name;
    EXPECT_EQ("", streams.err) << c.name;
    const std::string after = dir_.readFile(redoFile);
    EXPECT_NE(std::string("TLREDO\0\0", 8), after.size() >= 856 ? after.substr(848, 8) : "")
        << c.name;
  }

  // An update leaves its redo record unmarked.
  writeTable(one + two);
  PEMB::SetStatus("one", "fresh");
  EXPECT_EQ("fresh", PEMB::GetStatus("one"));
  EXPECT_EQ(std::string(8, '\0'), dir_.readFile(redoFile).substr(848));
  EXPECT_EQ(0600u, ledger_test::ModeOf(root() + "SessionTable.dat.redo"));

  dir_.writeFile("Session/SessionTable.dat.new", "stale");
  PEMB::DeleteSession("one");
  EXPECT_EQ(two, tableBytes());
  EXPECT_FALSE(Exists(table() + ".new"));
}

// The root rule, from the environment.
TEST(StoreRoot, FromTheEnvironment) {
  struct Case {
    const char* allUsers;  // null: unset
    const char* appData;
    const char* expected;
  };
  const Case cases[] = {
      {"/Apps/X/.userdata", "/Apps/X/.data",
       "/Apps/X/.userdata/.data/Ardel/Vorn/Ambrel/18.2/Session/"},
      {"/Apps/X/.userdata", nullptr, "/Apps/X/.userdata/Ardel/Vorn/Ambrel/18.2/Session/"},
      {"/srv/ProgramData", "/Apps/X/.data", "/srv/ProgramData/Ardel/Vorn/Ambrel/18.2/Session/"},
      {"/srv/programdata", "/a/b", "/srv/programdata/b/Ardel/Vorn/Ambrel/18.2/Session/"},
      {"/Apps/X", "noslash", "/Apps/X/Ardel/Vorn/Ambrel/18.2/Session/"},
      {"/Apps/X", "/a/b/", "/Apps/X//Ardel/Vorn/Ambrel/18.2/Session/"},
      {nullptr, "/Apps/X/.data", "../Session/"},
  };
  pemb_test::ScopedEnv allUsers("ALLUSERSPROFILE");
  pemb_test::ScopedEnv appData("APPDATA");
  for (const Case& c : cases) {
    c.allUsers ? allUsers.set(c.allUsers) : allUsers.unset();
    c.appData ? appData.set(c.appData) : appData.unset();
    EXPECT_EQ(c.expected, PEMB::CTallyLedger::RootPathFromEnvironment())
        << (c.allUsers ? c.allUsers : "(unset)") << " " << (c.appData ? c.appData : "(unset)");
  }
}

// "../Session/" is relative to the working directory: the first creation
// makes it, the table in it and a TG_ directory beside the table.
TEST(StoreRoot, RelativeRootBelowTheWorkingDirectory) {
  pemb_test::TempDir dir;
  ASSERT_EQ(0, ::mkdir(dir.file("work").c_str(), 0700));
  char saved[4096];
  ASSERT_NE(nullptr, ::getcwd(saved, sizeof saved));
  ASSERT_EQ(0, ::chdir(dir.file("work").c_str()));
  PEMB::SetSessionRootPath("..");
  const std::string id = PEMB::CreateSession("u", "", "", false);
  const std::string path = PathOf(id);
  ASSERT_EQ(0, ::chdir(saved));
  EXPECT_EQ(0u, path.rfind("../Session/TG_", 0)) << path;
  EXPECT_TRUE(Exists(dir.file("Session/SessionTable.dat")));
  EXPECT_TRUE(Exists(dir.file(path.substr(3))));
}

// A root whose parent is missing or not a directory: 6002 from every
// operation that touches the table, and nothing made.
TEST(StoreRoot, MissingRootFolder) {
  pemb_test::TempDir dir;
  dir.writeFile("file", "");
  for (const std::string& base : {dir.file("missing"), dir.file("file")}) {
    PEMB::SetSessionRootPath(base);
    const std::function<void()> calls[] = {
        [] { PEMB::CreateSession("u", "", "", false); },
        [] { PEMB::DeleteSession("x"); },
        [] { PathOf("x"); },
        [] { Ids(PEMB::GetAllSessions("")); },
        [] { Ids(PEMB::GetAllSessions(0, 1)); },
        [] { PEMB::DeleteAllSessions(); },
        [] { PEMB::DestroyAllSessions(); },
        [] { PEMB::SetPersistSession("x"); },
        [] { PEMB::ClearPersistSession("x"); },
        [] { PEMB::SetStatus("x", "y"); },
        [] { PEMB::GetStatus("x"); },
        [] { PEMB::SetDataCacheFilename("x", "y"); },
        [] { PEMB::GetDataCacheFilename("x"); },
    };
    int i = 0;
    for (const auto& call : calls) {
      pemb_test::ThrownError error;
      Capture([&] { error = Thrown(call); });
      EXPECT_EQ(6002, error.code) << base << " call " << i;
      EXPECT_EQ("TallyLedger: Failed to open Session Directory", error.message) << i;
      EXPECT_EQ("src/TallyLedger", error.file) << i;
      ++i;
    }
  }
  EXPECT_FALSE(Exists(dir.file("missing")));
}

// A table that does not open (a directory in its place): 6001 with each
// procedure's text and source name.
TEST_F(StoreTest, TableThatDoesNotOpen) {
  ASSERT_EQ(0, ::mkdir(root().c_str(), 0700));
  ASSERT_EQ(0, ::mkdir(table().c_str(), 0700));
  const std::string open = "TallyLedger: Failed to open Session Table record file";
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string message;
    const char* file;
  };
  const Case cases[] = {
      {"scan", [] { Ids(PEMB::GetAllSessions("")); }, open, "./src/TallyLedger"},
      {"look-up", [] { PathOf("x"); }, open, "src/TallyLedger"},
      {"status", [] { PEMB::GetStatus("x"); }, open, "src/TallyLedger"},
      {"append", [] { PEMB::CreateSession("u", "", "", false); }, open, "src/TallyLedger"},
      {"update", [] { PEMB::SetStatus("x", "y"); },
       "CTallyLedger::SetSessionInfo: Failed to open Session Table record file",
       "./src/TallyLedger"},
      {"remove", [] { PEMB::DeleteSession("x"); }, open, "./src/TallyLedger"},
  };
  for (const Case& c : cases) {
    pemb_test::ThrownError error;
    const auto streams = Capture([&] { error = Thrown(c.call); });
    EXPECT_EQ(6001, error.code) << c.name;
    EXPECT_EQ(c.message, error.message) << c.name;
    EXPECT_EQ(c.file, error.file) << c.name;
    EXPECT_EQ("CRecordFile::OpenRecordFile: Failed to open file: " + table() + ". Error = 21\n",
              streams.err)
        << c.name;
  }
  // The append made no directory.
  EXPECT_EQ(std::vector<std::string>{"SessionTable.dat"}, ledger_test::Entries(root()));
}

// A root with no room for a directory name in the 260-byte field: 6002
// naming the root, nothing made, nothing appended.
TEST(StoreRoot, RootWithoutRoomForADirectoryName) {
  pemb_test::TempDir dir;
  // "<base>/Session/" of 240 bytes.
  const std::string base = dir.path() + "/" + std::string(240 - dir.path().size() - 10, 'p');
  ASSERT_EQ(0, ::mkdir(base.c_str(), 0700));
  PEMB::SetSessionRootPath(base);
  const std::string root = base + "/Session/";
  ASSERT_EQ(240u, root.size());
  pemb_test::ThrownError error;
  const auto streams =
      Capture([&] { error = Thrown([] { PEMB::CreateSession("u", "", "", false); }); });
  EXPECT_EQ(6002, error.code);
  EXPECT_EQ("TallyLedger: Failed to open Session Directory: " + root, error.message);
  EXPECT_FALSE(Exists(root));

  // One byte shorter fits: the path fills 259 bytes of its field.
  const std::string shorter = base.substr(0, base.size() - 1);
  ASSERT_EQ(0, ::mkdir(shorter.c_str(), 0700));
  PEMB::SetSessionRootPath(shorter);
  const std::string id = PEMB::CreateSession("u", "", "", false);
  EXPECT_EQ(259u, PathOf(id).size());
}

// A creation none of whose names can be made (a root where nothing can be
// added) appends nothing.
TEST_F(StoreTest, CreationWithoutADirectoryAppendsNothing) {
  PEMB::CreateSession("u", "", "", false);
  const std::string before = tableBytes();
  pemb_test::ThrownError error;
  ledger_test::Streams streams;
  {
    pemb_test::Unchangeable fixed(dir_.path() + "/Session");
    if (!fixed.ok()) GTEST_SKIP() << "no way to make the root unchangeable here";
    streams = Capture([&] { error = Thrown([] { PEMB::CreateSession("u", "", "", false); }); });
  }
  EXPECT_EQ(6002, error.code);
  EXPECT_EQ("TallyLedger: Failed to open Session Directory: " + root(), error.message);
  EXPECT_EQ(0u, streams.out.rfind("CreateDirectory: Failed with error ", 0)) << streams.out;
  EXPECT_EQ(1, std::count(streams.out.begin(), streams.out.end(), '\n')) << streams.out;
  EXPECT_EQ(before, tableBytes());
}

TEST_F(StoreTest, FreeingClearsThePointerAndTheVector) {
  PEMB::CreateSession("u", "", "", false);
  PEMB::CreateSession("u", "", "", false);
  std::vector<PEMB::IDSession*> sessions = PEMB::GetAllSessions("");
  ASSERT_EQ(2u, sessions.size());
  sessions.push_back(nullptr);
  PEMB::FreeSessionTable(sessions);
  EXPECT_TRUE(sessions.empty());
  PEMB::IDSession* none = nullptr;
  PEMB::FreeSession(none);
  EXPECT_EQ(nullptr, none);
  PEMB::DestroyTallyLedger();
  EXPECT_EQ(2u, Ids(PEMB::GetAllSessions("")).size());
}

// An update cut by a file-size limit in mid-write (the fifth record crosses
// byte 4096) puts the old record back: the table byte for byte as before.
TEST_F(StoreTest, UpdateCutShortLeavesTheOldRecord) {
  std::vector<std::string> ids;
  for (int i = 0; i < 5; ++i) ids.push_back(PEMB::CreateSession("u", "", "", false));
  const std::string before = tableBytes();
  const std::string fifth = ids[4];
  ::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::testing::internal::CaptureStderr();
    PEMB::SetStatus(fifth, std::string(200, 'n'));
    const std::string err = ::testing::internal::GetCapturedStderr();
    ::_exit(err == "CRecordFile::WriteRecord: Failed to write. Error = 27\n"
                   "CTallyLedger::SetSessionInfo: Failed to write record to the record file\n"
                   "CTallyLedger::SetStatus: Unable to set Status\n"
                ? 0
                : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(before, tableBytes());
  EXPECT_EQ(std::string(8, '\0'), pemb_test::ReadWholeFile(table() + ".redo").substr(848));
  EXPECT_EQ("ok", PEMB::GetStatus(fifth));
}

}  // namespace

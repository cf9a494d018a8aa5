// The session record byte by byte, the session interface's slots, session
// ids and the working directory's name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "tallyledger/src/SessionImplementation.h"
#include "tallyledger/tests/LedgerTestSupport.h"
#include "testsupport/TempDir.h"
#include "testsupport/VtableSlot.h"

namespace {

using ledger_test::Capture;
using ledger_test::Fields;
using ledger_test::Image;
using PEMB::CSessionImplementation;
using PEMB::IDSession;

// 2026-03-14 09:30:05 UTC.
constexpr time_t kMarch14 = 1773480605;

// Image() points at the 840-byte record the session keeps; copying it lets tests compare whole
// records byte for byte.
std::string Bytes(const CSessionImplementation& s) { return std::string(s.Image(), 840); }

// The counter part of the next directory name, as the name shows it.
std::string NextCounter(int ahead) {
  // With %03d every value from 0 to 255 fits in three digits, so 7 shows as "007".
  char text[8];
  // The % 256 wraps the prediction, so ahead 1 from 255 gives "000".
  std::snprintf(text, sizeof text, "%03d",
                (CSessionImplementation::DirectoryCounter() + ahead) % 256);
  return text;
}

TEST(SessionRecord, NewRecordIsZerosWithOkAndDataCache) {
  const CSessionImplementation fresh;
  std::string golden(840, '\0');
  // A new record is all zeros except the status at 517 and the data cache name at 773; replace
  // keeps the length at 840.
  golden.replace(517, 2, "ok");
  golden.replace(773, 12, "DataCache.db");
  EXPECT_EQ(golden, Bytes(fresh));
  EXPECT_EQ("ok", fresh.GetStatus());
  EXPECT_EQ("DataCache.db", fresh.GetDataCacheFilename());
  EXPECT_EQ("", fresh.GetSessionID());
  EXPECT_EQ(0, fresh.GetCreationTimeStamp());
  EXPECT_FALSE(fresh.GetPersistFlag());
}

// A filled record against an image written field by field at the offsets.
TEST(SessionRecord, FilledRecordMatchesTheLayout) {
  pemb_test::TempDir dir;
  const std::string root = dir.path() + "/";
  const std::string counter = NextCounter(1);
  CSessionImplementation session;
  Capture([&] {
    // InitAt takes the user, description, root, role, persist flag and creation time; the root
    // ends in '/' and the directory name is appended to it directly.
    ASSERT_EQ(0, session.InitAt("Ambrel", "Feeds of the week", root, "NewsPull", true, kMarch14));
  });
  // The name is TG_, the creation time in two six-digit groups, and the counter predicted before
  // the call.
  const std::string path = root + "TG_260314_093005_" + counter;
  Fields f;
  f.id = session.GetSessionID();
  f.description = "Feeds of the week";
  f.created = kMarch14;
  f.user = "Ambrel";
  f.path = path;
  f.persist = true;
  f.role = "NewsPull";
  // Image builds 840 bytes from Fields at the layout's offsets. The id is taken from the session
  // because it is random.
  EXPECT_EQ(Image(f), Bytes(session));
  // The creation time is little-endian: 0x69b52a9d.
  EXPECT_EQ(std::string("\x9d\x2a\xb5\x69\0\0\0\0", 8), Bytes(session).substr(168, 8));
  // The 7 bytes after the role field, from 833 to 839, stay zero.
  EXPECT_EQ(std::string(7, '\0'), Bytes(session).substr(833));
  EXPECT_EQ(kMarch14, session.GetCreationTimeStamp());
  EXPECT_EQ(path, session.GetTempStoragePath());
  // InitAt makes the directory as well as storing its path.
  EXPECT_TRUE(ledger_test::Exists(path));

  // A copy is the same 840 bytes.
  const CSessionImplementation copy(session);
  // The copy constructor and construction from a raw image both reproduce the same 840 bytes.
  EXPECT_EQ(Bytes(session), Bytes(copy));
  EXPECT_EQ(Bytes(session), Bytes(CSessionImplementation(session.Image())));
}

TEST(SessionRecord, TimeStampIsSigned) {
  Fields f;
  // -1 is stored as eight 0xff bytes and must read back as -1, not as a large positive value.
  f.created = -1;
  const std::string image = Image(f);
  EXPECT_EQ(static_cast<time_t>(-1), CSessionImplementation(image.data()).GetCreationTimeStamp());
}

// A value as wide as its field has no terminating zero; a wider one is cut;
// a reader never runs into the next field (filled here); bytes are kept as
// given.
TEST(SessionRecord, TextFieldsAreCutToTheirWidth) {
  pemb_test::TempDir dir;
  using Set = void (*)(CSessionImplementation&, const std::string&, const std::string&);
  using Get = std::string (*)(const CSessionImplementation&);
  // The description is set through InitAt here; each call also makes a directory under root.
  const Set description = [](CSessionImplementation& s, const std::string& v,
                             const std::string& root) {
    Capture([&] { ASSERT_EQ(0, s.InitAt("u", v, root, "", false, kMarch14)); });
  };
  const Set status = [](CSessionImplementation& s, const std::string& v, const std::string&) {
    s.SetStatus(v);
  };
  const Set cache = [](CSessionImplementation& s, const std::string& v, const std::string&) {
    s.SetDataCacheFileName(v);
  };
  const Set role = [](CSessionImplementation& s, const std::string& v, const std::string&) {
    s.SetRole(v);
  };
  struct Case {
    const char* name;
    int offset;
    int width;
    Set set;
    Get get;
    std::string value;
    std::string expected;
  };
  // 255 's' then 45 't', so a cut at 256 keeps exactly one 't', which shows the cut lands at the
  // width.
  const std::string s300 = std::string(255, 's') + std::string(45, 't');
  const Case cases[] = {
      {"description 128", 40, 128, description,
       [](const CSessionImplementation& s) { return s.GetDescription(); }, std::string(128, 'd'),
       std::string(128, 'd')},
      {"description 200", 40, 128, description,
       [](const CSessionImplementation& s) { return s.GetDescription(); }, std::string(200, 'e'),
       std::string(128, 'e')},
      {"status 300", 517, 256, status,
       [](const CSessionImplementation& s) { return s.GetStatus(); }, s300, s300.substr(0, 256)},
      {"status 8-bit", 517, 256, status,
       [](const CSessionImplementation& s) { return s.GetStatus(); }, "caf\xe9 \x81\x40",
       "caf\xe9 \x81\x40"},
      {"data cache 31", 773, 30, cache,
       [](const CSessionImplementation& s) { return s.GetDataCacheFilename(); },
       std::string(31, 'c'), std::string(30, 'c')},
      {"role 30", 803, 30, role, [](const CSessionImplementation& s) { return s.GetRole(); },
       std::string(30, 'r'), std::string(30, 'r')},
  };
  for (const Case& c : cases) {
    std::string image(840, '\0');
    // The 'X' sits just past the field; a getter that read past the width for lack of a zero would
    // return it too.
    image[c.offset + c.width] = 'X';
    CSessionImplementation s(image.data());
    c.set(s, c.value, dir.path() + "/");
    EXPECT_EQ(c.expected, c.get(s)) << c.name;
    const std::string after = Bytes(s);
    // The field holds the kept bytes and then zeros to its width; "description 200" keeps 128 'e'
    // and no zeros at all.
    EXPECT_EQ(c.expected + std::string(c.width - c.expected.size(), '\0'),
              after.substr(c.offset, c.width))
        << c.name;
  }
  // A shorter value clears the rest of the field.
  CSessionImplementation s;
  // A full-width value first, so the shorter one that follows must clear 255 stale bytes.
  s.SetStatus(std::string(256, 'a'));
  s.SetStatus("b");
  EXPECT_EQ("b", s.GetStatus());
  // After "b" at 517, bytes 518 to 772 must all be zero.
  EXPECT_EQ(std::string(255, '\0'), Bytes(s).substr(518, 255));
}

// Init's user name, description and role by the same rule.
TEST(SessionRecord, InitCutsItsTexts) {
  pemb_test::TempDir dir;
  CSessionImplementation s;
  Capture([&] {
    // A 90-byte user meets an 80-byte field, a 128-byte description fits exactly, and a 40-byte
    // role meets 30.
    ASSERT_EQ(0, s.InitAt(std::string(90, 'u'), std::string(128, 'd'), dir.path() + "/",
                          std::string(40, 'r'), false, kMarch14));
  });
  EXPECT_EQ(std::string(80, 'u'), s.GetUsername());
  EXPECT_EQ(std::string(128, 'd'), s.GetDescription());
  EXPECT_EQ(std::string(30, 'r'), s.GetRole());
  EXPECT_EQ(std::string(80, 'u'), Bytes(s).substr(176, 80));
  // Byte 516 is the persist flag, false here.
  EXPECT_EQ('\0', Bytes(s)[516]);
}

// The interface has nine slots in this order, and no destructor among them.
TEST(SessionRecord, InterfaceSlots) {
  using pemb_test::SlotCase;
  using pemb_test::VtableSlot;
  // Slots are counted from the start of IDSession's vtable, 0 to 8.
  const SlotCase cases[] = {
      {"GetSessionID", VtableSlot(&IDSession::GetSessionID), 0},
      {"GetDescription", VtableSlot(&IDSession::GetDescription), 1},
      {"GetCreationTimeStamp", VtableSlot(&IDSession::GetCreationTimeStamp), 2},
      {"GetUsername", VtableSlot(&IDSession::GetUsername), 3},
      {"GetTempStoragePath", VtableSlot(&IDSession::GetTempStoragePath), 4},
      {"GetPersistFlag", VtableSlot(&IDSession::GetPersistFlag), 5},
      {"GetStatus", VtableSlot(&IDSession::GetStatus), 6},
      {"GetDataCacheFilename", VtableSlot(&IDSession::GetDataCacheFilename), 7},
      {"GetRole", VtableSlot(&IDSession::GetRole), 8},
  };
  pemb_test::ExpectSlots("IDSession", cases);
  static_assert(!std::has_virtual_destructor<IDSession>::value, "no destructor slot");
  // The image and the vtable pointer, nothing else.
  static_assert(sizeof(CSessionImplementation) == sizeof(void*) + 840, "one record image");
}

TEST(SessionRecord, IdsAre32RandomHexDigits) {
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    CSessionImplementation s;
    s.GenerateUUID();
    const std::string id = s.GetSessionID();
    ASSERT_EQ(32u, id.size());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef")) << id;
    seen.insert(id);
    // The 32 digits fill bytes 0 to 31 of the 40-byte id field, and the last 8 stay zero.
    EXPECT_EQ(std::string(8, '\0'), Bytes(s).substr(32, 8));
  }
  // Every one of the 1000 draws gave a different id.
  EXPECT_EQ(1000u, seen.size());
}

// Names: the counter is raised before each name; a name whose directory
// exists is passed over (with CreateDir's line); after 255 comes 000.
TEST(SessionRecord, DirectoryNamesCountAndSkipTakenNames) {
  pemb_test::TempDir dir;
  const std::string root = dir.path() + "/";
  const std::string stem = root + "TG_260314_093005_";
  CSessionImplementation first;
  Capture([&] { ASSERT_EQ(0, first.InitAt("u", "", root, "", false, kMarch14)); });
  const std::string next = NextCounter(1);
  const std::string after = NextCounter(2);
  // Takes the name the next InitAt would use, so that call must skip to the one after.
  ASSERT_EQ(0, ::mkdir((stem + next).c_str(), 0700));
  CSessionImplementation second;
  const auto streams =
      Capture([&] { ASSERT_EQ(0, second.InitAt("u", "", root, "", false, kMarch14)); });
  EXPECT_EQ(stem + after, second.GetTempStoragePath());
  // The skipped name costs one stdout line with errno 17 (EEXIST).
  EXPECT_EQ("CreateDirectory: Failed with error 17.\n", streams.out);
  EXPECT_EQ("", streams.err);
  EXPECT_EQ(0700u, ledger_test::ModeOf(stem + after));

  // Round to 255, then 000.
  Capture([&] {
    // Runs until the counter reads 254, so the next two names use 255 and then 000. The later time
    // keeps these names apart from the ones made at the first time.
    while (CSessionImplementation::DirectoryCounter() != 254) {
      CSessionImplementation s;
      ASSERT_EQ(0, s.InitAt("u", "", root, "", false, kMarch14 + 60));
    }
  });
  CSessionImplementation at255;
  CSessionImplementation at0;
  Capture([&] {
    ASSERT_EQ(0, at255.InitAt("u", "", root, "", false, kMarch14 + 120));
    ASSERT_EQ(0, at0.InitAt("u", "", root, "", false, kMarch14 + 120));
  });
  // Two minutes after the first time the name reads 093205, a time no earlier directory uses.
  EXPECT_EQ(root + "TG_260314_093205_255", at255.GetTempStoragePath());
  EXPECT_EQ(root + "TG_260314_093205_000", at0.GetTempStoragePath());
}

// 256 names taken: every counter value is tried once, then the creation
// fails; another failure than a taken name ends it at once.
TEST(SessionRecord, DirectoryNamesRunOut) {
  pemb_test::TempDir dir;
  const std::string root = dir.path() + "/";
  // Every name for this time exists, from 000 to 255.
  for (int i = 0; i < 256; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "TG_260314_093005_%03d", i);
    ASSERT_EQ(0, ::mkdir((root + name).c_str(), 0700));
  }
  const int before = CSessionImplementation::DirectoryCounter();
  CSessionImplementation s;
  int result = 0;
  const auto streams = Capture([&] { result = s.InitAt("u", "", root, "", false, kMarch14); });
  EXPECT_EQ(EEXIST, result);
  // After 256 raises the counter has gone full round back to its start.
  EXPECT_EQ(before, CSessionImplementation::DirectoryCounter());
  size_t lines = 0;
  for (char c : streams.out) lines += c == '\n';
  // One CreateDirectory line per attempt, 256 in all.
  EXPECT_EQ(256u, lines);

  CSessionImplementation missing;
  const auto once = Capture(
      [&] { result = missing.InitAt("u", "", dir.path() + "/none/", "", false, kMarch14); });
  EXPECT_EQ(ENOENT, result);
  EXPECT_EQ("CreateDirectory: Failed with error 2.\n", once.out);
}

// A root whose directory name would not fit the 260-byte field makes nothing.
TEST(SessionRecord, RootWithoutRoomForTheName) {
  pemb_test::TempDir dir;
  std::string root = dir.path() + "/";
  // Pads root to exactly 239 bytes ending in '/'. With the 20-character name this gives 259 bytes,
  // which leaves the terminating zero as the last byte of the 260-byte field.
  root += std::string(239 - root.size() - 1, 'p') + "/";
  ASSERT_EQ(239u, root.size());
  ASSERT_EQ(0, ::mkdir(root.c_str(), 0700));
  CSessionImplementation fits;
  Capture([&] { ASSERT_EQ(0, fits.InitAt("u", "", root, "", false, kMarch14)); });
  EXPECT_EQ(259u, fits.GetTempStoragePath().size());
  // Byte 515, the field's last, holds the zero after the path.
  EXPECT_EQ('\0', Bytes(fits)[256 + 259]);

  // Two more bytes make a 261-byte path, which does not fit; ENAMETOOLONG comes before any
  // directory is tried, so no CreateDirectory line appears.
  const std::string longer = root + "q/";
  ASSERT_EQ(0, ::mkdir(longer.c_str(), 0700));
  CSessionImplementation refused;
  int result = 0;
  const auto streams =
      Capture([&] { result = refused.InitAt("u", "", longer, "", false, kMarch14); });
  EXPECT_EQ(ENAMETOOLONG, result);
  EXPECT_EQ("", streams.out);
}

TEST(SessionRecord, SessionDirectoryNameForm) {
  struct Case {
    const char* name;
    bool expected;
  };
  // A valid name is uppercase TG_, six digits, '_', six digits, '_' and exactly three digits, with
  // nothing before or after.
  const Case cases[] = {
      {"TG_260314_093005_001", true},   {"TG_000000_000000_000", true},
      {"TG_260314_093005_01", false},   {"TG_260314_093005_0011", false},
      {"tg_260314_093005_001", false},  {"TG_26031a_093005_001", false},
      {"TG_260314-093005_001", false},  {"..", false},
      {"TG_260314_093005_001/", false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, PEMB::IsSessionDirectoryName(c.name)) << c.name;
  }
}

}  // namespace

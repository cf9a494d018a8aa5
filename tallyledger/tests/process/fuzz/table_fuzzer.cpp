// Arbitrary session tables through the scan and the look-ups. The input's
// first byte says whether its last 856 bytes are a pending update's redo
// record (the file beside the table) rather than the table's end; the rest is
// the table file.
//
// The scan must give one session per whole record, each field as the bytes
// of its record up to the first zero and never past its width; a look-up
// must give the first session of that id. Without a redo record the table
// must stay byte for byte as it was; with one, at most one whole record may
// change, the table may not grow and the redo record must be done with
// (its mark, the last 8 bytes, cleared) if it stays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "tallyledger/src/TallyLedger.h"

namespace {

const size_t kRecord = 840;
const size_t kRedo = 8 + kRecord + 8;

std::string g_dir;
std::string g_table;
std::string g_redo;

void check(bool condition) {
  if (!condition) std::abort();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  check(fd >= 0);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    check(n > 0);
    done += static_cast<size_t>(n);
  }
  ::close(fd);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Text(const std::string& table, size_t record, size_t offset, size_t width) {
  const char* field = table.data() + record * kRecord + offset;
  return std::string(field, strnlen(field, width));
}

// The session must be record `i` of `table`, field for field.
void CheckRecord(const PEMB::IDSession* s, const std::string& table, size_t i) {
  check(s->GetSessionID() == Text(table, i, 0, 40));
  check(s->GetDescription() == Text(table, i, 40, 128));
  uint64_t created = 0;
  for (int b = 7; b >= 0; --b) {
    created = created << 8 | static_cast<unsigned char>(table[i * kRecord + 168 + b]);
  }
  check(s->GetCreationTimeStamp() == static_cast<time_t>(static_cast<int64_t>(created)));
  check(s->GetUsername() == Text(table, i, 176, 80));
  check(s->GetTempStoragePath() == Text(table, i, 256, 260));
  check(s->GetPersistFlag() == (table[i * kRecord + 516] != 0));
  check(s->GetStatus() == Text(table, i, 517, 256));
  check(s->GetDataCacheFilename() == Text(table, i, 773, 30));
  check(s->GetRole() == Text(table, i, 803, 30));
}

// The first record of `table` carrying `id`.
size_t FirstWithId(const std::string& table, const std::string& id) {
  for (size_t i = 0;; ++i) {
    if (Text(table, i, 0, 40) == id) return i;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "tallyledger-fuzz-XXXXXX");
  check(::mkdtemp(&pattern[0]) != nullptr);
  g_dir = pattern;
  check(::mkdir((g_dir + "/Session").c_str(), 0700) == 0);
  g_table = g_dir + "/Session/SessionTable.dat";
  g_redo = g_table + ".redo";
  PEMB::SetSessionRootPath(g_dir);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_dir, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool withRedo = (data[0] & 1) != 0 && size - 1 >= kRedo;
  const size_t tableSize = size - 1 - (withRedo ? kRedo : 0);
  WriteFile(g_table, data + 1, tableSize);
  ::unlink(g_redo.c_str());
  if (withRedo) WriteFile(g_redo, data + 1 + tableSize, kRedo);
  const std::string before(reinterpret_cast<const char*>(data + 1), tableSize);

  std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions(std::string());
  const std::string table = ReadFile(g_table);
  const std::string redo = ReadFile(g_redo);
  check(redo.size() != kRedo || redo.compare(kRedo - 8, 8, std::string("TLREDO\0\0", 8)) != 0);
  if (!withRedo) {
    check(table == before);
  } else {
    check(table.size() <= before.size());
    size_t changed = 0;
    for (size_t i = 0; i * kRecord < table.size(); ++i) {
      if (table.compare(i * kRecord, kRecord, before, i * kRecord, kRecord) != 0) ++changed;
    }
    check(changed <= 1);
  }
  const size_t records = table.size() / kRecord;
  check(all.size() == records);
  for (size_t i = 0; i < all.size(); ++i) CheckRecord(all[i], table, i);

  std::vector<PEMB::IDSession*> ranged =
      PEMB::GetAllSessions(std::numeric_limits<time_t>::min(), std::numeric_limits<time_t>::max());
  check(ranged.size() == records);
  PEMB::FreeSessionTable(ranged);

  if (!all.empty()) {
    for (const PEMB::IDSession* wanted : {all.front(), all.back()}) {
      const std::string id = wanted->GetSessionID();
      const size_t first = FirstWithId(table, id);
      PEMB::IDSession* found = PEMB::GetSession(id);
      check(found != nullptr);
      CheckRecord(found, table, first);
      PEMB::FreeSession(found);
      check(PEMB::GetStatus(id) == all[first]->GetStatus());
      check(PEMB::GetDataCacheFilename(id) == all[first]->GetDataCacheFilename());
    }
  }
  // An update of an id no record carries writes nothing.
  const std::string stranger = "not an id of this table";
  bool known = false;
  for (size_t i = 0; i < records; ++i) known = known || Text(table, i, 0, 40) == stranger;
  if (!known) {
    PEMB::SetStatus(stranger, "x");
    check(ReadFile(g_table) == table);
  }
  PEMB::FreeSessionTable(all);
  check(all.empty());
  return 0;
}

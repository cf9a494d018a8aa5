// The session store on a table of 1,000 records, against the same work done
// bare on that file.
//
// GetSession of the last record's id, and SetStatus on it, each timed in
// turns (alternated.h) with a baseline that does what any reader of the
// table must: open, lockf byte 0, read 840-byte records until the id, unlock,
// close (for SetStatus, the record written back in place before the unlock).
// "ratio" is the baseline's time over the store's and should stay at 0.8 or
// more. The baseline's answers are checked against the store's.
//
// Compaction: DeleteSession of one record appended after the 1,000, so the
// store rewrites, flushes and renames 1,000 survivors; wall-clock time.
//
// The first 999 records are copies of a record the store made, each with an
// id and a directory name of its own (the store makes at most 256 directory
// names per second, so making them all through it would take seconds); the
// last is made by the store.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bench/alternated.h"
#include "tallyledger/src/TallyLedger.h"

namespace {

const int kRecords = 1000;
const size_t kRecordSize = 840;
const size_t kIdWidth = 40;
const size_t kPathOffset = 256;
const size_t kPathWidth = 260;
const size_t kStatusOffset = 517;
const size_t kStatusWidth = 256;

void Check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "tallyledger_bench: %s\n", what);
    std::abort();
  }
}

// A root holding a table of kRecords sessions, made on first use and removed
// when the program ends.
class Table {
 public:
  static Table& Get() {
    static Table table;
    return table;
  }
  const std::string& path() const { return table_; }
  const std::string& lastId() const { return lastId_; }

 private:
  Table() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tallyledger_bench-XXXXXX");
    Check(::mkdtemp(&pattern[0]) != nullptr, "mkdtemp");
    dir_ = pattern;
    PEMB::SetSessionRootPath(dir_);
    const std::string root = dir_ + "/Session/";
    table_ = root + "SessionTable.dat";

    PEMB::CreateSession("bench", "template", "bench", false);
    std::ifstream in(table_, std::ios::binary);
    const std::string model((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Check(model.size() == kRecordSize, "the first record");
    std::string table;
    for (int i = 0; i < kRecords - 1; ++i) {
      std::string record = model;
      char text[64];
      std::snprintf(text, sizeof text, "%032x", 0x5e55100 + i);
      record.replace(0, kIdWidth, std::string(kIdWidth, '\0'));
      record.replace(0, 32, text);
      const std::string path = root + "TG_000101_000000_" + std::to_string(100000 + i);
      record.replace(kPathOffset, kPathWidth, std::string(kPathWidth, '\0'));
      record.replace(kPathOffset, path.size(), path);
      table += record;
    }
    std::ofstream(table_, std::ios::binary | std::ios::trunc) << table;
    lastId_ = PEMB::CreateSession("bench", "last", "bench", false);
  }
  ~Table() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string dir_;
  std::string table_;
  std::string lastId_;
};

// The bare reader: the index of the first record carrying `id` (-1 when
// none), and that record's status; with `newStatus`, the status is
// rewritten in place before the unlock.
int BareFind(const std::string& table, const std::string& id, std::string* status,
             const std::string* newStatus) {
  char record[kRecordSize];
  const int fd = ::open(table.c_str(), O_RDWR);
  Check(fd >= 0, "open");
  Check(::lockf(fd, F_LOCK, 1) == 0, "lockf");
  int found = -1;
  for (int i = 0; ::read(fd, record, kRecordSize) == static_cast<ssize_t>(kRecordSize); ++i) {
    if (strnlen(record, kIdWidth) == id.size() && std::memcmp(record, id.data(), id.size()) == 0) {
      found = i;
      break;
    }
  }
  if (found >= 0)
    status->assign(record + kStatusOffset, strnlen(record + kStatusOffset, kStatusWidth));
  if (found >= 0 && newStatus != nullptr) {
    std::memset(record + kStatusOffset, 0, kStatusWidth);
    std::memcpy(record + kStatusOffset, newStatus->data(), newStatus->size());
    Check(::pwrite(fd, record, kRecordSize, static_cast<off_t>(found) * kRecordSize) ==
              static_cast<ssize_t>(kRecordSize),
          "pwrite");
  }
  ::lseek(fd, 0, SEEK_SET);
  ::lockf(fd, F_ULOCK, 1);
  ::close(fd);
  return found;
}

void BM_GetSessionOfLast(benchmark::State& state) {
  Table& t = Table::Get();
  std::string storeId, storeStatus, bareStatus;
  int bareIndex = -1;
  pemb_bench::alternate(
      state,
      [&] {
        PEMB::IDSession* s = PEMB::GetSession(t.lastId());
        Check(s != nullptr, "GetSession found nothing");
        storeId = s->GetSessionID();
        storeStatus = s->GetStatus();
        PEMB::FreeSession(s);
      },
      [&] { bareIndex = BareFind(t.path(), t.lastId(), &bareStatus, nullptr); });
  Check(storeId == t.lastId(), "GetSession gave another session");
  Check(bareIndex == kRecords - 1, "the bare reader found another record");
  Check(storeStatus == bareStatus, "the bare reader found another status");
}
BENCHMARK(BM_GetSessionOfLast)->Unit(benchmark::kMillisecond);

void BM_SetStatusOfLast(benchmark::State& state) {
  Table& t = Table::Get();
  int round = 0;
  int bareIndex = -1;
  std::string found, bareStatus;
  pemb_bench::alternate(
      state, [&] { PEMB::SetStatus(t.lastId(), "store " + std::to_string(++round)); },
      [&] {
        bareStatus = "bare " + std::to_string(round);
        bareIndex = BareFind(t.path(), t.lastId(), &found, &bareStatus);
      });
  Check(bareIndex == kRecords - 1, "the bare writer found another record");
  Check(found == "store " + std::to_string(round),
        "the bare writer did not find the store's status");
  Check(PEMB::GetStatus(t.lastId()) == bareStatus, "the store does not read the bare status");
}
BENCHMARK(BM_SetStatusOfLast)->Unit(benchmark::kMillisecond);

void BM_CompactionOf1000(benchmark::State& state) {
  Table::Get();
  for (auto _ : state) {
    const std::string victim = PEMB::CreateSession("bench", "victim", "bench", false);
    const auto start = std::chrono::steady_clock::now();
    PEMB::DeleteSession(victim);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  PEMB::IDSession* last = PEMB::GetSession(Table::Get().lastId());
  Check(last != nullptr, "the compaction lost the last record");
  PEMB::FreeSession(last);
}
BENCHMARK(BM_CompactionOf1000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

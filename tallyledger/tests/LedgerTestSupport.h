// Helpers of the session store's tests: records written out field by field at
// their byte offsets (independently of the library's layout constants), a
// fixture that points the store at a scratch root, and the standard streams
// of one call.
#ifndef PEMB_TALLYLEDGER_TESTS_LEDGERTESTSUPPORT_H_
#define PEMB_TALLYLEDGER_TESTS_LEDGERTESTSUPPORT_H_

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tallyledger/src/TallyLedger.h"
#include "testsupport/TempDir.h"

namespace ledger_test {

// The fields of one record as a test writes them into a table.
struct Fields {
  std::string id;
  std::string description;
  std::int64_t created = 0;
  std::string user;
  std::string path;
  bool persist = false;
  std::string status = "ok";
  std::string cache = "DataCache.db";
  std::string role;
};

inline void Put(std::string& image, size_t offset, size_t width, const std::string& text) {
  image.replace(offset, std::min(width, text.size()), text.substr(0, width));
}

// The 840 bytes of a record: sessionId 0/40, description 40/128, creation
// 168/8 little-endian, userName 176/80, tempStoragePath 256/260, persist 516,
// status 517/256, dataCacheFileName 773/30, role 803/30, reserved 833/7.
inline std::string Image(const Fields& f) {
  std::string image(840, '\0');
  Put(image, 0, 40, f.id);
  Put(image, 40, 128, f.description);
  for (int i = 0; i < 8; ++i) {
    image[168 + i] = static_cast<char>((static_cast<std::uint64_t>(f.created) >> (8 * i)) & 0xff);
  }
  Put(image, 176, 80, f.user);
  Put(image, 256, 260, f.path);
  image[516] = f.persist ? 1 : 0;
  Put(image, 517, 256, f.status);
  Put(image, 773, 30, f.cache);
  Put(image, 803, 30, f.role);
  return image;
}

// What a call wrote on standard output and standard error.
struct Streams {
  std::string out;
  std::string err;
};

inline Streams Capture(const std::function<void()>& call) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  try {
    call();
  } catch (...) {
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    throw;
  }
  Streams s;
  s.err = ::testing::internal::GetCapturedStderr();
  s.out = ::testing::internal::GetCapturedStdout();
  return s;
}

inline mode_t ModeOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

inline bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// The names in a directory, sorted.
inline std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The store pointed at <scratch>/Session/ for one test.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { PEMB::SetSessionRootPath(dir_.path()); }

  std::string root() const { return dir_.path() + "/Session/"; }
  std::string table() const { return root() + "SessionTable.dat"; }
  std::string tableBytes() const { return pemb_test::ReadWholeFile(table()); }
  // Makes the root and writes `bytes` as the whole table.
  void writeTable(const std::string& bytes) const {
    dir_.writeFile("Session/SessionTable.dat", bytes);
  }
  // A directory of the session name form below the root, made by the test.
  std::string sessionDir(const std::string& name) const {
    const std::string path = root() + name;
    ::mkdir(root().c_str(), 0700);
    ::mkdir(path.c_str(), 0700);
    return path;
  }

  pemb_test::TempDir dir_;
};

}  // namespace ledger_test

#endif  // PEMB_TALLYLEDGER_TESTS_LEDGERTESTSUPPORT_H_

/*
 * Implements TempDir: the constructor makes a fresh directory under the system temporary folder,
 * the file helpers read and write inside it, and the destructor deletes the whole tree;
 * ReadWholeFile and SourcePath are standalone file helpers for tests.
 */
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace pemb_test {

namespace {

// Gives "" for a stream that failed to open, so callers get an empty string instead of an error.
std::string ReadAll(std::ifstream& in) {
  if (!in) return std::string();
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "pemb-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place; on failure path_ stays empty, so the destructor
  // does nothing.
  char* made = mkdtemp(pattern.data());
  if (made == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return;
  }
  path_ = made;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests may leave read-only directories behind; make them removable first.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Adds the owner's read, write and search bits without taking any away; errors are ignored so
    // the cleanup carries on.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

std::string TempDir::file(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::writeFile(const std::string& name, const std::string& content) const {
  const std::string full = file(name);
  std::error_code ignored;
  fs::create_directories(fs::path(full).parent_path(), ignored);
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // Checked after close, so a failed final flush also fails the test.
  EXPECT_TRUE(out.good()) << "cannot write " << full;
  return full;
}

std::string TempDir::readFile(const std::string& name) const {
  // A name starting with "/" is read as given, not under path().
  const std::string full = (!name.empty() && name[0] == '/') ? name : file(name);
  std::ifstream in(full, std::ios::binary);
  EXPECT_TRUE(in.good()) << "cannot read " << full;
  return ReadAll(in);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return ReadAll(in);
}

std::string SourcePath(const std::string& relative) {
  const char* root = std::getenv("PEMB_SOURCE_DIR");
  std::string base = root != nullptr ? root : PEMB_SOURCE_DIR_DEFAULT;
  return base + "/" + relative;
}

}  // namespace pemb_test

// A scratch directory for one test, removed with everything in it when the
// object is destroyed.
#ifndef PEMB_TESTSUPPORT_TEMPDIR_H_
#define PEMB_TESTSUPPORT_TEMPDIR_H_

#include <string>

namespace pemb_test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // Absolute path of the directory, without a trailing "/".
  const std::string& path() const { return path_; }
  // path() + "/" + name.
  std::string file(const std::string& name) const;
  // Writes `content` byte for byte to path()/name, creating directories on
  // the way; returns the full path. Fails the test on error.
  std::string writeFile(const std::string& name, const std::string& content) const;
  // The bytes of path()/name (or of an absolute path); fails the test when
  // the file cannot be read.
  std::string readFile(const std::string& name) const;

 private:
  std::string path_;
};

// The bytes of a file, "" when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Absolute path of a file of the source tree, e.g.
// SourcePath("common/tests/fixtures/x.txt").
std::string SourcePath(const std::string& relative);

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_TEMPDIR_H_

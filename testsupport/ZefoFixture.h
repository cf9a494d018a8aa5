// Points the installation directory (environment variable ZEFO) at a scratch
// folder for the length of one test and restores the earlier value after.
//
// The folder holds the default-encoding file when setDefaultEncoding is
// called, so code that reads the internal encoding sees the given text.
#ifndef PEMB_TESTSUPPORT_ZEFOFIXTURE_H_
#define PEMB_TESTSUPPORT_ZEFOFIXTURE_H_

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "testsupport/TempDir.h"

namespace pemb_test {

class ScopedZefo {
 public:
  ScopedZefo();
  ~ScopedZefo();
  ScopedZefo(const ScopedZefo&) = delete;
  ScopedZefo& operator=(const ScopedZefo&) = delete;

  // Writes `content` as the whole default-encoding file.
  void setDefaultEncodingFile(const std::string& content);
  // Shorthand: a file whose only line names `encoding`.
  void setDefaultEncoding(const std::string& encoding) { setDefaultEncodingFile(encoding + "\n"); }
  // Unsets ZEFO until the end of the scope.
  void unset();
  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::optional<std::string> saved_;
};

// GoogleTest fixture holding one ScopedZefo (with no default-encoding file
// until the test writes one).
class ZefoFixture : public ::testing::Test {
 protected:
  ScopedZefo zefo_;
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_ZEFOFIXTURE_H_

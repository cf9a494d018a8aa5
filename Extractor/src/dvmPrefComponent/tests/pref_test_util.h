// Helpers shared by the preference tests.
#ifndef PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/TempDir.h"

namespace pref_test {

inline std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Every value of a record, as its bare 59-line layout shows it; the only way
// to see the preferences that have no getter.
inline std::string snapshot(PEMB::Prefer& pref) {
  pemb_test::TempDir dir;
  std::string path = dir.file("snapshot.txt");
  pref.saveNoCommentPrefFile(path);
  return dir.readFile("snapshot.txt");
}

inline std::string snapshotLine(PEMB::Prefer& pref, int k) {
  return splitLines(snapshot(pref)).at(k);
}

// `action` must throw `code` with `message` as its text.
inline void expectPrefError(const std::function<void()>& action, int code,
                            const std::string& message) {
  const pemb_test::ThrownError thrown = pemb_test::Thrown(action);
  EXPECT_EQ(thrown.code, code);
  EXPECT_EQ(thrown.message, message);
}

}  // namespace pref_test

#endif  // PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_

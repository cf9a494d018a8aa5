// Helpers shared by the preference tests.
#ifndef PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "common/CException.h"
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
  try {
    action();
    ADD_FAILURE() << "no exception, expected " << code;
  } catch (const PEMB::CException& e) {
    EXPECT_EQ(e.getErrorCode(), code);
    EXPECT_EQ(e.getMessage(), message);
  }
}

}  // namespace pref_test

#endif  // PEMB_EXTRACTOR_TESTS_PREF_TEST_UTIL_H_

/*
 * Checks the engine message table and its lookup. One test compares every row of MsgListExtractor,
 * and what getFilteredErrorCodeToString gives for it, with a fixture of tab-separated lines. The
 * other pins single codes, including codes answered below 1100 and codes outside both tables.
 */
#include <gtest/gtest.h>

#include <string>

#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "Extractor/src/dvmPrefComponent/tests/pref_test_util.h"
#include "testsupport/TempDir.h"

namespace {

using namespace PEMB;

// The fixture holds one "<code>\t<text>" line per code, 1100 to 1335.
TEST(MsgListExtractorTest, EveryTextMatchesTheReferenceList) {
  const std::vector<std::string> lines = pref_test::splitLines(pemb_test::ReadWholeFile(
      pemb_test::SourcePath("Extractor/src/dvmPrefComponent/tests/fixtures/messages.txt")));
  // The fixture must hold exactly one line per table row, so a row added to either side fails here
  // before the loop can index past the shorter one.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(MSG_LIST_EXTRACTOR_SIZE));
  for (int row = 0; row < MSG_LIST_EXTRACTOR_SIZE; ++row) {
    // Row 0 is MSG_LIST_EXTRACTOR_FIRST_CODE, so row r is code first + r; the fixture's own number
    // column is checked against that.
    const int code = MSG_LIST_EXTRACTOR_FIRST_CODE + row;
    const std::string& line = lines[row];
    const std::size_t tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos);
    ASSERT_EQ(std::stoi(line.substr(0, tab)), code);
    EXPECT_EQ(std::string(MsgListExtractor[row]), line.substr(tab + 1)) << code;
    // Seeding "stale" shows that the lookup overwrites the caller's string and returns a reference
    // to that same string.
    std::string text = "stale";
    EXPECT_EQ(&getFilteredErrorCodeToString(code, text), &text);
    EXPECT_EQ(text, line.substr(tab + 1)) << code;
  }
}

TEST(MsgListExtractorTest, LookupCases) {
  std::string text;
  EXPECT_EQ(getFilteredErrorCodeToString(1136, text), "The dvmpref file not found");
  EXPECT_EQ(getFilteredErrorCodeToString(1137, text), "error while loading dvmpref file ");
  // Some codes inside the range have an empty text.
  EXPECT_EQ(getFilteredErrorCodeToString(1215, text), "");
  EXPECT_EQ(getFilteredErrorCodeToString(1206, text), "");
  EXPECT_EQ(getFilteredErrorCodeToString(1000, text), "Execution cancelled by user");
  EXPECT_EQ(getFilteredErrorCodeToString(1003, text), "Internal error");
  EXPECT_EQ(getFilteredErrorCodeToString(1135, text), "Internal error");
  // Two codes in the range share one text.
  EXPECT_EQ(getFilteredErrorCodeToString(1103, text), getFilteredErrorCodeToString(1105, text));
  EXPECT_EQ(getFilteredErrorCodeToString(1335, text), "Create  LeadTerm  SQL error : ");
  // Of 1305 to 1334, only 1305 is expected to end with ')'.
  EXPECT_EQ(getFilteredErrorCodeToString(1305, text).back(), ')');
  for (int code = 1306; code <= 1334; ++code) {
    EXPECT_NE(getFilteredErrorCodeToString(code, text).back(), ')') << code;
  }
  // Codes outside both tables answer the empty text instead of reading past them.
  for (int code : {-1, 999, 1004, 1099, 1336, 99999}) {
    // Reset each time, so an empty answer can't be left over from the previous code.
    text = "stale";
    EXPECT_EQ(getFilteredErrorCodeToString(code, text), "") << code;
  }
}

}  // namespace

/*
 * Tests the helpers that turn lines into arrays of C strings ending in a null entry, and that free
 * those arrays. The entries helper copies the kept lines out while checking that each slot up to
 * count is set and that slot count is null. The tests fix which lines are left out, how long lines
 * are cut at 1023 bytes, when nullptr comes back with count 0, and how UDosFreePt2 handles counts
 * above the entries, null holes and a negative count.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/LineArray.h"
#include "testsupport/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

// The kept lines, checking the null terminator after them.
Lines entries(char** array, int count) {
  Lines lines;
  // A null array yields no lines, so it compares equal to an empty vector.
  if (array == nullptr) return lines;
  for (int i = 0; i < count; ++i) {
    EXPECT_NE(array[i], nullptr) << "entry " << i;
    if (array[i] != nullptr) lines.emplace_back(array[i]);
  }
  // The slot just after the last kept line must hold the null terminator.
  EXPECT_EQ(array[count], nullptr) << "terminator";
  return lines;
}

TEST(UMAllocTest, ZeroFilledAndFreeable) {
  auto* block = static_cast<unsigned char*>(UMAlloc(64, "test"));
  ASSERT_NE(block, nullptr);
  // Every byte of a fresh block must be zero.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  UFree(block, "test");
  // A zero-size request still returns a non-null pointer, and UFree must accept nullptr.
  void* empty = UMAlloc(0, "test");
  EXPECT_NE(empty, nullptr);
  UFree(empty, "test");
  UFree(nullptr, "test");
}

TEST(UDosCharPt2Test, TrimsAndLeavesOutEmptyAndCommentLines) {
  const std::string path = pemb_test::SourcePath("common/tests/fixtures/files/ragged_lines.txt");
  struct Case {
    bool skipComments;
    Lines expected;
  };
  // Leading blanks survive in "  keep leading"; the "#comment" line is dropped only when
  // skipComments is true.
  const Case cases[] = {
      {false, {"  keep leading", "#comment", "word", "end"}},
      {true, {"  keep leading", "word", "end"}},
  };
  for (const Case& c : cases) {
    int count = -1;
    char** array = UDosCharPt2(path, &count, c.skipComments);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(entries(array, count), c.expected);
    UDosFreePt2(array, count);
  }
}

TEST(UDosCharPt2Test, LongLinesComeInPiecesOf1023Bytes) {
  pemb_test::TempDir dir;
  int count = 0;
  // The 1500-byte line comes back as one entry of 1023 'a' bytes and a second of the 477 'b' bytes
  // that followed, before "x".
  char** array = UDosCharPt2(
      dir.writeFile("long.txt", std::string(1023, 'a') + std::string(477, 'b') + "\nx\n"), &count,
      false);
  ASSERT_NE(array, nullptr);
  EXPECT_EQ(entries(array, count), (Lines{std::string(1023, 'a'), std::string(477, 'b'), "x"}));
  UFreePt2(array);
}

TEST(UDosCharPt2Test, FilesWithoutKeptLines) {
  pemb_test::TempDir dir;
  int count = -1;
  char** array = UDosCharPt2(pemb_test::SourcePath("common/tests/fixtures/files/comments_only.txt"),
                             &count, true);
  EXPECT_EQ(count, 0);
  // A file whose lines are all left out still yields an array holding only the terminator, whereas
  // an empty or missing file yields nullptr.
  ASSERT_NE(array, nullptr) << "the file had lines, all left out";
  EXPECT_EQ(array[0], nullptr);
  UDosFreePt2(array, 0);  // frees the array itself

  count = -1;
  EXPECT_EQ(UDosCharPt2(dir.writeFile("empty.txt", ""), &count, false), nullptr);
  EXPECT_EQ(count, 0);
  count = -1;
  EXPECT_EQ(UDosCharPt2(dir.file("missing.txt"), &count, false), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(UDosVectCharPt2Test, CopiesKeptTextsUntrimmed) {
  struct Case {
    Lines lines;
    bool skipComments;
    Lines expected;
  };
  // Unlike the file reader, texts keep their blanks ("a " keeps its space) while empty strings are
  // still dropped. A 1500-byte text is cut to 1023 bytes with the rest discarded rather than
  // split, and an embedded NUL ends the copy.
  const std::vector<Case> cases = {
      {{"a ", "", "#c", " b"}, false, {"a ", "#c", " b"}},
      {{"a ", "", "#c", " b"}, true, {"a ", " b"}},
      {{"", "#only"}, true, {}},
      {{std::string(1500, 'l')}, false, {std::string(1023, 'l')}},
      {{std::string("nul\0tail", 8)}, false, {"nul"}},
  };
  for (const Case& c : cases) {
    int count = -1;
    char** array = UDosVectCharPt2(c.lines, &count, c.skipComments);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(entries(array, count), c.expected);
    UDosFreePt2(array, count);
  }
  int count = -1;
  // An empty vector gives nullptr with count 0.
  EXPECT_EQ(UDosVectCharPt2({}, &count, false), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(UDosFreePt2Test, CountsBeyondTheEntriesStopAtTheTerminator) {
  // Leak and overrun checks come from the sanitizer build.
  int count = 0;
  char** array = UDosVectCharPt2({"one", "two"}, &count, false);
  ASSERT_EQ(count, 2);
  // A count far above the two entries must stop at the null terminator.
  UDosFreePt2(array, 1000);

  char** partial = UDosVectCharPt2({"one", "two"}, &count, false);
  // The second entry is freed and nulled, so UDosFreePt2 must pass over a null hole before count.
  UFree(partial[1], "test");  // the caller took the second entry away
  partial[1] = nullptr;
  UDosFreePt2(partial, count);

  char** bare = UDosVectCharPt2({"kept by caller"}, &count, false);
  char* kept = bare[0];
  // A negative count frees the array alone, so the entry taken out beforehand stays valid until
  // its own UFree.
  UDosFreePt2(bare, -1);  // the array alone
  EXPECT_STREQ(kept, "kept by caller");
  UFree(kept, "test");

  UDosFreePt2(nullptr, 3);
  UFreePt2(nullptr);
}

}  // namespace

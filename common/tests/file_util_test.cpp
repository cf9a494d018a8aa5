/*
 * Tests the free file helpers: extension checks and lookup, whole and partial reads, descriptor
 * opening that refuses non-regular files, stream slices, writes, line-file parsing, meta-file
 * detection, sizes, path joining and splitting. Most tests build their files inside a TempDir. The
 * FIFO cases use FifoWriter, which answers each reader that opens the pipe and counts how many it
 * served. The table-driven tests wrap each row in SCOPED_TRACE so that a failing row names its
 * input.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "common/FileUtil.h"
#include "testsupport/FifoWriter.h"
#include "testsupport/TempDir.h"

namespace {

using Lines = std::vector<std::string>;

TEST(ExtensionTest, KindTestsIgnoreCase) {
  struct Case {
    const char* extension;
    bool xls, db, txt, xml, html;
    int mime;
  };
  // Kind checks ignore case and compare whole names: PHP3 passes while ph fails. An extension can
  // be both XML and HTML, as xml is, and getMime answers 0 to 4 for the document types it knows
  // and -1 for any other.
  const Case cases[] = {
      {"xls", true, false, false, false, false, 3},
      {"XLS", true, false, false, false, false, 3},
      {"db", false, true, false, false, false, -1},
      {"txt", false, false, true, false, false, -1},
      {"Text", false, false, true, false, false, -1},
      {"xml", false, false, false, true, true, -1},
      {"htm", false, false, false, false, true, -1},
      {"HTML", false, false, false, false, true, -1},
      {"xslt", false, false, false, false, true, -1},
      {"PHP3", false, false, false, false, true, -1},
      {"shtml", false, false, false, false, true, -1},
      {"cfm", false, false, false, false, true, -1},
      {"doc", false, false, false, false, false, 0},
      {"RTF", false, false, false, false, false, 1},
      {"pdf", false, false, false, false, false, 2},
      {"PPT", false, false, false, false, false, 4},
      {"docx", false, false, false, false, false, -1},
      {"ph", false, false, false, false, false, -1},
      {"", false, false, false, false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(isXls_ext(c.extension), c.xls);
    EXPECT_EQ(isDb_ext(c.extension), c.db);
    EXPECT_EQ(isTxt_ext(c.extension), c.txt);
    EXPECT_EQ(isXml_ext(c.extension), c.xml);
    EXPECT_EQ(isHtml_ext(c.extension), c.html);
    EXPECT_EQ(getMime(c.extension), c.mime);
  }
  // A null extension answers false and -1 instead of being dereferenced.
  EXPECT_FALSE(isHtml_ext(nullptr));
  EXPECT_EQ(getMime(nullptr), -1);
}

TEST(ExtensionTest, GetExtensionPointsIntoThePath) {
  struct Case {
    const char* path;
    const char* extension;
  };
  // The pointer lands after the last dot even when a slash follows it, so a.b/c gives b/c. A dot
  // in the final position is not taken, so a.b. gives b. while name. with no other dot gives the
  // empty end.
  const Case cases[] = {
      {"report.pdf", "pdf"},   {"a.b/c", "b/c"},   {"name.", ""},
      {".profile", "profile"}, {"x.tar.gz", "gz"}, {"dir/file.", ""},
      {"a.b.", "b."},          {"noext", ""},      {"", ""},
      {"trailing.x", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = c.path;
    char* extension = getExtension(path.data());
    // The answer must lie inside the caller's buffer, up to and including its terminating NUL.
    ASSERT_GE(extension, path.data());
    ASSERT_LE(extension, path.data() + path.size());
    EXPECT_STREQ(extension, c.extension);
  }
  std::string onlyDot = "name.";
  // With no usable dot the result is the address of the buffer's own terminator, not some separate
  // empty string.
  EXPECT_EQ(getExtension(onlyDot.data()), onlyDot.data() + onlyDot.size()) << "the NUL itself";
  // A null path gives back null.
  EXPECT_EQ(getExtension(static_cast<const char*>(nullptr)), nullptr);
}

TEST(ReadFileTest, ReadsWholeFileOrItsFirstBytes) {
  pemb_test::TempDir dir;
  std::string big;
  for (int i = 0; i < 70000; ++i) big += static_cast<char>(i % 251);  // spans three chunks
  const std::string path = dir.writeFile("big.bin", big);
  std::string content = "stale";
  // A limit of 0 reads the whole file and replaces the stale content rather than appending to it.
  readFile(path, content, 0, false);
  EXPECT_EQ(content, big);
  readFile(path, content, 10, false);
  EXPECT_EQ(content, big.substr(0, 10));
  // With the last flag set, a 40000-byte limit still gives exactly the first 40000 bytes.
  readFile(path, content, 40000, true);
  EXPECT_EQ(content, big.substr(0, 40000));
  // A negative limit acts like 0 and reads everything.
  readFile(path, content, -5, false);
  EXPECT_EQ(content.size(), big.size());
  // A limit larger than the file reads the whole of it.
  readFile(dir.writeFile("small.txt", "abc"), content, 100, false);
  EXPECT_EQ(content, "abc");
}

TEST(ReadFileTest, MissingFileGivesEmptyContentAndAMessage) {
  pemb_test::TempDir dir;
  std::string content = "stale";
  testing::internal::CaptureStderr();
  // A missing file clears the content and writes one line to stderr that names the path.
  readFile(dir.file("missing.txt"), content, 0, false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(content, "");
  EXPECT_EQ(err, "Could not open file: " + dir.file("missing.txt") + "\n");
}

// Opened without waiting and kept only when regular: a FIFO put where a
// file was expected is never opened for reading, so it cannot block.
TEST(ReadFileTest, OnlyRegularFilesAreOpenedAndRead) {
  pemb_test::TempDir dir;
  const std::string file = dir.writeFile("a.txt", "regular bytes");
  // A symlink to a regular file is accepted, so the regular-file check follows links.
  ASSERT_EQ(::symlink(file.c_str(), dir.file("link.txt").c_str()), 0);
  dir.writeFile("folder/.keep", "");
  pemb_test::FifoWriter fifo(dir.file("fifo.txt"), "fifo bytes");
  struct Case {
    const char* name;
    std::string path;
    int error;  // 0: opened
  } cases[] = {
      {"a regular file", file, 0},
      {"a link to one", dir.file("link.txt"), 0},
      {"a FIFO", dir.file("fifo.txt"), EINVAL},
      {"a device", "/dev/null", EINVAL},
      {"a directory", dir.file("folder"), EINVAL},
      {"missing", dir.file("missing.txt"), ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // errno is cleared first so that the expected EINVAL or ENOENT can only come from this open.
    errno = 0;
    const ScopedDescriptor opened(openRegularFile(c.path));
    EXPECT_EQ(opened.get() >= 0, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    std::string content = "kept ";
    if (opened.get() >= 0) {
      // readOpenFile appends at most 7 bytes to the content, which gives "regular" after the kept
      // prefix.
      EXPECT_TRUE(readOpenFile(opened.get(), content, 7));
      EXPECT_EQ(content, "kept regular");
    }

    testing::internal::CaptureStderr();
    // readFile applies the same check: a refused path gives empty content and the usual stderr
    // line, and an accepted one replaces what content held.
    readFile(c.path, content, 0, false);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(content, c.error == 0 ? "regular bytes" : "");
    EXPECT_EQ(err, c.error == 0 ? "" : "Could not open file: " + c.path + "\n");
  }
  // served() stays 0 only if no call in the loop, readFile included, opened the FIFO for reading.
  EXPECT_EQ(fifo.served(), 0) << "the FIFO was opened for reading";
}

// A pipe is opened too, waiting for its writer, and read as it writes; a
// device or folder is still refused unopened.
TEST(ReadFileTest, PipesAreOpenedWhenAsked) {
  pemb_test::TempDir dir;
  const std::string file = dir.writeFile("a.txt", "regular bytes");
  dir.writeFile("folder/.keep", "");
  pemb_test::FifoWriter fifo(dir.file("fifo.txt"), "fifo bytes");
  struct Case {
    const char* name;
    std::string path;
    int error;  // 0: opened and read
    const char* content;
  } cases[] = {
      {"a regular file", file, 0, "regular bytes"},
      {"a FIFO", dir.file("fifo.txt"), 0, "fifo bytes"},
      {"an endless device", "/dev/zero", EINVAL, ""},
      {"a directory", dir.file("folder"), EINVAL, ""},
      {"missing", dir.file("missing.txt"), ENOENT, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errno = 0;
    // Unlike openRegularFile, this accepts a FIFO but still refuses /dev/zero and the folder with
    // EINVAL.
    const ScopedDescriptor opened(openRegularFileOrPipe(c.path));
    EXPECT_EQ(opened.get() >= 0, c.error == 0);
    if (c.error != 0) {
      EXPECT_EQ(errno, c.error);
    }
    std::string content;
    if (opened.get() >= 0) {
      // The writer answers each open anew: the first answer is enough.
      EXPECT_TRUE(readOpenFile(opened.get(), content, std::strlen(c.content)));
    }
    EXPECT_EQ(content, c.content);
  }
  // At least one open must have been served, and more than one is allowed.
  EXPECT_GE(fifo.served(), 1);
}

TEST(ReadFileTest, ReadStreamTakesASlice) {
  pemb_test::TempDir dir;
  std::ifstream in(dir.writeFile("slice.txt", "0123456789"), std::ios::binary);
  std::string content = "stale";
  // readStream replaces the content with up to the given count of bytes, starting at the given
  // offset.
  readStream(in, content, 3, 4);
  EXPECT_EQ(content, "3456");
  // A request past the end gives only the remaining two bytes, which leaves the stream at its end.
  readStream(in, content, 8, 100);
  EXPECT_EQ(content, "89") << "stops at the end";
  // The next call still reads from the start, so readStream gets past the end state left by the
  // previous call.
  readStream(in, content, 0, 2);
  EXPECT_EQ(content, "01") << "usable again after reaching the end";
}

TEST(WriteFileTest, WritesBytesAndReportsFailure) {
  pemb_test::TempDir dir;
  // The content holds a NUL and a CR LF pair, and both must be written byte for byte.
  const std::string content("a\0b\r\n", 5);
  EXPECT_EQ(writeFile(dir.file("out.bin"), content), 0);
  EXPECT_EQ(dir.readFile("out.bin"), content);
  // Writing to an existing path truncates it; 0 means success.
  EXPECT_EQ(writeFile(dir.file("out.bin"), "x"), 0);
  EXPECT_EQ(dir.readFile("out.bin"), "x") << "truncated";
  // A path whose directory does not exist answers -1.
  EXPECT_EQ(writeFile(dir.file("no/such/dir/out.bin"), "x"), -1);
}

TEST(ReadLineFileTest, StripsLineEndsAndSkipsEmptyAndCommentLines) {
  const std::string path = pemb_test::SourcePath("common/tests/fixtures/files/lines_crlf.txt");
  Lines lines = {"kept"};
  // New lines are appended after "kept", CR LF endings are stripped, empty lines are dropped, and
  // tabs and trailing blanks inside a line survive; with the flag false, comment lines are kept.
  EXPECT_EQ(readLineFile(path, lines, false), 0);
  EXPECT_EQ(lines, (Lines{"kept", "first line", "# a comment", "second\tline ", "last"}));
  lines.clear();
  // With the flag true, comment lines are dropped as well.
  EXPECT_EQ(readLineFile(path, lines, true), 0);
  EXPECT_EQ(lines, (Lines{"first line", "second\tline ", "last"}));
}

TEST(ReadLineFileTest, LongLinesComeInPiecesOf255Bytes) {
  pemb_test::TempDir dir;
  const std::string longLine = std::string(255, 'a') + std::string(45, 'b');
  Lines lines;
  ASSERT_EQ(readLineFile(dir.writeFile("long.txt", longLine + "\nshort\n"), lines, false), 0);
  // A 300-byte line comes back as a 255-byte piece followed by a 45-byte piece.
  EXPECT_EQ(lines, (Lines{std::string(255, 'a'), std::string(45, 'b'), "short"}));
  lines.clear();
  ASSERT_EQ(readLineFile(dir.writeFile("exact.txt", std::string(255, 'c') + "\r\nx"), lines, false),
            0);
  // A line of exactly 255 bytes ending in CR LF gives no extra empty piece, and a last line with
  // no line end is kept.
  EXPECT_EQ(lines, (Lines{std::string(255, 'c'), "x"}));
}

TEST(ReadLineFileTest, MissingFileGivesMinusOne) {
  pemb_test::TempDir dir;
  Lines lines;
  // A missing file answers -1 and adds nothing to the lines.
  EXPECT_EQ(readLineFile(dir.file("missing.txt"), lines, true), -1);
  EXPECT_TRUE(lines.empty());
}

TEST(MetaFileTest, FirstLineMustNameAnExistingPath) {
  pemb_test::TempDir dir;
  const std::string target = dir.writeFile("target.txt", "x");
  // Only the first line is checked, with its CR LF stripped, and a directory path counts as an
  // existing path.
  EXPECT_TRUE(isMetaFile(dir.writeFile("meta1", target + "\r\nmore\n")));
  EXPECT_TRUE(isMetaFile(dir.writeFile("meta2", dir.path())));
  EXPECT_FALSE(isMetaFile(dir.writeFile("meta3", dir.file("missing") + "\n")));
  // An empty first line, an empty file or a missing meta file each answer false.
  EXPECT_FALSE(isMetaFile(dir.writeFile("meta4", "\n" + target + "\n")));
  EXPECT_FALSE(isMetaFile(dir.writeFile("meta5", "")));
  EXPECT_FALSE(isMetaFile(dir.file("missing")));
}

TEST(FileSizeTest, SizeOrMinusOne) {
  pemb_test::TempDir dir;
  EXPECT_EQ(fileSize(dir.writeFile("f", std::string(300, 'x')).c_str()), 300);
  EXPECT_EQ(fileSize(dir.file("missing").c_str()), -1);
  // Both a missing path and a null pointer give -1.
  EXPECT_EQ(fileSize(nullptr), -1);
}

TEST(BuildCompletePathTest, AddsOneSlashWhereNeeded) {
  struct Case {
    const char* directory;
    const char* name;
    const char* expected;
  };
  // One slash is added only when the directory is non-empty and does not already end in one; an
  // empty name still gets that slash.
  const Case cases[] = {
      {"", "dvmpref.txt", "dvmpref.txt"},
      {"/proj", "dvmpref.txt", "/proj/dvmpref.txt"},
      {"/proj/", "dvmpref.txt", "/proj/dvmpref.txt"},
      {"rel", "", "rel/"},
      {"/", "x", "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(buildCompletePath(c.directory, c.name), c.expected);
}

TEST(SplitTest, AppendsNonEmptyRuns) {
  struct Case {
    std::string text;
    std::string delimiters;
    Lines expected;
  };
  // Each character of the delimiter string separates pieces on its own, and runs of separators
  // give no empty pieces. An empty delimiter string gives the whole text as one piece, and empty
  // text gives none.
  const std::vector<Case> cases = {
      {",,alpha,,beta,", ",", {"alpha", "beta"}},
      {"a\tb\tc\td\te\tf", "\t", {"a", "b", "c", "d", "e", "f"}},
      {"a\t\tb", "\t", {"a", "b"}},
      {"one two;three", " ;", {"one", "two", "three"}},
      {"whole text", "", {"whole text"}},
      {"", ",", {}},
      {"", "", {}},
      {",,,", ",", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Lines pieces = {"before"};
    // split appends to the vector without clearing it and returns only the number of pieces it
    // added, so "before" must remain at the front.
    EXPECT_EQ(split(c.text, pieces, c.delimiters), static_cast<int>(c.expected.size()));
    Lines expected = {"before"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(pieces, expected);
  }
}

}  // namespace

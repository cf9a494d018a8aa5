/*
 * Tests the descriptor file helpers: numeric open modes, raw reads, sizes and dates, whole-file
 * loading, and the scrambled length-prefixed records read by FSReadText. Records are built with
 * ScrambledRecord and Int32Bytes, written into a TempDir, and read back through OpenFile. The
 * cases pin the results: the text length on success, 0 at end of file or for a zero-length record,
 * and -1 for any bad record. Buffer bytes beyond what a successful read uses stay untouched.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/DescriptorIO.h"
#include "common/LineArray.h"
#include "testsupport/ScrambledRecord.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::Int32Bytes;
using pemb_test::ScrambledRecord;

class OpenFile {
 public:
  // FSOpen stores -1 on failure (checked in OpenModes), so the destructor then skips FSClose.
  explicit OpenFile(const std::string& path) { FSOpen(path, 1, &fd_); }
  ~OpenFile() {
    if (fd_ >= 0) FSClose(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

TEST(ScrambledRecordTest, ReadsPinnedFixtureWrittenWithTheFormatKey) {
  // Written by an independent tool: catches a changed key, byte order or key index.
  OpenFile file(pemb_test::SourcePath("common/tests/fixtures/files/records.bin"));
  ASSERT_GE(file.fd(), 0);
  char header[4];
  unsigned long size = sizeof header;
  // `size` goes in as the capacity and comes back as the number of bytes read.
  FSRead(file.fd(), &size, header);
  ASSERT_EQ(size, 4u);
  EXPECT_EQ(std::string(header, 4), Int32Bytes(1));

  // The extra byte lets a record of the maximum length fit with its NUL.
  char buffer[kMaxScrambledRecordBytes + 1];
  ASSERT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 14);
  EXPECT_STREQ(buffer, "cheval=chevaux");
  ASSERT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 13);
  EXPECT_STREQ(buffer, "l'\xe9t\xe9 \xe0 Paris");
  std::string printable;
  for (char c = ' '; c < 127; ++c) printable += c;
  // The 95 characters from 32 to 126, plus "|tail" (5), make 100.
  ASSERT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 100);
  EXPECT_EQ(std::string(buffer), printable + "|tail");
  EXPECT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 0);
}

TEST(ScrambledRecordTest, RoundTripsRecordsAcrossTheKeyLength) {
  pemb_test::TempDir dir;
  // 71, 72 and 73 place one length on each side of 72 and one on it. The last text carries 0x01,
  // 0xFF and 0x7F to show that non-text bytes survive.
  std::vector<std::string> texts = {"a",
                                    std::string(71, 'k'),
                                    std::string(72, 'k'),
                                    std::string(73, 'k'),
                                    std::string(kMaxScrambledRecordBytes, 'z'),
                                    std::string("bin\x01\xff\x7f", 6)};
  std::string content;
  for (const std::string& text : texts) content += ScrambledRecord(text);
  // A zero-length record ends the file and reads as 0.
  content += Int32Bytes(0);
  const std::string path = dir.writeFile("round.bin", content);

  OpenFile file(path);
  char buffer[kMaxScrambledRecordBytes + 1];
  for (const std::string& text : texts) {
    ASSERT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), static_cast<int>(text.size()));
    EXPECT_EQ(std::string(buffer, text.size()), text);
    EXPECT_EQ(buffer[text.size()], '\0');
  }
  EXPECT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 0);
  // Reading again after the end still gives 0, not -1.
  EXPECT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 0) << "clean end of file";
}

TEST(ScrambledRecordTest, BadRecordsGiveAResultAndLeaveTheBufferAlone) {
  struct Case {
    const char* name;
    std::string content;
    std::size_t capacity;
    int expected;
  };
  const std::string hello = ScrambledRecord("hello");
  // The "over the format limit" case has 1024 bytes of capacity, so that refusal does not come
  // from the buffer size. "record that exactly fits" needs 5 + 1 = 6 bytes.
  const std::vector<Case> cases = {
      {"empty file", "", 64, 0},
      {"zero length", Int32Bytes(0) + "junk", 64, 0},
      {"truncated length", std::string("\x05\x00", 2), 64, -1},
      {"truncated body", hello.substr(0, hello.size() - 2), 64, -1},
      {"negative length", Int32Bytes(-7) + "abcdefg", 64, -1},
      {"most negative length", Int32Bytes(INT32_MIN) + "x", 64, -1},
      {"huge length", Int32Bytes(0x7FFFFFFF) + "x", 64, -1},
      {"length over the format limit", ScrambledRecord(std::string(513, 'q')), 1024, -1},
      {"record without room for its NUL", hello, 5, -1},
      {"record that exactly fits", hello, 6, 5},
  };
  pemb_test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenFile file(dir.writeFile("case.bin", c.content));
    // Eight guard bytes past the capacity catch writes beyond it.
    std::vector<char> buffer(c.capacity + 8, '#');  // guard bytes past the capacity
    EXPECT_EQ(FSReadText(file.fd(), buffer.data(), c.capacity), c.expected);
    // Only a success touches the buffer, with the text plus its NUL. Results of 0 and -1 must
    // leave even byte 0 alone.
    const std::size_t touched = c.expected > 0 ? static_cast<std::size_t>(c.expected) + 1 : 0;
    for (std::size_t i = touched; i < buffer.size(); ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
  }
}

TEST(ScrambledRecordTest, StopsAtTheFirstBadRecordOfATruncatedFile) {
  pemb_test::TempDir dir;
  const std::string second = ScrambledRecord("second record");
  // The second record is cut to 9 bytes, so the first reads fine and the next read fails.
  OpenFile file(dir.writeFile("cut.bin", ScrambledRecord("first") + second.substr(0, 9)));
  char buffer[kMaxScrambledRecordBytes + 1];
  EXPECT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "first");
  EXPECT_EQ(FSReadText(file.fd(), buffer, sizeof buffer), -1);
}

TEST(ScrambledRecordTest, DecodeTextChecksLengthAndCapacity) {
  char out[8];
  std::memset(out, '#', sizeof out);
  // A negative length, a length equal to the capacity (no room for the NUL) and a null output all
  // give -1, and none of them write.
  EXPECT_EQ(FSDecodeText(-1, out, sizeof out, "abc"), -1);
  EXPECT_EQ(FSDecodeText(8, out, sizeof out, "abcdefgh"), -1) << "no room for the NUL";
  EXPECT_EQ(FSDecodeText(3, nullptr, 8, "abc"), -1);
  EXPECT_EQ(out[0], '#');
  EXPECT_EQ(FSDecodeText(0, out, sizeof out, ""), 0);
  EXPECT_EQ(out[0], '\0');
  ASSERT_EQ(FSDecodeText(3, out, sizeof out, "abc"), 3);
  // Each byte is XORed with the key byte at its own index.
  EXPECT_EQ(out[0], static_cast<char>('a' ^ kRecordScrambleKey[0]));
  EXPECT_EQ(out[2], static_cast<char>('c' ^ kRecordScrambleKey[2]));
  EXPECT_EQ(out[3], '\0');
}

TEST(DescriptorTest, OpenModes) {
  pemb_test::TempDir dir;
  const std::string existing = dir.writeFile("existing.txt", "old content");
  // Preset to 42 so a failed open visibly overwrites it with -1.
  int fd = 42;
  FSOpen(dir.file("missing.txt"), 1, &fd);
  EXPECT_EQ(fd, -1);
  FSOpen(existing, 4, &fd);
  EXPECT_EQ(fd, -1) << "unknown mode";
  FSOpen(existing, 0, &fd);
  EXPECT_EQ(fd, -1) << "unknown mode";

  // Mode 2 truncates an existing file and creates a missing one (see below).
  FSOpen(existing, 2, &fd);  // truncates
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "new", 3), 3);
  EXPECT_EQ(FSClose(fd), 0);
  EXPECT_EQ(dir.readFile("existing.txt"), "new");

  FSOpen(dir.file("created.txt"), 2, &fd);
  ASSERT_GE(fd, 0);
  FSClose(fd);
  EXPECT_EQ(FSGetSize(dir.file("created.txt").c_str()), 0);

  // Mode 3 keeps the content; the write after reading 3 bytes lands at offset 3, giving "newer".
  FSOpen(existing, 3, &fd);  // read and write, no truncation
  ASSERT_GE(fd, 0);
  char buffer[8];
  unsigned long size = sizeof buffer;
  EXPECT_EQ(FSRead(fd, &size, buffer), 0);
  EXPECT_EQ(std::string(buffer, size), "new");
  ASSERT_EQ(::write(fd, "er", 2), 2);
  size = sizeof buffer;
  FSRead(fd, &size, buffer);
  EXPECT_EQ(size, 0u) << "end of file";
  FSClose(fd);
  EXPECT_EQ(dir.readFile("existing.txt"), "newer");
  EXPECT_EQ(FSClose(-1), -1);
}

TEST(DescriptorTest, ReadReportsZeroOnError) {
  char buffer[4];
  unsigned long size = sizeof buffer;
  // FSRead also returns 0 on success (see OpenModes), so only `size` tells the cases apart.
  EXPECT_EQ(FSRead(-1, &size, buffer), 0);
  EXPECT_EQ(size, 0u);
}

TEST(DescriptorTest, FileDateAndSize) {
  pemb_test::TempDir dir;
  const std::string path = dir.writeFile("dated.txt", std::string(1234, 'x'));
  // utimbuf holds {access time, modification time}; the expected date is the modification time.
  struct utimbuf times = {1000000000, 1234567890};
  ASSERT_EQ(::utime(path.c_str(), &times), 0);
  EXPECT_EQ(FSGetFileDate(path.c_str()), 1234567890);
  EXPECT_EQ(FSGetSize(path.c_str()), 1234);
  // A missing or null path gives 1 for the date and -1 for the size.
  EXPECT_EQ(FSGetFileDate(dir.file("missing").c_str()), 1);
  EXPECT_EQ(FSGetFileDate(nullptr), 1);
  EXPECT_EQ(FSGetSize(dir.file("missing").c_str()), -1);
  EXPECT_EQ(FSGetSize(nullptr), -1);
}

TEST(DescriptorTest, WholeFileBlockEndsWithTwoFFBytes) {
  pemb_test::TempDir dir;
  // The embedded NUL shows that the block is sized by the file length, not by strlen.
  const std::string content("dico\0data", 9);
  unsigned long size = 99;
  char* block = FSLect1(dir.writeFile("dico.bin", content), &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, content.size());
  EXPECT_EQ(std::string(block, size), content);
  EXPECT_EQ(static_cast<unsigned char>(block[size]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(block[size + 1]), 0xFF);
  UFree(block, "test");

  // An empty file still gets a block holding the two trailing 0xFF bytes.
  block = FSLect1(dir.writeFile("empty.bin", ""), &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(static_cast<unsigned char>(block[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(block[1]), 0xFF);
  UFree(block, "test");

  size = 99;
  EXPECT_EQ(FSLect1(dir.file("missing.bin"), &size), nullptr);
  EXPECT_EQ(size, 0u);
}

TEST(DescriptorTest, WholeFileOfADirectoryReadsNothing) {
  pemb_test::TempDir dir;
  unsigned long size = 99;
  char* block = FSLect1(dir.path(), &size);
  // Some platforms refuse to open a directory; the test is skipped there.
  if (block == nullptr) GTEST_SKIP() << "directories cannot be opened here";
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(static_cast<unsigned char>(block[0]), 0xFF);
  UFree(block, "test");
}

}  // namespace

// libDocDistiller without a Java VM: file kinds, files read as text and
// converted to UTF-8, the to-file forms and the failures that need no VM.
#include "docdistiller/DocDistiller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/FileUtil.h"
#include "testsupport/FifoWriter.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::DocDistiller;
using pemb_test::TempDir;

// The UTF-8 byte-order mark; converted UTF-16 input and the no-JVM HTML case are expected to begin
// with it.
const std::string kBom = "\xEF\xBB\xBF";

// Only the last extension of the final path component decides, without regard to case:
// "dir.pdf/file" and "x.docx.bak" are 0, as are "trailing.", "noext" and "". Text and XML files
// are kind 0 too.
TEST(DocDistillerFileKind, FollowsTheExtensionIgnoringCase) {
  const struct {
    const char* path;
    int kind;
  } cases[] = {
      {"mail.eml", 1},  {"a/b.WPD", 1},      {"r.rtf", 1},      {"d.doc", 1},    {"d.DOCX", 1},
      {"d.docm", 1},    {"p.ppt", 1},        {"p.pptm", 1},     {"p.PpTx", 1},   {"s.xls", 1},
      {"s.xlsm", 1},    {"s.xlsx", 1},       {"f.pdf", 2},      {"F.PDF", 2},    {"n.nsf", 3},
      {"h.htm", 4},     {"h.HTML", 4},       {"t.txt", 0},      {"page.xml", 0}, {"noext", 0},
      {"trailing.", 0}, {"dir.pdf/file", 0}, {"x.docx.bak", 0}, {"", 0},
  };
  for (const auto& c : cases) {
    // Streaming the path names the failing case in the message.
    EXPECT_EQ(c.kind, DocDistiller::getFileKind(c.path)) << c.path;
  }
}

// A distiller just built reports that it needs a JVM, before any file is looked at.
TEST(DocDistillerFileKind, AlwaysRequiresTheJvm) { EXPECT_TRUE(DocDistiller().isRequiredJVM()); }

// The name given to the temporary file (its extension sets the kind), its raw bytes, the id passed
// in (-2 leaves it to detection), the id the call must report and the UTF-8 text expected.
struct EncodedText {
  const char* name;
  std::string bytes;
  int encodingId;
  int expectedUsedId;
  std::string expectedText;
};

// With -2, a byte-order mark decides first (229, 224, 223), then an XML declaration (213, 154),
// and otherwise the default 238. UTF-16 input comes out as UTF-8 that begins with the UTF-8 mark.
// With the caller's 153, the mark bytes are not recognised and are converted as three ordinary
// characters.
TEST(DocDistillerToUtf8, ConvertsPlainTextFromItsEncoding) {
  const EncodedText cases[] = {
      // No mark, no declaration: the default id decides.
      {"cp1252.txt", "caf\xE9 cr\xE8me", -2, 238, "caf\xC3\xA9 cr\xC3\xA8me"},
      {"mark.txt", kBom + "caf\xC3\xA9!", -2, 229, kBom + "caf\xC3\xA9!"},
      {"utf16.txt", std::string("\xFF\xFEh\0\xE9\0!\0", 8), -2, 224, kBom + "h\xC3\xA9!"},
      {"utf16be.txt", std::string("\xFE\xFF\0h\0\xE9\0!", 8), -2, 223, kBom + "h\xC3\xA9!"},
      {"sjis.xml", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\x93\xFA\x96\x7B</a>", -2, 213,
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a>\xE6\x97\xA5\xE6\x9C\xAC</a>"},
      {"latin2.xml", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><a>\xB1</a>", -2, 154,
       "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><a>\xC4\x85</a>"},
      // A declared encoding the table knows but does not support: the
      // default decides instead of the text being lost.
      {"big5.xml", "<?xml version=\"1.0\" encoding=\"big5\"?><a>\xE9</a>", -2, 238,
       "<?xml version=\"1.0\" encoding=\"big5\"?><a>\xC3\xA9</a>"},
      // The caller's id wins over what detection would find.
      {"given.txt", kBom + "\xE9", 153, 153, "\xC3\xAF\xC2\xBB\xC2\xBF\xC3\xA9"},
      {"notes.nsf", "r\xE9sum\xE9", -2, 238, "r\xC3\xA9sum\xC3\xA9"},
  };
  TempDir dir;
  DocDistiller distiller;
  for (const EncodedText& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.writeFile(c.name, c.bytes);
    std::string text;
    // Preset so that the check below proves a success clears the error.
    std::string error = "stale";
    int used = 0;
    // The fifth argument, 238, is the default id, used when neither the caller nor detection picks
    // one.
    EXPECT_EQ(1, distiller.filterFileToUTF8(path, text, error, c.encodingId, 238, used));
    EXPECT_EQ(c.expectedUsedId, used);
    EXPECT_EQ(c.expectedText, text);
    EXPECT_EQ("", error);
  }
}

TEST(DocDistillerToUtf8, ReadsPlainTextAsItIsThroughFilterFile) {
  TempDir dir;
  // The explicit length keeps the embedded NUL and the bytes after it.
  const std::string bytes("a\tb\0c\xE9", 6);
  std::string text;
  std::string error;
  EXPECT_EQ(1, DocDistiller().filterFile(dir.writeFile("raw.dat", bytes), text, error));
  // filterFile on a kind-0 file returns its bytes unchanged, including NUL and bytes that are not
  // UTF-8.
  EXPECT_EQ(bytes, text);  // no tab replacement, no conversion
}

TEST(DocDistillerToUtf8, EmptyPlainFileIsReadWithEmptyText) {
  TempDir dir;
  // Preset so that the empty result shows the text is replaced, not appended to; an empty file
  // still counts as success.
  std::string text = "stale";
  std::string error;
  int used = 0;
  EXPECT_EQ(1, DocDistiller().filterFileToUTF8(dir.writeFile("empty.txt", ""), text, error, -2, 238,
                                               used));
  EXPECT_EQ("", text);
}

TEST(DocDistillerToUtf8, EncodingThatCannotBeNamedIsAnError) {
  TempDir dir;
  std::string text;
  std::string error;
  int used = 0;
  EXPECT_EQ(
      -1, DocDistiller().filterFileToUTF8(dir.writeFile("a.txt", "abc"), text, error, 0, 0, used));
  EXPECT_EQ("Unsupported encoding id 0", error);
  EXPECT_EQ("", text);
}

TEST(DocDistillerMissingInput, IsAFailureForEveryKind) {
  TempDir dir;
  DocDistiller distiller;
  // A nonexistent path fails the same way whatever its kind, and text is emptied even though it
  // held "stale".
  for (const char* name :
       {"missing.txt", "missing.nsf", "missing.pdf", "missing.DOCX", "missing.html"}) {
    SCOPED_TRACE(name);
    std::string text = "stale";
    std::string error;
    int used = 0;
    EXPECT_EQ(-1, distiller.filterFile(dir.file(name), text, error));
    EXPECT_EQ("Can't open input file", error);
    EXPECT_EQ("", text);
    EXPECT_EQ(-1, distiller.filterFileToUTF8(dir.file(name), text, error, -2, 238, used));
    EXPECT_EQ("Can't open input file", error);
    // `used` is still set on failure: the default when -2 was passed, otherwise the caller's id.
    EXPECT_EQ(238, used) << "nothing detected: the default";
    EXPECT_EQ(-1, distiller.filterFileToUTF8(dir.file(name), text, error, 154, 238, used));
    EXPECT_EQ(154, used) << "the caller's id";
    EXPECT_EQ("Can't open input file", error);
  }
  // A directory named like a text file cannot be read as one either.
  std::string text;
  std::string error;
  // Writing a file inside "folder.txt" makes it a directory, so the path exists but is not a
  // regular file.
  dir.writeFile("folder.txt/inside", "x");
  EXPECT_EQ(-1, distiller.filterFile(dir.file("folder.txt"), text, error));
  EXPECT_EQ("Can't open input file", error);
}

// A FIFO put in a listed file's place is refused at once, never waited on,
// whatever kind its name gives it.
TEST(DocDistillerMissingInput, AFifoOrDeviceIsRefusedWithoutWaiting) {
  TempDir dir;
  DocDistiller distiller;
  for (const char* name : {"fifo.txt", "fifo.nsf", "fifo.pdf", "fifo.docx"}) {
    SCOPED_TRACE(name);
    // The FIFO has text waiting, so reading it would have something to return; served() must stay
    // 0.
    pemb_test::FifoWriter fifo(dir.file(name), "fifo text that is long enough");
    std::string text = "stale";
    std::string error;
    int used = 0;
    EXPECT_EQ(-1, distiller.filterFileToUTF8(dir.file(name), text, error, -2, 238, used));
    EXPECT_EQ("Can't open input file", error);
    EXPECT_EQ("", text);
    EXPECT_EQ(0, fifo.served()) << "the FIFO was opened for reading";
  }
  std::string text;
  std::string error;
  // A character device that never ends is refused with the same open failure instead of being
  // read.
  EXPECT_EQ(-1, distiller.filterFile("/dev/zero", text, error));
  EXPECT_EQ("Can't open input file", error);
}

// What is read is the file that was opened, whatever its name leads to later.
TEST(DocDistillerOpenFile, ReadsTheOpenFileNotWhatItsNameNowLeadsTo) {
  TempDir dir;
  const std::string path = dir.writeFile("letter.txt", "caf\xE9 opened");
  // The descriptor is opened while the name still leads to the regular file.
  const ScopedDescriptor opened(openRegularFile(path));
  ASSERT_GE(opened.get(), 0);
  ASSERT_EQ(0, ::unlink(path.c_str()));
  // Reopening the path by name would now reach a FIFO; the expected text shows the call reads from
  // the descriptor passed in.
  pemb_test::FifoWriter fifo(path, "swapped in");
  std::string text;
  std::string error;
  int used = 0;
  DocDistiller distiller;
  EXPECT_EQ(1, distiller.filterOpenFileToUTF8(opened.get(), path, text, error, -2, 238, used));
  EXPECT_EQ("caf\xC3\xA9 opened", text);
  EXPECT_EQ(238, used);
  EXPECT_EQ(0, fifo.served());
  // A descriptor that is not a regular file's is refused like a missing file.
  EXPECT_EQ(-1, distiller.filterOpenFileToUTF8(-1, path, text, error, -2, 238, used));
  EXPECT_EQ("Can't open input file", error);
  EXPECT_EQ("", text);
}

// The to-file forms return 0 on success, unlike the 1 returned by the in-memory forms; the raw
// form copies bytes, and the UTF-8 form converts with the default 238.
TEST(DocDistillerToFile, WritesTheTextOfAReadableFile) {
  TempDir dir;
  DocDistiller distiller;
  std::string error;
  int used = 0;
  const std::string input = dir.writeFile("in.txt", "na\xEFve");
  EXPECT_EQ(0, distiller.filterFileToFile(input, dir.file("raw.out"), error));
  EXPECT_EQ("na\xEFve", dir.readFile("raw.out"));
  EXPECT_EQ(0, distiller.filterFileToUTF8File(input, dir.file("utf8.out"), error, -2, 238, used));
  EXPECT_EQ("na\xC3\xAFve", dir.readFile("utf8.out"));
  EXPECT_EQ(238, used);
}

TEST(DocDistillerToFile, WritesNothingForAMissingInput) {
  TempDir dir;
  DocDistiller distiller;
  std::string error;
  int used = 0;
  EXPECT_EQ(-1, distiller.filterFileToFile(dir.file("gone.txt"), dir.file("a.out"), error));
  EXPECT_EQ("Can't open input file", error);
  EXPECT_EQ(-1, distiller.filterFileToUTF8File(dir.file("gone.pdf"), dir.file("b.out"), error, -2,
                                               238, used));
  EXPECT_EQ("Can't open input file", error);
  EXPECT_EQ("", pemb_test::ReadWholeFile(dir.file("a.out")));
  EXPECT_EQ("", pemb_test::ReadWholeFile(dir.file("b.out")));
  // access failing shows that no output file was created at all, not just an empty one.
  EXPECT_NE(0, access(dir.file("a.out").c_str(), F_OK));
  EXPECT_NE(0, access(dir.file("b.out").c_str(), F_OK));
}

TEST(DocDistillerToFile, ReportsAnOutputThatCannotBeWritten) {
  TempDir dir;
  std::string error;
  EXPECT_EQ(-1, DocDistiller().filterFileToFile(dir.writeFile("in.txt", "x"),
                                                dir.file("no/such/dir/out"), error));
  // A separate message lets a caller tell an output failure from an input failure.
  EXPECT_EQ("Can't open output file", error);
}

TEST(DocDistillerWithoutJvm, JavaKindsFailOnAThreadWithoutJavaEnvironment) {
  // setJVMPath was never called in this process: initialising does nothing.
  TempDir dir;
  DocDistiller distiller;
  // Initialising returns 0 here, and the same 0 is passed to filterFileUninitialize.
  EXPECT_EQ(0, distiller.filterFileInitialize());
  std::string text;
  std::string error;
  int used = 0;
  EXPECT_EQ(-1, distiller.filterFileToUTF8(dir.writeFile("page.html", "<p>Hello there</p>"), text,
                                           error, -2, 238, used));
  // An HTML file needs the JVM, so the call fails with -1, yet the text is left holding only the
  // UTF-8 mark.
  EXPECT_EQ(kBom, text);
  distiller.filterFileUninitialize(0);
}

}  // namespace

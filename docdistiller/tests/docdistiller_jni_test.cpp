// The Java conversion bridge in a real Java VM: the converter built into the
// converter directory, scripted stand-ins for the failure paths, class
// paths, and Java environments per thread. One VM per process: CTest runs
// the cases in groups, and those that start the VM with settings of their
// own (DocDistillerOwnVmTest) each in a process of its own.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>
#include <signal.h>
#include <unicode/ustring.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/FileUtil.h"
#include "common/StringUtil.h"
#include "docdistiller/DocDistiller.h"
#include "docdistiller/ExternalRule.h"
#include "docdistiller/MultiFormatFileConverter.h"
#include "testsupport/Repeat.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::DocDistiller;
using PEMB::MultiFormatFileConverter;
using pemb_test::ReadWholeFile;
using pemb_test::TempDir;

const char kJvmLibrary[] = PEMB_TEST_JVM_LIBRARY;
const std::string kConverterDir = PEMB_TEST_CONVERTER_DIR;
const std::string kJarDir = PEMB_TEST_JAR_DIR;
const std::string kFixtureDir = PEMB_TEST_FIXTURE_DIR;
const std::string kBom = "\xEF\xBB\xBF";
const char kSmile[] = "\xF0\x9F\x98\x80";  // U+1F600 in UTF-8

struct Conversion {
  int result = 99;
  std::string text;
  std::string error;
  int used = 0;
};

Conversion Convert(const std::string& path) {
  Conversion c;
  c.result = DocDistiller().filterFileToUTF8(path, c.text, c.error, -2, 238, c.used);
  return c;
}

// Runs `work` on a thread of its own and waits for it; a thread that does not
// finish (a lock left taken) fails the test instead of hanging it.
void RunOnThread(const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  std::future<void> done = task.get_future();
  std::thread thread(std::move(task));
  if (done.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
    thread.detach();
    FAIL() << "the thread did not finish";
  }
  thread.join();
  done.get();
}

// As a caller does it: initialise the thread, work, uninitialise.
void ConvertOnThread(const std::function<void(DocDistiller&)>& work) {
  RunOnThread([&] {
    DocDistiller distiller;
    distiller.filterFileInitialize();
    work(distiller);
    distiller.filterFileUninitialize(0);
  });
}

JavaVM* TheVm() {
  void* library = dlopen(kJvmLibrary, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto getCreated =
      reinterpret_cast<jint (*)(JavaVM**, jsize, jsize*)>(dlsym(library, "JNI_GetCreatedJavaVMs"));
  JavaVM* vm = nullptr;
  jsize count = 0;
  if (getCreated != nullptr) getCreated(&vm, 1, &count);
  dlclose(library);
  return count > 0 ? vm : nullptr;
}

JNIEnv* CurrentEnv() {
  JavaVM* vm = TheVm();
  void* env = nullptr;
  if (vm == nullptr || vm->GetEnv(&env, JNI_VERSION_1_6) != JNI_OK) return nullptr;
  return static_cast<JNIEnv*>(env);
}

bool IsValidUtf8(const std::string& text) {
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = 0;
  u_strFromUTF8(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), &status);
  return status == U_BUFFER_OVERFLOW_ERROR || U_SUCCESS(status);
}

// Neither JNI's modified UTF-8 (C0 80 for U+0000, surrogates as 3-byte
// sequences) nor anything else that is not UTF-8.
void ExpectRealUtf8(const std::string& text) {
  EXPECT_TRUE(IsValidUtf8(text));
  EXPECT_EQ(std::string::npos, text.find("\xC0\x80"));
  EXPECT_EQ(std::string::npos, text.find("\xED\xA0"));
  EXPECT_EQ(std::string::npos, text.find("\xED\xB8"));
}

std::vector<std::string> ListDirectory(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string Jar(const std::string& name) { return kJarDir + "/" + name + ".jar"; }

class DocDistillerBridgeTest : public ::testing::Test {
 protected:
  // A converter directory below the scratch directory holding the given
  // files: (name, path of a jar to copy, or empty for a small text file).
  std::string ConverterDirectory(const std::string& name,
                                 const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& file : files) {
      dir_.writeFile(name + "/" + file.first,
                     file.second.empty() ? std::string("not a jar") : ReadWholeFile(file.second));
    }
    if (files.empty()) dir_.writeFile(name + "/.keep", "");
    return dir_.file(name);
  }

  // The scripted stand-in converter as the process's converter.
  void UseStub() {
    MultiFormatFileConverter::setJVMPath(
        kJvmLibrary, ConverterDirectory("stub", {{"stub.jar", Jar("stub")}}).c_str(), nullptr);
  }

  void UseRealConverter() {
    MultiFormatFileConverter::setJVMPath(kJvmLibrary, kConverterDir.c_str(), nullptr);
  }

  TempDir dir_;
};

// Kept first: it needs a process where setJVMPath was never called.
TEST_F(DocDistillerBridgeTest, InitDoesNothingUntilBothPathsAreSet) {
  if (MultiFormatFileConverter::hasPaths()) GTEST_SKIP() << "paths set by an earlier test";
  const std::string pdf = dir_.writeFile("a.pdf", "%PDF-1.4");
  DocDistiller distiller;
  EXPECT_EQ(0, distiller.filterFileInitialize());
  MultiFormatFileConverter::setJVMPath(kJvmLibrary, nullptr, nullptr);
  EXPECT_EQ(0, distiller.filterFileInitialize());
  Conversion c = Convert(pdf);
  EXPECT_EQ(-1, c.result);
  EXPECT_EQ("", c.error);
  EXPECT_EQ(nullptr, TheVm()) << "no VM may be created without both paths";
}

TEST_F(DocDistillerBridgeTest, ConvertsOfficeAndPdfFiles) {
  UseRealConverter();
  const struct {
    const char* file;
    const char* expected;
  } cases[] = {
      {"sample.pdf", "Distilled from a PDF page"},
      {"sample.docx", "Distilled from a Word document"},
      {"sample.xlsx", "Quarter. Revenue"},
      {"sample.xls", "Quarter. Revenue"},
      {"sample.pptx", "Distilled from a slide"},
      {"sample.ppt", "Distilled from an old slide"},
      // The strict XML forms name their elements in namespaces of their own.
      {"strict.docx", "Distilled from a strict Word document"},
      {"strict.xlsx", "Quarter. Revenue"},
      {"strict.pptx", "Distilled from a slide"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      Conversion got = Convert(kFixtureDir + "/" + c.file);
      EXPECT_EQ(0, got.result) << got.error;
      EXPECT_EQ(229, got.used);
      EXPECT_EQ(0u, got.text.rfind(kBom, 0));
      EXPECT_NE(std::string::npos, got.text.find(c.expected)) << got.text;
      EXPECT_EQ(std::string::npos, got.text.find('\t'));
    }
    // A Word table: a row's cells on one line, empty cells adding nothing.
    Conversion table = Convert(kFixtureDir + "/table.docx");
    EXPECT_EQ(0, table.result) << table.error;
    EXPECT_EQ(kBom + "Before the table\nA1. B1\nB2\nB2 again\nAfter the table\n", table.text);
    // The kind test ignores case, so the Java converter reads this one too.
    const std::string upper =
        dir_.writeFile("SAMPLE.DOCX", ReadWholeFile(kFixtureDir + "/sample.docx"));
    Conversion got = Convert(upper);
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Distilled from a Word document"));
  });
}

TEST_F(DocDistillerBridgeTest, ConvertsHtmlInSeveralEncodings) {
  UseRealConverter();
  const std::string body = "<h1>Caf&eacute;</h1><script>hidden()</script><p>";
  const struct {
    const char* file;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"cp1252.html",
       "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">"
       "</head><body>" +
           body + "cr\xE8me \x80 5</p></body></html>",
       "cr\xC3\xA8me \xE2\x82\xAC 5"},
      {"sjis.htm", "<meta charset=\"Shift_JIS\">" + body + "\x93\xFA\x96\x7B</p>",
       "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"utf8.html", body + "cr\xC3\xA8me</p>", "cr\xC3\xA8me"},
      {"utf16.html", std::string("\xFF\xFE<\0p\0>\0\xE9\0t\0\xE9\0 \0a\0s\0s\0e\0z\0", 26),
       "\xC3\xA9t\xC3\xA9 assez"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      Conversion got = Convert(dir_.writeFile(c.file, c.bytes));
      EXPECT_EQ(0, got.result) << got.error;
      EXPECT_EQ(229, got.used);
      EXPECT_NE(std::string::npos, got.text.find(c.expected)) << got.text;
      EXPECT_EQ(std::string::npos, got.text.find("hidden")) << got.text;
      ExpectRealUtf8(got.text);
    }
  });
}

// As browsers read pages: Latin-1 labels as windows-1252, legacy names
// without ";", and empty table cells adding no separator.
TEST_F(DocDistillerBridgeTest, HtmlTextReadsAsBrowsersDo) {
  UseRealConverter();
  const std::string latin1Head =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">"
      "</head><body>";
  const struct {
    const char* file;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"latin1.html", latin1Head + "<p>Price \x80 5 \x93quoted\x94 caf\xE9</p></body></html>",
       "Price \xE2\x82\xAC 5 \xE2\x80\x9Cquoted\xE2\x80\x9D caf\xC3\xA9"},
      {"ascii.html", "<meta charset=\"us-ascii\"><p>Sold \x80 each here</p>",
       "Sold \xE2\x82\xAC each here"},
      {"legacy.html", "<p>&copy2020 &notit; AT&T &AMP; &COPY; &sup23 &aposx</p>",
       "\xC2\xA9"
       "2020 \xC2\xACit; AT&T & \xC2\xA9 \xC2\xB2"
       "3 &aposx"},
      {"cells.html",
       "<table><tr><td>first</td><td></td><td> </td><td>last</td></tr>"
       "<tr><td></td><td>only</td></tr></table>",
       "first. last\nonly"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      Conversion got = Convert(dir_.writeFile(c.file, c.bytes));
      EXPECT_EQ(0, got.result) << got.error;
      EXPECT_EQ(kBom + c.expected, got.text);
    }
  });
}

TEST_F(DocDistillerBridgeTest, ConvertsMailAndRtf) {
  UseRealConverter();
  const std::string mail =
      "From: =?UTF-8?B?SsO8cmdlbg==?= <j@example.org>\r\n"
      "Subject: =?ISO-8859-1?Q?Caf=E9?= menu\r\n"
      "Content-Type: multipart/alternative; boundary=\"b1\"\r\n\r\n"
      "--b1\r\nContent-Type: text/plain; charset=utf-8\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
      "Soup of the d=\r\nay: cr=C3=A8me.\r\n"
      "--b1\r\nContent-Type: text/html\r\n\r\n<p>HTML twin</p>\r\n--b1--\r\n";
  const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 Plain caf\\'e9 text\\par}";
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(dir_.writeFile("note.eml", mail));
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("From: J\xC3\xBCrgen <j@example.org>")) << got.text;
    EXPECT_NE(std::string::npos, got.text.find("Subject: Caf\xC3\xA9 menu")) << got.text;
    EXPECT_NE(std::string::npos, got.text.find("Soup of the day: cr\xC3\xA8me.")) << got.text;
    EXPECT_EQ(std::string::npos, got.text.find("HTML twin")) << "the plain alternative wins";

    // Mail readers, too, read a Latin-1 label as windows-1252.
    got = Convert(dir_.writeFile(
        "latin1.eml",
        "From: a@example.org\r\nSubject: =?iso-8859-1?Q?=80_price?=\r\n"
        "Content-Type: text/html; charset=iso-8859-1\r\nContent-Transfer-Encoding: base64\r\n\r\n"
        "PHA+Q2Fm6SCAIHByaWNlPC9wPg==\r\n"));  // "<p>Caf\xE9 \x80 price</p>"
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Subject: \xE2\x82\xAC price")) << got.text;
    EXPECT_NE(std::string::npos, got.text.find("Caf\xC3\xA9 \xE2\x82\xAC price")) << got.text;

    got = Convert(dir_.writeFile("letter.rtf", rtf));
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Plain caf\xC3\xA9 text")) << got.text;
  });
}

// Content order alone breaks the rows of a table drawn out of order and runs
// turned text together letter by letter; position order alone interleaves
// columns line by line and a small label with the larger text under it
// character by character.
TEST_F(DocDistillerBridgeTest, PdfTextKeepsReadingOrder) {
  struct Case {
    const char* file;
    std::string text;
  };
  std::string headed = "The newsletter, issue 31 7\n";
  for (int line = 1; line <= 5; ++line) {
    headed += "Left column line " + std::to_string(line) + " of the first article\n";
  }
  for (int line = 1; line <= 5; ++line) {
    headed += "Right column line " + std::to_string(line) + " of the article\n";
  }
  const std::string costs =
      "Paper 1 200 1 150\nPrinting 2 450 2 600\nPostage 830 910\nTotal 4 480 4 660\n";
  const std::string costsByColumn =
      "Paper\nPrinting\nPostage\nTotal\n1 200 1 150\n2 450 2 600\n830 910\n4 480 4 660\n";
  const Case cases[] = {
      {"columns.pdf",
       "Left column first line\nLeft column second line\nLeft column third line\n"
       "Right column first line\nRight column second line\nRight column third line\n"},
      {"mixed.pdf", "Title label\n\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE6\x96\x87\n"},
      // Columns of unequal length between full-width lines: the closing line
      // leaves the last gutter open but was drawn after every column.
      {"article.pdf",
       "An opening paragraph that runs across the whole width of the page above\n"
       "the three columns.\n"
       "First column, line 1\nFirst column, line 2\nFirst column, line 3\n"
       "First column, line 4\nFirst column, line 5\n"
       "Second column, line 1\nSecond column, line 2\nSecond column, line 3\n"
       "Second column, line 4\n"
       "Third column, line 1\nThird column, line 2\nThird column, line 3\n"
       "A closing line under the columns\n"},
      {"statement.pdf",
       "Account statement\n"
       "Booking date Booked and Text Amount in EUR Booked balance\n"
       "01.03.2026 Card payment Bakery -12.40 1 187.60\n"
       "02.03.2026 Salary March 2 400.00 3 587.60\n"
       "05.03.2026 Rent transfer -950.00 2 637.60\n"
       "Closing balance 2 637.60\n"},
      {"vertical.pdf", "Text direction sample\nLayout\nVertical\nTest\nBelow the turned cells\n"},
      // Boxes drawn before the columns: each box's lines together where it
      // stands, the left column unbroken by the box beside it.
      {"boxed.pdf",
       "The newsletter, issue 31\n"
       "This issue of the newsletter is again focussing\n"
       "on improvements made for our users and for the\n"
       "writers of packages, as the last ones did. We\n"
       "thank everybody who sent us reports and ideas,\n"
       "and all who tested the releases before they were\n"
       "made. The next release is planned for June.\n"
       "Note: the meeting in May moves to the\nsecond week of the month.\n"
       "Testing for (nearly) empty arguments . . . . . . . . . . . . . 4\n"
       "Improved handling of fonts . . . . . . . . . . . . . . . . . . . . . 5\n"
       "Changes to the output routine . . . . . . . . . . . . . . . . . . . 6\n"
       "New commands for the writers of classes and\n"
       "packages make it simpler to test arguments.\n"
       "They replace several older helpers that were\n"
       "spread over many packages and did not agree.\n"},
      // Header cells of two and three lines at other heights each read whole;
      // an entry whose text runs on to a second line is still read across.
      {"cells.pdf",
       "Account statement\n"
       "Booking\ndate\nBooked and\nText\nValue date\nfor\ninterest\nAmount\nin EUR\n"
       "Booked\nbalance\n"
       "01.03.2026 Card payment 01.03.2026 -12.40 1 187.60\n"
       "Bakery Main Street\n"
       "02.03.2026 Salary March 01.03.2026 2 400.00 3 587.60\n"},
      // A list of contents beside a column set on another line pitch: each
      // entry read to its page number, the list whole, then the column. A
      // table whose row labels were written before its figures is still
      // read row by row.
      {"contents.pdf",
       "Testing for (nearly) empty arguments . . . . . . . . 4\n"
       "Improved handling of fonts . . . . . . . . . . . . . . . . . 5\n"
       "Changes to the output routine . . . . . . . . . . . . . . . 6\n"
       "Hooks for classes and packages . . . . . . . . . . . . . 8\n"
       "Better messages for errors . . . . . . . . . . . . . . . . . . 9\n"
       "Smaller fixes . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . 11\n"
       "This issue of the newsletter reports once more\n"
       "on improvements made for our multi-year project to\n"
       "make the kernel simpler to extend, and on the fixes\n"
       "that users asked for since the last release. Most\n"
       "changes are small and keep older documents as they\n"
       "were; the few that do not are listed at the end.\n"
       "We thank everybody who tested the pre-releases.\n"
       "Paper 1 200 1 150\nPrinting 2 450 2 600\nPostage 830 910\nTotal 4 480 4 660\n"},
      // A running head whose page number stands lower, written before or
      // after the rest, over two columns: the head, then each column whole.
      // A page number written before three columns, the last headed lower:
      // read after them. A table whose figures, written after their labels,
      // stand on the labels' baseline or less than a fifth of an em under
      // it: by rows. Figures all a quarter em or more under their labels
      // stand as a column beside a column of one pitch does: the labels,
      // then the figures.
      {"header-columns.pdf",
       headed + headed +
           "First column, line 1\nFirst column, line 2\nFirst column, line 3\n"
           "First column, line 4\nFirst column, line 5\n"
           "Second column, line 1\nSecond column, line 2\nSecond column, line 3\n"
           "Second column, line 4\nSecond column, line 5\n"
           "A heading\nThird column, line 2\nThird column, line 3\n"
           "Third column, line 4\nThird column, line 5\n8\n" +
           costs + costs + costsByColumn},
      // Columns whose pitches changed above a line whose note reaches across
      // the gutter: under it, at one pitch with the right side lower, still
      // each column whole. Code beside a table whose rows and the code lines
      // stand in turns: the code, then the table row by row.
      {"code-beside.pdf",
       "Left column line 1 of the text\nLeft column line 2 of the text\n"
       "Left column line 3 of the text\nLeft column line 4 of the text\n"
       "Left column line 5 of the text\n"
       "1 \\right{code} line 1\n2 \\right{code} line 2\n3 \\right{code} line 3\n"
       "4 \\right{code} line 4\n5 \\right{code} line 5\n"
       "Left column line 6 (a note set in the margin, reaching over the gutter)\n"
       "11 \\left{code} line 1\n12 \\left{code} line 2\n13 \\left{code} line 3\n"
       "14 \\left{code} line 4\n"
       "6 \\lower{code} line 1\n7 \\lower{code} line 2\n8 \\lower{code} line 3\n"
       "9 \\lower{code} line 4\n"
       "\\code{line 1}\n\\code{line 2}\n\\code{line 3}\n\\code{line 4}\n\\code{line 5}\n"
       "one two\nthree four\n"},
      // Blocks side by side whose lines stand a constant few points apart:
      // each block whole, never a line of one with a line of the other.
      {"beside.pdf",
       "- Continue to suppress\ngenomic testing to\n"
       "-Other therapies are available and can be considered for\n"
       "Soft tissue\n(see below)\n"
       "VAT rate Net VAT Gross\n23% 121.00 27.83 148.83\nTotal 121.00 27.83 148.83\n"
       "Paid 0.00 EUR\nTo pay 148.83 EUR\nTotal 148.83 EUR\n"},
  };
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    for (const Case& c : cases) {
      Conversion got = Convert(kFixtureDir + "/" + c.file);
      EXPECT_EQ(0, got.result) << c.file << ": " << got.error;
      EXPECT_EQ(kBom + c.text, got.text) << c.file;
    }
  });
}

// A flowchart's boxes in three and four columns whose baselines stand a
// few points apart, written column by column but not left to right: each
// box's lines under the top of the box beside it come out together, in
// order. The letters are not the page's own but of the same widths, so
// every position is the real page's.
TEST_F(DocDistillerBridgeTest, PdfBoxesSideBySideReadWhole) {
  const std::vector<std::vector<std::string>> boxes = {
      {"Yfrdvfdreiik", "anryjyfnqf/rnvdrrnqf", "iuvurnojuqei ur", "hjyfeqf mnfeyfefjv",
       "hjyneyn quf", "emnqegin fu DKI", "fpnreak"},
      {"aruornyyjzn, ur", "fprnefnqjqo hjyneyn,", "onqumjv fnyfjqo fu",
       "jhnqfjtk evfjuqegin", "mdfefjuqy (jqvidhjqo", "CZDV eqh DSZ onqn",
       "tdyjuqy) eqh fdmur", "mdfefjuqei gdrhnq", "(ZMP)"},
      {"Hqrnynvfegin", "iuvurnojuqei", "rnvdrrnqf/", "anryjyfnqf hjyneyn", "ur"},
      {"Yutf fjyydn", "mnfeyfeyny", "(no, idqo, ijznr,", "mdyvin) ncvidhjqo",
       "NCY mnfeyfeyny", "(ynn gniuw)"},
      {"aruornyyjzn eqh/ur ykmafumefjv hjyneyn jt vijqjvei frjeiy ur",
       "ufpnr ykyfnmjv fpnreajny ern quf ezejiegin ur eaaruarjefn. tt,oo",
       "- Nuqyjhnr rnynvfjuq ut hjyfeqf mnfeyfeyny eqh/ur SPDZ (YPDZ/"},
      {"inyjuqy jt aruornyyjzn eqh/ur ykmafumefjv. (Tur iuvurnojuqei", "hjyneyn, ynn U-DZ-7)",
       "- Rjyneyn muqjfurjqo jy utfnq eaaruarjefn jq eykmafumefjv"},
  };
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(kFixtureDir + "/flowchart.pdf");
    ASSERT_EQ(0, got.result) << got.error;
    std::vector<std::string> lines;
    std::istringstream text(got.text);
    for (std::string line; std::getline(text, line);) {
      lines.push_back(xt::StringUtil::trim(line, " "));
    }
    for (const auto& box : boxes) {
      auto at = std::search(lines.begin(), lines.end(), box.begin(), box.end());
      EXPECT_NE(lines.end(), at) << "box starting \"" << box.front() << "\" not read whole:\n"
                                 << got.text;
    }
  });
}

// Past the limits, a page at a time: so many rectangles and rules that no
// box is looked for; boxes nested 200 deep, each read whole before the boxes
// inside it; two columns of 1,000 lines at interleaved heights, each read
// whole.
TEST_F(DocDistillerBridgeTest, PdfReadingOrderHoldsPastItsLimits) {
  std::string expected = "Framed many times\nand ruled as often\n";
  for (int level = 0; level < 200; ++level) {
    expected += "Level " + std::to_string(level) + " first\n";
    expected += "Level " + std::to_string(level) + " second\n";
  }
  for (const char* side : {"Left ", "Right "}) {
    for (int line = 0; line < 1000; ++line) expected += side + std::to_string(line) + "\n";
  }
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(kFixtureDir + "/layout-limits.pdf");
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_EQ(kBom + expected, got.text);
  });
}

// Cases that start the VM with options of their own: each needs a process
// that has made no VM yet, and CTest runs each in a process of its own.
class DocDistillerOwnVmTest : public DocDistillerBridgeTest {};

void ConverterTestStopHandler(int) {}

// The converter's VM leaves the program's requests to stop as they were:
// its handlers, and what it ignores, so a stop still runs its clean-up.
TEST_F(DocDistillerOwnVmTest, TheVmLeavesTheProgramsStopSignalsAlone) {
  if (TheVm() != nullptr) GTEST_SKIP() << "the VM was started by an earlier test";
  const std::vector<std::pair<int, pemb_test::SignalHandler>> handlers = {
      {SIGTERM, ConverterTestStopHandler},
      {SIGHUP, SIG_IGN},
      {SIGINT, SIG_DFL},
      {SIGQUIT, SIG_DFL}};
  const pemb_test::ScopedSignalActions start(handlers);
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    const Conversion got = Convert(kFixtureDir + "/sample.pdf");
    EXPECT_EQ(0, got.result) << got.error;
  });
  for (const auto& [number, handler] : handlers) {
    EXPECT_EQ(pemb_test::HandlerOf(number), handler) << "signal " << number;
  }
}

// Paths of a million lines or rectangles in a file of a few kilobytes, in a
// heap too small for an object per piece: the text is read, and a box drawn
// after a clipping path past the limits still found.
TEST_F(DocDistillerOwnVmTest, PdfPathsOfAMillionPiecesFitASmallHeap) {
  if (TheVm() != nullptr) GTEST_SKIP() << "the VM was started by an earlier test";
  constexpr jlong kHeap = 32 << 20;
  pemb_test::ScopedEnv options("JAVA_TOOL_OPTIONS");
  options.set("-Xmx" + std::to_string(kHeap >> 20) + "m");
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(kFixtureDir + "/long-path.pdf");
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_EQ(kBom +
                  "Above a path of a million lines\nBelow the long path\n"
                  "Column line 1\nColumn line 2\nBoxed first line\nBoxed second line\n"
                  "Column line 3\nColumn line 4\nColumn line 5\nColumn line 6\n",
              got.text);
    JNIEnv* env = CurrentEnv();
    ASSERT_NE(nullptr, env);
    jclass runtimeClass = env->FindClass("java/lang/Runtime");
    jobject runtime = env->CallStaticObjectMethod(
        runtimeClass, env->GetStaticMethodID(runtimeClass, "getRuntime", "()Ljava/lang/Runtime;"));
    EXPECT_LE(env->CallLongMethod(runtime, env->GetMethodID(runtimeClass, "maxMemory", "()J")),
              kHeap)
        << "the VM took no heap limit";
  });
}

// A PDF file of the given objects, numbered from 1, the first the document's
// catalogue; the cross-reference table gives the offsets they are written at.
std::string PdfOfObjects(const std::vector<std::string>& objects) {
  std::string pdf = "%PDF-1.4\n";
  std::string xref = "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t i = 0; i < objects.size(); ++i) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", pdf.size());
    xref += entry;
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  return pdf + xref + "trailer\n<< /Size " + std::to_string(objects.size() + 1) +
         " /Root 1 0 R >>\nstartxref\n" + std::to_string(pdf.size()) + "\n%%EOF\n";
}

// A PDF file of a page per content stream, whose fonts are Helvetica as /F0
// and the font dictionaries given with the page as /G0, /G1 and on.
std::string PdfOfPages(const std::vector<std::pair<std::string, std::vector<std::string>>>& pages) {
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  std::string kids;
  for (const auto& [content, fonts] : pages) {
    const size_t page = objects.size() + 1;
    std::string resources = "/F0 3 0 R";
    for (size_t i = 0; i < fonts.size(); ++i) {
      resources += " /G" + std::to_string(i) + " " + std::to_string(page + 2 + i) + " 0 R";
    }
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                      std::to_string(page + 1) + " 0 R /Resources << /Font << " + resources +
                      " >> >> >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
    objects.insert(objects.end(), fonts.begin(), fonts.end());
    kids += std::to_string(page) + " 0 R ";
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
  return PdfOfObjects(objects);
}

// Four characters, a letter and three base-36 digits, distinct for numbers
// below 26 * 36^3: an operator as it stands, a name behind a slash.
std::string ShortName(int number) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string name(4, 'a');
  for (int i = 3; i > 0; --i, number /= 36) name[i] = kDigits[number % 36];
  name[0] = static_cast<char>('a' + number);
  return name;
}

// Names by the hundred thousand, other ones in every file: operators no
// reader knows, name objects, and glyph names that fonts map to "A" by the
// part before the dot. PDFBox keeps each kind in a map of its own for the
// life of the VM; the files in a row must fit a heap that the names of two
// or three of them would fill if they stayed, and a PDF file after them
// reads as ever.
TEST_F(DocDistillerOwnVmTest, PdfNamesOfAFileAreLetGoAfterIt) {
  if (TheVm() != nullptr) GTEST_SKIP() << "the VM was started by an earlier test";
  constexpr int kFiles = 4;
  constexpr int kGlyphFonts = 192;  // 16 a page
  const std::string first = "BT /F0 12 Tf 72 720 Td (First line) Tj ET\n";
  const std::string last = "\nBT /F0 12 Tf 72 700 Td (Last line) Tj ET";
  // A page of `count` names from the one numbered `from` on, as `item` writes them.
  auto onePage = [&](int count, std::string (*item)(int)) {
    return [=](int from) {
      std::string content = first;
      for (int i = from; i < from + count; ++i) content += item(i) + " ";
      return PdfOfPages({{content + last, {}}});
    };
  };
  // Pages of Type 3 fonts without glyph procedures, each glyph of each shown.
  auto glyphPages = [&](int from) {
    std::string codes;
    for (int code = 0; code < 256; ++code) {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", code);
      codes += octal;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> pages = {{first, {}}};
    for (int font = 0; font < kGlyphFonts; ++font) {
      if (font % 16 == 0) pages.emplace_back();
      std::string differences;
      for (int code = 0; code < 256; ++code) differences += "/A." + ShortName(from++) + " ";
      pages.back().second.push_back(
          "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 500 700] /FontMatrix [0.001 0 0 0.001 0 "
          "0] /CharProcs << >> /Resources << >> /FirstChar 0 /LastChar 255 /Widths [" +
          pemb_test::Repeat("500 ", 256) + "] /Encoding << /Differences [0 " + differences +
          "] >> >>");
      pages.back().first += "BT /G" + std::to_string(font % 16) + " 2 Tf 10 " +
                            std::to_string(700 - 10 * (font % 16)) + " Td (" + codes + ") Tj ET\n";
    }
    pages.push_back({last, {}});
    return PdfOfPages(pages);
  };
  const struct {
    const char* kind;
    int names;                              // a file
    std::function<std::string(int)> bytes;  // of the file whose names start at the number given
    std::string text;
  } cases[] = {
      {"operators", 150'000, onePage(150'000, ShortName), "First line\nLast line\n"},
      {"name objects", 75'000, onePage(75'000, [](int i) { return "/" + ShortName(i); }),
       "First line\nLast line\n"},
      {"glyph names", kGlyphFonts * 256, glyphPages,
       "First line\n" + pemb_test::Repeat(std::string(256, 'A') + "\n", kGlyphFonts) +
           "Last line\n"},
  };
  pemb_test::ScopedEnv options("JAVA_TOOL_OPTIONS");
  options.set("-Xmx32m");
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      for (int file = 0; file < kFiles; ++file) {
        SCOPED_TRACE(c.kind + (" file " + std::to_string(file)));
        Conversion got = Convert(dir_.writeFile("names.pdf", c.bytes(file * c.names)));
        ASSERT_EQ(0, got.result) << got.error;
        EXPECT_EQ(kBom + c.text, got.text);
      }
    }
    Conversion got = Convert(kFixtureDir + "/sample.pdf");
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_EQ(kBom + "Distilled from a PDF page\nSecond line of the sample\n", got.text);
  });
}

// The body, each text box once, then the footnotes and the endnotes; the
// body alone is too short to pass.
TEST_F(DocDistillerBridgeTest, WordNotesFollowTheBodyAndTextBoxesComeOnce) {
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(kFixtureDir + "/notes.docx");
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_EQ(kBom + "Body\nBoxed words\n\nA footnote's words\nAn endnote's words\n", got.text);
  });
}

TEST_F(DocDistillerBridgeTest, PasswordProtectedFilesSaySo) {
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    for (const char* file :
         {"protected.doc", "protected.ppt", "protected.xls", "protected.docx", "protected.pdf"}) {
      SCOPED_TRACE(file);
      const std::string path = kFixtureDir + "/" + file;
      Conversion got = Convert(path);
      EXPECT_EQ(-1, got.result);
      EXPECT_EQ("Can't convert " + path + ": the document is protected by a password", got.error);
    }
  });
}

// RTF as word processors write it: hex bytes in the code page of the
// document or of the font's character set, Unicode characters with their
// fallbacks, fields, tables, and destinations that hold no text.
TEST_F(DocDistillerBridgeTest, RtfTextInEveryCodePage) {
  UseRealConverter();
  const struct {
    const char* name;
    std::string rtf;
    std::string expected;
  } cases[] = {
      {"turkish",
       "{\\rtf1\\ansi\\ansicpg1254\\deff0{\\fonttbl{\\f0\\froman\\fcharset162 Times New Roman;}}"
       "{\\colortbl;\\red0\\green0\\blue0;}{\\*\\generator Writer;}\\f0\\fs24 \\'dcnl\\'fc "
       "\\'c7i\\'e7ek\\'e7i \\u304\\'ddstanbul'da do\\u287\\'f0du\\par}",
       "\xC3\x9Cnl\xC3\xBC \xC3\x87i\xC3\xA7"
       "ek\xC3\xA7i \xC4\xB0stanbul'da do\xC4\x9F"
       "du\n"},
      {"greek",
       "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
       "{\\f1\\fnil\\fcharset161 Arial Greek;}}{\\info{\\title Not text}}\\f0 Word "
       "{\\f1\\'c5\\'eb\\'eb\\'e7\\'ed\\'e9\\'ea\\'dc} end\\par}",
       "Word \xCE\x95\xCE\xBB\xCE\xBB\xCE\xB7\xCE\xBD\xCE\xB9\xCE\xBA\xCE\xAC end\n"},
      {"cyrillic",
       "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}"
       "{\\stylesheet{\\s0 Normal;}}\\f0\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 "
       "\\u1084\\'ec\\u1080\\'e8\\u1088\\'f0!\\par}",
       "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\xBC\xD0\xB8\xD1\x80!\n"},
      {"japanese",
       "{\\rtf1\\ansi\\ansicpg932\\uc2\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 "
       "\\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\\f0\\'93\\'fa\\'96\\'7b\\'8c\\'ea"
       "\\u12486\\'83\\'65\\u12461\\'83\\'4c\\u12473\\'83\\'58\\'83g\\par}",
       "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x83\x86\xE3\x82\xAD\xE3\x82\xB9\xE3\x83\x88\n"},
      {"fields",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0 See {\\field{\\*\\fldinst {REF _Ref1 \\\\h}}"
       "{\\fldrslt {Table 1}}} and {\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}"
       "{\\fldrslt {\\cs1 the site}}}. {\\field{\\fldinst ADDIN CITATION {\"id\":\"x\"}}"
       "{\\fldrslt (Smith, 2020)}}\\par}",
       "See Table 1 and the site. (Smith, 2020)\n"},
      {"text box",
       "{\\rtf1\\ansi Before {\\shp{\\*\\shpinst\\shpleft0{\\sp{\\sn shapeType}{\\sv 202}}"
       "{\\shptxt \\pard Boxed words\\par}}{\\shprslt{\\*\\do\\dobxcolumn{\\dptxbx{\\pard "
       "Boxed words\\par}}}}} after\\par}",
       "Before Boxed words\n after\n"},
      {"table and more",
       "{\\rtf1\\ansi\\uc0 \\trowd\\intbl A1\\cell B1\\cell\\row\\pard "
       "{\\pict\\pngblip 89504e470d0a}{\\object{\\*\\objdata 0105}}"
       "\\u-10179\\u-8704 \\bin4 }{\\\\after\\~\\{x\\}\\line\\tab end}",
       "A1\tB1\n\xF0\x9F\x98\x80"
       "after\xC2\xA0{x}\n\tend"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      std::string expected = c.expected;
      xt::StringUtil::findandreplace(expected, "\t", ". ");
      Conversion got = Convert(dir_.writeFile(std::string(c.name) + ".rtf", c.rtf));
      EXPECT_EQ(0, got.result) << got.error;
      EXPECT_EQ(kBom + expected, got.text);
    }
  });
}

// The Java VM started under the C locale cannot name these files itself.
TEST_F(DocDistillerOwnVmTest, NonAsciiFileNamesOpenUnderTheCLocale) {
  if (TheVm() != nullptr) GTEST_SKIP() << "the VM was started by an earlier test";
  ASSERT_EQ(0, setenv("LC_ALL", "C", 1));
  ASSERT_EQ(0, setenv("LANG", "C", 1));
  const std::string scratch = dir_.file("tmp");
  dir_.writeFile("tmp/.keep", "");
  ASSERT_EQ(0, setenv("TMPDIR", scratch.c_str(), 1));
  const std::string docx = dir_.writeFile("R\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC.docx",
                                          ReadWholeFile(kFixtureDir + "/sample.docx"));
  const std::string pdf =
      dir_.writeFile("\xC3\x9C\x62\x65rsicht/page.pdf", ReadWholeFile(kFixtureDir + "/sample.pdf"));
  const std::string broken = dir_.writeFile("kaputt \xC3\xA4.docx", "PK\x03\x04 cut short");
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(docx);
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Distilled from a Word document")) << got.text;
    got = Convert(pdf);
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Distilled from a PDF page")) << got.text;
    got = Convert(broken);
    EXPECT_EQ(-1, got.result);
    EXPECT_NE(std::string::npos, got.error.find(broken)) << got.error;
  });
  // The links and their directories are gone.
  EXPECT_EQ((std::vector<std::string>{".keep"}), ListDirectory(scratch));
}

// The converter opens files by name; it still reads the file opened and
// checked here, not what the name leads to by the time it opens it.
TEST_F(DocDistillerBridgeTest, TheConverterReadsTheFileOpenedHere) {
  const std::string scratch = dir_.file("tmp");
  dir_.writeFile("tmp/.keep", "");
  pemb_test::ScopedEnv tmpdir("TMPDIR");
  tmpdir.set(scratch);
  const std::string page = dir_.writeFile("page.html", "<p>The page that was opened</p>");
  const ScopedDescriptor opened(openRegularFile(page));
  ASSERT_GE(opened.get(), 0);
  ASSERT_EQ(0, ::unlink(page.c_str()));
  dir_.writeFile("page.html", "<p>A page swapped in later</p>");
  UseRealConverter();
  ConvertOnThread([&](DocDistiller& distiller) {
    Conversion got;
    got.result =
        distiller.filterOpenFileToUTF8(opened.get(), page, got.text, got.error, -2, 238, got.used);
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("The page that was opened")) << got.text;
    // A failure names the file, not the link it was handed through.
    const std::string broken = dir_.writeFile("broken.docx", "PK\x03\x04 cut short");
    got = Convert(broken);
    EXPECT_EQ(-1, got.result);
    EXPECT_NE(std::string::npos, got.error.find(broken)) << got.error;
  });
  EXPECT_EQ((std::vector<std::string>{".keep"}), ListDirectory(scratch));
}

// Office programs save web pages and plain text under office names.
TEST_F(DocDistillerBridgeTest, OfficeNamesHoldingHtmlOrTextAreReadForWhatTheyAre) {
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got =
        Convert(dir_.writeFile("report.doc",
                               "<html><head><meta charset=\"windows-1252\"></head><body><p>Saved "
                               "caf\xE9 page</p></body></html>"));
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("Saved caf\xC3\xA9 page")) << got.text;
    EXPECT_EQ(std::string::npos, got.text.find("<p>")) << got.text;

    got = Convert(dir_.writeFile("table.xls", "name\tvalue\nr\xC3\xA9sum\xC3\xA9\t3\n"));
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_NE(std::string::npos, got.text.find("r\xC3\xA9sum\xC3\xA9")) << got.text;
  });
}

TEST_F(DocDistillerBridgeTest, CharactersBeyondTheBmpComeBackAsUtf8) {
  UseRealConverter();
  ConvertOnThread([&](DocDistiller&) {
    for (const std::string& path :
         {kFixtureDir + "/sample.docx",
          dir_.writeFile("smile.html", "<p>Smile &#x1F600; and \xF0\x9F\x98\x80 twice</p>")}) {
      SCOPED_TRACE(path);
      Conversion got = Convert(path);
      ASSERT_EQ(0, got.result) << got.error;
      EXPECT_NE(std::string::npos, got.text.find(kSmile)) << got.text;
      ExpectRealUtf8(got.text);
    }
  });
}

TEST_F(DocDistillerBridgeTest, UnreadableAndUnsupportedFilesReportTheConvertersError) {
  UseRealConverter();
  const struct {
    const char* file;
    const char* content;
    const char* errorPart;
  } cases[] = {
      {"broken.docx", "PK\x03\x04 a zip cut short", "broken.docx"},
      {"binary.doc", "\x01\x02\x03\x04\x05\x06\x07\x08\x0e\x0f", "binary.doc"},
      {"broken.pdf", "%PDF-1.4 and then nothing", "broken.pdf"},
      {"letter.wpd", "WordPerfect bytes", "Unsupported file format: wpd"},
      {"blank.html", "<html><body>   </body></html>", "No text found"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      Conversion got = Convert(dir_.writeFile(c.file, c.content));
      EXPECT_EQ(-1, got.result);
      EXPECT_NE(std::string::npos, got.error.find(c.errorPart)) << got.error;
    }
    Conversion got = Convert(dir_.file("absent.pdf"));
    EXPECT_EQ(-1, got.result);
    EXPECT_EQ("Can't open input file", got.error);
    EXPECT_EQ("", got.text);
  });
}

TEST_F(DocDistillerBridgeTest, TwoThreadsConvertAtOnce) {
  UseRealConverter();
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  auto worker = [&](const std::string& file, const std::string& expected) {
    return [&, file, expected] {
      DocDistiller distiller;
      distiller.filterFileInitialize();
      start.wait();
      for (int i = 0; i < 5; ++i) {
        Conversion got = Convert(kFixtureDir + "/" + file);
        EXPECT_EQ(0, got.result) << got.error;
        EXPECT_NE(std::string::npos, got.text.find(expected)) << got.text;
      }
      distiller.filterFileUninitialize(0);
    };
  };
  std::thread pdf(worker("sample.pdf", "Distilled from a PDF page"));
  std::thread docx(worker("sample.docx", "Distilled from a Word document"));
  go.set_value();
  pdf.join();
  docx.join();
}

TEST_F(DocDistillerBridgeTest, ClassPathListsJarsThenTheDirectory) {
  const std::string jar = Jar("other");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> expectedEnds;  // sorted: the listing order is the file system's
    bool directoryLast;
  } cases[] = {
      {"jars", {{"a.jar", jar}, {"LIB.JAR", jar}}, {"/jars/LIB.JAR", "/jars/a.jar"}, false},
      {"mixed", {{"a.jar", jar}, {"notes.txt", ""}}, {"/mixed/", "/mixed/a.jar"}, true},
      {"short", {{".jar", ""}, {"b.Jar", jar}}, {"/short/", "/short/b.Jar"}, true},
      {"empty", {}, {"/empty/"}, true},
  };
  UseStub();
  RunOnThread([&] {
    ASSERT_EQ(0, MultiFormatFileConverter::init());
    JNIEnv* env = CurrentEnv();
    ASSERT_NE(nullptr, env);
    jclass urlClass = env->FindClass("java/net/URL");
    jmethodID toString = env->GetMethodID(urlClass, "toString", "()Ljava/lang/String;");
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string directory = ConverterDirectory(c.name, c.files);
      jobjectArray urls = ExternalRule::buildClassPath(env, directory.c_str());
      ASSERT_NE(nullptr, urls);
      std::vector<std::string> got;
      for (jsize i = 0; i < env->GetArrayLength(urls); ++i) {
        jobject url = env->GetObjectArrayElement(urls, i);
        got.push_back(
            ExternalRule::toUtf8(env, static_cast<jstring>(env->CallObjectMethod(url, toString))));
      }
      if (c.directoryLast) {
        EXPECT_EQ('/', got.back().back());
      }
      std::sort(got.begin(), got.end());
      ASSERT_EQ(c.expectedEnds.size(), got.size());
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(0u, got[i].rfind("file:/", 0)) << got[i];
        const std::string& end = c.expectedEnds[i];
        EXPECT_EQ(end, got[i].substr(got[i].size() - std::min(got[i].size(), end.size())));
      }
    }
    EXPECT_EQ(nullptr, ExternalRule::buildClassPath(env, dir_.file("no-such-dir").c_str()));
    EXPECT_FALSE(env->ExceptionCheck());
    MultiFormatFileConverter::release();
  });
}

TEST_F(DocDistillerBridgeTest, ConverterClassLoadsFromJarsOfAnyCase) {
  for (const auto& files : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"LIB.JAR", Jar("stub")}},
           {{"stub.jar", Jar("stub")}, {"readme.txt", ""}, {"other.jar", Jar("other")}}}) {
    const std::string directory = ConverterDirectory("case" + files[0].first, files);
    MultiFormatFileConverter::setJVMPath(kJvmLibrary, directory.c_str(), nullptr);
    const std::string input = dir_.writeFile("hello.doc", "Hello from the stub");
    ConvertOnThread([&](DocDistiller&) {
      Conversion got = Convert(input);
      EXPECT_EQ(0, got.result) << got.error;
      EXPECT_EQ(kBom + "Hello from the stub", got.text);
    });
  }
}

TEST_F(DocDistillerBridgeTest, ClassLoadingFailuresAreReportedAndRetried) {
  const std::string input = dir_.writeFile("hello.doc", "Hello from the stub");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* errorStart;
  } cases[] = {
      {"noclass",
       {{"other.jar", Jar("other")}},
       "can't find pemb/converter/MultiFormatFileConverter class"},
      {"nomethod",
       {{"nomethod.jar", Jar("nomethod")}},
       "can't get method MultiFormatFileConverter::getLastError"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = ConverterDirectory(c.name, c.files);
    MultiFormatFileConverter::setJVMPath(kJvmLibrary, directory.c_str(), nullptr);
    ConvertOnThread([&](DocDistiller&) {
      Conversion got = Convert(input);
      EXPECT_EQ(-1, got.result);
      EXPECT_EQ(0u, got.error.rfind(c.errorStart, 0)) << got.error;
      // The same thread tries again once the directory holds the converter.
      UseStub();
      got = Convert(input);
      EXPECT_EQ(0, got.result) << got.error;
    });
    // And the lock was left free for the other threads.
    ConvertOnThread([&](DocDistiller&) { EXPECT_EQ(0, Convert(input).result); });
  }
}

TEST_F(DocDistillerBridgeTest, MissingConverterDirectoryGivesNoClassLoader) {
  MultiFormatFileConverter::setJVMPath(kJvmLibrary, dir_.file("nowhere").c_str(), nullptr);
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(dir_.writeFile("a.doc", "some text here"));
    EXPECT_EQ(-1, got.result);
    EXPECT_EQ(0u, got.error.rfind("Class loader is not valid", 0)) << got.error;
  });
}

// A Java exception, else getLastError, else a fixed text.
TEST_F(DocDistillerBridgeTest, FailedConversionsReportTheirError) {
  UseStub();
  const struct {
    const char* file;
    const char* error;
  } cases[] = {
      {"a.throw.doc", "java.lang.IllegalArgumentException: stub refuses a.throw.doc"},
      {"a.null.pdf", "stub has no text for a.null.pdf"},
      {"a.silent.pdf", "3rd party tool conversion error"},
  };
  ConvertOnThread([&](DocDistiller&) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      Conversion got = Convert(dir_.writeFile(c.file, "x"));
      EXPECT_EQ(-1, got.result);
      EXPECT_EQ(c.error, got.error);
    }
    // The exception was cleared: the thread converts on.
    Conversion got = Convert(dir_.writeFile("fine.doc", "After the exception"));
    EXPECT_EQ(0, got.result) << got.error;
  });
}

// An exception in "init" fails the set-up, which the next conversion redoes.
TEST_F(DocDistillerBridgeTest, InitExceptionFailsTheSetUpUntilItStops) {
  const std::string directory = ConverterDirectory("refusing", {{"stub.jar", Jar("stub")}});
  dir_.writeFile("refusing/init.throws", "");
  MultiFormatFileConverter::setJVMPath(kJvmLibrary, directory.c_str(), nullptr);
  ConvertOnThread([&](DocDistiller&) {
    const std::string input = dir_.writeFile("fine.doc", "After the exception");
    Conversion got = Convert(input);
    EXPECT_EQ(-1, got.result);
    EXPECT_EQ(0u, got.error.rfind("java.lang.IllegalStateException: init refused", 0)) << got.error;
    ASSERT_EQ(0, unlink(dir_.file("refusing/init.throws").c_str()));
    EXPECT_EQ(0, Convert(input).result);
  });
}

TEST_F(DocDistillerBridgeTest, ShortResultsFailAndTabsBecomeFullStops) {
  UseStub();
  const struct {
    const char* text;
    int result;
    std::string expected;
  } cases[] = {
      {"12345678", -1, kBom + "12345678"},
      {"123456789", 0, kBom + "123456789"},
      {"left\tright", 0, kBom + "left. right"},
  };
  ConvertOnThread([&](DocDistiller& distiller) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.text);
      std::string text;
      std::string error;
      EXPECT_EQ(c.result, distiller.filterFile(dir_.writeFile("t.xlsx", c.text), text, error));
      EXPECT_EQ(c.expected, text);
      // Failed or not, the byte-order mark names the encoding and the text stays.
      int used = 0;
      EXPECT_EQ(c.result,
                distiller.filterFileToUTF8(dir_.file("t.xlsx"), text, error, -2, 238, used));
      EXPECT_EQ(229, used);
      EXPECT_EQ(c.expected, text);
    }
  });
}

TEST_F(DocDistillerBridgeTest, MaximumLengthIsThreeTimesTheSizeWithoutOverflow) {
  UseStub();
  const std::string small = dir_.writeFile("small.maxlength.pdf", "0123456789");
  const std::string big = dir_.writeFile("big.maxlength.pdf", "");
  ASSERT_EQ(0, truncate(big.c_str(), 1L << 30));  // sparse: size × 3 exceeds an int
  ConvertOnThread([&](DocDistiller&) {
    EXPECT_EQ(kBom + "maxLength=30", Convert(small).text);
    EXPECT_EQ(kBom + "maxLength=2147483647", Convert(big).text);
  });
}

TEST_F(DocDistillerBridgeTest, ResultsAreRealUtf8) {
  UseStub();
  ConvertOnThread([&](DocDistiller&) {
    Conversion got = Convert(dir_.writeFile("a.lone.doc", "x"));
    EXPECT_EQ(0, got.result) << got.error;
    EXPECT_EQ(kBom + std::string("lone \xEF\xBF\xBD surrogate and U+0000 \0 inside", 38), got.text);
    got = Convert(dir_.writeFile("smile.doc", std::string("Smile ") + kSmile + " please"));
    EXPECT_EQ(kBom + "Smile " + kSmile + " please", got.text);
    ExpectRealUtf8(got.text);
  });
}

TEST_F(DocDistillerBridgeTest, InitReceivesTheConverterDirectory) {
  UseStub();
  ConvertOnThread([&](DocDistiller&) {
    EXPECT_EQ(kBom + "directory=" + dir_.file("stub"),
              Convert(dir_.writeFile("a.initdir.doc", "x")).text);
  });
}

TEST_F(DocDistillerBridgeTest, ReleaseOnOneThreadLeavesTheOther) {
  UseStub();
  const std::string input = dir_.writeFile("hello.doc", "Hello from the stub");
  std::promise<void> released;
  std::promise<void> ready;
  std::thread other([&] {
    DocDistiller distiller;
    distiller.filterFileInitialize();
    EXPECT_EQ(0, Convert(input).result);
    ready.set_value();
    released.get_future().wait();
    Conversion got = Convert(input);
    EXPECT_EQ(0, got.result) << got.error;
    distiller.filterFileUninitialize(0);
  });
  ready.get_future().wait();
  RunOnThread([&] {
    DocDistiller distiller;
    distiller.filterFileInitialize();
    EXPECT_EQ(0, Convert(input).result);
    distiller.filterFileUninitialize(0);
    EXPECT_EQ(nullptr, CurrentEnv()) << "release detaches the thread it attached";
    EXPECT_EQ(-1, Convert(input).result) << "no environment after release";
  });
  released.set_value();
  other.join();
}

TEST_F(DocDistillerBridgeTest, AnEndedThreadsEnvironmentIsNotReused) {
  UseStub();
  const std::string input = dir_.writeFile("hello.doc", "Hello from the stub");
  pthread_t first = 0;
  RunOnThread([&] {
    first = pthread_self();
    DocDistiller().filterFileInitialize();
    EXPECT_EQ(0, Convert(input).result);
    // Ends without filterFileUninitialize.
  });
  for (int i = 0; i < 3; ++i) {
    RunOnThread([&] {
      SCOPED_TRACE(pthread_equal(first, pthread_self()) ? "same thread id" : "new thread id");
      EXPECT_EQ(nullptr, CurrentEnv()) << "the ended thread was detached";
      Conversion got = Convert(input);
      EXPECT_EQ(-1, got.result);
      EXPECT_EQ("", got.error);
    });
  }
}

TEST_F(DocDistillerBridgeTest, CallersEnvironmentIsUsedAndNeverDetached) {
  UseStub();
  const std::string directory = dir_.file("stub");
  // Something must have made the VM: a thread of the library's own.
  ConvertOnThread([&](DocDistiller&) {});
  JavaVM* vm = TheVm();
  ASSERT_NE(nullptr, vm);
  const std::string input = dir_.writeFile("hello.doc", "Hello from the stub");
  RunOnThread([&] {
    void* env = nullptr;
    ASSERT_EQ(JNI_OK, vm->AttachCurrentThread(&env, nullptr));
    DocDistiller distiller;
    distiller.setJVMPath(kJvmLibrary, directory.c_str(), env);
    EXPECT_EQ(0, Convert(input).result) << "no filterFileInitialize needed";
    distiller.filterFileUninitialize(0);
    EXPECT_EQ(env, CurrentEnv());
    EXPECT_EQ(0, Convert(input).result);
    vm->DetachCurrentThread();
  });
  // A thread attached by someone else that calls filterFileInitialize.
  RunOnThread([&] {
    void* env = nullptr;
    ASSERT_EQ(JNI_OK, vm->AttachCurrentThread(&env, nullptr));
    DocDistiller distiller;
    distiller.filterFileInitialize();
    EXPECT_EQ(0, Convert(input).result);
    distiller.filterFileUninitialize(0);
    EXPECT_EQ(env, CurrentEnv()) << "the owner's attachment stays";
    vm->DetachCurrentThread();
  });
}

}  // namespace

// The file-list node in text mode through the stand-in host, which gives it
// an environment of a real Java VM: 8-bit texts under the automatic
// encodings, a PDF and a Word document through the Java converter, files
// the converter cannot read, and a cancel. The node is the built library
// itself, whose "lib" beside its folder leads to the converter's jars.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "nodes/DocRoster/tests/roster_test_support.h"
#include "platform/morvext/MORVEXT.h"
#include "testsupport/CodePage.h"
#include "testsupport/FifoWriter.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"

namespace {

using docroster_test::Drained;
using docroster_test::Record;
using docroster_test::SortedPaths;
using docroster_test::Status;

const char kBom[] = "\xEF\xBB\xBF";
const std::string kFixtures = DOCROSTER_FIXTURE_DIR;

class RosterTextTest : public docroster_test::RosterNodeTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Load(DOCROSTER_NODE, false));
    host_.libraryPath = DOCROSTER_NODE;
  }

  // A text-mode run over docs/ with `encoding`; the records by path.
  std::map<std::string, std::string> TextsByPath(const std::string& encoding,
                                                 Drained* drained = nullptr) {
    SetParameters({{"path", dir_.file("docs")},
                   {"outpuAsPathnameOnly", "false"},
                   {"text_file", "true"},
                   {"pdf_file", "true"},
                   {"word_processing", "true"},
                   {"encoding", encoding}});
    void* peer = nullptr;
    int detail = 0;
    EXPECT_EQ(Configure(peer, detail), MORVEXT_OK);
    const Drained run = Run(peer, 2);
    EXPECT_EQ(run.result, MORVEXT_NO_MORE_RECORDS) << host_.javaError;
    Finish(peer);
    std::map<std::string, std::string> texts;
    for (const Record& record : run.records) texts[record.at(0)] = record.at(1);
    if (drained != nullptr) *drained = run;
    return texts;
  }

  std::string Doc(const std::string& name) const { return dir_.file("docs/" + name); }

  pemb_test::ScopedZefo zefo_;
};

TEST_F(RosterTextTest, ConvertsEveryKindOfDocumentThroughTheHostsJavaVM) {
  zefo_.setDefaultEncoding("windows-1252");
  dir_.writeFile("docs/menu.txt", pemb_test::ToCodePage("Café crème brûlée €5", "windows-1252"));
  dir_.writeFile("docs/marked.txt", std::string(kBom) + "UTF-8 with its mark");
  dir_.writeFile("docs/report.pdf", pemb_test::ReadWholeFile(kFixtures + "/sample.pdf"));
  dir_.writeFile("docs/letter.docx", pemb_test::ReadWholeFile(kFixtures + "/sample.docx"));
  const std::map<std::string, std::string> texts = TextsByPath("auto-european");
  ASSERT_EQ(texts.size(), 4u);
  const struct {
    const char* name;
    const char* part;
  } expected[] = {
      {"menu.txt", "Café crème brûlée €5"},
      {"marked.txt", "UTF-8 with its mark"},
      {"report.pdf", "Distilled from a PDF page"},
      {"letter.docx", "Distilled from a Word document"},
  };
  for (const auto& e : expected) {
    const auto found = texts.find(Doc(e.name));
    ASSERT_NE(found, texts.end()) << e.name;
    EXPECT_NE(found->second.find(e.part), std::string::npos) << e.name << ": " << found->second;
    // Neither the converter's mark nor the file's own starts a record.
    EXPECT_NE(found->second.compare(0, 3, kBom), 0) << e.name;
  }
  EXPECT_EQ(texts.at(Doc("marked.txt")), "UTF-8 with its mark");
  EXPECT_EQ(Calls("getJavaEnvironment"), 1);
  EXPECT_EQ(Calls("releaseJavaEnvironment"), 1);
  EXPECT_TRUE(host_.statusDetails.empty());
}

TEST_F(RosterTextTest, AutomaticEncodingsReadEightBitTexts) {
  struct Case {
    const char* name;
    const char* internal;  // the installation's default encoding
    const char* encoding;
    const char* codePage;
    const char* text;  // UTF-8
  } cases[] = {
      {"western", "windows-1252", "auto-european", "windows-1252", "Naïve façade – Über"},
      // The fallback for a central European installation is ISO-8859-2,
      // which shares these letters with windows-1250.
      {"central european", "windows-1250", "auto-european", "windows-1250",
       "Křeček Łódka Żółw węgorz kő fű"},
      // Letters where the two differ show that the fallback is ISO-8859-2,
      // not the installation's own code page.
      {"central european, ISO-8859-2", "windows-1250", "auto-european", "iso-8859-2", "šžśźą ŠŽ"},
      {"japanese", "windows-1252", "auto-japanese", "shift_jis", "日本語の文書です"},
  };
  for (const Case& c : cases) {
    zefo_.setDefaultEncoding(c.internal);
    const std::string path =
        dir_.writeFile("docs/text.txt", pemb_test::ToCodePage(c.text, c.codePage));
    const std::map<std::string, std::string> texts = TextsByPath(c.encoding);
    ASSERT_EQ(texts.count(path), 1u) << c.name;
    EXPECT_EQ(texts.at(path), c.text) << c.name;
  }
}

TEST_F(RosterTextTest, AFileTheConverterCannotReadIsReportedAndSkipped) {
  zefo_.setDefaultEncoding("windows-1252");
  dir_.writeFile("docs/good.txt", "readable");
  dir_.writeFile("docs/broken.pdf", "not a PDF at all");
  Drained drained;
  const std::map<std::string, std::string> texts = TextsByPath("auto-european", &drained);
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{Doc("good.txt"), "readable"}}));
  ASSERT_EQ(host_.statusDetails.size(), 1u);
  const Status status = ReadStatus(host_.statusDetails[0]);
  EXPECT_EQ(status.code, "0");
  EXPECT_EQ(status.subCode, "3");
  EXPECT_EQ(status.severity, "information");
  EXPECT_EQ(status.message.rfind(Doc("broken.pdf") + ": ", 0), 0u) << status.message;
  EXPECT_GT(status.message.size(), Doc("broken.pdf").size() + 2) << "no error text";
}

TEST_F(RosterTextTest, AListOfOnlyUnreadableFilesEndsWithNoMoreRecords) {
  dir_.writeFile("docs/one.pdf", "garbage");
  dir_.writeFile("docs/two.docx", "garbage");
  Drained drained;
  EXPECT_TRUE(TextsByPath("auto-european", &drained).empty());
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(host_.statusDetails.size(), 2u);
}

// A cancel from another thread between records: the cancelling thread has
// no converter environment to give back, the next record is refused, and a
// run after it converts its own walk from the start.
TEST_F(RosterTextTest, ACancelBetweenRecordsAndARunAfterIt) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"})
    dir_.writeFile(std::string("docs/") + name, name);
  dir_.writeFile("docs/d.pdf", pemb_test::ReadWholeFile(kFixtures + "/sample.pdf"));
  SetParameters({{"path", dir_.file("docs")},
                 {"outpuAsPathnameOnly", "false"},
                 {"text_file", "true"},
                 {"pdf_file", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK)
      << host_.javaError;
  ASSERT_EQ(Drain(peer, 2, 1).records.size(), 1u);
  std::thread canceller([&]() {
    int cancelDetail = 0;
    EXPECT_EQ(node_.cancelExecution(peer, &cancelDetail), MORVEXT_OK);
  });
  canceller.join();
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  const Drained again = Run(peer, 2);
  EXPECT_EQ(again.result, MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(SortedPaths(again.records),
            (std::vector<std::string>{Doc("a.txt"), Doc("b.txt"), Doc("c.txt"), Doc("d.pdf")}));
  for (const Record& record : again.records) {
    EXPECT_FALSE(record.at(1).empty()) << record.at(0);
  }
  EXPECT_EQ(Calls("getJavaEnvironment"), 2);
  EXPECT_EQ(Calls("releaseJavaEnvironment"), 2);
  Finish(peer);
}

// In text mode what is read is a link's target: the host is asked about
// that path as well, and nothing it refuses is read.
TEST_F(RosterTextTest, ALinkIsReadOnlyWhereTheHostAllowsItsTarget) {
  dir_.writeFile("secret/s.txt", "secret text");
  dir_.writeFile("public/p.txt", "public text");
  char* resolved = ::realpath(dir_.file("secret/s.txt").c_str(), nullptr);
  ASSERT_NE(resolved, nullptr);
  const std::string secret = resolved;
  std::free(resolved);
  host_.refusedPaths = {secret};
  struct Case {
    const char* name;
    const char* link;
    const char* target;  // from the link's folder
    const char* listed;  // below the start folder
    bool refused;
  } cases[] = {
      {"a link to a refused file", "leak.txt", "../secret/s.txt", "leak.txt", true},
      {"a link to a folder holding one", "shortcut", "../secret", "shortcut/s.txt", true},
      {"a link to a file the host allows", "fine.txt", "../public/p.txt", "fine.txt", false},
  };
  int row = 0;
  for (const Case& c : cases) {
    const std::string start = dir_.file("run" + std::to_string(row++));
    ASSERT_EQ(::mkdir(start.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(c.target, (start + "/" + c.link).c_str()), 0) << c.name;
    SetParameters({{"path", start},
                   {"outpuAsPathnameOnly", "false"},
                   {"text_file", "true"},
                   {"recurse", "true"}});
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(peer, detail), MORVEXT_OK) << c.name;
    const size_t reported = host_.statusDetails.size();
    const Drained drained = Run(peer, 2);
    if (c.refused) {
      EXPECT_EQ(drained.result, MORVEXT_PATH_REFUSED) << c.name;
      EXPECT_TRUE(drained.records.empty()) << c.name;
      ASSERT_EQ(host_.statusDetails.size(), reported + 1) << c.name;
      const Status status = ReadStatus(host_.statusDetails.back());
      EXPECT_EQ(status.code, "9") << c.name;
      EXPECT_EQ(status.subCode, "5") << c.name;
      EXPECT_EQ(status.message, secret) << c.name;
    } else {
      EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS) << c.name;
      EXPECT_EQ(drained.records, std::vector<Record>({{start + "/" + c.listed, "public text"}}))
          << c.name;
    }
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
  }
}

// A FIFO put in place of a listed file is not waited on: the file is
// reported as unreadable and the run goes on.
TEST_F(RosterTextTest, AFifoSwappedInForAListedFileIsSkipped) {
  dir_.writeFile("docs/a.txt", "first");
  dir_.writeFile("docs/b.txt", "second");
  SetParameters(
      {{"path", dir_.file("docs")}, {"outpuAsPathnameOnly", "false"}, {"text_file", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK)
      << host_.javaError;
  ASSERT_EQ(::unlink(Doc("a.txt").c_str()), 0);
  pemb_test::FifoWriter fifo(Doc("a.txt"), "text written into the FIFO");
  const Drained drained = Drain(peer, 2);
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(drained.records, std::vector<Record>({{Doc("b.txt"), "second"}}));
  EXPECT_EQ(fifo.served(), 0) << "the FIFO was opened for reading";
  ASSERT_EQ(host_.statusDetails.size(), 1u);
  const Status status = ReadStatus(host_.statusDetails[0]);
  EXPECT_EQ(status.code, "0");
  EXPECT_EQ(status.subCode, "3");
  EXPECT_EQ(status.message, Doc("a.txt") + ": Can't open input file");
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

}  // namespace

/*
 * Tests PEMB::wget against a local HTTP server, using a fixture that links the system wget into a
 * temporary root and points WGETRC at a wgetrc written there. One test checks the success path:
 * the fetched directory lies below root/crawl, the working directory is unchanged, no message is
 * reported, and the page is then reached again through a corpus path. Other tests check refused or
 * failing addresses, which report message 1291 at level 3. The remaining tests cover a missing
 * executable or configuration, a host directory linked out of crawl, and a fetch killed at its
 * time limit.
 */
#include "Extractor/src/dvmDocumentProcessor/Wget.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/documentProcessorImp.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::LocalHttpServer;
using pemb_test::RecordingCallback;
using pemb_test::ScopedEnv;
using pemb_test::TempDir;

class WgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test needs the system wget, so the whole fixture is skipped when it is absent.
    if (!std::filesystem::exists("/usr/bin/wget")) GTEST_SKIP() << "no wget installed";
    // PEMB::wget looks for an executable named wget in the root it is given; an empty root yields
    // message 1288.
    ASSERT_EQ(0, symlink("/usr/bin/wget", root_.file("wget").c_str()));
    // dir_prefix and dirstruct put a page under crawl/<host:port>/<path>, and tries and timeout
    // keep the failing cases short.
    rc_ = root_.writeFile("wgetrc",
                          "dir_prefix = crawl\ndirstruct = on\nuse_proxy = off\ntries = 1\n"
                          "timeout = 5\nrobots = off\nverbose = off\n");
    wgetrc_.set(rc_);
  }
  TempDir root_;
  std::string rc_;
  // SetUp sets this variable to the wgetrc; tests unset it or point it elsewhere to reach the
  // configuration errors.
  ScopedEnv wgetrc_{"WGETRC"};
  RecordingCallback callback_;
};

TEST_F(WgetTest, FetchesBelowCrawlWithoutChangingTheWorkingDirectory) {
  LocalHttpServer server;
  server.serve("/docs/page.html", "<html><body>Fetched page</body></html>");
  const auto before = std::filesystem::current_path();
  std::string fetched;
  const std::string address = server.url("/docs/page.html");
  // The last argument is the time limit in seconds; on success, fetched receives the directory
  // that holds the page, not the file.
  ASSERT_EQ(0, PEMB::wget(address, root_.path(), fetched, &callback_, 60));
  EXPECT_EQ(before, std::filesystem::current_path());
  EXPECT_EQ(root_.path() + "/crawl/127.0.0.1:" + std::to_string(server.port()) + "/docs", fetched);
  EXPECT_TRUE(std::filesystem::exists(fetched + "/page.html"));
  EXPECT_TRUE(callback_.messages().empty());

  // Through the corpus: the fetched page becomes a file input.
  PEMB::DocumentProcessorImp processor;
  processor.init(&callback_, false);
  processor.setRootDir(root_.path());
  // Given the URL as a corpus path, the processor fetches it below the root set above and counts
  // it as one file input.
  ASSERT_EQ(
      0, processor.addCorpusPath(address.c_str(), PEMB::CORPUS_TYPE_DIRECTORY_OR_FILE, false, 0));
  ASSERT_EQ(1, processor.getCorpusOrigNbFiles());
  EXPECT_EQ(fetched + "/page.html", processor.getInputs()[0]->getPath());
}

TEST_F(WgetTest, RefusalsAndFailures) {
  struct Case {
    const char* name;
    std::string address;
    int message;
    std::string text;
  };
  const std::string dead = "http://127.0.0.1:9/x.html";
  const Case cases[] = {
      {"parent segment", "http://127.0.0.1:9/a/../../etc/x", 1291,
       "Error executing wget : Can't get URL: http://127.0.0.1:9/a/../../etc/x"},
      {"encoded parent segment", "http://127.0.0.1:9/%2e%2E/x", 1291, ""},
      {"backslash", "http://127.0.0.1:9/a\\b", 1291, ""},
      {"control byte", "http://127.0.0.1:9/a\nb", 1291, ""},
      {"nothing listening", dead, 1291, "Error executing wget : Can't get URL: " + dead},
  };
  for (const Case& c : cases) {
    RecordingCallback callback;
    std::string fetched;
    EXPECT_EQ(-1, PEMB::wget(c.address, root_.path(), fetched, &callback, 60)) << c.name;
    ASSERT_EQ(1u, callback.messages().size()) << c.name;
    EXPECT_EQ(c.message, callback.messages()[0].getMessageID()) << c.name;
    EXPECT_EQ(3, callback.messages()[0].getMessageLevel()) << c.name;
    // An empty text means only the id and level are checked for that case.
    if (!c.text.empty()) {
      EXPECT_EQ(c.text, callback.messages()[0].getMessage()) << c.name;
    }
  }
  // The parent-segment case must not have created a directory for its target path.
  EXPECT_FALSE(std::filesystem::exists(root_.file("crawl/127.0.0.1:9/etc")));
}

TEST_F(WgetTest, MissingProgramAndConfiguration) {
  std::string fetched;
  {
    TempDir empty;
    RecordingCallback callback;
    // A fresh root holds no wget link, so the executable check fails first.
    EXPECT_EQ(-1, PEMB::wget("http://127.0.0.1:9/", empty.path(), fetched, &callback, 5));
    ASSERT_EQ(1u, callback.messages().size());
    EXPECT_EQ(1288, callback.messages()[0].getMessageID());
    EXPECT_EQ("File not found : Wget executable file doesn't exist (wget)",
              callback.messages()[0].getMessage());
  }
  {
    // With WGETRC unset, message 1287 names the variable.
    wgetrc_.unset();
    RecordingCallback callback;
    EXPECT_EQ(-1, PEMB::wget("http://127.0.0.1:9/", root_.path(), fetched, &callback, 5));
    ASSERT_EQ(1u, callback.messages().size());
    EXPECT_EQ(1287, callback.messages()[0].getMessageID());
    EXPECT_EQ("Environment variable not defined (WGETRC)", callback.messages()[0].getMessage());
  }
  {
    // The file named here is never written, so message 1288 reports its path.
    wgetrc_.set(root_.file("nowhere.rc"));
    RecordingCallback callback;
    EXPECT_EQ(-1, PEMB::wget("http://127.0.0.1:9/", root_.path(), fetched, &callback, 5));
    ASSERT_EQ(1u, callback.messages().size());
    EXPECT_EQ(1288, callback.messages()[0].getMessageID());
    EXPECT_EQ("File not found : Wget configuration file (" + root_.file("nowhere.rc") + ")",
              callback.messages()[0].getMessage());
  }
}

// A host directory that leads out of "crawl" is not walked.
TEST_F(WgetTest, FetchedDirectoryMustStayBelowCrawl) {
  LocalHttpServer server;
  server.serve("/page.html", "<html><body>Fetched page</body></html>");
  TempDir elsewhere;
  std::filesystem::create_directories(root_.file("crawl"));
  const std::string host = "127.0.0.1:" + std::to_string(server.port());
  // Fetching would land in the linked directory outside the root; wget must refuse with -1.
  ASSERT_EQ(0, symlink(elsewhere.path().c_str(), root_.file("crawl/" + host).c_str()));
  std::string fetched;
  EXPECT_EQ(-1, PEMB::wget(server.url("/page.html"), root_.path(), fetched, &callback_, 60));
  EXPECT_TRUE(callback_.hasMessageId(1291));
}

TEST_F(WgetTest, AHangingFetchIsKilledAtTheTimeLimit) {
  // read_timeout 600 lets wget itself wait far longer than the test, so only the 1-second limit
  // passed below can end the silent fetch.
  root_.writeFile("wgetrc", "dir_prefix = crawl\ntries = 1\nread_timeout = 600\nverbose = off\n");
  LocalHttpServer server;
  server.setSilent(true);
  std::string fetched;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(-1, PEMB::wget(server.url("/slow.html"), root_.path(), fetched, &callback_, 1));
  // 30 seconds leaves slack for killing the process while staying far below wget's own timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_TRUE(callback_.hasMessageId(1291));
}

}  // namespace

// Runs against an installed tree only: the installation test installs the
// build into a scratch prefix, points ZEFO at it and runs this program with
// the prefix's lib/ as its only library path (it carries no build path).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/CException.h"
#include "common/ICUEncodingConv.h"
#include "common/LanguageEncoding.h"
#include "docdistiller/DocDistiller.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "tallyledger/src/TallyLedger.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/TempDir.h"
#include "vornml/src/VORNML.h"

namespace {

std::string Prefix() {
  const char* prefix = std::getenv("PEMB_INSTALL_PREFIX");
  return prefix != nullptr ? prefix : "";
}

TEST(Installation, LibrariesComeFromThePrefix) {
  ASSERT_FALSE(Prefix().empty());
  const std::string maps = pemb_test::ReadWholeFile("/proc/self/maps");
  for (const char* name : {"/lib/libVORNML.so", "/lib/libDocDistiller.so", "/lib/libTallyLedger.so",
                           "/lib/libNPAtom.so"}) {
    EXPECT_NE(maps.find(Prefix() + name), std::string::npos)
        << name << " not loaded from " << Prefix();
  }
}

// Both drivers run from the prefix alone and answer a bare call with their usage.
TEST(Installation, DriversRunFromThePrefix) {
  ASSERT_FALSE(Prefix().empty());
  pemb_test::TempDir dir;
  for (const char* driver : {"wy-run", "morvext-run"}) {
    const std::string command = Prefix() + "/bin/" + driver + " 2>'" + dir.file("usage.txt") + "'";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << driver;
    EXPECT_EQ(WEXITSTATUS(raw), 2) << driver;
    EXPECT_EQ(dir.readFile("usage.txt").rfind(std::string("usage: ") + driver, 0), 0u) << driver;
  }
}

// Runs the installed morvext-run on the installed node library `node` without a
// library path, so that the node must find the libraries four levels up; the
// file space is dir/space, the output dir/output.csv. `input` empty: a source
// node. Fails the test unless the run ends with 0.
void RunInstalledNode(const pemb_test::TempDir& dir, const std::string& node, int kind,
                      const std::string& parameters, const std::string& input,
                      const std::string& workingDirectory = ".") {
  dir.writeFile("space/.keep", "");
  std::string command = "cd '" + workingDirectory + "' && env -u LD_LIBRARY_PATH '" + Prefix() +
                        "/bin/morvext-run' '" + Prefix() + "/ext/bin/vorn.PEMBServer/bin/" + node +
                        "' " + std::to_string(kind) + " '" + parameters + "' ";
  if (!input.empty()) command += "'" + input + "' ";
  command += "'" + dir.file("space") + "' '" + dir.file("output.csv") + "' 2>'" +
             dir.file("errors.txt") + "'";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw)) << node;
  EXPECT_EQ(WEXITSTATUS(raw), 0) << node << ": "
                                 << pemb_test::ReadWholeFile(dir.file("errors.txt"));
}

TEST(Installation, RunsTheModelNodeExample) {
  ASSERT_FALSE(Prefix().empty());
  pemb_test::TempDir dir;
  const std::string example = pemb_test::SourcePath("examples/model-node");
  ASSERT_NO_FATAL_FAILURE(RunInstalledNode(dir, "libPEMBModel.so", 3, example + "/parameters.txt",
                                           example + "/records.csv"));
  EXPECT_EQ(dir.readFile("space/vornml"), pemb_test::ReadWholeFile(example + "/vornml"));
}

// The file viewer on its example, run from the root folder, so that the
// page's links are those of the golden page.
TEST(Installation, RunsTheFileViewerExample) {
  ASSERT_FALSE(Prefix().empty());
  pemb_test::TempDir dir;
  const std::string example = pemb_test::SourcePath("examples/documents-page");
  ASSERT_NO_FATAL_FAILURE(RunInstalledNode(dir, "libDocPeek.so", 5, example + "/parameters.txt",
                                           example + "/list.csv", "/"));
  EXPECT_EQ(dir.readFile("space/htmloutput"), pemb_test::ReadWholeFile(example + "/page.html"));
}

std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  const std::string text = resolved != nullptr ? resolved : "";
  std::free(resolved);
  return text;
}

// The file-list node in text mode from the installed tree: the installed
// morvext-run gives it a Java VM, and the converter's jars are found in
// "lib" beside the node's folder, a link to the one copy in lib/converter.
TEST(Installation, RunsTheFileListNodeInTextMode) {
  ASSERT_FALSE(Prefix().empty());
  const std::string server = Prefix() + "/ext/bin/vorn.PEMBServer";
  EXPECT_EQ(RealPath(server + "/lib"), RealPath(Prefix() + "/lib/converter"));
  pemb_test::TempDir dir;
  dir.writeFile("docs/note.txt", "Installed node lists this note");
  dir.writeFile("docs/sub/report.pdf",
                pemb_test::ReadWholeFile(std::string(PEMB_TEST_FIXTURE_DIR) + "/sample.pdf"));
  dir.writeFile("docs/letter.docx",
                pemb_test::ReadWholeFile(std::string(PEMB_TEST_FIXTURE_DIR) + "/sample.docx"));
  dir.writeFile("parameters.txt", "path=" + dir.file("docs") +
                                      "\nrecurse=true\ntext_file=true\npdf_file=true\n"
                                      "word_processing=true\noutpuAsPathnameOnly=false\n");
  ASSERT_NO_FATAL_FAILURE(
      RunInstalledNode(dir, "libDocRoster.so", 0, dir.file("parameters.txt"), ""));
  const std::string output = dir.readFile("output.csv");
  EXPECT_EQ(output.rfind("Path:string,Text:string\n", 0), 0u) << output;
  for (const std::string& part :
       {dir.file("docs/note.txt") + ",Installed node lists this note",
        dir.file("docs/sub/report.pdf") + ",\"Distilled from a PDF page",
        dir.file("docs/letter.docx") + ",\"Distilled from a Word document"}) {
    EXPECT_NE(output.find(part), std::string::npos) << part << " not in:\n" << output;
  }
}

TEST(Installation, ParsesAFeedResult) {
  PEMB::NPAtom result;
  result.parseFromString(
      "<feed><entry><title>Installed</title><author><name>Ann</name></author></entry></feed>");
  ASSERT_EQ(result.m_entries.size(), 1u);
  EXPECT_EQ(result.m_entries[0]->title, "Installed");
  EXPECT_EQ(result.m_entries[0]->authors, std::vector<std::string>{"Ann"});
  try {
    result.parseFromString("<feed><entry>");
    ADD_FAILURE() << "a cut result parsed";
  } catch (const PEMB::CException& e) {
    // Caught by type across the library boundary.
    EXPECT_EQ(e.getErrorCode(), 0);
  }
}

TEST(Installation, KeepsSessions) {
  pemb_test::TempDir dir;
  PEMB::SetSessionRootPath(dir.path());
  const std::string id = PEMB::CreateSession("user", "installed", "role", false);
  PEMB::IDSession* session = PEMB::GetSession(id);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->GetDescription(), "installed");
  PEMB::FreeSession(session);
  PEMB::DeleteSession(id);
  EXPECT_EQ(PEMB::GetSession(id), nullptr);
  PEMB::DestroyTallyLedger();
}

TEST(Installation, DefaultEncodingComesFromTheInstallationDirectory) {
  EXPECT_EQ(PEMB::ICUEncodingConv::getDefaultInternalEncoding(), "windows-1252");
}

TEST(Installation, ReadsATextModel) {
  PEMB::VORNML document;
  document.parseFromFile(
      pemb_test::SourcePath("vornml/tests/fixtures/reader/every_element.xml"),
      PEMB::getEncodingIdFromName(PEMB::ICUEncodingConv::getDefaultInternalEncoding()));
  std::map<int, std::string> types;
  document.getTypesMap(types);
  EXPECT_FALSE(types.empty());
  std::string written;
  document.writeToString(written);
  EXPECT_NE(written.find("projectName=\"round &amp; trip\""), std::string::npos);
}

TEST(Installation, ConvertsHtmlAndPdfThroughTheInstalledConverter) {
  PEMB::DocDistiller distiller;
  distiller.setJVMPath(std::getenv("PEMB_JVM_LIBRARY"), (Prefix() + "/lib/converter").c_str(),
                       nullptr);
  ASSERT_EQ(distiller.filterFileInitialize(), 0);
  pemb_test::TempDir scratch;
  const std::string html = scratch.writeFile(
      "page.html", "<html><body><p>Installed converter reads caf&eacute; pages</p></body></html>");
  struct Case {
    std::string path;
    const char* expected;
  } cases[] = {
      {html, "Installed converter reads caf\xC3\xA9 pages"},
      {std::string(PEMB_TEST_FIXTURE_DIR) + "/sample.pdf", "Distilled from a PDF page"},
  };
  for (const Case& c : cases) {
    std::string text, error;
    int used = 0;
    EXPECT_EQ(distiller.filterFileToUTF8(c.path, text, error, -2, 0, used), 0)
        << c.path << ": " << error;
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.path << " gave: " << text;
  }
  distiller.filterFileUninitialize(0);
}

// The web-feed node runs <module>/../../../jre/bin/java -jar
// <module>/lib/ardel-vorn-ry-newspull-2.4.0.jar: both exist in the installed
// tree, the runtime runs, and the jar reads a request into a result block.
TEST(Installation, RunsTheFeedReader) {
  const std::string module = Prefix() + "/ext/bin/vorn.PEMBServer";
  const std::string java = module + "/../../../jre/bin/java";
  const std::string jar = module + "/lib/ardel-vorn-ry-newspull-2.4.0.jar";
  EXPECT_EQ(RealPath(java), RealPath(Prefix() + "/jre/bin/java"));
  EXPECT_EQ(::access(java.c_str(), X_OK), 0) << java;
  ASSERT_FALSE(RealPath(jar).empty()) << jar;
  EXPECT_EQ(RealPath(jar), RealPath(Prefix() + "/lib/converter/ardel-vorn-ry-newspull-2.4.0.jar"));
  pemb_test::TempDir dir;
  const std::string version = "'" + java + "' -version 2>'" + dir.file("version.txt") + "'";
  EXPECT_EQ(std::system(version.c_str()), 0);
  EXPECT_NE(dir.readFile("version.txt").find("version"), std::string::npos);

  const std::string feed = dir.writeFile(
      "feed.xml", "<rss><channel><item><title>Installed reader</title></item></channel></rss>");
  const std::string channel = "<param name=\"Url\"><val v=\"file://" + feed + "\"/></param>";
  dir.writeFile("request.xml",
                "<vornml><textService name=\"NEWSPULL\"><parameters name=\"Channel1\">" + channel +
                    "</parameters></textService></vornml>");
  const std::string run = "'" + java + "' -jar '" + jar + "' -rootDir '" + module + "' <'" +
                          dir.file("request.xml") + "' >'" + dir.file("out.txt") + "'";
  ASSERT_EQ(std::system(run.c_str()), 0);
  const std::string out = dir.readFile("out.txt");
  EXPECT_NE(out.find("BeginResultMessage"), std::string::npos) << out;
  EXPECT_NE(out.find("<title>Installed reader</title>"), std::string::npos) << out;
}

// The web-feed node's example from the installed tree: the installed
// morvext-run, node, reader jar and jre/bin/java fetch the example's feeds
// from a local server into the example's records. The installation's
// conf/ry_server.conf names no data directory, so the sessions go below
// ALLUSERSPROFILE; the kept session gives the same records once the server
// has stopped.
TEST(Installation, FetchesTheFeedExampleThroughTheInstalledNode) {
  ASSERT_FALSE(Prefix().empty());
  pemb_test::TempDir dir;
  const std::string example = pemb_test::SourcePath("examples/feeds");
  pemb_test::LocalHttpServer server;
  std::string urls;
  for (const std::string name : {"almanac.rdf", "harbour.rss", "observatory.atom"}) {
    server.serve("/" + name, pemb_test::ReadWholeFile(example + "/" + name), "application/xml");
    urls += server.url("/" + name) + "\n";
  }
  dir.writeFile("urls.txt", urls);
  dir.writeFile("parameters.txt", pemb_test::ReadWholeFile(example + "/parameters.txt"));
  pemb_test::ScopedEnv allUsers("ALLUSERSPROFILE");
  allUsers.set(dir.file("all"));
  const std::string data = dir.file("all") + "/Ardel/Vorn/Ambrel/18.5";
  dir.writeFile("all/Ardel/Vorn/Ambrel/18.5/.keep", "");
  const std::string golden = pemb_test::ReadWholeFile(example + "/records.csv");

  ASSERT_NO_FATAL_FAILURE(
      RunInstalledNode(dir, "libNewsPull.so", 0, dir.file("parameters.txt"), ""));
  EXPECT_EQ(dir.readFile("output.csv"), golden) << dir.readFile("errors.txt");
  EXPECT_EQ(server.requests().size(), 3u);
  PEMB::SetSessionRootPath(data);
  std::vector<PEMB::IDSession*> sessions = PEMB::GetAllSessions("Ambrel");
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]->GetDescription(), "example");
  EXPECT_EQ(sessions[0]->GetTempStoragePath().rfind(data + "/Session/", 0), 0u)
      << sessions[0]->GetTempStoragePath();
  PEMB::FreeSessionTable(sessions);

  server.stop();
  ASSERT_NO_FATAL_FAILURE(
      RunInstalledNode(dir, "libNewsPull.so", 0, dir.file("parameters.txt"), ""));
  EXPECT_EQ(dir.readFile("output.csv"), golden) << dir.readFile("errors.txt");
  EXPECT_EQ(server.requests().size(), 3u);
}

}  // namespace

// The file-viewer node through the stand-in host: the library loaded as the
// host loads it and driven through its entry points in the host's order,
// and its peer made directly over the host's tables where a test looks at
// what configure found or at an operation no entry point calls.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nodes/DocPeek/DocPeekPeer.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace {

using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using PEMB::CDocPeekPeer;
using wyframework::Cell;

const int kFileViewer = 5;

const char kHeadingBefore[] =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
    "<html><head><meta http-equiv=content-type content=\"text/html; charset=UTF-8\"><title>";
const char kHeadingBetween[] =
    "</title></head><body bgcolor=\"#ffffff\"><table border=0><tr><td><b>"
    "<font face=Arial size=4>";
const char kHeadingAfter[] = "</font></b></td></tr></table><p><font face=Arial size=2>";
const char kPageEnd[] = "\n</font></p></body></html>";

// The page's heading with `title` as it must stand in the page.
std::string Heading(const std::string& title) {
  return kHeadingBefore + title + kHeadingBetween + title + kHeadingAfter;
}

Cell Value(const std::string& text) { return Cell{false, text}; }
Cell Null() { return Cell{true, ""}; }

// Runs the test inside `directory` (the page takes relative values against
// the working directory) and goes back where it was.
class InDirectory {
 public:
  explicit InDirectory(const std::string& directory) {
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    previous_ = here;
    EXPECT_EQ(::chdir(directory.c_str()), 0) << directory;
  }
  ~InDirectory() { EXPECT_EQ(::chdir(previous_.c_str()), 0) << previous_; }

 private:
  std::string previous_;
};

// A host set up for the file viewer: records of id and path, the document
// field "path", the title "Documents", an empty file space.
class DocPeekTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.writeFile("space/.keep", "");
    dir_.writeFile("work/.keep", "");
    Prepare(host_);
  }

  void Prepare(morvext::StandInHost& host) const {
    host.fileSpaceDir = dir_.file("space");
    host.libraryPath = "/opt/pemb/ext/bin/vorn.PEMBServer/bin/libDocPeek.so";
    host.inputFields = {{"id", "integer"}, {"path", "string"}};
    host.parametersText = morvext::ParametersXml({{"doc_field", "path"}, {"title", "Documents"}});
  }

  // One record per value, numbered from 1.
  static void SetPaths(morvext::StandInHost& host, const std::vector<Cell>& paths) {
    host.records.clear();
    for (const Cell& path : paths) {
      host.records.push_back({Value(std::to_string(host.records.size() + 1)), path});
    }
  }

  std::string Page() const { return dir_.readFile("space/htmloutput"); }

  // The working directory the tests run in (physical, as the node reads
  // it); the expected pages use it verbatim, so it must need no encoding.
  std::string WorkDirectory() const {
    char real[4096];
    EXPECT_NE(::realpath(dir_.file("work").c_str(), real), nullptr);
    const std::string path = real;
    EXPECT_EQ(path.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                     "0123456789-._~/"),
              std::string::npos)
        << path;
    return path;
  }

  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
};

// ---------------------------------------------------------------- entry points

class DocPeekLibraryTest : public DocPeekTest {
 protected:
  void SetUp() override {
    DocPeekTest::SetUp();
    // A private copy, so that each test starts with the library's stored
    // host table fresh.
    ASSERT_NO_FATAL_FAILURE(
        pemb_test::LoadNodeCopy(dir_, DOCPEEK_NODE, "lib/libDocPeek.so", library_));
    m_ = library_->entryPoints();
    EXPECT_NE(m_.getRequiredInputFields, nullptr);
    // The interaction entry points are the model node's alone.
    EXPECT_EQ(m_.beginInteraction, nullptr);
    EXPECT_EQ(m_.endInteraction, nullptr);
    EXPECT_EQ(m_.request, nullptr);
    EXPECT_EQ(m_.getRequestReply, nullptr);
  }

  // Initialised over `host`, a file-viewer peer made; its configure's result.
  int Configure(morvext::StandInHost& host, void*& peer, int& detail) {
    EXPECT_EQ(m_.initialise(host.host()), MORVEXT_OK);
    peer = nullptr;
    detail = 0;
    EXPECT_EQ(m_.createPeer(host.node(), kFileViewer, nullptr, &peer, &detail), MORVEXT_OK);
    return m_.configure(peer, &detail);
  }

  // The host's run of a configured peer: the offers, the start (whose
  // result is returned), the record loop, the end.
  int Run(morvext::StandInHost& host, void* peer, int& detail) {
    char buffer[8192];
    unsigned long needed = 0;
    EXPECT_EQ(m_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
              MORVEXT_NOT_SUPPORTED);
    EXPECT_EQ(m_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
              MORVEXT_OK);
    const int result = m_.beginExecution(peer, host.iterator(), host.progress(), &detail);
    if (result == MORVEXT_OK) {
      int loopDetail = 0;
      EXPECT_EQ(m_.nextRecord(peer, &loopDetail), MORVEXT_NOT_SUPPORTED);
    }
    int endDetail = 0;
    EXPECT_EQ(m_.endExecution(peer, &endDetail), MORVEXT_OK);
    return result;
  }

  // Destroys the peer, cleans up, and checks that the node gave back every
  // host document and iterator it took.
  void Finish(morvext::StandInHost& host, void* peer, const std::string& name = "") {
    int detail = 0;
    if (peer != nullptr) {
      EXPECT_EQ(m_.destroyPeer(peer, &detail), MORVEXT_OK) << name;
    }
    EXPECT_EQ(m_.cleanup(), MORVEXT_OK) << name;
    EXPECT_EQ(host.documentsMade(), host.documentsReleased()) << name;
    EXPECT_EQ(host.iteratorsOpened(), host.iteratorsClosed()) << name;
  }

  // The whole host road over `paths`: the page, or "" when a step failed.
  std::string PageOf(morvext::StandInHost& host, const std::vector<Cell>& paths,
                     const std::string& name) {
    SetPaths(host, paths);
    void* peer = nullptr;
    int detail = 0;
    EXPECT_EQ(Configure(host, peer, detail), MORVEXT_OK) << name;
    const int result = Run(host, peer, detail);
    EXPECT_EQ(result, MORVEXT_OK) << name;
    Finish(host, peer, name);
    return result == MORVEXT_OK ? Page() : "";
  }

  std::unique_ptr<morvext::NodeLibrary> library_;
  morvext::NodeEntryPoints m_;
};

TEST_F(DocPeekLibraryTest, ModuleInformationNamesTheFileViewer) {
  ASSERT_NO_FATAL_FAILURE(pemb_test::ExpectInitialisation(m_, host_.host()));
  pemb_test::ExpectModuleInformation(m_, host_.host(), "DocPeek");
  Finish(host_, nullptr);
}

TEST_F(DocPeekLibraryTest, TakesPeerKindFiveOnly) {
  ASSERT_EQ(m_.initialise(host_.host()), MORVEXT_OK);
  const struct Case {
    int kind;
    int created;
  } cases[] = {{5, MORVEXT_OK},
               {0, MORVEXT_BAD_PEER_KIND},
               {3, MORVEXT_BAD_PEER_KIND},
               {4, MORVEXT_BAD_PEER_KIND},
               {6, MORVEXT_BAD_PEER_KIND},
               {-5, MORVEXT_BAD_PEER_KIND}};
  for (const Case& c : cases) {
    void* peer = &host_;
    int detail = 7;
    ASSERT_EQ(m_.createPeer(host_.node(), c.kind, nullptr, &peer, &detail), c.created) << c.kind;
    EXPECT_EQ(detail, 7) << c.kind;
    if (c.created != MORVEXT_OK) {
      EXPECT_EQ(peer, nullptr) << c.kind;
      continue;
    }
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(m_.destroyPeer(peer, &detail), MORVEXT_OK) << c.kind;
  }
  // No peer without the node's table; its construction fails with 1.
  void* peer = &host_;
  int detail = 7;
  EXPECT_EQ(m_.createPeer(nullptr, kFileViewer, nullptr, &peer, &detail), MORVEXT_FAILED);
  EXPECT_EQ(peer, nullptr);
  EXPECT_EQ(detail, 0);
  Finish(host_, nullptr);
}

// The node hands out no records, whether or not it ran; a null peer
// answers 2 on every peer entry point.
TEST_F(DocPeekLibraryTest, OffersNoRecordsAndRefusesANullPeer) {
  SetPaths(host_, {Value("/a.pdf")});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(m_.initialise(host_.host()), MORVEXT_OK);
  ASSERT_EQ(m_.createPeer(host_.node(), kFileViewer, nullptr, &peer, &detail), MORVEXT_OK);
  char buffer[256];
  unsigned long needed = 99;
  void* value = &detail;
  unsigned long size = 99;
  for (const char* stage : {"before configure", "configured", "after a run"}) {
    if (std::string(stage) == "configured") {
      ASSERT_EQ(m_.configure(peer, &detail), MORVEXT_OK);
    } else if (std::string(stage) == "after a run") {
      ASSERT_EQ(Run(host_, peer, detail), MORVEXT_OK);
    }
    std::strcpy(buffer, "untouched");
    EXPECT_EQ(m_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
              MORVEXT_NOT_SUPPORTED)
        << stage;
    EXPECT_EQ(m_.nextRecord(peer, &detail), MORVEXT_NOT_SUPPORTED) << stage;
    EXPECT_EQ(m_.getRecordValue(peer, 0, &value, &size, &detail), MORVEXT_NOT_SUPPORTED) << stage;
    EXPECT_EQ(m_.getRequiredInputFields(peer, buffer, sizeof buffer, &needed, &detail), MORVEXT_OK)
        << stage;
    EXPECT_STREQ(buffer, "untouched") << stage;
    EXPECT_EQ(needed, 99u) << stage;
    EXPECT_EQ(value, &detail) << stage;
    EXPECT_EQ(size, 99u) << stage;
  }
  EXPECT_EQ(host_.recordsRead, 1);

  for (const auto& [name, result] :
       pemb_test::CallWithNullPeer(m_, host_.iterator(), host_.progress())) {
    EXPECT_EQ(result, MORVEXT_BAD_ARGUMENT) << name;
  }
  Finish(host_, peer);
}

// The execution requirements are an empty "ExecutionRequirements", offered
// once configure succeeded.
TEST_F(DocPeekLibraryTest, OffersExecutionRequirementsOnlyAfterConfigure) {
  ASSERT_EQ(m_.initialise(host_.host()), MORVEXT_OK);
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(m_.createPeer(host_.node(), kFileViewer, nullptr, &peer, &detail), MORVEXT_OK);
  char buffer[8192];
  unsigned long needed = 0;
  EXPECT_EQ(m_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  // Nor does a run start: there is no field to read.
  EXPECT_EQ(m_.beginExecution(peer, host_.iterator(), host_.progress(), &detail),
            MORVEXT_NOT_READY);
  EXPECT_EQ(m_.endExecution(peer, &detail), MORVEXT_OK);
  ASSERT_EQ(m_.configure(peer, &detail), MORVEXT_OK);
  const std::string text = pemb_test::FetchText([&](char* b, unsigned long s, unsigned long* n) {
    return m_.getExecutionRequirements(peer, b, s, n, &detail);
  });
  EXPECT_NE(text.find("<ExecutionRequirements/>"), std::string::npos) << text;
  Finish(host_, peer);
}

// Three records, a.pdf, a null value and an absolute b.pdf: two links,
// numbered 1 and 2, the relative one taken against the working directory.
// The file's earlier, longer content is gone.
TEST_F(DocPeekLibraryTest, WritesTheGoldenPage) {
  const std::string work = WorkDirectory();
  InDirectory in(work);
  dir_.writeFile("space/htmloutput", std::string(4000, 'x'));
  SetPaths(host_, {Value("a.pdf"), Null(), Value("/srv/docs/b.pdf")});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  ASSERT_EQ(Run(host_, peer, detail), MORVEXT_OK);
  EXPECT_EQ(Page(),
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\n"
            "<html><head><meta http-equiv=content-type content=\"text/html; charset=UTF-8\">"
            "<title>Documents</title></head><body bgcolor=\"#ffffff\"><table border=0><tr><td>"
            "<b><font face=Arial size=4>Documents</font></b></td></tr></table><p>"
            "<font face=Arial size=2>\n"
            "1 - <b><a href=\"file://" +
                work +
                "/a.pdf\">a.pdf</a></b><br>&nbsp;<br>\n"
                "2 - <b><a href=\"file:///srv/docs/b.pdf\">/srv/docs/b.pdf</a></b><br>&nbsp;<br>\n"
                "</font></p></body></html>");
  EXPECT_EQ(host_.recordsRead, 3);
  EXPECT_TRUE(host_.inputEnded);
  // The run reports nothing of its own.
  EXPECT_TRUE(host_.statusDetails.empty());
  Finish(host_, peer);
}

// Values as link text and target: the text HTML-escaped, the target
// percent-encoded, so that no value adds markup.
TEST_F(DocPeekLibraryTest, EscapesValuesInTextAndTarget) {
  const std::string work = WorkDirectory();
  InDirectory in(work);
  const struct Case {
    const char* name;
    std::string value;
    std::string target;  // after "file://"
    std::string text;
  } cases[] = {
      {"quotes and angle brackets", "/d/\"x\" <y>.pdf", "/d/%22x%22%20%3Cy%3E.pdf",
       "/d/&quot;x&quot; &lt;y&gt;.pdf"},
      {"ampersand, hash and percent", "/d/a&b#c%20d.pdf", "/d/a%26b%23c%2520d.pdf",
       "/d/a&amp;b#c%20d.pdf"},
      {"spaces and non-ASCII",
       "/d/Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5.pdf",
       "/d/Gr%C3%BC%C3%9Fe%20%E6%97%A5.pdf",
       "/d/Gr\xC3\xBC\xC3\x9F"
       "e \xE6\x97\xA5.pdf"},
      {"unreserved characters kept", "/A-Z_a.z~0/9", "/A-Z_a.z~0/9", "/A-Z_a.z~0/9"},
      {"script", "\"><script>alert('x')</script>",
       work + "/%22%3E%3Cscript%3Ealert%28%27x%27%29%3C/script%3E",
       "&quot;&gt;&lt;script&gt;alert('x')&lt;/script&gt;"},
      {"relative with folders", "docs/sub/a b.txt", work + "/docs/sub/a%20b.txt",
       "docs/sub/a b.txt"},
      {"drive letter is relative", "C:\\docs\\a.pdf", work + "/C%3A%5Cdocs%5Ca.pdf",
       "C:\\docs\\a.pdf"},
      {"empty value", "", work + "/", ""},
      // Leading slashes collapse: "file:////host" would name a network share.
      {"a share-style value", "//host/share/x", "/host/share/x", "//host/share/x"},
      {"many leading slashes", "////x", "/x", "////x"},
      {"slashes only", "///", "/", "///"},
      {"control characters and 8-bit bytes", "/d/tab\there\xFF", "/d/tab%09here%FF",
       "/d/tab\there\xFF"},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    const std::string page = PageOf(host, {Value(c.value)}, c.name);
    EXPECT_EQ(page, Heading("Documents") + "\n1 - <b><a href=\"file://" + c.target + "\">" +
                        c.text + "</a></b><br>&nbsp;<br>" + kPageEnd)
        << c.name;
  }
}

TEST_F(DocPeekLibraryTest, EscapesTheTitleInBothPlaces) {
  const struct Case {
    const char* name;
    std::vector<morvext::Parameter> parameters;
    std::string title;  // as it stands in the page
  } cases[] = {
      {"markup",
       {{"doc_field", "path"}, {"title", "R&D <\"notes\"> 100%"}},
       "R&amp;D &lt;&quot;notes&quot;&gt; 100%"},
      {"non-ASCII and apostrophe",
       {{"doc_field", "path"}, {"title", "Caf\xC3\xA9 l'\xC3\xA9t\xC3\xA9"}},
       "Caf\xC3\xA9 l'\xC3\xA9t\xC3\xA9"},
      {"empty title", {{"doc_field", "path"}, {"title", ""}}, ""},
      {"no title", {{"doc_field", "path"}}, ""},
      {"the later title counts",
       {{"title", "first"}, {"doc_field", "path"}, {"title", "second"}},
       "second"},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    host.parametersText = morvext::ParametersXml(c.parameters);
    const std::string page = PageOf(host, {Value("/a.pdf")}, c.name);
    EXPECT_EQ(page, Heading(c.title) +
                        "\n1 - <b><a href=\"file:///a.pdf\">/a.pdf</a></b><br>&nbsp;<br>" +
                        kPageEnd)
        << c.name;
  }
}

TEST_F(DocPeekLibraryTest, WithoutInputRecordsThePageHasNoList) {
  const struct Case {
    const char* name;
    std::vector<Cell> paths;
  } cases[] = {{"no records", {}}, {"only nulls", {Null(), Null()}}};
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    EXPECT_EQ(PageOf(host, c.paths, c.name), Heading("Documents") + kPageEnd) << c.name;
    EXPECT_EQ(host.recordsRead, static_cast<long>(c.paths.size())) << c.name;
  }
}

// A cancel from the host's second thread while the node reads record 2:
// record 1 is listed, record 2 is not, nothing more is read, and the page is
// still closed; the next run starts uncancelled.
TEST_F(DocPeekLibraryTest, ACancelEndsTheListButNotThePage) {
  SetPaths(host_, {Value("/1.pdf"), Value("/2.pdf"), Value("/3.pdf")});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  host_.cancelAtRecord(2, [&]() {
    int cancelDetail = 0;
    EXPECT_EQ(m_.cancelExecution(peer, &cancelDetail), MORVEXT_OK);
  });
  ASSERT_EQ(Run(host_, peer, detail), MORVEXT_OK);
  EXPECT_EQ(host_.recordsRead, 2);
  EXPECT_EQ(Page(), Heading("Documents") +
                        "\n1 - <b><a href=\"file:///1.pdf\">/1.pdf</a></b><br>&nbsp;<br>" +
                        kPageEnd);

  // A cancel before the run is cleared by its start. The host hands the
  // second run its input from the start.
  EXPECT_EQ(m_.cancelExecution(peer, &detail), MORVEXT_OK);
  ASSERT_EQ(host_.iterator()->rewind(host_.iterator()->handle, &detail), MORVEXT_OK);
  ASSERT_EQ(m_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(m_.endExecution(peer, &detail), MORVEXT_OK);
  EXPECT_EQ(host_.recordsRead, 5);
  EXPECT_NE(Page().find("\n3 - <b><a href=\"file:///3.pdf\">"), std::string::npos) << Page();
  Finish(host_, peer);
}

// What configure refuses, with its result and error detail.
TEST_F(DocPeekLibraryTest, ConfigureRefusesWhatItCannotUse) {
  auto model = [](const std::string& fields) {
    return "<DataModel><Fields>" + fields + "</Fields></DataModel>";
  };
  const struct Case {
    const char* name;
    std::function<void(morvext::StandInHost&)> setup;
    int result;
    int detail;
  } cases[] = {
      {"no doc_field",
       [](morvext::StandInHost& h) {
         h.parametersText = morvext::ParametersXml({{"title", "t"}});
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"empty doc_field",
       [](morvext::StandInHost& h) {
         h.parametersText = morvext::ParametersXml({{"doc_field", ""}});
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"doc_field in another case",
       [](morvext::StandInHost& h) {
         h.parametersText = morvext::ParametersXml({{"Doc_Field", "path"}});
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"a Parameter without value",
       [](morvext::StandInHost& h) {
         h.parametersText = "<Parameters><Parameter name=\"doc_field\"/></Parameters>";
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"field absent from the input",
       [](morvext::StandInHost& h) { h.inputFields[1].name = "file"; }, MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT},
      {"field of storage integer",
       [](morvext::StandInHost& h) { h.inputFields[1].storage = "integer"; }, MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT},
      {"field of storage unknown",
       [](morvext::StandInHost& h) { h.inputFields[1].storage = "unknown"; }, MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT},
      {"field without direction is passed over",
       [&](morvext::StandInHost& h) {
         h.inputDataModelText = model("<Field name=\"path\" storage=\"string\" type=\"auto\"/>");
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"no Fields", [](morvext::StandInHost& h) { h.inputDataModelText = "<DataModel/>"; },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"a later field of the same name not a string",
       [&](morvext::StandInHost& h) {
         h.inputDataModelText = model(
             "<Field name=\"path\" storage=\"string\" type=\"auto\" direction=\"in\"/>"
             "<Field name=\"path\" storage=\"real\" type=\"auto\" direction=\"in\"/>");
       },
       MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
      {"host information unreadable",
       [](morvext::StandInHost& h) { h.failFunction("getHostInformation", 7); }, MORVEXT_NOT_READY,
       0},
      {"host information not XML",
       [](morvext::StandInHost& h) { h.hostInformationText = "<HostInformation>"; },
       MORVEXT_XML_FAILED, 0},
      {"parameters refused", [](morvext::StandInHost& h) { h.failFunction("getParameters", 7); }, 7,
       0},
      {"parameters not XML", [](morvext::StandInHost& h) { h.parametersText = "<Parameters>"; },
       MORVEXT_XML_FAILED, 0},
      {"parameters too small twice",
       [](morvext::StandInHost& h) { h.answerTooSmall("getParameters", 2); },
       MORVEXT_BUFFER_TOO_SMALL, 0},
      {"input data model refused",
       [](morvext::StandInHost& h) { h.failFunction("getInputDataModel", 8); }, 8, 0},
      {"input data model not XML",
       [](morvext::StandInHost& h) { h.inputDataModelText = "<DataModel"; }, MORVEXT_XML_FAILED, 0},
      {"a host XML call failing",
       [](morvext::StandInHost& h) { h.failFunction("getAttribute", 9); }, MORVEXT_XML_FAILED, 0},
      // Not refusals: the second ask of the two-call protocol succeeds.
      {"parameters too small once",
       [](morvext::StandInHost& h) { h.answerTooSmall("getParameters", 1); }, MORVEXT_OK, 0},
      {"input data model too small once",
       [](morvext::StandInHost& h) { h.answerTooSmall("getInputDataModel", 1); }, MORVEXT_OK, 0},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    c.setup(host);
    void* peer = nullptr;
    int detail = 0;
    EXPECT_EQ(Configure(host, peer, detail), c.result) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    char buffer[8192];
    unsigned long needed = 0;
    EXPECT_EQ(m_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
              c.result == MORVEXT_OK ? MORVEXT_OK : MORVEXT_NOT_READY)
        << c.name;
    Finish(host, peer, c.name);
  }
}

// Where a run fails, with its result and error detail, and how much input
// it read by then.
TEST_F(DocPeekLibraryTest, RunFailuresReachTheHostAsResults) {
  const std::string space = dir_.file("space");
  const std::string fullDevice = dir_.file("full");
  dir_.writeFile("full/.keep", "");
  ASSERT_EQ(::symlink("/dev/full", (fullDevice + "/htmloutput").c_str()), 0);
  const std::string folderEntry = dir_.file("folder");
  ASSERT_EQ(::mkdir((folderEntry).c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((folderEntry + "/htmloutput").c_str(), 0755), 0);
  // Enough text that the full device refuses it before the end.
  std::vector<Cell> many;
  for (int i = 0; i < 2000; ++i) many.push_back(Value("/docs/" + std::string(100, 'd')));
  const struct Case {
    const char* name;
    std::function<void(morvext::StandInHost&)> fault;
    std::vector<Cell> paths;
    int result;
    int detail;
    long recordsRead;
  } cases[] = {
      {"file-space path refused",
       [](morvext::StandInHost& h) { h.failFunction("getFileSpacePath", 25); },
       {Value("/a.pdf")},
       25,
       0,
       0},
      {"file-space path too small twice",
       [](morvext::StandInHost& h) { h.answerTooSmall("getFileSpacePath", 2); },
       {Value("/a.pdf")},
       MORVEXT_BUFFER_TOO_SMALL,
       0,
       0},
      {"output folder missing",
       [space](morvext::StandInHost& h) { h.fileSpaceDir = space + "/missing"; },
       {Value("/a.pdf"), Value("/b.pdf")},
       MORVEXT_OUTPUT_UNAVAILABLE,
       0,
       0},
      {"output is a folder",
       [folderEntry](morvext::StandInHost& h) { h.fileSpaceDir = folderEntry; },
       {Value("/a.pdf")},
       MORVEXT_OUTPUT_UNAVAILABLE,
       0,
       0},
      {"a short page on the full device",
       [fullDevice](morvext::StandInHost& h) { h.fileSpaceDir = fullDevice; },
       {Value("/a.pdf"), Value("/b.pdf")},
       MORVEXT_OUTPUT_UNAVAILABLE,
       0,
       2},
      {"a long page on the full device",
       [fullDevice](morvext::StandInHost& h) { h.fileSpaceDir = fullDevice; }, many,
       MORVEXT_OUTPUT_UNAVAILABLE, 0, -1},
      // The record helper's failures: the page stays incomplete.
      {"a field read failing",
       [](morvext::StandInHost& h) { h.failFunction("getRecordValue", 7); },
       {Value("/a.pdf")},
       MORVEXT_FAILED,
       0,
       1},
      {"no input iterator",
       [](morvext::StandInHost& h) { h.hasInput = false; },
       {Value("/a.pdf")},
       MORVEXT_FAILED,
       0,
       0},
      // Not failures.
      {"file-space path too small once",
       [](morvext::StandInHost& h) { h.answerTooSmall("getFileSpacePath", 1); },
       {Value("/a.pdf")},
       MORVEXT_OK,
       0,
       1},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    SetPaths(host, c.paths);
    c.fault(host);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(host, peer, detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(Run(host, peer, detail), c.result) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    if (c.recordsRead >= 0) {
      EXPECT_EQ(host.recordsRead, c.recordsRead) << c.name;
    } else {
      // Nothing more is read once the page cannot take it.
      EXPECT_GT(host.recordsRead, 0) << c.name;
      EXPECT_LT(host.recordsRead, static_cast<long>(c.paths.size())) << c.name;
    }
    Finish(host, peer, c.name);
  }
}

// A relative value needs the working directory; once it is gone the page
// cannot be written, while absolute values need none.
TEST_F(DocPeekLibraryTest, ARelativeValueNeedsTheWorkingDirectory) {
  const std::string gone = dir_.file("work/gone");
  ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
  InDirectory in(gone);
  ASSERT_EQ(::rmdir(gone.c_str()), 0);
  char probe[4096];
  ASSERT_EQ(::getcwd(probe, sizeof probe), nullptr);
  const struct Case {
    const char* name;
    std::vector<Cell> paths;
    int result;
  } cases[] = {{"absolute values only", {Value("/a.pdf"), Value("/b.pdf")}, MORVEXT_OK},
               {"a relative value", {Value("/a.pdf"), Value("b.pdf")}, MORVEXT_OUTPUT_UNAVAILABLE}};
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    SetPaths(host, c.paths);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(host, peer, detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(Run(host, peer, detail), c.result) << c.name;
    Finish(host, peer, c.name);
  }
}

TEST_F(DocPeekLibraryTest, ErrorDetailCarriesTheCodeItIsGiven) {
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  pemb_test::ExpectErrorDetails(m_, peer, host_.host(), {17, 2, 0});
  Finish(host_, peer);
}

// ---------------------------------------------------------------- the peer

// Which input field configure settles on, and that only a success replaces
// what is in force.
TEST_F(DocPeekTest, ConfigureFindsTheDocumentField) {
  auto field = [](const char* name, const char* storage, bool direction = true) {
    return std::string("<Field name=\"") + name + "\" storage=\"" + storage + "\" type=\"auto\"" +
           (direction ? " direction=\"in\"" : "") + "/>";
  };
  const struct Case {
    const char* name;
    std::string fields;
    int index;
  } cases[] = {
      {"second field", field("id", "integer") + field("path", "string"), 1},
      {"a passed-over field still takes its number",
       field("path", "string", false) + field("id", "integer") + field("path", "string"), 2},
      {"a later field of the same name wins",
       field("path", "string") + field("id", "integer") + field("path", "string"), 2},
      {"other fields of any storage", field("x", "unknown") + field("path", "string"), 1},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    host.inputDataModelText = "<DataModel><Fields>" + c.fields + "</Fields></DataModel>";
    CDocPeekPeer peer(host.node(), host.host(), kFileViewer);
    int detail = 0;
    ASSERT_EQ(peer.configure(&detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(peer.getDocFieldIndex(), c.index) << c.name;
    EXPECT_EQ(peer.getDocFieldName(), "path") << c.name;
    EXPECT_EQ(peer.getSettings().getTitle(), "Documents") << c.name;
  }

  CDocPeekPeer peer(host_.node(), host_.host(), kFileViewer);
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  // A refused configure keeps the settings in force.
  host_.parametersText = morvext::ParametersXml({{"doc_field", "id"}, {"title", "Other"}});
  EXPECT_EQ(peer.configure(&detail), MORVEXT_FAILED);
  EXPECT_EQ(detail, MORVEXT_BAD_ARGUMENT);
  EXPECT_EQ(peer.getDocFieldName(), "path");
  EXPECT_EQ(peer.getDocFieldIndex(), 1);
  EXPECT_EQ(peer.getSettings().getTitle(), "Documents");
  EXPECT_TRUE(peer.getExecutionRequirements().isValid());
  // A successful one replaces them all; a title it does not give is empty.
  host_.inputFields = {{"file", "string"}, {"id", "integer"}};
  host_.parametersText = morvext::ParametersXml({{"doc_field", "file"}});
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  EXPECT_EQ(peer.getDocFieldName(), "file");
  EXPECT_EQ(peer.getDocFieldIndex(), 0);
  EXPECT_EQ(peer.getSettings().getTitle(), "");
}

// The version status no entry point sends: an information "Diagnostic"
// without code, naming the version, with an empty "Parameter"; sent to the
// run's listener, and to none before a run.
TEST_F(DocPeekTest, SendsItsVersionToTheRunsListener) {
  SetPaths(host_, {});
  CDocPeekPeer peer(host_.node(), host_.host(), kFileViewer);
  peer.sendVersionInfo();
  EXPECT_TRUE(host_.statusDetails.empty());
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  ASSERT_EQ(peer.beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  ASSERT_TRUE(host_.statusDetails.empty());
  peer.sendVersionInfo();
  ASSERT_EQ(host_.statusDetails.size(), 1u);
  {
    const XMLDocument status = pemb_test::Parse(host_.host(), host_.statusDetails[0]);
    EXPECT_EQ(status.getName(), "StatusDetail");
    const XMLElement diagnostic = status.getElement("Diagnostic");
    EXPECT_EQ(diagnostic.getAttribute("severity"), "information");
    EXPECT_FALSE(diagnostic.hasAttribute("code"));
    EXPECT_FALSE(diagnostic.hasAttribute("subCode"));
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Message")), "DocPeek Version: 1.0.0.0");
    const XMLElement parameter = diagnostic.getElement("Parameter");
    EXPECT_TRUE(parameter.isValid());
    EXPECT_EQ(pemb_test::TextOf(parameter), "");
  }
  EXPECT_EQ(peer.endExecution(&detail), MORVEXT_OK);
  EXPECT_EQ(peer.getDataHelper(), nullptr);
}

// The run's state as the accessors show it: the record helper made by the
// start and replaced or taken over, the cancel flag set and cleared.
TEST_F(DocPeekTest, AccessorsShowTheRunsState) {
  SetPaths(host_, {Value("/a.pdf")});
  CDocPeekPeer peer(host_.node(), host_.host(), kFileViewer);
  int detail = 0;
  EXPECT_FALSE(peer.getExecutionRequirements().isValid());
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  EXPECT_EQ(peer.getExecutionRequirements().getName(), "ExecutionRequirements");
  peer.cancel();
  EXPECT_TRUE(peer.wasCancelled());
  ASSERT_EQ(peer.beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_FALSE(peer.wasCancelled());
  EXPECT_EQ(peer.getOutputPath(), dir_.file("space/htmloutput"));
  MorvextCppHelper::DataHelper* first = peer.getDataHelper();
  ASSERT_NE(first, nullptr);
  // A second start replaces the first run's helper (the sanitizer build
  // sees a leak or a double delete).
  ASSERT_EQ(peer.beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  peer.setDataHelper(new MorvextCppHelper::DataHelper(host_.iterator(), true));
  EXPECT_EQ(peer.cancelExecution(&detail), MORVEXT_OK);
  EXPECT_TRUE(peer.wasCancelled());
  // The peer is destroyed with a helper that no endExecution took.
}

}  // namespace

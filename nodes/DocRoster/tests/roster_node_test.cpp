// The file-list node through the stand-in host, paths only (no Java VM):
// the library loaded as the host loads it and driven through its entry
// points, and its peer and callback made directly where a test looks at
// what a run chose.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/CMessage.h"
#include "nodes/DocRoster/DocRosterCallback.h"
#include "nodes/DocRoster/DocRosterNodePeer.h"
#include "nodes/DocRoster/tests/roster_test_support.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "testsupport/DescriptorLimit.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/ZefoFixture.h"

namespace {

using docroster_test::Drained;
using docroster_test::Record;
using docroster_test::SortedPaths;
using docroster_test::Status;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using pemb_test::FetchText;

// A host set up for the file-list node over a small tree:
//   docs/ a.txt b.pdf c.doc sub/d.txt sub/e.pdf
class RosterTest : public docroster_test::RosterNodeTest {
 protected:
  // Each test gets a fresh tree: two text files, two PDFs and one word-processing document, split
  // between docs and docs/sub. The expected lists and call counts below are built on that tree.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Load(DOCROSTER_NODE, true));
    for (const char* name : {"a.txt", "b.pdf", "c.doc", "sub/d.txt", "sub/e.pdf"}) {
      dir_.writeFile(std::string("docs/") + name, name);
    }
  }

  // The absolute path the node reports for a document, so expected lists can be compared directly
  // with the paths a run returns.
  std::string Doc(const std::string& name) const { return dir_.file("docs/" + name); }
  std::vector<std::string> Docs(const std::vector<std::string>& names) const {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(Doc(name));
    return paths;
  }

  // The names of the data model's fields, "name:storage:type" each.
  std::vector<std::string> DataModelFields(void* peer) {
    int detail = 0;
    // getDataModel writes into a caller's buffer; FetchText is handed the call as a lambda and
    // returns the whole text, which Parse turns into a document whose root must be DataModel.
    const XMLDocument model =
        pemb_test::Parse(host_.host(), FetchText([&](char* b, unsigned long s, unsigned long* n) {
                           return node_.getDataModel(peer, 0, b, s, n, &detail);
                         }));
    EXPECT_EQ(model.getName(), "DataModel");
    std::vector<std::string> fields;
    // Fields are read in document order, so the cases below also check that the path field comes
    // before the text field.
    for (auto it = model.getElement("Fields").getElements("Field"); it.hasMore();) {
      const XMLElement field = it.next();
      fields.push_back(field.getAttribute("name") + ":" + field.getAttribute("storage") + ":" +
                       field.getAttribute("type"));
    }
    return fields;
  }

  std::vector<Status> StatusesOfCode(const std::string& code) {
    std::vector<Status> found;
    for (const std::string& text : host_.statusDetails) {
      const Status status = ReadStatus(text);
      if (status.code == code) found.push_back(status);
    }
    return found;
  }
};

// ---------------------------------------------------------------- conventions

TEST_F(RosterTest, ModuleInformationNamesTheFileListNode) {
  // The module information is asked only after initialisation, and cleanup must still answer
  // MORVEXT_OK afterwards.
  ASSERT_NO_FATAL_FAILURE(pemb_test::ExpectInitialisation(node_, host_.host()));
  pemb_test::ExpectModuleInformation(node_, host_.host(), "DocRosterNode");
  EXPECT_EQ(node_.cleanup(), MORVEXT_OK);
}

TEST_F(RosterTest, TakesPeerKindZeroOnlyAndNeedsBothHostTables) {
  // Before morvext_initialise the library has no host table: no peer.
  int stale = 0;
  // The peer pointer starts at a local so the test can see that a failed createPeer writes null
  // over it instead of leaving it alone; detail starts at 7 for the same reason, so its reset to 0
  // shows.
  void* peer = &stale;
  int detail = 7;
  EXPECT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_FAILED);
  EXPECT_EQ(peer, nullptr);
  EXPECT_EQ(detail, 0);
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  detail = 7;
  // Even once initialised, a null node handle fails the call, again with detail 0.
  EXPECT_EQ(node_.createPeer(nullptr, 0, nullptr, &peer, &detail), MORVEXT_FAILED);
  EXPECT_EQ(detail, 0);
  // Every kind but 0 answers MORVEXT_BAD_PEER_KIND and nulls the peer; the peer is pointed back at
  // the local before each try, so each kind is checked on its own.
  for (int kind : {3, 4, 5, -1, 1}) {
    peer = &stale;
    EXPECT_EQ(node_.createPeer(host_.node(), kind, nullptr, &peer, &detail), MORVEXT_BAD_PEER_KIND)
        << kind;
    EXPECT_EQ(peer, nullptr) << kind;
  }
  ASSERT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
  char buffer[256];
  unsigned long needed = 0;
  // No execution requirements, before configure or after; no data model yet.
  EXPECT_EQ(node_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_SUPPORTED);
  // Without a configure there is no data model yet, hence MORVEXT_NOT_READY.
  EXPECT_EQ(node_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  // CallWithNullPeer calls entry points with a null peer and yields each one's name with its
  // result; every one must refuse with MORVEXT_BAD_ARGUMENT.
  for (const auto& [name, result] :
       pemb_test::CallWithNullPeer(node_, host_.iterator(), host_.progress())) {
    EXPECT_EQ(result, MORVEXT_BAD_ARGUMENT) << name;
  }
  // The error detail document of the code the host passes in.
  pemb_test::ExpectErrorDetails(node_, peer, host_.host(), {2});
  Finish(peer);
}

// ---------------------------------------------------------------- configure

TEST_F(RosterTest, ConfigureChecksTheSettingsAndBuildsTheDataModel) {
  const std::string docs = dir_.file("docs");
  // On failure, detail is the node's own code: the cases show 6 for an empty or absent path, and 7
  // when no group is chosen and no_extension is "false". fields lists the data model in order, as
  // name:storage:type.
  struct Case {
    const char* name;
    // Text mode comes only from outpuAsPathnameOnly being exactly "false", so "FALSE" stays paths
    // only. Groups likewise need exactly "true", and with no_extension left unset a configure with
    // no group still succeeds.
    std::vector<morvext::Parameter> parameters;
    int result;
    int detail;
    std::vector<std::string> fields;
  } cases[] = {
      {"paths only, no group: accepted", {{"path", docs}}, 0, 0, {"Path:string:set"}},
      {"paths only when \"true\"",
       {{"path", docs}, {"outpuAsPathnameOnly", "true"}},
       0,
       0,
       {"Path:string:set"}},
      {"paths only unless exactly \"false\"",
       {{"path", docs}, {"outpuAsPathnameOnly", "FALSE"}},
       0,
       0,
       {"Path:string:set"}},
      {"text mode",
       {{"path", docs}, {"outpuAsPathnameOnly", "false"}},
       0,
       0,
       {"Path:string:set", "Text:string:set"}},
      {"named fields",
       {{"path", docs},
        {"outpuAsPathnameOnly", "false"},
        {"path_field", "file"},
        {"text_field", "body"}},
       0,
       0,
       {"file:string:set", "body:string:set"}},
      {"empty field names",
       {{"path", docs}, {"path_field", ""}, {"text_field", ""}},
       0,
       0,
       {"Path:string:set"}},
      {"a repeated name keeps its last value",
       {{"path", ""}, {"path", docs}},
       0,
       0,
       {"Path:string:set"}},
      {"an empty path", {{"path", ""}}, MORVEXT_FAILED, 6, {}},
      {"no path", {{"pdf_file", "true"}}, MORVEXT_FAILED, 6, {}},
      {"no group and no files without extension",
       {{"path", docs}, {"no_extension", "false"}},
       MORVEXT_FAILED,
       7,
       {}},
      {"only exactly \"true\" selects a group",
       {{"path", docs}, {"no_extension", "false"}, {"pdf_file", "TRUE"}},
       MORVEXT_FAILED,
       7,
       {}},
      {"a group and no files without extension",
       {{"path", docs}, {"no_extension", "false"}, {"pdf_file", "true"}},
       0,
       0,
       {"Path:string:set"}},
      {"an unknown parameter is kept and ignored",
       {{"path", docs}, {"colour", "blue"}},
       0,
       0,
       {"Path:string:set"}},
  };
  // The library is initialised once; each case then gets a fresh peer over new parameters, so no
  // case sees another's settings.
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  for (const Case& c : cases) {
    SetParameters(c.parameters);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
    EXPECT_EQ(node_.configure(peer, &detail), c.result) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    // A failed configure builds no model: getDataModel stays MORVEXT_NOT_READY, as before any
    // configure.
    if (c.result == MORVEXT_OK) {
      EXPECT_EQ(DataModelFields(peer), c.fields) << c.name;
    } else {
      char buffer[256];
      unsigned long needed = 0;
      EXPECT_EQ(node_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
                MORVEXT_NOT_READY)
          << c.name;
    }
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
  }
  // Over all cases, successful or not, every document and iterator the node took from the host has
  // been handed back.
  EXPECT_EQ(host_.documentsMade(), host_.documentsReleased());
  EXPECT_EQ(host_.iteratorsOpened(), host_.iteratorsClosed());
}

TEST_F(RosterTest, ConfigureAnswersForTheHostsFailures) {
  struct Case {
    const char* name;
    std::function<void(morvext::StandInHost&)> fault;
    int result;
    // How often getParameters was asked. Two reads with MORVEXT_OK show one retry after a
    // too-small answer; a second too-small answer is returned as MORVEXT_BUFFER_TOO_SMALL instead
    // of being tried a third time. A refusal passes the host's own code, 18, through.
    long parameterReads;
  } cases[] = {
      {"parameters refused", [](morvext::StandInHost& h) { h.failFunction("getParameters", 18); },
       18, 1},
      {"parameters too small once",
       [](morvext::StandInHost& h) { h.answerTooSmall("getParameters", 1); }, MORVEXT_OK, 2},
      {"parameters too small twice",
       [](morvext::StandInHost& h) { h.answerTooSmall("getParameters", 2); },
       MORVEXT_BUFFER_TOO_SMALL, 2},
      {"parameters that do not parse",
       [](morvext::StandInHost& h) { h.parametersText = "<Parameters><Parameter"; },
       MORVEXT_XML_FAILED, 1},
      {"a parameter without a value",
       [](morvext::StandInHost& h) {
         h.parametersText =
             "<Parameters><Parameter name=\"path\"/>"
             "</Parameters>";
       },
       MORVEXT_XML_FAILED, 1},
      {"no host information",
       [](morvext::StandInHost& h) { h.failFunction("getHostInformation", 18); }, MORVEXT_NOT_READY,
       1},
      {"a host XML call fails", [](morvext::StandInHost& h) { h.failFunction("getAttribute", 1); },
       MORVEXT_XML_FAILED, 1},
  };
  for (const Case& c : cases) {
    // A fresh host per case keeps one case's injected fault from reaching the next; the library is
    // initialised again with that host before the peer is made.
    morvext::StandInHost host;
    host.hasInput = false;
    host.parametersText = morvext::ParametersXml({{"path", dir_.file("docs")}});
    c.fault(host);
    ASSERT_EQ(node_.initialise(host.host()), MORVEXT_OK);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(node_.createPeer(host.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
    EXPECT_EQ(node_.configure(peer, &detail), c.result) << c.name;
    long reads = 0;
    // Each journal entry is one host call; the bool comparison adds 1 for every getParameters
    // read.
    for (const morvext::Call& call : host.journal()) reads += call.function == "getParameters";
    EXPECT_EQ(reads, c.parameterReads) << c.name;
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
    // Even a configure that fails part way releases every XML document it had the host make.
    EXPECT_EQ(host.documentsMade(), host.documentsReleased()) << c.name;
  }
}

// ---------------------------------------------------------------- runs

TEST_F(RosterTest, ListsPathsWithoutAJavaEnvironment) {
  SetParameters({{"path", dir_.file("docs")},
                 {"text_file", "true"},
                 {"pdf_file", "true"},
                 {"recurse", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  char buffer[256];
  unsigned long needed = 0;
  // Paths only needs no execution requirements, even once configured.
  EXPECT_EQ(node_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_SUPPORTED);
  detail = 0;
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  const Drained drained = Drain(peer, 1);
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  // Recursion takes in docs/sub, and c.doc stays out because word processing was not chosen.
  // Sorting makes the check independent of the walk's order.
  EXPECT_EQ(SortedPaths(drained.records), Docs({"a.txt", "b.pdf", "sub/d.txt", "sub/e.pdf"}));
  // Every path went past the host first; a second 9 changes nothing.
  EXPECT_EQ(Calls("checkFilePath"), 4);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  // The record holds one field: asking for a second is an error, not a crash.
  void* value = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(node_.getRecordValue(peer, 1, &value, &size, &detail), MORVEXT_FAILED);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  // Paths only never asks the host for a Java environment, so none is released either.
  EXPECT_EQ(Calls("getJavaEnvironment"), 0);
  EXPECT_EQ(Calls("releaseJavaEnvironment"), 0);
  // No run, no record.
  EXPECT_EQ(node_.getRecordValue(peer, 0, &value, &size, &detail), MORVEXT_NOT_READY);
  Finish(peer);
}

TEST_F(RosterTest, NoGroupListsNothingUnlessFilesWithoutExtensionAreAsked) {
  // README has no extension, so it is listed only when no_extension is "true". With no group and
  // no_extension absent, configure succeeds, yet the run lists nothing.
  dir_.writeFile("docs/README", "readme");
  struct Case {
    const char* name;
    std::vector<morvext::Parameter> more;
    std::vector<std::string> expected;
  } cases[] = {
      {"nothing selected", {}, {}},
      {"files without extension", {{"no_extension", "true"}}, {"README"}},
      {"word processing only", {{"word_processing", "true"}}, {"c.doc"}},
  };
  for (const Case& c : cases) {
    std::vector<morvext::Parameter> parameters = {{"path", dir_.file("docs")}};
    parameters.insert(parameters.end(), c.more.begin(), c.more.end());
    SetParameters(parameters);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(peer, detail), MORVEXT_OK) << c.name;
    const Drained drained = Run(peer, 1);
    EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS) << c.name;
    EXPECT_EQ(SortedPaths(drained.records), Docs(c.expected)) << c.name;
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
  }
}

TEST_F(RosterTest, AnUnusableStartPathFailsTheRun) {
  // Configure accepts each of these paths: the start path is checked only when the run begins, and
  // beginExecution then fails with the detail given per case.
  ASSERT_EQ(::symlink("loop", dir_.file("loop").c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    int detail;
  } cases[] = {
      {"missing", dir_.file("missing"), 2},
      {"a file", Doc("a.txt"), 5},
      // Not missing, but its status cannot be read.
      {"a link to itself", dir_.file("loop"), 2},
  };
  for (const Case& c : cases) {
    SetParameters({{"path", c.path}, {"text_file", "true"}});
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(peer, detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_FAILED)
        << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    // After a failed begin the peer still answers as an ended run: no records, and both
    // endExecution and destroyPeer succeed.
    EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS) << c.name;
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
  }
}

TEST_F(RosterTest, ReportsTheFileCountAtEveryTwoHundredthFile) {
  // 401 files give reports at the 200th and the 400th record, and none for the 401st, which is
  // short of the next multiple.
  for (int i = 0; i < 401; ++i) dir_.writeFile("many/f" + std::to_string(i) + ".txt", "x");
  SetParameters({{"path", dir_.file("many")}, {"text_file", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  // The first 199 records are taken, and no status has reached the host yet.
  EXPECT_EQ(Drain(peer, 1, 199).records.size(), 199u);
  EXPECT_TRUE(host_.statusDetails.empty());
  // The 200th record is set before its report goes out.
  EXPECT_EQ(Drain(peer, 1, 1).records.size(), 1u);
  EXPECT_EQ(host_.statusDetails.size(), 1u);
  // The remaining 201 records include the 400th, which brings the second report, and the 401st,
  // after which the run ends.
  const Drained rest = Drain(peer, 1);
  EXPECT_EQ(rest.records.size(), 201u);
  EXPECT_EQ(rest.result, MORVEXT_NO_MORE_RECORDS);
  ASSERT_EQ(host_.statusDetails.size(), 2u);
  const std::string counts[] = {"200", "400"};
  for (size_t i = 0; i < 2; ++i) {
    const Status status = ReadStatus(host_.statusDetails[i]);
    EXPECT_EQ(status.code, "10");
    EXPECT_EQ(status.subCode, "<none>");
    EXPECT_EQ(status.severity, "information");
    EXPECT_EQ(status.message, "");
    EXPECT_EQ(status.parameter, counts[i]);
  }
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

TEST_F(RosterTest, ARefusedPathEndsTheRunAfterAnErrorMessage) {
  SetParameters({{"path", dir_.file("docs")},
                 {"text_file", "true"},
                 {"pdf_file", "true"},
                 {"word_processing", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  // The walk's order, then the same walk with its second path refused.
  const std::vector<Record> walk = Run(peer, 1).records;
  ASSERT_EQ(walk.size(), 3u);
  // With the second path of the same walk refused, the run delivers only the first record, then
  // ends with MORVEXT_PATH_REFUSED.
  host_.refusedPaths = {walk[1][0]};
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  const Drained drained = Drain(peer, 1);
  EXPECT_EQ(drained.records, std::vector<Record>({walk[0]}));
  EXPECT_EQ(drained.result, MORVEXT_PATH_REFUSED);
  EXPECT_EQ(drained.detail, 0);  // as the host wrote it
  // The refusal is reported once, as an error status with code 9 and subCode 5, naming the refused
  // path as its message.
  ASSERT_EQ(host_.statusDetails.size(), 1u);
  const Status status = ReadStatus(host_.statusDetails[0]);
  EXPECT_EQ(status.code, "9");
  EXPECT_EQ(status.subCode, "5");
  EXPECT_EQ(status.severity, "error");
  EXPECT_EQ(status.message, walk[1][0]);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

// Paths only, nothing is read: a link is listed and checked under its own
// path, whatever the host says of its target.
TEST_F(RosterTest, PathsOnlyListsALinkUnderItsOwnPath) {
  // s.txt sits outside docs and the host refuses its real path; the links to it and to its
  // directory are the only way in.
  dir_.writeFile("secret/s.txt", "secret");
  ASSERT_EQ(::symlink("../secret/s.txt", Doc("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("../secret", Doc("shortcut").c_str()), 0);
  host_.refusedPaths = {dir_.file("secret/s.txt")};
  SetParameters({{"path", dir_.file("docs")}, {"text_file", "true"}, {"recurse", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  const Drained drained = Run(peer, 1);
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  // The file behind the directory link is listed under shortcut/, and the link to the file under
  // its own name. Neither target path is asked about, so the refusal never applies.
  EXPECT_EQ(SortedPaths(drained.records),
            Docs({"a.txt", "link.txt", "shortcut/s.txt", "sub/d.txt"}));
  EXPECT_EQ(Calls("checkFilePath"), 4);
  Finish(peer);
}

// A directory the walk cannot open is reported, not dropped in silence.
TEST_F(RosterTest, ADirectoryTheWalkCannotOpenIsReported) {
  SetParameters({{"path", dir_.file("docs")}, {"text_file", "true"}, {"recurse", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  {
    // The limit covers only beginExecution, yet the run then has no records and one warning. So
    // the walk is done within beginExecution, and its failure to open docs becomes a status
    // carrying the path and the system's text for EMFILE.
    pemb_test::DescriptorLimit limit(0);
    ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  }
  const Drained drained = Drain(peer, 1);
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  EXPECT_TRUE(drained.records.empty());
  ASSERT_EQ(host_.statusDetails.size(), 1u);
  // The unopened directory is a warning with code 0 and subCode 4; the run still ends normally,
  // with no records.
  const Status status = ReadStatus(host_.statusDetails[0]);
  EXPECT_EQ(status.code, "0");
  EXPECT_EQ(status.subCode, "4");
  EXPECT_EQ(status.severity, "warning");
  EXPECT_EQ(status.message, dir_.file("docs") + ": " + std::strerror(EMFILE));
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

TEST_F(RosterTest, TheHostsPathCheckGrowsItsBufferOnce) {
  SetParameters({{"path", dir_.file("docs")}, {"pdf_file", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  // The next path check is answered as too small once, after the run has begun.
  host_.answerTooSmall("checkFilePath", 1);
  EXPECT_EQ(Drain(peer, 1).records, std::vector<Record>({{Doc("b.pdf")}}));
  std::vector<unsigned long> sizes;
  for (const morvext::Call& call : host_.journal()) {
    if (call.function == "checkFilePath") sizes.push_back(call.size);
  }
  // Two calls for the one PDF: the first with a 256-byte buffer, then a second that lets b.pdf
  // through.
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_EQ(sizes[0], 256u);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

// A cancel from another thread between records stops the run; the next run
// lists its own walk from the start, not what the cancelled one left.
TEST_F(RosterTest, ACancelBetweenRecordsEndsTheRunAndTheNextRunStartsAfresh) {
  SetParameters({{"path", dir_.file("docs")},
                 {"text_file", "true"},
                 {"pdf_file", "true"},
                 {"word_processing", "true"},
                 {"recurse", "true"}});
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
  // Two of the five records are taken before the cancel.
  const std::vector<Record> first = Drain(peer, 1, 2).records;
  ASSERT_EQ(first.size(), 2u);
  // The cancel comes from another thread, but it is joined before the next call, so it lands
  // between records.
  std::thread canceller([&]() {
    int cancelDetail = 0;
    EXPECT_EQ(node_.cancelExecution(peer, &cancelDetail), MORVEXT_OK);
  });
  canceller.join();
  // Once cancelled, nextRecord and getRecordValue both answer MORVEXT_CANCELLED, and endExecution
  // still succeeds.
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  void* value = nullptr;
  unsigned long size = 0;
  EXPECT_EQ(node_.getRecordValue(peer, 0, &value, &size, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  const std::vector<std::string> all = Docs({"a.txt", "b.pdf", "c.doc", "sub/d.txt", "sub/e.pdf"});
  // Both later runs list all five paths once each, none missing or doubled from the cancelled
  // walk.
  for (const char* run : {"after the cancel", "after a whole run"}) {
    const Drained drained = Run(peer, 1);
    EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS) << run;
    EXPECT_EQ(drained.records.size(), 5u) << run;
    EXPECT_EQ(SortedPaths(drained.records), all) << run;
  }
  Finish(peer);
}

// Configure selects the groups anew from the parameters in force: a group
// set to anything but "true" goes; one not named again keeps its value.
TEST_F(RosterTest, ALaterConfigureCanDropAGroup) {
  void* peer = nullptr;
  int detail = 0;
  // Text and PDF start selected; later steps change the host's parameters and configure the same
  // peer again.
  SetParameters({{"path", dir_.file("docs")}, {"text_file", "true"}, {"pdf_file", "true"}});
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  // Step 2 names only path, yet pdf_file keeps its "true" from before. Step 3's "false" drops PDF
  // while text_file stays. Step 4's "no" drops text as well, leaving only c.doc.
  struct Step {
    const char* name;
    std::vector<morvext::Parameter> parameters;
    std::vector<std::string> expected;
  } steps[] = {
      {"both groups", {}, {"a.txt", "b.pdf"}},
      {"pdf_file not named again", {{"path", dir_.file("docs")}}, {"a.txt", "b.pdf"}},
      {"pdf_file \"false\"", {{"pdf_file", "false"}}, {"a.txt"}},
      {"text_file \"no\", word processing",
       {{"text_file", "no"}, {"word_processing", "true"}},
       {"c.doc"}},
  };
  for (const Step& step : steps) {
    // A step without parameters runs on the configuration as it stands.
    if (!step.parameters.empty()) {
      SetParameters(step.parameters);
      ASSERT_EQ(node_.configure(peer, &detail), MORVEXT_OK) << step.name;
    }
    EXPECT_EQ(SortedPaths(Run(peer, 1).records), Docs(step.expected)) << step.name;
  }
  Finish(peer);
}

TEST_F(RosterTest, AJavaEnvironmentTheHostRefusesFailsATextRun) {
  SetParameters(
      {{"path", dir_.file("docs")}, {"text_file", "true"}, {"outpuAsPathnameOnly", "false"}});
  // getJavaEnvironment is refused with code 18; a text run needs it, so beginExecution returns
  // that same code.
  host_.failFunction("getJavaEnvironment", 18);
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(peer, detail), MORVEXT_OK);
  // detail starts at 77 to show that it is overwritten with the host's 0.
  detail = 77;
  EXPECT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), 18);
  EXPECT_EQ(detail, 0);  // as the host wrote it
  // The failed begin leaves the peer as an ended run.
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  // Nothing was handed out, so nothing goes back.
  EXPECT_EQ(Calls("releaseJavaEnvironment"), 0);
  Finish(peer);
}

// ---------------------------------------------------------------- the peer

class RosterPeerTest : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override {
    dir_.writeFile("docs/a.txt", "a");
    host_.hasInput = false;
    // The library path the host reports; configure derives the module directory from it.
    host_.libraryPath = "/opt/pemb/ext/bin/vorn.PEMBServer/bin/libDocRoster.so";
  }

  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
};

TEST_F(RosterPeerTest, TheModuleDirectoryIsTwoLevelsAboveTheLibrary) {
  // The peer is made directly over the host's node and host tables, without going through the
  // library's entry points.
  DocRosterNodePeer peer(host_.node(), host_.host());
  host_.parametersText = morvext::ParametersXml({{"path", dir_.file("docs")}});
  int detail = 0;
  // Empty until configure reads the library path from the host. Dropping libDocRoster.so and then
  // bin leaves /opt/pemb/ext/bin/vorn.PEMBServer.
  EXPECT_TRUE(peer.getModuleDirectory().empty());
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  EXPECT_EQ(peer.getModuleDirectory(), "/opt/pemb/ext/bin/vorn.PEMBServer");
  EXPECT_EQ(peer.getNode(), host_.node());
  // getParameters hands back the parameter map: a set name gives its value, an absent one the
  // empty text.
  EXPECT_EQ(peer.getParameters()["path"], dir_.file("docs"));
  EXPECT_EQ(peer.getParameters()["absent"], "");
}

// The encoding ids the converter is given: the automatic values detect
// (-2) and set the fallback; a name sets its id and leaves the fallback as
// it was, which starts at the internal encoding (238).
TEST_F(RosterPeerTest, EncodingsChooseTheConvertersIdsAndFallbacks) {
  struct Case {
    // Matching is exact in case: Auto-European is neither automatic nor a known name and leaves
    // the id at 0. With windows-1250 or ISO-8859-2 as the internal encoding, auto-european gives
    // fallback 154 instead of 238.
    const char* name;
    const char* internal;  // the installation's default encoding
    const char* encoding;  // the parameter; null: absent
    int encodingId;
    int fallbackId;
  } cases[] = {
      {"no encoding", "windows-1252", nullptr, 0, 238},
      {"european, windows-1252", "windows-1252", "auto-european", -2, 238},
      {"european, windows-1250", "Windows-1250", "auto-european", -2, 154},
      {"european, iso-8859-2", "ISO-8859-2", "auto-european", -2, 154},
      {"japanese", "windows-1252", "auto-japanese", -2, 213},
      {"a name", "windows-1252", "shift_jis", 213, 238},
      {"automatic in another case", "windows-1252", "Auto-European", 0, 238},
  };
  for (const Case& c : cases) {
    // The internal encoding is set before each peer is made.
    zefo_.setDefaultEncoding(c.internal);
    DocRosterNodePeer peer(host_.node(), host_.host());
    std::vector<morvext::Parameter> parameters = {{"path", dir_.file("docs")}};
    if (c.encoding != nullptr) parameters.push_back({"encoding", c.encoding});
    host_.parametersText = morvext::ParametersXml(parameters);
    int detail = 0;
    ASSERT_EQ(peer.configure(&detail), MORVEXT_OK) << c.name;
    // Configure alone sets -2 and 238 whatever the parameter says; the case's ids appear only once
    // beginExecution runs.
    EXPECT_EQ(peer.getEncodingId(), -2) << c.name;
    EXPECT_EQ(peer.getFallbackEncodingId(), 238) << c.name;
    ASSERT_EQ(peer.beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(peer.getEncodingId(), c.encodingId) << c.name;
    EXPECT_EQ(peer.getFallbackEncodingId(), c.fallbackId) << c.name;
    EXPECT_EQ(peer.endExecution(&detail), MORVEXT_OK) << c.name;
  }
  // A later name keeps the fallback an automatic value set.
  zefo_.setDefaultEncoding("windows-1252");
  DocRosterNodePeer peer(host_.node(), host_.host());
  int detail = 0;
  // One peer throughout: the auto-japanese run sets the fallback to 213, and the utf-8 run that
  // follows sets the id to 229 and keeps that fallback.
  for (const char* encoding : {"auto-japanese", "utf-8"}) {
    host_.parametersText =
        morvext::ParametersXml({{"path", dir_.file("docs")}, {"encoding", encoding}});
    ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
    ASSERT_EQ(peer.beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
    EXPECT_EQ(peer.endExecution(&detail), MORVEXT_OK);
  }
  EXPECT_EQ(peer.getEncodingId(), 229);
  EXPECT_EQ(peer.getFallbackEncodingId(), 213);
}

TEST_F(RosterPeerTest, TheCallbackReportsTheNodesMessages) {
  std::unique_ptr<MorvextCppHelper::HostHelper> helper(
      MorvextCppHelper::HostHelper::create(host_.host()));
  PEMB::DocRosterCallback callback;
  // A new callback has no cancel request, covers every language and has the detail switch off.
  EXPECT_FALSE(callback.isCancelRequested());
  EXPECT_EQ(callback.language, PEMB::LANG_ALL);
  EXPECT_FALSE(callback.sendDetails);
  // Without a listener or a host helper, nothing is reported.
  callback.reportMessage(PEMB::CMessage(1, PEMB::CMessage::MSG_ERROR, "lost", "windows-1252"));
  callback.setHostHelper(helper.get());
  // A host helper alone is not enough: without a listener the message is still dropped.
  callback.reportMessage(PEMB::CMessage(1, PEMB::CMessage::MSG_ERROR, "lost", "windows-1252"));
  EXPECT_TRUE(host_.statusDetails.empty());
  callback.setListener(host_.progress());

  // Each message level becomes a severity. Detail-level messages go out only with the detail
  // switch on, and a level outside the known ones gives no severity attribute and an empty message
  // text.
  struct Case {
    const char* name;
    PEMB::CMessage message;
    bool detail;  // the detail switch
    bool reported;
    const char* severity;
    const char* text;
    const char* parameter;
  } cases[] = {
      {"progress", PEMB::CMessage(7, "Step", 40, "windows-1252"), false, true, "information",
       "Step {0}%", "40"},
      {"information",
       PEMB::CMessage(0, PEMB::CMessage::MSG_INFORMATION, "x.pdf: bad", "windows-1252"), false,
       true, "information", "x.pdf: bad", ""},
      {"warning", PEMB::CMessage(3, PEMB::CMessage::MSG_WARNING, "careful", "windows-1252"), false,
       true, "warning", "careful", ""},
      {"error", PEMB::CMessage(9, PEMB::CMessage::MSG_ERROR, "/refused", "windows-1252"), false,
       true, "error", "/refused", ""},
      {"detail, switch off", PEMB::CMessage(5, PEMB::CMessage::MSG_DETAIL, "d", "windows-1252"),
       false, false, "", "", ""},
      {"detail, switch on", PEMB::CMessage(5, PEMB::CMessage::MSG_DETAIL, "d", "windows-1252"),
       true, true, "information", "d", ""},
      {"an engine step id is kept",
       PEMB::CMessage(2215, PEMB::CMessage::MSG_INFORMATION, "step", "windows-1252"), false, true,
       "information", "step", ""},
      {"another level",
       PEMB::CMessage(4, static_cast<PEMB::CMessage::EMsgLevel>(2), "odd", "windows-1252"), false,
       true, "<none>", "", ""},
  };
  for (const Case& c : cases) {
    // The status list is cleared per case, so one status means this message was reported and none
    // means it was dropped.
    host_.statusDetails.clear();
    callback.setReportDetail(c.detail);
    callback.reportMessage(c.message);
    ASSERT_EQ(host_.statusDetails.size(), c.reported ? 1u : 0u) << c.name;
    if (!c.reported) continue;
    const XMLDocument document = pemb_test::Parse(host_.host(), host_.statusDetails[0]);
    const XMLElement diagnostic = document.getElement("Diagnostic");
    // code is the message id as given, even an engine step id as large as 2215, and subCode is the
    // level as an integer.
    EXPECT_EQ(diagnostic.getAttribute("code"), std::to_string(c.message.getMessageID())) << c.name;
    EXPECT_EQ(diagnostic.getAttribute("subCode"),
              std::to_string(static_cast<int>(c.message.getMessageLevel())))
        << c.name;
    EXPECT_EQ(diagnostic.hasAttribute("severity") ? diagnostic.getAttribute("severity") : "<none>",
              c.severity)
        << c.name;
    // A progress message keeps its placeholder in the text and carries the percentage as the
    // parameter.
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Message")), c.text) << c.name;
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Parameter")), c.parameter) << c.name;
  }
}

}  // namespace

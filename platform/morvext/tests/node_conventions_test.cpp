// The conventions every node library keeps, checked in-process on our test
// node driven through the stand-in host: the two-call protocol, peer kinds,
// null peers, results before configure, the error and status details, the
// exported symbols, parameters that reach the node byte for byte, and the
// run of each peer kind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::FetchText;
using pemb_test::Parse;

const char* const kEntryPoints[] = {
    "morvext_initialise",           "morvext_cleanup",
    "morvext_getModuleInformation", "morvext_create_peer",
    "morvext_destroy_peer",         "morvext_peer_configure",
    "morvext_peer_getDataModel",    "morvext_peer_getExecutionRequirements",
    "morvext_peer_beginExecution",  "morvext_peer_endExecution",
    "morvext_peer_cancelExecution", "morvext_peer_nextRecord",
    "morvext_peer_getRecordValue",  "morvext_peer_getErrorDetail",
};

class NodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // ASSERT_NO_FATAL_FAILURE ends SetUp when loading the copy fails, so node_ is never filled
    // from a library that did not load.
    ASSERT_NO_FATAL_FAILURE(pemb_test::LoadNodeCopy(dir_, MORVEXT_TEST_NODE, "node.so", library_));
    node_ = library_->entryPoints();
    // DataModelAndRequirementsOnlyAfterConfigure calls getRequiredInputFields through node_
    // without a check, so a missing symbol is caught here first.
    ASSERT_NE(node_.getRequiredInputFields, nullptr);
    // The pass-through node writes its echo file into this folder. Writing space/.keep creates the
    // folder. The "file space entry cannot be opened" case appends /missing to reach a folder that
    // does not exist.
    host_.fileSpaceDir = dir_.file("space");
    dir_.writeFile("space/.keep", "");
    // The three input fields, in order. Each record below gives one value per field, in the same
    // order.
    host_.inputFields = {{"id", "integer"}, {"text", "string"}, {"score", "real"}};
    // Each value is {is null, text}. The second record has a null text, and the third has an empty
    // but non-null text and a null score. The pass-through expectations make Echo null only for
    // the null text.
    host_.records = {{{false, "1"}, {false, "hello"}, {false, "0.5"}},
                     {{false, "2"}, {true, ""}, {false, "-2.25"}},
                     {{false, "3"}, {false, ""}, {true, ""}}};
  }

  void SetParameters(const std::vector<morvext::Parameter>& parameters) {
    // The node reads this text at configure. The "parameters not XML" case breaks it to make
    // configure fail.
    host_.parametersText = morvext::ParametersXml(parameters);
  }

  // Initialised, a peer of `kind` made and configured.
  void* Configured(int kind) {
    // EXPECT rather than ASSERT lets a failed step still return the peer, so the calling test
    // carries on and reports its own failures too.
    EXPECT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
    void* peer = nullptr;
    int detail = 0;
    EXPECT_EQ(node_.createPeer(host_.node(), kind, nullptr, &peer, &detail), MORVEXT_OK);
    EXPECT_EQ(node_.configure(peer, &detail), MORVEXT_OK);
    return peer;
  }

  void Finish(void* peer) { pemb_test::Finish(node_, host_, peer); }

  // The fields of the current output record as text: numbers of `storage`
  // "i" (long long) and "r" (double), "-" for null.
  std::vector<std::string> Row(void* peer, const std::string& storages) {
    std::vector<std::string> row;
    for (size_t i = 0; i < storages.size(); ++i) {
      void* value = nullptr;
      // The starting size is 99 rather than 0, so a node that leaves the size untouched for a null
      // value fails the size == 0 check.
      unsigned long size = 99;
      int detail = 0;
      // The field index doubles as the streamed label, so a failure names the column it happened
      // in.
      EXPECT_EQ(node_.getRecordValue(peer, i, &value, &size, &detail), MORVEXT_OK) << i;
      if (value == nullptr) {
        EXPECT_EQ(size, 0u) << i;
        row.push_back("-");
      } else if (storages[i] == 'i') {
        // Integer and real values both come back as 8 bytes.
        EXPECT_EQ(size, 8u) << i;
        row.push_back(std::to_string(*static_cast<long long*>(value)));
      } else if (storages[i] == 'r') {
        EXPECT_EQ(size, 8u) << i;
        char text[32];
        // %g prints 0.5 as "0.5", 1.0 as "1" and 2.5 as "2.5", which is the form the expected rows
        // use.
        std::snprintf(text, sizeof text, "%g", *static_cast<double*>(value));
        row.push_back(text);
      } else {
        // A string's size counts its bytes without the terminator, and the text must end with NUL
        // exactly there. For example, "hello" has size 5 and strlen 5.
        EXPECT_EQ(std::strlen(static_cast<char*>(value)), size) << i;
        row.push_back(std::string(static_cast<char*>(value), size));
      }
    }
    return row;
  }

  // Members are destroyed in reverse order, so node_ and library_ go before host_, and the
  // temporary folder is removed last.
  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
  std::unique_ptr<morvext::NodeLibrary> library_;
  // These entry points point into the loaded library, so they can be called only while library_
  // holds it.
  morvext::NodeEntryPoints node_;
};

TEST_F(NodeTest, ModuleInformationNeedsExactlyItsLengthPlusOne) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  const std::string text =
      pemb_test::ExpectModuleInformation(node_, host_.host(), "MorvextTestNode");

  // Asked again, a buffer of the text's length plus one takes it whole.
  int detail = 0;
  unsigned long needed = 0;
  // The buffer is filled with '#' so that any byte the node leaves unwritten, or any missing
  // terminator, shows in the comparison. For text of 10 bytes, the buffer has 11.
  std::string buffer(text.size() + 1, '#');
  EXPECT_EQ(node_.getModuleInformation(&buffer[0], buffer.size(), &needed, &detail), MORVEXT_OK);
  EXPECT_EQ(buffer, text + '\0');
  EXPECT_EQ(node_.cleanup(), MORVEXT_OK);
  // After cleanup, every XML document the node made through the host has been released again.
  EXPECT_EQ(host_.documentsMade(), host_.documentsReleased());
}

TEST_F(NodeTest, WithoutAHostThereIsNoModuleInformationNorPeer) {
  // A null host is refused, and the node keeps no host helper. The next two calls then fail for
  // that reason, not because of their arguments.
  EXPECT_EQ(node_.initialise(nullptr), MORVEXT_BAD_ARGUMENT);
  char buffer[4096];
  unsigned long needed = 0;
  int detail = 0;
  EXPECT_EQ(node_.getModuleInformation(buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NO_HOST_HELPER);
  // peer and detail start out non-null and non-zero. This proves that createPeer clears both on
  // failure, even for kind 3, which is accepted with a host.
  void* peer = &detail;
  detail = 7;
  EXPECT_EQ(node_.createPeer(host_.node(), 3, nullptr, &peer, &detail), MORVEXT_FAILED);
  EXPECT_EQ(peer, nullptr);
  EXPECT_EQ(detail, 0);
}

TEST_F(NodeTest, AcceptsPeerKindsZeroAndThreeOnly) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  const struct Case {
    int kind;
    int result;
  } cases[] = {{0, MORVEXT_OK}, {3, MORVEXT_OK}, {1, 4}, {4, 4}, {5, 4}, {-1, 4}};
  for (const Case& c : cases) {
    // peer starts as a non-null address, so the rejected cases show that createPeer resets it to
    // null.
    void* peer = &host_;
    int detail = 0;
    EXPECT_EQ(node_.createPeer(host_.node(), c.kind, nullptr, &peer, &detail), c.result) << c.kind;
    if (c.result == MORVEXT_OK) {
      EXPECT_NE(peer, nullptr) << c.kind;
      EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.kind;
    } else {
      EXPECT_EQ(peer, nullptr) << c.kind;
    }
  }
}

TEST_F(NodeTest, NullPeerAnswersTwoOnEveryPeerEntryPoint) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  for (const auto& [name, result] :
       pemb_test::CallWithNullPeer(node_, host_.iterator(), host_.progress())) {
    EXPECT_EQ(result, MORVEXT_BAD_ARGUMENT) << name;
  }
}

TEST_F(NodeTest, DataModelAndRequirementsOnlyAfterConfigure) {
  SetParameters({{"suffix", "!"}});
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  void* peer = nullptr;
  int detail = 0;
  // Kind 3 is the pass-through node. Before configure, the data model, the requirements and
  // beginExecution all answer NOT_READY.
  ASSERT_EQ(node_.createPeer(host_.node(), 3, nullptr, &peer, &detail), MORVEXT_OK);
  char buffer[8192];
  unsigned long needed = 0;
  EXPECT_EQ(node_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  EXPECT_EQ(node_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  EXPECT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail),
            MORVEXT_NOT_READY);
  ASSERT_EQ(node_.configure(peer, &detail), MORVEXT_OK);

  // The input fields, then Echo, with the count raised.
  {
    const MorvextCppHelper::XMLDocument model =
        Parse(host_.host(), FetchText([&](char* b, unsigned long s, unsigned long* n) {
                return node_.getDataModel(peer, 0, b, s, n, &detail);
              }));
    const MorvextCppHelper::XMLElement fields = model.getElement("Fields");
    // A count of 4 is the three input fields plus the Echo field the node adds.
    EXPECT_EQ(fields.getAttribute("count"), "4");
    std::string names;
    for (MorvextCppHelper::XMLElementIterator it = fields.getElements("Field"); it.hasMore();) {
      const MorvextCppHelper::XMLElement field = it.next();
      names += field.getAttribute("name") + ":" + field.getAttribute("storage") + " ";
    }
    // The trailing space comes from the format in the loop above, which appends one after each
    // field.
    EXPECT_EQ(names, "id:integer text:string score:real Echo:string ");
    EXPECT_EQ(Parse(host_.host(), FetchText([&](char* b, unsigned long s, unsigned long* n) {
                      return node_.getExecutionRequirements(peer, b, s, n, &detail);
                    }))
                  .getName(),
              "ExecutionRequirements");
  }
  // After configure, the required-input-fields entry point also answers OK. Its text is not
  // checked.
  EXPECT_EQ(node_.getRequiredInputFields(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_OK);
  Finish(peer);
}

TEST_F(NodeTest, ErrorDetailCarriesTheCodeItIsGiven) {
  void* peer = Configured(0);
  // The codes cover a positive, a zero and a negative value.
  pemb_test::ExpectErrorDetails(node_, peer, host_.host(), {17, 0, -3});
  Finish(peer);
}

TEST_F(NodeTest, SourceNodeEmitsTypedRecordsAndReportsItsProgress) {
  SetParameters({{"count", "5"}});
  // Kind 0 is the source node. It reads no input and makes `count` records itself.
  host_.hasInput = false;
  host_.libraryPath = "/opt/nodes/lib/node.so";
  void* peer = Configured(0);
  int detail = 0;
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  std::vector<std::vector<std::string>> rows;
  int result;
  while ((result = node_.nextRecord(peer, &detail)) == MORVEXT_OK) rows.push_back(Row(peer, "irs"));
  EXPECT_EQ(result, MORVEXT_NO_MORE_RECORDS);
  // The real is id times 0.5, and only even ids carry a label. For example, record 2 gives "2",
  // "1", "label 2", and record 3 gives a null string.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "0.5", "-"},
                                                         {"2", "1", "label 2"},
                                                         {"3", "1.5", "-"},
                                                         {"4", "2", "label 4"},
                                                         {"5", "2.5", "-"}}));
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  // The library's path, then one progress status per record: the third
  // status is record 2 of 5, 40 %.
  ASSERT_EQ(host_.statusDetails.size(), 6u);
  {
    const MorvextCppHelper::XMLDocument first = Parse(host_.host(), host_.statusDetails[0]);
    const MorvextCppHelper::XMLElement library = first.getElement("Diagnostic");
    EXPECT_EQ(pemb_test::TextOf(library.getElement("Message")), "Library /opt/nodes/lib/node.so");
    EXPECT_EQ(library.getAttribute("severity"), "information");
    const MorvextCppHelper::XMLDocument status = Parse(host_.host(), host_.statusDetails[2]);
    EXPECT_EQ(status.getName(), "StatusDetail");
    const MorvextCppHelper::XMLElement diagnostic = status.getElement("Diagnostic");
    // The message keeps the placeholder {0}, and the percentage travels separately as the
    // Parameter element.
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Message")), "Record 2 {0}%");
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Parameter")), "40");
    EXPECT_EQ(diagnostic.getAttribute("subCode"), "0");
    EXPECT_EQ(diagnostic.getAttribute("severity"), "information");
  }
  Finish(peer);
}

TEST_F(NodeTest, ParametersReachThePassThroughNodeByteForByte) {
  // The note mixes a line feed, CRLF, a tab, XML markup characters, double quotes, a two-byte
  // UTF-8 sequence and a trailing CR. Each must survive the XML round trip unchanged.
  const std::string note = "line 1\nline 2\r\n\ttabbed & <marked> \"quoted\" \xC3\xA9\r";
  SetParameters({{"note", note}, {"suffix", "\t!\n"}});
  void* peer = Configured(3);
  int detail = 0;
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  // At beginExecution, the pass-through node writes the note, unchanged, to the entry "echo" of
  // its file space.
  EXPECT_EQ(pemb_test::ReadWholeFile(dir_.file("space/echo")), note);
  std::vector<std::vector<std::string>> rows;
  int result;
  while ((result = node_.nextRecord(peer, &detail)) == MORVEXT_OK)
    rows.push_back(Row(peer, "isrs"));
  EXPECT_EQ(result, MORVEXT_NO_MORE_RECORDS);
  // The input passes through; Echo is null where the text is.
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"1", "hello", "0.5", "hello\t!\n"},
                                                         {"2", "-", "-2.25", "-"},
                                                         {"3", "", "-", "\t!\n"}}));
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  EXPECT_EQ(host_.statusDetails.size(), 4u);
  Finish(peer);
}

TEST_F(NodeTest, ACancelFromAnotherThreadEndsTheRun) {
  void* peer = Configured(3);
  int detail = 0;
  // The host runs this callback when record 2 is reached, so the node is cancelled in the middle
  // of the run.
  host_.cancelAtRecord(2, [&]() {
    int cancelDetail = 0;
    EXPECT_EQ(node_.cancelExecution(peer, &cancelDetail), MORVEXT_OK);
  });
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_OK);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  void* value = nullptr;
  unsigned long size = 0;
  // Once cancelled, the peer answers CANCELLED to record reads and to further nextRecord calls.
  // endExecution still succeeds.
  EXPECT_EQ(node_.getRecordValue(peer, 0, &value, &size, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  // A new run starts uncancelled.
  host_.records.resize(1);
  // The same peer can start again after endExecution, and the new run's nextRecord no longer
  // answers CANCELLED.
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(peer);
}

// Where each failure surfaces, with the host's own result passed on.
TEST_F(NodeTest, FailuresReachTheHostAsResults) {
  // For each case, `fault` breaks a fresh host before initialise. `step` names the call where
  // `result` is expected, and `detail` is the detail expected with it.
  const struct Case {
    const char* name;
    int kind;
    std::vector<morvext::Parameter> parameters;
    std::function<void(morvext::StandInHost&)> fault;
    const char* step;  // "configure", "begin" or "next"
    int result;
    int detail;
  } cases[] = {
      {"parameters unreadable",
       3,
       {},
       [](morvext::StandInHost& h) { h.failFunction("getParameters", 7); },
       "configure",
       7,
       0},
      {"parameters not XML",
       3,
       {},
       [](morvext::StandInHost& h) { h.parametersText = "<Parameters>"; },
       "configure",
       MORVEXT_XML_FAILED,
       0},
      {"count not a number", 0, {{"count", "5x"}}, nullptr, "configure", MORVEXT_FAILED, 2},
      {"no text field",
       3,
       {},
       [](morvext::StandInHost& h) { h.inputFields[1].name = "body"; },
       "configure",
       MORVEXT_FAILED,
       2},
      {"file space refused",
       3,
       {{"note", "x"}},
       [](morvext::StandInHost& h) { h.failFunction("getFileSpacePath", 7); },
       "begin",
       7,
       0},
      {"file space entry cannot be opened",
       3,
       {{"note", "x"}},
       [](morvext::StandInHost& h) { h.fileSpaceDir += "/missing"; },
       "begin",
       MORVEXT_OUTPUT_UNAVAILABLE,
       0},
      {"path refused",
       3,
       {{"path", "/data/x"}},
       [](morvext::StandInHost& h) { h.refusedPaths.insert("/data/x"); },
       "next",
       MORVEXT_PATH_REFUSED,
       0},
      {"input fails",
       3,
       {},
       [](morvext::StandInHost& h) { h.failFunction("nextRecord", 8); },
       "next",
       8,
       0},
  };
  for (const Case& c : cases) {
    // Each case builds its own host from the fixture's settings, so one case's fault cannot reach
    // the next.
    morvext::StandInHost host;
    host.fileSpaceDir = host_.fileSpaceDir;
    host.inputFields = host_.inputFields;
    host.records = host_.records;
    host.parametersText = morvext::ParametersXml(c.parameters);
    // `fault` may be empty. The "count not a number" case fails through its parameters alone.
    if (c.fault) c.fault(host);
    // Initialising with the case's host each time makes the node use that host rather than the one
    // left from the case before.
    ASSERT_EQ(node_.initialise(host.host()), MORVEXT_OK);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(node_.createPeer(host.node(), c.kind, nullptr, &peer, &detail), MORVEXT_OK) << c.name;
    int result = node_.configure(peer, &detail);
    // Steps run only until the first one that fails. For example, "file space refused" stops at
    // begin with result 7, and nextRecord is never called.
    if (result == MORVEXT_OK && std::string(c.step) != "configure") {
      result = node_.beginExecution(peer, host.iterator(), host.progress(), &detail);
      if (result == MORVEXT_OK && std::string(c.step) == "next") {
        result = node_.nextRecord(peer, &detail);
      }
      // endExecution is called whenever configure succeeded and a later step was run, even if
      // begin failed, and it must still answer OK.
      EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK) << c.name;
    }
    EXPECT_EQ(result, c.result) << c.name;
    // The configure failures caused by parameters or fields carry detail 2. The host results 7 and
    // 8 come back unchanged as the result, with detail 0.
    EXPECT_EQ(detail, c.detail) << c.name;
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.name;
    // Documents and iterators balance even when the run fails part way through.
    EXPECT_EQ(host.documentsMade(), host.documentsReleased()) << c.name;
    EXPECT_EQ(host.iteratorsOpened(), host.iteratorsClosed()) << c.name;
  }
}

// The defined dynamic symbols of the node are its entry points, no more.
TEST(NodeExports, OnlyTheEntryPoints) {
  const std::string command =
      std::string(PEMB_NM) + " -D --defined-only '" + MORVEXT_TEST_NODE + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    char type[8], name[900];
    unsigned long long address;
    // Lines without an address, name and type are skipped. The %7s and %899s widths keep sscanf
    // within the 8 and 900 byte buffers.
    if (std::sscanf(line, "%llx %7s %899s", &address, type, name) == 3) symbols.insert(name);
  }
  // A pclose result of 0 means nm exited normally with status 0, so an nm failure cannot pass as
  // an empty symbol list.
  ASSERT_EQ(::pclose(pipe), 0) << command;
  std::set<std::string> expected(std::begin(kEntryPoints), std::end(kEntryPoints));
  // The required-input-fields symbol is the one export beyond the entry points listed in
  // kEntryPoints.
  expected.insert(morvext::kRequiredInputFieldsSymbol);
  EXPECT_EQ(symbols, expected);
}

}  // namespace

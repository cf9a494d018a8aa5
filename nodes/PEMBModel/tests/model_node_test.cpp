// The model node through the stand-in host: the library loaded with dlopen
// and driven through its entry points as the host drives it, and its peer
// made directly over the host's tables where the test looks at what
// configure found or at the operations no entry point calls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/CException.h"
#include "nodes/PEMBModel/PEMBModelPeer.h"
#include "nodes/PEMBModel/VORNMLHelper.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::DataRecord;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using PEMB::CPEMBModelPeer;
using pemb_test::FetchText;
using pemb_test::Parse;

// Exercises the model node in two ways. Through the loaded library's entry points, a peer is
// driven from initialise and createPeer through configure, execution, cancelling and destruction.
// A CPEMBModelPeer is also built directly over a prepared host, to inspect what configure records
// and to call writeOutputData, getInputData and the status senders. ModelNodeTest's SetUp prepares
// one host; a test that needs a variant builds its own host with Prepare and changes one setting
// before configuring. ModelLibraryTest adds loading a copy of the library, and most of its tests
// hand the peer to Finish at the end.
const char kTemplate[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<vornml lang=\"en\"><types role=\"TYPES\"><type id=\"y3\" code=\"P\" name=\"Person\"/>"
    "</types></vornml>\n";

// A host set up for the model node: three input records of id, text and
// score, an interactive model over a small template, an empty file space.
class ModelNodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The placeholder file makes the "space" directory exist before Prepare points the file space
    // at it; an interactive run writes "vornml" there, and a missing folder ends beginExecution
    // with MORVEXT_OUTPUT_UNAVAILABLE.
    dir_.writeFile("space/.keep", "");
    Prepare(host_);
  }

  // Const and taking the host as an argument, so a test can prepare extra hosts that start from
  // the same setup as host_.
  void Prepare(morvext::StandInHost& host) const {
    host.fileSpaceDir = dir_.file("space");
    // Configure takes the server directory as this path with its last two components removed, here
    // "/opt/pemb/ext/bin/vorn.PEMBServer".
    host.libraryPath = "/opt/pemb/ext/bin/vorn.PEMBServer/bin/libPEMBModel.so";
    host.inputFields = {{"id", "integer"}, {"text", "string"}, {"score", "real"}};
    // Each value is {null flag, text}: record 2 has a null text field, and record 3 has an empty
    // but non-null text and a null score.
    host.records = {{{false, "1"}, {false, "first text"}, {false, "0.5"}},
                    {{false, "2"}, {true, ""}, {false, "-2.25"}},
                    {{false, "3"}, {false, ""}, {true, ""}}};
    // With nothing appended, these are exactly the three interactive parameters from Parameters.
    host.parametersText = morvext::ParametersXml(Parameters({}));
  }

  // The interactive model's parameters followed by `more`.
  static std::vector<morvext::Parameter> Parameters(const std::vector<morvext::Parameter>& more) {
    // "text" names the input field holding the text, "template_data" carries the template, and
    // "model_output_type" selects the interactive run that writes the model file.
    std::vector<morvext::Parameter> parameters = {
        {"text", "text"}, {"template_data", kTemplate}, {"model_output_type", "Interactive"}};
    // Extra parameters go after the three base ones, so a caller can only add to them, never
    // remove one.
    parameters.insert(parameters.end(), more.begin(), more.end());
    return parameters;
  }

  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
};

// ---------------------------------------------------------------- entry points

class ModelLibraryTest : public ModelNodeTest {
 protected:
  void SetUp() override {
    ModelNodeTest::SetUp();
    // ASSERT_NO_FATAL_FAILURE stops SetUp when the loading helper's own assertions fail, so no
    // test body runs with library_ unset.
    ASSERT_NO_FATAL_FAILURE(
        pemb_test::LoadNodeCopy(dir_, PEMBMODEL_NODE, "lib/libPEMBModel.so", library_));
    node_ = library_->entryPoints();
    ASSERT_NE(node_.getRequiredInputFields, nullptr);
    // The four interaction entry points take no arguments; each must be exported, and each must
    // answer MORVEXT_OK when called bare, before anything is initialised.
    const struct {
      const char* name;
      int (*function)();
    } interaction[] = {{"morvext_peer_beginInteraction", node_.beginInteraction},
                       {"morvext_peer_endInteraction", node_.endInteraction},
                       {"morvext_peer_request", node_.request},
                       {"morvext_peer_getRequestReply", node_.getRequestReply}};
    for (const auto& entryPoint : interaction) {
      ASSERT_NE(entryPoint.function, nullptr) << entryPoint.name;
      EXPECT_EQ(entryPoint.function(), MORVEXT_OK) << entryPoint.name;
    }
  }

  // Initialised over `host`, a peer of `kind` made; its configure's result.
  int Configure(morvext::StandInHost& host, void*& peer, int& detail, int kind = 3) {
    EXPECT_EQ(node_.initialise(host.host()), MORVEXT_OK);
    peer = nullptr;
    detail = 0;
    EXPECT_EQ(node_.createPeer(host.node(), kind, nullptr, &peer, &detail), MORVEXT_OK);
    return node_.configure(peer, &detail);
  }

  void Finish(const morvext::StandInHost& host, void* peer, const std::string& name = "") {
    pemb_test::Finish(node_, host, peer, name);
  }

  // Counts the nextRecord entries in the host's journal, i.e. how often the node pulled from the
  // input iterator, including the pull that reported the end of input.
  long IteratorCalls(const morvext::StandInHost& host) const {
    long calls = 0;
    for (const morvext::Call& call : host.journal()) calls += call.function == "nextRecord";
    return calls;
  }

  std::unique_ptr<morvext::NodeLibrary> library_;
  morvext::NodeEntryPoints node_;
};

TEST_F(ModelLibraryTest, ModuleInformationNamesTheModelNode) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  pemb_test::ExpectModuleInformation(node_, host_.host(), "PEMB Model");
  EXPECT_EQ(node_.cleanup(), MORVEXT_OK);
}

TEST_F(ModelLibraryTest, TakesPeerKindsThreeAndFourAndConfiguresOnlyThree) {
  // Kinds 3 and 4 are created, but only 3 configures; kind 4 fails configure with
  // MORVEXT_BAD_ARGUMENT in detail. 0, 5 and -1 are refused at creation.
  const struct Case {
    int kind;
    int created;
    int configured;
    int detail;
  } cases[] = {{3, MORVEXT_OK, MORVEXT_OK, 0},
               {4, MORVEXT_OK, MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT},
               {0, MORVEXT_BAD_PEER_KIND, 0, 0},
               {5, MORVEXT_BAD_PEER_KIND, 0, 0},
               {-1, MORVEXT_BAD_PEER_KIND, 0, 0}};
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  for (const Case& c : cases) {
    // The peer pointer starts non-null, so a refused kind proves createPeer clears it.
    void* peer = &host_;
    int detail = 0;
    ASSERT_EQ(node_.createPeer(host_.node(), c.kind, nullptr, &peer, &detail), c.created) << c.kind;
    if (c.created != MORVEXT_OK) {
      EXPECT_EQ(peer, nullptr) << c.kind;
      continue;
    }
    EXPECT_EQ(node_.configure(peer, &detail), c.configured) << c.kind;
    EXPECT_EQ(detail, c.detail) << c.kind;
    // A scoring peer does not run even when the host starts it regardless.
    EXPECT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail),
              c.configured == MORVEXT_OK ? MORVEXT_OK : MORVEXT_FAILED)
        << c.kind;
    // endExecution and destroyPeer answer MORVEXT_OK whether or not beginExecution ran.
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK) << c.kind;
    EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK) << c.kind;
  }
}

// No peer is built without both host tables; no module information
// without the host's.
TEST_F(ModelLibraryTest, WithoutHostTablesThereIsNoPeer) {
  char buffer[4096];
  unsigned long needed = 0;
  int detail = 0;
  // Called before any initialise, so there is no host table to build the module information with.
  EXPECT_EQ(node_.getModuleInformation(buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NO_HOST_HELPER);
  // initialise(nullptr) is refused, so the first case below still runs uninitialised.
  EXPECT_EQ(node_.initialise(nullptr), MORVEXT_BAD_ARGUMENT);
  const struct Case {
    const char* name;
    bool initialised;
    MORVEXTNode* node;
  } cases[] = {{"no host", false, host_.node()}, {"no node table", true, nullptr}};
  for (const Case& c : cases) {
    if (c.initialised) {
      ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
    }
    // Both outputs start non-zero, so the expectations below show createPeer resets the peer to
    // null and detail to 0 on failure.
    void* peer = &detail;
    detail = 7;
    EXPECT_EQ(node_.createPeer(c.node, 3, nullptr, &peer, &detail), MORVEXT_FAILED) << c.name;
    EXPECT_EQ(peer, nullptr) << c.name;
    EXPECT_EQ(detail, 0) << c.name;
  }
}

TEST_F(ModelLibraryTest, NullPeerAnswersTwoOnEveryPeerEntryPoint) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  // The helper calls each peer entry point with a null peer and returns each call's name paired
  // with its result.
  for (const auto& [name, result] :
       pemb_test::CallWithNullPeer(node_, host_.iterator(), host_.progress())) {
    EXPECT_EQ(result, MORVEXT_BAD_ARGUMENT) << name;
  }
}

// The input data model comes back unchanged once configure succeeded; the
// execution requirements are an empty "ExecutionRequirements".
TEST_F(ModelLibraryTest, OffersTheInputDataModelOnlyAfterConfigure) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(node_.createPeer(host_.node(), 3, nullptr, &peer, &detail), MORVEXT_OK);
  char buffer[8192];
  unsigned long needed = 0;
  // Before configure, neither the data model nor the execution requirements are available, and
  // both answer MORVEXT_NOT_READY.
  EXPECT_EQ(node_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  EXPECT_EQ(node_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  ASSERT_EQ(node_.configure(peer, &detail), MORVEXT_OK);
  {
    const XMLDocument model =
        Parse(host_.host(), FetchText([&](char* b, unsigned long s, unsigned long* n) {
                return node_.getDataModel(peer, 0, b, s, n, &detail);
              }));
    std::string fields;
    for (auto it = model.getElement("Fields").getElements("Field"); it.hasMore();) {
      const XMLElement field = it.next();
      // Collected as "name:storage " in document order, so the string must match the host's three
      // input fields from Prepare exactly, trailing space included.
      fields += field.getAttribute("name") + ":" + field.getAttribute("storage") + " ";
    }
    EXPECT_EQ(fields, "id:integer text:string score:real ");
    const XMLDocument requirements =
        Parse(host_.host(), FetchText([&](char* b, unsigned long s, unsigned long* n) {
                return node_.getExecutionRequirements(peer, b, s, n, &detail);
              }));
    EXPECT_EQ(requirements.getName(), "ExecutionRequirements");
  }
  // Preset values the call should leave alone: needed stays 99 and the buffer keeps "untouched",
  // so the call succeeds without writing either.
  needed = 99;
  std::strcpy(buffer, "untouched");
  EXPECT_EQ(node_.getRequiredInputFields(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_OK);
  EXPECT_STREQ(buffer, "untouched");
  EXPECT_EQ(needed, 99u);
  Finish(host_, peer);
}

// An interactive run writes the builder's document into "vornml", reads
// every input record without handing one out and answers 9 again when
// asked once more.
TEST_F(ModelLibraryTest, InteractiveRunWritesTheDocumentAndReadsTheWholeInput) {
  // The earlier file is longer than the new document, so an exact match below also proves the file
  // was truncated rather than overwritten from its start.
  dir_.writeFile("space/vornml", "an earlier, longer model file that must go");
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  // beginExecution reads no input; the single nextRecord below consumes all three records and
  // answers MORVEXT_NO_MORE_RECORDS.
  EXPECT_EQ(host_.recordsRead, 0);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(host_.recordsRead, 3);
  EXPECT_TRUE(host_.inputEnded);
  // Four pulls: one for each of the three records plus the one that found the end.
  EXPECT_EQ(IteratorCalls(host_), 4);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  // Asking again pulls from the iterator once more, which adds exactly one journal entry.
  EXPECT_EQ(IteratorCalls(host_), 5);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  // Byte for byte the document the builder makes of the same parameters.
  std::string expected;
  {
    // The expected text comes from a separate builder fed the same parameters text the host
    // served, so file and builder must agree byte for byte.
    PEMB::CVORNMLHelper builder;
    XMLDocument parameters = Parse(host_.host(), host_.parametersText);
    MorvextCppHelper::XMLElementIterator elements = parameters.getElements("Parameter");
    ASSERT_EQ(builder.parseBuilderXML(elements), 0);
    builder.getVORNMLString(expected);
  }
  EXPECT_EQ(dir_.readFile("space/vornml"), expected);
  // The template's type name and the extractor text service both appear in the document, so it is
  // not just the template copied through.
  EXPECT_NE(expected.find("name=\"Person\""), std::string::npos) << expected;
  EXPECT_NE(expected.find("<textService name=\"EXTRACTOR\">"), std::string::npos) << expected;
  Finish(host_, peer);
}

TEST_F(ModelLibraryTest, ARunThatIsNotInteractiveEmptiesTheModelFile) {
  // Absent, "Batch" and lower-case "interactive": none of them is exactly "Interactive", and each
  // one empties the model file.
  for (const char* type : {"", "Batch", "interactive"}) {
    morvext::StandInHost host;
    Prepare(host);
    dir_.writeFile("space/vornml", "an earlier model");
    std::vector<morvext::Parameter> parameters = {{"text", "text"}, {"template_data", kTemplate}};
    // An empty type means the parameter is left out altogether.
    if (*type != '\0') parameters.push_back({"model_output_type", type});
    host.parametersText = morvext::ParametersXml(parameters);
    void* peer = nullptr;
    int detail = 0;
    ASSERT_EQ(Configure(host, peer, detail), MORVEXT_OK) << type;
    ASSERT_EQ(node_.beginExecution(peer, host.iterator(), host.progress(), &detail), MORVEXT_OK)
        << type;
    EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS) << type;
    // A non-interactive run still reads all three input records.
    EXPECT_EQ(host.recordsRead, 3) << type;
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK) << type;
    EXPECT_EQ(dir_.readFile("space/vornml"), "") << type;
    Finish(host, peer, type);
  }
}

// A cancel from the host's second thread while the node reads record 2
// ends the loop with 12; getRecordValue answers 12 from then on; the next
// run starts uncancelled.
TEST_F(ModelLibraryTest, ACancelEndsTheRunWithTwelve) {
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  // The host runs this callback while the node reads record 2, so the cancel lands in the middle
  // of the read loop.
  host_.cancelAtRecord(2, [&]() {
    int cancelDetail = 0;
    EXPECT_EQ(node_.cancelExecution(peer, &cancelDetail), MORVEXT_OK);
  });
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  // Reading stops after record 2; record 3 is never read.
  EXPECT_EQ(host_.recordsRead, 2);
  void* value = nullptr;
  unsigned long size = 0;
  // After a cancel, getRecordValue also answers MORVEXT_CANCELLED, whatever the field index.
  EXPECT_EQ(node_.getRecordValue(peer, 0, &value, &size, &detail), MORVEXT_CANCELLED);
  // A further nextRecord stays cancelled and reads nothing more.
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(host_.recordsRead, 2);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  // A cancel before the first nextRecord: nothing is read.
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(node_.cancelExecution(peer, &detail), MORVEXT_OK);
  // A snapshot of the pull count, so the cancelled nextRecord below can be shown to touch the
  // iterator zero times.
  const long calls = IteratorCalls(host_);
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(node_.getRecordValue(peer, 1, &value, &size, &detail), MORVEXT_CANCELLED);
  EXPECT_EQ(IteratorCalls(host_), calls);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);

  // beginExecution clears the flag.
  ASSERT_EQ(node_.beginExecution(peer, host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  // The third run reads all the input to the end, which shows no cancel carried over.
  EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
  Finish(host_, peer);
}

// Where each failure surfaces, with its result and error detail.
TEST_F(ModelLibraryTest, FailuresReachTheHostAsResults) {
  const std::string space = dir_.file("space");
  const std::string fullDevice = dir_.file("full");
  dir_.writeFile("full/.keep", "");
  // Writing to /dev/full fails with no space left, so opening "vornml" in this folder succeeds but
  // writing the document fails.
  ASSERT_EQ(::symlink("/dev/full", (fullDevice + "/vornml").c_str()), 0);
  // "configure" cases judge configure's result and detail; "begin" cases configure first and then
  // judge beginExecution. Host failure codes for getParameters, getInputDataModel and
  // getFileSpacePath reach the host unchanged, while a failed getHostInformation becomes
  // MORVEXT_NOT_READY. One too-small answer for the file-space path still succeeds, but two
  // too-small answers fail with MORVEXT_BUFFER_TOO_SMALL.
  const struct Case {
    const char* name;
    std::vector<morvext::Parameter> parameters;
    std::function<void(morvext::StandInHost&)> fault;
    const char* step;  // "configure" or "begin"
    int result;
    int detail;
  } cases[] = {
      {"no text parameter",
       {{"template_data", kTemplate}},
       nullptr,
       "configure",
       MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT},
      {"no template", {{"text", "text"}}, nullptr, "configure", MORVEXT_FAILED, 4},
      {"template not well-formed",
       {{"text", "text"}, {"template_data", "<vornml"}},
       nullptr,
       "configure",
       MORVEXT_FAILED,
       5},
      {"text field absent", Parameters({}),
       [](morvext::StandInHost& h) { h.inputFields[1].name = "body"; }, "configure", MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT},
      {"host information unreadable", Parameters({}),
       [](morvext::StandInHost& h) { h.failFunction("getHostInformation", 7); }, "configure",
       MORVEXT_NOT_READY, 0},
      {"host information not XML", Parameters({}),
       [](morvext::StandInHost& h) { h.hostInformationText = "<HostInformation>"; }, "configure",
       MORVEXT_XML_FAILED, 0},
      {"host information without Host", Parameters({}),
       [](morvext::StandInHost& h) { h.hostInformationText = "<HostInformation/>"; }, "configure",
       MORVEXT_XML_FAILED, 0},
      {"parameters unreadable", Parameters({}),
       [](morvext::StandInHost& h) { h.failFunction("getParameters", 7); }, "configure", 7, 0},
      {"parameters not XML",
       {},
       [](morvext::StandInHost& h) { h.parametersText = "<Parameters>"; },
       "configure",
       MORVEXT_XML_FAILED,
       0},
      {"input data model unreadable", Parameters({}),
       [](morvext::StandInHost& h) { h.failFunction("getInputDataModel", 8); }, "configure", 8, 0},
      {"parameters too small twice", Parameters({}),
       [](morvext::StandInHost& h) { h.answerTooSmall("getParameters", 2); }, "configure",
       MORVEXT_BUFFER_TOO_SMALL, 0},
      {"file-space path refused", Parameters({}),
       [](morvext::StandInHost& h) { h.failFunction("getFileSpacePath", 25); }, "begin", 25, 0},
      {"file-space path too small once", Parameters({}),
       [](morvext::StandInHost& h) { h.answerTooSmall("getFileSpacePath", 1); }, "begin",
       MORVEXT_OK, 0},
      {"file-space path too small twice", Parameters({}),
       [](morvext::StandInHost& h) { h.answerTooSmall("getFileSpacePath", 2); }, "begin",
       MORVEXT_BUFFER_TOO_SMALL, 0},
      {"output folder missing", Parameters({}),
       [space](morvext::StandInHost& h) { h.fileSpaceDir = space + "/missing"; }, "begin",
       MORVEXT_OUTPUT_UNAVAILABLE, 0},
      {"output on a full device", Parameters({}),
       [fullDevice](morvext::StandInHost& h) { h.fileSpaceDir = fullDevice; }, "begin",
       MORVEXT_OUTPUT_UNAVAILABLE, 0},
  };
  // Each case gets a fresh host, so a fault or changed text from one case never reaches the next.
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    host.parametersText = morvext::ParametersXml(c.parameters);
    if (c.fault) c.fault(host);
    void* peer = nullptr;
    int detail = 0;
    int result = Configure(host, peer, detail);
    // beginExecution is tried only after configure succeeded. endExecution follows even when begin
    // failed, and must still answer MORVEXT_OK.
    if (result == MORVEXT_OK && std::string(c.step) == "begin") {
      result = node_.beginExecution(peer, host.iterator(), host.progress(), &detail);
      EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK) << c.name;
    }
    EXPECT_EQ(result, c.result) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    // A failed start reads no record.
    EXPECT_EQ(host.recordsRead, 0) << c.name;
    Finish(host, peer, c.name);
  }
}

TEST_F(ModelLibraryTest, ErrorDetailCarriesTheCodeItIsGiven) {
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(Configure(host_, peer, detail), MORVEXT_OK);
  // The helper is handed the configured peer, the host table and the three codes 17, 4 and 0.
  pemb_test::ExpectErrorDetails(node_, peer, host_.host(), {17, 4, 0});
  Finish(host_, peer);
}

// ---------------------------------------------------------------- configure

// The host information, as configure records it.
TEST_F(ModelNodeTest, ConfigureRecordsTheHostItRunsIn) {
  // Only a host name equal to "morvserver", ignoring case, counts as not local; "morvserver2" does
  // not match. Without a LibraryDetail path the server directory falls back to
  // "./ext/bin/vorn.PEMBServer". SSL is on only for the exact text "true", so "TRUE" leaves it
  // off.
  const struct Case {
    const char* name;
    std::function<void(morvext::StandInHost&)> setup;
    bool localHost;
    const char* serverDirectory;
    bool ssl;
    const char* serverName;
  } cases[] = {
      {"server in capitals", [](morvext::StandInHost& h) { h.hostName = "MORVSERVER"; }, false,
       "/opt/pemb/ext/bin/vorn.PEMBServer", false, ""},
      {"server in mixed case", [](morvext::StandInHost& h) { h.hostName = "MorvServer"; }, false,
       "/opt/pemb/ext/bin/vorn.PEMBServer", false, ""},
      {"another host", [](morvext::StandInHost& h) { h.hostName = "morvserver2"; }, true,
       "/opt/pemb/ext/bin/vorn.PEMBServer", false, ""},
      {"library two levels below the server",
       [](morvext::StandInHost& h) { h.libraryPath = "/opt/x/lib/ext/node"; }, true, "/opt/x/lib",
       false, ""},
      {"no LibraryDetail",
       [](morvext::StandInHost& h) {
         // The whole host information is replaced: the name differs from the server's, so the host
         // is local, and there is no LibraryDetail to take the directory from.
         h.hostInformationText = "<HostInformation><Host name=\"morvlocal\"/></HostInformation>";
       },
       true, "./ext/bin/vorn.PEMBServer", false, ""},
      {"LibraryDetail without a path",
       [](morvext::StandInHost& h) {
         h.hostInformationText =
             "<HostInformation><Host name=\"morvlocal\"/><LibraryDetail/></HostInformation>";
       },
       true, "./ext/bin/vorn.PEMBServer", false, ""},
      {"SSL and a server name",
       [](morvext::StandInHost& h) {
         h.sslEnabled = "true";
         h.serverName = "mining.example";
       },
       true, "/opt/pemb/ext/bin/vorn.PEMBServer", true, "mining.example"},
      {"SSL only in lower case", [](morvext::StandInHost& h) { h.sslEnabled = "TRUE"; }, true,
       "/opt/pemb/ext/bin/vorn.PEMBServer", false, ""},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    c.setup(host);
    // Built directly with node table, host table and kind 3, without going through createPeer, so
    // its getters can be read after configure.
    CPEMBModelPeer peer(host.node(), host.host(), 3);
    int detail = 0;
    ASSERT_EQ(peer.configure(&detail), MORVEXT_OK) << c.name;
    EXPECT_EQ(peer.isLocalHost(), c.localHost) << c.name;
    EXPECT_EQ(peer.getServerDirectory(), c.serverDirectory) << c.name;
    EXPECT_EQ(peer.isSSLEnabled(), c.ssl) << c.name;
    EXPECT_EQ(peer.getServerName(), c.serverName) << c.name;
  }
}

// What configure makes of the input data model, for the text field "text".
TEST_F(ModelNodeTest, ConfigureChecksTheTextFieldInTheInputDataModel) {
  // Wraps field markup in a DataModel with a Fields element, the shape configure searches.
  auto model = [](const std::string& fields) {
    return "<DataModel><Fields>" + fields + "</Fields></DataModel>";
  };
  // direction="in" is added unless asked not to; a field without it does not count as an input
  // field.
  auto field = [](const char* name, const char* storage, bool direction = true) {
    return std::string("<Field name=\"") + name + "\" storage=\"" + storage + "\" type=\"auto\"" +
           (direction ? " direction=\"in\"" : "") + "/>";
  };
  // position counts every Field, directed or not, while inputFields lists only directed ones. A
  // text field of string or unknown storage is accepted; integer or real fails with
  // MORVEXT_BAD_ARGUMENT. A DataModel with no Fields configures with position -1 and no input
  // fields.
  const struct Case {
    const char* name;
    std::string dataModel;
    int result;
    int detail;
    int position;
    const char* inputFields;  // name@position:storage ...
  } cases[] = {
      {"string", model(field("id", "integer") + field("text", "string")), MORVEXT_OK, 0, 1,
       "id@0:integer text@1:string "},
      {"unknown", model(field("text", "unknown") + field("n", "real")), MORVEXT_OK, 0, 0,
       "text@0:unknown n@1:real "},
      {"integer", model(field("id", "integer") + field("text", "integer")), MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT, -1, ""},
      {"real", model(field("text", "real")), MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT, -1, ""},
      {"fields without direction still count",
       model(field("a", "string", false) + field("b", "integer", false) + field("text", "string")),
       MORVEXT_OK, 0, 2, "text@2:string "},
      {"a text field without direction is not there",
       model(field("text", "string", false) + field("id", "integer")), MORVEXT_FAILED,
       MORVEXT_BAD_ARGUMENT, -1, ""},
      {"named twice: the later counts",
       model(field("text", "string") + field("id", "integer") + field("text", "unknown")),
       MORVEXT_OK, 0, 2, "text@0:string id@1:integer text@2:unknown "},
      {"absent", model(field("body", "string")), MORVEXT_FAILED, MORVEXT_BAD_ARGUMENT, -1, ""},
      {"no Fields", "<DataModel/>", MORVEXT_OK, 0, -1, ""},
      {"no Fields, other children", "<DataModel><Other/></DataModel>", MORVEXT_OK, 0, -1, ""},
  };
  for (const Case& c : cases) {
    morvext::StandInHost host;
    Prepare(host);
    // This text replaces the data model the host would otherwise build from its input fields.
    host.inputDataModelText = c.dataModel;
    int detail = 0;
    {
      CPEMBModelPeer peer(host.node(), host.host(), 3);
      EXPECT_EQ(peer.configure(&detail), c.result) << c.name;
      EXPECT_EQ(detail, c.detail) << c.name;
      if (c.result == MORVEXT_OK) {
        EXPECT_EQ(peer.getTextFieldPosition(), c.position) << c.name;
        std::string fields;
        for (const CPEMBModelPeer::CInputField& f : peer.getInputFields()) {
          fields += f.name + "@" + std::to_string(f.position) + ":" + f.storage + " ";
        }
        EXPECT_EQ(fields, c.inputFields) << c.name;
        // The data model is kept only when configure succeeds; a failed configure leaves it
        // invalid.
        EXPECT_TRUE(peer.getDataModel().isValid()) << c.name;
      } else {
        EXPECT_FALSE(peer.getDataModel().isValid()) << c.name;
      }
    }
    // Every XML document made on the host during the case has been released, on success and on
    // failure alike.
    EXPECT_EQ(host.documentsMade(), host.documentsReleased()) << c.name;
  }
}

// A second configure starts its field list afresh.
TEST_F(ModelNodeTest, ConfigureAgainRebuildsTheInputFields) {
  CPEMBModelPeer peer(host_.node(), host_.host(), 3);
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  // The second configure sees a single field of unknown storage; the list is rebuilt rather than
  // appended to, and the position moves to 0.
  host_.inputFields = {{"text", "unknown"}};
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  ASSERT_EQ(peer.getInputFields().size(), 1u);
  EXPECT_EQ(peer.getInputFields()[0].storage, "unknown");
  EXPECT_EQ(peer.getTextFieldPosition(), 0);
}

// ---------------------------------------------------------------- records

// writeOutputData sets each field by its storage: the input fields' first,
// then the scoring setup's output fields.
TEST_F(ModelNodeTest, WriteOutputDataSetsEachFieldByItsStorage) {
  // One input field of each storage kind, in the order the first seven cases below expect.
  host_.inputFields = {{"text", "string"}, {"n", "integer"},    {"x", "real"},       {"d", "date"},
                       {"t", "time"},      {"ts", "timestamp"}, {"other", "unknown"}};
  CPEMBModelPeer peer(host_.node(), host_.host(), 3);
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  // A scoring setup of concepts, one row per concept, adds Concept:string,
  // Type:string and Count:integer.
  {
    XMLDocument parameters =
        Parse(host_.host(),
              morvext::ParametersXml({{"output_model_type", "0"}, {"scoring_mode", "Records"}}));
    MorvextCppHelper::XMLElementIterator elements = parameters.getElements("Parameter");
    ASSERT_EQ(peer.getBuilder().parseScorerXML(elements), 0);
  }
  // These three follow the seven input fields, making ten fields; the eleventh row value has no
  // field and stays unset.
  ASSERT_EQ(peer.getBuilder().getScoringSetup().outputFieldStorages,
            (std::vector<std::string>{"string", "string", "integer"}));
  const struct Case {
    const char* text;
    DataRecord::DataValue::Kind kind;
    bool null;
    const char* value;  // the text, or the number as %lld / %g
  } cases[] = {
      {"hello", DataRecord::DataValue::kString, false, "hello"},
      {"12ab", DataRecord::DataValue::kInteger, false, "12"},
      {"2.5", DataRecord::DataValue::kReal, false, "2.5"},
      {"20240131", DataRecord::DataValue::kInteger, false, "20240131"},
      {"__$NULL$__", DataRecord::DataValue::kString, true, ""},
      {"-9", DataRecord::DataValue::kInteger, false, "-9"},
      {"ignored", DataRecord::DataValue::kUnset, true, ""},
      {"__$null$__", DataRecord::DataValue::kString, true, ""},
      {"verb", DataRecord::DataValue::kString, false, "verb"},
      {"7", DataRecord::DataValue::kInteger, false, "7"},
      {"past every field", DataRecord::DataValue::kUnset, true, ""},
  };
  std::vector<std::string> row;
  for (const Case& c : cases) row.push_back(c.text);
  // Each pass uses a fresh DataHelper, so its output record starts empty; with the flag set, every
  // field that is set comes out null.
  for (const bool flag : {false, true}) {
    DataHelper data(host_.iterator(), false);
    peer.writeOutputData(row, data, flag);
    const DataRecord& record = data.outputRecord();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      const std::string name = std::string(c.text) + (flag ? " (null flag)" : "");
      const bool set = c.kind != DataRecord::DataValue::kUnset;
      // A record shorter than the cases means every remaining case must be one that is not set.
      if (i >= record.size()) {
        EXPECT_FALSE(set) << name;
        continue;
      }
      const DataRecord::DataValue& value = record[i];
      EXPECT_EQ(value.kind(), c.kind) << name;
      EXPECT_EQ(value.isNull(), c.null || (set && flag)) << name;
      // The value is formatted by kind into the same text as c.value, so integers, reals and
      // strings all compare as text.
      char number[64] = "";
      if (c.kind == DataRecord::DataValue::kInteger) {
        std::snprintf(number, sizeof number, "%lld", value.integer());
      } else if (c.kind == DataRecord::DataValue::kReal) {
        std::snprintf(number, sizeof number, "%g", value.real());
      } else if (c.kind == DataRecord::DataValue::kString && !value.isNull()) {
        std::snprintf(number, sizeof number, "%s", value.text());
      }
      // A null string has no text to compare, so only its kind and null flag are checked.
      if (!value.isNull() || c.kind != DataRecord::DataValue::kString) {
        EXPECT_STREQ(number, c.value) << name;
      }
    }
  }
}

// getInputData reads each input field at its own position in the input
// data model (a field without direction moves the others along); a real
// keeps every digit it has.
TEST_F(ModelNodeTest, GetInputDataReadsEachInputFieldAsText) {
  // The undirected first field shifts every other field along, so text sits at position 1 and the
  // first record value is never read.
  host_.inputDataModelText =
      "<DataModel><Fields>"
      "<Field name=\"skipped\" storage=\"string\" type=\"auto\"/>"
      "<Field name=\"text\" storage=\"string\" type=\"auto\" direction=\"in\"/>"
      "<Field name=\"x\" storage=\"real\" type=\"auto\" direction=\"in\"/>"
      "<Field name=\"n\" storage=\"integer\" type=\"auto\" direction=\"in\"/>"
      "<Field name=\"when\" storage=\"timestamp\" type=\"auto\" direction=\"in\"/>"
      "<Field name=\"other\" storage=\"unknown\" type=\"auto\" direction=\"in\"/>"
      "</Fields></DataModel>";
  host_.inputFields = {{"skipped", "string"}, {"text", "string"},    {"x", "real"},
                       {"n", "integer"},      {"when", "timestamp"}, {"other", "unknown"}};
  // Record 2 has an empty, non-null text and nulls in x, n and other; record 3 has a null text and
  // null timestamp.
  host_.records = {
      {{false, "not read"},
       {false, "caf\xC3\xA9"},
       {false, "1234567.891"},
       {false, "42"},
       {false, "1700000000"},
       {false, "o"}},
      {{false, "not read"}, {false, ""}, {true, ""}, {true, ""}, {false, "-1"}, {true, ""}},
      {{false, "not read"}, {true, ""}, {false, "-2.25"}, {false, "-7"}, {true, ""}, {false, ""}},
  };
  // A null value is read as "__$null$__", an empty text field as a single space, and the real
  // keeps all its digits, "1234567.891". The last column belongs to the unknown field and is
  // dropped below.
  const std::vector<std::vector<std::string>> expected = {
      {"caf\xC3\xA9", "1234567.891", "42", "1700000000", "o"},
      {" ", "__$null$__", "__$null$__", "-1", ""},
      {"__$null$__", "-2.25", "-7", "__$null$__", ""},
  };
  CPEMBModelPeer peer(host_.node(), host_.host(), 3);
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  DataHelper data(host_.iterator(), true);
  for (size_t i = 0; i < expected.size(); ++i) {
    ASSERT_TRUE(data.nextRecord());
    // The row starts with "kept", which shows getInputData appends to the row rather than
    // replacing it.
    std::vector<std::string> row = {"kept"};
    peer.getInputData(row, data);
    std::vector<std::string> want = {"kept"};
    want.insert(want.end(), expected[i].begin(), expected[i].end() - 1);
    // The "unknown" field appends nothing.
    EXPECT_EQ(row, want) << "record " << i + 1;
  }
}

// ---------------------------------------------------------------- status

TEST_F(ModelNodeTest, ErrorAndVersionStatusGoToTheListener) {
  CPEMBModelPeer peer(host_.node(), host_.host(), 3);
  int detail = 0;
  ASSERT_EQ(peer.configure(&detail), MORVEXT_OK);
  // Without a listener there is no one to tell.
  peer.sendVersionInfo();
  EXPECT_TRUE(host_.statusDetails.empty());
  // beginExecution gives the peer the host's progress listener; from then on each message becomes
  // one status detail, in the order sent.
  ASSERT_EQ(peer.beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  // The ampersand and angle bracket must survive into the parsed Message unchanged, so the status
  // XML escapes them.
  peer.sendErrorMessage(PEMB::CException(1305, "no analyser & no <luck>", "x.cpp", 3));
  peer.sendVersionInfo();
  ASSERT_EQ(host_.statusDetails.size(), 2u);
  // The error carries its code as "code" with severity "fatal" and an "Exception: " prefix. The
  // version information has no code and severity "information". Both carry an empty Parameter
  // element and no subCode.
  const struct Case {
    const char* code;  // "" for none
    const char* severity;
    const char* message;
  } cases[] = {
      {"1305", "fatal", "Exception: no analyser & no <luck>"},
      {"", "information", "PEMB Module Version: 1.0.0.0"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const XMLDocument status = Parse(host_.host(), host_.statusDetails[i]);
    EXPECT_EQ(status.getName(), "StatusDetail") << c.message;
    const XMLElement diagnostic = status.getElement("Diagnostic");
    EXPECT_EQ(diagnostic.hasAttribute("code") ? diagnostic.getAttribute("code") : "", c.code)
        << c.message;
    EXPECT_FALSE(diagnostic.hasAttribute("subCode")) << c.message;
    EXPECT_EQ(diagnostic.getAttribute("severity"), c.severity) << c.message;
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Message")), c.message);
    EXPECT_TRUE(diagnostic.getElement("Parameter").isValid()) << c.message;
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Parameter")), "") << c.message;
  }
  // Ending execution after status was sent still answers MORVEXT_OK.
  EXPECT_EQ(peer.endExecution(&detail), MORVEXT_OK);
}

TEST(StrToMORVEXTInteger, ReadsTheLeadingNumber) {
  // Leading spaces are skipped and reading stops at the first non-digit; text with no digits gives
  // 0. Values beyond 32 bits are kept, up to LLONG_MAX exactly.
  const struct Case {
    const char* text;
    long long value;
  } cases[] = {{"42", 42},
               {"-7", -7},
               {" 5", 5},
               {"12ab", 12},
               {"ab", 0},
               {"", 0},
               {"4294967297", 4294967297LL},
               {"9223372036854775807", LLONG_MAX}};
  for (const Case& c : cases) EXPECT_EQ(PEMB::strToMORVEXTInteger(c.text), c.value) << c.text;
}

}  // namespace

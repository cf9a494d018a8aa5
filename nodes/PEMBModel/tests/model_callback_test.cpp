// The model node's callback as a run sets it up: the peer configured over
// the stand-in host and started, so that the listener, the report-detail
// flag (from "debug_on") and the cancel flag are the run's.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CMessage.h"
#include "nodes/PEMBModel/PEMBModelCallback.h"
#include "nodes/PEMBModel/PEMBModelPeer.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace {

using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using PEMB::CMessage;

// A template that is present and parses, so the builder's checks for a missing or unparsable
// template pass. It holds no patterns, which only matters for an interactive text-link view, and
// these tests never ask for one.
const char kEmptyTemplate[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><vornml lang=\"en\"/>";

// A started peer over a host of one input field; "debug_on" as given
// (nullptr: not given).
class ModelCallbackTest : public ::testing::Test {
 protected:
  // Each call builds a new peer over the same host, so a case never inherits the previous case's
  // flags. The ASSERTs here end only this helper, not the calling test.
  void Start(const char* debugOn) {
    host_.fileSpaceDir = dir_.path();
    host_.inputFields = {{"text", "string"}};
    // "text" names the host's one input field as the text field; "template_data" supplies the
    // template the builder requires.
    std::vector<morvext::Parameter> parameters = {{"text", "text"},
                                                  {"template_data", kEmptyTemplate}};
    // With nullptr the key is left out entirely, which is not the same as giving it some other
    // value.
    if (debugOn != nullptr) parameters.push_back({"debug_on", debugOn});
    host_.parametersText = morvext::ParametersXml(parameters);
    peer_.reset(new PEMB::CPEMBModelPeer(host_.node(), host_.host(), 3));
    int detail = 0;
    // The peer must be configured before its execution begins; the run's listener and flags come
    // from this sequence.
    ASSERT_EQ(peer_->configure(&detail), MORVEXT_OK);
    ASSERT_EQ(peer_->beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  }

  // Members are destroyed in reverse order, so the peer goes first while the host and the file
  // space it points at still exist.
  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
  std::unique_ptr<PEMB::CPEMBModelPeer> peer_;
};

TEST_F(ModelCallbackTest, ReportsMessagesAsStatusDetails) {
  const struct Case {
    const char* name;
    const char* debugOn;
    bool suppress;
    CMessage message;
    bool reported;
    const char* subCode;
    // An empty string here means the Diagnostic element must have no "severity" attribute at all.
    const char* severity;  // "" for none
    const char* text;
    const char* parameter;
  } cases[] = {
      {"progress at 40 %", nullptr, false, CMessage(1901, "Indexing", 40, "utf-8"), true, "0",
       "information", "Indexing {0}%", "40"},
      {"information", nullptr, false,
       CMessage(1100, CMessage::MSG_INFORMATION, "Read 3 documents", "utf-8"), true, "3",
       "information", "Read 3 documents", ""},
      {"warning", nullptr, false, CMessage(1200, CMessage::MSG_WARNING, "Odd text", "utf-8"), true,
       "4", "warning", "Odd text", ""},
      {"error: no severity, no text", nullptr, false,
       CMessage(1300, CMessage::MSG_ERROR, "Broken", "utf-8"), true, "5", "", "", ""},
      {"detail without debug_on", nullptr, false,
       CMessage(1400, CMessage::MSG_DETAIL, "Step detail", "utf-8"), false, "", "", "", ""},
      {"detail with debug_on TRUE", "TRUE", false,
       CMessage(1400, CMessage::MSG_DETAIL, "Step detail", "utf-8"), false, "", "", "", ""},
      {"detail with debug_on true", "true", false,
       CMessage(1400, CMessage::MSG_DETAIL, "Step detail", "utf-8"), true, "6", "information",
       "Step detail", ""},
      {"2215 dropped", "true", false, CMessage(2215, "Grouping", 40, "utf-8"), false, "", "", "",
       ""},
      {"2216 dropped", "true", false,
       CMessage(2216, CMessage::MSG_INFORMATION, "Grouping", "utf-8"), false, "", "", "", ""},
      {"suppressed", "true", true, CMessage(1901, "Indexing", 40, "utf-8"), false, "", "", "", ""},
  };
  for (const Case& c : cases) {
    // The list is cleared before Start, so the count below also shows that configuring and
    // starting report nothing themselves.
    host_.statusDetails.clear();
    Start(c.debugOn);
    PEMB::CPEMBModelCallback& callback = peer_->getCallback();
    callback.setSuppress(c.suppress);
    // Calling through the interface reference checks that the engine's view of the callback
    // reaches the same reporting path.
    PEMB::ICallback& engineView = callback;
    engineView.reportMessage(c.message);
    ASSERT_EQ(host_.statusDetails.size(), c.reported ? 1u : 0u) << c.name;
    if (!c.reported) continue;
    const XMLDocument status = pemb_test::Parse(host_.host(), host_.statusDetails[0]);
    EXPECT_EQ(status.getName(), "StatusDetail") << c.name;
    const XMLElement diagnostic = status.getElement("Diagnostic");
    EXPECT_EQ(diagnostic.getAttribute("code"), std::to_string(c.message.getMessageID())) << c.name;
    EXPECT_EQ(diagnostic.getAttribute("subCode"), c.subCode) << c.name;
    // A missing attribute counts as "" so it can be compared with the case's severity column.
    EXPECT_EQ(diagnostic.hasAttribute("severity") ? diagnostic.getAttribute("severity") : "",
              c.severity)
        << c.name;
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Message")), c.text) << c.name;
    EXPECT_EQ(pemb_test::TextOf(diagnostic.getElement("Parameter")), c.parameter) << c.name;
  }
}

// The end of the record loop lets messages through again.
TEST_F(ModelCallbackTest, TheRecordLoopClearsTheSuppressFlag) {
  Start(nullptr);
  PEMB::CPEMBModelCallback& callback = peer_->getCallback();
  callback.setSuppress(true);
  int detail = 0;
  EXPECT_EQ(peer_->nextRecord(&detail), MORVEXT_NO_MORE_RECORDS);
  EXPECT_FALSE(callback.suppress());
  // Exactly one detail after the loop shows that suppression is lifted, not merely reset on the
  // object.
  callback.reportMessage(CMessage(1901, "Indexing", 100, "utf-8"));
  EXPECT_EQ(host_.statusDetails.size(), 1u);
}

// The callback's cancel flag is the peer's: set by a cancel, cleared by the
// next start.
TEST_F(ModelCallbackTest, CancelRequestFollowsThePeer) {
  Start(nullptr);
  PEMB::ICallback& callback = peer_->getCallback();
  EXPECT_FALSE(callback.isCancelRequested());
  int detail = 0;
  EXPECT_EQ(peer_->cancelExecution(&detail), MORVEXT_OK);
  EXPECT_TRUE(callback.isCancelRequested());
  EXPECT_TRUE(peer_->wasCancelled());
  // A second start over the same peer clears the cancel request that the earlier cancel left on
  // the callback.
  ASSERT_EQ(peer_->beginExecution(host_.iterator(), host_.progress(), &detail), MORVEXT_OK);
  EXPECT_FALSE(callback.isCancelRequested());
}

// Before a run there is no listener: nothing is reported, nothing fails.
TEST(ModelCallback, WithoutAListenerNothingIsReported) {
  morvext::StandInHost host;
  std::unique_ptr<MorvextCppHelper::HostHelper> helper(
      MorvextCppHelper::HostHelper::create(host.host()));
  PEMB::CPEMBModelCallback callback;
  // There is neither a host helper nor a listener yet, so this report is dropped.
  callback.reportMessage(CMessage(1901, "Indexing", 40, "utf-8"));
  callback.setHostHelper(helper.get());
  callback.reportMessage(CMessage(1901, "Indexing", 40, "utf-8"));
  EXPECT_TRUE(host.statusDetails.empty());
  // With a helper but no listener the callback does not even build a status document.
  EXPECT_EQ(host.documentsMade(), 0);
  callback.setListener(host.progress());
  callback.reportMessage(CMessage(1901, "Indexing", 40, "utf-8"));
  // Once the listener is set, the helper given earlier is used and the report arrives.
  EXPECT_EQ(host.statusDetails.size(), 1u);
}

}  // namespace

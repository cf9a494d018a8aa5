// The status detail of engine messages as the host's progress listener of
// the stand-in host receives it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "nodes/helper/common/MessageStatus.h"
#include "platform/morvext/StandInHost.h"

namespace PEMB {
namespace {

using MorvextCppHelper::HostHelper;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLTextIterator;

// Joins every text section of the element, so an element without text gives an empty string.
std::string Texts(const XMLElement& element) {
  std::string text;
  XMLTextIterator sections = element.getTextSections();
  while (sections.hasMore()) text += sections.next();
  return text;
}

class MessageStatusTest : public ::testing::Test {
 protected:
  // helper_ is built from host_, which is declared first and therefore constructed first; swapping
  // the two field declarations would hand an unconstructed host to HostHelper::create.
  MessageStatusTest() : helper_(HostHelper::create(host_.host())) {}

  // What the listener received last, read back: code, subCode, severity
  // ("-" when absent), Message text, Parameter text.
  std::string LastReport() {
    // The marker stands in for an empty list, so that back() is never called on it.
    if (host_.statusDetails.empty()) return "<nothing>";
    // The last raw document the listener received is parsed again through the helper, so the
    // checks read the XML exactly as the host got it.
    XMLDocument document = helper_->createFromContents(host_.statusDetails.back());
    EXPECT_EQ("StatusDetail", document.getName());
    XMLElement diagnostic = document.getElement("Diagnostic");
    const std::string severity =
        diagnostic.hasAttribute("severity") ? diagnostic.getAttribute("severity") : "-";
    return diagnostic.getAttribute("code") + "|" + diagnostic.getAttribute("subCode") + "|" +
           severity + "|" + Texts(diagnostic.getElement("Message")) + "|" +
           Texts(diagnostic.getElement("Parameter"));
  }

  morvext::StandInHost host_;
  std::unique_ptr<HostHelper> helper_;
};

TEST_F(MessageStatusTest, ContentByLevel) {
  MessageStatusOptions plain;
  MessageStatusOptions detailed;
  detailed.reportDetail = true;
  MessageStatusOptions errors;
  errors.errorSeverity = true;
  struct Case {
    const char* what;
    CMessage message;
    // options is a reference, which works because the option objects declared above outlive the
    // case array.
    const MessageStatusOptions& options;
    std::string report;
  };
  // Each expected report is code|subCode|severity|Message|Parameter. "other level" uses the errors
  // options to show that errorSeverity changes nothing outside level 5.
  const Case cases[] = {
      {"progress", CMessage(12, "Indexing", 40, "windows-1252"), plain,
       "12|0|information|Indexing {0}%|40"},
      {"information", CMessage(13, CMessage::MSG_INFORMATION, "Info", "windows-1252"), plain,
       "13|3|information|Info|"},
      {"warning", CMessage(14, CMessage::MSG_WARNING, "Careful", "windows-1252"), plain,
       "14|4|warning|Careful|"},
      {"error by default", CMessage(15, CMessage::MSG_ERROR, "Broken", "windows-1252"), plain,
       "15|5|-||"},
      {"error asked for", CMessage(15, CMessage::MSG_ERROR, "Broken", "windows-1252"), errors,
       "15|5|error|Broken|"},
      {"detail asked for", CMessage(16, CMessage::MSG_DETAIL, "Step", "windows-1252"), detailed,
       "16|6|information|Step|"},
      {"other level", CMessage(17, static_cast<CMessage::EMsgLevel>(2), "Odd", "windows-1252"),
       errors, "17|2|-||"},
  };
  for (const Case& c : cases) {
    // Every case here must be reported: the detail case carries the detailed options, and no id is
    // one of the dropped pair.
    EXPECT_TRUE(ReportMessageStatus(c.message, c.options, *helper_, host_.progress())) << c.what;
    EXPECT_EQ(c.report, LastReport()) << c.what;
  }
  // Both children are there, in this order, even when empty.
  const std::string& last = host_.statusDetails.back();
  // The last case is the unknown level, so this checks the child order when both children are
  // empty.
  EXPECT_LT(last.find("<Message"), last.find("<Parameter")) << last;
  // Equal counts show that each host document made while building and reporting was released
  // again.
  EXPECT_EQ(host_.documentsMade(), host_.documentsReleased());
}

TEST_F(MessageStatusTest, DroppedMessages) {
  MessageStatusOptions plain;
  MessageStatusOptions detailed;
  detailed.reportDetail = true;
  MessageStatusOptions suppressed;
  // reportDetail is set as well, to show that suppress still wins over it.
  suppressed.reportDetail = true;
  suppressed.suppress = true;
  MessageStatusOptions keepSteps;
  keepSteps.dropEngineSteps = false;
  const CMessage detail(16, CMessage::MSG_DETAIL, "Step", "windows-1252");
  const CMessage warning(14, CMessage::MSG_WARNING, "Careful", "windows-1252");
  struct Case {
    const char* what;
    CMessage message;
    const MessageStatusOptions& options;
    bool reported;
  };
  // "id 2215" is a warning under detailed options, to show that the id rule applies whatever the
  // level; "id 2216 kept" shows dropEngineSteps = false letting the same message through.
  const Case cases[] = {
      {"detail without details", detail, plain, false},
      {"detail with details", detail, detailed, true},
      {"suppressed", warning, suppressed, false},
      {"id 2215", CMessage(2215, CMessage::MSG_WARNING, "x", "windows-1252"), detailed, false},
      {"id 2216", CMessage(2216, 40), detailed, false},
      {"id 2216 kept", CMessage(2216, 40), keepSteps, true},
      {"id 2217", CMessage(2217, 40), plain, true},
  };
  for (const Case& c : cases) {
    const size_t before = host_.statusDetails.size();
    const int made = host_.documentsMade();
    EXPECT_EQ(c.reported, ReportMessageStatus(c.message, c.options, *helper_, host_.progress()))
        << c.what;
    EXPECT_EQ(before + (c.reported ? 1 : 0), host_.statusDetails.size()) << c.what;
    if (!c.reported) {
      // A dropped message must not make any host document, since the filter runs before
      // MakeMessageStatus.
      EXPECT_EQ(made, host_.documentsMade()) << c.what << ": nothing built";
    }
  }
  // A null listener returns false before the filter runs, even for a warning the plain options
  // would report.
  EXPECT_FALSE(ReportMessageStatus(warning, plain, *helper_, nullptr));
}

}  // namespace
}  // namespace PEMB

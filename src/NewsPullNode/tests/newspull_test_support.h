// What the web-feed node's tests share: a server installation in a scratch
// directory T - the module directory T/x/y/module, whose conf/ry_server.conf
// names T/data as the server data directory, and T/jre/bin/java, the
// scripted stand-in for the feed reader (fake_java.cpp), which does what the
// module's "behaviour" file says - a stand-in host pointing at it, peers made
// on that host, status details read back as one line each, and runs drained
// record by record.
#ifndef PEMB_SRC_NEWSPULLNODE_TESTS_NEWSPULL_TEST_SUPPORT_H_
#define PEMB_SRC_NEWSPULLNODE_TESTS_NEWSPULL_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "src/NewsPullNode/NewsPullNodePeer.h"
#include "tallyledger/src/TallyLedger.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace newspull_test {

// What a drained run gave: one line per record ("title|short|description|
// authors|contributors|published|modified") and the result that ended it.
struct Drained {
  std::vector<std::string> records;
  int result = MORVEXT_OK;
};

class NewsPullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dir_.file("x/y/module");
    dir_.writeFile("x/y/module/conf/ry_server.conf",
                   "grava_server_data_dir = " + dir_.file("data") + "\n");
    std::filesystem::create_directories(dir_.file("data"));
    std::filesystem::create_directories(dir_.file("jre/bin"));
    std::filesystem::create_symlink(PEMB_TEST_FAKE_JAVA, dir_.file("jre/bin/java"));
    SetBehaviour("exitearly");  // a result without entries
    host_.hasInput = false;
    host_.libraryPath = module_ + "/bin/libNewsPull.so";
  }

  void SetBehaviour(const std::string& behaviour) {
    dir_.writeFile("x/y/module/behaviour", behaviour + "\n");
  }
  void SetParameters(const std::vector<morvext::Parameter>& parameters) {
    host_.parametersText = morvext::ParametersXml(parameters);
  }
  std::unique_ptr<PEMB::NewsPullNodePeer> MakePeer() {
    return std::make_unique<PEMB::NewsPullNodePeer>(host_.node(), host_.host());
  }
  // A peer configured with `parameters` (which must be accepted).
  std::unique_ptr<PEMB::NewsPullNodePeer> ConfiguredPeer(
      const std::vector<morvext::Parameter>& parameters) {
    SetParameters(parameters);
    std::unique_ptr<PEMB::NewsPullNodePeer> peer = MakePeer();
    int detail = 0;
    EXPECT_EQ(peer->configure(&detail), MORVEXT_OK);
    return peer;
  }

  // The status details from the `from`th on, one line each:
  //   "<severity>[ <code>]: <message>[ []]"  ("[]": an empty "Parameter")
  //   "raw: <text>" for a text that is not a "StatusDetail".
  std::vector<std::string> Statuses(size_t from = 0) {
    std::vector<std::string> lines;
    for (size_t i = from; i < host_.statusDetails.size(); ++i) {
      lines.push_back(StatusLine(host_.statusDetails[i]));
    }
    return lines;
  }
  std::string StatusLine(const std::string& text) {
    const MorvextCppHelper::XMLDocument document = pemb_test::Parse(host_.host(), text);
    if (document.getName() != "StatusDetail") return "raw: " + text;
    const MorvextCppHelper::XMLElement diagnostic = document.getElement("Diagnostic");
    std::string line = diagnostic.getAttribute("severity");
    if (diagnostic.hasAttribute("code")) line += " " + diagnostic.getAttribute("code");
    if (diagnostic.hasAttribute("subCode")) line += " sub " + diagnostic.getAttribute("subCode");
    const MorvextCppHelper::XMLElement message =
        MorvextCppHelper::FirstChild(diagnostic, "Message");
    line += ": " + (message.isValid() ? pemb_test::TextOf(message) : std::string("<none>"));
    const MorvextCppHelper::XMLElement parameter =
        MorvextCppHelper::FirstChild(diagnostic, "Parameter");
    if (parameter.isValid()) line += " [" + pemb_test::TextOf(parameter) + "]";
    return line;
  }

  // Records until nextRecord answers other than 0 (or `limit` records).
  static Drained Drain(PEMB::NewsPullNodePeer& peer, size_t limit = 100) {
    Drained drained;
    while (drained.records.size() < limit) {
      int detail = 0;
      drained.result = peer.nextRecord(&detail);
      if (drained.result != MORVEXT_OK) break;
      std::string line;
      for (unsigned long field = 0; field < PEMB::NewsPullNodePeer::kFieldCount; ++field) {
        void* value = nullptr;
        unsigned long size = 0;
        EXPECT_EQ(peer.getRecordValue(field, &value, &size, &detail), MORVEXT_OK) << field;
        if (field > 0) line += "|";
        if (value == nullptr) {
          line += "<null>";
        } else if (field >= PEMB::NewsPullNodePeer::kPublishedDateField) {
          EXPECT_EQ(size, 8u) << field;
          long long number = 0;
          std::memcpy(&number, value, sizeof number);
          line += std::to_string(number);
        } else {
          line += std::string(static_cast<char*>(value), size);
        }
      }
      drained.records.push_back(line);
    }
    return drained;
  }

  // The ids of the stored sessions of the node's user, in table order.
  static std::vector<std::string> StoredSessions() {
    std::vector<PEMB::IDSession*> sessions = PEMB::GetAllSessions("Ambrel");
    std::vector<std::string> ids;
    for (PEMB::IDSession* session : sessions) ids.push_back(session->GetSessionID());
    PEMB::FreeSessionTable(sessions);
    return ids;
  }

  pemb_test::TempDir dir_;
  std::string module_;
  morvext::StandInHost host_;
};

}  // namespace newspull_test

#endif  // PEMB_SRC_NEWSPULLNODE_TESTS_NEWSPULL_TEST_SUPPORT_H_

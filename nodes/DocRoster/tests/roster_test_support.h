// What the file-list node's tests through the stand-in host share: the node
// library loaded and bound, a source run drained record by record, and the
// status details read back.
#ifndef PEMB_NODES_DOCROSTER_TESTS_ROSTER_TEST_SUPPORT_H_
#define PEMB_NODES_DOCROSTER_TESTS_ROSTER_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/TempDir.h"

namespace docroster_test {

// One record: its fields as texts.
using Record = std::vector<std::string>;

// What a drained run gave.
struct Drained {
  std::vector<Record> records;
  int result = MORVEXT_OK;  // the nextRecord result that ended it
  int detail = 0;           // the error detail written with it
};

// One "StatusDetail" read back.
struct Status {
  std::string code, subCode, severity, message, parameter;
};

class RosterNodeTest : public ::testing::Test {
 protected:
  // Loads `path` (a copy of it when `copy`, so that its stored host table
  // starts fresh) and points the host at a source run.
  void Load(const std::string& path, bool copy) {
    if (copy) {
      ASSERT_NO_FATAL_FAILURE(
          pemb_test::LoadNodeCopy(dir_, path, "node/bin/libDocRoster.so", library_));
    } else {
      std::string error;
      library_ = morvext::NodeLibrary::Open(path, error);
      ASSERT_NE(library_, nullptr) << error;
    }
    node_ = library_->entryPoints();
    host_.hasInput = false;
    host_.libraryPath = "/opt/pemb/ext/bin/vorn.PEMBServer/bin/libDocRoster.so";
  }

  void SetParameters(const std::vector<morvext::Parameter>& parameters) {
    host_.parametersText = morvext::ParametersXml(parameters);
  }

  // Initialised over the host, a source peer made and configured; the
  // configure result.
  int Configure(void*& peer, int& detail) {
    EXPECT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
    peer = nullptr;
    detail = 0;
    EXPECT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
    return node_.configure(peer, &detail);
  }

  // Up to `limit` records of `fields` fields, until nextRecord answers
  // other than 0.
  Drained Drain(void* peer, size_t fields, size_t limit = SIZE_MAX) {
    Drained drained;
    while (drained.records.size() < limit) {
      drained.detail = 0;
      drained.result = node_.nextRecord(peer, &drained.detail);
      if (drained.result != MORVEXT_OK) break;
      Record record;
      for (size_t field = 0; field < fields; ++field) {
        void* value = nullptr;
        unsigned long size = 0;
        int detail = 0;
        EXPECT_EQ(node_.getRecordValue(peer, field, &value, &size, &detail), MORVEXT_OK);
        record.emplace_back(value == nullptr ? "<null>"
                                             : std::string(static_cast<char*>(value), size));
      }
      drained.records.push_back(record);
    }
    return drained;
  }

  // A whole run: begin, drain, end.
  Drained Run(void* peer, size_t fields) {
    int detail = 0;
    EXPECT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_OK);
    Drained drained = Drain(peer, fields);
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
    return drained;
  }

  void Finish(void* peer) { pemb_test::Finish(node_, host_, peer); }

  Status ReadStatus(const std::string& text) {
    const MorvextCppHelper::XMLDocument document = pemb_test::Parse(host_.host(), text);
    EXPECT_EQ(document.getName(), "StatusDetail");
    const MorvextCppHelper::XMLElement diagnostic = document.getElement("Diagnostic");
    const auto attribute = [&](const char* name) {
      return diagnostic.hasAttribute(name) ? diagnostic.getAttribute(name) : "<none>";
    };
    return {attribute("code"), attribute("subCode"), attribute("severity"),
            pemb_test::TextOf(diagnostic.getElement("Message")),
            pemb_test::TextOf(diagnostic.getElement("Parameter"))};
  }

  // The calls of host function `function` so far.
  long Calls(const std::string& function) const {
    return std::count_if(host_.journal().begin(), host_.journal().end(),
                         [&](const morvext::Call& call) { return call.function == function; });
  }

  pemb_test::TempDir dir_;
  morvext::StandInHost host_;
  std::unique_ptr<morvext::NodeLibrary> library_;
  morvext::NodeEntryPoints node_;
};

// The first field of each record, sorted.
inline std::vector<std::string> SortedPaths(const std::vector<Record>& records) {
  std::vector<std::string> paths;
  for (const Record& record : records) paths.push_back(record.at(0));
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace docroster_test

#endif  // PEMB_NODES_DOCROSTER_TESTS_ROSTER_TEST_SUPPORT_H_

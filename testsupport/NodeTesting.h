// Test support for node libraries driven in-process through the stand-in
// host: a private copy of a node library, loaded and bound; every peer
// entry point called with a null peer; the text of a host element.
//
// Header-only, so only tests that include it need the host stand-in
// (morvext_host) and the host plug-in helper. The entry points are called
// through their C types: a test target that includes this header builds
// with -fno-sanitize=function under clang (NodeLibrary.h).
//
// Ownership: the caller owns the library it is handed and the directory the
// copy is written into. Thread-safety: as the node's entry points. Errors:
// LoadNodeCopy fails the current test (wrap it in ASSERT_NO_FATAL_FAILURE);
// the others throw only what the node or the helper throws.
#ifndef PEMB_TESTSUPPORT_NODETESTING_H_
#define PEMB_TESTSUPPORT_NODETESTING_H_

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "testsupport/TempDir.h"

namespace pemb_test {

// Loads a copy of the node library at `path`, written as `name` into `dir`,
// so that the library's state (its stored host table) starts fresh, and
// checks that it exports every required entry point.
inline void LoadNodeCopy(const TempDir& dir, const std::string& path, const std::string& name,
                         std::unique_ptr<morvext::NodeLibrary>& library) {
  const std::string copy = dir.writeFile(name, ReadWholeFile(path));
  std::string error;
  library = morvext::NodeLibrary::Open(copy, error);
  ASSERT_NE(library, nullptr) << error;
  ASSERT_EQ(library->missing(), std::vector<std::string>()) << path;
}

// Calls every peer entry point of `node` with a null peer, the optional
// ones only when bound; the entry points' names with their results.
// `records` and `progress` go to morvext_peer_beginExecution.
inline std::vector<std::pair<std::string, int>> CallWithNullPeer(
    const morvext::NodeEntryPoints& node, MORVEXTIterator* records, MORVEXTProgress* progress) {
  char buffer[64];
  unsigned long needed = 0;
  int detail = 0;
  void* value = nullptr;
  unsigned long size = 0;
  std::vector<std::pair<std::string, int>> results = {
      {"morvext_destroy_peer", node.destroyPeer(nullptr, &detail)},
      {"morvext_peer_configure", node.configure(nullptr, &detail)},
      {"morvext_peer_getDataModel",
       node.getDataModel(nullptr, 0, buffer, sizeof buffer, &needed, &detail)},
  };
  if (node.getRequiredInputFields != nullptr) {
    results.emplace_back(
        "morvext_peer_getRequiredInputFields",
        node.getRequiredInputFields(nullptr, buffer, sizeof buffer, &needed, &detail));
  }
  const std::pair<std::string, int> rest[] = {
      {"morvext_peer_getExecutionRequirements",
       node.getExecutionRequirements(nullptr, buffer, sizeof buffer, &needed, &detail)},
      {"morvext_peer_beginExecution", node.beginExecution(nullptr, records, progress, &detail)},
      {"morvext_peer_nextRecord", node.nextRecord(nullptr, &detail)},
      {"morvext_peer_getRecordValue", node.getRecordValue(nullptr, 0, &value, &size, &detail)},
      {"morvext_peer_endExecution", node.endExecution(nullptr, &detail)},
      {"morvext_peer_cancelExecution", node.cancelExecution(nullptr, &detail)},
      {"morvext_peer_getErrorDetail",
       node.getErrorDetail(nullptr, buffer, sizeof buffer, &needed, &detail)},
  };
  results.insert(results.end(), std::begin(rest), std::end(rest));
  return results;
}

// The element's text sections, joined.
inline std::string TextOf(const MorvextCppHelper::XMLElement& element) {
  std::string text;
  for (MorvextCppHelper::XMLTextIterator it = element.getTextSections(); it.hasMore();) {
    text += it.next();
  }
  return text;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_NODETESTING_H_

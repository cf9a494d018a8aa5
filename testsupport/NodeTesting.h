// Test support for node libraries driven in-process through the stand-in
// host: a private copy of a node library, loaded and bound; every peer
// entry point called with a null peer; a text fetched by the two-call
// protocol, and the module information and error detail every node hands
// out; a host document parsed, and a peer's end with the check that the
// node gave back what it took from the host; the text of a host element.
//
// Header-only, so only tests that include it need the host stand-in
// (morvext_host) and the host plug-in helper. The entry points are called
// through their C types: a test target that includes this header builds
// with -fno-sanitize=function under clang (NodeLibrary.h).
//
// Ownership: the caller owns the library it is handed and the directory the
// copy is written into. Thread-safety: as the node's entry points. Errors:
// LoadNodeCopy fails the current test (wrap it in ASSERT_NO_FATAL_FAILURE);
// the Fetch and Expect helpers fail it (non-fatally) when the node breaks
// the protocol; all throw what the node or the helper throws.
#ifndef PEMB_TESTSUPPORT_NODETESTING_H_
#define PEMB_TESTSUPPORT_NODETESTING_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/StandInHost.h"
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

// `text` as a host document, read through the helper over `host` as a node
// would read it.
inline MorvextCppHelper::XMLDocument Parse(MORVEXTHost* host, const std::string& text) {
  MorvextCppHelper::XMLDocument document;
  document.createFromString(host, text);
  return document;
}

// A node's writing side of the two-call protocol (an entry point with its
// other arguments bound).
using TextFetch = std::function<int(char* buffer, unsigned long size, unsigned long* needed)>;

// The text `fetch` hands out, asked as the protocol has it: a null buffer is
// answered with the size needed, and a buffer of exactly that size takes the
// text and its zero in its last byte, with the same size needed again.
inline std::string FetchText(const TextFetch& fetch) {
  unsigned long needed = 0;
  EXPECT_EQ(fetch(nullptr, 0, &needed), MORVEXT_BUFFER_TOO_SMALL);
  std::vector<char> buffer(needed, '#');
  unsigned long again = 0;
  EXPECT_EQ(fetch(buffer.data(), buffer.size(), &again), MORVEXT_OK);
  EXPECT_EQ(again, needed);
  const auto zero = std::find(buffer.begin(), buffer.end(), '\0');
  EXPECT_EQ(static_cast<unsigned long>(zero - buffer.begin()) + 1, needed);
  return std::string(buffer.begin(), zero);
}

// That a buffer one byte short of `text` and its zero is refused, untouched,
// with the size needed.
inline void ExpectRefusedOneShort(const TextFetch& fetch, const std::string& text) {
  std::string exact(text.size(), '#');
  unsigned long needed = 0;
  EXPECT_EQ(fetch(&exact[0], exact.size(), &needed), MORVEXT_BUFFER_TOO_SMALL);
  EXPECT_EQ(needed, text.size() + 1);
  EXPECT_EQ(exact, std::string(text.size(), '#'));
}

// The module information of a node initialised over `host`: a
// "ModuleInformation" holding a "Module" named `name`, of the house's
// provider and version, with a copyright; by the two-call protocol. The
// text fetched.
inline std::string ExpectModuleInformation(const morvext::NodeEntryPoints& node, MORVEXTHost* host,
                                           const std::string& name) {
  int detail = 0;
  const TextFetch fetch = [&](char* buffer, unsigned long size, unsigned long* needed) {
    return node.getModuleInformation(buffer, size, needed, &detail);
  };
  const std::string text = FetchText(fetch);
  {
    const MorvextCppHelper::XMLDocument document = Parse(host, text);
    EXPECT_EQ(document.getName(), "ModuleInformation");
    const MorvextCppHelper::XMLElement module = document.getElement("Module");
    EXPECT_EQ(module.getAttribute("name"), name);
    EXPECT_EQ(module.getAttribute("provider"), "VORN");
    EXPECT_EQ(module.getAttribute("version"), "1.0.0.0");
    EXPECT_FALSE(module.getAttribute("copyright").empty());
  }
  ExpectRefusedOneShort(fetch, text);
  return text;
}

// The order every node library keeps: no module information before
// morvext_initialise (no host helper yet), a null host refused, then `host`
// taken. Call it under ASSERT_NO_FATAL_FAILURE: a refused `host` is fatal.
inline void ExpectInitialisation(const morvext::NodeEntryPoints& node, MORVEXTHost* host) {
  char buffer[64];
  unsigned long needed = 0;
  int detail = 0;
  EXPECT_EQ(node.getModuleInformation(buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NO_HOST_HELPER);
  EXPECT_EQ(node.initialise(nullptr), MORVEXT_BAD_ARGUMENT);
  ASSERT_EQ(node.initialise(host), MORVEXT_OK);
}

// The error detail `peer` of `node` hands out for each of `codes` passed in
// as the error detail: an "ErrorDetail" holding an error "Diagnostic" of
// that code; by the two-call protocol. `host` parses it.
inline void ExpectErrorDetails(const morvext::NodeEntryPoints& node, void* peer, MORVEXTHost* host,
                               std::initializer_list<int> codes) {
  for (const int code : codes) {
    int detail = code;
    const TextFetch fetch = [&](char* buffer, unsigned long size, unsigned long* needed) {
      return node.getErrorDetail(peer, buffer, size, needed, &detail);
    };
    const std::string text = FetchText(fetch);
    {
      const MorvextCppHelper::XMLDocument document = Parse(host, text);
      EXPECT_EQ(document.getName(), "ErrorDetail") << code;
      const MorvextCppHelper::XMLElement diagnostic = document.getElement("Diagnostic");
      EXPECT_EQ(diagnostic.getAttribute("code"), std::to_string(code)) << code;
      EXPECT_EQ(diagnostic.getAttribute("severity"), "error") << code;
    }
    ExpectRefusedOneShort(fetch, text);
  }
}

// Destroys `peer` of `node`, cleans the node up, and checks that it gave
// back every document and iterator it took from `host`; `name` marks the
// failures.
inline void Finish(const morvext::NodeEntryPoints& node, const morvext::StandInHost& host,
                   void* peer, const std::string& name = "") {
  int detail = 0;
  EXPECT_EQ(node.destroyPeer(peer, &detail), MORVEXT_OK) << name;
  EXPECT_EQ(node.cleanup(), MORVEXT_OK) << name;
  EXPECT_EQ(host.documentsMade(), host.documentsReleased()) << name;
  EXPECT_EQ(host.iteratorsOpened(), host.iteratorsClosed()) << name;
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

// What every node library's morvext_ entry points share: the peer kinds, the
// reading of the node's own texts and the writing side of the two-call
// protocol, the module information, refusals and the error detail and status
// detail documents, and the guards that keep exceptions from reaching the
// host.
//
// Results are the MORVEXT_ codes of MORVEXT.h.
//
// Guards: an entry point runs its body inside RunEntryPoint (or
// RunPeerEntryPoint, which also answers MORVEXT_BAD_ARGUMENT for a null
// peer, for every peer entry point). An XMLException becomes
// MORVEXT_XML_FAILED, any other exception MORVEXT_FAILED; nothing leaves.
// What the body wrote to the host's error detail before throwing stays.
//
// Ownership: nothing is kept; the caller owns every buffer, document and
// table passed in. Thread-safety: no state of its own; a document is used by
// one thread at a time.
//
// Errors: the document builders throw XMLException when a host call fails
// (and std::bad_alloc); the Read and Write functions only as noted;
// ReportStatus throws only what serialising the document throws.
#ifndef PEMB_NODES_HELPER_NODECONVENTIONS_H_
#define PEMB_NODES_HELPER_NODECONVENTIONS_H_

#include <optional>
#include <string>

#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace MorvextCppHelper {

// The peer kinds that morvext_create_peer is given.
enum PeerKind : int {
  kSourcePeer = 0,        // file-list and web-feed nodes
  kModelBuilderPeer = 3,  // the model node
  kModelScoringPeer = 4,  // the model node makes it; its configure refuses it
  kFileViewerPeer = 5,    // the file-viewer node
};

// Runs `body` (returning int) and answers its result; an XMLException gives
// MORVEXT_XML_FAILED, every other exception MORVEXT_FAILED.
template <typename Body>
int RunEntryPoint(Body&& body) noexcept {
  try {
    return body();
  } catch (const XMLException&) {
    return MORVEXT_XML_FAILED;
  } catch (...) {
    return MORVEXT_FAILED;
  }
}

// MORVEXT_BAD_ARGUMENT for a null peer; otherwise RunEntryPoint over
// `body(*peer)`.
template <typename Peer, typename Body>
int RunPeerEntryPoint(Peer* peer, Body&& body) noexcept {
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  return RunEntryPoint([&]() { return body(*peer); });
}

// morvext_create_peer's body: MORVEXT_BAD_ARGUMENT without `peer`;
// otherwise *peer is emptied, MORVEXT_BAD_PEER_KIND answers a kind the node
// does not make, and *peer = make() (error detail 0 and MORVEXT_FAILED when
// it throws).
template <typename Make>
int CreatePeer(void** peer, bool kindMade, int* errorDetail, Make&& make) noexcept {
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  *peer = nullptr;
  if (!kindMade) return MORVEXT_BAD_PEER_KIND;
  try {
    *peer = make();
    return MORVEXT_OK;
  } catch (...) {
    if (errorDetail != nullptr) *errorDetail = 0;
    return MORVEXT_FAILED;
  }
}

// The guarded bodies of the peer entry points that every node forwards to
// its peer class unchanged: each node's exported C function is one call,
// e.g. PeerCalls<MyPeer>::configure(peer, errorDetail).
template <typename Peer>
struct PeerCalls {
  // morvext_destroy_peer: error detail 1 when the peer's destructor throws.
  static int destroy(void* peer, int* errorDetail) noexcept {
    if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
    try {
      delete static_cast<Peer*>(peer);
      return MORVEXT_OK;
    } catch (...) {
      if (errorDetail != nullptr) *errorDetail = 1;
      return MORVEXT_FAILED;
    }
  }
  static int configure(void* peer, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer),
                             [&](Peer& p) { return p.configure(errorDetail); });
  }
  static int getDataModel(void* peer, int kind, char* buffer, unsigned long size,
                          unsigned long* needed, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.getDataModel(kind, buffer, size, needed, errorDetail);
    });
  }
  static int getExecutionRequirements(void* peer, char* buffer, unsigned long size,
                                      unsigned long* needed, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.getExecutionRequirements(buffer, size, needed, errorDetail);
    });
  }
  static int beginExecution(void* peer, MORVEXTIterator* records, MORVEXTProgress* listener,
                            int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.beginExecution(records, listener, errorDetail);
    });
  }
  static int endExecution(void* peer, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer),
                             [&](Peer& p) { return p.endExecution(errorDetail); });
  }
  static int cancelExecution(void* peer, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer),
                             [&](Peer& p) { return p.cancelExecution(errorDetail); });
  }
  static int nextRecord(void* peer, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer),
                             [&](Peer& p) { return p.nextRecord(errorDetail); });
  }
  static int getRecordValue(void* peer, unsigned long field, void** value, unsigned long* size,
                            int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.getRecordValue(field, value, size, errorDetail);
    });
  }
  static int getRequiredInputFields(void* peer, char* buffer, unsigned long size,
                                    unsigned long* needed, int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.getRequiredInputFields(buffer, size, needed, errorDetail);
    });
  }
  static int getErrorDetail(void* peer, char* buffer, unsigned long size, unsigned long* needed,
                            int* errorDetail) {
    return RunPeerEntryPoint(static_cast<Peer*>(peer), [&](Peer& p) {
      return p.getErrorDetail(buffer, size, needed, errorDetail);
    });
  }
};

// Defines, inside a node library's extern "C" block, the exported peer entry
// points that every node forwards to PeerCalls<Peer> unchanged: destroy,
// configure, getDataModel, beginExecution, endExecution, cancelExecution,
// nextRecord, getRecordValue and getErrorDetail. The node writes
// morvext_create_peer and getExecutionRequirements itself (or
// MORVEXT_FORWARD_EXECUTION_REQUIREMENTS), since they differ by node.
// Each definition is visible; the node's export map decides what leaves the
// library.
#define MORVEXT_ENTRY_POINT __attribute__((visibility("default")))
#define MORVEXT_FORWARD_PEER_ENTRY_POINTS(Peer)                                                \
  MORVEXT_ENTRY_POINT int morvext_destroy_peer(void* peer, int* errorDetail) {                 \
    return MorvextCppHelper::PeerCalls<Peer>::destroy(peer, errorDetail);                      \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_configure(void* peer, int* errorDetail) {               \
    return MorvextCppHelper::PeerCalls<Peer>::configure(peer, errorDetail);                    \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_getDataModel(void* peer, int kind, char* buffer,        \
                                                    unsigned long size, unsigned long* needed, \
                                                    int* errorDetail) {                        \
    return MorvextCppHelper::PeerCalls<Peer>::getDataModel(peer, kind, buffer, size, needed,   \
                                                           errorDetail);                       \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_beginExecution(                                         \
      void* peer, MORVEXTIterator* records, MORVEXTProgress* listener, int* errorDetail) {     \
    return MorvextCppHelper::PeerCalls<Peer>::beginExecution(peer, records, listener,          \
                                                             errorDetail);                     \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_endExecution(void* peer, int* errorDetail) {            \
    return MorvextCppHelper::PeerCalls<Peer>::endExecution(peer, errorDetail);                 \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_cancelExecution(void* peer, int* errorDetail) {         \
    return MorvextCppHelper::PeerCalls<Peer>::cancelExecution(peer, errorDetail);              \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_nextRecord(void* peer, int* errorDetail) {              \
    return MorvextCppHelper::PeerCalls<Peer>::nextRecord(peer, errorDetail);                   \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_getRecordValue(                                         \
      void* peer, unsigned long field, void** value, unsigned long* size, int* errorDetail) {  \
    return MorvextCppHelper::PeerCalls<Peer>::getRecordValue(peer, field, value, size,         \
                                                             errorDetail);                     \
  }                                                                                            \
  MORVEXT_ENTRY_POINT int morvext_peer_getErrorDetail(                                         \
      void* peer, char* buffer, unsigned long size, unsigned long* needed, int* errorDetail) { \
    return MorvextCppHelper::PeerCalls<Peer>::getErrorDetail(peer, buffer, size, needed,       \
                                                             errorDetail);                     \
  }

// morvext_peer_getExecutionRequirements forwarded to PeerCalls<Peer>, for
// the nodes whose peer writes its own requirements.
#define MORVEXT_FORWARD_EXECUTION_REQUIREMENTS(Peer)                                               \
  MORVEXT_ENTRY_POINT int morvext_peer_getExecutionRequirements(                                   \
      void* peer, char* buffer, unsigned long size, unsigned long* needed, int* errorDetail) {     \
    return MorvextCppHelper::PeerCalls<Peer>::getExecutionRequirements(peer, buffer, size, needed, \
                                                                       errorDetail);               \
  }

// Writes `detail` to *errorDetail (when given) and answers MORVEXT_FAILED:
// how a peer refuses what it was given.
int Refuse(int* errorDetail, int detail);

// One of the node's own texts (its parameters, its input data model) by
// ReadHostText from kHostTextFirstSize, e.g.
//   ReadNodeText(node, &MORVEXTNode::getParameters, errorDetail, text);
// The host's result; `text` as ReadHostText leaves it. Throws only
// std::bad_alloc.
using NodeTextFunction = int (*MORVEXTNode::*)(void* handle, char* buffer, unsigned long size,
                                               unsigned long* needed, int* errorDetail);
int ReadNodeText(MORVEXTNode* node, NodeTextFunction function, int* errorDetail, std::string& text);
// The path of the node's file-space entry `name` the same way, from
// kPathFirstSize.
int ReadFileSpacePath(MORVEXTNode* node, const char* name, int* errorDetail, std::string& path);

// The writing side of the two-call protocol: writes length + 1 to *needed
// (when given) in every case; copies the text and its zero and answers
// MORVEXT_OK when `size` is at least that, else answers
// MORVEXT_BUFFER_TOO_SMALL with the buffer untouched. Never throws.
int WriteText(const std::string& text, char* buffer, unsigned long size, unsigned long* needed);
// The document's text (doc2string) by WriteText. Throws XMLException when
// the document cannot be serialised.
int WriteDocument(const XMLDocument& document, char* buffer, unsigned long size,
                  unsigned long* needed);

// What a library says of itself in its module information.
struct ModuleInformation {
  std::string name;
  std::string provider = "VORN";
  std::string version = "1.0.0.0";
  std::string copyright = "Copyright (C) VORN. All rights reserved.";
};

// "ModuleInformation" holding one "Module" with "name", "provider",
// "version" and "copyright", in that order.
XMLDocument MakeModuleInformation(HostHelper& host, const ModuleInformation& module);
// The module information written by WriteText; MORVEXT_NO_HOST_HELPER when
// no host helper can be made (a null host). Throws XMLException.
int WriteModuleInformation(MORVEXTHost* host, const ModuleInformation& module, char* buffer,
                           unsigned long size, unsigned long* needed);

// "ErrorDetail" holding one "Diagnostic" with "severity" = "error" and
// "code" = `code` in decimal.
XMLDocument MakeErrorDetail(HostHelper& host, int code);
// The error detail written by WriteText. Throws XMLException.
int WriteErrorDetail(HostHelper& host, int code, char* buffer, unsigned long size,
                     unsigned long* needed);

// The content of one "StatusDetail". An attribute or child left empty
// (nullopt) is not written; an empty text gives an empty element.
struct StatusDiagnostic {
  std::optional<int> code;
  std::optional<int> subCode;
  std::optional<std::string> severity;   // an XMLEntities value: "information", ...
  std::optional<std::string> message;    // the "Message" child's text
  std::optional<std::string> parameter;  // the "Parameter" child's text
};

// "StatusDetail" holding one "Diagnostic" with the children "Message" then
// "Parameter" and the attributes "code", "subCode", "severity", in those
// orders, as far as `diagnostic` gives them. Numbers in decimal ("%d").
XMLDocument MakeStatusDetail(HostHelper& host, const StatusDiagnostic& diagnostic);
// Hands the document's text, and its length without the zero, to the
// listener's report; its result is not looked at. A null listener: nothing
// (the document is not serialised).
void ReportStatus(MORVEXTProgress* listener, const XMLDocument& document);
// The same for a ready text.
void ReportStatusText(MORVEXTProgress* listener, const std::string& text);

}  // namespace MorvextCppHelper

#endif  // PEMB_NODES_HELPER_NODECONVENTIONS_H_

// The entry points of the DocRoster node library: plain functions the host
// binds by name, each a thin guard over the module or the peer
// (DocRosterNodeModule.h, DocRosterNodePeer.h). No exception leaves them
// (NodeConventions.h).
#include "common/Export.h"
#include "nodes/DocRoster/DocRosterNodeModule.h"
#include "nodes/DocRoster/DocRosterNodePeer.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/MORVEXT.h"

namespace {

using MorvextCppHelper::CreatePeer;
using MorvextCppHelper::PeerCalls;
using MorvextCppHelper::RunEntryPoint;
using MorvextCppHelper::RunPeerEntryPoint;

// Written once by morvext_initialise, before any other entry point runs.
MORVEXTHost* g_host = nullptr;

DocRosterNodePeer* Peer(void* peer) { return static_cast<DocRosterNodePeer*>(peer); }

}  // namespace

extern "C" {

PEMB_EXPORT int morvext_initialise(MORVEXTHost* host) {
  if (host == nullptr) return MORVEXT_BAD_ARGUMENT;
  g_host = host;
  return MORVEXT_OK;
}

PEMB_EXPORT int morvext_cleanup() { return MORVEXT_OK; }

PEMB_EXPORT int morvext_getModuleInformation(char* buffer, unsigned long size,
                                             unsigned long* needed, int* errorDetail) {
  return RunEntryPoint([&]() {
    return DocRosterNodeModule::getModuleInformation(g_host, buffer, size, needed, errorDetail);
  });
}

PEMB_EXPORT int morvext_create_peer(MORVEXTNode* node, int kind, void*, void** peer,
                                    int* errorDetail) {
  return CreatePeer(peer, kind == MorvextCppHelper::kSourcePeer, errorDetail,
                    [&] { return new DocRosterNodePeer(node, g_host); });
}

PEMB_EXPORT int morvext_destroy_peer(void* peer, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::destroy(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_configure(void* peer, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::configure(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_getDataModel(void* peer, int kind, char* buffer, unsigned long size,
                                          unsigned long* needed, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::getDataModel(peer, kind, buffer, size, needed, errorDetail);
}

// The node states no execution requirements (a null peer is refused all
// the same, as on every peer entry point).
PEMB_EXPORT int morvext_peer_getExecutionRequirements(void* peer, char*, unsigned long,
                                                      unsigned long*, int*) {
  return RunPeerEntryPoint(Peer(peer), [](DocRosterNodePeer&) { return MORVEXT_NOT_SUPPORTED; });
}

PEMB_EXPORT int morvext_peer_beginExecution(void* peer, MORVEXTIterator* records,
                                            MORVEXTProgress* listener, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::beginExecution(peer, records, listener, errorDetail);
}

PEMB_EXPORT int morvext_peer_endExecution(void* peer, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::endExecution(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_cancelExecution(void* peer, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::cancelExecution(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_nextRecord(void* peer, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::nextRecord(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_getRecordValue(void* peer, unsigned long field, void** value,
                                            unsigned long* size, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::getRecordValue(peer, field, value, size, errorDetail);
}

PEMB_EXPORT int morvext_peer_getErrorDetail(void* peer, char* buffer, unsigned long size,
                                            unsigned long* needed, int* errorDetail) {
  return PeerCalls<DocRosterNodePeer>::getErrorDetail(peer, buffer, size, needed, errorDetail);
}

}  // extern "C"

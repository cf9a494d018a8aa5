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

MORVEXT_FORWARD_PEER_ENTRY_POINTS(DocRosterNodePeer)

// The node states no execution requirements (a null peer is refused all
// the same, as on every peer entry point).
PEMB_EXPORT int morvext_peer_getExecutionRequirements(void* peer, char*, unsigned long,
                                                      unsigned long*, int*) {
  return RunPeerEntryPoint(Peer(peer), [](DocRosterNodePeer&) { return MORVEXT_NOT_SUPPORTED; });
}

}  // extern "C"

// The entry points of the PEMBModel node library: plain functions the host
// binds by name (getRequiredInputFields by its C++ name), each a thin guard
// over the module or the peer (PEMBModelModule.h, PEMBModelPeer.h). No
// exception leaves them (NodeConventions.h).
#include "common/Export.h"
#include "nodes/PEMBModel/PEMBModelModule.h"
#include "nodes/PEMBModel/PEMBModelPeer.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/MORVEXT.h"

namespace {

using MorvextCppHelper::CreatePeer;
using MorvextCppHelper::PeerCalls;
using MorvextCppHelper::RunEntryPoint;
using PEMB::CPEMBModelPeer;

// Written once by morvext_initialise, before any other entry point runs.
MORVEXTHost* g_host = nullptr;

}  // namespace

PEMB_EXPORT int morvext_peer_getRequiredInputFields(void* peer, char* buffer, unsigned long size,
                                                    unsigned long* needed, int* errorDetail) {
  return PeerCalls<CPEMBModelPeer>::getRequiredInputFields(peer, buffer, size, needed, errorDetail);
}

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
    return PEMB::CPEMBModelModule::getModuleInformation(g_host, buffer, size, needed, errorDetail);
  });
}

PEMB_EXPORT int morvext_create_peer(MORVEXTNode* node, int kind, void*, void** peer,
                                    int* errorDetail) {
  return CreatePeer(
      peer,
      kind == MorvextCppHelper::kModelBuilderPeer || kind == MorvextCppHelper::kModelScoringPeer,
      errorDetail, [&] { return new CPEMBModelPeer(node, g_host, kind); });
}

MORVEXT_FORWARD_PEER_ENTRY_POINTS(CPEMBModelPeer)
MORVEXT_FORWARD_EXECUTION_REQUIREMENTS(CPEMBModelPeer)

// The host's interaction with a running model; this node offers none.
PEMB_EXPORT int morvext_peer_beginInteraction() { return MORVEXT_OK; }
PEMB_EXPORT int morvext_peer_endInteraction() { return MORVEXT_OK; }
PEMB_EXPORT int morvext_peer_request() { return MORVEXT_OK; }
PEMB_EXPORT int morvext_peer_getRequestReply() { return MORVEXT_OK; }

}  // extern "C"

// The entry points of the NewsPull node library: plain functions the host
// binds by name (getRequiredInputFields by its C++ name), each a thin guard
// over the module or the peer (NewsPullNodeModule.h, NewsPullNodePeer.h). No
// exception leaves them (NodeConventions.h).
#include "common/Export.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/MORVEXT.h"
#include "src/NewsPullNode/NewsPullNodeModule.h"
#include "src/NewsPullNode/NewsPullNodePeer.h"

namespace {

using MorvextCppHelper::CreatePeer;
using MorvextCppHelper::PeerCalls;
using MorvextCppHelper::RunEntryPoint;
using PEMB::NewsPullNodePeer;

// Written once by morvext_initialise, before any other entry point runs.
MORVEXTHost* g_host = nullptr;

}  // namespace

PEMB_EXPORT int morvext_peer_getRequiredInputFields(void* peer, char* buffer, unsigned long size,
                                                    unsigned long* needed, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::getRequiredInputFields(peer, buffer, size, needed,
                                                             errorDetail);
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
    return PEMB::NewsPullNodeModule::getModuleInformation(g_host, buffer, size, needed,
                                                          errorDetail);
  });
}

PEMB_EXPORT int morvext_create_peer(MORVEXTNode* node, int kind, void*, void** peer,
                                    int* errorDetail) {
  return CreatePeer(peer, kind == MorvextCppHelper::kSourcePeer, errorDetail,
                    [&] { return new NewsPullNodePeer(node, g_host); });
}

MORVEXT_FORWARD_PEER_ENTRY_POINTS(NewsPullNodePeer)
MORVEXT_FORWARD_EXECUTION_REQUIREMENTS(NewsPullNodePeer)

}  // extern "C"

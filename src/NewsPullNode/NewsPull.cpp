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

PEMB_EXPORT int morvext_destroy_peer(void* peer, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::destroy(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_configure(void* peer, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::configure(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_getDataModel(void* peer, int kind, char* buffer, unsigned long size,
                                          unsigned long* needed, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::getDataModel(peer, kind, buffer, size, needed, errorDetail);
}

PEMB_EXPORT int morvext_peer_getExecutionRequirements(void* peer, char* buffer, unsigned long size,
                                                      unsigned long* needed, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::getExecutionRequirements(peer, buffer, size, needed,
                                                               errorDetail);
}

PEMB_EXPORT int morvext_peer_beginExecution(void* peer, MORVEXTIterator* records,
                                            MORVEXTProgress* listener, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::beginExecution(peer, records, listener, errorDetail);
}

PEMB_EXPORT int morvext_peer_endExecution(void* peer, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::endExecution(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_cancelExecution(void* peer, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::cancelExecution(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_nextRecord(void* peer, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::nextRecord(peer, errorDetail);
}

PEMB_EXPORT int morvext_peer_getRecordValue(void* peer, unsigned long field, void** value,
                                            unsigned long* size, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::getRecordValue(peer, field, value, size, errorDetail);
}

PEMB_EXPORT int morvext_peer_getErrorDetail(void* peer, char* buffer, unsigned long size,
                                            unsigned long* needed, int* errorDetail) {
  return PeerCalls<NewsPullNodePeer>::getErrorDetail(peer, buffer, size, needed, errorDetail);
}

}  // extern "C"

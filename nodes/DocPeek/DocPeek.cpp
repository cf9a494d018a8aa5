// The entry points of the DocPeek node library: plain functions the host
// binds by name (getRequiredInputFields by its C++ name), each a thin guard
// over the module or the peer (DocPeekModule.h, DocPeekPeer.h). No exception
// leaves them (NodeConventions.h). The library carries the host plug-in
// helper and nothing of the common foundation, so the export attribute is
// spelt here rather than taken from there.
#include "nodes/DocPeek/DocPeekModule.h"
#include "nodes/DocPeek/DocPeekPeer.h"
#include "nodes/helper/NodeConventions.h"
#include "platform/morvext/MORVEXT.h"

namespace {

using MorvextCppHelper::CreatePeer;
using MorvextCppHelper::PeerCalls;
using MorvextCppHelper::RunEntryPoint;
using PEMB::CDocPeekPeer;

// Written once by morvext_initialise, before any other entry point runs.
MORVEXTHost* g_host = nullptr;

}  // namespace

// The export map (DocPeek.map) decides what leaves the library; these are
// the definitions it may name.
#pragma GCC visibility push(default)

int morvext_peer_getRequiredInputFields(void* peer, char* buffer, unsigned long size,
                                        unsigned long* needed, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::getRequiredInputFields(peer, buffer, size, needed, errorDetail);
}

extern "C" {

int morvext_initialise(MORVEXTHost* host) {
  if (host == nullptr) return MORVEXT_BAD_ARGUMENT;
  g_host = host;
  return MORVEXT_OK;
}

int morvext_cleanup() { return MORVEXT_OK; }

int morvext_getModuleInformation(char* buffer, unsigned long size, unsigned long* needed,
                                 int* errorDetail) {
  return RunEntryPoint([&]() {
    return PEMB::CDocPeekModule::getModuleInformation(g_host, buffer, size, needed, errorDetail);
  });
}

int morvext_create_peer(MORVEXTNode* node, int kind, void*, void** peer, int* errorDetail) {
  return CreatePeer(peer, kind == MorvextCppHelper::kFileViewerPeer, errorDetail,
                    [&] { return new CDocPeekPeer(node, g_host, kind); });
}

int morvext_destroy_peer(void* peer, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::destroy(peer, errorDetail);
}

int morvext_peer_configure(void* peer, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::configure(peer, errorDetail);
}

int morvext_peer_getDataModel(void* peer, int kind, char* buffer, unsigned long size,
                              unsigned long* needed, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::getDataModel(peer, kind, buffer, size, needed, errorDetail);
}

int morvext_peer_getExecutionRequirements(void* peer, char* buffer, unsigned long size,
                                          unsigned long* needed, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::getExecutionRequirements(peer, buffer, size, needed, errorDetail);
}

int morvext_peer_beginExecution(void* peer, MORVEXTIterator* records, MORVEXTProgress* listener,
                                int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::beginExecution(peer, records, listener, errorDetail);
}

int morvext_peer_endExecution(void* peer, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::endExecution(peer, errorDetail);
}

int morvext_peer_cancelExecution(void* peer, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::cancelExecution(peer, errorDetail);
}

int morvext_peer_nextRecord(void* peer, int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::nextRecord(peer, errorDetail);
}

int morvext_peer_getRecordValue(void* peer, unsigned long field, void** value, unsigned long* size,
                                int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::getRecordValue(peer, field, value, size, errorDetail);
}

int morvext_peer_getErrorDetail(void* peer, char* buffer, unsigned long size, unsigned long* needed,
                                int* errorDetail) {
  return PeerCalls<CDocPeekPeer>::getErrorDetail(peer, buffer, size, needed, errorDetail);
}

}  // extern "C"

#pragma GCC visibility pop

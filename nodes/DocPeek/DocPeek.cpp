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

using MorvextCppHelper::RunEntryPoint;
using MorvextCppHelper::RunPeerEntryPoint;
using PEMB::CDocPeekPeer;

// Written once by morvext_initialise, before any other entry point runs.
MORVEXTHost* g_host = nullptr;

CDocPeekPeer* Peer(void* peer) { return static_cast<CDocPeekPeer*>(peer); }

}  // namespace

// The export map (DocPeek.map) decides what leaves the library; these are
// the definitions it may name.
#pragma GCC visibility push(default)

int morvext_peer_getRequiredInputFields(void* peer, char* buffer, unsigned long size,
                                        unsigned long* needed, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.getRequiredInputFields(buffer, size, needed, errorDetail);
  });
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
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  *peer = nullptr;
  if (kind != MorvextCppHelper::kFileViewerPeer) return MORVEXT_BAD_PEER_KIND;
  try {
    *peer = new CDocPeekPeer(node, g_host, kind);
    return MORVEXT_OK;
  } catch (...) {
    if (errorDetail != nullptr) *errorDetail = 0;
    return MORVEXT_FAILED;
  }
}

int morvext_destroy_peer(void* peer, int* errorDetail) {
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  try {
    delete Peer(peer);
    return MORVEXT_OK;
  } catch (...) {
    if (errorDetail != nullptr) *errorDetail = 1;
    return MORVEXT_FAILED;
  }
}

int morvext_peer_configure(void* peer, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) { return p.configure(errorDetail); });
}

int morvext_peer_getDataModel(void* peer, int kind, char* buffer, unsigned long size,
                              unsigned long* needed, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.getDataModel(kind, buffer, size, needed, errorDetail);
  });
}

int morvext_peer_getExecutionRequirements(void* peer, char* buffer, unsigned long size,
                                          unsigned long* needed, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.getExecutionRequirements(buffer, size, needed, errorDetail);
  });
}

int morvext_peer_beginExecution(void* peer, MORVEXTIterator* records, MORVEXTProgress* listener,
                                int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.beginExecution(records, listener, errorDetail);
  });
}

int morvext_peer_endExecution(void* peer, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer),
                           [&](CDocPeekPeer& p) { return p.endExecution(errorDetail); });
}

int morvext_peer_cancelExecution(void* peer, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer),
                           [&](CDocPeekPeer& p) { return p.cancelExecution(errorDetail); });
}

int morvext_peer_nextRecord(void* peer, int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) { return p.nextRecord(errorDetail); });
}

int morvext_peer_getRecordValue(void* peer, unsigned long field, void** value, unsigned long* size,
                                int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.getRecordValue(field, value, size, errorDetail);
  });
}

int morvext_peer_getErrorDetail(void* peer, char* buffer, unsigned long size, unsigned long* needed,
                                int* errorDetail) {
  return RunPeerEntryPoint(Peer(peer), [&](CDocPeekPeer& p) {
    return p.getErrorDetail(buffer, size, needed, errorDetail);
  });
}

}  // extern "C"

#pragma GCC visibility pop

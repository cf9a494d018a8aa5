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

MORVEXT_FORWARD_PEER_ENTRY_POINTS(CDocPeekPeer)
MORVEXT_FORWARD_EXECUTION_REQUIREMENTS(CDocPeekPeer)

}  // extern "C"

#pragma GCC visibility pop

/*
 * Loads a node library with dlopen and looks up its entry points by name, filling a
 * NodeEntryPoints table. Open loads the file. The private constructor then binds the table and
 * records which required names were absent. The destructor closes the handle, so every pointer in
 * the table is used within the NodeLibrary's lifetime.
 */
#include "platform/morvext/NodeLibrary.h"

#include <dlfcn.h>

namespace morvext {

const char kRequiredInputFieldsSymbol[] = "_Z35morvext_peer_getRequiredInputFieldsPvPcmPmPi";

namespace {

// Stores the lookup result even when it is null, so an absent symbol leaves its pointer null. The
// name is recorded only when `missing` is given, which keeps optional entry points out of the
// report.
template <typename F>
void Bind(void* library, const char* name, F& function, std::vector<std::string>* missing) {
  function = reinterpret_cast<F>(::dlsym(library, name));
  if (function == nullptr && missing != nullptr) missing->push_back(name);
}

}  // namespace

std::vector<std::string> BindNodeEntryPoints(void* library, NodeEntryPoints& m) {
  std::vector<std::string> missing;
  Bind(library, "morvext_initialise", m.initialise, &missing);
  Bind(library, "morvext_cleanup", m.cleanup, &missing);
  Bind(library, "morvext_getModuleInformation", m.getModuleInformation, &missing);
  Bind(library, "morvext_create_peer", m.createPeer, &missing);
  Bind(library, "morvext_destroy_peer", m.destroyPeer, &missing);
  Bind(library, "morvext_peer_configure", m.configure, &missing);
  Bind(library, "morvext_peer_getDataModel", m.getDataModel, &missing);
  Bind(library, "morvext_peer_getExecutionRequirements", m.getExecutionRequirements, &missing);
  Bind(library, "morvext_peer_beginExecution", m.beginExecution, &missing);
  Bind(library, "morvext_peer_endExecution", m.endExecution, &missing);
  Bind(library, "morvext_peer_cancelExecution", m.cancelExecution, &missing);
  Bind(library, "morvext_peer_nextRecord", m.nextRecord, &missing);
  Bind(library, "morvext_peer_getRecordValue", m.getRecordValue, &missing);
  Bind(library, "morvext_peer_getErrorDetail", m.getErrorDetail, &missing);
  // A null `missing` marks these five as optional: a library that lacks them still returns an
  // empty list.
  Bind(library, kRequiredInputFieldsSymbol, m.getRequiredInputFields, nullptr);
  Bind(library, "morvext_peer_beginInteraction", m.beginInteraction, nullptr);
  Bind(library, "morvext_peer_endInteraction", m.endInteraction, nullptr);
  Bind(library, "morvext_peer_request", m.request, nullptr);
  Bind(library, "morvext_peer_getRequestReply", m.getRequestReply, nullptr);
  return missing;
}

std::unique_ptr<NodeLibrary> NodeLibrary::Open(const std::string& path, std::string& error) {
  // RTLD_NOW makes dlopen fail at once when an undefined symbol cannot be resolved, instead of at
  // the first call that needs it.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* message = ::dlerror();
    // dlerror may return null, so the message falls back to naming the path.
    error = message != nullptr ? message : "cannot load " + path;
    return nullptr;
  }
  return std::unique_ptr<NodeLibrary>(new NodeLibrary(handle));
}

// entryPoints_ is declared before missing_, so its null defaults are already in place when
// missing_'s initialiser binds into it.
NodeLibrary::NodeLibrary(void* handle)
    : handle_(handle), missing_(BindNodeEntryPoints(handle, entryPoints_)) {}

// Drops this handle's reference; RTLD_NODELETE keeps the library's code mapped afterwards.
NodeLibrary::~NodeLibrary() { ::dlclose(handle_); }

}  // namespace morvext

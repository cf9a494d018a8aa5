// morvext::NodeEntryPoints and morvext::NodeLibrary: a node library loaded
// as the host loads it, and its entry points bound by name.
//
// The entry points are typed as the host's tables type them: a peer is a
// void*, whatever class the node makes of it. The call is the same at the
// ABI, but clang's -fsanitize=function compares the C++ types of the call
// and the definition, so a target that calls through these pointers builds
// with -fno-sanitize=function.
//
// Fourteen entry points are required. Optional: the one exported under its
// C++ name, morvext_peer_getRequiredInputFields(void*, char*, unsigned
// long, unsigned long*, int*), and the four interaction entry points, which
// take nothing a node reads.
//
// Ownership: a NodeLibrary owns its handle and closes it when destroyed.
// The library is loaded with every symbol resolved at once, its symbols
// kept to itself and its code mapped for the rest of the process, as the
// host keeps a node library: what the node leaves behind (leaks, threads,
// exit handlers) stays attributable to it. Bound pointers are not owned;
// use them while the NodeLibrary lives.
//
// Thread-safety: binding keeps no state of its own; a NodeLibrary does not
// change after Open, so its const members may be used from any thread. The
// entry points themselves are as safe as the node makes them.
//
// Errors: Open answers null with the loader's message when the file cannot
// be loaded. A missing required entry point leaves its pointer null and is
// named in missing(); the library stays open so that a caller can report
// every name. Nothing throws but std::bad_alloc.
#ifndef PEMB_PLATFORM_MORVEXT_NODELIBRARY_H_
#define PEMB_PLATFORM_MORVEXT_NODELIBRARY_H_

#include <memory>
#include <string>
#include <vector>

#include "platform/morvext/MORVEXT.h"

namespace morvext {

// The exported name of morvext_peer_getRequiredInputFields.
extern const char kRequiredInputFieldsSymbol[];

struct NodeEntryPoints {
  int (*initialise)(MORVEXTHost*) = nullptr;
  int (*cleanup)() = nullptr;
  int (*getModuleInformation)(char*, unsigned long, unsigned long*, int*) = nullptr;
  int (*createPeer)(MORVEXTNode*, int, void*, void**, int*) = nullptr;
  int (*destroyPeer)(void*, int*) = nullptr;
  int (*configure)(void*, int*) = nullptr;
  int (*getDataModel)(void*, int, char*, unsigned long, unsigned long*, int*) = nullptr;
  int (*getExecutionRequirements)(void*, char*, unsigned long, unsigned long*, int*) = nullptr;
  int (*beginExecution)(void*, MORVEXTIterator*, MORVEXTProgress*, int*) = nullptr;
  int (*endExecution)(void*, int*) = nullptr;
  int (*cancelExecution)(void*, int*) = nullptr;
  int (*nextRecord)(void*, int*) = nullptr;
  int (*getRecordValue)(void*, unsigned long, void**, unsigned long*, int*) = nullptr;
  int (*getErrorDetail)(void*, char*, unsigned long, unsigned long*, int*) = nullptr;

  // Optional: null when the library does not export them.
  int (*getRequiredInputFields)(void*, char*, unsigned long, unsigned long*, int*) = nullptr;
  int (*beginInteraction)() = nullptr;
  int (*endInteraction)() = nullptr;
  int (*request)() = nullptr;
  int (*getRequestReply)() = nullptr;
};

// Binds every entry point of `library`, a handle from dlopen, into
// `entryPoints`. Returns the names of the required entry points the
// library lacks, in the order NodeEntryPoints lists them; empty when it has
// them all.
std::vector<std::string> BindNodeEntryPoints(void* library, NodeEntryPoints& entryPoints);

class NodeLibrary {
 public:
  // The library at `path`, loaded and bound; null, with `error` set to the
  // loader's message, when it cannot be loaded.
  static std::unique_ptr<NodeLibrary> Open(const std::string& path, std::string& error);

  ~NodeLibrary();
  NodeLibrary(const NodeLibrary&) = delete;
  NodeLibrary& operator=(const NodeLibrary&) = delete;

  const NodeEntryPoints& entryPoints() const { return entryPoints_; }
  // The required entry points the library lacks (BindNodeEntryPoints).
  const std::vector<std::string>& missing() const { return missing_; }
  // The dlopen handle, for symbols beyond the entry points.
  void* handle() const { return handle_; }

 private:
  explicit NodeLibrary(void* handle);

  void* const handle_;
  NodeEntryPoints entryPoints_;
  std::vector<std::string> missing_;
};

}  // namespace morvext

#endif  // PEMB_PLATFORM_MORVEXT_NODELIBRARY_H_

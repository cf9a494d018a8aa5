// PEMB::CDocPeekModule: what the file-viewer node's library says of itself
// to the host (its "ModuleInformation" document).
//
// Ownership: nothing is kept; the host table and the buffer are the
// caller's. Thread-safety: no state. Errors: XMLException when a host XML
// call fails; the result codes of the writing side of the two-call protocol
// otherwise (NodeConventions.h).
#ifndef PEMB_NODES_DOCPEEK_DOCPEEKMODULE_H_
#define PEMB_NODES_DOCPEEK_DOCPEEKMODULE_H_

#include "platform/morvext/MORVEXT.h"

namespace PEMB {

class CDocPeekModule {
 public:
  static const char MODULE_NAME[];
  static const char MODULE_PROVIDER[];
  static const char MODULE_VERSION[];
  static const char MODULE_COPYRIGHT[];

  CDocPeekModule() = delete;

  // The module information by the writing side of the two-call protocol;
  // 15 for a null host. `errorDetail` is not written.
  static int getModuleInformation(MORVEXTHost* host, char* buffer, unsigned long size,
                                  unsigned long* needed, int* errorDetail);
};

}  // namespace PEMB

#endif  // PEMB_NODES_DOCPEEK_DOCPEEKMODULE_H_

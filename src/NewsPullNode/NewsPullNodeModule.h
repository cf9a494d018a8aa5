// PEMB::NewsPullNodeModule: what the web-feed node's library says of itself
// to the host (its "ModuleInformation" document).
//
// Ownership: nothing is kept; the host table and the buffer are the
// caller's. Thread-safety: no state. Errors: XMLException when a host XML
// call fails; otherwise the results of the writing side of the two-call
// protocol (NodeConventions.h).
#ifndef PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEMODULE_H_
#define PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEMODULE_H_

#include "platform/morvext/MORVEXT.h"

namespace PEMB {

class NewsPullNodeModule {
 public:
  static const char MODULE_NAME[];
  static const char MODULE_PROVIDER[];
  static const char MODULE_VERSION[];
  // Also the "copyright" of the node's request documents.
  static const char MODULE_COPYRIGHT[];

  NewsPullNodeModule() = delete;

  // The module information by the writing side of the two-call protocol;
  // 15 for a null host. `errorDetail` is not written.
  static int getModuleInformation(MORVEXTHost* host, char* buffer, unsigned long size,
                                  unsigned long* needed, int* errorDetail);
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_NEWSPULLNODEMODULE_H_

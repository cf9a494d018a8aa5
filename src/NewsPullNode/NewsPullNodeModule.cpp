/*
 * Holds the four fixed descriptive strings of the module and hands them, packed into
 * MorvextCppHelper::ModuleInformation, to the host-side writer that produces the module
 * information document.
 */
#include "src/NewsPullNode/NewsPullNodeModule.h"

#include "nodes/helper/NodeConventions.h"

namespace PEMB {

const char NewsPullNodeModule::MODULE_NAME[] = "NewsPull Node";
const char NewsPullNodeModule::MODULE_PROVIDER[] = "VORN";
const char NewsPullNodeModule::MODULE_VERSION[] = "1.0.0.0";
const char NewsPullNodeModule::MODULE_COPYRIGHT[] = "Copyright (C) VORN. All rights reserved.";

int NewsPullNodeModule::getModuleInformation(MORVEXTHost* host, char* buffer, unsigned long size,
                                             unsigned long* needed, int* /*errorDetail*/) {
  const MorvextCppHelper::ModuleInformation module = {MODULE_NAME, MODULE_PROVIDER, MODULE_VERSION,
                                                      MODULE_COPYRIGHT};
  return MorvextCppHelper::WriteModuleInformation(host, module, buffer, size, needed);
}

}  // namespace PEMB

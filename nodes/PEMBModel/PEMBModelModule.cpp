#include "nodes/PEMBModel/PEMBModelModule.h"

#include "nodes/helper/NodeConventions.h"

namespace PEMB {

const char CPEMBModelModule::MODULE_NAME[] = "PEMB Model";
const char CPEMBModelModule::MODULE_PROVIDER[] = "VORN";
const char CPEMBModelModule::MODULE_VERSION[] = "1.0.0.0";
const char CPEMBModelModule::MODULE_COPYRIGHT[] = "Copyright (C) VORN. All rights reserved.";

int CPEMBModelModule::getModuleInformation(MORVEXTHost* host, char* buffer, unsigned long size,
                                           unsigned long* needed, int* /*errorDetail*/) {
  const MorvextCppHelper::ModuleInformation module = {MODULE_NAME, MODULE_PROVIDER, MODULE_VERSION,
                                                      MODULE_COPYRIGHT};
  // The helper's answer is returned as it stands; errorDetail is never written here.
  return MorvextCppHelper::WriteModuleInformation(host, module, buffer, size, needed);
}

}  // namespace PEMB

/*
 * Answers the host's request for module information by packing the four fixed strings into a
 * ModuleInformation and letting the shared writer fill the caller's buffer.
 */
#include "nodes/DocRoster/DocRosterNodeModule.h"

#include "nodes/helper/NodeConventions.h"

const char DocRosterNodeModule::MODULE_NAME[] = "DocRosterNode";
const char DocRosterNodeModule::MODULE_PROVIDER[] = "VORN";
const char DocRosterNodeModule::MODULE_VERSION[] = "1.0.0.0";
const char DocRosterNodeModule::MODULE_COPYRIGHT[] = "Copyright (C) VORN. All rights reserved.";

int DocRosterNodeModule::getModuleInformation(MORVEXTHost* host, char* buffer, unsigned long size,
                                              unsigned long* needed, int* /*errorDetail*/) {
  const MorvextCppHelper::ModuleInformation module = {MODULE_NAME, MODULE_PROVIDER, MODULE_VERSION,
                                                      MODULE_COPYRIGHT};
  // errorDetail is left untouched, and the result is the writer's own.
  return MorvextCppHelper::WriteModuleInformation(host, module, buffer, size, needed);
}

/*
 * Defines both memory probes with empty bodies, so nothing is read or written.
 */
#include "common/MemoryUsage.h"

namespace PEMB {

void MemoryUsage::getMemoryUsage(unsigned long&, unsigned long&) {}
void MemoryUsage::getMemoryInfo(std::string&) {}

}  // namespace PEMB

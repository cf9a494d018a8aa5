// PEMB::MemoryUsage: platform memory probes. This platform measures nothing:
// both calls leave their outputs as the caller set them.
#ifndef PEMB_COMMON_MEMORYUSAGE_H_
#define PEMB_COMMON_MEMORYUSAGE_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

class PEMB_EXPORT MemoryUsage {
 public:
  static void getMemoryUsage(unsigned long& first, unsigned long& second);
  static void getMemoryInfo(std::string& info);
};

}  // namespace PEMB

#endif  // PEMB_COMMON_MEMORYUSAGE_H_

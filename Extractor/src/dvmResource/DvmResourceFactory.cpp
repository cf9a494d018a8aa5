/*
 * Turns a resource kind into a newly allocated resource bound to the given callback. The caller
 * owns the result, and any other kind yields nullptr.
 */
#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/IDvmResource.h"

namespace PEMB {

IDvmResource* DvmResourceFactory::createDvmResource(ICallback& callback, DVM_RESOURCE kind) {
  switch (kind) {
    case DVM_RESOURCE_NATIVE_FILES:
      return new DvmNativeResource(callback);
    case DVM_RESOURCE_VORNML:
      return new DvmVORNMLResource(callback);
    default:
      return nullptr;
  }
}

}  // namespace PEMB

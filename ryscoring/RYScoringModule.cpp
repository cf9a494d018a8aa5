/*
 * Exports the C entry points that the component framework calls. Each one checks its handle,
 * forwards to the RYScoringPeer created by wy_create_component, and turns any exception into
 * WY_FAILED so that none crosses the C boundary. The host table that wy_initialise stores in
 * g_host is the one shared state. It is read later by wy_getModuleInformation and passed to every
 * new peer, so wy_initialise must come before both of these.
 */
#include "ryscoring/RYScoringModule.h"

#include <cstring>
#include <memory>
#include <string>

#include "platform/wyframework/WyCppHelper.h"
#include "ryscoring/RYScoringPeer.h"

namespace {

// Kept by wy_initialise for the life of the library; written before any
// component exists and only read afterwards.
WYHost* g_host = nullptr;

// Error detail reported when deleting a component throws.
const int kDetailDeletionFailed = 240003;
// The single option code handed to setOptionCodes once configuration succeeds.
const int kOptionCode = 13;
// What wy_component_getMessages answers for a null component.
const int kNullComponentMessages = 9;

}  // namespace

extern "C" {

// A null table is refused, and any table stored earlier stays in place.
PEMB_EXPORT int wy_initialise(WYHost* host) {
  if (host == nullptr) return WY_BAD_ARGUMENT;
  g_host = host;
  return WY_OK;
}

PEMB_EXPORT int wy_cleanup() { return WY_OK; }

// The module description is built as XML on each call. A host helper is made from g_host and
// released on return.
PEMB_EXPORT int wy_getModuleInformation(char* buffer, unsigned long size, unsigned long* needed,
                                        int*) {
  try {
    std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(g_host));
    if (helper == nullptr) return WY_FAILED;
    WyCppHelperV1::XMLDocument document = helper->createNew("ModuleInformation");
    WyCppHelperV1::XMLElement module = document.getRootElement().addElement("Module");
    module.addAttribute("name", "DERudozudAvez");
    module.addAttribute("provider", "vorn");
    module.addAttribute("version", "1.0.0.0");
    module.addAttribute("copyright", "Copyright the PEMB authors");
    const std::string text = document.getRootElement().doc2string();
    // The needed size counts the terminating zero and is written even when the buffer turns out
    // too small. For example, a 120-character text needs 121 bytes, so a size of 120 gives
    // WY_BUFFER_TOO_SMALL.
    if (needed != nullptr) *needed = text.size() + 1;
    if (buffer == nullptr || text.size() + 1 > size) return WY_BUFFER_TOO_SMALL;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return WY_OK;
  } catch (...) {
    return WY_FAILED;
  }
}

// On any failure `*component` is left untouched. On success the framework owns the peer until it
// passes it to wy_destroy_component.
PEMB_EXPORT int wy_create_component(WYContext* context, void*, RYScoringPeer** component) {
  // Every component operation goes through its context.
  if (component == nullptr || context == nullptr) return WY_BAD_ARGUMENT;
  try {
    RYScoringPeer* peer = new RYScoringPeer(context, g_host);
    *component = peer;
    return WY_OK;
  } catch (...) {
    return WY_FAILED;
  }
}

// Destroys a peer made by wy_create_component. The peer's destructor releases its scorer,
// callback, trace file and data helper.
PEMB_EXPORT int wy_destroy_component(RYScoringPeer* component, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    delete component;
    return WY_OK;
  } catch (...) {
    if (errorDetail != nullptr) *errorDetail = kDetailDeletionFailed;
    return WY_FAILED;
  }
}

// Option codes are declared only after the peer's Configure returns WY_OK. A configure failure is
// returned as it is.
PEMB_EXPORT int wy_component_configure(RYScoringPeer* component, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    const int result = component->Configure(errorDetail);
    if (result != WY_OK) return result;
    WYContext* context = component->GetWYContextHandle();
    // Sends an array holding one element, kOptionCode.
    return context->setOptionCodes(context->handle, &kOptionCode, 1, errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_getDataModel(RYScoringPeer* component, int index, char* buffer,
                                          unsigned long size, unsigned long* needed,
                                          int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    return component->GetDataModel(index, buffer, size, needed, errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_getExecutionRequirements(RYScoringPeer* component, char*,
                                                      unsigned long, unsigned long*, int*) {
  // Any non-null component answers that there are no execution requirements. The buffer arguments
  // are never touched.
  return component == nullptr ? WY_BAD_ARGUMENT : WY_NO_EXECUTION_REQUIREMENTS;
}

PEMB_EXPORT int wy_component_beginExecution(RYScoringPeer* component, WYProgress* progress,
                                            int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    WYContext* context = component->GetWYContextHandle();
    WYIterator* iterator = nullptr;
    // The iterator of input 0 is passed to BeginExecution, which wraps it in a new data helper.
    const int result = context->getInputIterator(context->handle, 0, &iterator, errorDetail);
    if (result != WY_OK) return result;
    return component->BeginExecution(iterator, progress, errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_endExecution(RYScoringPeer* component, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    return component->EndExecution(errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_cancelExecution(RYScoringPeer* component, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    return component->CancelExecution(errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_nextRecord(RYScoringPeer* component, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    return component->NextRecord(errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_getRecordValue(RYScoringPeer* component, unsigned long field,
                                            void** value, unsigned long* size, int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  try {
    return component->GetRecordValue(field, value, size, errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

PEMB_EXPORT int wy_component_getMessages(RYScoringPeer* component, char* buffer, unsigned long size,
                                         unsigned long* needed, int* errorDetail) {
  // This is the only entry point that answers a null component with something other than
  // WY_BAD_ARGUMENT.
  if (component == nullptr) return kNullComponentMessages;
  try {
    return component->GetErrorDetail(buffer, size, needed, errorDetail);
  } catch (...) {
    return WY_FAILED;
  }
}

// The peer's method only writes the flag and returns 0, so no try block surrounds the call.
PEMB_EXPORT int wy_component_getRecordOneRowInOneRowOut(RYScoringPeer* component, long long* flag,
                                                        int* errorDetail) {
  if (component == nullptr) return WY_BAD_ARGUMENT;
  return component->getRecordOneRowInOneRowOut(flag, errorDetail);
}

}  // extern "C"

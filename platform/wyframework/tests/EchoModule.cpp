// A tiny component module for the driver's tests: hands on every input
// field and adds "Echo" (the "text" field followed by the "suffix" setting)
// and "ModelBytes" (the size of the container entry "vornml"). The settings
// "raise_signal" and "raise_at" make it raise that signal while it reads the
// input record of that number, as a kill in the middle of a run would.
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Export.h"
#include "platform/wyframework/PZPeer.h"
#include "platform/wyframework/PZSettings.h"
#include "platform/wyframework/TwoCall.h"

namespace {

// Set by wy_initialise and passed to each component made afterwards; it stays null if
// wy_initialise was never called or was given null.
WYHost* g_host = nullptr;

class EchoPeer : public PZWY_940::PZPeer {
 public:
  EchoPeer(WYContext* context, WYHost* host) : PZPeer(context, host) {}
  ~EchoPeer() override { delete GetDataHelper(); }

  // Requires a non-empty "text" setting, reads the optional settings, then builds this component's
  // output data model from input 0's model by appending the two new fields, so the model is fixed
  // before execution starts.
  int Configure(int* errorDetail) override {
    const int result = ScanParameters(errorDetail);
    if (result != 0) return result;
    if (!settings_.GetSettingValByName("text", textField_) || textField_.empty()) {
      return CollectMsgs(MSG_ERROR, 1003, {"text"}, errorDetail) | WY_BAD_SETTINGS;
    }
    settings_.GetSettingValByName("suffix", suffix_);
    std::string number;
    // strtol turns a non-numeric value into 0, and a zero signal leaves the raise in NextRecord
    // switched off.
    if (settings_.GetSettingValByName("raise_signal", number)) {
      raiseSignal_ = static_cast<int>(std::strtol(number.c_str(), nullptr, 10));
    }
    if (settings_.GetSettingValByName("raise_at", number)) {
      raiseAt_ = std::strtol(number.c_str(), nullptr, 10);
    }
    std::string model;
    WYContext* context = GetWYContextHandle();
    // The lambda hands FetchText the buffer, size and needed pointers for input 0's data model, so
    // FetchText decides how the buffer is sized and retried.
    const int read = wyframework::FetchText(
        [&](char* b, unsigned long s, unsigned long* n) {
          return context->getInputDataModel(context->handle, 0, b, s, n, errorDetail);
        },
        16, model);
    if (read != 0) return read;
    WyCppHelperV1::XMLDocument document = GetHostHelper()->createFromContents(model);
    WyCppHelperV1::XMLElement fields = document.getRootElement().getElement("Fields");
    long long count = 0;
    fields.getAttribute("count", count);
    // The storage types match how NextRecord writes them: a string for Echo and a long long for
    // ModelBytes.
    for (const char* name : {"Echo", "ModelBytes"}) {
      WyCppHelperV1::XMLElement field = fields.addElement("Field");
      field.addAttribute("name", name);
      field.addAttribute("storage", std::string(name) == "Echo" ? "string" : "integer");
    }
    // An input model with count 3 gets count 5, and the new fields take indices 3 and 4, which
    // NextRecord reaches as fields.size() and fields.size() + 1.
    fields.addAttribute("count", count + 2);
    dataModel_ = document.doc2string();
    return 0;
  }

  int GetDataModel(int, char* buffer, unsigned long size, unsigned long* needed, int*) override {
    return wyframework::CopyOut(dataModel_, buffer, size, needed);
  }

  int GetUISettings(WyCppHelperV1::XMLDocument& document, int* errorDetail) override {
    return PZCommon_940::PZSettingsFactory::MakeModelSettings(document, settings_, errorDetail);
  }

  // Swaps in a fresh DataHelper over the input iterator, then counts the bytes of the "vornml"
  // container entry so that each record can report the same total.
  int BeginExecution(WYIterator* iterator, WYProgress* progress, int* errorDetail) override {
    PZPeer::BeginExecution(iterator, progress, errorDetail);
    ParseDataModel(errorDetail, true, 1);
    // Deleting any earlier helper keeps a repeated BeginExecution from leaking one.
    delete GetDataHelper();
    SetDataHelper(new WyCppHelperV1::DataHelper(iterator, true));
    WYContext* context = GetWYContextHandle();
    WYContainerFile* file = nullptr;
    int result = context->openContainerFile(context->handle, "vornml", 0, &file, errorDetail);
    // On this early return modelBytes_ keeps its value from any earlier run.
    if (result != 0) return result;
    WYContainerStream* stream = nullptr;
    result = file->openStream(file->handle, nullptr, 0, "", &stream, errorDetail);
    // For a 150-byte entry the loop reads 64, 64 and 22 bytes and stops on a zero-byte read,
    // giving 150.
    modelBytes_ = 0;
    if (result == 0) {
      char chunk[64];
      unsigned long got = 0;
      while ((result = stream->read(stream->handle, chunk, sizeof chunk, &got, errorDetail)) == 0 &&
             got > 0) {
        modelBytes_ += static_cast<long long>(got);
      }
      const int closed = stream->close(stream->handle, errorDetail);
      // A close error is reported only when reading succeeded, so the first failure wins.
      if (result == 0) result = closed;
    }
    file->close(file->handle, errorDetail);
    return result;
  }

  // Reads one input record and fills the two appended output fields after the passed-on inputs.
  int NextRecord(int* errorDetail) override {
    if (WasCancelled()) return CollectMsgs(MSG_WARNING, 1001, errorDetail) | WY_CANCELLED;
    WyCppHelperV1::DataHelper* data = GetDataHelper();
    if (!data->nextRecord()) return WY_NO_MORE_RECORDS;
    // The counter is raised before the comparison, so raise_at 3 fires on the third record, before
    // any output is set; raise_at 0 never fires.
    if (++recordsRead_ == raiseAt_ && raiseSignal_ != 0) std::raise(raiseSignal_);
    const std::vector<PZWY_940::FieldInfo>& fields = GetInputFields();
    std::string text;
    bool isNull = true;
    // If several fields share the name, the last one wins. If none matches, text stays empty and
    // isNull stays true, so Echo is null.
    for (size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].name == textField_) data->getInputStringValue(i, text, isNull);
    }
    data->setOutputStringValue(fields.size(), text + suffix_, isNull);
    data->setOutputValue<long long>(fields.size() + 1, modelBytes_, false);
    return 0;
  }

  int EndExecution(int* errorDetail) override {
    // Clearing the pointer after the delete turns the destructor's delete into a no-op.
    delete GetDataHelper();
    SetDataHelper(nullptr);
    return PZPeer::EndExecution(errorDetail);
  }

 private:
  PZXML_940::PZSettings settings_;
  std::string textField_, suffix_, dataModel_;
  long long modelBytes_ = 0;
  int raiseSignal_ = 0;
  long raiseAt_ = 0;
  long recordsRead_ = 0;
};

// Only valid for handles returned by wy_create_component.
EchoPeer* Peer(void* component) { return static_cast<EchoPeer*>(component); }

}  // namespace

extern "C" {

PEMB_EXPORT int wy_initialise(WYHost* host) {
  if (host == nullptr) return WY_BAD_ARGUMENT;
  g_host = host;
  return 0;
}
PEMB_EXPORT int wy_cleanup() { return 0; }
PEMB_EXPORT int wy_getModuleInformation(char* buffer, unsigned long size, unsigned long* needed,
                                        int*) {
  return wyframework::CopyOut("<ModuleInformation><Module name=\"Echo\"/></ModuleInformation>",
                              buffer, size, needed);
}
// The component is built with whatever g_host holds now, which is null before wy_initialise.
PEMB_EXPORT int wy_create_component(WYContext* context, void*, void** component) {
  *component = new EchoPeer(context, g_host);
  return 0;
}
PEMB_EXPORT int wy_destroy_component(void* component, int*) {
  delete Peer(component);
  return 0;
}
PEMB_EXPORT int wy_component_configure(void* component, int* errorDetail) {
  // Any exception from Configure is caught here so it never crosses the C boundary; it becomes
  // result 1.
  try {
    return Peer(component)->Configure(errorDetail);
  } catch (...) {
    return 1;
  }
}
PEMB_EXPORT int wy_component_getDataModel(void* component, int index, char* buffer,
                                          unsigned long size, unsigned long* needed,
                                          int* errorDetail) {
  return Peer(component)->GetDataModel(index, buffer, size, needed, errorDetail);
}
// Reports no requirements and ignores every argument.
PEMB_EXPORT int wy_component_getExecutionRequirements(void*, char*, unsigned long, unsigned long*,
                                                      int*) {
  return WY_NO_EXECUTION_REQUIREMENTS;
}
PEMB_EXPORT int wy_component_beginExecution(void* component, WYProgress* progress,
                                            int* errorDetail) {
  WYIterator* iterator = nullptr;
  // The iterator for input 0 must be obtained first; if that fails, BeginExecution is skipped and
  // the error is returned.
  const int result = Peer(component)->GetInputIterator(0, &iterator, errorDetail);
  return result != 0 ? result : Peer(component)->BeginExecution(iterator, progress, errorDetail);
}
PEMB_EXPORT int wy_component_endExecution(void* component, int* errorDetail) {
  return Peer(component)->EndExecution(errorDetail);
}
PEMB_EXPORT int wy_component_cancelExecution(void* component, int* errorDetail) {
  return Peer(component)->CancelExecution(errorDetail);
}
PEMB_EXPORT int wy_component_nextRecord(void* component, int* errorDetail) {
  return Peer(component)->NextRecord(errorDetail);
}
PEMB_EXPORT int wy_component_getRecordValue(void* component, unsigned long field, void** value,
                                            unsigned long* size, int* errorDetail) {
  return Peer(component)->GetRecordValue(field, value, size, errorDetail);
}
PEMB_EXPORT int wy_component_getMessages(void* component, char* buffer, unsigned long size,
                                         unsigned long* needed, int* errorDetail) {
  // Messages gathered by CollectMsgs in Configure and NextRecord are handed out through the peer's
  // GetErrorDetail.
  return Peer(component)->GetErrorDetail(buffer, size, needed, errorDetail);
}

}  // extern "C"

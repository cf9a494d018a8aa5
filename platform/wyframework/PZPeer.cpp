/*
 * Gives a component default answers to the framework's calls, most of them WY_NOT_SUPPORTED, for a
 * component to build on. It keeps the framework's context and host and a host helper made from the
 * host for XML. It also holds state the calls share: the execution flag, progress, cancellation,
 * collected messages, input fields and execution requirements. ScanParameters and ParseDataModel
 * fetch texts from the context and read them as XML. CollectMsgs gathers messages that
 * GetErrorDetail renders as a Messages document, and GetRecordValue passes output reads to a
 * DataHelper once one is set.
 */
#include "platform/wyframework/PZPeer.h"

#include "platform/wyframework/TwoCall.h"

namespace PZWY_940 {

namespace {
// The buffer size FetchText starts with for the context's texts.
const unsigned long kFirstBuffer = 8192;
}

PZPeer::PZPeer(WYContext* context, WYHost* host)
    : context_(context), host_(host), hostHelper_(WyCppHelperV1::HostHelper::create(host)) {}

PZPeer::~PZPeer() {}

int PZPeer::Configure(int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetDataModel(int, char*, unsigned long, unsigned long*, int*) {
  return WY_NOT_SUPPORTED;
}

int PZPeer::GetExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                                     int*) {
  // With no requirements set through SetExeRequirements the answer is not supported.
  if (exeRequirements_.empty()) return WY_NOT_SUPPORTED;
  return wyframework::CopyOut(exeRequirements_, buffer, size, needed);
}

int PZPeer::GetInputIterator(int input, WYIterator** iterator, int* errorDetail) {
  if (context_ == nullptr) return WY_BAD_ARGUMENT;
  return context_->getInputIterator(context_->handle, input, iterator, errorDetail);
}

int PZPeer::BeginExecution(WYIterator*, WYProgress* progress, int*) {
  progress_ = progress;
  executionFlag_ = true;
  return WY_OK;
}

int PZPeer::BeginExecution(WYIterator** iterators, int count, WYProgress* progress,
                           int* errorDetail) {
  // Only a single input is taken; its iterator goes to the one-iterator form, which ignores it and
  // keeps only the progress.
  if (count != 1 || iterators == nullptr) return WY_NOT_SUPPORTED;
  return BeginExecution(iterators[0], progress, errorDetail);
}

int PZPeer::EndExecution(int*) {
  progress_ = nullptr;
  executionFlag_ = false;
  // The cancel flag is cleared so that a later execution does not start cancelled.
  cancelled_.store(false);
  return WY_OK;
}

int PZPeer::CancelExecution(int*) {
  cancelled_.store(true);
  return WY_OK;
}

// This peer produces no records of its own.
int PZPeer::NextRecord(int*) { return WY_NO_MORE_RECORDS; }

int PZPeer::GetRecordValue(unsigned long field, void** value, unsigned long* size,
                           int* errorDetail) {
  // Until dataHelper_ is set, output reads answer not supported.
  if (dataHelper_ == nullptr) return WY_NOT_SUPPORTED;
  return dataHelper_->getRecordValue(field, value, size, errorDetail);
}

int PZPeer::GetErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int*) {
  std::string text;
  // Without a host helper the text stays empty and is still copied out.
  if (hostHelper_ != nullptr) {
    WyCppHelperV1::XMLDocument document = hostHelper_->createNew("Messages");
    WyCppHelperV1::XMLElement root = document.getRootElement();
    // Every message collected so far is reported, each as a Message element with its type, its
    // code and one Param per parameter.
    for (const Message& message : messages_) {
      WyCppHelperV1::XMLElement element = root.addElement("Message");
      element.addAttribute("type", static_cast<long long>(message.type));
      element.addAttribute("code", static_cast<long long>(message.code));
      for (const std::string& parameter : message.parameters) {
        element.addElement("Param").addAttribute("value", parameter);
      }
    }
    text = document.doc2string();
  }
  return wyframework::CopyOut(text, buffer, size, needed);
}

int PZPeer::GetPSMControlInformation(char*, unsigned long, unsigned long*, int*) {
  return WY_NOT_SUPPORTED;
}
int PZPeer::PSMMerge(int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetWorkerTask(char*, unsigned long, unsigned long*, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetWorkerDataModel(int, char*, unsigned long, unsigned long*, int*) {
  return WY_NOT_SUPPORTED;
}
int PZPeer::GetWorkerIterator(int, WYIterator**, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::ReadWorkerInputContainer(int*) { return WY_NOT_SUPPORTED; }
int PZPeer::FollowOnTaskStartExe(int*) { return WY_NOT_SUPPORTED; }
int PZPeer::FollowOnTaskEndExe(int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetIteratorRequirements(long long*, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetInputFieldsFixed(long long*, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetRecordSynchronizedProcessing(long long*, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetWorkerTaskNumber(long long*, int*) { return WY_NOT_SUPPORTED; }
int PZPeer::GetUISettings(WyCppHelperV1::XMLDocument&, int*) { return WY_OK; }

int PZPeer::ScanParameters(int* errorDetail) {
  if (context_ == nullptr || hostHelper_ == nullptr) return WY_BAD_ARGUMENT;
  std::string text;
  const int result = wyframework::FetchText(
      [&](char* buffer, unsigned long size, unsigned long* needed) {
        return context_->getComponentSettings(context_->handle, buffer, size, needed, errorDetail);
      },
      kFirstBuffer, text);
  if (result != WY_OK) return result;
  WyCppHelperV1::XMLDocument settings = hostHelper_->createFromContents(text);
  // The parsed settings go to GetUISettings, which accepts anything here.
  return GetUISettings(settings, errorDetail);
}

int PZPeer::ParseDataModel(int* errorDetail, bool strict, int inputs) {
  if (context_ == nullptr || hostHelper_ == nullptr) return WY_BAD_ARGUMENT;
  // The fields of all inputs go into one list, input 0's first, each input's in document order.
  inputFields_.clear();
  for (int input = 0; input < inputs; ++input) {
    std::string text;
    int result = wyframework::FetchText(
        [&](char* buffer, unsigned long size, unsigned long* needed) {
          return context_->getInputDataModel(context_->handle, input, buffer, size, needed,
                                             errorDetail);
        },
        kFirstBuffer, text);
    // A failed fetch stops at that input, keeping the fields of earlier inputs.
    if (result != WY_OK) return result;
    try {
      WyCppHelperV1::XMLDocument model = hostHelper_->createFromContents(text);
      const WyCppHelperV1::XMLElement fields = model.getRootElement().getElement("Fields");
      for (auto it = fields.getElementsDirect("Field"); it.hasMore();) {
        const WyCppHelperV1::XMLElement field = it.next();
        FieldInfo info;
        std::string storage;
        field.getAttribute("name", info.name);
        field.getAttribute("storage", storage);
        info.storage = FieldInfo::StorageCode(storage);
        // In strict mode an unknown storage stops with WY_BAD_SETTINGS, leaving the fields read so
        // far in inputFields_.
        if (strict && info.storage == FieldInfo::UNKNOWN) return WY_BAD_SETTINGS;
        inputFields_.push_back(info);
      }
    } catch (const WyCppHelperV1::XMLException&) {
      // An XML failure on any input answers WY_XML_REFUSED.
      return WY_XML_REFUSED;
    }
  }
  return WY_OK;
}

int PZPeer::CollectMsgs(MsgType type, int code, int* errorDetail) {
  return CollectMsgs(type, code, std::vector<std::string>(), errorDetail);
}

int PZPeer::CollectMsgs(MsgType type, int code, const std::vector<std::string>& parameters,
                        int* errorDetail) {
  messages_.push_back({type, code, parameters});
  // The message is kept and its code is reported as the error detail; collecting always answers
  // WY_OK.
  if (errorDetail != nullptr) *errorDetail = code;
  return WY_OK;
}

void PZPeer::SetExeRequirements(const WyCppHelperV1::XMLDocument& requirements) {
  exeRequirements_ = requirements.doc2string();
}

}  // namespace PZWY_940

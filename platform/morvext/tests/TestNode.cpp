// A tiny node library for the tests of the node conventions and of
// morvext-run, built on the host plug-in helper as the real nodes are.
//
// Peer kind 0, a source node: "count" records (parameter "count", default
// 0) of n:integer (1 to count), half:real (n / 2) and label:string ("label
// n", null for odd n); a progress status per record. With the parameter
// "dataModel" = "none" it offers no output data model and no records, as a
// node that only writes files does (3 from getDataModel, nextRecord and
// getRecordValue).
// Peer kind 3, pass-through: the input fields and "Echo":string, the input
// field "text" followed by the parameter "suffix" (null when "text" is
// null); an information status per record. The parameter "path", when
// given, is checked with the host before the first record (25 when
// refused); the parameter "note", when given, is written byte for byte to
// the file-space entry "echo" at the start of the run (18 when it cannot be
// opened). Any other kind: 4. Each run starts with an information status
// naming the host's LibraryDetail path; with the parameter "fatal" it then
// reports that text as a "fatal" status (code 4003), as a node does that
// gives up without failing; with "java" it asks the host for its Java
// environment (the host's result when refused) and gives it back; with
// "raise" = N a pass-through peer raises signal N at its second record.
// A configure that cannot use its parameters answers 1 with error detail 2.
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "common/CMessage.h"
#include "common/Export.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "nodes/helper/NodeConventions.h"
#include "nodes/helper/common/MessageStatus.h"
#include "platform/morvext/MORVEXT.h"

namespace {

using MorvextCppHelper::DataHelper;
using MorvextCppHelper::HostHelper;
using MorvextCppHelper::XMLDocument;
using MorvextCppHelper::XMLElement;
namespace Elements = MorvextCppHelper::XMLElements;
namespace Attributes = MorvextCppHelper::XMLAttributes;

// Host table given by morvext_initialise and passed by morvext_create_peer to each new peer. It
// stays null until morvext_initialise has run, so initialise has to come before any peer is
// created.
MORVEXTHost* g_host = nullptr;

// Module name that morvext_getModuleInformation writes out through WriteModuleInformation.
const MorvextCppHelper::ModuleInformation kModule = {"MorvextTestNode"};

// Status codes: 4001 is sent once per record, 4002 carries the library path at the start of each
// run, and 4003 carries the "fatal" text. The run test matches these numbers in its "morvext-run:
// status:" lines.
enum { kRecordMessage = 4001, kLibraryMessage = 4002, kFatalMessage = 4003 };

// Holds the parameters read at configure, the output data model text and the state of the current
// run. The host's calls come in this order: configure, then getDataModel or
// getExecutionRequirements, then beginExecution, then nextRecord and getRecordValue for each
// record, then endExecution. cancelExecution may come at any point and only sets a flag.
class TestPeer {
 public:
  TestPeer(MORVEXTNode* node, MORVEXTHost* host, int kind)
      : node_(node), host_(HostHelper::create(host)), kind_(kind) {
    // Throwing here lets morvext_create_peer turn a null node, or a host helper that could not be
    // made, into MORVEXT_FAILED.
    if (node_ == nullptr || host_ == nullptr) throw MorvextCppHelper::XMLException("no host");
  }

  int configure(int* errorDetail) {
    // Cleared first. A configure that fails, even after an earlier success, leaves getDataModel,
    // getExecutionRequirements and beginExecution answering MORVEXT_NOT_READY.
    configured_ = false;
    std::string text;
    // The run test shows one "buffer too small" answer from getParameters being recovered from,
    // while two are passed back as answer 13.
    int result = MorvextCppHelper::ReadHostText(
        [&](char* b, unsigned long s, unsigned long* n) {
          return node_->getParameters(node_->handle, b, s, n, errorDetail);
        },
        MorvextCppHelper::kHostTextFirstSize, text);
    if (result != MORVEXT_OK) return result;
    // Parameters from an earlier configure are dropped. A name repeated in one document keeps its
    // last value, because each assignment overwrites the one before.
    parameters_.clear();
    XMLDocument document = host_->createFromContents(text);
    for (auto it = document.getElements(Elements::Parameter); it.hasMore();) {
      const XMLElement parameter = it.next();
      parameters_[parameter.getAttribute(Attributes::Name)] =
          parameter.getAttribute(Attributes::Value);
    }
    // Only kSourcePeer builds its own model. Any other kind that morvext_create_peer accepted is
    // treated as pass-through.
    result = kind_ == MorvextCppHelper::kSourcePeer ? configureSource(errorDetail)
                                                    : configurePassThrough(errorDetail);
    if (result != MORVEXT_OK) return result;
    // The requirements are an empty ExecutionRequirements element, rebuilt on each successful
    // configure.
    requirements_ = host_->createNew(Elements::ExecutionRequirements).doc2string();
    configured_ = true;
    return MORVEXT_OK;
  }

  int getDataModel(char* buffer, unsigned long size, unsigned long* needed) const {
    if (!configured_) return MORVEXT_NOT_READY;
    // Set by configureSource for dataModel=none. nextRecord and getRecordValue give the same
    // answer, so such a node offers neither a model nor records.
    if (noDataModel_) return MORVEXT_NOT_SUPPORTED;
    return MorvextCppHelper::WriteText(dataModel_, buffer, size, needed);
  }

  int getExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed) const {
    if (!configured_) return MORVEXT_NOT_READY;
    return MorvextCppHelper::WriteText(requirements_, buffer, size, needed);
  }

  int beginExecution(MORVEXTIterator* iterator, MORVEXTProgress* listener, int* errorDetail) {
    if (!configured_) return MORVEXT_NOT_READY;
    // Each run resets the cancel flag, the record count and the one-time path check, so the same
    // peer can run again after endExecution.
    cancelled_ = false;
    listener_ = listener;
    produced_ = 0;
    pathChecked_ = false;
    // The second argument is false only for a source peer, which has no input records to read.
    data_.reset(new DataHelper(iterator, kind_ != MorvextCppHelper::kSourcePeer));
    // The library status always comes first, before the fatal status, the Java request and the
    // note file. The run test expects it as statuses[0].
    reportLibrary();
    const auto fatal = parameters_.find("fatal");
    // Only the presence of "fatal" matters, and its value becomes the message. beginExecution
    // still goes on, so the host sees the status and then whatever records follow; a source node
    // with no count gives none.
    if (fatal != parameters_.end()) {
      MorvextCppHelper::StatusDiagnostic diagnostic;
      diagnostic.code = kFatalMessage;
      diagnostic.severity = std::string(MorvextCppHelper::XMLEntities::Fatal);
      diagnostic.message = fatal->second;
      diagnostic.parameter = std::string();
      MorvextCppHelper::ReportStatus(listener_,
                                     MorvextCppHelper::MakeStatusDetail(*host_, diagnostic));
    }
    if (parameters_.count("java") != 0) {
      void* environment = nullptr;
      // Asked with an empty string as the third argument. A refusal is passed back unchanged and
      // stops the start of the run. The environment is released straight away, since the node only
      // needs to show it can get one.
      const int result = node_->getJavaEnvironment(node_->handle, &environment, "", errorDetail);
      if (result != MORVEXT_OK) return result;
      node_->releaseJavaEnvironment(node_->handle, environment, errorDetail);
    }
    const auto note = parameters_.find("note");
    // A source peer never writes the note, and no file is written when "note" is not given.
    if (kind_ == MorvextCppHelper::kSourcePeer || note == parameters_.end()) return MORVEXT_OK;
    std::string path;
    const int result = MorvextCppHelper::ReadHostText(
        [&](char* b, unsigned long s, unsigned long* n) {
          return node_->getFileSpacePath(node_->handle, "echo", b, s, n, errorDetail);
        },
        MorvextCppHelper::kPathFirstSize, path);
    if (result != MORVEXT_OK) return result;
    // trunc replaces the echo file of an earlier run. binary keeps bytes such as CR LF exactly as
    // given, which the run test checks.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << note->second;
    file.close();
    // The stream state after close reflects a failure to open, to write or to close. Any of them
    // gives MORVEXT_OUTPUT_UNAVAILABLE.
    return file ? MORVEXT_OK : MORVEXT_OUTPUT_UNAVAILABLE;
  }

  int nextRecord(int* errorDetail) {
    // Cancel is checked before readiness. A cancelled peer therefore answers MORVEXT_CANCELLED
    // even after endExecution has cleared data_.
    if (cancelled_) return MORVEXT_CANCELLED;
    if (data_ == nullptr) return MORVEXT_NOT_READY;
    if (noDataModel_) return MORVEXT_NOT_SUPPORTED;
    try {
      return kind_ == MorvextCppHelper::kSourcePeer ? nextSourceRecord()
                                                    : nextPassThroughRecord(errorDetail);
    } catch (const DataHelper::DataHelperException& e) {
      if (errorDetail != nullptr) *errorDetail = e.getErrorDetail();
      // A DataHelper exception with code 0 carries no result of its own and becomes
      // MORVEXT_FAILED. Any other code is returned as the answer, with the exception's error
      // detail.
      return e.getCode() == 0 ? MORVEXT_FAILED : static_cast<int>(e.getCode());
    }
  }

  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail) {
    if (cancelled_) return MORVEXT_CANCELLED;
    if (data_ == nullptr) return MORVEXT_NOT_READY;
    if (noDataModel_) return MORVEXT_NOT_SUPPORTED;
    try {
      return data_->getRecordValue(field, value, size, errorDetail);
    } catch (const DataHelper::DataHelperException& e) {
      // The exception's code is mapped the same way as in nextRecord.
      return e.getCode() == 0 ? MORVEXT_FAILED : static_cast<int>(e.getCode());
    }
  }

  int endExecution() {
    // With data_ gone, nextRecord and getRecordValue answer MORVEXT_NOT_READY until the next
    // beginExecution. The listener of the ended run is forgotten.
    data_.reset();
    listener_ = nullptr;
    return MORVEXT_OK;
  }

  int cancelExecution() {
    // Only sets the flag. The record functions see it on their next call; a pass-through peer also
    // checks it right after the host hands over a record.
    cancelled_ = true;
    return MORVEXT_OK;
  }

  int getErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* errorDetail) {
    // A null errorDetail is written as detail 0.
    return MorvextCppHelper::WriteErrorDetail(*host_, errorDetail == nullptr ? 0 : *errorDetail,
                                              buffer, size, needed);
  }

 private:
  // The run test sees this as answer 1 with error detail 2, for example for count=many.
  static int Refuse(int* errorDetail) {
    if (errorDetail != nullptr) *errorDetail = MORVEXT_BAD_ARGUMENT;
    return MORVEXT_FAILED;
  }

  int configureSource(int* errorDetail) {
    const auto offered = parameters_.find("dataModel");
    // Any other value of "dataModel" keeps the model.
    noDataModel_ = offered != parameters_.end() && offered->second == "none";
    count_ = 0;
    const auto count = parameters_.find("count");
    if (count != parameters_.end()) {
      size_t end = 0;
      try {
        // end receives the number of characters stoll used. "5x" leaves end at 1, short of the
        // length 2, and is refused below, as are negative counts. A word such as "many", or a
        // number too large for long long, throws and is refused here.
        count_ = std::stoll(count->second, &end);
      } catch (const std::exception&) {
        return Refuse(errorDetail);
      }
      if (end != count->second.size() || count_ < 0) return Refuse(errorDetail);
    }
    XMLDocument model = host_->createNew(Elements::DataModel);
    XMLElement fields = model.addElement(Elements::Fields);
    // The count must match the three fields added below.
    fields.addAttribute(Attributes::Count, 3LL);
    for (const auto& field : {std::make_pair("n", "integer"), std::make_pair("half", "real"),
                              std::make_pair("label", "string")}) {
      XMLElement element = fields.addElement(Elements::Field);
      element.addAttribute(Attributes::Name, field.first);
      element.addAttribute(Attributes::Storage, field.second);
    }
    // Built even when noDataModel_ is set; getDataModel then never hands it out.
    dataModel_ = model.doc2string();
    return MORVEXT_OK;
  }

  // The input data model with "Echo" appended to its fields.
  int configurePassThrough(int* errorDetail) {
    std::string text;
    const int result = MorvextCppHelper::ReadHostText(
        [&](char* b, unsigned long s, unsigned long* n) {
          return node_->getInputDataModel(node_->handle, b, s, n, errorDetail);
        },
        MorvextCppHelper::kHostTextFirstSize, text);
    if (result != MORVEXT_OK) return result;
    XMLDocument model = host_->createFromContents(text);
    XMLElement fields = model.getElement(Elements::Fields);
    inputFields_ = 0;
    textField_ = -1;
    // inputFields_ ends as the number of input fields, and textField_ as the index of the last
    // field named "text". For id, text, score these are 3 and 1, so Echo goes at index 3 and Count
    // becomes 4.
    for (auto it = fields.getElements(Elements::Field); it.hasMore(); ++inputFields_) {
      if (it.next().getAttribute(Attributes::Name) == "text") textField_ = inputFields_;
    }
    // Without a "text" field there is nothing to echo, so configure answers MORVEXT_FAILED.
    if (textField_ < 0) return Refuse(errorDetail);
    XMLElement echo = fields.addElement(Elements::Field);
    echo.addAttribute(Attributes::Name, "Echo");
    echo.addAttribute(Attributes::Storage, "string");
    fields.addAttribute(Attributes::Count, static_cast<long long>(inputFields_ + 1));
    dataModel_ = model.doc2string();
    const auto suffix = parameters_.find("suffix");
    // With no suffix, Echo equals the text.
    suffix_ = suffix == parameters_.end() ? std::string() : suffix->second;
    return MORVEXT_OK;
  }

  int nextSourceRecord() {
    // This also covers count 0, which ends at once and keeps the percentage below from dividing by
    // zero.
    if (produced_ >= count_) return MORVEXT_NO_MORE_RECORDS;
    const long long n = ++produced_;
    // Cleared before the values are set, so nothing from the previous record is carried over.
    data_->clear();
    data_->setOutputValue<long long>(0, n, false);
    data_->setOutputValue<double>(1, n / 2.0, false);
    const std::string label = "label " + std::to_string(n);
    // The last argument marks the value as null. Odd n gets a null label, so record 3 appears as
    // "3,1.5," in the output.
    data_->setOutputStringValue(2, label.c_str(), n % 2 != 0);
    // The percentage uses integer division: record 2 of 5 is 2*100/5 = 40, shown in the status as
    // "Record 2 40%".
    report(PEMB::CMessage(kRecordMessage, "Record " + std::to_string(n),
                          static_cast<int>(n * 100 / count_), "utf-8"));
    return MORVEXT_OK;
  }

  int nextPassThroughRecord(int* errorDetail) {
    // The path is checked once per run, before the first input record is asked for. The flag is
    // set first, so a refusal is returned once and the check is not repeated. The host's answer
    // text is read and then dropped.
    if (!pathChecked_) {
      pathChecked_ = true;
      const auto path = parameters_.find("path");
      if (path != parameters_.end()) {
        std::string answer;
        const int result = MorvextCppHelper::ReadHostText(
            [&](char* b, unsigned long s, unsigned long* n) {
              return node_->checkFilePath(node_->handle, path->second.c_str(), 0, b, s, n,
                                          errorDetail);
            },
            MorvextCppHelper::kPathFirstSize, answer);
        if (result != MORVEXT_OK) return result;
      }
    }
    // An end of input that follows a cancel is reported as cancelled, not as the end of the
    // records.
    if (!data_->nextRecord()) return cancelled_ ? MORVEXT_CANCELLED : MORVEXT_NO_MORE_RECORDS;
    // A cancel that came while the host handed the record out.
    if (cancelled_) return MORVEXT_CANCELLED;
    // Counts the records handed back in this run. The "raise" check and the status text both use
    // it.
    ++produced_;
    const auto raise = parameters_.find("raise");
    // Raised after the second input record has been read and before its Echo is set, so the host
    // is in the middle of a run. atoi takes the signal number from the text.
    if (raise != parameters_.end() && produced_ == 2) std::raise(std::atoi(raise->second.c_str()));
    const char* text = nullptr;
    bool isNull = true;
    data_->getInputStringValue(static_cast<unsigned long>(textField_), text, isNull);
    // A null text gives a null Echo. A text that is present but empty still gets the suffix, so
    // record 4 ("") echoes "!" while record 3, which has no value, echoes nothing.
    const std::string echo = isNull ? std::string() : text + suffix_;
    data_->setOutputStringValue(static_cast<unsigned long>(inputFields_), echo.c_str(), isNull);
    report(PEMB::CMessage(kRecordMessage, PEMB::CMessage::MSG_INFORMATION,
                          "Record " + std::to_string(produced_), "utf-8"));
    return MORVEXT_OK;
  }

  // Where the host says the library lives, as an information status.
  void reportLibrary() {
    int detail = 0;
    const XMLDocument information = host_->getHostInformation(&detail);
    // If the host gives no valid information, no library status is sent.
    if (!information.isValid()) return;
    const std::string path =
        information.getElement(Elements::LibraryDetail).getAttribute(Attributes::Path);
    report(PEMB::CMessage(kLibraryMessage, PEMB::CMessage::MSG_INFORMATION, "Library " + path,
                          "utf-8"));
  }

  void report(const PEMB::CMessage& message) {
    // Sent to the listener of the current run, with default options.
    PEMB::ReportMessageStatus(message, PEMB::MessageStatusOptions(), *host_, listener_);
  }

  MORVEXTNode* const node_;
  const std::unique_ptr<HostHelper> host_;
  const int kind_;
  // Name to value, from the last configure.
  std::map<std::string, std::string> parameters_;
  bool configured_ = false;
  bool noDataModel_ = false;
  // dataModel_ is handed out by getDataModel, requirements_ by getExecutionRequirements, and
  // suffix_ is appended to each echoed text.
  std::string dataModel_, requirements_, suffix_;
  // The number of records a source peer gives. It is checked to be at least 0.
  long long count_ = 0;
  // Set by configurePassThrough and used as the index of the Echo output field.
  long inputFields_ = 0;
  // Index of the input "text" field, or -1 before a successful configure.
  long textField_ = -1;
  // Set by morvext_peer_cancelExecution, which may come from another thread.
  std::atomic<bool> cancelled_{false};
  // Set by beginExecution and cleared by endExecution.
  MORVEXTProgress* listener_ = nullptr;
  // Present only from beginExecution to endExecution; the record functions check for it.
  std::unique_ptr<DataHelper> data_;
  long long produced_ = 0;
  // Makes the "path" check run once per run.
  bool pathChecked_ = false;
};

// Casts the opaque handle back to the peer that morvext_create_peer made.
TestPeer* Peer(void* peer) { return static_cast<TestPeer*>(peer); }

}  // namespace

// Exported under its C++ name, as the host looks it up.
PEMB_EXPORT int morvext_peer_getRequiredInputFields(void* peer, char*, unsigned long,
                                                    unsigned long*, int*) {
  // Only checks the handle. It writes no text and no count, and answers MORVEXT_OK.
  return peer == nullptr ? MORVEXT_BAD_ARGUMENT : MORVEXT_OK;
}

extern "C" {

PEMB_EXPORT int morvext_initialise(MORVEXTHost* host) {
  if (host == nullptr) return MORVEXT_BAD_ARGUMENT;
  // Kept for morvext_create_peer and morvext_getModuleInformation.
  g_host = host;
  return MORVEXT_OK;
}

PEMB_EXPORT int morvext_cleanup() { return MORVEXT_OK; }

PEMB_EXPORT int morvext_getModuleInformation(char* buffer, unsigned long size,
                                             unsigned long* needed, int*) {
  return MorvextCppHelper::RunEntryPoint([&]() {
    // Written through the host stored by morvext_initialise.
    return MorvextCppHelper::WriteModuleInformation(g_host, kModule, buffer, size, needed);
  });
}

PEMB_EXPORT int morvext_create_peer(MORVEXTNode* node, int kind, void*, void** peer,
                                    int* errorDetail) {
  // A null place for the handle is refused. Otherwise the handle is cleared first, so any failure
  // below leaves the caller holding a null peer.
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  *peer = nullptr;
  // Only the two accepted kinds get a peer. The run test shows kind 4 being answered with "4 (peer
  // kind not accepted)".
  if (kind != MorvextCppHelper::kSourcePeer && kind != MorvextCppHelper::kModelBuilderPeer) {
    return MORVEXT_BAD_PEER_KIND;
  }
  try {
    *peer = new TestPeer(node, g_host, kind);
    return MORVEXT_OK;
  } catch (...) {
    // A constructor that throws, for example on a null node, is reported as MORVEXT_FAILED with
    // detail 0.
    if (errorDetail != nullptr) *errorDetail = 0;
    return MORVEXT_FAILED;
  }
}

PEMB_EXPORT int morvext_destroy_peer(void* peer, int*) {
  if (peer == nullptr) return MORVEXT_BAD_ARGUMENT;
  // Deleting the peer also frees its host helper, and any DataHelper a run left behind without
  // endExecution.
  delete Peer(peer);
  return MORVEXT_OK;
}

PEMB_EXPORT int morvext_peer_configure(void* peer, int* errorDetail) {
  // Each peer entry point hands the handle and a lambda to RunPeerEntryPoint, which calls the
  // matching TestPeer method.
  return MorvextCppHelper::RunPeerEntryPoint(Peer(peer),
                                             [&](TestPeer& p) { return p.configure(errorDetail); });
}

PEMB_EXPORT int morvext_peer_getDataModel(void* peer, int, char* buffer, unsigned long size,
                                          unsigned long* needed, int*) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.getDataModel(buffer, size, needed); });
}

PEMB_EXPORT int morvext_peer_getExecutionRequirements(void* peer, char* buffer, unsigned long size,
                                                      unsigned long* needed, int*) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.getExecutionRequirements(buffer, size, needed); });
}

PEMB_EXPORT int morvext_peer_beginExecution(void* peer, MORVEXTIterator* iterator,
                                            MORVEXTProgress* listener, int* errorDetail) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.beginExecution(iterator, listener, errorDetail); });
}

PEMB_EXPORT int morvext_peer_endExecution(void* peer, int*) {
  return MorvextCppHelper::RunPeerEntryPoint(Peer(peer),
                                             [&](TestPeer& p) { return p.endExecution(); });
}

PEMB_EXPORT int morvext_peer_cancelExecution(void* peer, int*) {
  return MorvextCppHelper::RunPeerEntryPoint(Peer(peer),
                                             [&](TestPeer& p) { return p.cancelExecution(); });
}

PEMB_EXPORT int morvext_peer_nextRecord(void* peer, int* errorDetail) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.nextRecord(errorDetail); });
}

PEMB_EXPORT int morvext_peer_getRecordValue(void* peer, unsigned long field, void** value,
                                            unsigned long* size, int* errorDetail) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.getRecordValue(field, value, size, errorDetail); });
}

PEMB_EXPORT int morvext_peer_getErrorDetail(void* peer, char* buffer, unsigned long size,
                                            unsigned long* needed, int* errorDetail) {
  return MorvextCppHelper::RunPeerEntryPoint(
      Peer(peer), [&](TestPeer& p) { return p.getErrorDetail(buffer, size, needed, errorDetail); });
}

}  // extern "C"

// PEMB::CPEMBModelPeer: one text-mining model-building node of the host.
//
// configure reads the host information, the node's parameters and the
// input data model; it hands the parameters to the model-building document
// builder (CVORNMLHelper), checks that the text field the parameters name is
// an input field of storage "string" or "unknown", and offers the input
// data model unchanged as its output data model. A run (beginExecution)
// writes the builder's document into the host's file-space entry "vornml"
// (empty unless the model output type is "Interactive") and then reads the
// whole input without handing out a record: nextRecord answers 9 (12 once
// cancelled).
//
// Results are the MORVEXT_ codes; a refused configure answers 1 with the
// reason in the error detail: 2 for settings the node cannot use (peer
// kind 4, no text field, a text field missing from the input or of another
// storage), otherwise the builder's own result (4 to 8). Host table failures
// are passed on as the host answered them.
//
// Ownership: the host's tables and the input iterator and listener it hands
// in are the host's and outlive the peer; the peer owns its host helper,
// its record helper and its builder.
//
// Thread-safety: the host calls one entry point at a time, except
// cancelExecution, which may come from another thread at any time: it only
// sets an atomic flag that the running operation reads between host calls.
//
// Errors: operations throw MorvextCppHelper::XMLException for a failing
// host XML call and DataHelperException for a failing record call (the
// entry points turn both into results); std::bad_alloc.
#ifndef PEMB_NODES_PEMBMODEL_PEMBMODELPEER_H_
#define PEMB_NODES_PEMBMODEL_PEMBMODELPEER_H_

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/CException.h"
#include "nodes/PEMBModel/PEMBModelCallback.h"
#include "nodes/PEMBModel/VORNMLHelper.h"
#include "nodes/helper/DataHelper.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace PEMB {

// The text read with atoll.
long long strToMORVEXTInteger(const char* text);

class CPEMBModelPeer {
 public:
  // One input field the node knows of.
  struct CInputField {
    std::string name;
    int position;  // in the input data model, counting every "Field" from 0
    std::string storage;
  };

  // Stands for a null value in a queued output row (compared without regard
  // to case).
  static const char NULL_MARKER[];
  // Where the server installation is taken to be until configure finds the
  // node library's path.
  static const char DEFAULT_SERVER_DIRECTORY[];

  // Throws XMLException for a null node table or when no host helper can
  // be made (a null host).
  CPEMBModelPeer(MORVEXTNode* node, MORVEXTHost* host, int peerKind);
  ~CPEMBModelPeer();
  CPEMBModelPeer(const CPEMBModelPeer&) = delete;
  CPEMBModelPeer& operator=(const CPEMBModelPeer&) = delete;

  // ---- what the entry points call
  int configure(int* errorDetail);
  // 6 until configure succeeded; then the document by the writing side of
  // the two-call protocol.
  int getDataModel(int kind, char* buffer, unsigned long size, unsigned long* needed,
                   int* errorDetail);
  int getExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                               int* errorDetail);
  // 0; writes nothing.
  int getRequiredInputFields(char* buffer, unsigned long size, unsigned long* needed,
                             int* errorDetail);
  // Starts a run: a new record helper, the file-space path of "vornml", the
  // cancel flag cleared, the document written (buildModel).
  int beginExecution(MORVEXTIterator* records, MORVEXTProgress* listener, int* errorDetail);
  // Writes the model-building document (or nothing, for a model that is
  // not interactive) to the output file path: 18 when the file cannot be
  // opened, written or closed.
  int buildModel();
  int nextRecord(int* errorDetail);
  // 12 once cancelled; 6 without a run; otherwise the record helper's
  // answer.
  int getRecordValue(unsigned long field, void** value, unsigned long* size, int* errorDetail);
  int endExecution(int* errorDetail);
  int cancelExecution(int* errorDetail);
  // The "ErrorDetail" of the code *errorDetail holds (0 for a null pointer).
  int getErrorDetail(char* buffer, unsigned long size, unsigned long* needed, int* errorDetail);

  // ---- operations no entry point calls
  // Sets output field i from text i of `row`, by the storage of input field
  // i or, past the input fields, of the builder's scoring setup's output
  // field; `isNull` is the null flag of the values set. The null marker
  // gives a null value; fields of other storages are not set.
  void writeOutputData(const std::vector<std::string>& row, MorvextCppHelper::DataHelper& data,
                       bool isNull);
  // Appends the current input record's value of each input field, as text
  // ("string" as it is, an empty text as " "; numbers with "%lf" / "%lld";
  // null as the null marker); fields of other storages append nothing.
  void getInputData(std::vector<std::string>& row, MorvextCppHelper::DataHelper& data);
  // A "fatal" status with the exception's code and "Exception: <message>".
  void sendErrorMessage(const CException& exception);
  // An "information" status naming the module version.
  void sendVersionInfo();

  // ---- accessors
  MorvextCppHelper::XMLDocument getDataModel() const { return dataModel_; }
  void setDataModel(const MorvextCppHelper::XMLDocument& model) { dataModel_ = model; }
  MorvextCppHelper::XMLDocument getExecutionRequirements() const { return requirements_; }
  void setExecutionRequirements(const MorvextCppHelper::XMLDocument& requirements) {
    requirements_ = requirements;
  }
  MorvextCppHelper::DataHelper* getDataHelper() const { return data_; }
  // Takes over `data`, deleting the helper held so far.
  void setDataHelper(MorvextCppHelper::DataHelper* data);
  bool wasCancelled() const { return callback_.cancelRequested(); }

  // What configure and a run found; nothing in the node acts on these.
  bool isLocalHost() const { return localHost_; }
  bool isSSLEnabled() const { return sslEnabled_; }
  const std::string& getServerName() const { return serverName_; }
  const std::string& getServerDirectory() const { return serverDirectory_; }
  const std::vector<CInputField>& getInputFields() const { return inputFields_; }
  const std::string& getTextFieldName() const { return textFieldName_; }
  int getTextFieldPosition() const { return textFieldPosition_; }
  const std::string& getOutputFilePath() const { return outputFilePath_; }
  int getInputRecordCount() const { return inputRecordCount_; }
  CPEMBModelCallback& getCallback() { return callback_; }
  CVORNMLHelper& getBuilder() { return builder_; }

 private:
  static bool IsNullMarker(const std::string& text);
  // Steps of configure; each returns a result.
  int readHostInformation(int* errorDetail);
  int readInputFields(const MorvextCppHelper::XMLDocument& model, int* errorDetail);

  MORVEXTNode* const node_;
  MORVEXTHost* const host_;
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::XMLDocument dataModel_;
  MorvextCppHelper::XMLDocument requirements_;
  MorvextCppHelper::DataHelper* data_ = nullptr;
  std::unique_ptr<MorvextCppHelper::HostHelper> hostHelper_;
  std::string outputFilePath_;
  std::string serverDirectory_;
  CPEMBModelCallback callback_;
  const int peerKind_;
  CVORNMLHelper builder_;
  int inputRecordCount_ = 0;
  // Rows waiting to be handed out; nothing in the node queues one.
  std::list<std::vector<std::string>> outputQueue_;
  MORVEXTIterator* records_ = nullptr;
  std::map<int, std::string> unusedMap_;
  bool localHost_ = true;
  bool sslEnabled_ = false;
  std::string serverName_;
  std::vector<CInputField> inputFields_;
  std::string textFieldName_;
  int textFieldPosition_ = -1;
  std::string unusedText_;
};

}  // namespace PEMB

#endif  // PEMB_NODES_PEMBMODEL_PEMBMODELPEER_H_

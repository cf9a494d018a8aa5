// PZWY_940::PZPeer: the component framework's base class of a plug-in
// component, as our stand-in provides it. A component derives from it,
// overrides the operations it answers and keeps the defaults of the rest.
//
// The peer holds what the framework gives a component: its context table,
// the host table, a host helper for XML documents, the progress listener
// and the record data helper of the current execution, the input fields
// read from the input data model, the messages collected for the
// framework, the execution requirements and a cancel flag.
//
// Ownership: the tables belong to the framework and outlive the peer; the
// peer owns its host helper; the data helper belongs to whoever set it.
//
// Thread-safety: every operation runs on the framework's calling thread,
// except CancelExecution, which may come from another thread at any time:
// the cancel flag is atomic.
//
// Errors: operations answer the framework's result codes (WYTables.h); the
// defaults of the operations a component does not answer give 3.
// ScanParameters throws WyCppHelperV1::XMLException when the settings text
// does not parse.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_PZPEER_H_
#define PEMB_PLATFORM_WYFRAMEWORK_PZPEER_H_

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/wyframework/DataHelper.h"
#include "platform/wyframework/FieldInfo.h"
#include "platform/wyframework/WYTables.h"
#include "platform/wyframework/WyCppHelper.h"

namespace PZWY_940 {

class PZPeer {
 public:
  enum MsgType { MSG_INFORMATION = 1, MSG_WARNING = 2, MSG_ERROR = 3 };

  PZPeer(WYContext* context, WYHost* host);
  virtual ~PZPeer();
  PZPeer(const PZPeer&) = delete;
  PZPeer& operator=(const PZPeer&) = delete;

  // The operations the framework calls, in the order of the virtual table.
  virtual int Configure(int* errorDetail);
  virtual int GetDataModel(int index, char* buffer, unsigned long size, unsigned long* needed,
                           int* errorDetail);
  // The execution requirements document set with SetExeRequirements, by
  // the two-call protocol; 3 when none was set.
  virtual int GetExecutionRequirements(char* buffer, unsigned long size, unsigned long* needed,
                                       int* errorDetail);
  virtual int GetInputIterator(int input, WYIterator** iterator, int* errorDetail);
  virtual int BeginExecution(WYIterator* iterator, WYProgress* progress, int* errorDetail);
  virtual int BeginExecution(WYIterator** iterators, int count, WYProgress* progress,
                             int* errorDetail);
  // Forgets the progress listener and clears the cancel flag; 0.
  virtual int EndExecution(int* errorDetail);
  // Sets the cancel flag; 0.
  virtual int CancelExecution(int* errorDetail);
  virtual int NextRecord(int* errorDetail);
  virtual int GetRecordValue(unsigned long field, void** value, unsigned long* size,
                             int* errorDetail);
  // The collected messages as XML by the two-call protocol:
  //   <Messages><Message type="3" code="1003"><Param value="text"/></Message></Messages>
  virtual int GetErrorDetail(char* buffer, unsigned long size, unsigned long* needed,
                             int* errorDetail);
  virtual int GetPSMControlInformation(char* buffer, unsigned long size, unsigned long* needed,
                                       int* errorDetail);
  virtual int PSMMerge(int* errorDetail);
  virtual int GetWorkerTask(char* buffer, unsigned long size, unsigned long* needed,
                            int* errorDetail);
  virtual int GetWorkerDataModel(int index, char* buffer, unsigned long size, unsigned long* needed,
                                 int* errorDetail);
  virtual int GetWorkerIterator(int index, WYIterator** iterator, int* errorDetail);
  virtual int ReadWorkerInputContainer(int* errorDetail);
  virtual int FollowOnTaskStartExe(int* errorDetail);
  virtual int FollowOnTaskEndExe(int* errorDetail);
  virtual int GetIteratorRequirements(long long* requirements, int* errorDetail);
  virtual int GetInputFieldsFixed(long long* fixed, int* errorDetail);
  virtual int GetRecordSynchronizedProcessing(long long* synchronized, int* errorDetail);
  virtual int GetWorkerTaskNumber(long long* number, int* errorDetail);
  // Called back by ScanParameters with the settings document.
  virtual int GetUISettings(WyCppHelperV1::XMLDocument& settingsDocument, int* errorDetail);

  // Reads the settings document through the context and hands it to
  // GetUISettings; answers the context's failure or GetUISettings' result.
  int ScanParameters(int* errorDetail);
  // Reads the data models of the first `inputs` inputs into the input
  // fields (in input order). With `strict`, a field whose storage name is
  // unknown fails with 6; otherwise it keeps storage 0. 5 when a data
  // model does not parse or has no "Fields".
  int ParseDataModel(int* errorDetail, bool strict, int inputs);
  const std::vector<FieldInfo>& GetInputFields() const { return inputFields_; }

  // Records a message for GetErrorDetail; writes the code to the error
  // detail; 0.
  int CollectMsgs(MsgType type, int code, int* errorDetail);
  int CollectMsgs(MsgType type, int code, const std::vector<std::string>& parameters,
                  int* errorDetail);

  WyCppHelperV1::DataHelper* GetDataHelper() const { return dataHelper_; }
  void SetDataHelper(WyCppHelperV1::DataHelper* helper) { dataHelper_ = helper; }
  void SetExeRequirements(const WyCppHelperV1::XMLDocument& requirements);
  WYContext* GetWYContextHandle() const { return context_; }
  WYHost* GetWYHostHandle() const { return host_; }
  // Null when the peer was made without a host table.
  WyCppHelperV1::HostHelper* GetHostHelper() const { return hostHelper_.get(); }
  WYProgress* GetProgress() const { return progress_; }
  void SetProgress(WYProgress* progress) { progress_ = progress; }
  bool WasCancelled() const { return cancelled_.load(); }
  // The framework's mark of an execution under way; components clear it
  // when an execution begins.
  void ClearExecutionFlag() { executionFlag_ = false; }

 private:
  struct Message {
    int type;
    int code;
    std::vector<std::string> parameters;
  };

  WYContext* context_;
  WYHost* host_;
  std::unique_ptr<WyCppHelperV1::HostHelper> hostHelper_;
  WYProgress* progress_ = nullptr;
  WyCppHelperV1::DataHelper* dataHelper_ = nullptr;
  std::vector<FieldInfo> inputFields_;
  std::vector<Message> messages_;
  std::string exeRequirements_;
  bool executionFlag_ = false;
  std::atomic<bool> cancelled_{false};
};

}  // namespace PZWY_940

#endif  // PEMB_PLATFORM_WYFRAMEWORK_PZPEER_H_

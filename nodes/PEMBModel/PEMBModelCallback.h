// PEMB::CPEMBModelCallback: the model node's engine callback. It turns each
// engine message into a "StatusDetail" for the host's progress listener
// (MessageStatus.h: progress with " {0}%" and its percentage, information,
// warning; level 5 and unknown levels with no severity and empty texts) and
// carries the node's cancel flag.
//
// Dropped messages: level 6 unless the report-detail flag is set, every
// message while the suppress flag is set, and the engine's ids 2215 and
// 2216.
//
// Ownership: the listener and the host helper are the peer's; the callback
// keeps pointers to them and owns neither. Without either, reportMessage
// does nothing.
//
// Thread-safety: the cancel flag may be set from any thread while the
// node's thread reads it; everything else is used on the node's thread.
//
// Errors: reportMessage passes on the XMLException of a failing host XML
// call (and std::bad_alloc); the rest throws nothing.
#ifndef PEMB_NODES_PEMBMODEL_PEMBMODELCALLBACK_H_
#define PEMB_NODES_PEMBMODEL_PEMBMODELCALLBACK_H_

#include <atomic>

#include "common/CMessage.h"
#include "common/ICallback.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace PEMB {

class CPEMBModelCallback : public ICallback {
 public:
  CPEMBModelCallback() = default;
  ~CPEMBModelCallback() override = default;
  CPEMBModelCallback(const CPEMBModelCallback&) = delete;
  CPEMBModelCallback& operator=(const CPEMBModelCallback&) = delete;

  void reportMessage(const CMessage& message) override;
  bool isCancelRequested() override { return cancelRequested_.load(); }

  void setListener(MORVEXTProgress* listener) { listener_ = listener; }
  void setHostHelper(MorvextCppHelper::HostHelper* hostHelper) { hostHelper_ = hostHelper; }

  // The node's cancel flag: set by a cancel, cleared at the start of a run.
  void setCancelRequested(bool requested) { cancelRequested_.store(requested); }
  bool cancelRequested() const { return cancelRequested_.load(); }
  void setReportDetail(bool reportDetail) { reportDetail_ = reportDetail; }
  bool reportDetail() const { return reportDetail_; }
  void setSuppress(bool suppress) { suppress_ = suppress; }
  bool suppress() const { return suppress_; }

 private:
  std::atomic<bool> cancelRequested_{false};
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::HostHelper* hostHelper_ = nullptr;
  bool reportDetail_ = false;
  bool suppress_ = false;
};

}  // namespace PEMB

#endif  // PEMB_NODES_PEMBMODEL_PEMBMODELCALLBACK_H_

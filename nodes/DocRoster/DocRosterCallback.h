// PEMB::DocRosterCallback: the file-list node's own engine callback. The node
// reports its messages through it (a refused path at level 5, a file the
// converter could not read at level 3); each becomes a "StatusDetail" for the
// host's progress listener (MessageStatus.h), level 5 with the severity
// "error" and its text. Level 6 is dropped unless the detail switch is set,
// which nothing in the node does; no message id is dropped.
//
// The interface language is 0, warnings are off, and the callback never asks
// to cancel: the node keeps its own cancel flag.
//
// Ownership: the listener and the host helper are the peer's; the callback
// keeps pointers to them and owns neither. Without a host helper or a
// listener reportMessage does nothing.
//
// Thread-safety: used on the node's thread only.
//
// Errors: reportMessage passes on the XMLException of a failing host XML
// call (and std::bad_alloc); the rest throws nothing.
#ifndef PEMB_NODES_DOCROSTER_DOCROSTERCALLBACK_H_
#define PEMB_NODES_DOCROSTER_DOCROSTERCALLBACK_H_

#include "common/CMessage.h"
#include "common/ICallback.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace PEMB {

class DocRosterCallback : public ICallback {
 public:
  DocRosterCallback() = default;
  ~DocRosterCallback() override = default;
  DocRosterCallback(const DocRosterCallback&) = delete;
  DocRosterCallback& operator=(const DocRosterCallback&) = delete;

  void reportMessage(const CMessage& message) override;
  // Always false.
  bool isCancelRequested() override { return false; }

  void setListener(MORVEXTProgress* listener) { listener_ = listener; }
  void setHostHelper(MorvextCppHelper::HostHelper* hostHelper) { hostHelper_ = hostHelper; }
  void setReportDetail(bool reportDetail) { reportDetail_ = reportDetail; }

 private:
  MORVEXTProgress* listener_ = nullptr;
  MorvextCppHelper::HostHelper* hostHelper_ = nullptr;
  bool reportDetail_ = false;
};

}  // namespace PEMB

#endif  // PEMB_NODES_DOCROSTER_DOCROSTERCALLBACK_H_

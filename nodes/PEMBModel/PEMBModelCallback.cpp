/*
 * Turns each engine message into a host status report, reading the report-detail and suppress
 * flags afresh on every call.
 */
#include "nodes/PEMBModel/PEMBModelCallback.h"

#include "nodes/helper/common/MessageStatus.h"

namespace PEMB {

void CPEMBModelCallback::reportMessage(const CMessage& message) {
  if (hostHelper_ == nullptr) return;
  MessageStatusOptions options;
  options.reportDetail = reportDetail_;
  options.suppress = suppress_;
  ReportMessageStatus(message, options, *hostHelper_, listener_);
}

}  // namespace PEMB

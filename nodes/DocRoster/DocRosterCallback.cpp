/*
 * Turns each engine message into a host status report through the shared reporter, with error
 * severity and without dropping engine steps.
 */
#include "nodes/DocRoster/DocRosterCallback.h"

#include "nodes/helper/common/MessageStatus.h"

namespace PEMB {

void DocRosterCallback::reportMessage(const CMessage& message) {
  if (hostHelper_ == nullptr) return;
  MessageStatusOptions options;
  options.reportDetail = reportDetail_;
  options.dropEngineSteps = false;
  options.errorSeverity = true;
  ReportMessageStatus(message, options, *hostHelper_, listener_);
}

}  // namespace PEMB

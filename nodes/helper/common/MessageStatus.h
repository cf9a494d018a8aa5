// The status detail of an engine message (PEMB::CMessage), as the nodes'
// callbacks hand it to the host's progress listener: a "StatusDetail"
// holding a "Diagnostic" with "code" = the message id and "subCode" = its
// level, and the children "Message" and "Parameter".
//
// By level: progress (0) "information", the text followed by " {0}%" and
// the percentage as "Parameter"; information (3) and detail (6)
// "information" and the text; warning (4) "warning" and the text; error (5)
// "error" and the text when the options ask for it; otherwise no severity
// and both children empty.
//
// Dropped: a detail message unless the options ask for details, every
// message while suppressed, and the engine's ids 2215 and 2216 (unless the
// options keep them).
//
// Ownership: nothing is kept; the host helper and the listener are the
// caller's. Thread-safety: none of its own; one thread at a time per host
// document. Errors: XMLException when a host XML call fails; std::bad_alloc.
#ifndef PEMB_NODES_HELPER_COMMON_MESSAGESTATUS_H_
#define PEMB_NODES_HELPER_COMMON_MESSAGESTATUS_H_

#include "common/CMessage.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"

namespace PEMB {

// Engine messages no node reports.
enum { kMessageIdDroppedFirst = 2215, kMessageIdDroppedSecond = 2216 };

struct MessageStatusOptions {
  bool reportDetail = false;    // report level 6 messages
  bool suppress = false;        // drop every message
  bool dropEngineSteps = true;  // drop ids 2215 and 2216
  bool errorSeverity = false;   // level 5: "error" and the text
};

// True when the message is reported under `options`.
bool IsMessageReported(const CMessage& message, const MessageStatusOptions& options);

// The message's "StatusDetail" document, whatever the options say of
// dropping it.
MorvextCppHelper::XMLDocument MakeMessageStatus(const CMessage& message,
                                                const MessageStatusOptions& options,
                                                MorvextCppHelper::HostHelper& host);

// Builds the document of a message that is reported and hands it to the
// listener. Returns whether it did; with a null listener nothing is built.
bool ReportMessageStatus(const CMessage& message, const MessageStatusOptions& options,
                         MorvextCppHelper::HostHelper& host, MORVEXTProgress* listener);

}  // namespace PEMB

#endif  // PEMB_NODES_HELPER_COMMON_MESSAGESTATUS_H_

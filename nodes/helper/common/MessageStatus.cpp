/*
 * Decides whether an engine message goes to the host's progress listener, and turns it into a
 * StatusDetail document. ReportMessageStatus checks the listener and the filter in
 * IsMessageReported first. Only then does it call MakeMessageStatus, whose switch on the level
 * picks severity, text and parameter before MorvextCppHelper::MakeStatusDetail builds the document
 * through the host helper. Nothing is kept between calls.
 */
#include "nodes/helper/common/MessageStatus.h"

#include <string>

#include "nodes/helper/HostVocabulary.h"
#include "nodes/helper/NodeConventions.h"

namespace PEMB {

using MorvextCppHelper::StatusDiagnostic;
namespace XMLEntities = MorvextCppHelper::XMLEntities;

bool IsMessageReported(const CMessage& message, const MessageStatusOptions& options) {
  // Suppression is tested first, so it wins over reportDetail and over dropEngineSteps.
  if (options.suppress) return false;
  if (message.getMessageLevel() == CMessage::MSG_DETAIL && !options.reportDetail) return false;
  const int id = message.getMessageID();
  // The id test ignores the level: while dropEngineSteps is set, both ids are dropped whether they
  // arrive as warnings, progress or anything else.
  if (options.dropEngineSteps && (id == kMessageIdDroppedFirst || id == kMessageIdDroppedSecond)) {
    return false;
  }
  return true;
}

MorvextCppHelper::XMLDocument MakeMessageStatus(const CMessage& message,
                                                const MessageStatusOptions& options,
                                                MorvextCppHelper::HostHelper& host) {
  StatusDiagnostic diagnostic;
  diagnostic.code = message.getMessageID();
  // subCode carries the raw level number, so a level the switch does not know (the tests use 2)
  // still shows in the document.
  diagnostic.subCode = static_cast<int>(message.getMessageLevel());
  // Both children are always there; only the known levels fill them.
  diagnostic.message = std::string();
  diagnostic.parameter = std::string();
  switch (message.getMessageLevel()) {
    case CMessage::MSG_PROGRESS:
      diagnostic.severity = XMLEntities::Information;
      // The percentage goes into the separate parameter while the text gets a {0} placeholder:
      // "Indexing" at 40 gives message "Indexing {0}%" and parameter "40".
      diagnostic.message = message.getMessage() + " {0}%";
      diagnostic.parameter = std::to_string(message.getProgressStatus());
      break;
    case CMessage::MSG_INFORMATION:
    case CMessage::MSG_DETAIL:
      diagnostic.severity = XMLEntities::Information;
      diagnostic.message = message.getMessage();
      break;
    case CMessage::MSG_WARNING:
      diagnostic.severity = XMLEntities::Warning;
      diagnostic.message = message.getMessage();
      break;
    case CMessage::MSG_ERROR:
      // Without errorSeverity, an error leaves severity unset and both children empty, exactly
      // like the default branch.
      if (options.errorSeverity) {
        diagnostic.severity = XMLEntities::Error;
        diagnostic.message = message.getMessage();
      }
      break;
    default:
      break;
  }
  return MorvextCppHelper::MakeStatusDetail(host, diagnostic);
}

bool ReportMessageStatus(const CMessage& message, const MessageStatusOptions& options,
                         MorvextCppHelper::HostHelper& host, MORVEXTProgress* listener) {
  if (listener == nullptr || !IsMessageReported(message, options)) return false;
  MorvextCppHelper::ReportStatus(listener, MakeMessageStatus(message, options, host));
  return true;
}

}  // namespace PEMB

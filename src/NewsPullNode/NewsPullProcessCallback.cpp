/*
 * Forwards each reader report to the peer set by init, picking the peer's send call by the message
 * level, and answers cancel polls from the peer's flag.
 */
#include "src/NewsPullNode/NewsPullProcessCallback.h"

#include "src/NewsPullNode/NewsPullNodePeer.h"

namespace PEMB {

void NewsPullProcessCallback::reportMessage(const CMessage& message) {
  // Reports before init, or after init(nullptr), are dropped.
  if (peer_ == nullptr) return;
  switch (message.getMessageLevel()) {
    case CMessage::MSG_PROGRESS:
      peer_->sendStatusMessage(message.getMessage());
      break;
    case CMessage::MSG_INFORMATION:
      peer_->sendInfoMessage(message.getMessage());
      break;
    case CMessage::MSG_WARNING:
      peer_->sendWarningMessage(message.getMessage());
      break;
    case CMessage::MSG_ERROR:
      // Only errors pass the message id on.
      peer_->sendErrorMessage(message.getMessageID(), message.getMessage());
      break;
    default:
      break;
  }
}

bool NewsPullProcessCallback::isCancelRequested() {
  return peer_ != nullptr && peer_->wasCancelled();
}

}  // namespace PEMB

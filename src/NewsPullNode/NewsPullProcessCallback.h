// PEMB::NewsPullProcessCallback: how the feed-reader process's reports reach
// the host. Each report becomes one of the web-feed node's status messages:
// level 0 (the reader's status blocks) a status message, 3 an information
// message, 4 a warning, 5 an error message whose code is the message id;
// every other level is dropped. Nothing is reported before init names the
// peer. The interface language is 0 and warnings are off; the callback asks
// to cancel once the peer was cancelled, which stops a running fetch.
//
// Ownership: the peer owns the callback (by value) and outlives it; the
// callback only points back at it.
//
// Thread-safety: called on the fetching thread only, which is the host's
// calling thread; the cancel it answers is the peer's atomic flag.
//
// Errors: reportMessage passes on the MorvextCppHelper::XMLException of a
// status message that cannot be built (and std::bad_alloc).
#ifndef PEMB_SRC_NEWSPULLNODE_NEWSPULLPROCESSCALLBACK_H_
#define PEMB_SRC_NEWSPULLNODE_NEWSPULLPROCESSCALLBACK_H_

#include "common/CMessage.h"
#include "src/NewsPullNode/ProcessCallback.h"

namespace PEMB {

class NewsPullNodePeer;

class NewsPullProcessCallback : public ProcessCallback {
 public:
  NewsPullProcessCallback() = default;
  ~NewsPullProcessCallback() override = default;
  NewsPullProcessCallback(const NewsPullProcessCallback&) = delete;
  NewsPullProcessCallback& operator=(const NewsPullProcessCallback&) = delete;

  // The peer whose status messages carry the reports; given at each start
  // of execution.
  void init(NewsPullNodePeer* peer) { peer_ = peer; }

  void reportMessage(const CMessage& message) override;
  bool isCancelRequested() override;

 private:
  NewsPullNodePeer* peer_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_NEWSPULLPROCESSCALLBACK_H_

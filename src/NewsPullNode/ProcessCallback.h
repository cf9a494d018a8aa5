// ProcessCallback: the receiver through which the feed-reader process reports.
//
// A derived class (the web-feed node's) receives the reader's status texts
// (level 0), error texts (level 5) and the service's own failures and warnings
// through reportMessage; the process polls isCancelRequested while it reads,
// and true stops the reader. Besides, the callback keeps the text of the
// reader's last result block: the block parser moves it in and the service
// takes it out, so one callback serves one fetch at a time.
//
// Ownership: the caller owns the callback and keeps it alive while a service
// holds it (NPServiceAPIJar::setCallBack); the kept result is a byte string
// owned by the callback.
//
// Thread-safety: none of its own; a fetch calls it on the fetching thread only.
#ifndef PEMB_SRC_NEWSPULLNODE_PROCESSCALLBACK_H_
#define PEMB_SRC_NEWSPULLNODE_PROCESSCALLBACK_H_

#include <string>
#include <utility>

#include "common/ICallback.h"

class ProcessCallback : public PEMB::ICallback {
 public:
  ProcessCallback() = default;
  ~ProcessCallback() override = default;

  void reportMessage(const PEMB::CMessage& message) override = 0;
  bool isCancelRequested() override = 0;

  // The text of the last complete result block ("" before one was read).
  const std::string& keptResult() const { return keptResult_; }
  void setKeptResult(const std::string& text) { keptResult_ = text; }
  void setKeptResult(std::string&& text) { keptResult_ = std::move(text); }
  void clearKeptResult() { std::string().swap(keptResult_); }
  // Hands the kept result over without a copy, leaving "".
  std::string takeKeptResult() {
    std::string taken;
    taken.swap(keptResult_);
    return taken;
  }

 private:
  std::string keptResult_;
};

#endif  // PEMB_SRC_NEWSPULLNODE_PROCESSCALLBACK_H_

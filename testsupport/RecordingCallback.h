// PEMB::ICallback for tests. RecordingCallback keeps a copy of every message
// it is sent and answers isCancelRequested from a switch the test sets
// (optionally only after a number of polls, to cancel in the middle of a
// run). QuietCallback drops every message and never cancels, for fuzzers and
// benchmarks that only need a callback to hand in.
#ifndef PEMB_TESTSUPPORT_RECORDINGCALLBACK_H_
#define PEMB_TESTSUPPORT_RECORDINGCALLBACK_H_

#include <string>
#include <vector>

#include "common/ICallback.h"

namespace pemb_test {

class RecordingCallback : public PEMB::ICallback {
 public:
  RecordingCallback() = default;

  void reportMessage(const PEMB::CMessage& message) override { messages_.push_back(message); }
  bool isCancelRequested() override {
    ++polls_;
    return cancel_ || (cancelAfterPolls_ >= 0 && polls_ > cancelAfterPolls_);
  }

  // Ask to cancel now, or after `polls` more answers of false.
  void requestCancel() { cancel_ = true; }
  void cancelAfter(int polls) { cancelAfterPolls_ = polls_ + polls; }

  const std::vector<PEMB::CMessage>& messages() const { return messages_; }
  bool hasMessageId(int id) const {
    for (const auto& m : messages_) {
      if (m.getMessageID() == id) return true;
    }
    return false;
  }
  // The texts, or the progress percentages, of the messages of `id`, in the
  // order sent.
  std::vector<std::string> texts(int id) const {
    std::vector<std::string> found;
    for (const auto& m : messages_) {
      if (m.getMessageID() == id) found.push_back(m.getMessage());
    }
    return found;
  }
  std::vector<int> percentages(int id) const {
    std::vector<int> found;
    for (const auto& m : messages_) {
      if (m.getMessageID() == id) found.push_back(m.getProgressStatus());
    }
    return found;
  }

 private:
  std::vector<PEMB::CMessage> messages_;
  bool cancel_ = false;
  int cancelAfterPolls_ = -1;
  int polls_ = 0;
};

class QuietCallback : public PEMB::ICallback {
 public:
  void reportMessage(const PEMB::CMessage&) override {}
  bool isCancelRequested() override { return false; }
};

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_RECORDINGCALLBACK_H_

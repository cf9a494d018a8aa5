// A ProcessCallback for the process tests: keeps every message it is sent
// (id, level, text) and asks to cancel once `cancel` is set (from any thread).
#ifndef PEMB_SRC_NEWSPULLNODE_TESTS_RECORDINGPROCESSCALLBACK_H_
#define PEMB_SRC_NEWSPULLNODE_TESTS_RECORDINGPROCESSCALLBACK_H_

#include <atomic>
#include <string>
#include <tuple>
#include <vector>

#include "src/NewsPullNode/ProcessCallback.h"

namespace pemb_test {

// id, level, UTF-8 text.
using Report = std::tuple<int, int, std::string>;

class RecordingProcessCallback : public ProcessCallback {
 public:
  void reportMessage(const PEMB::CMessage& message) override {
    reports.emplace_back(message.getMessageID(), message.getMessageLevel(), message.getMessage());
  }
  bool isCancelRequested() override { return cancel.load(); }

  std::vector<Report> reports;
  std::atomic<bool> cancel{false};
};

}  // namespace pemb_test

#endif  // PEMB_SRC_NEWSPULLNODE_TESTS_RECORDINGPROCESSCALLBACK_H_

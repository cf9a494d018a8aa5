// PEMB::CMessage: one progress report, warning or diagnostic sent to a
// PEMB::ICallback.
//
// A plain value class. The text is given in the 8-bit encoding its maker
// names and stored as UTF-8: "windows-1252" (any case) stands for the
// internal encoding, "shift-jis"/"shift_jis" for Shift_JIS, any other name
// is opened for the one conversion. Construction throws only std::bad_alloc.
#ifndef PEMB_COMMON_CMESSAGE_H_
#define PEMB_COMMON_CMESSAGE_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

class PEMB_EXPORT CMessage {
 public:
  enum EMsgLevel {
    MSG_PROGRESS = 0,  // carries a percentage; the engine's step messages
    MSG_INFORMATION = 3,
    MSG_WARNING = 4,  // the work goes on
    MSG_ERROR = 5,
    MSG_DETAIL = 6,  // sent only when the callback asks for details
  };

  // Id 0, level MSG_DETAIL, empty text, progress 0.
  CMessage();
  CMessage(int id, EMsgLevel level, const std::string& text, const char* encoding);
  // A progress message (level MSG_PROGRESS).
  CMessage(int id, const std::string& text, int progressStatus, const char* encoding);
  CMessage(int id, int progressStatus);
  ~CMessage();
  CMessage(const CMessage&) = default;
  CMessage& operator=(const CMessage&) = default;

  // Equal id, level and text; the progress status is not compared.
  bool operator==(const CMessage& other) const;
  bool operator!=(const CMessage& other) const { return !(*this == other); }

  int getMessageID() const { return id_; }
  EMsgLevel getMessageLevel() const { return level_; }
  std::string getMessage() const { return text_; }
  int getProgressStatus() const { return progressStatus_; }
  void setProgressStatus(int progressStatus) { progressStatus_ = progressStatus; }

 private:
  int id_;
  EMsgLevel level_;
  std::string text_;
  int progressStatus_;
};

}  // namespace PEMB

#endif  // PEMB_COMMON_CMESSAGE_H_

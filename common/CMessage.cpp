/*
 * Implements the message constructors, which store the text as UTF-8 under the encoding the caller
 * names, and equality over id, level and text.
 */
#include "common/CMessage.h"

#include "common/ICUEncodingConv.h"

namespace PEMB {

CMessage::CMessage() : id_(0), level_(MSG_DETAIL), progressStatus_(0) {}

CMessage::CMessage(int id, EMsgLevel level, const std::string& text, const char* encoding)
    : id_(id), level_(level), text_(ConvertTextToUtf8(text, encoding)), progressStatus_(0) {}

CMessage::CMessage(int id, const std::string& text, int progressStatus, const char* encoding)
    : id_(id),
      level_(MSG_PROGRESS),
      text_(ConvertTextToUtf8(text, encoding)),
      progressStatus_(progressStatus) {}

// No text is given here, so text_ stays empty and no conversion runs.
CMessage::CMessage(int id, int progressStatus)
    : id_(id), level_(MSG_PROGRESS), progressStatus_(progressStatus) {}

CMessage::~CMessage() {}

bool CMessage::operator==(const CMessage& other) const {
  return id_ == other.id_ && level_ == other.level_ && text_ == other.text_;
}

}  // namespace PEMB

/*
 * Builds the exception: the constructor stores the message as UTF-8 and adds the current memory
 * report, and getFullMessage joins file, line, code and message.
 */
#include "common/CException.h"

#include "common/ICUEncodingConv.h"
#include "common/MemoryUsage.h"

namespace PEMB {

CException::CException() : errorCode_(0), lineNumber_(0) {}

CException::CException(int code, const std::string& message, const std::string& fileName, int line)
    : errorCode_(code), fileName_(fileName), lineNumber_(line) {
  message_ = ConvertTextToUtf8(message, "windows-1252");
  std::string info;
  // The memory report is added only when it is not empty, so getMessage and getFullMessage both
  // carry it after a " - " separator.
  MemoryUsage::getMemoryInfo(info);
  if (!info.empty()) message_ += " - " + info;
}

CException::~CException() {}

int CException::getErrorCode() const { return errorCode_; }
std::string CException::getMessage() const { return message_; }
std::string CException::getFileName() const { return fileName_; }
int CException::getLineNumber() const { return lineNumber_; }

std::string CException::getFullMessage() const {
  return fileName_ + ":" + std::to_string(lineNumber_) + " - " + std::to_string(errorCode_) +
         " - " + message_;
}

}  // namespace PEMB

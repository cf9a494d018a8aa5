// What a PEMB::CException thrown by a call carried, for tables of error cases.
#ifndef PEMB_TESTSUPPORT_ERRORCODE_H_
#define PEMB_TESTSUPPORT_ERRORCODE_H_

#include <functional>
#include <string>

#include "common/CException.h"

namespace pemb_test {

// The parts of a thrown PEMB::CException a test checks.
struct ThrownError {
  int code = -1;  // -1: nothing was thrown
  std::string message;
  std::string file;
  int line = 0;
};

// What the PEMB::CException `call` throws carried; code -1 and the rest empty
// when it throws none. Other exceptions pass on, so a test sees them fail.
inline ThrownError Thrown(const std::function<void()>& call) {
  try {
    call();
  } catch (const PEMB::CException& e) {
    return {e.getErrorCode(), e.getMessage(), e.getFileName(), e.getLineNumber()};
  }
  return {};
}

// The code of the PEMB::CException `call` throws; -1 when it throws none.
inline int ErrorCode(const std::function<void()>& call) { return Thrown(call).code; }

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_ERRORCODE_H_

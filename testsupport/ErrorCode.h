// The PEMB::CException code a call throws, for tables of error cases.
#ifndef PEMB_TESTSUPPORT_ERRORCODE_H_
#define PEMB_TESTSUPPORT_ERRORCODE_H_

#include <functional>

#include "common/CException.h"

namespace pemb_test {

// The code of the PEMB::CException `call` throws; -1 when it throws none.
// Other exceptions pass on, so a test sees them fail.
inline int ErrorCode(const std::function<void()>& call) {
  try {
    call();
  } catch (const PEMB::CException& e) {
    return e.getErrorCode();
  }
  return -1;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_ERRORCODE_H_

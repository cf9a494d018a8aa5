// PEMB::CException: the one exception type of the system.
//
// Every library reports failure by throwing a CException by value; library
// entry points rethrow it unchanged and the plug-in boundaries catch it by
// type. Its type information has default visibility so that a throw in one
// shared library is caught by type in another image of the process.
//
// The message is given in the internal 8-bit encoding and stored as UTF-8
// (a converter is opened for each construction, so the installation's
// default-encoding setting is read anew). The file name is kept as given.
// Construction throws only std::bad_alloc.
//
// Code ranges: 0 cancelled, 1 allocation failure, 101-106 text-model
// documents, 1000-1003 the common messages, 1100-1335 the engine's message
// table, 1900-1912 progress steps, 6000-6002 the session store.
#ifndef PEMB_COMMON_CEXCEPTION_H_
#define PEMB_COMMON_CEXCEPTION_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

class PEMB_EXPORT CException {
 public:
  CException();
  // `message` is internal-encoding text; it is kept as UTF-8 up to its first
  // NUL byte.
  CException(int code, const std::string& message, const std::string& fileName, int line);
  ~CException();

  int getErrorCode() const;
  std::string getMessage() const;
  std::string getFileName() const;
  int getLineNumber() const;
  // "<file>:<line> - <code> - <message>".
  std::string getFullMessage() const;

 private:
  int errorCode_;
  std::string message_;
  std::string fileName_;
  int lineNumber_;
};

}  // namespace PEMB

#endif  // PEMB_COMMON_CEXCEPTION_H_

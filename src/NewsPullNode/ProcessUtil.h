// Small process and string helpers kept beside the feed-reader process. They
// have no caller in the system; they keep no state and may run on any thread.
//
// PEMB::CProcessUtil's start/stop/execute/running operations do nothing and
// return 0; getExeName returns the part of a path after its last backslash,
// or the whole path when it holds none. StringStartWith is true when `text`
// begins with `prefix` (always for ""); StringPop removes and returns the
// first character of a non-empty text, and returns '\0' for an empty one,
// leaving it empty. Nothing throws beyond std::bad_alloc.
#ifndef PEMB_SRC_NEWSPULLNODE_PROCESSUTIL_H_
#define PEMB_SRC_NEWSPULLNODE_PROCESSUTIL_H_

#include <string>

namespace PEMB {

class CProcessUtil {
 public:
  int startWrapper(const std::string& command);
  int stopWrapper();
  int executeProcess(const std::string& program, const std::string& arguments);
  int isProcessRunning(const std::string& name);
  std::string getExeName(const std::string& path);
};

}  // namespace PEMB

bool StringStartWith(std::string& text, const char* prefix);
char StringPop(std::string& text);

#endif  // PEMB_SRC_NEWSPULLNODE_PROCESSUTIL_H_

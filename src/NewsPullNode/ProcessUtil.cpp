/*
 * The four process operations ignore their arguments and return 0; only the path and string
 * helpers compute anything.
 */
#include "src/NewsPullNode/ProcessUtil.h"

#include <cstring>

namespace PEMB {

int CProcessUtil::startWrapper(const std::string&) { return 0; }

int CProcessUtil::stopWrapper() { return 0; }

int CProcessUtil::executeProcess(const std::string&, const std::string&) { return 0; }

int CProcessUtil::isProcessRunning(const std::string&) { return 0; }

std::string CProcessUtil::getExeName(const std::string& path) {
  // Only a backslash separates: a/b\c.exe gives c.exe.
  const size_t slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace PEMB

bool StringStartWith(std::string& text, const char* prefix) {
  // A text shorter than the prefix compares unequal, so false.
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

char StringPop(std::string& text) {
  if (text.empty()) return '\0';
  const char first = text[0];
  text.erase(0, 1);
  return first;
}

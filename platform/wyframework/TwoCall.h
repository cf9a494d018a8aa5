// The framework's two-call protocol, both sides: handing a text out into a
// caller's buffer, and fetching one through a table function.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_TWOCALL_H_
#define PEMB_PLATFORM_WYFRAMEWORK_TWOCALL_H_

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/wyframework/WYTables.h"

namespace wyframework {

// Writes the needed size (length + 1); 13 when the buffer is smaller,
// otherwise copies the text with its zero; 0.
inline int CopyOut(const std::string& text, char* buffer, unsigned long size,
                   unsigned long* needed) {
  const unsigned long length = text.size() + 1;
  if (needed != nullptr) *needed = length;
  if (buffer == nullptr || size < length) return WY_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.c_str(), length);
  return WY_OK;
}

// Calls `fetch` with a buffer of `first` bytes and, on 13, once more with
// the needed size; the text up to its first zero byte on 0.
inline int FetchText(const std::function<int(char*, unsigned long, unsigned long*)>& fetch,
                     unsigned long first, std::string& text) {
  std::vector<char> buffer(first == 0 ? 1 : first, '\0');
  unsigned long needed = 0;
  int result = fetch(buffer.data(), buffer.size(), &needed);
  if (result == WY_BUFFER_TOO_SMALL) {
    buffer.assign(needed + 1, '\0');
    result = fetch(buffer.data(), buffer.size(), &needed);
  }
  if (result == WY_OK) text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
  return result;
}

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_TWOCALL_H_

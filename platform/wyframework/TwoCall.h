// The framework's two-call protocol, both sides: handing a text out into a
// caller's buffer, and fetching one through a table function.
//
// Ownership: the caller owns every buffer and string passed in; nothing is
// kept after a call returns.
//
// Thread-safety: the functions keep no state; calls may run at once on
// different buffers and strings. FetchText calls `fetch` on the calling
// thread, so it is as safe as `fetch` is.
//
// Errors: results are the framework's codes (WYTables.h). CopyOut returns
// WY_OK or WY_BUFFER_TOO_SMALL and never throws; FetchText returns what
// `fetch` returned last and throws only std::bad_alloc for its buffer and
// whatever `fetch` throws.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_TWOCALL_H_
#define PEMB_PLATFORM_WYFRAMEWORK_TWOCALL_H_

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/wyframework/WYTables.h"

namespace wyframework {

// Writes the needed size (length + 1) to `needed` when given; returns
// WY_BUFFER_TOO_SMALL, the buffer untouched, when `buffer` is null or smaller
// than that, else copies the text with its zero and returns WY_OK.
inline int CopyOut(const std::string& text, char* buffer, unsigned long size,
                   unsigned long* needed) {
  const unsigned long length = text.size() + 1;
  if (needed != nullptr) *needed = length;
  if (buffer == nullptr || size < length) return WY_BUFFER_TOO_SMALL;
  std::memcpy(buffer, text.c_str(), length);
  return WY_OK;
}

// Calls `fetch` with a buffer of `first` bytes (at least 1) and, on
// WY_BUFFER_TOO_SMALL, once more with the size it reported plus one. Returns
// the last call's result; on WY_OK `text` is the buffer up to its first zero
// byte, otherwise `text` is unchanged.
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

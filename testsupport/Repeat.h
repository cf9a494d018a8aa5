// Long and deep generated inputs for tests: a text repeated.
//
// Thread-safety: no shared state.
#ifndef PEMB_TESTSUPPORT_REPEAT_H_
#define PEMB_TESTSUPPORT_REPEAT_H_

#include <string>

namespace pemb_test {

// `part` `times` times over.
inline std::string Repeat(const std::string& part, int times) {
  std::string out;
  out.reserve(part.size() * static_cast<size_t>(times > 0 ? times : 0));
  for (int i = 0; i < times; ++i) out += part;
  return out;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_REPEAT_H_

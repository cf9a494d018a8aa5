// The settings-file reader over arbitrary bytes: every key and value is
// trimmed of spaces and tabs, holds no line feed, a key holds no "=", and the
// map holds the first value of each non-empty key beside the entries it had.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "nodes/helper/common/PlixFileUtil.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Trimmed(const std::string& text) {
  return text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  size_t lines = 1;
  for (char c : text) lines += c == '\n';

  std::vector<std::pair<std::string, std::string>> pairs;
  std::istringstream in(text);
  PEMB::CPlixFileUtil::forEachSetting(in,
                                      [&pairs](const std::string& key, const std::string& value) {
                                        pairs.emplace_back(key, value);
                                        return true;
                                      });
  if (pairs.size() > lines) std::abort();

  const std::string presetKey = "\x01preset";
  PEMB::CPlixFileUtil::Settings expected{{presetKey, "kept"}};
  for (const auto& [key, value] : pairs) {
    if (!Trimmed(key) || !Trimmed(value)) std::abort();
    if (key.find('\n') != std::string::npos || value.find('\n') != std::string::npos) std::abort();
    if (key.find('=') != std::string::npos) std::abort();
    if (!key.empty()) expected.emplace(key, value);
  }

  PEMB::CPlixFileUtil::Settings settings{{presetKey, "kept"}};
  std::istringstream again(text);
  PEMB::CPlixFileUtil::readSettings(again, settings);
  if (settings != expected) std::abort();

  // A visitor that stops sees exactly the first pairs.
  if (!pairs.empty()) {
    const size_t stopAfter = (pairs.size() + 1) / 2;
    size_t seen = 0;
    std::istringstream third(text);
    PEMB::CPlixFileUtil::forEachSetting(
        third, [&](const std::string& key, const std::string& value) {
          if (key != pairs[seen].first || value != pairs[seen].second) std::abort();
          return ++seen < stopAfter;
        });
    if (seen != stopAfter) std::abort();
  }
  return 0;
}

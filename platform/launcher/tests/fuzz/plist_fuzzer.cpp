// The property list reader over arbitrary bytes: it answers without crashing,
// and a dictionary it accepts holds only the three kinds of value, each with
// its own part filled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/launcher/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  morvb::InfoDictionary dictionary;
  std::string error;
  if (!morvb::ParsePropertyList(text, dictionary, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& entry : dictionary) {
    const morvb::InfoValue& value = entry.second;
    switch (value.kind) {
      case morvb::InfoValue::Kind::kText:
        if (!value.list.empty() || !value.typeName.empty()) std::abort();
        break;
      case morvb::InfoValue::Kind::kList:
        if (!value.text.empty() || !value.typeName.empty()) std::abort();
        break;
      case morvb::InfoValue::Kind::kOther:
        if (value.typeName.empty()) std::abort();
        break;
    }
  }
  return 0;
}

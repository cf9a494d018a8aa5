// ParseParameters over arbitrary bytes: no crash, and the "Parameters" XML
// text of every file it accepts parses back to the same names and values.
// Value files come from a fixed table, never from the file system.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/morvext/ParametersFile.h"
#include "platform/wyframework/WyCppHelper.h"

namespace {

bool ValueFile(const std::string& path, std::string& content) {
  if (path == "dir/doc") {
    content = "<doc>\r\n\t&#10;</doc>\n";
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<morvext::Parameter> parameters;
  std::string error;
  if (!morvext::ParseParameters(text, "dir", ValueFile, parameters, error)) {
    if (error.rfind("line ", 0) != 0) std::abort();
    return 0;
  }
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  try {
    const WyCppHelperV1::XMLDocument document =
        helper->createFromContents(morvext::ParametersXml(parameters));
    size_t i = 0;
    for (auto it = document.getRootElement().getElementsDirect("Parameter"); it.hasMore(); ++i) {
      const WyCppHelperV1::XMLElement element = it.next();
      std::string name, value;
      if (i >= parameters.size() || !element.getAttribute("name", name) ||
          !element.getAttribute("value", value) || name != parameters[i].name ||
          value != parameters[i].value) {
        std::abort();
      }
    }
    if (i != parameters.size()) std::abort();
  } catch (const WyCppHelperV1::XMLException&) {
    std::abort();
  }
  return 0;
}

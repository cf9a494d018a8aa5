// The strings table reader over arbitrary bytes: whatever it accepts, written
// back with every key and value quoted, reads back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/launcher/StringsTable.h"

namespace {

std::string Quote(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> table;
  std::string error;
  if (!morvb::ParseStringsTable(text, table, error)) return 0;
  std::string written;
  for (const auto& [key, value] : table) written += Quote(key) + " = " + Quote(value) + ";\n";
  std::map<std::string, std::string> again;
  if (!morvb::ParseStringsTable(written, again, error) || again != table) std::abort();
  return 0;
}

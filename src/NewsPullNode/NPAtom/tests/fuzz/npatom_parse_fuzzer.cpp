// Feeds arbitrary bytes to NPAtom::parseFromString. A parse either fails
// with the parser's code 0 or succeeds; in both cases every entry it kept
// must be whole, and a second parse of the same bytes must keep the same
// entries (the parser has no state of its own between parses).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/CException.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"

namespace {

// Entries as one text, to compare two parses.
std::string Flatten(const PEMB::NPAtom& atom) {
  std::string text;
  for (const auto& entry : atom.m_entries) {
    if (!entry) std::abort();
    text += entry->title + '\1' + entry->summary + '\1' + entry->content + '\1' + entry->published +
            '\1' + entry->updated + '\1' + entry->problem_msg + '\1' +
            std::to_string(entry->problem_type) + '\1';
    for (const std::string& name : entry->authors) {
      if (name.empty()) std::abort();
      text += name + '\2';
    }
    for (const std::string& name : entry->contributors) {
      if (name.empty()) std::abort();
      text += name + '\3';
    }
    text += '\n';
  }
  return text;
}

std::string ParseOnce(const std::string& xml) {
  PEMB::NPAtom atom;
  try {
    atom.parseFromString(xml);
  } catch (const PEMB::CException& e) {
    if (e.getErrorCode() != 0) std::abort();
  }
  return Flatten(atom);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Keeps xerces-c initialised between inputs.
  static PEMB::NPAtom* const keeper = new PEMB::NPAtom();
  (void)keeper;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string xml(reinterpret_cast<const char*>(data), size);
  if (ParseOnce(xml) != ParseOnce(xml)) std::abort();
  return 0;
}

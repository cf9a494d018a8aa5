/*
 * Builds the two grouping term lists: DicoSup copies the excluded terms minus two patterns and
 * loads them as self-mapping rules into a SynoTable; GlobalCat parses "term,letter" lines into a
 * term-to-type map.
 */
#include "Extractor/src/dvmExtractComponent/DicoSup.h"

#include <cstring>

#include "Extractor/src/dvmExtractComponent/SynoTable.h"

namespace PEMB {

int DicoSup::init(std::vector<std::string>& entries, ICallback*) {
  for (const std::string& entry : entries) {
    // Compared as zero-terminated texts, like the resource hands them out.
    const char* text = entry.c_str();
    if (std::strcmp(text, "*'s") == 0 || std::strcmp(text, "*-") == 0) continue;
    entries_.push_back(entry);
  }
  return 0;
}

void DicoSup::loadForMatching(std::vector<std::string>& rejected, SynoTable& table) const {
  for (const std::string& entry : entries_) {
    if (table.addTerm(true, entry, entry, false, false) == 0) rejected.push_back(entry);
  }
}

int GlobalCat::init(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Split at the last comma, so "a,b,c" gives term "a,b" and letter 'c'. Only the one character
    // after the comma is read, and emplace keeps a term's first value.
    const size_t comma = line.rfind(',');
    if (comma == std::string::npos || comma + 1 >= line.size()) continue;
    const int value = static_cast<signed char>(line[comma + 1]);
    types_.emplace(line.substr(0, comma), value);
  }
  return 0;
}

bool GlobalCat::find(const char* term, int& type) const {
  // A null term is looked up as the empty string.
  auto found = types_.find(term ? term : "");
  if (found == types_.end()) return false;
  type = found->second;
  return true;
}

}  // namespace PEMB

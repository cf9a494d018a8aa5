/*
 * Keeps each list as an ordered map from entry to its replacements, filled by splitting each given
 * string at its first blank. The add overloads and addmulti all go through the string overload,
 * and exist and copy read or merge that map. Suffixes::getlgmax scans the map on demand and caches
 * the longest entry length in a mutable field, so it depends on when entries stop being added.
 */
#include "Extractor/src/normalisation/Setelems.h"

#include <cstdarg>

namespace PEMB {

void Setelems::add(const char* given) {
  if (given != nullptr) add(std::string(given));
}

void Setelems::add(const std::string& given) {
  // Only the first blank splits: "es e x" gives the entry "es" with the replacement "e x".
  const std::string::size_type blank = given.find(' ');
  if (blank == std::string::npos) {
    // map::operator[] creates the entry if missing, and the pushed empty string records "no
    // replacement" as one more list element.
    entries_[given].emplace_back();
  } else {
    entries_[given.substr(0, blank)].push_back(given.substr(blank + 1));
  }
}

void Setelems::addmulti(const char* first, ...) {
  // An empty or null first string returns before va_start, so no further argument is read.
  // Otherwise the caller must end the list with a null pointer, since that is the only stop
  // condition of the loop.
  if (first == nullptr || *first == '\0') return;
  add(first);
  va_list rest;
  va_start(rest, first);
  for (const char* given = va_arg(rest, const char*); given != nullptr;
       given = va_arg(rest, const char*)) {
    add(given);
  }
  va_end(rest);
}

bool Setelems::exist(const std::string& entry) const { return entries_.count(entry) != 0; }

bool Setelems::exist(const std::string& entry, std::list<std::string>& replacements) const {
  const auto found = entries_.find(entry);
  if (found == entries_.end()) return false;
  replacements = found->second;
  return true;
}

void Setelems::copy(const Setelems& other) {
  // map::insert leaves an existing key untouched, which is why entries already present keep their
  // own replacements.
  for (const auto& entry : other.entries_) entries_.insert(entry);
}

std::uint64_t Suffixes::getlgmax() const {
  // Zero doubles as "not computed yet", so a list whose longest entry is still empty rescans on
  // every call.
  if (lgmax_ == 0) {
    // An empty list is never cached, so a shared empty list is never written.
    std::uint64_t longest = 0;
    for (const auto& entry : entries()) {
      if (entry.first.size() > longest) longest = entry.first.size();
    }
    if (longest != 0) lgmax_ = longest;
  }
  return lgmax_;
}

}  // namespace PEMB

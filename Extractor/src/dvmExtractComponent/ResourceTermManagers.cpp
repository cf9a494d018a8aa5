/*
 * Collects terms whose punctuation belongs to the word from resource list entries. candidateTerms
 * cuts an entry by its format, and addResourceTerm splits each candidate on blanks. The pieces a
 * subclass's rules accept go to addTerm, which the normalisation manager overrides to also fill
 * its container. The abbreviation rules look for a dot. The normalisation rules look for
 * characters from the list set by initialize(), so before that call they accept nothing.
 */
#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"

#include "common/FileUtil.h"

namespace xt {

namespace {

// The candidate terms of a resource list entry in the given format.
std::vector<std::string> candidateTerms(const std::string& entry, RESOURCE_TYPE format) {
  // Cuts at the last separator: "e.g.:for example" gives "e.g.". An entry without the separator
  // gives no candidate.
  auto beforeLast = [&entry](char separator) -> std::vector<std::string> {
    size_t at = entry.rfind(separator);
    if (at == std::string::npos) return {};
    return {entry.substr(0, at)};
  };
  switch (format) {
    case RESOURCE_TERM_BEFORE_COLON:
      return beforeLast(':');
    case RESOURCE_TERM_BEFORE_COMMA:
      return beforeLast(',');
    case RESOURCE_TWO_TERMS_TAB: {
      size_t at = entry.rfind('\t');
      if (at == std::string::npos) return {};
      // "TCP/IP\tnetwork" gives "TCP/IP" and "network"; with no tab there is no candidate.
      return {entry.substr(0, at), entry.substr(at + 1)};
    }
    default:
      // Format 3 and any unlisted value take the whole entry.
      return {entry};
  }
}

}  // namespace

int CSpecialCharManager::addResourceTerm(const std::string& entry, RESOURCE_TYPE format) {
  for (const std::string& candidate : candidateTerms(entry, format)) {
    // The first rejected candidate stops the loop, so in the tab format a rejected first text also
    // skips the second.
    if (!isPossibleValidTerm(candidate)) break;
    std::vector<std::string> pieces;
    split(candidate, pieces, " ");
    for (const std::string& piece : pieces) {
      // Each piece is judged alone: "e.g. Dr" keeps "e.g." and drops "Dr".
      if (isValidComponent(piece)) addTerm(piece);
    }
  }
  return 0;
}

int CSpecialCharManager::addTerm(const std::string& term) {
  terms_.insert(term);
  return 0;
}

CAbbreviationManager::CAbbreviationManager(CSpecialCharManagerProps* props)
    : CSpecialCharManager(props) {
  name_ = "AbbreviationManager";
}

bool CAbbreviationManager::isPossibleValidTerm(const std::string& text) const {
  return text.find('.') != std::string::npos;
}

bool CAbbreviationManager::isValidComponent(const std::string& text) const {
  // A lone "." is rejected by the size check.
  return text.size() >= 2 && text.back() == '.';
}

bool CAbbreviationManager::isKnownAbbreviation(const std::string& text) const {
  return terms_.count(text) != 0;
}

CNormalizationManager::CNormalizationManager(CSpecialCharManagerProps* props)
    : CSpecialCharManager(props) {
  name_ = "NormalizationManager";
}

int CNormalizationManager::initialize() {
  specialCharacters_ = "./:;,()[]{}+|\\";
  return 0;
}

bool CNormalizationManager::isSpecialCharacter(char c) const {
  return specialCharacters_.find(c) != std::string::npos;
}

bool CNormalizationManager::isPossibleValidTerm(const std::string& text) const {
  // Before initialize() the list is empty, so nothing can be a term.
  return !text.empty() && !specialCharacters_.empty() &&
         text.find_first_of(specialCharacters_) != std::string::npos;
}

bool CNormalizationManager::isValidComponent(const std::string& text) const {
  if (text.size() < 2) return false;
  size_t first = text.find_first_of(specialCharacters_);
  // "TCP/IP" is accepted (first special character at 3 of 6), while "etc." is rejected because its
  // only special character is last.
  return first != std::string::npos && first != text.size() - 1;
}

int CNormalizationManager::addTerm(const std::string& term) {
  // Only a new term reaches the container, so the container never gets a duplicate element.
  bool added = terms_.insert(term).second;
  if (added) {
    // The container keeps a pointer; the element lives as long as the manager.
    elements_.push_back(std::make_unique<IContainerElem>(term.c_str(), true));
    container_.addElem(*elements_.back());
  }
  return 0;
}

bool CNormalizationManager::findTerm(const char* text) const {
  return container_.findElem(text, false) != nullptr;
}

bool CNormalizationManager::findTerm(const std::string::const_iterator& begin,
                                     const std::string::const_iterator& end) const {
  return container_.findElem(begin, end, false) != nullptr;
}

}  // namespace xt

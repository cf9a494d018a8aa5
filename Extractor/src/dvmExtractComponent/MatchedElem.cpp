#include "Extractor/src/dvmExtractComponent/MatchedElem.h"

#include <stdexcept>

namespace PEMB {

bool MatchTypeSet::test(int type) const {
  // The standard library's own text differs between implementations.
  if (type < 0 || static_cast<size_t>(type) >= bits_.size()) {
    throw std::out_of_range("bitset test argument out of range");
  }
  return bits_[static_cast<size_t>(type)];
}

char MatchedElem::getCharAtWithoutAposS(unsigned position, bool hyphenSensitive,
                                        bool quoteTolerant) const {
  const char* form = getForm();
  if (!hasAposS_) return form[position];
  unsigned count = 0;
  for (const char* c = form; *c != 0;) {
    if (quoteTolerant && *c == '\'') {
      if (c[1] == 0 || c[1] == ' ') {
        ++c;
        continue;
      }
      if (c[1] == 's' && (c[2] == 0 || c[2] == ' ')) {
        c += 2;
        continue;
      }
    }
    if (count == position) return *c == '-' && !hyphenSensitive ? ' ' : *c;
    ++count;
    ++c;
  }
  return 0;
}

void MatchResult::init(const iterator& inputBegin, const iterator& inputEnd) {
  inputBegin_ = inputBegin;
  inputEnd_ = inputEnd;
  valid_ = false;
  element_ = nullptr;
}

bool MatchResult::isFullMatch() const {
  return valid_ && matchBegin_ == inputBegin_ && matchEnd_ == inputEnd_;
}

MatchResult::iterator MatchResult::validKeepedMatch() {
  if (!valid_) {
    surface_.clear();
    return inputBegin_;
  }
  surface_.assign(matchBegin_, matchEnd_);
  return matchEnd_;
}

bool MatchResult::record(MatchedElem* element, MATCH_TYPE type, const iterator& lookupStart,
                         const iterator& matchEnd, const MatchTypeSet& set) {
  if (!set.test(type)) return false;
  // An empty match (the entry of the empty form) would stop a walk over the
  // text from moving on, and would hide the word token.
  if (matchEnd == lookupStart) return false;
  if (valid_ && matchEnd - lookupStart <= matchEnd_ - matchBegin_) return false;
  if (type != MATCH_BLANKS && matchEnd[-1] == ' ') return false;
  valid_ = true;
  matchBegin_ = lookupStart;
  matchEnd_ = matchEnd;
  element_ = element;
  matchType_ = type;
  return true;
}

}  // namespace PEMB

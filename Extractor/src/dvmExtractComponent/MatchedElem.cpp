#include "Extractor/src/dvmExtractComponent/MatchedElem.h"

#include <stdexcept>

namespace PEMB {

void MatchTypeSet::outOfRange() {
  // The standard library's own text differs between implementations.
  throw std::out_of_range("bitset test argument out of range");
}

char MatchedElem::getCharAtWithoutAposS(unsigned position, bool hyphenSensitive,
                                        bool quoteTolerant) const {
  return FormReader(*this, position, hyphenSensitive, quoteTolerant).current();
}

FormReader::FormReader(const char* form, bool quoteFlag, unsigned position, bool hyphenSensitive,
                       bool quoteTolerant)
    : at_(form),
      logical_(quoteFlag),
      hyphenSensitive_(hyphenSensitive),
      quoteTolerant_(quoteTolerant) {
  if (!logical_) {
    at_ += position;
    return;
  }
  if (!quoteTolerant_) {
    for (unsigned count = 0; count < position && *at_ != 0; ++count) ++at_;
    return;
  }
  skipQuoteSequence();
  for (unsigned count = 0; count < position && *at_ != 0; ++count) advance();
}

char FormReader::current() const {
  if (logical_ && *at_ == '-' && !hyphenSensitive_) return ' ';
  return *at_;
}

void FormReader::advance() {
  if (*at_ == 0) return;
  ++at_;
  if (logical_) skipQuoteSequence();
}

void FormReader::skipQuoteSequence() {
  // A skipped sequence always leaves the reader on a blank or the end.
  if (!quoteTolerant_ || *at_ != '\'') return;
  if (at_[1] == 0 || at_[1] == ' ') {
    ++at_;
  } else if (at_[1] == 's' && (at_[2] == 0 || at_[2] == ' ')) {
    at_ += 2;
  }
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
  if (fillsSurface_) surface_.assign(matchBegin_, matchEnd_);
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

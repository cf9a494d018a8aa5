/*
 * Holds the out-of-line pieces of the lookup types: the set's range error, the form reader's
 * logical walk, and the full-match test.
 */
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
  // Without the quote flag, the position is a plain byte index and no sequence is skipped.
  if (!logical_) {
    at_ += position;
    return;
  }
  if (!quoteTolerant_) {
    for (unsigned count = 0; count < position && *at_ != 0; ++count) ++at_;
    return;
  }
  // A sequence at the very start is skipped before counting: in "'s x", position 0 is the blank
  // and position 1 is 'x'.
  skipQuoteSequence();
  for (unsigned count = 0; count < position && *at_ != 0; ++count) advance();
}

char FormReader::current() const {
  // '-' reads as a blank only under the quote flag, and only when hyphens are not significant.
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
  // A lone quote is skipped one byte; a quote-'s' is skipped two bytes, and only before the end or
  // a blank.
  if (at_[1] == 0 || at_[1] == ' ') {
    ++at_;
  } else if (at_[1] == 's' && (at_[2] == 0 || at_[2] == ' ')) {
    at_ += 2;
  }
}

bool MatchResult::isFullMatch() const {
  // Both ends must coincide; a longer input with a matched prefix is not full.
  return valid_ && matchBegin_ == inputBegin_ && matchEnd_ == inputEnd_;
}

}  // namespace PEMB

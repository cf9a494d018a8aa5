// PEMB::NonLingRegexMatcher: the expression matcher every entity kind gets,
// on Boost.Regex.
//
// Expressions use Perl syntax over 8-bit text of the internal code page,
// compiled in the classic locale. Case-insensitive: Boost's icase, with the
// bytes above 127 of text and expressions folded one for one to lower case
// (UAlphab::MajusEnMinus). Accent-insensitive: the bytes above 127 folded one
// for one by the code page's accent-removal table. Folding keeps positions,
// so `matched` is always taken from the original text. Both sensitivities
// are on until an item turns them off; they apply at `compile`, whatever the
// order in which items arrived.
//
// A match is anchored at its start and stays within the allowed length or
// range; the longest match over the kind's expressions wins (the first
// listed on a tie), an empty match counts as none, and the result is the
// match's length.
//
// Ownership: the entity owns the matcher; `release` frees the compiled
// expressions. Thread-safety: none, one thread at a time (match state is
// kept in members).
//
// Errors: `compile` returns -1 when an expression does not compile; the
// others still serve. A Boost error while matching (an expression too
// complex for the text) is thrown on as std::runtime_error.
#ifndef PEMB_EXTRACTOR_NONLINGREGEXMATCHER_H_
#define PEMB_EXTRACTOR_NONLINGREGEXMATCHER_H_

#include <boost/regex.hpp>
#include <string>
#include <vector>

#include "Extractor/src/nonling/NonLingEntity.h"

class UAlphab;

namespace PEMB {

class NonLingRegexMatcher : public INonLingExpressionMatcher {
 public:
  NonLingRegexMatcher();
  ~NonLingRegexMatcher() override;

  void setCaseSensitive(bool sensitive) override { caseSensitive_ = sensitive; }
  void setAccentSensitive(bool sensitive) override { accentSensitive_ = sensitive; }
  void addExpression(const std::string& expression) override;
  int compile() override;
  void release() override;
  int match(const char* text, int start, int maxLength, std::string& matched) override;
  int matchWhole(const std::string& text) override;
  int matchRange(std::string::const_iterator begin, std::string::const_iterator end,
                 std::string& matched) override;

 private:
  // Folds the bytes above 127 of [begin, end) into `out` as compile chose;
  // returns the text to match (begin itself when nothing needs folding).
  const char* folded(const char* begin, const char* end, std::string& out) const;
  int longestAt(const char* begin, const char* end, std::string& matched);
  // Which bytes can begin a match of `expression` (all of them when that
  // cannot be told safely).
  static std::vector<bool> possibleFirstBytes(const boost::regex& expression,
                                              const std::string& source);

  const UAlphab* alphabet_;
  bool caseSensitive_;
  bool accentSensitive_;
  std::vector<std::string> expressions_;
  std::vector<boost::regex> compiled_;
  // Per compiled expression, the (folded) bytes a match can begin with; a
  // search whose first byte no expression can take costs no Boost call.
  std::vector<std::vector<bool>> firstBytes_;
  std::vector<bool> anyFirstByte_;
  // The byte map of the folding in force (identity below 128), and whether
  // any byte changes at all.
  unsigned char fold_[256];
  bool folding_;
  std::string foldBuffer_;
  boost::match_results<const char*> results_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_NONLINGREGEXMATCHER_H_

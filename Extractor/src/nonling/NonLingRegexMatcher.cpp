/*
 * Runs one entity kind's Perl-syntax expressions with Boost.Regex, anchored at a start position,
 * and keeps the longest match. compile derives a byte fold table from the two sensitivity flags,
 * folds and compiles each expression with that table, and records which folded bytes can begin a
 * match. longestAt folds the text the same way and tries only the expressions whose first-byte set
 * holds the text's first byte. Nothing can match before compile or after release.
 */
#include "Extractor/src/nonling/NonLingRegexMatcher.h"

#include <algorithm>
#include <cstring>
#include <locale>

#include "common/UAlphab.h"

namespace PEMB {

NonLingRegexMatcher::NonLingRegexMatcher()
    : alphabet_(UAlphabFactory::getAlphab()),
      caseSensitive_(true),
      accentSensitive_(true),
      anyFirstByte_(256, false),
      folding_(false) {
  // Identity until compile; with anyFirstByte_ all false, no search can succeed yet.
  for (int b = 0; b < 256; ++b) fold_[b] = static_cast<unsigned char>(b);
}

NonLingRegexMatcher::~NonLingRegexMatcher() {}

void NonLingRegexMatcher::addExpression(const std::string& expression) {
  expressions_.push_back(expression);
}

int NonLingRegexMatcher::compile() {
  folding_ = false;
  const int32_t* desAccent = alphabet_->getDesAccentTable();
  for (int b = 0; b < 256; ++b) {
    unsigned char c = static_cast<unsigned char>(b);
    // Only bytes above 127 are folded here, since ASCII case is left to Boost's icase flag. Case
    // is lowered before accents are removed, so the accent table sees the lower-case byte.
    if (b > 127) {
      if (!caseSensitive_) c = static_cast<unsigned char>(alphabet_->MajusEnMinus(c));
      if (!accentSensitive_) c = static_cast<unsigned char>(desAccent[c]);
    }
    fold_[b] = c;
    folding_ = folding_ || c != b;
  }

  compiled_.clear();
  firstBytes_.clear();
  anyFirstByte_.assign(256, false);
  int result = 0;
  boost::regex::flag_type flags = boost::regex::perl;
  if (!caseSensitive_) flags |= boost::regex::icase;
  for (const std::string& expression : expressions_) {
    std::string text;
    // The pattern is folded exactly as texts will be. Folding keeps the length, so
    // expression.size() also bounds the folded source.
    const char* source = folded(expression.data(), expression.data() + expression.size(), text);
    try {
      boost::regex compiled;
      compiled.imbue(std::locale::classic());
      compiled.assign(source, source + expression.size(), flags);
      firstBytes_.push_back(
          possibleFirstBytes(compiled, std::string(source, source + expression.size())));
      compiled_.push_back(compiled);
    } catch (const boost::regex_error&) {
      // A failing expression enters neither compiled_ nor firstBytes_, so the two stay parallel.
      // The others still serve, and compile reports -1.
      result = -1;
      continue;
    }
    for (int b = 0; b < 256; ++b) {
      if (firstBytes_.back()[b]) anyFirstByte_[b] = true;
    }
  }
  return result;
}

std::vector<bool> NonLingRegexMatcher::possibleFirstBytes(const boost::regex& expression,
                                                          const std::string& source) {
  // A look-around may refuse a one-byte text that a longer text would pass.
  for (const char* lookAround : {"(?=", "(?!", "(?<", "(?("}) {
    if (source.find(lookAround) != std::string::npos) return std::vector<bool>(256, true);
  }
  std::vector<bool> possible(256, false);
  boost::match_results<const char*> results;
  for (int b = 0; b < 256; ++b) {
    const char text = static_cast<char>(b);
    try {
      // A partial match of the one byte: some match can begin with it.
      possible[b] = boost::regex_search(&text, &text + 1, results, expression,
                                        boost::match_continuous | boost::match_partial);
    } catch (const std::runtime_error&) {
      // A byte that Boost cannot judge is kept as possible rather than filtering out a real match.
      possible[b] = true;
    }
  }
  return possible;
}

void NonLingRegexMatcher::release() {
  compiled_.clear();
  firstBytes_.clear();
  anyFirstByte_.assign(256, false);
  expressions_.clear();
}

const char* NonLingRegexMatcher::folded(const char* begin, const char* end,
                                        std::string& out) const {
  if (!folding_) return begin;
  // Without a byte above 127 nothing changes, so the copy is skipped and the caller's text is used
  // directly.
  const char* high = std::find_if(begin, end, [](char c) { return (c & 0x80) != 0; });
  if (high == end) return begin;
  out.assign(begin, end);
  for (char& c : out) c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
  return out.data();
}

int NonLingRegexMatcher::longestAt(const char* begin, const char* end, std::string& matched) {
  if (begin >= end) return -1;
  // The first byte is folded because firstBytes_ was computed over folded patterns.
  const unsigned char first = fold_[static_cast<unsigned char>(*begin)];
  if (!anyFirstByte_[first]) return -1;
  const char* text = folded(begin, end, foldBuffer_);
  const char* textEnd = text + (end - begin);
  long best = 0;
  for (std::size_t i = 0; i < compiled_.size(); ++i) {
    if (firstBytes_[i][first] &&
        boost::regex_search(text, textEnd, results_, compiled_[i], boost::match_continuous) &&
        results_[0].length() > best) {
      best = results_[0].length();
    }
  }
  if (best == 0) return -1;
  // The match is cut from the original text, not from the folded copy; the positions agree because
  // folding maps one byte to one byte.
  matched.assign(begin, begin + best);
  return static_cast<int>(best);
}

int NonLingRegexMatcher::match(const char* text, int start, int maxLength, std::string& matched) {
  if (text == nullptr || start < 0 || maxLength <= 0) return -1;
  const std::size_t size = std::strlen(text);
  if (static_cast<std::size_t>(start) > size) return -1;
  // The length is clipped to the text: size 10, start 7 and maxLength 128 give length 3. A start
  // equal to size gives an empty range and so -1.
  const std::size_t length = std::min(static_cast<std::size_t>(maxLength), size - start);
  return longestAt(text + start, text + start + length, matched);
}

int NonLingRegexMatcher::matchRange(std::string::const_iterator begin,
                                    std::string::const_iterator end, std::string& matched) {
  if (end <= begin) return -1;
  const char* first = &*begin;
  return longestAt(first, first + (end - begin), matched);
}

int NonLingRegexMatcher::matchWhole(const std::string& text) {
  const char* begin = text.data();
  const char* folded_text = folded(begin, begin + text.size(), foldBuffer_);
  for (const boost::regex& expression : compiled_) {
    if (boost::regex_match(folded_text, folded_text + text.size(), expression)) return 1;
  }
  return 0;
}

}  // namespace PEMB

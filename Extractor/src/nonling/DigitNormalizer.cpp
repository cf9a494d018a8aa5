/*
 * Turns numbers written in figures or in words into plain digit strings. Resource lines of the
 * form word:action:value fill litterals_, keyed by word length. convert reads a lowered text from
 * its end, matching the longest-keyed word that ends it, or else trailing figures, and each match
 * runs an action. Each action changes state shared across the conversion (total_, multiplier_,
 * lastPrefix_, pending_, suffixValue_ and zeros_), which resetState clears first. normalize cleans
 * texts made only of figures and separators directly; for any other text it prints convert's total
 * followed by zeros_ zeros.
 */
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Extractor/src/nonling/nonlingnorm.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Words and action names longer than this are refused as bad lines.
constexpr std::size_t kMaxLineField = 31;
// Zeros appended to a printed number; far beyond any real amount.
constexpr long kMaxZeros = 1024;

const char kFigureChars[] = " +,-.0123456789";

bool isFigures(const std::string& text) {
  return text.find_first_not_of(kFigureChars) == std::string::npos;
}

bool isDecimalMark(char c) { return c == ',' || c == '.'; }

// Deletes every character of `which` wherever it appears in text.
void removeAll(std::string& text, const char* which) {
  const std::string set(which);
  text.erase(std::remove_if(text.begin(), text.end(),
                            [&set](char c) { return set.find(c) != std::string::npos; }),
             text.end());
}

void removeTrailingZeros(std::string& text) {
  while (!text.empty() && text.back() == '0') text.pop_back();
}

void removeTrailingDot(std::string& text) {
  if (!text.empty() && text.back() == '.') text.pop_back();
}

// Its position in this array is an action's code.
const char* const kActions[] = {"num", "prefix", "powprefix", "suffix", "invert", "sub"};

// The code of an action name, -1 for none.
int actionCode(const std::string& action) {
  for (int code = 0; code < 6; ++code) {
    if (action == kActions[code]) return code;
  }
  return -1;
}

// The message goes to standard output, and the line is then skipped.
void reportBadLine(const std::string& line) {
  std::printf("Badly formatted line: %s in normalization initialization file: \n", line.c_str());
}

// 10^exponent for 0 <= exponent <= 18.
long powerOfTen(long exponent) {
  long value = 1;
  while (exponent-- > 0) value *= 10;
  return value;
}

// Number words are matched on ASCII letters folded to lower case, whatever
// the host locale says.
void lowerAscii(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

// ------------------------------------------------------------ lines

int DigitNormalizer::manageResourceLine(const std::string& line) {
  // word:action:value, each of word and action non-empty.
  const std::size_t firstColon = line.find(':');
  // For "twenty:num:20" the word is "twenty", the action is "num" and the value is 20.
  const std::size_t secondColon =
      firstColon == std::string::npos ? std::string::npos : line.find(':', firstColon + 1);
  if (firstColon == 0 || firstColon == std::string::npos || secondColon == std::string::npos ||
      secondColon == firstColon + 1) {
    reportBadLine(line);
    return 0;
  }
  std::string word = line.substr(0, firstColon);
  const std::string action = line.substr(firstColon + 1, secondColon - firstColon - 1);
  const char* number = line.c_str() + secondColon + 1;
  char* end = nullptr;
  errno = 0;
  // Only the start of the value is checked: text after the number is accepted, but a value
  // missing, not numeric or out of long range is refused.
  const long value = std::strtol(number, &end, 10);
  if (end == number || errno == ERANGE || word.size() > kMaxLineField ||
      action.size() > kMaxLineField || actionCode(action) < 0) {
    reportBadLine(line);
    return 0;
  }
  // Spaces and one trailing dot are removed from the word, so "mln." is stored as "mln".
  removeAll(word, " ");
  removeTrailingDot(word);
  // An empty word would match every text without shortening it.
  if (word.empty()) {
    reportBadLine(line);
    return 0;
  }
  addLitteral(word, action, value);
  return 0;
}

void DigitNormalizer::addLitteral(const std::string& word, const std::string& action, long value) {
  const int code = actionCode(action);
  // Keys are word lengths, so lookups that walk from the largest key try longer words first;
  // unknown actions are dropped.
  if (code >= 0) litterals_.emplace(static_cast<int>(word.size()), Litteral{word, code, value});
}

// ------------------------------------------------------------ figures

int DigitNormalizer::normalize(std::string& text) { return normalize(text, false); }

int DigitNormalizer::normalize(std::string& text, bool commaDecimal) {
  std::string result;
  // Texts of two or more characters made only of spaces, signs, digits and marks skip word
  // conversion.
  if (text.size() >= 2 && isFigures(text)) {
    result = text;
    removeAll(result, " +");
    // Only a trailing minus is dropped; a leading one stays.
    if (!result.empty() && result.back() == '-') result.pop_back();
    manageDotComma(result, commaDecimal);
    const std::size_t firstOther = result.find_first_not_of('0');
    if (firstOther == std::string::npos) {
      result = "0";
    } else {
      // One zero is kept before a decimal mark, so "00.5" becomes "0.5", while "007" becomes "7"
      // and "000" becomes "0".
      const bool keepOne = firstOther > 0 && isDecimalMark(result[firstOther]);
      result.erase(0, keepOne ? firstOther - 1 : firstOther);
    }
  } else {
    int zeros = 0;
    const long value = convert(text, zeros, commaDecimal);
    // A text convert cannot read is left unchanged, and the call still returns 0.
    if (value == -1) return 0;
    result = std::to_string(value) + std::string(static_cast<std::size_t>(zeros), '0');
  }
  text = result == "." ? "0" : result;
  return 0;
}

void DigitNormalizer::manageDotComma(std::string& text, bool commaDecimal) {
  // A dot followed by a space stops being a mark before the marks are counted.
  stringReplaceSubString(text, ". ", " ");
  const std::size_t last = text.find_last_of(",.");
  if (last != std::string::npos) {
    const char sep = text[last];
    const std::size_t before = last == 0 ? std::string::npos : text.find_last_of(",.", last - 1);
    if (before != std::string::npos) {
      // The same mark twice means thousands separators, so "1.000.000" becomes "1000000".
      if (text[before] == sep) {
        removeAll(text, ",.");
      } else if (sep == '.') {
        removeAll(text, ",");
        removeTrailingZeros(text);
      } else {
        removeAll(text, ".");
        std::replace(text.begin(), text.end(), ',', '.');
        removeTrailingZeros(text);
      }
    } else {
      const std::size_t after = text.size() - last - 1;
      const bool thousands = after == 3 && text.compare(last + 1, 3, "000") == 0;
      // A single mark before exactly three digits is removed only before "000" ("1.000" becomes
      // "1000") and otherwise kept, unless it is a comma and commaDecimal is set.
      if (after == 3 && (sep == '.' || !commaDecimal)) {
        if (thousands) text.erase(last, 1);
      } else {
        // Any other single mark becomes a decimal point, and zeros and the point are trimmed
        // unless exactly three digits follow: "2,50" becomes "2.5" and "3,0" becomes "3".
        text[last] = '.';
        if (after != 3) {
          removeTrailingZeros(text);
          removeTrailingDot(text);
        }
      }
    }
  }
  // A trailing mark is dropped, and a leading one gets a 0 in front, so ".5" becomes "0.5".
  if (!text.empty()) {
    if (isDecimalMark(text.back())) text.pop_back();
    if (!text.empty() && isDecimalMark(text.front())) text.insert(0, "0");
  }
}

// ------------------------------------------------------------ words

long DigitNormalizer::convert(const std::string& text, int& zeros, bool commaDecimal) {
  zeros = 0;
  std::string copy(text);
  lowerAscii(copy);
  manageDotComma(copy, commaDecimal);
  // Texts made only of figures are refused here and left to normalize.
  if (copy.empty() || isFigures(copy)) return -1;

  static const char* const kConnectors[] = {" and ", " a ",  " of ", " und ", " de ",
                                            " de",   " d' ", " d'",  " et ",  " y ",
                                            " e ",   " di ", " en ", "-en-"};
  for (const char* connector : kConnectors) xt::StringUtil::findandreplace(copy, connector, "");
  stringReplaceSubString(copy, "tweeen", "twee");
  stringReplaceSubString(copy, "drieen", "drie");
  // Spaces and hyphens are removed after the connectors, so words are matched run together.
  removeAll(copy, " -");
  if (copy.empty()) return -1;

  resetState();
  while (!copy.empty()) {
    Litteral litteral;
    // The longest known word that ends the text runs first and is cut off, and the loop continues
    // on what remains.
    if (findLitteral(copy, litteral)) {
      if (act(litteral) < 0) return -1;
      copy.erase(copy.size() - litteral.word.size());
      continue;
    }
    if (copy.size() >= 2) {
      const std::string ending = copy.substr(copy.size() - 2);
      // With no word matching, an English ordinal ending is cut, so "12th" is read as 12.
      if (ending == "st" || ending == "nd" || ending == "rd" || ending == "th") {
        copy.erase(copy.size() - 2);
        if (copy.empty()) return -1;
      }
    }
    // A number in figures, read from its end; '.' marks the decimals.
    long value = 0;
    int decimals = 0;
    bool dotInside = false;
    std::size_t walked = 0;
    // Figures are read right to left, stopping at the first other character. For "2.5", 5 takes
    // place 0, the dot sets decimals to 1, and 2 takes place 1, giving 25.
    for (std::size_t i = copy.size(); i-- > 0;) {
      const char c = copy[i];
      if (c == '.') {
        decimals = static_cast<int>(walked);
        if (walked > 0) dotInside = true;
      } else if (xt::StringUtil::isDigit(c)) {
        const long place = static_cast<long>(walked) - (dotInside ? 1 : 0);
        const long digit = c - '0';
        if (digit != 0) {
          // Place 18 is the largest power powerOfTen is used for.
          if (place > 18) return -1;
          long term = 0;
          if (__builtin_mul_overflow(digit, powerOfTen(place), &term) ||
              __builtin_add_overflow(value, term, &value)) {
            return -1;
          }
        }
      } else {
        break;
      }
      ++walked;
    }
    // An unknown word reads no figures and leaves value at 0, so the conversion fails instead of
    // looping.
    if (value == 0) return -1;
    if (num(value, decimals) < 0) return -1;
    copy.erase(copy.size() - walked);
  }
  // A power word left pending at the front is applied before the result is read.
  if (pending_ != 0 && pendingPowerFits()) combinePendingPower();
  zeros = zeros_;
  return total_;
}

bool DigitNormalizer::findLitteral(std::string text, Litteral& found) {
  // Same-length words are tried in map order, and the first that ends the text wins.
  for (auto it = litterals_.rbegin(); it != litterals_.rend(); ++it) {
    const std::string& word = it->second.word;
    if (word.size() <= text.size() &&
        text.compare(text.size() - word.size(), word.size(), word) == 0) {
      found = it->second;
      return true;
    }
  }
  return false;
}

void DigitNormalizer::resetState() {
  total_ = 0;
  multiplier_ = 1;
  lastPrefix_ = 0;
  pending_ = 0;
  suffixValue_ = 0;
  zeros_ = 0;
}

// The pending power, less the zeros already counted, becomes a factor of 10^d, capped at 10^9. num
// refuses d above 9, while the final combining step caps it.
bool DigitNormalizer::powerStep(bool failBeyondNine) {
  if (pending_ == 0) return true;
  long d = 0;
  if (__builtin_sub_overflow(pending_, static_cast<long>(zeros_), &d)) d = LONG_MAX;
  if (d > 9 && failBeyondNine) return false;
  const long factor = d > 0 ? powerOfTen(std::min(d, 9L)) : 1;
  // A factor larger than the last prefix starts a new multiplier, and a smaller one compounds the
  // current one; on overflow the multiplier is left as it was.
  if (lastPrefix_ < factor) multiplier_ = 1;
  long product = 0;
  if (!__builtin_mul_overflow(multiplier_, factor, &product)) {
    multiplier_ = product;
    lastPrefix_ = factor;
    pending_ = factor;
  }
  return true;
}

bool DigitNormalizer::combine(long amount) {
  long result = 0;
  // In English an amount no larger than the running total multiplies it, and otherwise it adds:
  // with a total of 20, an amount of 3 gives 60 in English and 23 elsewhere.
  const bool multiply = language_ == LANG_ENGLISH && amount <= total_;
  if (multiply ? __builtin_mul_overflow(total_, amount, &result)
               : __builtin_add_overflow(total_, amount, &result)) {
    return false;
  }
  total_ = result;
  pending_ = 0;
  return true;
}

bool DigitNormalizer::pendingPowerFits() const {
  long d = 0;
  return !__builtin_sub_overflow(pending_, static_cast<long>(zeros_), &d) && d <= 9;
}

void DigitNormalizer::combinePendingPower() {
  powerStep(false);
  long factor = 1;
  long e = 0;
  // A stored suffix value v turns the pending power into (v + 1) times the multiplier.
  if (suffixValue_ != 0 && __builtin_add_overflow(suffixValue_, 1L, &factor)) return;
  suffixValue_ = 0;
  if (!__builtin_mul_overflow(factor, multiplier_, &e)) combine(e);
}

int DigitNormalizer::act(Litteral& litteral) {
  switch (litteral.action) {
    case NUM:
      return num(litteral.value, 0);
    case PREFIX:
      return prefix(litteral.value);
    case POWPREFIX:
      return powprefix(litteral.value);
    case SUFFIX:
      return suffix(litteral.value);
    case INVERT:
      return invert();
    default:
      return 0;
  }
}

int DigitNormalizer::num(long value, int decimals) {
  if (!powerStep(true)) return -1;
  if (suffixValue_ != 0) {
    if (__builtin_add_overflow(value, suffixValue_, &value)) return -1;
    suffixValue_ = 0;
  }
  long amount = 0;
  if (__builtin_mul_overflow(value, multiplier_, &amount)) return -1;
  // Decimals are absorbed by pending zeros when enough remain. With "2.5million" and a powprefix
  // value of 6, zeros_ goes from 6 to 5 and 25 is kept, printing 2500000; otherwise the decimals
  // are cut by integer division.
  if (zeros_ - decimals > 0) {
    zeros_ -= decimals;
  } else {
    amount = decimals > 18 ? 0 : amount / powerOfTen(decimals);
  }
  return combine(amount) ? 0 : -1;
}

int DigitNormalizer::prefix(long value) {
  // A larger prefix starts a new multiplier, and a smaller one compounds it.
  if (lastPrefix_ < value) multiplier_ = 1;
  long product = 0;
  if (__builtin_mul_overflow(multiplier_, value, &product)) return -1;
  multiplier_ = product;
  lastPrefix_ = value;
  pending_ = value;
  return 0;
}

int DigitNormalizer::powprefix(long value) {
  // A smaller pending power is applied before a larger one is added.
  if (pending_ != 0 && pending_ < value && pendingPowerFits()) combinePendingPower();
  if (__builtin_add_overflow(pending_, value, &pending_)) return -1;
  // While nothing is totalled yet, the power becomes trailing zeros.
  if (total_ == 0) {
    const long zeros = static_cast<long>(zeros_) + value;
    // Zeros are printed one by one; a configured power this large is refused.
    if (zeros < 0 || zeros > kMaxZeros) return -1;
    zeros_ = static_cast<int>(zeros);
  }
  return 0;
}

int DigitNormalizer::suffix(long value) {
  // The value is added to the next number read or used by the final combining step.
  suffixValue_ = value;
  return 0;
}

int DigitNormalizer::invert() {
  // LONG_MIN is refused because its negation overflows.
  if (total_ == LONG_MIN) return -1;
  total_ = -total_;
  return 0;
}

}  // namespace PEMB

/*
 * Finds a text's character encoding by trying a markup declaration, then a byte-order mark, then,
 * for Japanese text only, a walk over byte patterns, stopping at the first nonzero answer.
 * getTextProperties drives that order. detectEncodingFromTag cuts candidate tags out with getTag
 * and reads their value with getTagParameter, and it expects text that is already lower-cased. The
 * Japanese walk reads bytes through a cursor that stops at the first NUL, and keeps a verdict that
 * may stay undecided or ambiguous until some byte settles it.
 */
#include "common/LanguageIdentifier.h"

#include <algorithm>

#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

// Declarations further into a text are not looked for, so huge texts cost
// little.
const size_t kTagScanLimit = 100000;

// Verdicts of the Japanese walk besides the encoding ids it can answer.
const int kUndecided = 0;
// Kept apart from 0 and from the ids the walk returns. The walk keeps reading while in this state,
// and a text that ends here settles on EUC-JP.
const int kAmbiguous = -100;  // EUC-JP or Shift_JIS

// These characters end a parameter value in getTagParameter, and a quote or apostrophe right after
// the '=' also marks where the value starts.
bool isTagDelimiter(char c) { return c == ' ' || c == '"' || c == '\'' || c == '>'; }

// The walk takes one of these lead bytes alone as proof of Shift_JIS. 0x8E is left out and is
// judged by the byte that follows it.
bool isShiftJisOnlyLead(unsigned c) { return (c >= 0x81 && c <= 0x8D) || (c >= 0x8F && c <= 0x9F); }

bool inRange(unsigned c, unsigned low, unsigned high) { return c >= low && c <= high; }

// Hands out the bytes of a text up to its first NUL, and never one beyond.
class ByteCursor {
 public:
  // end_ is the index of the first NUL, or the size when there is none: find then returns npos,
  // the largest size_t, so min picks the size.
  explicit ByteCursor(const std::string& text)
      : text_(text), end_(std::min(text.size(), text.find('\0'))) {}

  // Goes through unsigned char so that bytes above 0x7F come out as 128 to 255 rather than
  // sign-extended. Returns false once end_ is reached and leaves `byte` untouched.
  bool next(unsigned& byte) {
    if (pos_ >= end_) return false;
    byte = static_cast<unsigned char>(text_[pos_++]);
    return true;
  }

 private:
  // Held by reference, so the cursor must not outlive the string it was built on.
  const std::string& text_;
  const size_t end_;
  size_t pos_ = 0;
};

}  // namespace

// Each stage returns on its first nonzero id, so a declared encoding beats a byte-order mark and
// both beat the Japanese walk.
void LanguageIdentifier::getTextProperties(const std::string& text, int& language, int& encoding,
                                           bool useTags) const {
  if (encoding != 0) return;

  if (useTags) {
    // Only this copy of the head is lower-cased, so '<?xml', '<meta' and 'charset=' match in any
    // case while the caller's text stays as it was.
    std::string head = text.substr(0, kTagScanLimit);
    xt::StringUtil::tolower(head);
    const int declared = detectEncodingFromTag(head);
    // A known but unsupported name maps to -1, which is nonzero, so it is returned here and the
    // later checks never run.
    if (declared != 0) {
      encoding = declared;
      return;
    }
  }

  const int bom = detectBOM(text);
  if (bom != 0) {
    encoding = bom;
    return;
  }

  encoding = language == LANGUAGE_MODEL_JAPANESE ? detectJapaneseEncoding(text) : 0;
}

int LanguageIdentifier::detectEncodingFromTag(const std::string& text) const {
  size_t position = 0;
  // An XML declaration anywhere in the head wins over meta tags, even when it comes after them.
  const std::string declaration = getTag(text, "?xml", position);
  if (!declaration.empty()) {
    const std::string name = getTagParameter(declaration, "encoding=");
    // XML without a declared encoding is UTF-8 by definition.
    return name.empty() ? ENCODING_UTF_8 : getEncodingIdFromName(name);
  }

  // Each getTag call moves position past the tag it returned, so meta tags are visited in order.
  // When none is left, position becomes npos and the empty result ends the loop.
  position = 0;
  while (true) {
    const std::string meta = getTag(text, "meta", position);
    if (meta.empty()) return 0;
    const std::string charset = getTagParameter(meta, "charset=");
    if (!charset.empty()) return getEncodingIdFromName(charset);
  }
}

int LanguageIdentifier::detectBOM(const std::string& text) const {
  // Texts of four bytes or fewer give 0 even when they start with a mark. This test also lets the
  // checks below read indexes 0 to 3 without a size test.
  if (text.size() <= 4) return 0;
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  if (byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
    return ENCODING_UTF_8;
  }
  if (byte(0) == 0xFE && byte(1) == 0xFF) return ENCODING_UTF_16BE;
  // Tested before the four-byte mark, so a text starting FF FE is reported as UTF-16LE whatever
  // follows.
  if (byte(0) == 0xFF && byte(1) == 0xFE) return ENCODING_UTF_16LE;
  if (byte(0) == 0x00 && byte(1) == 0x00 && byte(2) == 0xFE && byte(3) == 0xFF) {
    return ENCODING_ISO_10646_UCS_4;
  }
  return 0;
}

int LanguageIdentifier::detectJapaneseEncoding(const std::string& text) const {
  ByteCursor cursor(text);
  int verdict = kUndecided;
  unsigned c = 0;
  unsigned n = 0;
  // Only an undecided or ambiguous verdict keeps the loop going, so the first definite id ends the
  // walk.
  while ((verdict == kUndecided || verdict == kAmbiguous) && cursor.next(c)) {
    // ESC followed by 'K', or by '$' and then 'B' or '@', gives ISO-2022-JP. Any other escape
    // sequence leaves the verdict as it was.
    if (c == 0x1B) {
      if (!cursor.next(n)) break;
      if (n == 'K') {
        verdict = ENCODING_ISO_2022_JP;
      } else if (n == '$') {
        if (!cursor.next(n)) break;
        if (n == 'B' || n == '@') verdict = ENCODING_ISO_2022_JP;
      }
    } else if (isShiftJisOnlyLead(c)) {
      verdict = ENCODING_SHIFT_JIS;
    } else if (c == 0x8E) {
      if (!cursor.next(n)) break;
      if (inRange(n, 0x40, 0x7E) || inRange(n, 0x80, 0xA0) || inRange(n, 0xE0, 0xFC)) {
        verdict = ENCODING_SHIFT_JIS;
      } else if (inRange(n, 0xA1, 0xDF)) {
        verdict = kAmbiguous;
      }
    } else if (inRange(c, 0xA1, 0xDF)) {
      // The end of the text counts as a byte below A0.
      if (!cursor.next(n)) {
        verdict = ENCODING_SHIFT_JIS;
        break;
      }
      // For example, B0 F5 gives EUC-JP, B0 B0 stays ambiguous, B0 41 gives Shift_JIS, and B0 A0
      // changes nothing.
      if (inRange(n, 0xF0, 0xFE)) {
        verdict = ENCODING_EUC_JP;
      } else if (inRange(n, 0xA1, 0xDF)) {
        verdict = kAmbiguous;
      } else if (inRange(n, 0xE0, 0xEF)) {
        // A second byte in 0xE0 to 0xEF fits both encodings. The following bytes from 0x40 up are
        // scanned until a Shift_JIS-only lead or 0xFD/0xFE settles it. The first byte below 0x40
        // is consumed and ends this inner scan with the verdict still ambiguous.
        verdict = kAmbiguous;
        unsigned b = 0;
        while (verdict == kAmbiguous && cursor.next(b) && b >= 0x40) {
          if (isShiftJisOnlyLead(b)) {
            verdict = ENCODING_SHIFT_JIS;
          } else if (b == 0xFD || b == 0xFE) {
            verdict = ENCODING_EUC_JP;
          }
        }
      } else if (n < 0xA0) {
        verdict = ENCODING_SHIFT_JIS;
      }
    } else if (inRange(c, 0xF0, 0xFE)) {
      verdict = ENCODING_EUC_JP;
    } else if (inRange(c, 0xE0, 0xEF)) {
      // After a lead in 0xE0 to 0xEF, a next byte in 0x40 to 0x7E or 0x80 to 0xA0 means Shift_JIS,
      // 0xFD or 0xFE means EUC-JP, and 0xA1 to 0xFC fits both.
      if (!cursor.next(n)) break;
      if (inRange(n, 0x40, 0x7E) || inRange(n, 0x80, 0xA0)) {
        verdict = ENCODING_SHIFT_JIS;
      } else if (n == 0xFD || n == 0xFE) {
        verdict = ENCODING_EUC_JP;
      } else if (inRange(n, 0xA1, 0xFC)) {
        verdict = kAmbiguous;
      }
    }
  }
  // A text still ambiguous at its end resolves to EUC-JP; one that was never decided returns 0.
  if (verdict == kAmbiguous) return ENCODING_EUC_JP;
  return verdict;
}

std::string LanguageIdentifier::getTag(const std::string& text, const std::string& name,
                                       size_t& position) const {
  const std::string open = "<" + name;
  // A position past the end, including the npos left by an earlier miss, finds nothing, so
  // repeated calls after a miss keep returning empty.
  const size_t start = position > text.size() ? std::string::npos : text.find(open, position);
  const size_t close =
      start == std::string::npos ? std::string::npos : text.find('>', start + open.size());
  if (close == std::string::npos) {
    position = std::string::npos;
    return std::string();
  }
  position = close + 1;
  return text.substr(start, position - start);
}

std::string LanguageIdentifier::getTagParameter(const std::string& tag,
                                                const std::string& parameter) const {
  // Only the first occurrence of the parameter is examined.
  const size_t found = tag.find(parameter);
  if (found == std::string::npos) return std::string();

  // `mark` sits just before the value: on the last "=" or delimiter seen.
  size_t mark = std::string::npos;
  // inValue turns true at the first non-delimiter after mark has been set.
  bool inValue = false;
  // For example, with '<meta charset="utf-8">' the '=' and then the opening quote move mark, 'u'
  // sets inValue, and the closing quote ends the 5-byte value "utf-8".
  for (size_t i = found; i < tag.size(); ++i) {
    const char c = tag[i];
    if (inValue) {
      if (isTagDelimiter(c)) {
        const size_t length = i - mark - 1;
        // A value of 0 or 1 characters gives empty. An '=' inside the value moves mark, so only
        // the text after the last '=' is returned.
        return length < 2 ? std::string() : tag.substr(mark + 1, length);
      }
      if (c == '=') mark = i;
    } else if (c == '=' || isTagDelimiter(c)) {
      mark = i;
    } else if (mark != std::string::npos) {
      inValue = true;
    }
  }
  // Reaching the end of the tag with no delimiter after the value gives empty.
  return std::string();
}

}  // namespace PEMB

/*
 * Turns a strings table into a key-to-text map with one Reader, which walks the borrowed text with
 * a single cursor `at_`. Read loops over entries: SkipSpace passes spaces and comments, Word reads
 * the key, an optional `=` and a second Word read the value, and a `;` closes the entry. Word
 * hands quoted texts to Quoted, which hands escapes to Escape and \U units to Unit. Any failure
 * goes through Fail, which counts the newlines before the cursor to name the line.
 * ParseStringsTable reads into a local map and moves it out only on success.
 */
#include "platform/launcher/StringsTable.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cstdint>
#include <cstring>

namespace morvb {

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {
    // A text shorter than three bytes compares fewer characters and so never matches the mark.
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
  }

  bool Read(std::map<std::string, std::string>& table) {
    for (;;) {
      if (!SkipSpace()) return false;
      if (at_ == text_.size()) return true;
      std::string key;
      if (!Word(key)) return false;
      if (!SkipSpace()) return false;
      // The value starts as the key, so an entry `"k";` with no `=` stores k=k.
      std::string value = key;
      if (Peek() == '=') {
        ++at_;
        if (!SkipSpace() || !Word(value) || !SkipSpace()) return false;
      }
      if (Peek() != ';') return Fail("\";\" expected");
      ++at_;
      // Assigning through operator[] lets a later duplicate key replace the earlier value.
      table[key] = value;
    }
  }

  const std::string& error() const { return error_; }

 private:
  // The byte is read as unsigned, so bytes 0x80 and above give 128 to 255, and -1 is kept for the
  // end of the text.
  int Peek() const { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_]) : -1; }

  bool Fail(const std::string& what) {
    int line = 1;
    for (size_t i = 0; i < at_ && i < text_.size(); ++i) line += text_[i] == '\n' ? 1 : 0;
    error_ = "line " + std::to_string(line) + ": " + what;
    return false;
  }

  bool SkipSpace() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f') {
        ++at_;
      } else if (text_.compare(at_, 2, "//") == 0) {
        const size_t end = text_.find('\n', at_);
        at_ = end == std::string::npos ? text_.size() : end + 1;
      } else if (text_.compare(at_, 2, "/*") == 0) {
        const size_t end = text_.find("*/", at_ + 2);
        if (end == std::string::npos) return Fail("comment not closed");
        at_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  static bool WordCharacter(int c) {
    // The range test keeps bytes of 0x80 and above, and the end marker -1, out of unquoted words
    // before the character lookup.
    return c >= 0 && c < 0x80 &&
           ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("_$+/:.-", c) != nullptr);
  }

  bool Word(std::string& word) {
    word.clear();
    if (Peek() == '"') return Quoted(word);
    while (WordCharacter(Peek())) word += text_[at_++];
    // An empty word means neither a quote nor a word character was found, as in `"a" = ;`.
    return word.empty() ? Fail("a text expected") : true;
  }

  static void AppendUtf8(std::string& out, UChar32 code) {
    uint8_t bytes[U8_MAX_LENGTH];
    int32_t length = 0;
    // The code point is always a valid scalar value here, because Escape refuses a lone surrogate
    // before calling this.
    U8_APPEND_UNSAFE(bytes, length, code);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
  }

  // Four hex digits after "\U" (or "\u").
  bool Unit(uint16_t& unit) {
    if (at_ + 4 > text_.size()) return Fail("\\U needs four hex digits");
    const char* first = text_.data() + at_;
    // from_chars accepts no sign and stops at the first non-hex character: "00G0" stops after two
    // digits and "-0E9" after none. Four hex digits are at most 0xFFFF, so the value always fits
    // in the unit.
    const char* end = std::from_chars(first, first + 4, unit, 16).ptr;
    if (end != first + 4) {
      // The cursor moves one past the first wrong character, and Fail counts lines from there.
      at_ += static_cast<size_t>(end - first) + 1;  // the line of the wrong digit
      return Fail("\\U needs four hex digits");
    }
    at_ += 4;
    return true;
  }

  bool Escape(std::string& word) {
    if (at_ == text_.size()) return Fail("text not closed");
    const char c = text_[at_++];
    switch (c) {
      case 'n':
        word += '\n';
        return true;
      case 't':
        word += '\t';
        return true;
      case 'r':
        word += '\r';
        return true;
      case 'U':
      case 'u': {
        uint16_t unit = 0;
        if (!Unit(unit)) return false;
        // A low surrogate can only follow a high one, so `\UDC00` on its own is refused.
        if (U16_IS_TRAIL(unit)) return Fail("a lone low surrogate");
        UChar32 code = unit;
        if (U16_IS_LEAD(unit)) {
          uint16_t low = 0;
          if (text_.compare(at_, 2, "\\U") != 0 && text_.compare(at_, 2, "\\u") != 0) {
            return Fail("a lone high surrogate");
          }
          at_ += 2;
          if (!Unit(low)) return false;
          if (!U16_IS_TRAIL(low)) return Fail("a lone high surrogate");
          // The code point is joined from the pair: D83D and DE00 give 0x10000 + (0x3D << 10) +
          // 0x200 = 0x1F600, appended as F0 9F 98 80.
          code = U16_GET_SUPPLEMENTARY(unit, low);
        }
        AppendUtf8(word, code);
        return true;
      }
      default:
        // Any other escaped character stands for itself: `\"` gives a quote, `\\` a backslash and
        // `\y` gives y.
        word += c;
        return true;
    }
  }

  bool Quoted(std::string& word) {
    // This passes the opening quote. After it, raw bytes, including newlines and UTF-8 sequences,
    // are copied unchanged until the closing quote.
    ++at_;
    for (;;) {
      if (at_ == text_.size()) return Fail("text not closed");
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c == '\\') {
        if (!Escape(word)) return false;
      } else {
        word += c;
      }
    }
  }

  // Only a reference is held, so the text must outlive the Reader. ParseStringsTable's parameter
  // does.
  const std::string& text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool ParseStringsTable(const std::string& text, std::map<std::string, std::string>& table,
                       std::string& error) {
  Reader reader(text);
  // The caller's table is left as it was when reading fails, because the entries are read into
  // this local map first.
  std::map<std::string, std::string> read;
  if (!reader.Read(read)) {
    error = reader.error();
    return false;
  }
  table = std::move(read);
  return true;
}

}  // namespace morvb

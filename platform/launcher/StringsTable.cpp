#include "platform/launcher/StringsTable.h"

#include <cstring>

namespace morvb {

namespace {

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {
    if (text_.compare(0, 3, "\xEF\xBB\xBF") == 0) at_ = 3;
  }

  bool Read(std::map<std::string, std::string>& table) {
    for (;;) {
      if (!SkipSpace()) return false;
      if (at_ == text_.size()) return true;
      std::string key;
      if (!Word(key)) return false;
      if (!SkipSpace()) return false;
      std::string value = key;
      if (Peek() == '=') {
        ++at_;
        if (!SkipSpace() || !Word(value) || !SkipSpace()) return false;
      }
      if (Peek() != ';') return Fail("\";\" expected");
      ++at_;
      table[key] = value;
    }
  }

  const std::string& error() const { return error_; }

 private:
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
    return c >= 0 && c < 0x80 &&
           ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr("_$+/:.-", c) != nullptr);
  }

  bool Word(std::string& word) {
    word.clear();
    if (Peek() == '"') return Quoted(word);
    while (WordCharacter(Peek())) word += text_[at_++];
    return word.empty() ? Fail("a text expected") : true;
  }

  static void AppendUtf8(std::string& out, unsigned long code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Four hex digits after "\U" (or "\u").
  bool Unit(unsigned long& unit) {
    if (at_ + 4 > text_.size()) return Fail("\\U needs four hex digits");
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const char* digits = "0123456789abcdef0123456789ABCDEF";
      const char* found = c != '\0' ? std::strchr(digits, c) : nullptr;
      if (found == nullptr) return Fail("\\U needs four hex digits");
      unit = unit * 16 + static_cast<unsigned long>((found - digits) % 16);
    }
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
        unsigned long unit = 0;
        if (!Unit(unit)) return false;
        if (unit >= 0xDC00 && unit < 0xE000) return Fail("a lone low surrogate");
        if (unit >= 0xD800 && unit < 0xDC00) {
          unsigned long low = 0;
          if (text_.compare(at_, 2, "\\U") != 0 && text_.compare(at_, 2, "\\u") != 0) {
            return Fail("a lone high surrogate");
          }
          at_ += 2;
          if (!Unit(low)) return false;
          if (low < 0xDC00 || low >= 0xE000) return Fail("a lone high surrogate");
          unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(word, unit);
        return true;
      }
      default:
        word += c;
        return true;
    }
  }

  bool Quoted(std::string& word) {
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

  const std::string& text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool ParseStringsTable(const std::string& text, std::map<std::string, std::string>& table,
                       std::string& error) {
  Reader reader(text);
  std::map<std::string, std::string> read;
  if (!reader.Read(read)) {
    error = reader.error();
    return false;
  }
  table = std::move(read);
  return true;
}

}  // namespace morvb

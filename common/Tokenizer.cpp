/*
 * Implements Token setup, XML output and setting-value cleanup, and the Tokenizer's scan over a
 * copied input. Every Token constructor and the const char* init funnel into the string_view init,
 * which sets offset to -1 but leaves the rank alone. The Tokenizer keeps a bitset of delimiter
 * bytes, rebuilt whenever the delimiter text changes, and a cursor that getNextToken advances by
 * one separator byte or one word run; the other scan calls are built on it.
 */
#include "common/Tokenizer.h"

#include "common/StringUtil.h"

namespace {

// Null and "" both leave the target empty, so callers may pass either.
void AssignOrClear(std::string& target, const char* text) {
  if (text == nullptr || *text == '\0') {
    target.clear();
  } else {
    target.assign(text);
  }
}

}  // namespace

Token::Token(const char* value, int docOffset, int tag, const char* leadTerm) {
  init(TOK_WORD, value, docOffset, nullptr, leadTerm, tag);
}

Token::Token(type tokenType, const char* value, int docOffset, const char* varName,
             const char* leadTerm, int tag) {
  init(tokenType, value, docOffset, varName, leadTerm, tag);
}

void Token::init(type tokenType, const char* value, int docOffset, const char* varName,
                 const char* leadTerm, int tag) {
  // A null value becomes "" before the string_view is built, because a string_view made from a
  // null pointer is undefined.
  init(tokenType, std::string_view(xt::StringUtil::orEmpty(value)), docOffset, varName, leadTerm,
       tag);
}

void Token::init(type tokenType, std::string_view value, int docOffset, const char* varName,
                 const char* leadTerm, int tag) {
  tag_ = tag;
  type_ = tokenType;
  // Called for every token of every sentence: a missing text is cleared,
  // not assigned.
  value_.assign(value.data(), value.size());
  AssignOrClear(varName_, varName);
  AssignOrClear(leadTerm_, leadTerm);
  // Every init resets the offset, so setOffset must come after init; the rank is not reset, so a
  // reused Token keeps its old rank.
  offset_ = -1;
  docOffset_ = docOffset;
}

const char* Token::typeToStr() const {
  static const char* const kNames[] = {"EOF", "unknown", "tok", "sep", "var", "EOS"};
  // Shifts the type range -1..4 to indexes 0..5: TOK_EOF (-1) gives "EOF", TOK_VAR (3) gives
  // "var".
  const int index = static_cast<int>(type_) + 1;
  return (index >= 0 && index < 6) ? kNames[index] : "unknown";
}

int Token::toXml(std::ostream& out) const {
  const char* kind = typeToStr();
  out << '<' << kind;
  // Only variable tokens carry a name attribute.
  if (type_ == TOK_VAR) out << " name=\"" << varName_ << '"';
  out << " offset=\"" << offset_ << "\">" << value_ << "</" << kind << '>';
  return 0;
}

std::string& Token::sanitize(std::string& text) {
  static const char kBlanks[] = " \t\n";
  const std::size_t first = text.find_first_not_of(kBlanks);
  // An all-blank text is cleared here and returned early.
  if (first == std::string::npos) {
    text.clear();
    return text;
  }
  // The tail is cut before the head so that `first` still indexes the same byte.
  text.erase(text.find_last_not_of(kBlanks) + 1);
  text.erase(0, first);

  // Compacts in place: each escape shortens the text by one, so write never passes read. "a\tb"
  // written as 4 bytes becomes a, tab, b in 3 bytes; a lone trailing backslash is kept.
  std::size_t write = 0;
  for (std::size_t read = 0; read < text.size(); ++read) {
    char c = text[read];
    if (c == '\\' && read + 1 < text.size()) {
      const char next = text[read + 1];
      if (next == 't' || next == 'n' || next == '\\') {
        c = next == 't' ? '\t' : next == 'n' ? '\n' : '\\';
        ++read;
      }
    }
    text[write++] = c;
  }
  text.resize(write);
  return text;
}

const char Tokenizer::kDefaultDelimiters[] = " <>.;,|/()\\\t\n";

Tokenizer::Tokenizer() : delimiters_(kDefaultDelimiters) { indexDelimiters(); }

Tokenizer::Tokenizer(const std::string& input, const char* delimiters)
    : delimiters_(xt::StringUtil::orEmpty(delimiters)), input_(input) {
  indexDelimiters();
}

void Tokenizer::setTokenDelimiter(const char* delimiters) {
  delimiters_ = xt::StringUtil::orEmpty(delimiters);
  indexDelimiters();
}

void Tokenizer::indexDelimiters() {
  delimiterSet_.reset();
  // The unsigned char cast sends bytes 0x80 and above to bits 128..255.
  for (char c : delimiters_) delimiterSet_.set(static_cast<unsigned char>(c));
}

int Tokenizer::initInput(const std::string& text) {
  input_ = text;
  cursor_ = 0;
  return 0;
}

int Tokenizer::initInput(const char* text) {
  return initInput(std::string(xt::StringUtil::orEmpty(text)));
}

bool Tokenizer::isTokenDelimiter(char c) const {
  return delimiterSet_.test(static_cast<unsigned char>(c));
}

int Tokenizer::getNextToken(std::string& text) {
  text.clear();
  if (!hasMore()) return Token::TOK_EOF;
  // Each delimiter is its own token, so ",," gives two separators.
  if (isTokenDelimiter(input_[cursor_])) {
    text.assign(1, input_[cursor_++]);
    return Token::TOK_SEP;
  }
  const std::size_t start = cursor_;
  while (cursor_ < input_.size() && !isTokenDelimiter(input_[cursor_])) ++cursor_;
  // The cursor stops on the delimiter, which the next call returns.
  text.assign(input_, start, cursor_ - start);
  return Token::TOK_WORD;
}

int Tokenizer::getNextToken(Token& token) {
  std::string text;
  const int kind = getNextToken(text);
  if (kind != Token::TOK_EOF) {
    // Scanned tokens carry doc offset 0, tag -1 and no variable name or lead term.
    token.init(static_cast<Token::type>(kind), text.c_str(), 0, nullptr, nullptr, -1);
  }
  return kind;
}

int Tokenizer::getNextTokenType(std::string& text, int tokenType) {
  for (;;) {
    // A type the scan never yields, such as TOK_VAR, consumes the rest of the input and ends in
    // TOK_EOF with empty text.
    const int kind = getNextToken(text);
    if (kind == tokenType || kind == Token::TOK_EOF) return kind;
  }
}

// Tokenizer and Token: cutting text into words and one-character separators.
//
// A Tokenizer copies its input and cuts it over a settable set of delimiter
// bytes: each delimiter is a separator token of its own, each maximal run of
// other bytes a word token. A Token is one token of a sentence as the
// text-link pattern matcher handles it; it also carries `sanitize`, which
// trims and unescapes setting values.
//
// Both are plain values that own their texts. An object is used by one
// thread at a time; `Token::sanitize` keeps no state. Nothing throws except
// std::bad_alloc. Null texts read as empty texts.
#ifndef PEMB_COMMON_TOKENIZER_H_
#define PEMB_COMMON_TOKENIZER_H_

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "common/Export.h"

class PEMB_EXPORT Token {
 public:
  enum type {
    TOK_EOF = -1,  // end of input
    TOK_UNKNOWN = 0,
    TOK_WORD = 1,  // "tok"
    TOK_SEP = 2,   // "sep"
    TOK_VAR = 3,   // "var"
    TOK_EOS = 4,   // end of sentence
  };

  // Empty texts, unknown type, tag -1, offsets -1 and 0, rank 0.
  Token() = default;
  // A word token; offset -1, rank 0.
  Token(const char* value, int docOffset, int tag, const char* leadTerm);
  Token(type tokenType, const char* value, int docOffset, const char* varName, const char* leadTerm,
        int tag);

  // Sets every field but the rank; offset becomes -1.
  void init(type tokenType, const char* value, int docOffset, const char* varName,
            const char* leadTerm, int tag);
  // The same for a value whose length is known.
  void init(type tokenType, std::string_view value, int docOffset, const char* varName,
            const char* leadTerm, int tag);

  int getTag() const { return tag_; }
  type getType() const { return type_; }
  const char* getValue() const { return value_.c_str(); }
  // The value with its length, for appending without measuring it again.
  const std::string& getValueString() const { return value_; }
  const std::string& getVarName() const { return varName_; }
  // The lead term, or the value when there is none.
  const std::string& getLeadterm() const { return leadTerm_.empty() ? value_ : leadTerm_; }
  std::int32_t getOffset() const { return offset_; }
  int getDocOffset() const { return docOffset_; }
  std::uint32_t getRank() const { return rank_; }

  void setType(type tokenType) { type_ = tokenType; }
  void setVarName(const char* varName) { varName_ = varName ? varName : ""; }
  void setVarName(const std::string& varName) { varName_ = varName; }
  void setOffset(unsigned offset) { offset_ = static_cast<std::int32_t>(offset); }
  void setRank(unsigned rank) { rank_ = rank; }

  // "EOF", "unknown", "tok", "sep", "var" or "EOS"; "unknown" out of range.
  const char* typeToStr() const;

  // <kind [name="var name"] offset="n">value</kind>; texts are written
  // unescaped. Returns 0.
  int toXml(std::ostream& out) const;

  // Trims blanks, tabs and line feeds at both ends (not carriage returns),
  // then turns "\t", "\n" and "\\" into tab, line feed and backslash; any
  // other backslash stays. Returns `text`.
  static std::string& sanitize(std::string& text);

 private:
  int tag_ = -1;
  type type_ = TOK_UNKNOWN;
  std::string value_;
  std::string varName_;
  std::string leadTerm_;
  std::int32_t offset_ = -1;
  int docOffset_ = 0;
  std::uint32_t rank_ = 0;
};

class PEMB_EXPORT Tokenizer {
 public:
  // Blank < > . ; , | / ( ) backslash tab line-feed.
  static const char kDefaultDelimiters[];

  // Default delimiters, empty input.
  Tokenizer();
  Tokenizer(const std::string& input, const char* delimiters);

  // The empty set makes the rest of the input one word.
  void setTokenDelimiter(const char* delimiters);

  // Copies `text` as the new input, cursor at its start; return 0.
  int initInput(const std::string& text);
  int initInput(const char* text);

  // Returns Token::TOK_SEP for a delimiter (one byte), Token::TOK_WORD for a
  // run of non-delimiters, Token::TOK_EOF at the end (token left alone).
  int getNextToken(Token& token);
  // The same, giving only the text (empty at the end).
  int getNextToken(std::string& text);
  // Skips tokens until one of `tokenType`; returns it, or Token::TOK_EOF.
  int getNextTokenType(std::string& text, int tokenType);

  bool isTokenDelimiter(char c) const;
  bool hasMore() const { return cursor_ < input_.size(); }

 private:
  // Fills delimiterSet_ from delimiters_.
  void indexDelimiters();

  std::string delimiters_;
  // The delimiters by byte value: a scan asks for every byte of its text.
  std::bitset<256> delimiterSet_;
  std::string input_;
  std::size_t cursor_ = 0;
};

#endif  // PEMB_COMMON_TOKENIZER_H_

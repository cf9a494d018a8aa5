/*
 * Tests Tokenizer and Token: how input splits into words and one-character separators, what
 * happens when the delimiter set changes mid-stream, and how a reused Token is refilled. Further
 * tests cover skipping ahead to a token kind, and Token's constructors, kind names, XML output and
 * sanitize. CutAll drains a tokenizer into (kind, text) pairs, with 1 for a word and 2 for a
 * separator, as KindNames confirms. That way a whole result can be compared in one EXPECT_EQ.
 */
#include "common/Tokenizer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Cut = std::vector<std::pair<int, std::string>>;

// CutAll calls getNextToken until it returns TOK_EOF; that final call adds no pair.
Cut CutAll(Tokenizer& tokenizer) {
  Cut tokens;
  std::string text;
  for (int kind; (kind = tokenizer.getNextToken(text)) != Token::TOK_EOF;) {
    tokens.emplace_back(kind, text);
  }
  return tokens;
}

// Each delimiter character becomes a separator token of its own, so two spaces give two tokens.
// Characters outside the set, such as '=', stay inside words.
TEST(Tokenizer, DelimitersAreOneCharacterSeparators) {
  struct {
    const char* input;
    const char* delimiters;  // null: the default set
    Cut expected;
  } cases[] = {
      {"f(x)", nullptr, {{1, "f"}, {2, "("}, {1, "x"}, {2, ")"}}},
      {"a  b", nullptr, {{1, "a"}, {2, " "}, {2, " "}, {1, "b"}}},
      {"k=v;w", nullptr, {{1, "k=v"}, {2, ";"}, {1, "w"}}},
      {"[sec]", "[]", {{2, "["}, {1, "sec"}, {2, "]"}}},
      {"a b.c", "", {{1, "a b.c"}}},
      {"", nullptr, {}},
  };
  for (auto& c : cases) {
    Tokenizer tokenizer;
    if (c.delimiters != nullptr) tokenizer.setTokenDelimiter(c.delimiters);
    tokenizer.initInput(c.input);
    EXPECT_EQ(CutAll(tokenizer), c.expected) << c.input;
  }
}

TEST(Tokenizer, DefaultDelimiterSet) {
  Tokenizer tokenizer;
  for (char c : std::string(" <>.;,|/()\\\t\n")) EXPECT_TRUE(tokenizer.isTokenDelimiter(c)) << c;
  for (char c : std::string("=:[]\r-_a")) EXPECT_FALSE(tokenizer.isTokenDelimiter(c)) << c;
  // The terminating NUL is not a delimiter, so the end of the input never yields a separator
  // token.
  EXPECT_FALSE(tokenizer.isTokenDelimiter('\0'));
}

TEST(Tokenizer, SwitchingToNoDelimitersTakesTheRest) {
  // Only '=' delimits here, so the spaces around it stay inside the words: "a " and, later, " b".
  Tokenizer tokenizer(std::string("a = b"), "=");
  Token token;
  EXPECT_EQ(tokenizer.getNextToken(token), Token::TOK_WORD);
  EXPECT_STREQ(token.getValue(), "a ");
  EXPECT_EQ(tokenizer.getNextToken(token), Token::TOK_SEP);
  EXPECT_STREQ(token.getValue(), "=");
  EXPECT_EQ(token.getType(), Token::TOK_SEP);
  // The new empty set applies from the current position, so the rest of the input comes back as a
  // single word.
  tokenizer.setTokenDelimiter("");
  EXPECT_EQ(tokenizer.getNextToken(token), Token::TOK_WORD);
  EXPECT_STREQ(token.getValue(), " b");
  EXPECT_FALSE(tokenizer.hasMore());
}

// Filling a Token resets its tag to -1, its document offset to 0, its offset to -1 and its
// variable name to empty, and sets its lead term to the value; only the rank survives.
TEST(Tokenizer, FilledTokenIsPlainAndEndLeavesItAlone) {
  Tokenizer tokenizer(std::string("w"), "");
  Token token(Token::TOK_VAR, "old", 9, "X", "lead", 4);
  token.setRank(3);
  token.setOffset(12);
  ASSERT_EQ(tokenizer.getNextToken(token), Token::TOK_WORD);
  EXPECT_STREQ(token.getValue(), "w");
  EXPECT_EQ(token.getTag(), -1);
  EXPECT_EQ(token.getDocOffset(), 0);
  EXPECT_EQ(token.getOffset(), -1);
  EXPECT_EQ(token.getVarName(), "");
  EXPECT_EQ(token.getLeadterm(), "w");
  EXPECT_EQ(token.getRank(), 3u);  // init keeps the rank

  // At the end of input the Token is left as it was, whereas the string overload clears its
  // string.
  EXPECT_EQ(tokenizer.getNextToken(token), Token::TOK_EOF);
  EXPECT_STREQ(token.getValue(), "w");
  std::string text = "stale";
  EXPECT_EQ(tokenizer.getNextToken(text), Token::TOK_EOF);
  EXPECT_EQ(text, "");
}

TEST(Tokenizer, NextTokenOfTypeSkipsOthers) {
  Tokenizer tokenizer;
  std::string text;
  tokenizer.initInput(" .;(");
  // The input holds only separators, so no word is found and TOK_EOF comes back.
  EXPECT_EQ(tokenizer.getNextTokenType(text, Token::TOK_WORD), Token::TOK_EOF);

  tokenizer.initInput(", a b");
  EXPECT_EQ(tokenizer.getNextTokenType(text, Token::TOK_WORD), Token::TOK_WORD);
  EXPECT_EQ(text, "a");
  // Tokens of other kinds are skipped, so the search for a separator resumes after "a" and finds
  // the space that follows it.
  EXPECT_EQ(tokenizer.getNextTokenType(text, Token::TOK_SEP), Token::TOK_SEP);
  EXPECT_EQ(text, " ");
  EXPECT_EQ(tokenizer.getNextTokenType(text, Token::TOK_SEP), Token::TOK_EOF);
}

// The tokenizer keeps its own copy of the input, so changing the source string later has no
// effect. initInput returns 0 and starts again from the beginning.
TEST(Tokenizer, InitInputRestartsOnACopy) {
  std::string input = "x y";
  Tokenizer tokenizer(input, " ");
  input = "changed";
  std::string text;
  tokenizer.getNextToken(text);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(tokenizer.initInput(input), 0);
  EXPECT_EQ(CutAll(tokenizer), (Cut{{1, "changed"}}));
  // A null pointer is accepted and leaves the tokenizer with nothing to read.
  EXPECT_EQ(tokenizer.initInput(static_cast<const char*>(nullptr)), 0);
  EXPECT_FALSE(tokenizer.hasMore());
}

TEST(Token, ConstructorsAndLeadTerm) {
  // The four arguments are the value, the document offset, the tag and the lead term. A null lead
  // term makes the lead term equal to the value.
  Token word("value", 7, 1005, nullptr);
  EXPECT_EQ(word.getType(), Token::TOK_WORD);
  EXPECT_EQ(word.getDocOffset(), 7);
  EXPECT_EQ(word.getTag(), 1005);
  EXPECT_EQ(word.getOffset(), -1);
  EXPECT_EQ(word.getLeadterm(), "value");

  Token led("ibm", 0, 1, "International Business Machines");
  EXPECT_EQ(led.getLeadterm(), "International Business Machines");

  // A null value reads back as an empty string, and a null variable name reads back as an empty
  // name.
  Token full(Token::TOK_VAR, nullptr, 2, nullptr, nullptr, -1);
  EXPECT_STREQ(full.getValue(), "");
  EXPECT_EQ(full.getVarName(), "");
}

TEST(Token, KindNames) {
  // Kind 0 and any value outside -1 to 4 are named "unknown".
  const std::pair<int, const char*> cases[] = {{-1, "EOF"},    {0, "unknown"}, {1, "tok"},
                                               {2, "sep"},     {3, "var"},     {4, "EOS"},
                                               {5, "unknown"}, {-2, "unknown"}};
  Token token;
  for (const auto& [kind, name] : cases) {
    token.setType(static_cast<Token::type>(kind));
    EXPECT_STREQ(token.typeToStr(), name) << kind;
  }
}

// A variable token is written with name and offset attributes, and a word token with an offset
// only. The value is written as given, so "a<b" appears unchanged.
TEST(Token, ToXml) {
  Token var(Token::TOK_VAR, "v", 0, "X", nullptr, -1);
  std::ostringstream out;
  EXPECT_EQ(var.toXml(out), 0);
  EXPECT_EQ(out.str(), "<var name=\"X\" offset=\"-1\">v</var>");

  Token word("a<b", 0, -1, nullptr);
  word.setOffset(42);
  out.str("");
  word.toXml(out);
  EXPECT_EQ(out.str(), "<tok offset=\"42\">a<b</tok>");
}

// sanitize first trims spaces, tabs and newlines from both ends (a carriage return stays). It then
// turns \t and \n into a tab and a newline and turns a doubled backslash into one, reading left to
// right without rescanning what it wrote. Other escapes and a trailing backslash are kept, and it
// returns its own argument.
TEST(Token, Sanitize) {
  const std::pair<std::string, std::string> cases[] = {
      {" \t \n ", ""},      {"", ""},
      {"  a b\t\n", "a b"}, {"a\r", "a\r"},
      {"\r a", "\r a"},     {"a\\tb", "a\tb"},
      {"a\\nb", "a\nb"},    {"\\\\t", "\\t"},  // the replacement is not read again
      {"\\\\\\t", "\\\t"},  {"\\d+\\w", "\\d+\\w"},
      {"end\\", "end\\"},   {" \\t ", "\t"},  // trimmed before unescaping
  };
  for (const auto& [input, expected] : cases) {
    std::string text = input;
    EXPECT_EQ(&Token::sanitize(text), &text);
    EXPECT_EQ(text, expected) << input;
  }
}

}  // namespace

/*
 * Implements Variable: a "|"-separated text goes through the common Tokenizer, or a caller's own
 * tokenizer is drained, and each word token is appended in order to the list that the term
 * iterators read in place. toXml writes the name unescaped and each word escaped as character
 * data.
 */
#include "Extractor/src/patterns/Variable.h"

#include "common/Tokenizer.h"
#include "common/XMLCharData.h"

namespace PEMB {

Variable::Variable(const char* name) : name_(name != nullptr ? name : "") {}

int Variable::addWords(const char* text) {
  Tokenizer tokenizer;
  tokenizer.setTokenDelimiter("|");
  const int taken = tokenizer.initInput(text);
  // When initInput returns a negative value, that value is returned and no word is added.
  if (taken < 0) return taken;
  return addWords(tokenizer);
}

int Variable::addWords(Tokenizer& tokenizer) {
  std::string word;
  while (tokenizer.getNextTokenType(word, Token::TOK_WORD) == Token::TOK_WORD) {
    words_.push_back(word);
  }
  return 0;
}

const char* Variable::setName(const char* name) {
  name_ = name != nullptr ? name : "";
  return name_.c_str();
}

void Variable::toXml(std::ostream& out) const {
  out << "<variable name=\"" << name_ << "\">";
  std::string escaped;
  for (const std::string& word : words_) {
    DV::XML::toCharData(escaped, word.c_str(), 0);
    out << "<word>" << escaped << "</word>";
  }
  out << "</variable>";
}

}  // namespace PEMB

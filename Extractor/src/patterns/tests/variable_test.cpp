// Text-link variables: their words, tag type, iterator and dump.
#include "Extractor/src/patterns/Variable.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/Tokenizer.h"

namespace {

using PEMB::Variable;

// Collects the words through a fresh iterator owned here.
std::vector<std::string> Words(const Variable& variable) {
  std::unique_ptr<PEMB::ITermIterator> terms(variable.getTerms());
  std::vector<std::string> words;
  while (terms->hasMore()) words.push_back(terms->next());
  return words;
}

TEST(VariableTest, AddWordsSplitsOnBars) {
  struct Case {
    const char* name;
    std::vector<const char*> entries;
    std::vector<std::string> words;
  } const cases[] = {
      {"one entry, two words", {"New York|NYC"}, {"New York", "NYC"}},
      {"empty pieces skipped", {"||a||b|"}, {"a", "b"}},
      {"only bars", {"|"}, {}},
      {"empty text", {""}, {}},
      {"no text", {nullptr}, {}},
      {"entries in order, duplicates kept", {"b|a", "a"}, {"b", "a", "a"}},
      {"other separators belong to the word", {" x, y ;z"}, {" x, y ;z"}},
  };
  // Each case uses a new variable, and addWords returns 0 for every entry, a null one included.
  // Only '|' separates words: empty pieces are dropped, and spaces and other punctuation stay
  // inside a word.
  for (const Case& c : cases) {
    Variable variable("City");
    for (const char* entry : c.entries) EXPECT_EQ(variable.addWords(entry), 0) << c.name;
    EXPECT_EQ(Words(variable), c.words) << c.name;
  }
}

TEST(VariableTest, AddWordsFromATokenizer) {
  Variable variable("V");
  Tokenizer tokenizer("skip this, then a|b", " ,|");
  std::string first;
  // addWords carries on from where the tokenizer stands and splits with its separators, so "skip"
  // is not added while "," and "|" separate the rest.
  tokenizer.getNextToken(first);  // the caller may have read some already
  EXPECT_EQ(variable.addWords(tokenizer), 0);
  EXPECT_EQ(Words(variable), (std::vector<std::string>{"this", "then", "a", "b"}));
}

TEST(VariableTest, TagTypeNameAndIterator) {
  Variable variable("Org");
  EXPECT_FALSE(variable.hasTagType());
  // -1 is the tag type when none is set.
  EXPECT_EQ(variable.getTagType(), -1);
  variable.setTagType(5);
  EXPECT_TRUE(variable.hasTagType());
  EXPECT_EQ(variable.getTagType(), 5);
  EXPECT_STREQ(variable.setName("Company"), "Company");
  EXPECT_STREQ(variable.getName(), "Company");

  // An iterator made before any word is added still sees words added afterwards.
  std::unique_ptr<PEMB::ITermIterator> early(variable.getTerms());
  EXPECT_FALSE(early->hasMore()) << "no words yet";
  for (int i = 0; i < 100; ++i) variable.addWords("w");  // the list grows under the iterator
  ASSERT_TRUE(early->hasMore());
  EXPECT_STREQ(early->next(), "w");
  EXPECT_EQ(Words(variable).size(), 100u);
}

TEST(VariableTest, XmlEscapesWordsNotTheName) {
  Variable variable("A&<B");
  // Words are XML-escaped, with bytes above 0x7F written as hexadecimal character references,
  // while the name is written as given.
  variable.addWords("R&D|<x>|caf\xE9");
  std::ostringstream out;
  variable.toXml(out);
  EXPECT_EQ(out.str(),
            "<variable name=\"A&<B\"><word>R&amp;D</word><word>&lt;x&gt;</word>"
            "<word>caf&#x00E9;</word></variable>");
  std::ostringstream empty;
  Variable("E").toXml(empty);
  EXPECT_EQ(empty.str(), "<variable name=\"E\"></variable>");
}

}  // namespace

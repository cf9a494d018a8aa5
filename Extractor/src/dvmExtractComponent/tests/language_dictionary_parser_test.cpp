/*
 * Drives LanguageDictionnaryParser over small dictionaries and records each item it yields.
 * ParserWalk builds a manager from a token delimiter, a few list lines, one forced term and,
 * optionally, two entity kinds whose matchers compare literal texts. It then notes which items are
 * the dictionary's own stored entries. Further tests cover the term pool after a reset, the
 * whole-text trie mode, a manager with no delimiter, and entity normal forms taken from the text
 * as written.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmResource/DvmResourceItems.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "Extractor/src/nonling/tests/EntitySampleResources.h"
#include "Extractor/src/nonling/tests/NonLingTestResources.h"
#include "testsupport/FakeResource.h"

namespace {

using PEMB::LanguageDictionnaryManager;
using PEMB::LanguageDictionnaryParser;
using PEMB::LanguageDictionnaryTerm;

// Matches the literal texts it was made with (the longest); an empty text
// stands for a match of no text at a ','.
class LiteralMatcher : public PEMB::INonLingExpressionMatcher {
 public:
  explicit LiteralMatcher(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  void setCaseSensitive(bool) override {}
  void setAccentSensitive(bool) override {}
  void addExpression(const std::string&) override {}
  int compile() override { return 0; }
  void release() override {}
  // match always reports no match, and matchWhole and compile always report 0, so matchRange is
  // the only member whose result depends on the text.
  int match(const char*, int, int, std::string&) override { return -1; }
  int matchWhole(const std::string&) override { return 0; }
  // Returns the length of the longest literal the range starts with, or -1 when none fits. For
  // {"10 EUR", "IBM", "IBM Corp"} over "IBM Corp house", "IBM" gives 3 and then "IBM Corp" gives
  // 8. An empty literal gives 0 with an empty match, but only when the range begins with ','.
  int matchRange(std::string::const_iterator begin, std::string::const_iterator end,
                 std::string& matched) override {
    const std::string text(begin, end);
    int best = -1;
    for (const std::string& literal : texts_) {
      if (literal.empty() && !text.empty() && text[0] == ',') {
        matched.clear();
        best = 0;
      } else if (!literal.empty() && text.compare(0, literal.size(), literal) == 0 &&
                 static_cast<int>(literal.size()) > best) {
        matched = literal;
        best = static_cast<int>(literal.size());
      }
    }
    return best;
  }

 private:
  std::vector<std::string> texts_;
};

class LiteralEntities : public PEMB::CNonLingEntities {
 public:
  LiteralEntities(PEMB::IDvmResource& resource, std::vector<std::vector<std::string>> literals)
      : CNonLingEntities(resource), literals_(std::move(literals)) {}

 protected:
  // made_ counts the matchers created, so the n-th matcher made gets the n-th literal list.
  PEMB::INonLingExpressionMatcher* createMatcher() override {
    return new LiteralMatcher(literals_[made_++]);
  }

 private:
  std::vector<std::vector<std::string>> literals_;
  std::size_t made_ = 0;
};

// A dictionary of a few words, entities optional, and the walk's items as
// "form/codes/match type", '=' when the item is the dictionary entry itself,
// '#' and the type id when it has one.
class ParserWalk {
 public:
  // The entities get two literal lists: the first holds "10 EUR", "IBM" and "IBM Corp", the second
  // only the empty literal. They are attached to the manager only when withEntities is set.
  ParserWalk(int language, bool withEntities)
      : delimiter_(language, "", nullptr, nullptr),
        entities_(resource_, {{"10 EUR", "IBM", "IBM Corp"}, {""}}) {
    // The manager must have a delimiter before any walk. WithoutDelimiterFindsNothing shows that a
    // manager without one yields nothing.
    manager_.setTokenDelimiter(&delimiter_);
    if (withEntities) {
      PEMB::DvmResourceNonLingEntity money;
      money.name = "Money";
      money.typeId = 42;
      money.poS = "n";
      entities_.addNonLingEntity(money);
      PEMB::DvmResourceNonLingEntity nothing;
      nothing.name = "Nothing";
      nothing.typeId = 43;
      nothing.poS = "x";
      entities_.addNonLingEntity(nothing);
      manager_.setNonLingEntities(&entities_);
    }
    // Each line is "form\tcodes". "micro*" is a '*' entry, and the 'm' of "replaced" becomes 'n'
    // through replacePoS. The Walk cases show that a capitalised "Replaced" then gets no Z.
    std::vector<std::string> lines = {"house\tn",  "the\ts",      "data mining\tnn",
                                      "micro*\tn", "replaced\tm", "of\ts"};
    manager_.addTermList(lines);
    manager_.replacePoS('m', 'n');
    // Only one forced term is loaded, "ibm", with type id 9. Walks show it as "#9", and as "=" too
    // when the text is lower case.
    std::map<std::string, LanguageDictionnaryTerm> forced;
    forced.emplace("ibm", LanguageDictionnaryTerm("ibm", "n"));
    forced.begin()->second.setForced(true);
    forced.begin()->second.setTypeId(9);
    manager_.loadForcedTerms(forced);
    // entries_ collects every element the trie holds after loading, separators included. walk uses
    // it to mark with '=' an item that is the stored entry itself rather than a term the parser
    // made.
    std::unique_ptr<PEMB::IMatchIterator> all(manager_.getTrie().getMatchedElems());
    while (all->hasMore()) entries_.insert(all->next());
  }

  // The default maximum of 20 is what makes the 21-letter case a stop word ("s"), while 20 letters
  // stay an unknown word ("u").
  std::vector<std::string> walk(const std::string& text, int maxWordLength = 20) {
    LanguageDictionnaryParser parser(manager_, maxWordLength);
    parser.setText(text.begin(), text.end());
    std::vector<std::string> items;
    // The 50-item cap ends the loop even if the parser kept reporting more items.
    while (parser.hasMore() && items.size() < 50) {
      PEMB::MatchedElem* item = parser.next();
      // Each item is read as a LanguageDictionnaryTerm. The number is its getMatchType value: for
      // example 6 for dictionary words, 2 for words not found, 0 for other characters, and 4 or 3
      // for the separators.
      const auto* term = static_cast<const LanguageDictionnaryTerm*>(item);
      std::string shown = term->getFormText() + "/" + term->getPoSText() + "/" +
                          std::to_string(term->getMatchType());
      if (entries_.count(item) != 0) shown += "=";
      // A type id of -1 means none, so only entities and typed forced terms get "#".
      if (term->getTypeId() != -1) shown += "#" + std::to_string(term->getTypeId());
      items.push_back(shown);
    }
    return items;
  }

 private:
  pemb_test::FakeResource resource_;
  PEMB::TokenDelimiter delimiter_;
  LiteralEntities entities_;
  LanguageDictionnaryManager manager_;
  std::set<const PEMB::MatchedElem*> entries_;
};

TEST(LanguageDictionaryParserTest, Walk) {
  struct Case {
    const char* name;
    std::string text;
    int language;
    bool entities;
    std::vector<std::string> expected;
  };
  // Each case gives a name, a text, the language id given to the delimiter, whether entities are
  // attached, and the expected items. "House" versus "house" shows that a capitalised found word
  // is a copy with Z added to its codes, so it lacks '='.
  const Case cases[] = {
      {"dictionary word is the entry", "house", 2, false, {"house/n/6="}},
      {"capital adds Z", "House", 2, false, {"house/nZ/6"}},
      {"capital stop word has no Z", "The", 2, false, {"the/s/6"}},
      {"replaced codes take no Z", "Replaced", 2, false, {"replaced/n/6"}},
      {"lower-case replaced codes are the entry", "replaced", 2, false, {"replaced/n/6="}},
      {"'*' entry never stands for itself", "microscope", 2, false, {"microscope/n/6"}},
      {"unknown word", "zorglub", 2, false, {"zorglub/u/2"}},
      {"capitalised unknown word", "Zorglub", 2, false, {"zorglub/uZ/2"}},
      {"leading digit is a stop word", "3com", 2, false, {"3com/s/2"}},
      {"hyphen part a stop word", "the-zorglub", 2, false, {"the-zorglub/s/2"}},
      {"hyphen parts unknown", "zig-zorglub", 2, false, {"zig-zorglub/u/2"}},
      {"over-long word", "abcdefghijklmnopqrstu", 2, false, {"abcdefghijklmnopqrstu/s/2"}},
      {"twenty letters are a word", "abcdefghijklmnopqrst", 2, false, {"abcdefghijklmnopqrst/u/2"}},
      {"German truncated compound", "kinder- und", 4, false, {"kinder-/z/2", "und/u/2"}},
      {"Dutch truncated compound", "kinder- en", 6, false, {"kinder-/z/2", "en/u/2"}},
      {"English ends the word before the '-'",
       "kinder- and",
       2,
       false,
       {"kinder/u/2", "-//0", "and/u/2"}},
      {"breaks and words",
       "house. The data mining\n\nof",
       2,
       false,
       {"house/n/6=", ".//4=", "the/s/6", "data mining/nn/6=", "\n\n//3=", "of/s/6="}},
      {"other characters keep their case", "(House)", 2, false, {"(//0", "house/nZ/6", ")//0"}},
      {"blanks only", "   \t ", 2, false, {}},
      {"empty text", "", 2, false, {}},
      {"entity replaces the words", "10 EUR house", 2, true, {"10 eur/\xD1n/6#42", "house/n/6="}},
      {"forced term of the entity's length wins", "IBM", 2, true, {"ibm/nZ/6#9"}},
      {"forced term in lower case", "ibm", 2, false, {"ibm/n/6=#9"}},
      {"longer entity beats the forced term", "IBM Corp", 2, true, {"ibm corp/\xD1n/6#42"}},
      {"entity of no text is none", ", house", 2, true, {",//0", "house/n/6="}},
  };
  for (const Case& c : cases) {
    // A fresh ParserWalk is built per case, so neither the pool nor the dictionary is shared
    // between cases.
    ParserWalk walk(c.language, c.entities);
    EXPECT_EQ(walk.walk(c.text), c.expected) << c.name;
  }
}

// After the pool is reset and the same text is set again, the first item comes back as the very
// same object. It holds the lower-cased form "alpha" of the written "Alpha".
TEST(LanguageDictionaryParserTest, PoolResetHandsTheFirstTermAgain) {
  pemb_test::FakeResource resource;
  PEMB::TokenDelimiter delimiter(2, "", nullptr, nullptr);
  LanguageDictionnaryManager manager;
  manager.setTokenDelimiter(&delimiter);
  LanguageDictionnaryParser parser(manager, 20);
  const std::string text = "Alpha beta";
  parser.setText(text.begin(), text.end());
  ASSERT_TRUE(parser.hasMore());
  PEMB::MatchedElem* first = parser.next();
  ASSERT_TRUE(parser.hasMore());
  PEMB::MatchedElem* second = parser.next();
  EXPECT_NE(first, second);
  // Resetting the pool recycles the terms, so item pointers from the earlier walk now refer to
  // terms the next walk refills.
  parser.getTermFactory().reset();
  parser.setText(text.begin(), text.end());
  ASSERT_TRUE(parser.hasMore());
  EXPECT_EQ(parser.next(), first);
  EXPECT_EQ(static_cast<LanguageDictionnaryTerm*>(first)->getFormText(), "alpha");
}

TEST(LanguageDictionaryParserTest, LookupTakingNothingGivesItsFirstByte) {
  // A trie in the whole-text mode cannot cut a text it does not hold.
  PEMB::TokenDelimiter delimiter(12, "", nullptr, nullptr);
  LanguageDictionnaryManager manager;
  manager.setTokenDelimiter(&delimiter);
  // In the Japanese mode the empty trie holds no text. Each lookup therefore takes nothing, and
  // the parser yields one byte at a time as type 0, keeping its case ("A" and then "b").
  manager.getTrie().init(PEMB::LANG_JAPANESE);
  LanguageDictionnaryParser parser(manager, 20);
  const std::string text = "Ab";
  parser.setText(text.begin(), text.end());
  std::vector<std::string> items;
  while (parser.hasMore() && items.size() < 5) {
    const auto* term = static_cast<const LanguageDictionnaryTerm*>(parser.next());
    items.push_back(term->getFormText() + "/" + term->getPoSText() + "/" +
                    std::to_string(term->getMatchType()));
  }
  EXPECT_EQ(items, (std::vector<std::string>{"A//0", "b//0"}));
}

// No delimiter is set, so hasMore is false at once even though the text is not empty.
TEST(LanguageDictionaryParserTest, WithoutDelimiterFindsNothing) {
  LanguageDictionnaryManager manager;
  LanguageDictionnaryParser parser(manager, 20);
  const std::string text = "house";
  parser.setText(text.begin(), text.end());
  EXPECT_FALSE(parser.hasMore());
}

// The normal form of an entity found on the walk is the one its text gets
// alone: the concept's form is in lower case, but the normaliser reads the
// text as written.
TEST(LanguageDictionaryParserTest, EntityNormalisedAsWritten) {
  struct Case {
    const char* name;
    PEMB::eLang language;
    std::string text;
    std::string written;  // the entity's text in `text`
    std::string normal;
  };
  const Case cases[] = {
      {"English currency code", PEMB::LANG_ENGLISH, "Paid 12 USD today", "12 USD", "USD12"},
      {"French currency code", PEMB::LANG_FRENCH, "Paye 12 USD hier", "12 USD", "12USD"},
      {"address path keeps its case", PEMB::LANG_ENGLISH, "See HTTP://www.Example.com/Info/ now",
       "HTTP://www.Example.com/Info/", "www.Example.com/Info"},
  };
  for (const Case& c : cases) {
    // Each case builds a resource from the sample entity, regular-expression and normalisation
    // files. Real entities are then initialised over that resource.
    pemb_test::ScratchNativeResource resource(c.language);
    resource.file("NonLingEntitiesConf.txt", pemb_test::SampleNativeEntities())
        .file("RegExp.ini", pemb_test::SampleNativeRegExp())
        .file("nonlingnorm.ini", pemb_test::SampleNativeNormalizations());
    PEMB::CNonLingEntities entities(resource.get());
    entities.initialize();
    PEMB::TokenDelimiter delimiter(c.language, "", nullptr, nullptr);
    LanguageDictionnaryManager manager;
    manager.setTokenDelimiter(&delimiter);
    manager.setNonLingEntities(&entities);
    LanguageDictionnaryParser parser(manager, 40);
    parser.setText(c.text.begin(), c.text.end());
    std::vector<std::string> normals;
    while (parser.hasMore()) {
      const auto* term = static_cast<const LanguageDictionnaryTerm*>(parser.next());
      // Items without an entity type id are skipped, so normals gets one entry per entity found.
      // Each case expects exactly one.
      if (!entities.isNonLingEntity(term->getTypeId())) continue;
      std::string normal;
      // normalize, looked up by type id, must return 0. Its result must also equal the kind's own
      // normalize on the text as written. For example, "12 USD" gives "USD12" in English but
      // "12USD" in French.
      EXPECT_EQ(0, entities.normalize(term->getTypeId(), term->getFormText(), normal)) << c.name;
      normals.push_back(normal);
      // The same kind normalising the text alone.
      std::string alone = c.written;
      entities.getNonLingEntity(term->getTypeId())->normalize(alone);
      EXPECT_EQ(alone, normal) << c.name;
    }
    EXPECT_EQ(normals, std::vector<std::string>{c.normal}) << c.name;
  }
}

}  // namespace

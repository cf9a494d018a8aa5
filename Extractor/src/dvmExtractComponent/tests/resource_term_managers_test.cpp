/*
 * Checks the two special-character managers, abbreviations and normalisation, through their shared
 * CSpecialCharManager interface. Each resource entry is cut according to its format: the whole
 * entry, the part before the last colon or comma, or both sides of a tab. The manager then keeps
 * only the pieces its kind accepts. Special characters exist only after initialize, and findTerm
 * matches stored terms as prefixes anchored at the text's start.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// For abbreviations, only pieces holding a dot are kept, and a lone dot is not one. With a tab, no
// term is found when the first side has none. For normalisation, a piece is kept unless its first
// special character is its last byte: "a/" is refused, while "/a" and "a/b/" are kept. A hyphen is
// not special.
TEST(SpecialCharManagerTest, ResourceEntries) {
  struct Case {
    const char* name;
    bool normalisation;  // else the abbreviation manager
    std::string entry;
    xt::RESOURCE_TYPE format;
    std::set<std::string> terms;
  };
  const Case cases[] = {
      {"abbreviation in a phrase", false, "Dr. Smith", xt::RESOURCE_WHOLE_ENTRY, {"Dr."}},
      {"several abbreviations", false, "e.g. i.e.", xt::RESOURCE_WHOLE_ENTRY, {"e.g.", "i.e."}},
      {"no dot", false, "Smith", xt::RESOURCE_WHOLE_ENTRY, {}},
      {"a lone dot", false, ". x", xt::RESOURCE_WHOLE_ENTRY, {}},
      {"before the last colon", false, "Dr.:note", xt::RESOURCE_TERM_BEFORE_COLON, {"Dr."}},
      {"no colon", false, "Dr.", xt::RESOURCE_TERM_BEFORE_COLON, {}},
      {"before the last comma", false, "Mr.,x", xt::RESOURCE_TERM_BEFORE_COMMA, {"Mr."}},
      {"both sides of the tab", false, "Dr.\tProf.", xt::RESOURCE_TWO_TERMS_TAB, {"Dr.", "Prof."}},
      {"first side stops the work", false, "Dr\tProf.", xt::RESOURCE_TWO_TERMS_TAB, {}},
      {"no tab", false, "Dr.", xt::RESOURCE_TWO_TERMS_TAB, {}},
      {"term with a slash", true, "TCP/IP,stuff", xt::RESOURCE_TERM_BEFORE_COMMA, {"TCP/IP"}},
      {"special character last", true, "a/", xt::RESOURCE_WHOLE_ENTRY, {}},
      {"special character first", true, "/a", xt::RESOURCE_WHOLE_ENTRY, {"/a"}},
      {"first special decides", true, "a/b/", xt::RESOURCE_WHOLE_ENTRY, {"a/b/"}},
      {"pieces", true, "c++ x a.b", xt::RESOURCE_WHOLE_ENTRY, {"a.b", "c++"}},
      {"hyphen is not special", true, "e-mail", xt::RESOURCE_WHOLE_ENTRY, {}},
  };
  for (const Case& c : cases) {
    xt::CSpecialCharManagerProps props(2);
    xt::CAbbreviationManager abbreviations(&props);
    xt::CNormalizationManager normaliser(&props);
    // One case table drives both managers through a base-class reference.
    xt::CSpecialCharManager& manager =
        c.normalisation ? static_cast<xt::CSpecialCharManager&>(normaliser) : abbreviations;
    // initialize must come first and return 0, since before it no character counts as special.
    ASSERT_EQ(manager.initialize(), 0);
    EXPECT_EQ(manager.addResourceTerm(c.entry, c.format), 0);
    EXPECT_EQ(manager.getTerms(), c.terms) << c.name;
  }
}

TEST(SpecialCharManagerTest, NamesAndProperties) {
  xt::CSpecialCharManagerProps props(4);
  EXPECT_EQ(props.getLanguage(), 4);
  EXPECT_EQ(xt::CAbbreviationManager(&props).getName(), "AbbreviationManager");
  EXPECT_EQ(xt::CNormalizationManager(&props).getName(), "NormalizationManager");
}

// Adding the same term twice stores it once, and lookup is case-sensitive.
TEST(SpecialCharManagerTest, KnownAbbreviations) {
  xt::CSpecialCharManagerProps props(2);
  xt::CAbbreviationManager manager(&props);
  manager.addTerm("Dr.");
  manager.addTerm("Dr.");
  EXPECT_THAT(manager.getTerms(), ElementsAre("Dr."));
  EXPECT_TRUE(manager.isKnownAbbreviation("Dr."));
  EXPECT_FALSE(manager.isKnownAbbreviation("dr."));
}

TEST(SpecialCharManagerTest, SpecialCharactersComeWithInitialize) {
  xt::CSpecialCharManagerProps props(2);
  xt::CNormalizationManager manager(&props);
  EXPECT_FALSE(manager.isSpecialCharacter('.'));
  EXPECT_FALSE(manager.isPossibleValidTerm("a.b"));
  manager.initialize();
  for (char c : std::string("./:;,()[]{}+|\\")) EXPECT_TRUE(manager.isSpecialCharacter(c)) << c;
  // The six-byte string also tests the NUL character.
  for (char c : std::string("-&'*#\0", 6)) EXPECT_FALSE(manager.isSpecialCharacter(c)) << c;
}

// A text matches when a stored term is a prefix of it: "TCP/IPv6" matches, while "TCP/" is too
// short. The iterator form matches only from its first position, so starting at offset 5 finds the
// term and starting at the text's start does not. Terms stay with the manager that stored them,
// even when managers share the same properties.
TEST(SpecialCharManagerTest, FindTermIsNotExact) {
  xt::CSpecialCharManagerProps props(2);
  xt::CNormalizationManager manager(&props);
  manager.initialize();
  EXPECT_FALSE(manager.findTerm("TCP/IP"));
  manager.addResourceTerm("TCP/IP", xt::RESOURCE_WHOLE_ENTRY);
  EXPECT_TRUE(manager.findTerm("TCP/IP"));
  EXPECT_TRUE(manager.findTerm("TCP/IPv6"));
  EXPECT_FALSE(manager.findTerm("TCP/"));
  const std::string text = "over TCP/IP today";
  EXPECT_TRUE(manager.findTerm(text.begin() + 5, text.end()));
  EXPECT_FALSE(manager.findTerm(text.begin(), text.end()));
  EXPECT_THAT(manager.getTerms(), ElementsAre("TCP/IP"));
  EXPECT_THAT(xt::CAbbreviationManager(&props).getTerms(), IsEmpty());
}

}  // namespace

// The list classes and the built-in per-language lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "Extractor/src/normalisation/NormalisationVocabulary.h"
#include "Extractor/src/normalisation/Setelems.h"
#include "Extractor/src/normalisation/WordNormalizer.h"
#include "testsupport/CodePage.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::Emptywords;
using PEMB::NormalisationTable;
using PEMB::Prefixes;
using PEMB::Setelems;
using PEMB::Suffixes;
using pemb_test::ToCodePage;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace vocab = PEMB::normalisation_tables;

// Collects the replacements exist() reports for the entry, in stored order. A missing entry fails
// the calling test with the entry named and yields an empty list.
std::list<std::string> replacementsOf(const Setelems& list, const std::string& entry) {
  std::list<std::string> found;
  EXPECT_TRUE(list.exist(entry, found)) << entry;
  return found;
}

// add() cuts a string at its first blank into entry and replacement. "es e" gives es → "e", a bare
// "es" adds the empty replacement to the same entry, "ab c d" keeps "c d" whole, and a null
// pointer adds nothing, hence two entries.
TEST(SetelemsTest, GivenStringsSplitAtTheFirstBlankAndAccumulate) {
  Setelems list;
  list.add("es e");
  list.add(std::string("es"));
  list.add("ab c d");
  list.add(static_cast<const char*>(nullptr));
  EXPECT_THAT(replacementsOf(list, "es"), ElementsAre("e", ""));
  EXPECT_THAT(replacementsOf(list, "ab"), ElementsAre("c d"));
  EXPECT_EQ(list.entries().size(), 2u);

  // A miss returns false and leaves the caller's list as it was, so callers cannot rely on it
  // being cleared.
  std::list<std::string> untouched{"kept"};
  EXPECT_FALSE(list.exist("e", untouched));
  EXPECT_THAT(untouched, ElementsAre("kept"));
}

TEST(SetelemsTest, AddmultiStopsAtNullAndIgnoresAnEmptyFirst) {
  Setelems list;
  // The null pointer ends the arguments, and each string is read as add() reads it, so "x" and "x
  // w" both go to entry x.
  list.addmulti("x", "y z", "x w", static_cast<const char*>(nullptr));
  EXPECT_THAT(replacementsOf(list, "x"), ElementsAre("", "w"));
  EXPECT_THAT(replacementsOf(list, "y"), ElementsAre("z"));

  Setelems none;
  // An empty first string makes the whole call add nothing, not even the later "y"; a lone null
  // adds nothing either.
  none.addmulti("", "y", static_cast<const char*>(nullptr));
  none.addmulti(static_cast<const char*>(nullptr));
  EXPECT_THAT(none.entries(), IsEmpty());
}

TEST(SetelemsTest, CopyKeepsTheEntriesAlreadyThere) {
  Setelems mine;
  mine.add("es e");
  Setelems other;
  other.add("es x");
  other.add("aux ail");
  other.add("aux al");
  // copy() adds only the entries mine lacks: es keeps its own "e" without other's "x", while aux
  // comes over with both replacements in order.
  mine.copy(other);
  EXPECT_THAT(replacementsOf(mine, "es"), ElementsAre("e"));
  EXPECT_THAT(replacementsOf(mine, "aux"), ElementsAre("ail", "al"));
}

TEST(SetelemsTest, LongestEntryIsCachedOnceFound) {
  Suffixes rules;
  // A zero from an empty list is not kept, since 3 follows once there are entries; the first
  // non-zero result is kept, so the five-byte entry added later does not count.
  EXPECT_EQ(rules.getlgmax(), 0u);
  rules.add("abc");
  rules.add("de");
  EXPECT_EQ(rules.getlgmax(), 3u);
  rules.add("fghij");
  EXPECT_EQ(rules.getlgmax(), 3u);  // computed on the first call and kept
}

TEST(NormalisationTablesTest, SizesAndSampleRowsMatchTheirSources) {
  struct Case {
    const char* name;
    const NormalisationTable& table;
    std::size_t size;
    std::size_t index;
    const char* utf8;  // the given string at index
  } cases[] = {
      {"common base first", vocab::kCommonStopWords, 28, 0, "&"},
      {"common base last", vocab::kCommonStopWords, 28, 27, "z."},
      {"English rules", vocab::kEnglishEndingRules, 15, 2, "ies y"},
      {"English rules trade mark", vocab::kEnglishEndingRules, 15, 13, "™"},
      {"English stop words", vocab::kEnglishStopWords, 32, 31, "within"},
      {"French rules", vocab::kFrenchEndingRules, 22, 5, "aux al"},
      {"French rules last", vocab::kFrenchEndingRules, 22, 21, "(s)"},
      {"French prefixes", vocab::kFrenchPrefixes, 9, 8, "ç'"},
      {"French stop words", vocab::kFrenchStopWords, 36, 13, "à"},
      {"German rules first", vocab::kGermanEndingRules, 440, 0, "oesser oss"},
      {"German rules oebste", vocab::kGermanEndingRules, 440, 214, "oebste oeb"},
      {"German rules innen", vocab::kGermanEndingRules, 440, 346, "innen in"},
      {"German rules last", vocab::kGermanEndingRules, 440, 439, "©"},
      {"German stop words", vocab::kGermanStopWords, 66, 8, "über"},
      {"German stop words an again", vocab::kGermanStopWords, 66, 16, "an"},
      {"Portuguese rules", vocab::kPortugueseEndingRules, 14, 0, "çoes çao"},
      {"Portuguese stop words", vocab::kPortugueseStopWords, 12, 11, "ded"},
      {"Spanish rules", vocab::kSpanishEndingRules, 20, 10, "eses es"},
      {"Spanish stop words", vocab::kSpanishStopWords, 44, 43, "vuestros"},
      {"Dutch rules", vocab::kDutchEndingRules, 66, 30, "lieden man"},
      {"Dutch rules last", vocab::kDutchEndingRules, 66, 65, "©"},
      {"Dutch stop words", vocab::kDutchStopWords, 11, 10, "zijn"},
      {"Italian rules", vocab::kItalianEndingRules, 9, 8, "à"},
      {"Italian stop words", vocab::kItalianStopWords, 20, 6, "del'"},
  };
  // The ASSERT ends this test before an index past a table's end is read. The expected text is
  // converted from UTF-8 because the tables hold code page bytes.
  for (const Case& c : cases) {
    EXPECT_EQ(c.table.size, c.size) << c.name;
    ASSERT_LT(c.index, c.table.size) << c.name;
    EXPECT_EQ(c.table.strings[c.index], ToCodePage(c.utf8)) << c.name;
  }
}

// The three arrays are indexed by language number and filled by buildNormalisationLists after the
// encoding is pinned.
class NormalisationVocabularyTest : public pemb_test::ZefoFixture {
 protected:
  void SetUp() override {
    zefo_.setDefaultEncoding("windows-1252");
    PEMB::buildNormalisationLists(stopWords, rules, prefixes);
  }
  Emptywords stopWords[PEMB::kNormalisationLanguages];
  Suffixes rules[PEMB::kNormalisationLanguages];
  Prefixes prefixes[PEMB::kNormalisationLanguages];
};

TEST_F(NormalisationVocabularyTest, EntriesWithSeveralReplacementsKeepTheirOrder) {
  struct Case {
    const char* name;
    int language;
    const char* entry;
    std::list<std::string> replacements;
  } cases[] = {
      {"English es", 2, "es", {"e", ""}},
      {"English ies", 2, "ies", {"y"}},
      {"English s", 2, "s", {""}},
      {"French aux", 1, "aux", {"ail", "al"}},
      {"Italian i", 10, "i", {"o", "a", "e"}},
      {"Dutch enen", 6, "enen", {"een", "en"}},
      {"Dutch en", 6, "en", {"e", ""}},
      {"Dutch eren", 6, "eren", {"eer", ""}},
      {"Dutch jes", 6, "jes", {"je", ""}},
      {"German aene", 4, "aene", {"aen", "an"}},
      {"German dlere", 4, "dlere", {"del", "del"}},
      {"German klere", 4, "klere", {"kel", "kel"}},
      {"German en", 4, "en", {"us", "a", ""}},
      {"German es", 4, "es", {"s", ""}},
      {"German er", 4, "er", {"", ""}},
      {"German est", 4, "est", {"", ""}},
      {"German se", 4, "se", {"", ""}},
      {"German oebste kept as given", 4, "oebste", {"oeb"}},
      {"English and French es", 3, "es", {"e", ""}},
      {"English and French aux", 3, "aux", {"ail", "al"}},
  };
  // Language numbers: 1 French, 2 English, 3 English and French together, 4 German, 6 Dutch, 10
  // Italian. Rows given twice stay as repeated replacements rather than merging, as dlere and er
  // show.
  for (const Case& c : cases) {
    std::list<std::string> found;
    EXPECT_TRUE(rules[c.language].exist(c.entry, found)) << c.name;
    EXPECT_EQ(found, c.replacements) << c.name;
  }
}

TEST_F(NormalisationVocabularyTest, LanguagesGetTheirListsAndNothingElse) {
  struct Case {
    const char* name;
    int language;
    std::size_t stopWords;  // distinct entries, common base included
    std::size_t rules;
    std::uint64_t longestRule;
    std::size_t prefixes;
  } cases[] = {
      {"all", 0, 0, 0, 0, 0},
      {"French", 1, 28 + 36, 21, 4, 9},
      {"English", 2, 28 + 32, 14, 4, 0},
      {"English and French", 3, 28 + 32 + 36 - 1, 25, 4, 9},
      {"German (an given twice)", 4, 28 + 65, 431, 10, 0},
      {"Spanish", 5, 28 + 44, 20, 4, 9},
      {"Dutch", 6, 28 + 11, 62, 6, 0},
      {"7", 7, 0, 0, 0, 0},
      {"Portuguese", 8, 28 + 12, 14, 4, 0},
      {"9", 9, 0, 0, 0, 0},
      {"Italian", 10, 28 + 20, 7, 3, 9},
      {"translated", 11, 0, 0, 0, 0},
      {"Japanese", 12, 0, 0, 0, 0},
  };
  // entries() counts distinct entries, so rows with the same entry merge. English has 15 rows but
  // 14 entries, because es is given twice, and German's 66 stop words give 65 because an appears
  // twice. Languages 0, 7, 9, 11 and 12 get empty lists.
  for (const Case& c : cases) {
    EXPECT_EQ(stopWords[c.language].entries().size(), c.stopWords) << c.name;
    EXPECT_EQ(rules[c.language].entries().size(), c.rules) << c.name;
    EXPECT_EQ(rules[c.language].getlgmax(), c.longestRule) << c.name;
    EXPECT_EQ(prefixes[c.language].entries().size(), c.prefixes) << c.name;
  }
  // Spanish, Italian and the English and French pair get the same prefix entries as French; its
  // longest prefix is two bytes.
  EXPECT_EQ(prefixes[5].entries(), prefixes[1].entries());
  EXPECT_EQ(prefixes[10].entries(), prefixes[1].entries());
  EXPECT_EQ(prefixes[3].entries(), prefixes[1].entries());
  EXPECT_EQ(prefixes[1].getlgmax(), 2u);
}

// topoor has turned ae, oe and ue into single vowels before endings are
// looked up, so German endings spelled with them can never match.
TEST_F(NormalisationVocabularyTest, GermanEndingsWithSpelledUmlautsAreUnreachable) {
  int unreachable = 0;
  for (const auto& entry : rules[PEMB::LANG_GERMAN].entries()) {
    std::string poor = entry.first;
    PEMB::WordNormalizer::topoor(PEMB::LANG_GERMAN, poor);
    const bool spelled = entry.first.find("ae") != std::string::npos ||
                         entry.first.find("oe") != std::string::npos ||
                         entry.first.find("ue") != std::string::npos;
    // topoor must change an entry exactly when it holds a spelled umlaut, so the count covers the
    // rules it makes unmatchable and no others.
    EXPECT_EQ(poor != entry.first, spelled) << entry.first;
    unreachable += spelled;
  }
  // At least one such rule exists, oebste among them.
  EXPECT_GT(unreachable, 0);
}

}  // namespace

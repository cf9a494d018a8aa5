/*
 * Tests TermMatcher, the trie that finds dictionary entries, or else fallback tokens, at a
 * position in a text, together with its block pools and pair containers. The Dictionary helper
 * builds a matcher and a delimiter for one language and applies settings. Its lookUp runs findElem
 * at the start of a text and checks that the position rests at the match end, and walk lists
 * entries through the match iterators. Table-driven cases pin down the tolerances, kinds,
 * iteration orders, erasing and which definition is kept. Randomised tests compare leaf-based
 * layouts at several depths, the whole-form index, the plain-word lookup and the first-characters
 * filter against the plain walk of a node trie.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/BlockPool.h"
#include "Extractor/src/dvmExtractComponent/ResourceTermManagers.h"
#include "Extractor/src/dvmExtractComponent/TermMatcher.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "Extractor/src/dvmExtractComponent/tests/test_term.h"

namespace {

using PEMB::MATCH_TYPE;
using PEMB::MatchResult;
using PEMB::MatchTypeSet;
using PEMB::TermMatcher;
using pemb_test::TestTerm;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The kinds are small integers that also serve as bit positions in a MatchTypeSet. The token walk
// shows indexed entries as kind 6, forced as 7 and excluded as 5, so a mask of 64 selects indexed
// entries only, 128 forced entries only, and 1023 all ten kinds 0 to 9.
constexpr MATCH_TYPE kIndexed = PEMB::MATCH_INDEXED_TERM;
constexpr MATCH_TYPE kForced = PEMB::MATCH_FORCED_TERM;
constexpr MATCH_TYPE kExcluded = PEMB::MATCH_EXCLUDED_TERM;

// Settings applied after init(language).
enum : unsigned {
  // These bits are combined in Dictionary's settings argument; each turns one matcher option on.
  kHyphenSensitive = 1,
  kConceptQuote = 2,  // concept-ending quote tolerant
  kWordQuote = 4,     // word-ending quote tolerant
  // This bit works the other way from the rest: setting it turns the trade-mark tolerance off,
  // since the tolerance is on when the bit is clear.
  kNoTradeMark = 8,
  kCaseSensitive = 16,
};

struct Entry {
  const char* form;
  MATCH_TYPE type;
};

// A matcher with its entries and a delimiter of the same language.
class Dictionary {
 public:
  // Language 12 forces hyphen and case sensitivity on and trade-mark tolerance off, whatever the
  // settings say. These are the defaults that the Settings test checks for LANG_JAPANESE. The
  // delimiter is initialised before any lookup uses it.
  Dictionary(const std::vector<Entry>& entries, int language = 2, unsigned settings = 0)
      : matcher(static_cast<PEMB::eLang>(language)),
        language_(language),
        props_(language),
        abbreviations_(&props_),
        delimiter(language, "", &abbreviations_, nullptr) {
    delimiter.init();
    matcher.setHyphenSensitive((settings & kHyphenSensitive) != 0 || language == 12);
    matcher.setConceptEndingQuoteTolerant((settings & kConceptQuote) != 0);
    matcher.setWordEndingQuoteTolerant((settings & kWordQuote) != 0);
    matcher.setTradeMarkTolerant((settings & kNoTradeMark) == 0 && language != 12);
    matcher.setCaseSensitive((settings & kCaseSensitive) != 0 || language == 12);
    for (const Entry& entry : entries) add(entry.form, entry.type);
  }

  // terms_ is a deque, so earlier TestTerms keep their addresses while more are added; the matcher
  // hands these addresses back as its entries. addElem returns the term already stored for a
  // duplicate form, so the check fails for a second definition.
  TestTerm& add(const char* form, MATCH_TYPE type) {
    terms_.emplace_back(form, type);
    PEMB::MatchedElem* registered = matcher.addElem(terms_.back());
    EXPECT_EQ(registered, &terms_.back()) << "first definition of " << form;
    return terms_.back();
  }

  // The lookup at the start of `text`; "-" for an invalid result.
  std::string lookUp(const std::string& text, unsigned long mask, MatchResult& result) const {
    TermMatcher::iterator position = text.begin();
    matcher.findElem(position, text.end(), result, MatchTypeSet(mask), delimiter);
    if (!result.isValidMatch()) return "-";
    // The Japanese mode leaves the position alone.
    const long moved = language_ == 12 ? 0 : static_cast<long>(result.getSurface().size());
    EXPECT_EQ(position - text.begin(), moved) << "the position rests at the match end";
    return result.getSurface();
  }

  // The forms of an iteration.
  std::vector<std::string> walk(bool reverse, unsigned long mask = 1023) const {
    MatchTypeSet set(mask);
    std::unique_ptr<PEMB::IMatchIterator> it(reverse ? matcher.getMatchedElemsReverse(set)
                                                     : matcher.getMatchedElems(set));
    std::vector<std::string> forms;
    while (it->hasMore()) forms.push_back(it->next()->getForm());
    return forms;
  }

  TermMatcher matcher;

 private:
  int language_;
  // props_ and abbreviations_ are declared before delimiter because members are built in
  // declaration order. The delimiter is given the address of abbreviations_, which in turn is
  // given the address of props_.
  xt::CSpecialCharManagerProps props_;
  xt::CAbbreviationManager abbreviations_;

 public:
  PEMB::TokenDelimiter delimiter;

 private:
  std::deque<TestTerm> terms_;
};

TEST(TermMatcherTest, Lookups) {
  // A row names its entries, language, settings, text and mask, then the expected surface, kind
  // and entry form; the last two are not read when the surface is "-".
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    int language;
    unsigned settings;
    std::string text;
    // The mask is a bit set over kinds. 1021 leaves out the blanks' kind 1, 1019 leaves out the
    // unknown-word kind 2, and 4 keeps only unknown words. The token kinds the rows use are 0 for
    // punctuation, 1 for blanks, 2 for unknown words and 4 for sentence ends.
    unsigned long mask;
    const char* surface;  // "-" for no match
    int type;
    const char* entry;  // null for a token of the fallback
  };
  // The first rows trace the longest match. In "new york city hall" the walk reaches the end of
  // "new york city". In "new york cab" it fails inside "city" and falls back to the last complete
  // entry, "new york". "cat" is not taken from "catalog" because a letter follows. Mask 64 has no
  // token kind, so the result is "-". The blank rows show that a lone blank gives the blanks'
  // token unless a key reads on from it. With the blanks' or word kind left out, " a" gives
  // nothing.
  const Case cases[] = {
      {"longest match",
       {{"new york", kIndexed}, {"new york city", kIndexed}},
       2,
       0,
       "new york city hall",
       1023,
       "new york city",
       kIndexed,
       "new york city"},
      {"longer entry breaks off",
       {{"new york", kIndexed}, {"new york city", kIndexed}},
       2,
       0,
       "new york cab",
       1023,
       "new york",
       kIndexed,
       "new york"},
      {"short key in a node",
       {{"cat", kIndexed}, {"cats", kIndexed}},
       2,
       0,
       "cat food",
       64,
       "cat",
       kIndexed,
       "cat"},
      {"no good ending inside a word", {{"cat", kIndexed}}, 2, 0, "catalog", 64, "-", 0, nullptr},
      {"case folded", {{"apple", kIndexed}}, 2, 0, "Apple pie", 64, "Apple", kIndexed, "apple"},
      {"case sensitive",
       {{"apple", kIndexed}},
       2,
       kCaseSensitive,
       "Apple pie",
       64,
       "-",
       0,
       nullptr},
      {"capital past the node levels, any case",
       {{"Acme Corp", kIndexed}},
       2,
       0,
       "ACME corp said",
       64,
       "ACME corp",
       kIndexed,
       "Acme Corp"},
      {"capital past the node levels, case sensitive",
       {{"Acme Corp", kIndexed}},
       2,
       kCaseSensitive,
       "Acme corp said",
       64,
       "-",
       0,
       nullptr},
      {"capital past the node levels, case sensitive, as stored",
       {{"Acme Corp", kIndexed}},
       2,
       kCaseSensitive,
       "Acme Corp said",
       64,
       "Acme Corp",
       kIndexed,
       "Acme Corp"},
      {"hyphen read as blank",
       {{"e-mail", kIndexed}},
       2,
       0,
       "e mail now",
       64,
       "e mail",
       kIndexed,
       "e-mail"},
      {"blank read as hyphen",
       {{"e mail", kIndexed}},
       2,
       0,
       "e-mail now",
       64,
       "e-mail",
       kIndexed,
       "e mail"},
      {"hyphen sensitive",
       {{"e-mail", kIndexed}},
       2,
       kHyphenSensitive,
       "e mail now",
       64,
       "-",
       0,
       nullptr},
      {"hyphen in a leaf",
       {{"state-of-the-art", kIndexed}},
       2,
       0,
       "state of the art",
       64,
       "state of the art",
       kIndexed,
       "state-of-the-art"},
      {"leading blank is not a hyphen", {{"-ab", kIndexed}}, 2, 0, " ab", 64, "-", 0, nullptr},
      {"concept-ending quote",
       {{"apple", kIndexed}},
       2,
       kConceptQuote,
       "apple's pie",
       64,
       "apple's",
       kIndexed,
       "apple"},
      {"no concept-ending quote", {{"apple", kIndexed}}, 2, 0, "apple's pie", 64, "-", 0, nullptr},
      {"plural quote",
       {{"apples", kIndexed}},
       2,
       kConceptQuote,
       "apples' pie",
       64,
       "apples'",
       kIndexed,
       "apples"},
      {"word-ending quote in the entry",
       {{"john's car", kIndexed}},
       2,
       kWordQuote,
       "john car",
       64,
       "john car",
       kIndexed,
       "john's car"},
      {"word-ending quote in the text",
       {{"john car", kIndexed}},
       2,
       kWordQuote,
       "john's car",
       64,
       "john's car",
       kIndexed,
       "john car"},
      {"short wildcard key",
       {{"mic*", kIndexed}},
       2,
       0,
       "microscope kit",
       64,
       "microscope",
       kIndexed,
       "mic*"},
      {"wildcard in a leaf",
       {{"micro*", kIndexed}},
       2,
       0,
       "microscope kit",
       64,
       "microscope",
       kIndexed,
       "micro*"},
      {"leading star is literal", {{"*abc", kIndexed}}, 2, 0, "xabc", 64, "-", 0, nullptr},
      {"leading star matches a star",
       {{"*abc", kIndexed}},
       2,
       0,
       "*abc",
       64,
       "*abc",
       kIndexed,
       "*abc"},
      {"trade-mark sign",
       {{"c++", kIndexed}},
       2,
       0,
       "c++(tm) rocks",
       64,
       "c++(tm)",
       kIndexed,
       "c++"},
      {"copyright sign", {{"c++", kIndexed}}, 2, 0, "c++[c] rocks", 64, "c++[c]", kIndexed, "c++"},
      {"trade-mark sign not tolerated",
       {{"c++", kIndexed}},
       2,
       kNoTradeMark,
       "c++(tm) rocks",
       64,
       "c++",
       kIndexed,
       "c++"},
      {"sign glued to a letter", {{"acme", kIndexed}}, 2, 0, "acme(tm) x", 64, "-", 0, nullptr},
      {"kind filter",
       {{"ab", kIndexed}, {"ab cd", kForced}},
       2,
       0,
       "ab cd",
       128,
       "ab cd",
       kForced,
       "ab cd"},
      {"kind filter, shorter only",
       {{"ab", kIndexed}, {"ab cd", kForced}},
       2,
       0,
       "ab x",
       128,
       "-",
       0,
       nullptr},
      {"word token", {}, 2, 0, "zyx, ab", 1023, "zyx", PEMB::MATCH_UNKNOWN_WORD, nullptr},
      {"punctuation token", {}, 2, 0, ", ab", 1023, ",", PEMB::MATCH_PUNCTUATION, nullptr},
      {"sentence-end run", {}, 2, 0, "... ab", 1023, "...", PEMB::MATCH_SENTENCE_END, nullptr},
      {"blank run", {}, 2, 0, "  a", 1023, "  ", PEMB::MATCH_BLANKS, nullptr},
      // One blank: the blanks' token unless a key or a tolerance rule reads
      // on from it.
      {"one blank before a word",
       {{" - ", PEMB::MATCH_SENTENCE_END}},
       2,
       0,
       " word",
       1023,
       " ",
       PEMB::MATCH_BLANKS,
       nullptr},
      {"one blank at the end",
       {{" - ", kIndexed}},
       2,
       0,
       " ",
       1023,
       " ",
       PEMB::MATCH_BLANKS,
       nullptr},
      {"one blank, blanks' kind left out", {{" - ", kIndexed}}, 2, 0, " a", 1021, "-", 0, nullptr},
      {"one blank, word kind left out", {{" - ", kIndexed}}, 2, 0, " a", 1019, "-", 0, nullptr},
      {"key going on after a blank", {{" x", kIndexed}}, 2, 0, " X y", 1023, " X", kIndexed, " x"},
      {"blank entry of the blanks' kind",
       {{" ", PEMB::MATCH_BLANKS}},
       2,
       0,
       " a",
       1023,
       " ",
       PEMB::MATCH_BLANKS,
       " "},
      {"blank entry after a key going on after a blank",
       {{" x", kIndexed}, {" ", PEMB::MATCH_BLANKS}},
       2,
       0,
       " a",
       1023,
       " ",
       PEMB::MATCH_BLANKS,
       " "},
      {"blank wildcard entry",
       {{" *", PEMB::MATCH_BLANKS}},
       2,
       0,
       " ab",
       1023,
       " ",
       PEMB::MATCH_BLANKS,
       " *"},
      {"hyphen after a blank read as a blank",
       {{"  x", kIndexed}},
       2,
       0,
       " -x",
       1023,
       " -x",
       kIndexed,
       "  x"},
      {"quote after a blank read as a blank",
       {{"  x", kIndexed}},
       2,
       kWordQuote | kHyphenSensitive,
       " 'x",
       1023,
       " 'x",
       kIndexed,
       "  x"},
      {"non-breaking blank", {}, 2, 0, "\xA0x", 1023, "\xA0", PEMB::MATCH_BLANKS, nullptr},
      {"word with trade-mark sign",
       {},
       2,
       0,
       "c++(tm) x",
       1023,
       "c++(tm)",
       PEMB::MATCH_UNKNOWN_WORD,
       nullptr},
      {"word with apostrophe-s",
       {},
       2,
       0,
       "John's car",
       1023,
       "John's",
       PEMB::MATCH_UNKNOWN_WORD,
       nullptr},
      {"word with elision", {}, 1, 0, "l'homme", 1023, "l'", PEMB::MATCH_UNKNOWN_WORD, nullptr},
      {"entry before the word token", {{"zy", kIndexed}}, 2, 0, "zy x", 1023, "zy", kIndexed, "zy"},
      {"empty form matches nothing",
       {{"", kIndexed}},
       2,
       0,
       "zyx",
       1023,
       "zyx",
       PEMB::MATCH_UNKNOWN_WORD,
       nullptr},
      {"empty form takes a trade-mark sign",
       {{"", kIndexed}, {"x", kIndexed}},
       2,
       0,
       "(tm) x",
       1023,
       "(tm)",
       kIndexed,
       ""},
      {"quote first, read as a blank",
       {{" x", kIndexed}},
       2,
       kWordQuote,
       "' x y",
       1023,
       "' x",
       kIndexed,
       " x"},
      {"zero byte after a short key",
       {{"", kIndexed}, {"ab", kIndexed}},
       2,
       0,
       std::string("ab\0\0", 4),
       64,
       "ab",
       kIndexed,
       "ab"},
      {"no token without kind 2", {}, 2, 0, "zyx, ab", 1019, "-", 0, nullptr},
      {"punctuation outside the set", {}, 2, 0, ", ab", 4, "-", 0, nullptr},
      {"empty text", {}, 2, 0, "", 1023, "-", 0, nullptr},
      {"Japanese whole text",
       {{"tokyo", kIndexed}},
       12,
       0,
       "tokyo",
       1023,
       "tokyo",
       kIndexed,
       "tokyo"},
      {"Japanese longer text", {{"tokyo", kIndexed}}, 12, 0, "tokyo x", 1023, "-", 0, nullptr},
      {"Japanese zero byte",
       {{"tokyo", kIndexed}},
       12,
       0,
       std::string("tokyo\0x", 7),
       1023,
       "-",
       0,
       nullptr},
  };
  // Each row gets its own matcher. The entry is compared by its form; a fallback token must carry
  // no entry, and a row that expects an entry fails when the result has none.
  for (const Case& c : cases) {
    Dictionary dictionary(c.entries, c.language, c.settings);
    MatchResult result;
    EXPECT_EQ(dictionary.lookUp(c.text, c.mask, result), c.surface) << c.name;
    if (!result.isValidMatch()) continue;
    EXPECT_EQ(result.getMatchType(), c.type) << c.name;
    if (c.entry == nullptr) {
      EXPECT_EQ(result.getElem(), nullptr) << c.name;
    } else if (result.getElem() != nullptr) {
      EXPECT_STREQ(result.getElem()->getForm(), c.entry) << c.name;
    } else {
      ADD_FAILURE() << c.name << ": no entry";
    }
  }
}

// The extraction parser's walk: each lookup starts where the previous one
// ended.
TEST(TermMatcherTest, WalkOverAText) {
  // Each findElem call moves position to the end of what it matched, so the loop cuts the whole
  // text into tokens. An invalid result would leave the position where it was and the loop would
  // never end, hence ASSERT_TRUE. For example, "New York" is matched case-folded as kind 6, and
  // "..." is one sentence-end token of kind 4.
  Dictionary dictionary({{"new york", kIndexed}, {"city", kForced}, {"hall", kExcluded}});
  const std::string text = "I love New York city...  Really, hall!";
  std::vector<std::string> tokens;
  TermMatcher::iterator position = text.begin();
  while (position != text.end()) {
    MatchResult result;
    dictionary.matcher.findElem(position, text.end(), result, MatchTypeSet(1023),
                                dictionary.delimiter);
    ASSERT_TRUE(result.isValidMatch());
    tokens.push_back(result.getSurface() + "/" + std::to_string(result.getMatchType()));
  }
  EXPECT_THAT(tokens, ElementsAre("I/2", " /1", "love/2", " /1", "New York/6", " /1", "city/7",
                                  ".../4", "  /1", "Really/2", ",/0", " /1", "hall/5", "!/4"));
}

// The indexing walk keeps one result that copies no surface and reads the
// matched text as a view: at every step the view must be the surface a
// copying result gives, even where a result of the previous step is kept,
// and a failed lookup must not leave the kind of an earlier one.
TEST(TermMatcherTest, MatchedTextIsTheSurfaceWithoutTheCopy) {
  Dictionary dictionary({{"new york", kIndexed}, {"city", kForced}, {"hall", kExcluded}});
  const char* const texts[] = {
      "I love New York city...  Really, hall!",
      "new yorker's hall's  city--hall (R) end",
      "  \t\n..,, new york",
      "New York",
      "x",
  };
  // Every kind, and the entries' kinds only (no token between them).
  const unsigned long masks[] = {1023, (1ul << kIndexed) | (1ul << kForced) | (1ul << kExcluded)};
  for (const unsigned long mask : masks) {
    for (const char* raw : texts) {
      const std::string text = raw;
      const std::string what = std::string(raw) + " mask " + std::to_string(mask);
      // The same kept result is reused for the whole walk, while filled is fresh each step. This
      // exposes any kind or entry left over from an earlier lookup.
      MatchResult kept(false);
      TermMatcher::iterator position = text.begin();
      TermMatcher::iterator copied = text.begin();
      while (position != text.end()) {
        MatchResult filled;
        // copied and position are moved by separate lookups over the same text, so both results
        // are compared at the same position each step.
        dictionary.matcher.findElem(copied, text.end(), filled, MatchTypeSet(mask),
                                    dictionary.delimiter);
        dictionary.matcher.findElem(position, text.end(), kept, MatchTypeSet(mask),
                                    dictionary.delimiter);
        ASSERT_EQ(position, copied) << what;
        ASSERT_EQ(kept.isValidMatch(), filled.isValidMatch()) << what;
        EXPECT_EQ(kept.getMatchType(), filled.getMatchType()) << what;
        EXPECT_EQ(kept.getElem(), filled.getElem()) << what;
        // The non-copying result's surface stays empty; its text is read through matchedText
        // instead.
        EXPECT_TRUE(kept.getSurface().empty()) << what;
        if (!kept.isValidMatch()) {
          // As the walk does: a lookup that takes nothing steps one byte.
          ++position;
          ++copied;
          continue;
        }
        EXPECT_EQ(kept.matchedText(), filled.getSurface()) << what;
      }
    }
  }
}

TEST(TermMatcherTest, ZeroTerminatedTextIsCopied) {
  Dictionary dictionary({{"new york", kIndexed}});
  MatchResult result;
  {
    std::string text = "new york";
    // This overload takes a C string and copies the surface, so overwriting the text afterwards
    // leaves the surface intact.
    dictionary.matcher.findElem(text.c_str(), result, MatchTypeSet(64), dictionary.delimiter);
    text.assign(8, 'x');
  }
  EXPECT_TRUE(result.isFullMatch());
  EXPECT_EQ(result.getSurface(), "new york");
  // The last argument asks for case sensitivity, so "New York City" no longer matches the
  // lower-case entry, even though the matcher itself folds case.
  dictionary.matcher.findElem("New York City", result, MatchTypeSet(64), dictionary.delimiter,
                              true);
  EXPECT_FALSE(result.isValidMatch()) << "case sensitive on request";
}

TEST(TermMatcherTest, KindAboveNineThrows) {
  // Kinds run from 0 to 9 here; an entry of kind 12 makes both a lookup and an iteration throw
  // std::out_of_range.
  Dictionary dictionary({{"odd", static_cast<MATCH_TYPE>(12)}});
  MatchResult result;
  EXPECT_THROW(dictionary.lookUp("odd", 1023, result), std::out_of_range);
  EXPECT_THROW(dictionary.walk(false), std::out_of_range);
}

TEST(TermMatcherTest, Settings) {
  TermMatcher byDefault;
  EXPECT_EQ(byDefault.getLanguage(), PEMB::LANG_ENGLISH);
  EXPECT_FALSE(byDefault.isHyphenSensitive());
  EXPECT_FALSE(byDefault.isCaseSensitive());
  EXPECT_TRUE(byDefault.isTradeMarkTolerant());
  EXPECT_FALSE(byDefault.isExtractionStep());
  EXPECT_FALSE(byDefault.isConceptEndingQuoteTolerant());
  EXPECT_FALSE(byDefault.isWordEndingQuoteTolerant());

  TermMatcher japanese(PEMB::LANG_JAPANESE);
  EXPECT_TRUE(japanese.isHyphenSensitive());
  EXPECT_TRUE(japanese.isCaseSensitive());
  EXPECT_FALSE(japanese.isTradeMarkTolerant());

  TermMatcher french(PEMB::LANG_FRENCH);
  EXPECT_FALSE(french.isHyphenSensitive());
  EXPECT_FALSE(french.isCaseSensitive());
  EXPECT_TRUE(french.isTradeMarkTolerant());
  // Changing the language recomputes the derived settings: German turns case sensitivity on, which
  // French left off.
  french.setLanguage(PEMB::LANG_GERMAN);
  EXPECT_EQ(french.getLanguage(), PEMB::LANG_GERMAN);
  EXPECT_TRUE(french.isCaseSensitive());
}

TEST(TermMatcherTest, FirstDefinitionWins) {
  // For each language, adding a form a second time returns the first entry. Lookups and walks then
  // keep only that first definition, whatever its kind.
  for (int language : {2, 12}) {
    Dictionary dictionary({}, language);
    TestTerm& first = dictionary.add("apple", kIndexed);
    TestTerm second("apple", kForced);
    EXPECT_EQ(dictionary.matcher.addElem(second), &first) << language;
    MatchResult result;
    EXPECT_EQ(dictionary.lookUp("apple", 1023, result), "apple");
    EXPECT_EQ(result.getElem(), &first) << language;
    EXPECT_THAT(dictionary.walk(false), ElementsAre("apple")) << language;
  }
  // Without case sensitivity keys are lowered, so "apple" after "Apple", and "apples" after
  // "Apples" in a leaf, are duplicates of the capitalised forms.
  Dictionary folded({});
  TestTerm& capital = folded.add("Apple", kIndexed);
  TestTerm lower("apple", kIndexed);
  EXPECT_EQ(folded.matcher.addElem(lower), &capital) << "the key is lowered";
  Dictionary leaf({});
  TestTerm& longCapital = leaf.add("Apples", kIndexed);
  TestTerm longLower("apples", kIndexed);
  EXPECT_EQ(leaf.matcher.addElem(longLower), &longCapital) << "leaves compare lowered forms";
}

TEST(TermMatcherTest, QuoteFlagUnderWordEndingQuoteTolerance) {
  struct Case {
    const char* form;
    bool flag;
  };
  // Forms past the short-string size live on the heap, where a check that
  // reads beyond the "'s" at the end is seen by the sanitizer.
  const Case cases[] = {{"john's car", true},
                        {"dogs' toys", true},
                        {"don't", false},
                        {"apple", false},
                        {"-x's", false},
                        {"it's", true},
                        {"the consolidated company's", true},
                        {"the consolidated company's car", true},
                        {"the consolidated company'sx", false}};
  // With the tolerance on, the flag follows the form: it is set where a word ends in "'s" or "s'",
  // as in "john's car", "dogs' toys" and "it's". It is clear for "don't", "apple" and
  // "company'sx", where the "'s" is followed by a letter, and clear for "-x's".
  Dictionary dictionary({}, 2, kWordQuote);
  for (const Case& c : cases) {
    EXPECT_EQ(dictionary.add(c.form, kIndexed).hasAposS(), c.flag) << c.form;
  }
  Dictionary plain({});
  EXPECT_TRUE(plain.add("apple", kIndexed).hasAposS()) << "left alone without the tolerance";
}

TEST(TermMatcherTest, EmptyFormIsTheRootEndMarker) {
  // The empty form is stored as the root's end marker: hasDirectTerm reports it, and the forward
  // walk lists it before "a".
  Dictionary dictionary({{"", kIndexed}, {"a", kIndexed}});
  EXPECT_TRUE(dictionary.matcher.hasDirectTerm());
  EXPECT_THAT(dictionary.walk(false), ElementsAre("", "a"));
}

TEST(TermMatcherTest, IterationOrders) {
  Dictionary dictionary({{"cats", kIndexed},
                         {"catalogue", kExcluded},
                         {"car", kIndexed},
                         {"cat", kIndexed},
                         {"catalog", kIndexed},
                         {"Dog", kExcluded}});
  // Forward order compares lowered forms and puts a form before those it is a prefix of, so "cat"
  // precedes "catalog" and "Dog" comes last. The reverse walk gives exactly the opposite order,
  // and a mask keeps the order while dropping kinds.
  EXPECT_THAT(dictionary.walk(false),
              ElementsAre("car", "cat", "catalog", "catalogue", "cats", "Dog"));
  EXPECT_THAT(dictionary.walk(true),
              ElementsAre("Dog", "cats", "catalogue", "catalog", "cat", "car"));
  EXPECT_THAT(dictionary.walk(false, 64), ElementsAre("car", "cat", "catalog", "cats"));
  EXPECT_THAT(dictionary.walk(true, 32), ElementsAre("Dog", "catalogue"));

  Dictionary japanese({{"b", kIndexed}, {"a", kExcluded}, {"c", kIndexed}}, 12);
  // In the Japanese mode the forward walk runs from the highest form down and the reverse walk
  // from the lowest up, the opposite of the other languages.
  EXPECT_THAT(japanese.walk(false), ElementsAre("c", "b", "a"));
  EXPECT_THAT(japanese.walk(true), ElementsAre("a", "b", "c"));
  EXPECT_THAT(japanese.walk(false, 64), ElementsAre("c", "b"));

  for (int language : {2, 12}) {
    Dictionary empty({}, language);
    EXPECT_THAT(empty.walk(false), IsEmpty());
    EXPECT_THAT(empty.walk(true), IsEmpty());
    // An iterator of the dictionary filled above, asked for next() before hasMore() has ever been
    // called, must give null.
    std::unique_ptr<PEMB::IMatchIterator> it(dictionary.matcher.getMatchedElems());
    EXPECT_EQ(it->next(), nullptr) << "next before hasMore";
  }
}

TEST(TermMatcherTest, EraseEmptiesAndRefills) {
  for (int language : {2, 12}) {
    Dictionary dictionary({{"apple", kIndexed}, {"pie", kIndexed}}, language);
    // erase empties the trie and frees every node block; adding a form afterwards works as it
    // would in a new matcher.
    dictionary.matcher.erase();
    MatchResult result;
    EXPECT_EQ(dictionary.lookUp("apple", 64, result), "-") << language;
    EXPECT_THAT(dictionary.walk(false), IsEmpty());
    EXPECT_EQ(dictionary.matcher.getFactory().nodeBlockCount(), 0u);
    dictionary.add("pie", kIndexed);
    EXPECT_EQ(dictionary.lookUp("pie", 64, result), "pie") << language;
  }
  // Blank tokens read the root's child under a blank: gone with the erase,
  // back with the next key after a blank.
  Dictionary blanks({{" x", kIndexed}});
  blanks.matcher.erase();
  MatchResult result;
  // After the erase, " x" gives only the single blank's token.
  EXPECT_EQ(blanks.lookUp(" x", 1023, result), " ");
  // "ab" does not start with a blank, so the root still has no child under a blank and the lookup
  // is unchanged.
  blanks.add("ab", kIndexed);
  EXPECT_EQ(blanks.lookUp(" x", 1023, result), " ");
  blanks.add(" y", kIndexed);
  EXPECT_EQ(blanks.lookUp(" y", 1023, result), " y");
  EXPECT_EQ(blanks.lookUp(" x", 1023, result), " ");
  Dictionary dictionary({{"apple", kIndexed}});
  EXPECT_EQ(dictionary.matcher.getFactory().leafBlockCount(), 1u);
  dictionary.matcher.erase();
  // After erasing and adding the same form again, the factory again counts one block of pairs and
  // one of leaves.
  dictionary.add("apple", kIndexed);
  EXPECT_EQ(dictionary.matcher.getFactory().pairBlockCount(), 1u);
  EXPECT_EQ(dictionary.matcher.getFactory().leafBlockCount(), 1u);
}

// Lookups of the texts made of `forms` answer the same in both matchers.
void ExpectSameAnswers(const Dictionary& leaves, const Dictionary& nodes,
                       const std::vector<std::string>& texts, const std::string& what) {
  for (const std::string& text : texts) {
    MatchResult fromLeaves;
    MatchResult fromNodes;
    const std::string expected = nodes.lookUp(text, 1023, fromNodes);
    EXPECT_EQ(leaves.lookUp(text, 1023, fromLeaves), expected)
        << what << ", text \"" << text << "\"";
    EXPECT_EQ(fromLeaves.getElem() != nullptr, fromNodes.getElem() != nullptr) << text;
    if (fromLeaves.getElem() != nullptr && fromNodes.getElem() != nullptr) {
      EXPECT_STREQ(fromLeaves.getElem()->getForm(), fromNodes.getElem()->getForm()) << text;
    }
  }
}

// Folds each byte with std::tolower; the test's forms are plain ASCII, so no code page is
// involved.
std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Uppered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Leaves holding many forms that share their first words (the leaves search
// their entries by halves) answer as a trie of nodes only, over the forms, their
// prefixes and longer texts, in the forms' case, lower and upper case, with
// forms (some with capitals in any word) added in a random order; then again
// once some forms have changed in place (keeping their first two characters
// and their rank), as a trie of nodes made over the new forms.
TEST(TermMatcherTest, LargeLeavesAnswerAsNodes) {
  // Words are one to three letters, some with capitals, joined by single blanks into phrases of
  // one to four words.
  static const char* const kWords[] = {"a", "b", "ab", "ba", "abc", "c", "Ab", "B", "aBc"};
  std::mt19937 random(5);
  std::uniform_int_distribution<int> word(0, static_cast<int>(std::size(kWords)) - 1);
  std::uniform_int_distribution<int> words(1, 4);
  auto phrase = [&] {
    std::string text = kWords[word(random)];
    for (int n = words(random); n > 1; --n) text += std::string(" ") + kWords[word(random)];
    return text;
  };
  // One form per lowered form: the matcher keeps the first of those.
  std::vector<std::string> forms;
  std::set<std::string> seen;
  // Forms are drawn until 600 have different lowered forms, since the matcher keeps only the first
  // of forms that lower to the same key.
  while (forms.size() < 600) {
    std::string form = phrase();
    if (seen.insert(Lowered(form)).second) forms.push_back(form);
  }
  for (unsigned settings : {0u, unsigned{kHyphenSensitive}, unsigned{kWordQuote}}) {
    Dictionary leaves({}, 2, settings);
    Dictionary nodes({}, 2, settings);
    // Depth 2 keeps the first two characters of each form in nodes and the rest in leaves, while
    // depth 0 gives the node-only reference.
    leaves.matcher.setDepth(2);
    nodes.matcher.setDepth(0);
    // stored points into the leaves dictionary's deque, so the terms can later be given new forms
    // in place.
    std::vector<TestTerm*> stored;
    for (const std::string& form : forms) {
      stored.push_back(&leaves.add(form.c_str(), kIndexed));
      nodes.add(form.c_str(), kIndexed);
    }
    // For each form the texts are: the form itself; a longer text in the form's case, lowered and
    // uppered; the form's first half; the form after a sentence end; and the longer text with
    // every blank turned into a hyphen.
    auto textsOf = [&](const std::vector<std::string>& from) {
      std::vector<std::string> texts;
      for (const std::string& form : from) {
        texts.push_back(form);
        const std::string longer = form + " " + phrase();
        texts.push_back(longer);
        texts.push_back(Lowered(longer));
        texts.push_back(Uppered(longer));
        texts.push_back(form.substr(0, form.size() / 2));
        texts.push_back(phrase() + ". " + form);
        std::string hyphened = form + " " + phrase();
        for (char& c : hyphened) c = c == ' ' ? '-' : c;
        texts.push_back(hyphened);
      }
      return texts;
    };
    const std::string what = "settings " + std::to_string(settings);
    ExpectSameAnswers(leaves, nodes, textsOf(forms), what);

    // The leaves keep their entries in the order of the lowered forms.
    std::set<std::string> current;
    for (const std::string& form : forms) current.insert(Lowered(form));
    std::vector<std::string> changed = forms;
    size_t changes = 0;
    // A candidate is accepted only if it keeps the first two characters, so it stays in the same
    // leaf, and does not lower to another form's key. It must also not move past another form in
    // lowered order. For example, old "ab c" may become "ab c a" while "ab d" is the next key,
    // because nothing lies between them. setForm then changes the stored term and the matcher
    // together.
    for (size_t i = 0; i < changed.size(); ++i) {
      const std::string old = changed[i];
      // Forms of two characters or fewer end inside the two node levels and have no leaf entry to
      // change.
      if (old.size() <= 2) continue;  // not in a leaf
      const std::string candidates[] = {old + " " + kWords[word(random)],
                                        old.substr(0, old.size() - 1), old.substr(0, 2) + phrase()};
      for (const std::string& candidate : candidates) {
        const std::string oldKey = Lowered(old);
        const std::string key = Lowered(candidate);
        if (candidate.size() <= 2 || candidate.compare(0, 2, old, 0, 2) != 0 ||
            current.count(key) != 0) {
          continue;
        }
        // No other form between the old and the new one: the rank stays.
        const std::string& low = std::min(oldKey, key);
        const std::string& high = std::max(oldKey, key);
        auto between = current.upper_bound(low);
        // The old key itself may be the first key above low; it is about to be replaced, so it is
        // skipped.
        if (between != current.end() && *between == oldKey) ++between;
        if (between != current.end() && *between < high) continue;
        current.erase(oldKey);
        current.insert(key);
        changed[i] = candidate;
        stored[i]->setForm(leaves.matcher, candidate);
        ++changes;
        break;
      }
    }
    // More than 100 changes are required, so the in-place path is really exercised.
    EXPECT_GT(changes, 100u) << what;
    Dictionary remade({}, 2, settings);
    remade.matcher.setDepth(0);
    for (const std::string& form : changed) remade.add(form.c_str(), kIndexed);
    std::vector<std::string> texts = textsOf(changed);
    // The old forms are looked up too, and they must now answer as in the remade trie, which no
    // longer holds them.
    for (const std::string& form : forms) texts.push_back(form);
    ExpectSameAnswers(leaves, remade, texts, what + ", forms changed");
  }
}

TEST(TermMatcherTest, PoolBlocksRollOver) {
  PEMB::TermMatcherFactory factory;
  // Exactly kPairsPerBlock pairs fill one block, and one more pair starts a second. Taking one
  // object past a full block of nodes or leaves likewise gives two blocks each, and erase frees
  // all of them.
  for (size_t i = 0; i < PEMB::TermMatcherFactory::kPairsPerBlock; ++i) {
    factory.getTermPair('a', static_cast<PEMB::ITermMatcher*>(nullptr));
  }
  EXPECT_EQ(factory.pairBlockCount(), 1u);
  factory.getTermPair('b', static_cast<PEMB::ITermMatcher*>(nullptr));
  EXPECT_EQ(factory.pairBlockCount(), 2u);
  for (size_t i = 0; i <= PEMB::TermMatcherFactory::kNodesPerBlock; ++i) factory.getNode();
  for (size_t i = 0; i <= PEMB::TermMatcherFactory::kLeavesPerBlock; ++i) factory.getLeaf();
  EXPECT_EQ(factory.nodeBlockCount(), 2u);
  EXPECT_EQ(factory.leafBlockCount(), 2u);
  factory.erase();
  EXPECT_EQ(factory.pairBlockCount() + factory.nodeBlockCount() + factory.leafBlockCount(), 0u);
}

// A pool makes each object when it first hands it out, value-initialised,
// and destroys each object it made once, whether its blocks are plain or on
// large pages; rewinding keeps only the first block and hands its objects
// out again as they are. A constructor that throws, inside a block or as a
// new block starts, leaves the pool as it was.
struct PoolObject {
  // These counters are shared by every PoolObject and carried from case to case, so each case must
  // bring alive back to 0 and failAt back to -1.
  static inline int alive = 0;
  static inline int failAt = -1;  // the count of live objects at which making one throws
  PoolObject() {
    if (alive == failAt) throw std::runtime_error("no object");
    ++alive;
  }
  ~PoolObject() { --alive; }
  // alignas(64) makes each object 64 bytes, and the pool must keep that alignment for every object
  // it hands out.
  alignas(64) int value = 7;
};

TEST(TermMatcherTest, BlockPoolsMakeEachObjectWhenTakenAndDestroyItOnce) {
  struct Case {
    const char* name;
    bool largePages;
    size_t blockSize;
  };
  // A block of 32768 objects of 64 bytes is 2097152 bytes, exactly 2 MB.
  const Case cases[] = {{"plain", false, 3},
                        {"plain, one per block", false, 1},
                        {"large pages", true, 3},
                        {"large, 2 MB", true, 32768}};
  for (const Case& c : cases) {
    const int blockSize = static_cast<int>(c.blockSize);
    {
      PEMB::BlockPool<PoolObject> pool(c.blockSize, c.largePages);
      std::vector<PoolObject*> taken;
      // Taking 2 × blockSize + 1 objects fills two blocks and starts a third, hence three blocks.
      for (int i = 0; i < 2 * blockSize + 1; ++i) {
        PoolObject* object = pool.take();
        EXPECT_EQ(object->value, 7) << c.name;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 64, 0u) << c.name;
        EXPECT_EQ(PoolObject::alive, i + 1) << c.name;
        taken.push_back(object);
      }
      EXPECT_EQ(std::set<PoolObject*>(taken.begin(), taken.end()).size(), taken.size()) << c.name;
      EXPECT_EQ(pool.blockCount(), 3u) << c.name;

      taken[0]->value = 8;
      // rewind keeps only the first block. alive drops to blockSize, so the objects of the later
      // blocks are destroyed. The first block's objects come back in order without being made
      // again, which is why the 8 survives.
      pool.rewind();
      EXPECT_EQ(pool.blockCount(), 1u) << c.name;
      EXPECT_EQ(PoolObject::alive, blockSize) << c.name;
      for (int i = 0; i < blockSize; ++i) {
        EXPECT_EQ(pool.take(), taken[static_cast<size_t>(i)]) << c.name;
      }
      EXPECT_EQ(taken[0]->value, 8) << c.name;
      EXPECT_EQ(PoolObject::alive, blockSize) << c.name;
      // The next object after the first block starts a new block and is made fresh, with the
      // default 7.
      EXPECT_EQ(pool.take()->value, 7) << c.name;
      EXPECT_EQ(pool.blockCount(), 2u) << c.name;
      EXPECT_EQ(PoolObject::alive, blockSize + 1) << c.name;

      // Throws inside the second block, or as the third starts.
      PoolObject::failAt = PoolObject::alive;
      // With alive equal to failAt, making the next object throws. Afterwards the count is
      // unchanged, the pool still works, and the next take gives a fresh object.
      EXPECT_THROW(pool.take(), std::runtime_error) << c.name;
      PoolObject::failAt = -1;
      EXPECT_EQ(PoolObject::alive, blockSize + 1) << c.name;
      EXPECT_EQ(pool.take()->value, 7) << c.name;
      EXPECT_EQ(PoolObject::alive, blockSize + 2) << c.name;

      // clear destroys every object and frees every block; a rewind after it still leaves no
      // block.
      pool.clear();
      EXPECT_EQ(PoolObject::alive, 0) << c.name;
      EXPECT_EQ(pool.blockCount(), 0u) << c.name;
      pool.rewind();
      EXPECT_EQ(pool.blockCount(), 0u) << c.name;

      // A first block only partly handed out: what follows the rewound
      // objects is made when first taken.
      PoolObject* first = pool.take();
      first->value = 9;
      pool.rewind();
      EXPECT_EQ(pool.take(), first) << c.name;
      EXPECT_EQ(first->value, 9) << c.name;
      EXPECT_EQ(PoolObject::alive, 1) << c.name;
      if (blockSize > 1) {
        // Objects in a block are contiguous, so the second one taken is the element after the
        // first.
        EXPECT_EQ(pool.take(), first + 1) << c.name;
        EXPECT_EQ(first[1].value, 7) << c.name;
        EXPECT_EQ(PoolObject::alive, 2) << c.name;
      }
    }
    EXPECT_EQ(PoolObject::alive, 0) << c.name << ", destroyed";
  }
}

// Objects without a constructor of their own come out zeroed, also from
// memory that held other objects before.
TEST(TermMatcherTest, BlockPoolsValueInitialiseTheirObjects) {
  // Record has no constructor of its own, so only value-initialisation can zero it. Each object is
  // filled with -1 and the pool cleared between rounds, so a second round on reused memory would
  // show non-zero values. 2500 objects in blocks of 1000 span three blocks.
  struct Record {
    int values[20];
  };
  for (const bool largePages : {false, true}) {
    PEMB::BlockPool<Record> pool(1000, largePages);
    for (int round = 0; round < 2; ++round) {
      for (int i = 0; i < 2500; ++i) {
        Record* record = pool.take();
        EXPECT_TRUE(std::all_of(std::begin(record->values), std::end(record->values),
                                [](int value) { return value == 0; }))
            << "large pages " << largePages << ", round " << round << ", object " << i;
        std::fill(std::begin(record->values), std::end(record->values), -1);
      }
      pool.clear();
    }
  }
}

// A node's pairs answer as a map from character to pointer while they grow
// past the characters kept inside the node and through wider blocks, in a
// random order, with children that are nodes and leaves, an end marker and
// 8-bit characters; then again once erased and refilled.
TEST(TermMatcherTest, NodePairsAnswerAsAMap) {
  using PEMB::CharTermPairContainer;
  // expected is a std::map keyed by unsigned char, so its order is the order the container's
  // indexes must follow, with the end marker as key 0 first.
  std::mt19937 random(8);
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  TermMatcher matcher;
  TestTerm entry("entry", kIndexed);
  for (int trial = 0; trial < 40; ++trial) {
    CharTermPairContainer pairs;
    for (int fill = 0; fill < 2; ++fill) {
      pairs.erase();
      std::vector<int> characters(255);
      for (int c = 1; c < 256; ++c) characters[static_cast<size_t>(c - 1)] = c;
      std::shuffle(characters.begin(), characters.end(), random);
      // Keeps between 1 and 255 distinct non-zero characters, in random order, so the container is
      // filled both narrow and wide.
      characters.resize(1 + random() % 255);
      // The end marker goes in at a random point, possibly before every character or after all of
      // them.
      const size_t endMarkerAt = random() % (characters.size() + 1);
      std::map<unsigned char, void*> expected;
      auto childOf = [&](char key) -> void* {
        auto found = expected.find(static_cast<unsigned char>(key));
        return key == 0 || found == expected.end() ? nullptr : found->second;
      };
      for (size_t i = 0; i <= characters.size(); ++i) {
        if (i == endMarkerAt) {
          pairs.insertEndMarker(&entry, matcher);
          expected[0] = &entry;
        }
        if (i == characters.size()) break;
        const char c = static_cast<char>(characters[i]);
        PEMB::ITermMatcher* child =
            random() % 2 == 0 ? static_cast<PEMB::ITermMatcher*>(matcher.getFactory().getNode())
                              : matcher.getFactory().getLeaf();
        EXPECT_EQ(pairs.insert(c, child, matcher), child);
        // Inserting a character already present returns the child stored first and keeps it.
        EXPECT_EQ(pairs.insert(c, matcher.getFactory().getNode(), matcher), child) << "kept";
        expected[static_cast<unsigned char>(c)] = child;

        const std::string what = "trial " + std::to_string(trial) + " fill " +
                                 std::to_string(fill) + " size " + std::to_string(pairs.size());
        ASSERT_EQ(pairs.size(), expected.size()) << what;
        size_t index = 0;
        for (const auto& [character, pointer] : expected) {
          ASSERT_NE(pairs.at(index), nullptr) << what;
          EXPECT_EQ(static_cast<unsigned char>(pairs.at(index)->character), character) << what;
          EXPECT_EQ(pairs.at(index)->pointer, pointer) << what;
          EXPECT_EQ(pairs.pointerAt(index), pointer) << what << " index " << index;
          ++index;
        }
        EXPECT_EQ(pairs.at(index), nullptr) << what;
        EXPECT_EQ(pairs.pointerAt(index), nullptr) << what;
        EXPECT_EQ(pairs.startsWithEndMarker(), expected.count(0) != 0) << what;
        for (int b = 0; b < 256; ++b) {
          const char c = static_cast<char>(b);
          // find(true, c) looks c up as it is; find(false, c) looks up the alphabet's lowered c.
          // The end marker's key 0 is never found through find, which is why childOf gives null
          // for it.
          ASSERT_EQ(pairs.find(true, c), childOf(c)) << what << " character " << b;
          ASSERT_EQ(pairs.find(false, c), childOf(alphabet.MajusEnMinus(c)))
              << what << " character " << b << " lowered";
          // A slot holds a child's pointer together with a leaf flag, and the flag must agree with
          // the child's own isLeaf.
          const CharTermPairContainer::Slot slot = pairs.slotOf(c);
          if (slot != 0) {
            EXPECT_EQ(
                CharTermPairContainer::isLeafSlot(slot),
                static_cast<PEMB::ITermMatcher*>(CharTermPairContainer::pointerOf(slot))->isLeaf())
                << what << " character " << b;
          }
        }
      }
    }
  }
}

// Tries whose nodes have many children (letters, digits, capitals, 8-bit
// letters, blanks, keys ending inside others) answer as tries that keep all
// but the first character in sorted leaves, and walk their entries in the
// same order; then again once erased and refilled. ('*' keys are left out:
// a leaf takes a '*' on its way, a node only where the text leaves it.)
TEST(TermMatcherTest, WideNodesAnswerAsLeaves) {
  std::mt19937 random(13);
  const std::string characters = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH\xE0\xE9\xE8\xC9 ";
  auto pick = [&] { return characters[random() % characters.size()]; };
  auto makeForm = [&] {
    // Short forms share their first characters, so that nodes fill up.
    std::string form(1, "abcd"[random() % 4]);
    for (size_t n = random() % 4; n > 0; --n) form += pick();
    return form;
  };
  for (unsigned settings : {0u, unsigned{kHyphenSensitive}}) {
    Dictionary leaves({}, 2, settings);
    Dictionary nodes({}, 2, settings);
    // Depth 1 keeps only the first character in nodes and the rest in leaves; depth 0 is the
    // node-only reference.
    leaves.matcher.setDepth(1);
    nodes.matcher.setDepth(0);
    for (int fill = 0; fill < 2; ++fill) {
      leaves.matcher.erase();
      nodes.matcher.erase();
      std::vector<std::string> forms;
      std::set<std::string> seen;
      while (forms.size() < 3000) {
        const std::string form = makeForm();
        std::string key = form;
        UAlphabFactory::getAlphab()->sMajusEnMinus(key);
        // Forms ending in a blank are skipped. Duplicates are judged by the alphabet's own
        // folding, which also lowers the 8-bit letters that Lowered leaves alone.
        if (form.back() == ' ' || !seen.insert(key).second) continue;
        forms.push_back(form);
        leaves.add(form.c_str(), kIndexed);
        nodes.add(form.c_str(), kIndexed);
      }
      std::vector<std::string> texts;
      for (const std::string& form : forms) {
        texts.push_back(form);
        texts.push_back(Uppered(form));
        texts.push_back(form + " " + makeForm());
        texts.push_back(form + pick());
        texts.push_back(form.substr(0, form.size() - 1));
      }
      const std::string what =
          "settings " + std::to_string(settings) + " fill " + std::to_string(fill);
      ExpectSameAnswers(leaves, nodes, texts, what);
      // Besides the lookups, walks in both directions must list the entries in the same order.
      EXPECT_EQ(leaves.walk(false), nodes.walk(false)) << what;
      EXPECT_EQ(leaves.walk(true), nodes.walk(true)) << what;
    }
  }
}

// findWholeForm answers only where the trie's walk over the whole text gives
// the same entry (by either case sensitivity). Random dictionaries under
// random settings and depths, filled and emptied in steps, with forms of
// letters, capitals, blanks, hyphens, quotes, '*' keys and trade-mark signs;
// texts are the forms, their variants and random strings.
TEST(TermMatcherTest, WholeFormIndexAnswersAsTheTrie) {
  std::mt19937 random(21);
  // below(n) draws a number from 0 to n − 1.
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::string> plainPieces = {"a", "b", "c",    "ab", "ba", "s",
                                                "t", "m", "\xE9", "1",  " "};
  const std::vector<std::string> otherPieces = {"A", "B",    "\xC9", "-",   "'",   "'s",
                                                "*", "(tm)", "[r]",  "(c)", "(x)", "]"};
  const std::vector<std::string> variants = {"'s", "'", "(tm)", "s", "*", " a", "-a", "A"};
  // The masks range from all kinds through single kinds down to 0, the empty set.
  const unsigned long masks[] = {192, 224, 1023, 4, 64, 32, 0};
  const int languages[] = {PEMB::LANG_ENGLISH, PEMB::LANG_FRENCH};
  size_t answered = 0;
  size_t answeredWithEntry = 0;
  for (int trial = 0; trial < 400; ++trial) {
    // From all-plain dictionaries to mixed ones, each with a few kinds of
    // the other pieces.
    const size_t otherShare = below(4) * below(4);  // in 16ths
    std::vector<std::string> others;
    for (size_t n = 1 + below(3); n > 0; --n) {
      others.push_back(otherPieces[below(otherPieces.size())]);
    }
    auto piece = [&]() -> const std::string& {
      return below(16) < otherShare ? others[below(others.size())]
                                    : plainPieces[below(plainPieces.size())];
    };
    auto makeForm = [&] {
      std::string form;
      for (size_t n = 1 + below(7); n > 0; --n) form += piece();
      return form;
    };
    // Every combination of the five setting bits can occur, but the word-ending quote tolerance is
    // kept in only one trial in four.
    unsigned settings = static_cast<unsigned>(below(32));
    if (below(4) != 0) settings &= ~kWordQuote;
    Dictionary dictionary({}, languages[below(2)], settings);
    TermMatcher& matcher = dictionary.matcher;
    const int depths[] = {5, 5, 1, 2, 3, 10, 0};
    matcher.setDepth(depths[below(7)]);
    std::deque<TestTerm> terms;
    std::vector<std::string> forms;
    for (int step = 0; step < 3; ++step) {
      if (step > 0 && below(4) == 0) {
        matcher.erase();
        forms.clear();
      }
      // Case sensitivity sometimes flips between steps, so one dictionary holds entries added
      // under both settings.
      if (below(3) == 0) matcher.setCaseSensitive(!matcher.isCaseSensitive());
      for (size_t n = below(40); n > 0; --n) {
        forms.push_back(makeForm());
        terms.emplace_back(forms.back(), static_cast<MATCH_TYPE>(below(10)));
        matcher.addElem(terms.back());
      }
      std::vector<std::string> texts = forms;
      for (const std::string& form : forms) {
        std::string variant = form;
        variant.insert(below(variant.size() + 1), variants[below(variants.size())]);
        texts.push_back(variant);
        texts.push_back(form.substr(0, below(form.size() + 1)));
        // Blanks and hyphens swapped.
        variant = form;
        for (char& c : variant) c = c == ' ' ? '-' : c == '-' ? ' ' : c;
        texts.push_back(variant);
      }
      for (int n = 0; n < 20; ++n) texts.push_back(makeForm());
      for (const std::string& text : texts) {
        const MatchTypeSet set(masks[below(7)]);
        PEMB::MatchedElem* fromIndex = nullptr;
        // findWholeForm returns false when it does not decide. Only decided texts are compared,
        // against a walk under either case sensitivity that must give the same entry for a full
        // match and null otherwise.
        if (!matcher.findWholeForm(text, set, fromIndex)) continue;
        ++answered;
        if (fromIndex != nullptr) ++answeredWithEntry;
        for (bool caseSensitive : {false, true}) {
          MatchResult result;
          TermMatcher::iterator position = text.begin();
          matcher.findElem(position, text.end(), result, set, dictionary.delimiter, caseSensitive);
          PEMB::MatchedElem* fromTrie =
              result.isValidMatch() && result.isFullMatch() ? result.getElem() : nullptr;
          EXPECT_EQ(fromIndex, fromTrie)
              << "trial " << trial << " step " << step << " text \"" << text << "\" set "
              << set.to_ulong() << " case sensitive " << caseSensitive << " index "
              << (fromIndex ? fromIndex->getForm() : "-") << " trie "
              << (fromTrie ? fromTrie->getForm() : "-");
        }
      }
    }
  }
  // The index was asked often, both for forms it holds and for others.
  EXPECT_GT(answeredWithEntry, 1000u);
  // Both answers with an entry and answers without one must be common, or the comparison would
  // prove little.
  EXPECT_GT(answered - answeredWithEntry, 1000u);
}

// Looks `text` up at `at` with a shortcut of the matcher (`shortcut`) on,
// into answers[0], and off, into answers[1]: both ways must give the same
// answer and leave the same position.
void ExpectShortcutAnswersAsTheWalk(TermMatcher& matcher, void (TermMatcher::*shortcut)(bool),
                                    const std::string& text, size_t at, const MatchTypeSet& set,
                                    const PEMB::TokenDelimiter& delimiter, bool caseSensitive,
                                    const std::string& what, MatchResult (&answers)[2]) {
  TermMatcher::iterator ends[2];
  for (int way = 0; way < 2; ++way) {
    (matcher.*shortcut)(way == 0);
    ends[way] = text.begin() + static_cast<long>(at);
    matcher.findElem(ends[way], text.end(), answers[way], set, delimiter, caseSensitive);
  }
  ASSERT_EQ(answers[0].isValidMatch(), answers[1].isValidMatch()) << what;
  EXPECT_EQ(ends[0] - text.begin(), ends[1] - text.begin()) << what;
  // When neither way matches, there is no surface, kind or entry to compare.
  if (!answers[1].isValidMatch()) return;
  EXPECT_EQ(answers[0].getSurface(), answers[1].getSurface()) << what;
  EXPECT_EQ(answers[0].getMatchType(), answers[1].getMatchType()) << what;
  EXPECT_EQ(answers[0].getElem(), answers[1].getElem()) << what;
}

// A lookup that takes a word of lower-case letters from the whole-form index
// answers as the walk: random dictionaries under random settings and
// depths, changed in steps (added to, emptied, a form changed in place), of
// plain words, words joined by blanks and punctuation, and keys with
// capitals, hyphens, quotes, '*' and trade-mark signs; every position of
// random texts of these pieces and the bytes that end a word, looked up
// both ways.
TEST(TermMatcherTest, PlainWordsAnswerAsTheWalk) {
  std::mt19937 random(34);
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::string> plainPieces = {"a", "b",    "ab", "ba", "s", "abc",
                                                "t", "\xE9", "1",  ".",  " ", ","};
  const std::vector<std::string> otherPieces = {"A", "B", "-", "'", "'s", "*", "(tm)", "[r]"};
  const std::vector<std::string> textPieces = {" ",    ", ", ". ",   "\n",   "!",    "?", ";", ":",
                                               "\t",   "-",  "'",    "'s",   "(tm)", "A", "B", "Ab",
                                               "\xE9", "1",  "\xFE", "\xFF", "\xC9", "(", "\""};
  // The mask 2 keeps only the blanks' kind, and 4 only unknown words.
  const unsigned long masks[] = {1023, 1023, 192, 4, 64, 2};
  const int languages[] = {PEMB::LANG_ENGLISH, PEMB::LANG_FRENCH};
  size_t words = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const size_t otherShare = below(3) * below(3);  // in 16ths
    auto makeForm = [&] {
      std::string form;
      for (size_t n = 1 + below(5); n > 0; --n) {
        form += below(16) < otherShare ? otherPieces[below(otherPieces.size())]
                                       : plainPieces[below(plainPieces.size())];
      }
      return form;
    };
    unsigned settings = static_cast<unsigned>(below(32));
    if (below(3) != 0) settings &= ~kWordQuote;
    Dictionary dictionary({}, languages[below(2)], settings);
    TermMatcher& matcher = dictionary.matcher;
    const int depths[] = {10, 10, 5, 1, 2, 0};
    matcher.setDepth(depths[below(6)]);
    std::deque<TestTerm> terms;
    std::vector<std::string> forms;
    for (int step = 0; step < 3; ++step) {
      if (step > 0 && below(4) == 0) {
        matcher.erase();
        forms.clear();
      }
      for (size_t n = 1 + below(60); n > 0; --n) {
        forms.push_back(makeForm());
        terms.emplace_back(forms.back(), static_cast<MATCH_TYPE>(below(10)));
        matcher.addElem(terms.back());
      }
      // One step in six changes a stored form in place, so the index must follow setForm too.
      if (below(6) == 0) terms[below(terms.size())].setForm(matcher, makeForm());
      for (int n = 0; n < 8; ++n) {
        std::string text;
        for (size_t pieces = 1 + below(12); pieces > 0; --pieces) {
          text += below(2) == 0 ? forms[below(forms.size())] : textPieces[below(textPieces.size())];
        }
        // Every position is looked up, including those inside words and on punctuation.
        for (size_t at = 0; at < text.size(); ++at) {
          const MatchTypeSet set(masks[below(6)]);
          const bool caseSensitive = below(2) == 0;
          // Positions on a lower-case ASCII letter are counted; more than 10000 are required, so
          // the shortcut is really exercised.
          if (text[at] >= 'a' && text[at] <= 'z') ++words;
          const std::string what = "trial " + std::to_string(trial) + " step " +
                                   std::to_string(step) + " text \"" + text + "\" at " +
                                   std::to_string(at) + " set " + std::to_string(set.to_ulong());
          MatchResult answers[2];
          ASSERT_NO_FATAL_FAILURE(ExpectShortcutAnswersAsTheWalk(
              matcher, &TermMatcher::setPlainWordLookup, text, at, set, dictionary.delimiter,
              caseSensitive, what, answers));
        }
      }
    }
  }
  EXPECT_GT(words, 10000u) << "texts with words of letters";
}

// The first characters of a text decide most lookups without a walk (no key
// starts with the first, or the root's child under it leads nowhere with the
// second): every answer and the position it leaves must be the walk's. Keys
// and texts are made of pieces that the walk reads in other ways than as
// themselves: capitals, blanks and hyphens (read as each other), quotes,
// '*', trade-mark signs, bytes lowering changes, one-character and empty
// keys; shallow tries put leaves right under the root.
TEST(TermMatcherTest, FirstCharactersFilterAnswersAsTheWalk) {
  std::mt19937 random(45);
  auto below = [&random](size_t n) { return static_cast<size_t>(random() % n); };
  const std::vector<std::string> keyPieces = {"a",  "b",  "ab", "ba",  "s",    "T",  "\xC9", "\xE9",
                                              "1",  " ",  "-",  "'",   "'s",   "*",  ".",    "A",
                                              "b-", "a ", "(",  "(c)", "\xA0", "aB", "x"};
  const std::vector<std::string> textPieces = {
      " ", "  ", ", ", ". ",   "\n",   "-", "--",   "'", "'s", "(c)", "[r]", "A",   "Ab",
      "B", "b",  "a",  "\xC9", "\xE9", "1", "\xFE", "*", "x",  "'a",  "a'",  "\xA0"};
  const unsigned long masks[] = {1023, 1023, 127, 192, 4, 6, 2, 32};
  const int languages[] = {PEMB::LANG_ENGLISH, PEMB::LANG_FRENCH, PEMB::LANG_GERMAN};
  const int depths[] = {5, 5, 10, 1, 2, 0};
  size_t decided = 0;
  for (int trial = 0; trial < 500; ++trial) {
    Dictionary dictionary({}, languages[below(3)], static_cast<unsigned>(below(32)));
    TermMatcher& matcher = dictionary.matcher;
    matcher.setDepth(depths[below(6)]);
    // The plain-word lookup is set on or off for the whole trial, independently of the filter
    // under test.
    matcher.setPlainWordLookup(below(2) == 0);
    std::deque<TestTerm> terms;
    std::vector<std::string> forms;
    auto makeForm = [&] {
      std::string form;
      for (size_t n = below(4); n > 0; --n) form += keyPieces[below(keyPieces.size())];
      return form;
    };
    for (int step = 0; step < 3; ++step) {
      if (step > 0 && below(4) == 0) {
        matcher.erase();
        forms.clear();
      }
      // Insertions under either case sensitivity store the root's
      // characters either way.
      matcher.setCaseSensitive(below(3) == 0);
      for (size_t n = 1 + below(30); n > 0; --n) {
        std::string form = makeForm();
        // Empty keys are rare: each one sends every lookup to the walk.
        if (form.empty() && below(8) != 0) form = "a";
        forms.push_back(form);
        terms.emplace_back(forms.back(), static_cast<MATCH_TYPE>(below(10)));
        matcher.addElem(terms.back());
      }
      if (below(8) == 0) terms[below(terms.size())].setForm(matcher, makeForm());
      for (int n = 0; n < 6; ++n) {
        std::string text;
        for (size_t pieces = 1 + below(10); pieces > 0; --pieces) {
          text += below(3) == 0 ? forms[below(forms.size())] : textPieces[below(textPieces.size())];
        }
        // The lookup also runs at the very end of the text, where nothing is left to read.
        for (size_t at = 0; at <= text.size(); ++at) {
          const MatchTypeSet set(masks[below(std::size(masks))]);
          const bool caseSensitive = below(2) == 0;
          const std::string what = "trial " + std::to_string(trial) + " step " +
                                   std::to_string(step) + " text \"" + text + "\" at " +
                                   std::to_string(at) + " set " + std::to_string(set.to_ulong()) +
                                   (caseSensitive ? " case sensitive" : "");
          MatchResult answers[2];
          ASSERT_NO_FATAL_FAILURE(ExpectShortcutAnswersAsTheWalk(
              matcher, &TermMatcher::setFirstCharactersFilter, text, at, set, dictionary.delimiter,
              caseSensitive, what, answers));
          // Counts valid answers without an entry, that is the word, blank and punctuation tokens,
          // which must be common.
          decided += answers[1].isValidMatch() && answers[1].getElem() == nullptr;
        }
      }
    }
  }
  EXPECT_GT(decided, 10000u) << "lookups that give a word, blank or punctuation token";
}

}  // namespace

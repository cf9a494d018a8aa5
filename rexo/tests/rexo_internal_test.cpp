// The inner parts of librexo27: folding tables, tokens, automata, clause
// tables, and the pruned search against a plain exhaustive one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "rexo/Automata.h"
#include "rexo/CharMapping.h"
#include "rexo/Compile.h"
#include "rexo/Dictionary.h"
#include "rexo/Matching.h"
#include "rexo/Pattern.h"
#include "rexo/rexo.h"
#include "testsupport/ZefoFixture.h"

namespace {

using REXO::CCharMapping;
using REXO::CThompsonParser;
using ::testing::ElementsAre;
using Token = REXO::CThompsonParser::CToken;

// ------------------------------------------------------------ folding

class CharMappingTest : public pemb_test::ZefoFixture {};

// Built without an explicit code page, the mapping takes the fixture's default encoding and
// reports 238. Mode 1 keeps letters and symbols as they are but turns blank characters such as the
// comma and the tab into a space, and byte 0 maps to 0.
TEST_F(CharMappingTest, ModesOfTheDefaultCodePage) {
  const CCharMapping exact(1, REXO::rexo_blanks);
  EXPECT_EQ(exact.codepage(), 238);
  EXPECT_EQ(exact('A'), 'A');
  EXPECT_EQ(exact(','), ' ');
  EXPECT_EQ(exact('\t'), ' ');
  EXPECT_EQ(exact('#'), '#');
  EXPECT_EQ(exact('~'), '~');
  EXPECT_EQ(exact(0), 0);

  // Mode 2 lowers ASCII letters and still folds every character of rexo_blanks to a space. The
  // loop stops at that string's terminating zero, so the zero itself is never checked.
  const CCharMapping lower(2, REXO::rexo_blanks);
  EXPECT_EQ(lower('A'), 'a');
  for (const char* p = REXO::rexo_blanks; *p != '\0'; ++p)
    EXPECT_EQ(lower(static_cast<unsigned char>(*p)), ' ') << int(*p);

  // Mode 4 takes accents off but keeps case, so 0xC9 gives 'E'. Mode 6 does both, so 0xC9 and 0xE9
  // both give 'e'.
  const CCharMapping accents(4, REXO::rexo_blanks);
  EXPECT_EQ(accents(0xE9), 'e');
  EXPECT_EQ(accents(0xC9), 'E');
  EXPECT_EQ(accents('A'), 'A');
  const CCharMapping both(6, REXO::rexo_blanks);
  EXPECT_EQ(both(0xE9), 'e');
  EXPECT_EQ(both(0xC9), 'e');
}

// The code page is read from the fixture's default encoding when each mapping is built. Both
// windows-1250 and ISO-8859-2 report 236, so a mapping made after each setDefaultEncoding call
// follows the change.
TEST_F(CharMappingTest, CentralEuropeanCodePage) {
  zefo_.setDefaultEncoding("windows-1250");
  const CCharMapping accents(4, REXO::rexo_blanks);
  EXPECT_EQ(accents.codepage(), 236);
  EXPECT_EQ(accents(0x8A), 's');
  EXPECT_EQ(accents(0xC8), 'c');
  zefo_.setDefaultEncoding("ISO-8859-2");
  EXPECT_EQ(CCharMapping(4, REXO::rexo_blanks).codepage(), 236);
}

// Under 238, topoor returns each listed byte unchanged, while 0xFF and 0xD8 lose their accents.
// The same byte can differ by code page: 0xDE stays 0xDE under 238 but becomes 't' under 236, and
// a plain letter passes through.
TEST(TopoorTest, WesternBytesLeftAlone) {
  for (unsigned char b : {0xC6, 0xD7, 0xDE, 0xDF, 0xE6, 0xF0, 0xF7, 0xFE, 0x8A, 0xBF})
    EXPECT_EQ(REXO::topoor(b, 238), b) << int(b);
  EXPECT_EQ(REXO::topoor(0xFF, 238), 'y');
  EXPECT_EQ(REXO::topoor(0xD8, 238), 'O');
  EXPECT_EQ(REXO::topoor(0xA5, 236), 'a');
  EXPECT_EQ(REXO::topoor(0xDE, 236), 't');
  EXPECT_EQ(REXO::topoor('Q', 236), 'Q');
}

TEST(TopoorTest, LowerCaseFollowsTheFixedCaseTable) {
  // Upper-case accented letters of windows-1252 lower to their partners.
  const CCharMapping lower(2, REXO::rexo_blanks, 238);
  EXPECT_EQ(lower(0xC9), 0xE9);
  EXPECT_EQ(lower(0xD1), 0xF1);
  EXPECT_EQ(lower(0xE9), 0xE9);
  const CCharMapping lower1250(2, REXO::rexo_blanks, 236);
  EXPECT_EQ(lower1250(0x8A), 0x9A);
  EXPECT_EQ(lower1250(0xA3), 0xB3);
}

// With rexo_operators as the blank set, only the bytes listed in ops fold to a space under mode 1,
// and every other byte maps to itself. Byte 0 is kept out of the operator test, so it is expected
// to map to 0.
TEST(TopoorTest, BoundaryTableBlanksOnlyOperators) {
  const CCharMapping boundary(1, REXO::rexo_operators, 238);
  const std::string ops = "|() !?*@[]{}";
  for (int b = 0; b < 256; ++b) {
    const bool op = b != 0 && ops.find(static_cast<char>(b)) != std::string::npos;
    EXPECT_EQ(boundary(static_cast<unsigned char>(b)), op ? ' ' : b) << b;
  }
  // A tab is blank only in rexo_blanks: the operator table leaves it alone, while the blanks table
  // folds it to a space.
  EXPECT_EQ(boundary('\t'), '\t');
  EXPECT_EQ(CCharMapping(1, REXO::rexo_blanks, 238)('\t'), ' ');
}

// ------------------------------------------------------------ tokens

struct TokenView {
  // Token kind, one of the CThompsonParser TOKEN_ constants.
  int kind;
  // Byte offset in the line where the token starts.
  int offset;
  // As the table below shows, a and b hold the lower and upper bounds of a repeat; a word's number
  // is zeroed here.
  int a;
  int b;
  // The score carried by a score token, such as 5 for "[5]".
  int d;
  // Compares all five fields, so gtest can compare whole token vectors.
  bool operator==(const TokenView& o) const {
    return kind == o.kind && offset == o.offset && a == o.a && b == o.b && d == o.d;
  }
};

// Lets a failing vector comparison print each token in full.
std::ostream& operator<<(std::ostream& os, const TokenView& t) {
  return os << "{kind " << t.kind << " @" << t.offset << " a=" << t.a << " b=" << t.b
            << " d=" << t.d << "}";
}

// Tokenizes the line under the given folding mode on code page 238 and enters its words into the
// caller's dictionary. It returns only the fields the table compares.
std::vector<TokenView> tokenize(const std::string& line, REXO::CDictionary& dictionary,
                                int flags = 2) {
  const CCharMapping mapping(flags, REXO::rexo_blanks, 238);
  const auto* begin = reinterpret_cast<const unsigned char*>(line.data());
  REXO::CRexoTokenizer tokenizer(begin, begin + line.size(), dictionary, mapping);
  std::vector<TokenView> out;
  for (const Token& t : tokenizer.tokens()) {
    // Word numbers are compared through the dictionary, not here.
    out.push_back({t.kind, t.offset, t.kind == CThompsonParser::TOKEN_WORD ? 0 : t.a, t.b, t.d});
  }
  return out;
}

// Short names for the token kinds, so the table rows stay readable.
constexpr int kJoin = CThompsonParser::TOKEN_JOIN;
constexpr int kAlt = CThompsonParser::TOKEN_ALTERNATIVE;
constexpr int kWord = CThompsonParser::TOKEN_WORD;
constexpr int kRepeat = CThompsonParser::TOKEN_REPEAT;
constexpr int kScore = CThompsonParser::TOKEN_SCORE;
constexpr int kError = CThompsonParser::TOKEN_ERROR;

struct TokenCase {
  const char* line;
  std::vector<TokenView> tokens;
};

// Names each parameter by its input line in test output, instead of by raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.line));
}

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, Tokens) {
  // Each case gets a fresh dictionary, so words entered by one case never reach another.
  REXO::CDictionary dictionary;
  EXPECT_EQ(tokenize(GetParam().line, dictionary), GetParam().tokens) << GetParam().line;
}

// Offsets are byte positions: a join sits on the blank between two words, "?" is a repeat of 0 to
// 1, "{n}" is n to n, "{,m}" is 0 to m and "{}" is 0 to 0. A bad range is reported at its closing
// brace: "a{3,2}" at 5. In "a{1001}" the form breaks off at index 5, the fourth digit, and the
// brace at 6 is then an error of its own. "a[12" fails at 4, the end of the line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenTable,
    ::testing::Values(
        TokenCase{"a b", {{kWord, 0, 0, 0, 0}, {kJoin, 1, 0, 0, 0}, {kWord, 2, 0, 0, 0}}},
        TokenCase{"ab|cd", {{kWord, 0, 0, 0, 0}, {kAlt, 2, 0, 0, 0}, {kWord, 3, 0, 0, 0}}},
        TokenCase{"a?", {{kWord, 0, 0, 0, 0}, {kRepeat, 1, 0, 1, 0}}},
        TokenCase{"a{2,3}", {{kWord, 0, 0, 0, 0}, {kRepeat, 1, 2, 3, 0}}},
        TokenCase{"a{4}", {{kWord, 0, 0, 0, 0}, {kRepeat, 1, 4, 4, 0}}},
        TokenCase{"a{,5}", {{kWord, 0, 0, 0, 0}, {kRepeat, 1, 0, 5, 0}}},
        TokenCase{"a{}", {{kWord, 0, 0, 0, 0}, {kRepeat, 1, 0, 0, 0}}},
        TokenCase{"a{3,2}", {{kWord, 0, 0, 0, 0}, {kError, 5, 0, 0, 0}}},
        TokenCase{"a{2,}", {{kWord, 0, 0, 0, 0}, {kError, 4, 0, 0, 0}}},
        // A form that breaks off leaves the rest of the line to later tokens.
        TokenCase{"a{2x}", {{kWord, 0, 0, 0, 0}, {kError, 3, 0, 0, 0}, {kError, 4, 0, 0, 0}}},
        TokenCase{"a{1001}", {{kWord, 0, 0, 0, 0}, {kError, 5, 0, 0, 0}, {kError, 6, 0, 0, 0}}},
        TokenCase{"a[5]", {{kWord, 0, 0, 0, 0}, {kScore, 1, 0, 0, 5}}},
        TokenCase{"a[]", {{kWord, 0, 0, 0, 0}, {kScore, 1, 0, 0, 0}}},
        TokenCase{"a[12", {{kWord, 0, 0, 0, 0}, {kError, 4, 0, 0, 0}}},
        TokenCase{"]}", {{kError, 0, 0, 0, 0}, {kError, 1, 0, 0, 0}}},
        // Tabs after a token are skipped; one inside a word stays in it.
        TokenCase{
            "a |\tb",
            {{kWord, 0, 0, 0, 0}, {kJoin, 1, 0, 0, 0}, {kAlt, 2, 0, 0, 0}, {kWord, 4, 0, 0, 0}}},
        TokenCase{"a\tb c", {{kWord, 0, 0, 0, 0}, {kJoin, 3, 0, 0, 0}, {kWord, 4, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::to_string(info.index); });

// Mode 2 folds "CAR" to "car" before the lookup, so it gets the number that "car" got. Numbers are
// given from 1 in the order words first appear.
TEST(DictionaryTest, WordsKeepOneNumberPerDictionary) {
  REXO::CDictionary dictionary;
  const CCharMapping lower(2, REXO::rexo_blanks, 238);
  auto number = [&](const std::string& line) {
    const auto* b = reinterpret_cast<const unsigned char*>(line.data());
    REXO::CRexoTokenizer tokenizer(b, b + line.size(), dictionary, lower);
    // The first token is the word itself, and its a field holds the dictionary number.
    return tokenizer.tokens().front().a;
  };
  const int car = number("car");
  const int red = number("red");
  EXPECT_EQ(car, 1);
  EXPECT_EQ(red, 2);
  EXPECT_EQ(number("CAR"), car);  // folded before lookup
  EXPECT_EQ(number("car"), car);
  EXPECT_EQ(dictionary.wordCount(), 2);

  // A second dictionary in exact mode numbers "CAR" on its own. Tokenizing it twice reuses one
  // number, so the count stays at 1.
  REXO::CDictionary other;
  const CCharMapping exact(1, REXO::rexo_blanks, 238);
  const std::string caps = "CAR";
  const auto* b = reinterpret_cast<const unsigned char*>(caps.data());
  REXO::CRexoTokenizer t1(b, b + 3, other, exact);
  REXO::CRexoTokenizer t2(b, b + 3, other, exact);
  EXPECT_EQ(t1.tokens().front().a, t2.tokens().front().a);
  EXPECT_EQ(other.wordCount(), 1);
}

// A word is entered with its trailing blank, "car ". The pair returned is the number 1 and 3, the
// byte count of "car" without the blank.
TEST(DictionaryTest, LookupAndFinish) {
  REXO::CDictionary dictionary;
  const unsigned char car[] = "car ";
  EXPECT_FALSE(REXO::GetTag(dictionary, car, car + 4).first);
  const REXO::CMyPair v = dictionary.enterWord(car, car + 4);
  EXPECT_EQ(v.first, 1);
  EXPECT_EQ(v.second, 3);
  EXPECT_TRUE(REXO::GetTag(dictionary, car, car + 4).first);
  // Without the trailing blank the same bytes are not found, so lookups need the blank that ends
  // the word.
  EXPECT_FALSE(REXO::GetTag(dictionary, car, car + 3).first);
  // finish freezes the table. After that, GetTag always reports a word: a listed one gets its
  // number and an unlisted one, such as "cart", gets 0.
  ASSERT_TRUE(dictionary.finish());
  // After finishing, any run of bytes reads as a word, unlisted or not.
  const unsigned char other[] = "cart ";
  const auto tag = REXO::GetTag(dictionary, other, other + 5);
  EXPECT_TRUE(tag.first);
  EXPECT_EQ(tag.second.first, 0);
  EXPECT_EQ(REXO::GetTag(dictionary, car, car + 4).second.first, 1);
}

// The handle is zeroed before compiling, and flags 2 selects lower-case folding. Compiler output
// on stdout is captured and thrown away.
TEST(DictionaryTest, AnyWordOnlySetHasThreeStates) {
  RexoHandle handle;
  std::memset(static_cast<void*>(&handle), 0, sizeof handle);
  handle.flags = 2;
  testing::internal::CaptureStdout();
  // Both pattern lines use only '@', so no real word is ever entered.
  ASSERT_EQ(rexocomp(&handle, "@\n@ @", nullptr), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(handle.dictionary->stateCount(), 3u);  // start, unlisted, catch-all
  // rexofree releases what rexocomp set up in the handle.
  rexofree(&handle);
}

TEST(WordIteratorTest, ListedUnlistedAndEnd) {
  REXO::CDictionary dictionary;
  const unsigned char car[] = "car ";
  dictionary.enterWord(car, car + 4);
  ASSERT_TRUE(dictionary.finish());
  // The reader folds in mode 2, so "Car" matches the listed "car". The comma and the semicolon act
  // as separators.
  const REXO::CWordReader reader(2, &dictionary);
  const std::string text = "  Car, cart;car";
  const auto* b = reinterpret_cast<const unsigned char*>(text.data());
  REXO::CWordIterator words(reader, b, b + text.size());
  // has(k) is true exactly for the words that exist: there are three here, at indices 0 to 2.
  ASSERT_TRUE(words.has(2));
  EXPECT_FALSE(words.has(3));
  EXPECT_EQ(words[0].number, 1);
  EXPECT_EQ(words[0].begin - b, 2);
  EXPECT_EQ(words[0].end - b, 5);
  // "cart" is unlisted, so its number is 0. Only its end, byte 11, is checked.
  EXPECT_EQ(words[1].number, 0);
  EXPECT_EQ(words[1].end - b, 11);
  EXPECT_EQ(words[2].number, 1);
  EXPECT_EQ(words[2].begin - b, 12);
  // The last word has no blank after it, so the end of the text, byte 15, ends it.
  EXPECT_EQ(words[2].end - b, 15);
}

// The words read from a text are those a plain split at the folded blanks
// finds, each listed word numbered as entered and located; the end of the
// text ends the last word. Texts are read twice with one storage, as a
// handle's calls do.
TEST(WordIteratorTest, ReadsAsAPlainSplit) {
  // Entered in this order, these words get numbers 1 to 6, which the split below recovers as k +
  // 1.
  const std::vector<std::string> listed = {"car", "cart", "a", "of", "$type_1", "x9"};
  REXO::CDictionary dictionary;
  for (const std::string& word : listed) {
    // Each word is entered with the trailing blank that lookups need.
    const std::string entered = word + " ";
    const auto* b = reinterpret_cast<const unsigned char*>(entered.data());
    dictionary.enterWord(b, b + entered.size());
  }
  ASSERT_TRUE(dictionary.finish());
  const REXO::CWordReader reader(2, &dictionary);
  // The split folds with the same mode 2 as the reader, so both see the same blanks and the same
  // case.
  const CCharMapping fold(2, REXO::rexo_blanks);

  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"empty", ""},
      {"separators only", " ,;( "},
      {"one listed word", "car"},
      {"listed word with a longer unlisted one", "cart carts ca car"},
      {"case and separators", "  CAR,Cart;;a(of)x9 "},
      {"one-letter words", "a a b a"},
      {"variable-like words", "$Type_1 of $Type_12 x9 x90"},
      {"ends on a separator", "of."},
  };
  // One storage vector serves every case and both rounds. A reading must therefore never show
  // words left over from an earlier text.
  std::vector<REXO::CWordIterator::Word> storage;
  for (const Case& c : cases) {
    const auto* b = reinterpret_cast<const unsigned char*>(c.text.data());
    const auto* e = b + c.text.size();
    // The plain split.
    std::vector<REXO::CWordIterator::Word> expected;
    size_t at = 0;
    // Bytes that fold to a space are skipped. Each run of other bytes becomes one word, collected
    // in folded form.
    while (at < c.text.size()) {
      if (fold(b[at]) == ' ') {
        ++at;
        continue;
      }
      size_t end = at;
      std::string word;
      while (end < c.text.size() && fold(b[end]) != ' ') word += static_cast<char>(fold(b[end++]));
      // Numbers follow the listed order: "cart" gives 2, while "carts" and "b" match nothing and
      // stay 0.
      int32_t number = 0;
      for (size_t k = 0; k < listed.size(); ++k) {
        if (listed[k] == word) number = static_cast<int32_t>(k + 1);
      }
      // An unlisted word is expected with a null begin and only its end located. This is the form
      // the iterator is checked against below.
      expected.push_back({number, number != 0 ? b + at : nullptr, b + end});
      at = end;
    }
    // The second round rereads the same text with the storage the first round filled.
    for (int round = 0; round < 2; ++round) {
      REXO::CWordIterator words(reader, b, e, storage);
      size_t k = 0;
      for (; words.has(k); ++k) {
        // Stops the case before words[k] would be compared with an expected entry that does not
        // exist.
        ASSERT_LT(k, expected.size()) << c.name;
        EXPECT_EQ(words[k].number, expected[k].number) << c.name << ", word " << k;
        EXPECT_EQ(words[k].begin, expected[k].begin) << c.name << ", word " << k;
        EXPECT_EQ(words[k].end, expected[k].end) << c.name << ", word " << k;
      }
      // The iterator must not end early either, so the counts must match exactly.
      EXPECT_EQ(k, expected.size()) << c.name;
    }
  }
  // The frozen table still answers lookups word by word.
  const unsigned char cart[] = "cart ";
  // Reading texts leaves the frozen numbering unchanged: "cart" is still 2 and "carts" still 0.
  EXPECT_EQ(REXO::GetTag(dictionary, cart, cart + 5).second.first, 2);
  const unsigned char carts[] = "carts ";
  EXPECT_EQ(REXO::GetTag(dictionary, carts, carts + 6).second.first, 0);
}

// ------------------------------------------------------------ automata

struct Built {
  // Words are entered here while the line is tokenized. The table is never finished, so word()
  // only finds listed words.
  REXO::CDictionary dictionary;
  REXO::CNFA nfa;
  REXO::CDFA<REXO::CScoreTag> dfa;
  // Index of the token where the parser stopped. It equals tokenCount when the whole line was
  // parsed.
  size_t stop = 0;
  size_t tokenCount = 0;
  // True only when the parse used every token and determinize finished within its state budget.
  bool ok = false;

  explicit Built(const std::string& line) {
    const CCharMapping mapping(2, REXO::rexo_blanks, 238);
    const auto* b = reinterpret_cast<const unsigned char*>(line.data());
    REXO::CRexoTokenizer tokenizer(b, b + line.size(), dictionary, mapping);
    const auto tokens = tokenizer.tokens();
    tokenCount = tokens.size();
    REXO::CThompsonParser parser;
    stop = parser.parse(nfa, tokens);
    // The budget is passed as a variable, which determinize is given as a limit on the states it
    // makes.
    size_t budget = REXO::kMaxTotalDfaStates;
    // If the parse stops early, the && skips determinize, and ok stays false.
    ok = stop == tokens.size() && REXO::determinize(nfa, dfa, budget);
  }

  // Looks up a word with the trailing blank that GetTag needs, after the tokenizer has entered it.
  int word(const std::string& w) {
    const std::string folded = w + " ";
    const auto* b = reinterpret_cast<const unsigned char*>(folded.data());
    return REXO::GetTag(dictionary, b, b + folded.size()).second.first;
  }
};

// A frozen automaton answers every symbol as its move lists do, whether a
// state is looked up by index (many moves over a narrow range) or by halves,
// and a transition added after freezing is seen.
TEST(AutomatonTest, FrozenLookupsAgreeWithTheMoveLists) {
  // Each symbol moves state 1 to its own new state, so the move lists are known exactly.
  struct Case {
    const char* name;
    std::vector<int32_t> symbols;  // the moves of state 1, to targets 2, 3, ...
  } const cases[] = {
      {"no move", {}},
      {"few moves", {0, 5, 9}},
      {"many dense moves",
       [] {
         std::vector<int32_t> v;
         for (int32_t k = 3; k < 60; ++k) v.push_back(k);
         return v;
       }()},
      {"many dense moves with gaps and the any-word move",
       [] {
         std::vector<int32_t> v = {0};
         for (int32_t k = 10; k < 70; k += 2) v.push_back(k);
         return v;
       }()},
      {"many sparse moves",
       [] {
         std::vector<int32_t> v;
         for (int32_t k = 1; k < 40; ++k) v.push_back(k * 97);
         return v;
       }()},
  };
  for (const Case& c : cases) {
    REXO::CDFA<REXO::CScoreTag> dfa;
    // from is the first state created. Every case's moves leave from it.
    const int32_t from = dfa.createState({});
    std::map<int32_t, int32_t> expected;
    for (const int32_t symbol : c.symbols) {
      const int32_t to = dfa.createState({});
      dfa.setTransition(from, symbol, to);
      expected[symbol] = to;
    }
    // After freeze, next must give the same answers the move lists gave before.
    dfa.freeze();
    // Probing goes 5 past the highest symbol, or up to 10 when there are no moves, so symbols
    // above every move are covered too.
    const int32_t last = c.symbols.empty() ? 10 : c.symbols.back() + 5;
    // Starting at -3 covers negative symbols. A symbol with no move must give 0.
    for (int32_t symbol = -3; symbol <= last; ++symbol) {
      const auto it = expected.find(symbol);
      EXPECT_EQ(dfa.next(from, symbol), it == expected.end() ? 0 : it->second)
          << c.name << ", symbol " << symbol;
    }
    // The extreme int32 values must also give 0, not the target of some move.
    EXPECT_EQ(dfa.next(from, INT32_MAX), 0) << c.name;
    EXPECT_EQ(dfa.next(from, INT32_MIN), 0) << c.name;
    // A state made afterwards has no move; a move added afterwards counts
    // at once.
    const int32_t added = dfa.createState({});
    for (const int32_t symbol : {0, 3, last}) {
      EXPECT_EQ(dfa.next(added, symbol), 0) << c.name << ", new state, symbol " << symbol;
    }
    dfa.setTransition(from, last + 1, added);
    EXPECT_EQ(dfa.next(from, last + 1), added) << c.name;
    if (!c.symbols.empty()) {
      EXPECT_EQ(dfa.next(from, c.symbols.front()), expected[c.symbols.front()]) << c.name;
    }
  }
}

TEST(AutomatonTest, ChainOfTwoWords) {
  // "a b" gives a chain of exactly three states: start, after "a", and an accepting state after
  // "b". With no "[n]" its score is 0.
  Built b("a b");
  ASSERT_TRUE(b.ok);
  ASSERT_EQ(b.dfa.stateCount(), 3u);
  const int s0 = b.dfa.startState();
  const int s1 = b.dfa.next(s0, b.word("a"));
  const int s2 = b.dfa.next(s1, b.word("b"));
  ASSERT_NE(s1, 0);
  ASSERT_NE(s2, 0);
  EXPECT_FALSE(b.dfa.accepting(s0));
  EXPECT_FALSE(b.dfa.accepting(s1));
  EXPECT_TRUE(b.dfa.accepting(s2));
  EXPECT_EQ(b.dfa.state(s2).score, 0);
}

TEST(AutomatonTest, Scores) {
  Built b("a[5] b");
  ASSERT_TRUE(b.ok);
  // The score from "[5]" sits on the state reached after "a". On a group, "(a|b)[2]" gives both
  // alternatives the score 2.
  EXPECT_EQ(b.dfa.state(b.dfa.next(b.dfa.startState(), b.word("a"))).score, 5);
  Built alt("(a|b)[2]");
  ASSERT_TRUE(alt.ok);
  EXPECT_EQ(alt.dfa.state(alt.dfa.next(alt.dfa.startState(), alt.word("a"))).score, 2);
  EXPECT_EQ(alt.dfa.state(alt.dfa.next(alt.dfa.startState(), alt.word("b"))).score, 2);
}

TEST(AutomatonTest, EmptyLoopsTerminate) {
  // Each of these nests a loop whose body can match nothing. Each must still parse fully and
  // determinize within budget.
  for (const char* line : {"(a?)*", "a**", "(a*)*", "(a{0,3})*"}) {
    Built b(line);
    EXPECT_TRUE(b.ok) << line;
  }
}

TEST(AutomatonTest, AnyWordStart) {
  Built b("@ b");
  ASSERT_TRUE(b.ok);
  // The start of "@ b" has one move, on SYMBOL_ANY_WORD, rather than a move for each word.
  const auto& moves = b.dfa.state(b.dfa.startState()).moves;
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].first, REXO::SYMBOL_ANY_WORD);
}

// A full parse stops at the token count: "(a b)*" has six tokens and stops at 6. Otherwise stop is
// the index where parsing ended, as for "a|", which stops at 1, the bar with nothing after it.
TEST(AutomatonTest, ParseStopsWhereThePartSays) {
  struct Case {
    const char* line;
    size_t stop;  // token index
  } cases[] = {{"(a b)*", 6}, {"()", 1},       {"(a", 1},      {"a  b", 2}, {"x@", 1},
               {"!a", 2},     {"!(a|b) c", 8}, {"a b|c d", 7}, {"a|", 1}};
  for (const Case& c : cases) {
    Built b(c.line);
    EXPECT_EQ(b.stop, c.stop) << c.line;
  }
}

// Runs a word sequence through the DFA as the matcher does.
bool dfaAccepts(const REXO::CDFA<REXO::CScoreTag>& dfa, const std::vector<int>& words) {
  int s = dfa.startState();
  for (int w : words) {
    int t = dfa.next(s, w);
    // An exact move on the word comes first, and the any-word move is used only when the state has
    // no exact move. A result of 0 means no move, and the word sequence is rejected.
    if (t == 0) t = dfa.next(s, REXO::SYMBOL_ANY_WORD);
    if (t == 0) return false;
    s = t;
  }
  return dfa.accepting(s);
}

// The language of the NFA read plainly: the any-word move takes every word.
bool nfaAccepts(const REXO::CNFA& nfa, const std::vector<int>& words) {
  // Adds every state reachable by empty moves. insert().second pushes each state at most once, so
  // cycles of empty moves still end.
  auto close = [&](std::set<int> states) {
    std::vector<int> stack(states.begin(), states.end());
    while (!stack.empty()) {
      const int q = stack.back();
      stack.pop_back();
      for (const auto& m : nfa.state(q).moves)
        if (m.first == REXO::SYMBOL_EMPTY && states.insert(m.second).second)
          stack.push_back(m.second);
    }
    return states;
  };
  // Reading starts from the closure of the whole start set.
  std::set<int> current = close({nfa.startSet().begin(), nfa.startSet().end()});
  for (int w : words) {
    std::set<int> next;
    for (int q : current)
      for (const auto& m : nfa.state(q).moves)
        if (m.first == w || m.first == REXO::SYMBOL_ANY_WORD) next.insert(m.second);
    current = close(next);
  }
  // The sequence is accepted when any state left at the end is accepting.
  for (int q : current)
    if (nfa.accepting(q)) return true;
  return false;
}

// Random expressions over three words, '@', groups, alternation and
// repeats: the automaton accepts exactly the sequences the expression does.
TEST(AutomatonTest, AcceptsExactlyWhatTheExpressionDenotes) {
  // A fixed seed keeps the 150 expressions the same on every run.
  std::mt19937 rng(12345);
  // Builds 1 to 3 parts joined by a blank or, one time in three, a bar. At depth above 0 a part is
  // a group one time in three, and otherwise a word or '@'. Four of six draws add a repeat suffix.
  std::function<std::string(int)> expr = [&](int depth) -> std::string {
    const char* words[] = {"a", "b", "c", "@"};
    std::string e;
    const int parts = 1 + static_cast<int>(rng() % 3);
    for (int p = 0; p < parts; ++p) {
      if (p > 0) e += (rng() % 3 == 0) ? "|" : " ";
      if (depth > 0 && rng() % 3 == 0) {
        e += "(" + expr(depth - 1) + ")";
      } else {
        e += words[rng() % 4];
      }
      switch (rng() % 6) {
        case 0:
          e += "?";
          break;
        case 1:
          e += "*";
          break;
        case 2:
          e += "{1,2}";
          break;
        case 3:
          e += "{0,2}";
          break;
        default:
          break;
      }
    }
    return e;
  };
  int checked = 0;
  for (int round = 0; round < 150; ++round) {
    // Depth 2 allows at most two levels of nested groups.
    const std::string line = expr(2);
    Built b(line);
    ASSERT_TRUE(b.ok) << line;
    // 0 stands for a word the dictionary does not list, so the any-word move is exercised too.
    const int ids[] = {b.word("a"), b.word("b"), b.word("c"), 0};
    // Every sequence of up to five words over a, b, c and an unlisted word.
    std::vector<int> seq;
    // Enumerates every non-empty sequence of up to five words over the four ids: 4 + 16 + 64 + 256
    // + 1024 = 1364 sequences for each expression.
    std::function<void(int)> all = [&](int left) {
      if (!seq.empty()) {
        ASSERT_EQ(dfaAccepts(b.dfa, seq), nfaAccepts(b.nfa, seq))
            << line << " on " << ::testing::PrintToString(seq);
        ++checked;
      }
      if (left == 0) return;
      for (int id : ids) {
        // Negative ids are left out of the sequences.
        if (id < 0) continue;
        seq.push_back(id);
        all(left - 1);
        seq.pop_back();
      }
    };
    all(5);
  }
  EXPECT_GT(checked, 0);
}

TEST(AutomatonTest, NotTakesAwayOnlyTheFirstWords) {
  // "!(a b) c" blocks only a first word "a". "b", "c" and the unlisted 0 may all start, and "c"
  // must follow.
  Built b("!(a b) c");
  ASSERT_TRUE(b.ok);
  const int a = b.word("a"), bw = b.word("b"), c = b.word("c");
  EXPECT_TRUE(dfaAccepts(b.dfa, {c, c}));
  EXPECT_TRUE(dfaAccepts(b.dfa, {bw, c}));
  EXPECT_TRUE(dfaAccepts(b.dfa, {0, c}));
  EXPECT_FALSE(dfaAccepts(b.dfa, {a, c}));
  Built any("(!a|@) b");  // '@' gives back what '!a' takes
  ASSERT_TRUE(any.ok);
  EXPECT_TRUE(dfaAccepts(any.dfa, {any.word("a"), any.word("b")}));
}

// ------------------------------------------------------------ clause tables

TEST(ClauseTableTest, OrderedTrieSharesPrefixes) {
  // {1,2} and {1,3} share the state after 1, so the trie has four states: the start, after 1, and
  // one end for each.
  REXO::CClauseDFA trie;
  REXO::CClauseTag t1{1, 0}, t2{2, 5}, t3{3, 9};
  const int end12 = trie.buildTree({1, 2}, t1);
  const int end13 = trie.buildTree({1, 3}, t2);
  EXPECT_EQ(trie.stateCount(), 4u);
  const int after1 = trie.next(trie.startState(), 1);
  EXPECT_EQ(trie.next(after1, 2), end12);
  EXPECT_EQ(trie.next(after1, 3), end13);
  EXPECT_NE(end12, end13);
  // Entering {1,2} again returns the same end state and replaces its tag with t3, clause 3 and
  // value 9.
  EXPECT_EQ(trie.buildTree({1, 2}, t3), end12);
  EXPECT_EQ(trie.state(end12).tag.clause, 3);
  EXPECT_EQ(trie.state(end12).tag.value, 9);
  // After finish, the lowest clause under the start is 2, from end13, since end12 now holds 3.
  // Nothing lies below end12, which gives INT_MAX.
  trie.finish();
  EXPECT_EQ(trie.lowestClauseBelow(trie.startState()), 2);
  EXPECT_EQ(trie.lowestClauseBelow(end12), INT_MAX);
}

TEST(ClauseTableTest, UnorderedSetsIgnoreOrderAndRepeats) {
  // {2,1}, {1,2} and {1,1,2} all describe the same set. The tag of the last one added, clause 3
  // and value 4, is the one found.
  REXO::CShuffleCursor table;
  table.add({2, 1}, REXO::CClauseTag{1, 0});
  table.add({1, 2}, REXO::CClauseTag{2, 0});
  table.add({1, 1, 2}, REXO::CClauseTag{3, 4});
  REXO::CSubSet set;
  // Bit i stands for sub-expression number i + 1, so bits 0 and 1 are the numbers 1 and 2.
  set.set(0);
  set.set(1);
  ASSERT_NE(table.find(set), nullptr);
  EXPECT_EQ(table.find(set)->clause, 3);
  EXPECT_EQ(table.find(set)->value, 4);
  // The repeated 1 in {1,1,2} counts toward the size, which makes the largest clause 3 long.
  EXPECT_EQ(table.largestClauseSize(), 3u);
  REXO::CSubSet one;
  one.set(0);
  // A set that matches no entered clause gives null.
  EXPECT_EQ(table.find(one), nullptr);
}

// Only the lowest bit where the sets differ decides. Bit 3 is in y and not in x, so x < y whatever
// y has at bit 200, and no set is less than itself.
TEST(ClauseTableTest, SetOrderComparesTheLowestDifferingBit) {
  REXO::CShuffleCursor::CBitSetCmp less;
  REXO::CSubSet x, y;
  x.set(5);
  y.set(3);
  y.set(200);
  EXPECT_TRUE(less(x, y));  // bit 3: x lacks it
  EXPECT_FALSE(less(y, x));
  EXPECT_FALSE(less(x, x));
}

struct ClauseCase {
  const char* token;
  bool ok;
  bool unordered;
  int value;
  std::vector<int> numbers;
};

void PrintTo(const ClauseCase& c, std::ostream* os) {
  *os << ::testing::PrintToString(std::string(c.token));
}

class ClauseTokenTable : public ::testing::TestWithParam<ClauseCase> {};

// readClauseToken reports whether the token parsed, and fills token only when it did.
TEST_P(ClauseTokenTable, Reads) {
  const ClauseCase& c = GetParam();
  REXO::CClauseToken token;
  ASSERT_EQ(REXO::readClauseToken(c.token, token), c.ok) << c.token;
  // When the parse fails, the other fields are not checked.
  if (!c.ok) return;
  EXPECT_EQ(token.unordered, c.unordered) << c.token;
  EXPECT_EQ(token.value, c.value) << c.token;
  EXPECT_EQ(std::vector<int>(token.numbers.begin(), token.numbers.end()), c.numbers) << c.token;
}

// Single quotes read as ordered and double quotes as unordered. "[n]" sets the value, and "[]" or
// no brackets give 0. An unclosed "[12" still gives 12. Reading numbers stops at "2x". "x7y" reads
// 7 without quotes. 1024 is accepted and 1025 rejected. "0" reads only inside single quotes.
// Values like "1a", "-3" and 2147483648 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClauseTokenTable,
    ::testing::Values(
        ClauseCase{"'1 2'[7]", true, false, 7, {1, 2}},
        ClauseCase{"\"2 1\"", true, true, 0, {2, 1}}, ClauseCase{"'12'[12]", true, false, 12, {12}},
        ClauseCase{"'3'[]", true, false, 0, {3}}, ClauseCase{"'1'[12", true, false, 12, {1}},
        ClauseCase{"'1 2x 3'", true, false, 0, {1, 2}},
        ClauseCase{"' 4\t5 '", true, false, 0, {4, 5}}, ClauseCase{"x7y", true, false, 0, {7}},
        ClauseCase{"''", true, false, 0, {}}, ClauseCase{"'0'", true, false, 0, {0}},
        ClauseCase{"'1024'", true, false, 0, {1024}}, ClauseCase{"'[3]", false, false, 0, {}},
        ClauseCase{"'", false, false, 0, {}}, ClauseCase{"\"0\"", false, true, 0, {}},
        ClauseCase{"'1025'", false, false, 0, {}}, ClauseCase{"'1'[1a]", false, false, 0, {}},
        ClauseCase{"'1'[-3]", false, false, 0, {}},
        ClauseCase{"'1'[2147483648]", false, false, 0, {}}),
    [](const ::testing::TestParamInfo<ClauseCase>& info) { return std::to_string(info.index); });

TEST(ClauseTokenTest, LinesAndHyphens) {
  // Empty lines are dropped, and both "\r\n" and "\n" end a line.
  const auto lines = REXO::splitLines("a\r\n\r\nb\n'1'-'2'\n\n'1 2'-");
  EXPECT_THAT(lines, ElementsAre("a", "b", "'1'-'2'", "'1 2'-"));
  // Starting at line index 2, each line is split at its hyphens, and a trailing hyphen adds no
  // empty token.
  EXPECT_THAT(REXO::splitClauseTokens(lines, 2), ElementsAre("'1'", "'2'", "'1 2'"));
}

// ------------------------------------------------------------ search

// The plain search, without pruning, memo or candidate index: every
// sub-expression is tried at every node.
class ReferenceSearch {
 public:
  // Reads the text's words with the handle's own reader, just as rexoexec sees them.
  ReferenceSearch(RexoHandle& handle, const std::string& text)
      : handle_(handle),
        begin_(reinterpret_cast<const unsigned char*>(text.data())),
        words_(*handle.wordReader, begin_, begin_ + text.size()) {}

  // Tries each listed word as the origin, in text order, and returns the clause found from the
  // first origin that gives any. It returns 0 when no origin matches.
  int run(RexoResult& result) {
    context_ = REXO::CSearchContext{&words_, handle_.dfas, handle_.cursors, handle_.maxGap, 0};
    for (size_t k = 0; words_.has(k); ++k) {
      // Unlisted words, with number 0, are never origins.
      if (words_[k].number == 0) continue;
      context_.origin = k;
      // This value marks "nothing found yet". Any real clause found is lower and replaces it.
      best_ = 4294967295LL;
      path_.clear();
      Node root;
      root.ordered = handle_.clauseDfa->startState();
      root.from = k;
      dfs(root, 0, result);
      if (best_ != 4294967295LL) return static_cast<int>(result.clause);
    }
    return 0;
  }

 private:
  struct Node {
    // The sub-expressions taken so far by the current unordered run, bit i for sub-expression i +
    // 1.
    REXO::CSubSet used;
    // Length of the current unordered run. The run stops growing once it reaches the largest
    // unordered clause.
    int depth = 0;
    // Current trie state of the ordered clauses. 0 means no ordered clause can go on.
    int ordered = 0;
    // Word index where the next sub-expression search starts.
    size_t from = 0;
    // Sum of the scores of the sub-expressions matched on this path.
    int64_t total = 0;
  };

  void dfs(const Node& node, size_t level, RexoResult& result) {
    const REXO::CShuffleCursor& table = *handle_.unordered;
    const REXO::CClauseDFA& trie = *handle_.clauseDfa;
    // The unordered side can still grow while the run is shorter than the largest unordered
    // clause.
    const bool uAlive = static_cast<uint32_t>(node.depth) < table.largestClauseSize();
    const bool oAlive = node.ordered != 0 && !trie.state(node.ordered).moves.empty();
    // With both sides dead, no deeper node can report a clause, so this branch ends.
    if (!uAlive && !oAlive) return;
    const int n = static_cast<int>(handle_.dfas->dfas.size());
    for (int i = 0; i < n; ++i) {
      const bool uTakes = uAlive && !node.used.test(i);
      const int oTarget = oAlive ? trie.next(node.ordered, i + 1) : 0;
      // A sub-expression is tried only if one of the two sides can take it.
      if (!uTakes && oTarget == 0) continue;
      REXO::CRexoForwardCursor text;
      text.from = node.from;
      // search fails when sub-expression i has no match starting at node.from, and then i is
      // skipped.
      if (!text.search(context_, i)) continue;
      // The score of this match is read from the handle's cursor for i after the search.
      const int64_t score = (*handle_.cursors)[i].score;
      // path_ grows as needed. Entries past this level may be stale, but only 0 to level are ever
      // copied out.
      if (path_.size() <= level) path_.resize(level + 1);
      path_[level] = {text.words, words_[text.matchBeginWord].begin,
                      words_[text.matchEndWord - 1].end};
      Node child = node;
      // The next sub-expression is searched from the first word after this match.
      child.from = text.matchEndWord;
      child.total = node.total + score;
      int64_t clause = INT64_MAX;
      int value = 0;
      if (uTakes) {
        child.used.set(i);
        child.depth = node.depth + 1;
        if (const REXO::CClauseTag* tag = table.find(child.used)) {
          clause = tag->clause;
          value = tag->value;
        }
      } else {
        // A sub-expression taken only by the ordered side breaks the unordered run, so the set
        // starts empty again.
        child.used = REXO::CSubSet();
        child.depth = 0;
      }
      child.ordered = oTarget;
      // The ordered tag counts only at an accepting trie state, and only if its clause number is
      // lower than the unordered one.
      if (oTarget != 0 && trie.accepting(oTarget) && trie.state(oTarget).tag.clause < clause) {
        clause = trie.state(oTarget).tag.clause;
        value = trie.state(oTarget).tag.value;
      }
      // Lower clause numbers win. Since the test is strict, a tie keeps the path found first.
      if (clause < best_) {
        best_ = clause;
        result.clause = clause;
        result.value = value;
        result.score = node.total + score;
        // count is the number of sub-expressions on the path, level + 1.
        result.count = level + 1;
        result.words.assign(path_.begin(), path_.begin() + static_cast<long>(level + 1));
      }
      // The search goes deeper even after a hit, since a longer path can reach a lower clause.
      dfs(child, level + 1, result);
    }
  }

  RexoHandle& handle_;
  const unsigned char* begin_;
  REXO::CWordIterator words_;
  REXO::CSearchContext context_{};
  int64_t best_ = 0;
  std::vector<tmatchedWords> path_;
};

// Turns a result into one string, so a single comparison checks every field and prints both sides.
// The fields are included only when the return value is positive.
std::string describe(const RexoResult& r, int returned) {
  std::string s = "ret=" + std::to_string(returned);
  if (returned <= 0) return s;
  s += " clause=" + std::to_string(r.clause) + " value=" + std::to_string(r.value) +
       " score=" + std::to_string(r.score) + " count=" + std::to_string(r.count) + " [";
  for (const auto& w : r.words) {
    s += std::string(reinterpret_cast<const char*>(w.begin), static_cast<size_t>(w.end - w.begin));
    s += "|";
  }
  return s + "]";
}

// Random small pattern sets with ordered and unordered clauses: the pruned
// search reports what the plain exhaustive one reports.
TEST(SearchTest, PrunedSearchAgreesWithExhaustiveSearch) {
  // A fixed seed keeps the 400 pattern sets and their texts the same on every run.
  std::mt19937 rng(777);
  const char* vocabulary[] = {"a", "b", "c", "d"};
  // Makes one or two words. Draws 0 to 7 pick a vocabulary word, 8 gives '@' and 9 gives "(a|b)".
  // Some words also get "?" or a score of 0 to 3.
  auto randomLine = [&]() {
    std::string line;
    const int words = 1 + static_cast<int>(rng() % 2);
    for (int w = 0; w < words; ++w) {
      if (w > 0) line += " ";
      const unsigned r = rng() % 10;
      line += r < 8 ? vocabulary[r % 4] : (r == 8 ? "@" : "(a|b)");
      if (rng() % 5 == 0) line += "?";
      if (rng() % 6 == 0) line += "[" + std::to_string(rng() % 4) + "]";
    }
    return line;
  };
  int hits = 0;
  for (int round = 0; round < 400; ++round) {
    // Two to four sub-expression lines come first, and one clause line follows them.
    const int subs = 2 + static_cast<int>(rng() % 3);
    std::string patterns;
    for (int s = 0; s < subs; ++s) patterns += randomLine() + "\n";
    const int clauses = 1 + static_cast<int>(rng() % 4);
    for (int c = 0; c < clauses; ++c) {
      const bool unordered = rng() % 2 == 0;
      std::string token = unordered ? "\"" : "'";
      const int len = 1 + static_cast<int>(rng() % 3);
      // Clause entries refer to sub-expressions by their 1-based line number, from 1 to subs.
      for (int k = 0; k < len; ++k) token += std::to_string(1 + rng() % subs) + " ";
      token += unordered ? "\"" : "'";
      // Clause c gets value c * 10, so the reported value shows which clause won.
      token += "[" + std::to_string(c * 10) + "]";
      patterns += token + (c + 1 < clauses ? "-" : "\n");
    }
    RexoHandle handle;
    std::memset(static_cast<void*>(&handle), 0, sizeof handle);
    handle.flags = 2;
    testing::internal::CaptureStdout();
    const int compiled = rexocomp(&handle, patterns.c_str(), nullptr);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(compiled, 0) << patterns;
    for (int t = 0; t < 8; ++t) {
      std::string text;
      const int n = 1 + static_cast<int>(rng() % 9);
      for (int k = 0; k < n; ++k)
        text += std::string(rng() % 5 == 0 ? "x" : vocabulary[rng() % 4]) + " ";
      RexoResult fast{}, slow{};
      const auto* b = reinterpret_cast<const unsigned char*>(text.data());
      const int f = rexoexec(&handle, b, b + text.size(), &fast);
      ReferenceSearch reference(handle, text);
      // The exhaustive search runs on the same compiled handle, so both searches share its tables.
      const int s = reference.run(slow);
      ASSERT_EQ(describe(fast, f), describe(slow, s)) << patterns << "text: " << text;
      if (f > 0) ++hits;
    }
    rexofree(&handle);
  }
  // Requiring more than 100 hits keeps the agreement from resting mostly on both sides finding
  // nothing.
  EXPECT_GT(hits, 100);
}

}  // namespace

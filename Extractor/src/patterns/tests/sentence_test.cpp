// Sentences for text-link matching: the adding rules, offsets, texts,
// lookups and the token pool.
#include "Extractor/src/patterns/Sentence.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PEMB::kAnyTokenType;
using PEMB::Sentence;
using PEMB::SentenceForPtnmatching;

// One token offered to a sentence: a word by the walkers' form, anything
// else copied in from outside.
struct Offer {
  // A word is offered as a plain string, while any other kind is copied in from a Token built from
  // these fields.
  Token::type kind;
  const char* value;
  const char* varName;
  // With repeats asked for, this is what is compared against the latest earlier variable; when it
  // is empty, the value is compared instead.
  const char* leadTerm;
};

// A word carries no variable name and no lead term.
Offer Word(const char* value) { return {Token::TOK_WORD, value, "", ""}; }
Offer Var(const char* name, const char* value, const char* leadTerm = "") {
  return {Token::TOK_VAR, value, name, leadTerm};
}

// Words take the string form of addToken, which applies the adding rules. The other kinds are
// copied from a source token, with both flags passed through unchanged.
void Fill(Sentence& sentence, const std::vector<Offer>& offers, bool separate, bool repeats) {
  for (const Offer& offer : offers) {
    if (offer.kind == Token::TOK_WORD) {
      sentence.addToken(offer.value, 0, -1, nullptr);
    } else {
      Token source(offer.kind, offer.value, 0, offer.varName, offer.leadTerm, 3);
      sentence.addToken(source, separate, repeats);
    }
  }
}

// kind(value)@offset for words and separators, var(name=value)@offset.
std::string Layout(const Sentence& sentence) {
  std::string out;
  for (unsigned i = 0; i < sentence.getNbToken(kAnyTokenType); ++i) {
    const Token& token = *sentence.getNthToken(i, kAnyTokenType);
    if (!out.empty()) out += ' ';
    out += token.typeToStr();
    out += '(';
    if (token.getType() == Token::TOK_VAR) out += token.getVarName() + "=";
    out += token.getValue();
    out += ")@" + std::to_string(token.getOffset());
    // Every call to Layout also checks that each token's rank equals its place among all tokens.
    EXPECT_EQ(token.getRank(), i) << out;
  }
  return out;
}

// After "alpha", the word "beta" gets a blank separator at offset 5 and starts at 6. A
// one-character separator such as "." needs no blank. A comma becomes the variable SEP, written
// "$SEP", which takes four characters, so the blank after it sits at 6+4=10. With repeats asked
// for, a variable that matches the latest earlier one, passing over SEP, is renamed DBL, and so is
// a third in the row.
TEST(SentenceTest, AddingRules) {
  struct Case {
    const char* name;
    std::vector<Offer> offers;
    bool separate;
    bool repeats;
    const char* layout;
    const char* matching;
  } const cases[] = {
      {"two words get a blank between",
       {Word("alpha"), Word("beta")},
       false,
       false,
       "tok(alpha)@0 sep( )@5 tok(beta)@6",
       "alpha beta"},
      {"a period needs no blank",
       {Word("alpha"), Word(".")},
       false,
       false,
       "tok(alpha)@0 sep(.)@5",
       "alpha."},
      {"a word after a separator needs none",
       {Word("("), Word("alpha"), Word(")")},
       false,
       false,
       "sep(()@0 tok(alpha)@1 sep())@6",
       "(alpha)"},
      {"two separator characters stay a word",
       {Word("alpha"), Word("--")},
       false,
       false,
       "tok(alpha)@0 sep( )@5 tok(--)@6",
       "alpha --"},
      {"a comma is the SEP variable",
       {Word("alpha"), Word(","), Word("beta")},
       false,
       false,
       "tok(alpha)@0 sep( )@5 var(SEP=,)@6 sep( )@10 tok(beta)@11",
       "alpha $SEP beta"},
      {"a comma opening the sentence",
       {Word(","), Word("beta")},
       false,
       false,
       "var(SEP=,)@0 sep( )@4 tok(beta)@5",
       "$SEP beta"},
      {"a comma after a separator",
       {Word("alpha"), Word("."), Word(",")},
       false,
       false,
       "tok(alpha)@0 sep(.)@5 var(SEP=,)@6",
       "alpha.$SEP"},
      {"a word beginning with a comma loses the rest",
       {Word("alpha"), Word(",5")},
       false,
       false,
       "tok(alpha)@0 sep( )@5 var(SEP=,)@6",
       "alpha $SEP"},
      {"a variable holding a comma stays",
       {Word("alpha"), Var("Org", ",x")},
       false,
       false,
       "tok(alpha)@0 sep( )@5 var(Org=,x)@6",
       "alpha $Org"},
      {"offsets count the variable's name",
       {Word("abcd"), Var("Org", "IBM Corp")},
       true,
       false,
       "tok(abcd)@0 sep( )@4 var(Org=IBM Corp)@5",
       "abcd $Org"},
      {"variables side by side",
       {Var("Org", "IBM"), Var("City", "Paris")},
       true,
       false,
       "var(Org=IBM)@0 sep( )@4 var(City=Paris)@5",
       "$Org $City"},
      {"a repeat after a SEP comma is DBL, and so is a third",
       {Var("Person", "John", "John Smith"), Word(","), Var("Person", "Smith", "John Smith"),
        Var("Person", "J.", "John Smith")},
       true,
       true,
       "var(Person=John)@0 sep( )@7 var(SEP=,)@8 sep( )@12 var(DBL=Smith)@13 sep( )@17 "
       "var(DBL=J.)@18",
       "$Person $SEP $DBL $DBL"},
      {"repeats are marked only when asked",
       {Var("Person", "John", "John Smith"), Var("Person", "Smith", "John Smith")},
       true,
       false,
       "var(Person=John)@0 sep( )@7 var(Person=Smith)@8",
       "$Person $Person"},
      {"only the latest other variable is compared",
       {Var("Org", "IBM"), Var("City", "Paris"), Var("Org", "IBM")},
       true,
       true,
       "var(Org=IBM)@0 sep( )@4 var(City=Paris)@5 sep( )@10 var(Org=IBM)@11",
       "$Org $City $Org"},
      {"without a lead term the value is compared",
       {Var("Org", "IBM"), Var("Org", "IBM")},
       true,
       true,
       "var(Org=IBM)@0 sep( )@4 var(DBL=IBM)@5",
       "$Org $DBL"},
      {"a first variable passed over only by SEP stays",
       {Word(","), Var("Org", "IBM")},
       true,
       true,
       "var(SEP=,)@0 sep( )@4 var(Org=IBM)@5",
       "$SEP $Org"},
  };
  for (const Case& c : cases) {
    SentenceForPtnmatching sentence;
    Fill(sentence, c.offers, c.separate, c.repeats);
    EXPECT_EQ(Layout(sentence), c.layout) << c.name;
    EXPECT_STREQ(sentence.getTextForPtnmatching(false), c.matching) << c.name;
    // Every token's offset is its place in the matching text.
    const std::string matching = c.matching;
    for (unsigned i = 0; i < sentence.getNbToken(kAnyTokenType); ++i) {
      const Token& token = *sentence.getNthToken(i, kAnyTokenType);
      const std::string written = token.getType() == Token::TOK_VAR ? "$" + token.getVarName()
                                                                    : std::string(token.getValue());
      EXPECT_EQ(matching.compare(token.getOffset(), written.size(), written), 0)
          << c.name << ": token " << i;
    }
    // The last token must end exactly where the matching text ends, so no blank is added after it.
    const Token& last = *sentence.getLastToken();
    const size_t lastLength = last.getType() == Token::TOK_VAR ? last.getVarName().size() + 1
                                                               : std::strlen(last.getValue());
    EXPECT_EQ(last.getOffset() + lastLength, matching.size()) << c.name << ": text length";
  }
}

TEST(SentenceTest, CapAtTwoHundredTokens) {
  // Word and "." alternately add one token per call.
  auto sentenceOf = [](Sentence& sentence, unsigned tokens, bool endOnWord) {
    for (unsigned i = 0; i < tokens; ++i) {
      // With an even count and endOnWord set, words take the odd places. Either way the last token
      // is a word, so what is offered next gets its blank.
      const bool word = (i % 2 == 0) != (endOnWord && tokens % 2 == 0);
      sentence.addToken(word ? "w" : ".", 0, -1, nullptr);
    }
  };
  struct Case {
    const char* name;
    unsigned before;
    const char* offered;
    unsigned after;
  } const cases[] = {
      {"200 tokens take a word and its blank", 200, "x", 202},
      {"200 tokens take a comma as blank and SEP", 200, ",", 202},
      {"199 tokens take one", 199, ".", 200},
      {"201 tokens take nothing", 201, "x", 201},
  };
  // The cap is checked before a token is added, so a sentence at 200 tokens still takes a word
  // with its blank, or a comma with its blank and SEP, reaching 202. At 201 tokens nothing more
  // goes in.
  for (const Case& c : cases) {
    Sentence sentence;
    sentenceOf(sentence, c.before, true);
    ASSERT_EQ(sentence.getNbToken(kAnyTokenType), c.before) << c.name;
    sentence.addToken(c.offered, 0, -1, nullptr);
    EXPECT_EQ(sentence.getNbToken(kAnyTokenType), c.after) << c.name;
    // Each of the three forms of addToken is tried, and none of them may pass 202 tokens. Once the
    // count is over 200, all of them are refused.
    sentence.addToken("y", 0, -1, nullptr);
    Token source(Token::TOK_VAR, "v", 0, "V", "", 1);
    sentence.addToken(source, true, true);
    sentence.addToken(Token::TOK_WORD, "z", 0, "", "", -1);
    EXPECT_LE(sentence.getNbToken(kAnyTokenType), 202u) << c.name;
    if (c.after > 200) {
      EXPECT_EQ(sentence.getNbToken(kAnyTokenType), c.after) << c.name << ": further calls";
    }
  }
}

TEST(SentenceTest, TextsAndLookups) {
  SentenceForPtnmatching sentence;
  sentence.setName("s1");
  sentence.addToken("Alpha", 10, -1, nullptr);
  Token org(Token::TOK_VAR, "IBM", 16, "Org", "", 5);
  sentence.addToken(org, true, false);
  // A line break is added as a separator, so "beta" after it gets no blank.
  sentence.addToken("\n", 19, -1, nullptr);
  sentence.addToken("beta", 20, -1, nullptr);
  sentence.addToken(".", 24, -1, nullptr);

  EXPECT_STREQ(sentence.getTextForPtnmatching(false), "Alpha $Org\nbeta.");
  // Display form: only blank separators are shown, and none is put back.
  EXPECT_STREQ(sentence.getTextForPtnmatching(true), "Alpha $Org[IBM]beta");
  // The plain text holds the values and drops the line-break separator but keeps ".".
  EXPECT_STREQ(sentence.getText(), "Alpha IBMbeta.") << "no \"\\n\" token";

  // Offsets are places in the matching text. A lookup answers only at a token's first character,
  // so offset 6, the "$" of "$Org", finds the variable while 7 finds nothing. Form lookups ignore
  // case and also match a variable's value. Counting within one kind, the separators are " ", "\n"
  // and ".", which makes "." the third.
  struct Lookup {
    const char* name;
    Token* found;
    const char* value;  // null: no token
  } const lookups[] = {
      {"offset 0", sentence.getTokenFromOffset(0), "Alpha"},
      {"inside a word", sentence.getTokenFromOffset(2), nullptr},
      {"the variable's $", sentence.getTokenFromOffset(6), "IBM"},
      {"inside the variable's name", sentence.getTokenFromOffset(7), nullptr},
      {"past the text", sentence.getTokenFromOffset(100), nullptr},
      {"form without regard to case", sentence.getTokenByForm("ALPHA"), "Alpha"},
      {"form of a variable's value", sentence.getTokenByForm("ibm"), "IBM"},
      {"no such form", sentence.getTokenByForm("gamma"), nullptr},
      {"second word", sentence.getNthToken(1, Token::TOK_WORD), "beta"},
      {"third word", sentence.getNthToken(2, Token::TOK_WORD), nullptr},
      {"first variable", sentence.getNthToken(0, Token::TOK_VAR), "IBM"},
      {"third separator", sentence.getNthToken(2, Token::TOK_SEP), "."},
      {"any kind", sentence.getNthToken(2, kAnyTokenType), "IBM"},
      {"beyond the end", sentence.getNthToken(7, kAnyTokenType), nullptr},
  };
  for (const Lookup& l : lookups) {
    if (l.value == nullptr) {
      EXPECT_EQ(l.found, nullptr) << l.name;
    } else if (l.found == nullptr) {
      ADD_FAILURE() << l.name << ": no token";
    } else {
      EXPECT_STREQ(l.found->getValue(), l.value) << l.name;
    }
  }
  EXPECT_EQ(sentence.getNbToken(kAnyTokenType), 6u);
  EXPECT_EQ(sentence.getNbToken(Token::TOK_SEP), 3u);
  EXPECT_EQ(sentence.getNbToken(Token::TOK_VAR), 1u);
  // The document offset is the one the token was built with, 16, while its offset in the matching
  // text is 6.
  EXPECT_EQ(sentence.getNthToken(2, kAnyTokenType)->getDocOffset(), 16);

  std::ostringstream xml;
  sentence.toXml(xml);
  // The tokens are written with their matching-text offsets, and the variable also carries its
  // name.
  EXPECT_EQ(xml.str(),
            "<sentence name=\"s1\"><text>Alpha IBMbeta.</text>"
            "<matching>Alpha $Org\nbeta.</matching><tokens>"
            "<tok offset=\"0\">Alpha</tok><sep offset=\"5\"> </sep>"
            "<var name=\"Org\" offset=\"6\">IBM</var><sep offset=\"10\">\n</sep>"
            "<tok offset=\"11\">beta</tok><sep offset=\"15\">.</sep>"
            "</tokens></sentence>");
}

TEST(SentenceTest, InitEmptiesAndReusesThePool) {
  SentenceForPtnmatching sentence(7);
  EXPECT_EQ(sentence.getId(), 7u);
  // init on a sentence that was never filled must work as well.
  sentence.init();  // never filled
  sentence.addToken("alpha", 0, -1, nullptr);
  Token* first = sentence.getNthToken(0, kAnyTokenType);
  // The 120 separators take the pool past its first block of fifty, so reuse is checked across
  // several blocks.
  for (int i = 0; i < 120; ++i) sentence.addToken(".", 0, -1, nullptr);
  Token org(Token::TOK_VAR, "IBM", 0, "Org", "", 5);
  sentence.addToken(org, true, false);
  sentence.setValid();
  sentence.setName("old");
  EXPECT_STREQ(sentence.getTextForPtnmatching(true), "alpha$Org[IBM]");
  EXPECT_STRNE(sentence.getText(), "");

  // init empties the tokens, the validity flag, the name and the built texts, but keeps the id.
  sentence.init();
  EXPECT_EQ(sentence.getNbToken(kAnyTokenType), 0u);
  EXPECT_EQ(sentence.getLastToken(), nullptr);
  EXPECT_FALSE(sentence.isValid());
  EXPECT_STREQ(sentence.getName(), "");
  EXPECT_EQ(sentence.getId(), 7u);
  sentence.addToken("beta", 0, -1, nullptr);
  // The pool keeps its blocks, so the next token takes the first slot again, and its offset starts
  // over from 0.
  EXPECT_EQ(sentence.getNthToken(0, kAnyTokenType), first) << "the first block is reused";
  EXPECT_EQ(first->getOffset(), 0);
  EXPECT_STREQ(sentence.getText(), "beta");
  EXPECT_STREQ(sentence.getTextForPtnmatching(false), "beta");
  EXPECT_STREQ(sentence.getTextForPtnmatching(true), "beta") << "no text of the last sentence";
  EXPECT_EQ(sentence.getTokenFromOffset(0), first);
}

// getText and the matching text are built on the first call and kept from then on. Tokens added
// afterwards do not show in them, so a caller must finish adding before asking for either. The
// display text, first asked for after "beta", holds both words.
TEST(SentenceTest, CachedTextsStayAsBuilt) {
  SentenceForPtnmatching sentence;
  sentence.addToken("alpha", 0, -1, nullptr);
  EXPECT_STREQ(sentence.getText(), "alpha");
  EXPECT_STREQ(sentence.getTextForPtnmatching(false), "alpha");
  sentence.addToken("beta", 0, -1, nullptr);
  EXPECT_STREQ(sentence.getText(), "alpha");
  EXPECT_STREQ(sentence.getTextForPtnmatching(false), "alpha");
  EXPECT_STREQ(sentence.getTextForPtnmatching(true), "alpha beta") << "built only now";
}

// Tokens are handed out from contiguous blocks of fifty, so the fiftieth lies 49 places after the
// first. reset keeps the blocks and starts again from the first slot.
TEST(TokenFactoryTest, BlocksOfFiftyKeptFromTheFirst) {
  PEMB::DvmTokenFactory pool;
  pool.reset();  // nothing allocated yet
  std::vector<Token*> handed;
  for (int i = 0; i < 120; ++i) {
    handed.push_back(pool.createToken(Token::TOK_WORD, "w", i, nullptr, nullptr, -1));
  }
  EXPECT_EQ(handed[49] - handed[0], 49) << "one block of fifty";
  pool.reset();
  // A reused token is set afresh. A null value reads as "", and the matching-text offset reads -1
  // whatever document offset is given, while the name and tag come from the call.
  Token* again = pool.createToken(Token::TOK_VAR, nullptr, 3, "V", nullptr, 4);
  EXPECT_EQ(again, handed[0]);
  EXPECT_STREQ(again->getValue(), "");
  EXPECT_EQ(again->getVarName(), "V");
  EXPECT_EQ(again->getOffset(), -1);
  EXPECT_EQ(again->getTag(), 4);
}

// An empty token shares its offset with the token after it: the first
// answers for the offset, also when looking up forms.
TEST(SentenceTest, FirstTokenAtAnOffsetAnswersForIt) {
  Sentence sentence;
  Token empty(Token::TOK_WORD, "", 0, nullptr, nullptr, -1);
  Token hidden(Token::TOK_WORD, "hidden", 0, nullptr, nullptr, -1);
  Token seen(Token::TOK_WORD, "seen", 0, nullptr, nullptr, -1);
  // The tokens stay owned by the test, so the sentence must not outlive them. No blank is added
  // between trusted tokens: "seen" starts at 6, right after the six characters of "hidden".
  sentence.addTrustedToken(&empty);
  sentence.addTrustedToken(&hidden);
  sentence.addTrustedToken(&seen);
  EXPECT_EQ(sentence.getTokenFromOffset(0), &empty);
  EXPECT_EQ(sentence.getTokenFromOffset(6), &seen);
  EXPECT_EQ(sentence.getTokenByForm("hidden"), nullptr);
  EXPECT_EQ(sentence.getTokenByForm("SEEN"), &seen);
}

// A refill after reset() hands out the same tokens from every block, each
// set afresh: a copy takes all of its source but nothing of the token's
// previous fill.
TEST(TokenFactoryTest, RefillReusesEveryBlock) {
  // The first fill sets every field, so leftovers from it would show after the refill.
  PEMB::DvmTokenFactory pool;
  std::vector<Token*> handed;
  for (int i = 0; i < 120; ++i) {
    handed.push_back(pool.createToken(Token::TOK_VAR, "long value of a first fill", i, "Name",
                                      "lead of the first fill", 7));
  }
  pool.reset();
  Token source(Token::TOK_WORD, "w", 9, nullptr, nullptr, -1);
  for (int i = 0; i < 120; ++i) {
    // Even places are built and odd ones copied, so both ways of filling a token are checked for
    // leftovers.
    Token* again = i % 2 == 0 ? pool.createToken(Token::TOK_WORD, "w", 9, nullptr, nullptr, -1)
                              : pool.copyToken(source);
    ASSERT_EQ(again, handed[static_cast<size_t>(i)]) << i;
    EXPECT_STREQ(again->getValue(), "w") << i;
    EXPECT_EQ(again->getVarName(), "") << i;
    // A word given no lead term takes its value as the lead term.
    EXPECT_EQ(again->getLeadterm(), "w") << i;
    EXPECT_EQ(again->getTag(), -1) << i;
    EXPECT_EQ(again->getDocOffset(), 9) << i;
  }
}

// Taken tokens move with their pool: the source refills from another pool
// and leaves them as they were, and the taker reuses the source's blocks.
TEST(SentenceTest, TakenTokensMoveWithTheirPool) {
  SentenceForPtnmatching source;
  source.addToken("alpha", 4, -1, nullptr);
  source.addToken("beta", 9, -1, nullptr);
  EXPECT_STREQ(source.getTextForPtnmatching(false), "alpha beta");
  SentenceForPtnmatching taker;
  std::vector<Token*> tokens;
  // The source gives up its three tokens in order, alpha, blank and beta, and is left empty. The
  // taker does not add them by itself.
  taker.takeTokensOf(source, tokens);
  ASSERT_EQ(tokens.size(), 3u);
  EXPECT_EQ(source.getNbToken(kAnyTokenType), 0u);
  EXPECT_STREQ(source.getTextForPtnmatching(false), "") << "the source's text goes too";
  EXPECT_EQ(taker.getNbToken(kAnyTokenType), 0u) << "taken, not yet added";
  // The taken blank is not added back. The adding rules put in a fresh blank and recompute the
  // offsets for the new order.
  taker.addToken(tokens[2], false, false);
  taker.addToken(tokens[0], false, false);

  source.init();
  // Sixty words take the source past a block of fifty, yet no taken token changes, so the source
  // is filling blocks of its own.
  for (int i = 0; i < 60; ++i) source.addToken("gamma", 0, -1, nullptr);
  for (const Token* token : tokens) EXPECT_STRNE(token->getValue(), "gamma");
  EXPECT_STREQ(taker.getTextForPtnmatching(false), "beta alpha");
  EXPECT_EQ(Layout(taker), "tok(beta)@0 sep( )@4 tok(alpha)@5");
  // The third token is "alpha", which keeps the document offset 4 it was given in the source.
  EXPECT_EQ(taker.getNthToken(2, kAnyTokenType)->getDocOffset(), 4);
  // New tokens of the taker come after the taken ones in their pool.
  taker.addToken("delta", 0, -1, nullptr);
  // The new token comes from the taker's pool, since none of the taken tokens now holds "delta".
  for (const Token* token : tokens) EXPECT_STRNE(token->getValue(), "delta");
  EXPECT_EQ(Layout(taker), "tok(beta)@0 sep( )@4 tok(alpha)@5 sep( )@10 tok(delta)@11");
}

// Taking all tokens takes the texts the source built, which must be those
// the tokens make; what the source had not built is built by the taker, and
// the source, refilled, builds its own again.
TEST(SentenceTest, TakenAllTokensKeepTheirTexts) {
  // Each case builds a different set of texts in the source before the taking, so every
  // combination of built and unbuilt texts is tried.
  struct Case {
    const char* name;
    bool plainBuilt;
    bool bracketedBuilt;
  } const cases[] = {
      {"neither text built", false, false},
      {"matching text built", true, false},
      {"display text built", false, true},
      {"both built", true, true},
  };
  const std::vector<Offer> offers = {Word("alpha"), Var("Org", "IBM"), Word(","), Word("beta")};
  // A sentence filled directly with the same offers gives the texts and layout the taker must end
  // up with.
  SentenceForPtnmatching reference;
  Fill(reference, offers, true, false);
  const std::string plain = reference.getTextForPtnmatching(false);
  const std::string bracketed = reference.getTextForPtnmatching(true);
  for (const Case& c : cases) {
    SentenceForPtnmatching source;
    SentenceForPtnmatching taker;
    // The taker's texts of an earlier sentence must not survive.
    taker.addToken("stale", 0, -1, nullptr);
    EXPECT_STREQ(taker.getTextForPtnmatching(false), "stale") << c.name;
    taker.init();
    // A second round repeats the taking with pools that have already been used and reset once.
    for (int round = 0; round < 2; ++round) {
      Fill(source, offers, true, false);
      if (c.plainBuilt) source.getTextForPtnmatching(false);
      if (c.bracketedBuilt) source.getTextForPtnmatching(true);
      taker.takeAllTokensOf(source);
      EXPECT_EQ(taker.getTextForPtnmatching(false), plain) << c.name << ", round " << round;
      EXPECT_EQ(taker.getTextForPtnmatching(true), bracketed) << c.name << ", round " << round;
      EXPECT_EQ(Layout(taker), Layout(reference)) << c.name;
      // After taking all the tokens, the source has no text of either kind left.
      EXPECT_STREQ(source.getTextForPtnmatching(false), "") << c.name;
      EXPECT_STREQ(source.getTextForPtnmatching(true), "") << c.name;
      source.init();
      source.addToken("gamma", 0, -1, nullptr);
      // Refilled after init, the source builds its texts from its new tokens, not from what it had
      // before.
      EXPECT_STREQ(source.getTextForPtnmatching(false), "gamma") << c.name;
      EXPECT_STREQ(source.getTextForPtnmatching(true), "gamma") << c.name;
      source.init();
      taker.init();
    }
  }
}

// A word given as a string of known length is added exactly as the same
// word given as a C string, adding rules included.
TEST(SentenceTest, WordsOfKnownLengthFollowTheSameRules) {
  // The list includes an empty word, a comma, a word starting with a comma, a one-character
  // separator and a two-character one, so each adding rule is met by both forms.
  const char* const words[] = {"alpha", "", ",", ",x", ".", "--", "beta", "("};
  Sentence byPointer;
  Sentence byString;
  for (const char* word : words) {
    byPointer.addToken(word, 3, 8, "lead");
    byString.addToken(std::string(word), 3, 8, "lead");
  }
  ASSERT_EQ(Layout(byString), Layout(byPointer));
  for (unsigned i = 0; i < byPointer.getNbToken(kAnyTokenType); ++i) {
    const Token& a = *byPointer.getNthToken(i, kAnyTokenType);
    const Token& b = *byString.getNthToken(i, kAnyTokenType);
    EXPECT_EQ(b.getValueString(), a.getValueString()) << i;
    EXPECT_EQ(b.getLeadterm(), a.getLeadterm()) << i;
    EXPECT_EQ(b.getTag(), a.getTag()) << i;
    EXPECT_EQ(b.getDocOffset(), a.getDocOffset()) << i;
  }
  EXPECT_STREQ(byString.getText(), byPointer.getText());
}

}  // namespace

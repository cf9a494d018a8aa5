// PEMB::Sentence: the tokens of one sentence as the text-link patterns see
// them, and PEMB::SentenceForPtnmatching, the copy the matcher runs on.
//
// A document walk appends every word and recognised concept of the current
// sentence; at the sentence end the matcher copies it, or takes its tokens,
// into a SentenceForPtnmatching, where typed concepts have become variable
// tokens.
// Its matching text (each variable written "$" and its name) is what the
// pattern library searches; every token records its offset in that text and
// its rank in the sentence, so that a hit maps back to tokens.
//
// Adding a token (addToken) keeps the matching text well formed: a blank
// separator between two non-separators, a one-character word of the pattern
// library's separator set (rexoblanks) as a separator, a word beginning with
// a comma as the variable "," named "SEP" (the rest of the word is dropped),
// and, when asked, a variable repeating the lead term of the previous
// meaningful variable renamed "DBL". addTrustedToken appends as it is.
//
// Ownership: every token belongs to the sentence's pool (DvmTokenFactory).
// Pointers handed out stay valid until init() or destruction; init() makes
// the pool hand the same objects out again. A matching sentence may take
// another sentence's pool (takeTokensOf, takeAllTokensOf): the tokens then
// live as long as the taker's pool does. addToken(Token*, ...) takes only
// tokens of this sentence's pool (a token from elsewhere goes through
// addToken(Token&, ...), which copies it). Not copyable.
//
// Thread-safety: none; a sentence belongs to one walk.
//
// Limits: a call made while the sentence holds more than kMaxTokens tokens
// is ignored without a message; one call appends at most two tokens, so a
// sentence holds at most kMaxTokens + 2.
//
// Errors: nothing throws except std::bad_alloc. The cached texts are built
// on first request and not rebuilt while they are non-empty: tokens added
// afterwards do not change them.
#ifndef PEMB_EXTRACTOR_PATTERNS_SENTENCE_H_
#define PEMB_EXTRACTOR_PATTERNS_SENTENCE_H_

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "Extractor/src/patterns/DvmTokenFactory.h"
#include "common/Tokenizer.h"

namespace PEMB {

// Wherever a kind is asked for, this value stands for every kind.
constexpr Token::type kAnyTokenType = static_cast<Token::type>(5);

class Sentence {
 public:
  // More tokens than this and further calls are ignored.
  static constexpr unsigned kMaxTokens = 200;

  Sentence();
  explicit Sentence(int id);
  virtual ~Sentence();
  Sentence(const Sentence&) = delete;
  Sentence& operator=(const Sentence&) = delete;

  // A word token (no variable name): plain words carry tag -1 and no lead
  // term, concepts their type id and, when indexing, their lead term.
  void addToken(const char* value, int docOffset, int tag, const char* leadTerm);
  // The same for a value whose length is known.
  void addToken(std::string_view value, int docOffset, int tag, const char* leadTerm);
  // A pool token of `kind`, added without separating variables or marking
  // repeats.
  void addToken(Token::type kind, const char* value, int docOffset, const char* varName,
                const char* leadTerm, int tag);
  // A pool copy of kind, value, document offset, variable name, lead term
  // and tag of `source`.
  void addToken(Token& source, bool separateVariable, bool markRepeats);
  // `token` must come from this sentence's pool. `separateVariable` puts a
  // blank separator before a variable; `markRepeats` renames "DBL" a
  // variable whose lead term equals that of the latest variable not named
  // "DBL" or "SEP".
  void addToken(Token* token, bool separateVariable, bool markRepeats);
  // Appends without any rule: the token takes the text length as offset and
  // the token count as rank.
  void addTrustedToken(Token* token);

  // The values of all tokens except those that are exactly "\n".
  const char* getText();

  // Number of tokens of `kind` (kAnyTokenType: all).
  unsigned getNbToken(Token::type kind) const;
  // The n-th (0-based) token of `kind` in sentence order, null when fewer.
  Token* getNthToken(unsigned n, Token::type kind) const;
  // The first token given exactly this offset, null inside or past a token.
  Token* getTokenFromOffset(unsigned offset) const;
  // The token of lowest offset whose value equals `form` lower-cased byte
  // by byte; null when none.
  Token* getTokenByForm(std::string form) const;
  // Null for an empty sentence.
  Token* getLastToken() const { return tokens_.empty() ? nullptr : tokens_.back(); }

  unsigned getId() const { return id_; }
  void setId(int id) { id_ = static_cast<unsigned>(id); }
  const char* getName() const { return name_.c_str(); }
  void setName(const char* name) { name_ = name != nullptr ? name : ""; }
  bool isValid() const { return valid_; }
  void setValid() { valid_ = true; }

  // <sentence name="..."><text>...</text><tokens>...</tokens></sentence>,
  // nothing escaped, no line breaks.
  virtual void toXml(std::ostream& out);
  // Empties the sentence (tokens, name, texts, length, valid flag) and
  // rewinds its pool; the id stays.
  virtual void init();

 protected:
  // toXml with, when `matching` is not null, "<matching>" and that text
  // right after "</text>".
  void writeXml(std::ostream& out, const char* matching);
  const std::vector<Token*>& tokens() const { return tokens_; }
  // The length of the matching text the tokens added so far make.
  int textLength() const { return textLength_; }

 protected:
  // See SentenceForPtnmatching::takeTokensOf and takeAllTokensOf; the
  // cached text of both is forgotten. `tokens` null: the tokens stay added;
  // else the texts a derived source built from them go too.
  void takeTokens(Sentence& source, std::vector<Token*>* tokens);
  // Forgets the texts a derived sentence builds from its tokens.
  virtual void forgetDerivedTexts() {}

 private:
  // Token from the pool, unless the sentence is full (then null).
  Token* takeToken(Token::type kind, std::string_view value, int docOffset, const char* varName,
                   const char* leadTerm, int tag);
  void addBlankSeparator();
  bool isFull() const { return tokens_.size() > kMaxTokens; }
  bool lastIsSeparator() const { return tokens_.back()->getType() == Token::TOK_SEP; }

  std::vector<Token*> tokens_;
  // The offset each token took, in token order: never decreasing, so that
  // a token is found by its offset by halves.
  std::vector<int> offsets_;
  std::string name_;
  std::string text_;
  int textLength_ = 0;
  unsigned id_ = 0;
  bool valid_ = false;
  DvmTokenFactory pool_;
};

class SentenceForPtnmatching : public Sentence {
 public:
  SentenceForPtnmatching() = default;
  explicit SentenceForPtnmatching(int id) : Sentence(id) {}
  ~SentenceForPtnmatching() override = default;

  // The matching text: separators as they are, a blank between two
  // non-separators, variables as "$" and the name. `bracketed` gives the
  // display form: "$name[value]" for variables and only the blank
  // separators.
  const char* getTextForPtnmatching(bool bracketed);

  // Moves the tokens of `source` (any sentence), in order, into `tokens`,
  // and the pool that holds them into this sentence; `source` is left empty
  // (its name, id and valid flag stay) with this sentence's former pool.
  // This sentence must hold no token: the moved tokens become its own only
  // as they are added again (addToken(Token*, ...)), which spares copying
  // each one.
  void takeTokensOf(Sentence& source, std::vector<Token*>& tokens);
  // The same, except that the tokens stay added as they are, with their
  // offsets and ranks, and the matching texts `source` built go along.
  void takeAllTokensOf(SentenceForPtnmatching& source);

  // Adds "<matching>" and the plain matching text after the sentence text.
  void toXml(std::ostream& out) override;
  // Also forgets both matching texts.
  void init() override;

 protected:
  void forgetDerivedTexts() override;

 private:
  std::string matchingText_;
  std::string bracketedText_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PATTERNS_SENTENCE_H_

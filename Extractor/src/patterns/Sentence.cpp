/*
 * Builds a sentence's token list and the texts derived from it. Tokens come from the sentence's
 * pool, and every addToken path ends in the Token* overload. That overload retypes one-character
 * separator words, puts blank separators between items, replaces commas with a separator variable
 * and renames repeated variables, before addTrustedToken stamps the token's offset and rank.
 * Offsets count a variable as '$' plus its name. SentenceForPtnmatching caches two matching texts
 * built from the tokens; init and the token transfers must clear these caches or move them along
 * with the tokens.
 */
#include "Extractor/src/patterns/Sentence.h"

#include <algorithm>
#include <cstring>

#include "Extractor/src/patterns/PtnExpansable.h"
#include "common/StringUtil.h"

namespace PEMB {

namespace {

const char kSeparatorVariable[] = "SEP";
const char kRepeatVariable[] = "DBL";
constexpr std::string_view kBlank(" ", 1);
constexpr std::string_view kComma(",", 1);

std::string_view textOrEmpty(const char* text) {
  return text != nullptr ? std::string_view(text) : std::string_view();
}

// A word of one character of the pattern library's separator set.
bool isSeparatorWord(const char* value) {
  // value[1] is read only after value[0] proves not to be the terminator, so an empty word is
  // never taken for a separator.
  return value[0] != '\0' && value[1] == '\0' && isRexoSeparator(value[0]);
}

}  // namespace

// ------------------------------------------------------------ sentence

Sentence::Sentence() = default;

Sentence::Sentence(int id) : id_(static_cast<unsigned>(id)) {}

Sentence::~Sentence() = default;

Token* Sentence::takeToken(Token::type kind, std::string_view value, int docOffset,
                           const char* varName, const char* leadTerm, int tag) {
  // A full sentence takes nothing, so a long text without a break does not
  // grow the pool token by token.
  if (isFull()) return nullptr;
  return pool_.createToken(kind, value, docOffset, varName, leadTerm, tag);
}

void Sentence::addToken(const char* value, int docOffset, int tag, const char* leadTerm) {
  addToken(textOrEmpty(value), docOffset, tag, leadTerm);
}

void Sentence::addToken(std::string_view value, int docOffset, int tag, const char* leadTerm) {
  Token* token = takeToken(Token::TOK_WORD, value, docOffset, nullptr, leadTerm, tag);
  if (token != nullptr) addToken(token, false, false);
}

void Sentence::addToken(Token::type kind, const char* value, int docOffset, const char* varName,
                        const char* leadTerm, int tag) {
  Token* token = takeToken(kind, textOrEmpty(value), docOffset, varName, leadTerm, tag);
  if (token != nullptr) addToken(token, false, false);
}

void Sentence::addToken(Token& source, bool separateVariable, bool markRepeats) {
  // A full sentence takes nothing (see takeToken). The offset and rank of
  // the copy are set when it is appended.
  if (isFull()) return;
  addToken(pool_.copyToken(source), separateVariable, markRepeats);
}

void Sentence::addBlankSeparator() {
  addTrustedToken(pool_.createToken(Token::TOK_SEP, kBlank, 0, nullptr, nullptr, -1));
}

void Sentence::addToken(Token* token, bool separateVariable, bool markRepeats) {
  if (isFull()) return;
  // The retyping happens before the spacing check below, so a one-character separator word gets no
  // blank separator in front of it.
  if (token->getType() == Token::TOK_WORD && isSeparatorWord(token->getValue())) {
    token->setType(Token::TOK_SEP);
  }
  if (!tokens_.empty() && token->getType() != Token::TOK_SEP && !lastIsSeparator()) {
    addBlankSeparator();
  }
  // Any non-variable token whose value starts with a comma is not appended. A fresh SEP variable
  // with the value "," takes its place, preceded by a blank word when the last token is not a
  // separator. The rename and spacing steps below never see this case.
  if (token->getValue()[0] == ',' && token->getType() != Token::TOK_VAR) {
    if (!tokens_.empty() && !lastIsSeparator()) {
      addToken(pool_.createToken(Token::TOK_WORD, kBlank, 0, nullptr, nullptr, -1), false, false);
    }
    addTrustedToken(pool_.createToken(Token::TOK_VAR, kComma, 0, kSeparatorVariable, nullptr, -1));
    return;
  }
  if (token->getType() == Token::TOK_VAR && markRepeats) {
    // Only the latest variable that is neither DBL nor SEP is compared. An equal lead term renames
    // the new variable DBL, any other ends the search, and when none is found the name stays as
    // given.
    for (auto earlier = tokens_.rbegin(); earlier != tokens_.rend(); ++earlier) {
      const Token& other = **earlier;
      if (other.getType() != Token::TOK_VAR || other.getVarName() == kRepeatVariable ||
          other.getVarName() == kSeparatorVariable) {
        continue;
      }
      if (other.getLeadterm() == token->getLeadterm()) token->setVarName(kRepeatVariable);
      break;
    }
  }
  if (token->getType() == Token::TOK_VAR && separateVariable && !tokens_.empty() &&
      !lastIsSeparator()) {
    addBlankSeparator();
  }
  addTrustedToken(token);
}

void Sentence::addTrustedToken(Token* token) {
  // The offset is the text length before this token and the rank is its index, so offsets_ never
  // decreases and can be binary-searched. Example: word "le", a blank separator and variable PERS
  // get offsets 0, 2 and 3, and the length ends at 8, since "$PERS" counts 5.
  token->setOffset(static_cast<unsigned>(textLength_));
  token->setRank(static_cast<unsigned>(tokens_.size()));
  tokens_.push_back(token);
  offsets_.push_back(textLength_);
  textLength_ +=
      static_cast<int>(token->getType() == Token::TOK_VAR ? token->getVarName().size() + 1
                                                          : token->getValueString().size());
}

const char* Sentence::getText() {
  // The text is built once and cached, leaving out line-break tokens. An empty sentence gives an
  // empty text, which is built again on each call.
  if (text_.empty()) {
    for (const Token* token : tokens_) {
      if (std::strcmp(token->getValue(), "\n") != 0) text_ += token->getValue();
    }
  }
  return text_.c_str();
}

unsigned Sentence::getNbToken(Token::type kind) const {
  if (kind == kAnyTokenType) return static_cast<unsigned>(tokens_.size());
  unsigned count = 0;
  for (const Token* token : tokens_) {
    if (token->getType() == kind) ++count;
  }
  return count;
}

Token* Sentence::getNthToken(unsigned n, Token::type kind) const {
  if (kind == kAnyTokenType) return n < tokens_.size() ? tokens_[n] : nullptr;
  for (Token* token : tokens_) {
    // n counts only tokens of the asked kind, so n = 1 with words asked returns the second word.
    // The post-decrement tests n before lowering it.
    if (token->getType() == kind && n-- == 0) return token;
  }
  return nullptr;
}

Token* Sentence::getTokenFromOffset(unsigned offset) const {
  // The first token at an offset answers for it: the ones after it there
  // are empty.
  const auto found = std::lower_bound(offsets_.begin(), offsets_.end(), static_cast<int>(offset));
  // An offset inside a token, or past the last token, has no exact entry and gives null.
  return found != offsets_.end() && *found == static_cast<int>(offset)
             ? tokens_[static_cast<size_t>(found - offsets_.begin())]
             : nullptr;
}

Token* Sentence::getTokenByForm(std::string form) const {
  // Both sides are lowered, so the match ignores case. form is taken by value, so the caller's
  // string is left as it was.
  xt::StringUtil::tolower(form);
  std::string value;
  for (size_t i = 0; i < tokens_.size(); ++i) {
    if (i > 0 && offsets_[i] == offsets_[i - 1]) continue;  // only the first at an offset
    value = tokens_[i]->getValue();
    xt::StringUtil::tolower(value);
    if (value == form) return tokens_[i];
  }
  return nullptr;
}

void Sentence::toXml(std::ostream& out) { writeXml(out, nullptr); }

void Sentence::writeXml(std::ostream& out, const char* matching) {
  out << "<sentence name=\"" << name_ << "\"><text>" << getText() << "</text>";
  if (matching != nullptr) out << "<matching>" << matching << "</matching>";
  out << "<tokens>";
  for (const Token* token : tokens_) token->toXml(out);
  out << "</tokens></sentence>";
}

void Sentence::init() {
  tokens_.clear();
  offsets_.clear();
  name_.clear();
  text_.clear();
  textLength_ = 0;
  valid_ = false;
  // Every derived value is reset along with the pool, so the next sentence starts again at offset
  // 0 and rank 0.
  pool_.reset();
}

void Sentence::takeTokens(Sentence& source, std::vector<Token*>* tokens) {
  // The pools are swapped, not moved. The receiver now holds the source's tokens, and the source
  // gets the receiver's former pool.
  pool_.swap(source.pool_);
  text_.clear();
  source.text_.clear();
  if (tokens == nullptr) {
    tokens_.swap(source.tokens_);
    offsets_.swap(source.offsets_);
    textLength_ = source.textLength_;
  } else {
    // With a vector given, the tokens go to the caller and this sentence lists none, though its
    // pool now holds them. The source's matching texts are dropped because its tokens have left.
    tokens->clear();
    tokens->swap(source.tokens_);
    tokens_.clear();
    offsets_.clear();
    textLength_ = 0;
    source.forgetDerivedTexts();
  }
  source.tokens_.clear();
  source.offsets_.clear();
  source.textLength_ = 0;
}

// ------------------------------------------------------------ matching sentence

const char* SentenceForPtnmatching::getTextForPtnmatching(bool bracketed) {
  // There are two cached texts. The plain one writes every separator and shows a variable as
  // $NAME; the bracketed one keeps only blank separators and writes $NAME[value].
  std::string& text = bracketed ? bracketedText_ : matchingText_;
  if (!text.empty()) return text.c_str();
  // Built for every sentence: measured first, then written in place, which
  // beats growing the string by small appends.
  auto kept = [bracketed](const Token* token) {
    return !bracketed || token->getValueString() == " ";
  };
  size_t size = 0;
  bool afterWord = false;  // the previous item written was a word or a variable
  for (const Token* token : tokens()) {
    if (token->getType() == Token::TOK_SEP) {
      if (kept(token)) size += token->getValueString().size();
      afterWord = false;
      continue;
    }
    // A space is owed only between two items that have no separator token between them.
    if (afterWord) ++size;
    if (token->getType() == Token::TOK_VAR) {
      size += 1 + token->getVarName().size();
      // Example: word "le", a blank, then variable PERS with the value Jean. The plain text "le
      // $PERS" measures 2+1+5 = 8 bytes; the bracketed "le $PERS[Jean]" measures 2+1+5+2+4 = 14.
      if (bracketed) size += 2 + std::strlen(token->getValue());
    } else {
      size += token->getValueString().size();
    }
    afterWord = true;
  }
  // With nothing to write, the cache stays empty and is measured again on the next call.
  if (size == 0) return text.c_str();
  // The writing pass must mirror the measuring pass exactly, or it would write past the resized
  // buffer.
  text.resize(size);
  char* out = &text[0];
  auto put = [&out](std::string_view part) {
    std::memcpy(out, part.data(), part.size());
    out += part.size();
  };
  afterWord = false;
  for (const Token* token : tokens()) {
    if (token->getType() == Token::TOK_SEP) {
      if (kept(token)) put(token->getValueString());
      afterWord = false;
      continue;
    }
    if (afterWord) *out++ = ' ';
    if (token->getType() == Token::TOK_VAR) {
      *out++ = '$';
      put(token->getVarName());
      if (bracketed) {
        *out++ = '[';
        put(token->getValue());
        *out++ = ']';
      }
    } else {
      put(token->getValueString());
    }
    afterWord = true;
  }
  return text.c_str();
}

void SentenceForPtnmatching::takeTokensOf(Sentence& source, std::vector<Token*>& tokens) {
  takeTokens(source, &tokens);
  // The tokens have gone to the caller, so any texts built from the old list are dropped.
  forgetDerivedTexts();
}

void SentenceForPtnmatching::takeAllTokensOf(SentenceForPtnmatching& source) {
  takeTokens(source, nullptr);
  // The same tokens make the same texts: those built already go along.
  matchingText_.swap(source.matchingText_);
  bracketedText_.swap(source.bracketedText_);
  source.forgetDerivedTexts();
}

void SentenceForPtnmatching::forgetDerivedTexts() {
  matchingText_.clear();
  bracketedText_.clear();
}

void SentenceForPtnmatching::toXml(std::ostream& out) {
  writeXml(out, getTextForPtnmatching(false));
}

void SentenceForPtnmatching::init() {
  Sentence::init();
  matchingText_.clear();
  bracketedText_.clear();  // else the next sentence would be shown with this one's text
}

}  // namespace PEMB

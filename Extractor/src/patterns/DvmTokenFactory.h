// PEMB::DvmTokenFactory: the token pool of one sentence.
//
// Tokens are handed out from blocks of kBlockSize default tokens, so that a
// sentence refilled after reset() reuses its blocks, and the texts its
// tokens hold, instead of allocating them again. A new pool holds no block;
// its first request allocates one. A pool keeps the blocks of its longest
// fill (a sentence caps its tokens, so a few blocks at most).
//
// Ownership: the pool owns every block and its tokens; pointers handed out
// stay valid until reset() (the tokens are handed out again, from the first
// one on) or destruction. Not copyable.
//
// Thread-safety: none. Errors: nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_
#define PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_

#include <memory>
#include <string_view>
#include <vector>

#include "common/Tokenizer.h"

namespace PEMB {

class DvmTokenFactory {
 public:
  static constexpr int kBlockSize = 50;

  DvmTokenFactory() = default;
  virtual ~DvmTokenFactory();
  DvmTokenFactory(const DvmTokenFactory&) = delete;
  DvmTokenFactory& operator=(const DvmTokenFactory&) = delete;

  // The next pool token, set by Token::init (null texts empty, offset
  // unset); its rank is whatever it held.
  Token* createToken(Token::type kind, const char* value, int docOffset, const char* varName,
                     const char* leadTerm, int tag);
  Token* createToken(Token::type kind, std::string_view value, int docOffset, const char* varName,
                     const char* leadTerm, int tag);
  // The next pool token, a copy of `source` (its offset and rank too, which
  // the sentence sets when it appends the token).
  Token* copyToken(const Token& source);
  // Rewinds to the start of the first block; the blocks stay.
  void reset();
  // Exchanges blocks and position with `other`: the tokens each handed out
  // now belong to the other pool.
  void swap(DvmTokenFactory& other);

 private:
  // The next token of the current block, in a block of its own when the
  // current one is used up.
  Token* take();

  std::vector<std::unique_ptr<Token[]>> blocks_;
  int next_ = kBlockSize;    // index in the current block
  size_t currentBlock_ = 0;  // meaningful while blocks_ is not empty
  Token* current_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_

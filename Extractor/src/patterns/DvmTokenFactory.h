// PEMB::DvmTokenFactory: the token pool of one sentence.
//
// Tokens are handed out from blocks of kBlockSize default tokens, so that a
// sentence refilled after reset() reuses its first block instead of
// allocating token objects again. A new pool holds no block; its first
// request allocates one.
//
// Ownership: the pool owns every block and its tokens; pointers handed out
// stay valid until reset() (the first block's tokens are handed out again,
// the other blocks are destroyed) or destruction. Not copyable.
//
// Thread-safety: none. Errors: nothing throws except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_
#define PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_

#include <memory>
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
  // Rewinds to the start of the first block and destroys the others.
  void reset();

 private:
  std::vector<std::unique_ptr<Token[]>> blocks_;
  int next_ = kBlockSize;  // index in the current block
  Token* current_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_PATTERNS_DVMTOKENFACTORY_H_

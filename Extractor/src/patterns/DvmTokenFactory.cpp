/*
 * A pool that hands out tokens from blocks of kBlockSize, walking the blocks in order and
 * allocating a new one only past the last block it holds. Every request goes through take():
 * createToken initialises the token it returns, and copyToken assigns over it. reset() rewinds to
 * the first block without freeing anything, so later requests reuse old tokens.
 */
#include "Extractor/src/patterns/DvmTokenFactory.h"

#include <utility>

namespace PEMB {

DvmTokenFactory::~DvmTokenFactory() = default;

Token* DvmTokenFactory::take() {
  if (next_ >= kBlockSize) {
    // next_ starts at kBlockSize, so the first request lands here with no blocks and takes block
    // 0; after a reset the blocks already held are reused in order.
    const size_t block = blocks_.empty() ? 0 : currentBlock_ + 1;
    if (block == blocks_.size()) blocks_.emplace_back(new Token[kBlockSize]);
    currentBlock_ = block;
    current_ = blocks_[block].get();
    next_ = 0;
  }
  return &current_[next_++];
}

Token* DvmTokenFactory::createToken(Token::type kind, const char* value, int docOffset,
                                    const char* varName, const char* leadTerm, int tag) {
  Token* token = take();
  token->init(kind, value, docOffset, varName, leadTerm, tag);
  return token;
}

Token* DvmTokenFactory::createToken(Token::type kind, std::string_view value, int docOffset,
                                    const char* varName, const char* leadTerm, int tag) {
  Token* token = take();
  token->init(kind, value, docOffset, varName, leadTerm, tag);
  return token;
}

Token* DvmTokenFactory::copyToken(const Token& source) {
  Token* token = take();
  // Assigning keeps the texts' room: no allocation once the pool is warm.
  *token = source;
  return token;
}

void DvmTokenFactory::reset() {
  if (blocks_.empty()) return;  // the next request allocates the first block
  currentBlock_ = 0;
  current_ = blocks_.front().get();
  next_ = 0;
}

void DvmTokenFactory::swap(DvmTokenFactory& other) {
  blocks_.swap(other.blocks_);
  std::swap(next_, other.next_);
  std::swap(currentBlock_, other.currentBlock_);
  std::swap(current_, other.current_);
}

}  // namespace PEMB

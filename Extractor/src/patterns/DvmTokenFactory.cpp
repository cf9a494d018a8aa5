#include "Extractor/src/patterns/DvmTokenFactory.h"

namespace PEMB {

DvmTokenFactory::~DvmTokenFactory() = default;

Token* DvmTokenFactory::createToken(Token::type kind, const char* value, int docOffset,
                                    const char* varName, const char* leadTerm, int tag) {
  if (next_ >= kBlockSize) {
    blocks_.emplace_back(new Token[kBlockSize]);
    current_ = blocks_.back().get();
    next_ = 0;
  }
  Token* token = &current_[next_++];
  token->init(kind, value, docOffset, varName, leadTerm, tag);
  return token;
}

void DvmTokenFactory::reset() {
  if (blocks_.empty()) return;  // the next request allocates the first block
  blocks_.resize(1);
  current_ = blocks_.front().get();
  next_ = 0;
}

}  // namespace PEMB

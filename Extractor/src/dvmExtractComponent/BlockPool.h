// BlockPool<T>: objects handed out one by one from blocks of a fixed size.
//
// A block is one array whose objects are all default-constructed when it is
// allocated; objects are handed out in block order and never returned one by
// one. clear() destroys and frees every block; so does the destructor.
//
// Ownership: the pool owns its blocks; a handed-out pointer is valid until
// the next clear(). Thread-safety: one thread at a time. Errors: allocation
// failure throws std::bad_alloc.
#ifndef PEMB_EXTRACTOR_BLOCKPOOL_H_
#define PEMB_EXTRACTOR_BLOCKPOOL_H_

#include <cstddef>
#include <memory>
#include <vector>

namespace PEMB {

template <typename T>
class BlockPool {
 public:
  explicit BlockPool(size_t blockSize) : blockSize_(blockSize), used_(blockSize) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // The next object of the current block; a new block when it is used up.
  T* take() {
    if (used_ == blockSize_) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::make_unique<T[]>(blockSize_));
      used_ = 0;
    }
    return &blocks_.back()[used_++];
  }

  void clear() {
    blocks_.clear();
    used_ = blockSize_;
  }

  // Objects of the first block are handed out again; later blocks are freed.
  void rewind() {
    if (blocks_.empty()) return;
    blocks_.resize(1);
    used_ = 0;
  }

  size_t blockCount() const { return blocks_.size(); }
  size_t blockSize() const { return blockSize_; }

 private:
  size_t blockSize_;
  size_t used_;  // objects handed out from the current block
  std::vector<std::unique_ptr<T[]>> blocks_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_BLOCKPOOL_H_

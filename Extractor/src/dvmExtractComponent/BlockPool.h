// BlockPool<T>: objects handed out one by one from blocks of a fixed size.
//
// A block is one array whose objects are all default-constructed when it is
// allocated; objects are handed out in block order and never returned one by
// one. clear() destroys and frees every block; so does the destructor.
//
// Ownership: the pool owns its blocks; a handed-out pointer is valid until
// the next clear(). Thread-safety: one thread at a time. Errors: allocation
// failure throws std::bad_alloc.
//
// Large pages: a pool made with `largePages` takes each block from
// allocateLargePages (LargePages.h), for a big pool read at random (the
// nodes of a large trie). Meant for blocks of about 2 MB: a smaller block
// still takes 2 MB.
#ifndef PEMB_EXTRACTOR_BLOCKPOOL_H_
#define PEMB_EXTRACTOR_BLOCKPOOL_H_

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LargePages.h"

namespace PEMB {

template <typename T>
class BlockPool {
 public:
  explicit BlockPool(size_t blockSize, bool largePages = false)
      : blockSize_(blockSize), used_(blockSize), largePages_(largePages) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;

  // The next object of the current block; a new block when it is used up.
  T* take() {
    if (used_ == blockSize_) {
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(largePages_ ? largeBlock() : Block(new T[blockSize_](), Release{0}));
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
  // Frees a block: with `largeCount` 0 one made by new[], else one of
  // `largeCount` objects in large-page memory.
  struct Release {
    size_t largeCount;
    void operator()(T* objects) const {
      if (largeCount == 0) {
        delete[] objects;
        return;
      }
      for (size_t i = largeCount; i > 0; --i) objects[i - 1].~T();
      std::free(objects);
    }
  };
  using Block = std::unique_ptr<T[], Release>;

  Block largeBlock() const {
    void* memory = allocateLargePages(blockSize_ * sizeof(T));
    T* objects = static_cast<T*>(memory);
    size_t made = 0;
    try {
      for (; made < blockSize_; ++made) new (objects + made) T();
    } catch (...) {
      while (made > 0) objects[--made].~T();
      std::free(memory);
      throw;
    }
    return Block(objects, Release{blockSize_});
  }

  size_t blockSize_;
  size_t used_;  // objects handed out from the current block
  bool largePages_;
  std::vector<Block> blocks_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_BLOCKPOOL_H_

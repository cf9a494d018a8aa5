// BlockPool<T>: objects handed out one by one from blocks of a fixed size.
//
// A block is raw storage for blockSize objects; each object is
// value-initialised when it is first handed out, so a block costs only the
// memory of the objects taken from it. Objects are handed out in block order
// and never returned one by one. clear() destroys every object made and
// frees every block; so does the destructor. rewind() keeps the first block
// and hands its objects out again from its start: an object made before is
// handed out as it is, not made again.
//
// Ownership: the pool owns its blocks and objects; a handed-out pointer is
// valid until the next clear() (or rewind(), past the first block).
// Thread-safety: one thread at a time. Errors: allocation failure throws
// std::bad_alloc; an exception from T's constructor leaves the pool as it
// was and is passed on.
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
      : blockSize_(blockSize), largePages_(largePages) {}
  BlockPool(const BlockPool&) = delete;
  BlockPool& operator=(const BlockPool&) = delete;
  ~BlockPool() { clear(); }

  // The next object of the current block; a new block when it is used up.
  T* take() {
    if (next_ == made_) {
      if (made_ == end_) addBlock();
      ::new (static_cast<void*>(made_)) T();
      ++made_;
    }
    return next_++;
  }

  void clear() {
    while (!blocks_.empty()) dropLastBlock();
    next_ = made_ = end_ = nullptr;
  }

  // Objects of the first block are handed out again; later blocks are freed.
  void rewind() {
    if (blocks_.empty()) return;
    while (blocks_.size() > 1) dropLastBlock();
    next_ = blocks_.front();
    end_ = next_ + blockSize_;
  }

  size_t blockCount() const { return blocks_.size(); }
  size_t blockSize() const { return blockSize_; }

 private:
  // The current block is the last one. Every block before it holds
  // blockSize_ objects made; the last holds those up to made_.
  void addBlock() {
    blocks_.reserve(blocks_.size() + 1);
    T* block = static_cast<T*>(largePages_ ? allocateLargePages(blockSize_ * sizeof(T))
                                           : std::allocator<T>().allocate(blockSize_));
    blocks_.push_back(block);
    next_ = made_ = block;
    end_ = block + blockSize_;
  }

  void dropLastBlock() {
    T* block = blocks_.back();
    std::destroy(block, made_);
    blocks_.pop_back();
    if (largePages_) {
      std::free(block);
    } else {
      std::allocator<T>().deallocate(block, blockSize_);
    }
    made_ = blocks_.empty() ? nullptr : blocks_.back() + blockSize_;
  }

  size_t blockSize_;
  bool largePages_;
  T* next_ = nullptr;  // the next object to hand out
  T* made_ = nullptr;  // the end of the objects made in the current block
  T* end_ = nullptr;   // the end of the current block
  std::vector<T*> blocks_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_BLOCKPOOL_H_

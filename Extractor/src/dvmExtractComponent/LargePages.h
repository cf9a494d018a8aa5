// Memory backed by large pages where the system allows it.
//
// A big array read at random (trie nodes, the candidate index) misses the
// address translation on most reads with small pages, and a translation
// miss also keeps a prefetch from bringing the line early. Memory from
// allocateLargePages is aligned on 2 MB and rounded up to whole 2 MB, and the
// system (Linux) is asked to back it with large pages before it is first
// touched. The request is advice: where it is refused the memory is only
// slower. Meant for arrays of a few MB and more: a smaller one still takes
// 2 MB.
//
// Thread-safety: as malloc. Errors: std::bad_alloc.
#ifndef PEMB_EXTRACTOR_LARGEPAGES_H_
#define PEMB_EXTRACTOR_LARGEPAGES_H_

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace PEMB {

constexpr size_t kLargePage = size_t{2} << 20;

// At least `bytes` of memory aligned on kLargePage, freed by std::free.
inline void* allocateLargePages(size_t bytes) {
  if (bytes > static_cast<size_t>(-1) - kLargePage) throw std::bad_alloc();
  const size_t rounded = std::max<size_t>(1, (bytes + kLargePage - 1) / kLargePage) * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
#if defined(MADV_HUGEPAGE)
  madvise(memory, rounded, MADV_HUGEPAGE);
#endif
  return memory;
}

// A standard allocator over allocateLargePages for arrays of at least one
// large page; smaller ones come from operator new.
template <typename T>
struct LargePageAllocator {
  using value_type = T;

  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}

  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    if (n * sizeof(T) < kLargePage) return std::allocator<T>().allocate(n);
    return static_cast<T*>(allocateLargePages(n * sizeof(T)));
  }
  void deallocate(T* memory, size_t n) {
    if (n * sizeof(T) < kLargePage) {
      std::allocator<T>().deallocate(memory, n);
    } else {
      std::free(memory);
    }
  }

  template <typename U>
  bool operator==(const LargePageAllocator<U>&) const {
    return true;
  }
  template <typename U>
  bool operator!=(const LargePageAllocator<U>&) const {
    return false;
  }
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_LARGEPAGES_H_

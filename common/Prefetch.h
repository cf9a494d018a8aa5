// prefetchForRead: asks the memory for the cache line holding an address
// that the caller reads soon, so that several such reads wait side by side.
//
// It changes nothing the program can observe, and any address may be given
// (one that is not mapped is ignored). On x86 it is written in assembly:
// the compiler may drop a prefetch builtin from a small function it finds
// has no other effect, which made such a prefetch silently do nothing.
//
// Thread-safety: none needed.
#ifndef PEMB_COMMON_PREFETCH_H_
#define PEMB_COMMON_PREFETCH_H_

namespace PEMB {

inline void prefetchForRead(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 (%0)" : : "r"(address));
#else
  __builtin_prefetch(address);
#endif
}

}  // namespace PEMB

#endif  // PEMB_COMMON_PREFETCH_H_

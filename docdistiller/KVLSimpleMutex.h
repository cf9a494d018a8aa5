// KVLSimpleMutex: the recursive lock of the Java conversion bridge.
//
// A thread may take it again while it holds it; it must release it as often
// as it took it. The POSIX mutex is allocated by the object and destroyed with
// it. lock() and release() abort the process on a mutex error (a broken lock
// must not let two threads into the bridge); nothing throws.
#ifndef PEMB_DOCDISTILLER_KVLSIMPLEMUTEX_H_
#define PEMB_DOCDISTILLER_KVLSIMPLEMUTEX_H_

#include <pthread.h>

namespace PEMB {

class KVLSimpleMutex {
 public:
  KVLSimpleMutex();
  ~KVLSimpleMutex();
  KVLSimpleMutex(const KVLSimpleMutex&) = delete;
  KVLSimpleMutex& operator=(const KVLSimpleMutex&) = delete;

  void lock();
  void release();
  // True when the lock was taken (free, or already held by this thread).
  bool tryLock();

 private:
  pthread_mutex_t* mutex_;
};

// Holds a KVLSimpleMutex for the lifetime of a scope.
class KVLLockGuard {
 public:
  explicit KVLLockGuard(KVLSimpleMutex& mutex) : mutex_(mutex) { mutex_.lock(); }
  ~KVLLockGuard() { mutex_.release(); }
  KVLLockGuard(const KVLLockGuard&) = delete;
  KVLLockGuard& operator=(const KVLLockGuard&) = delete;

 private:
  KVLSimpleMutex& mutex_;
};

}  // namespace PEMB

#endif  // PEMB_DOCDISTILLER_KVLSIMPLEMUTEX_H_

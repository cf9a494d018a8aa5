/*
 * Wraps a heap-allocated POSIX mutex made recursive through its attributes, so a thread already
 * inside the bridge can take it again; a failing setup or lock call is printed and the process
 * aborts.
 */
#include "docdistiller/KVLSimpleMutex.h"

#include <cstdio>
#include <cstdlib>

namespace PEMB {

namespace {

void Check(int status, const char* what) {
  if (status != 0) {
    std::fprintf(stderr, "KVLSimpleMutex: %s failed (%d)\n", what, status);
    std::abort();
  }
}

}  // namespace

KVLSimpleMutex::KVLSimpleMutex() : mutex_(new pthread_mutex_t) {
  pthread_mutexattr_t attributes;
  Check(pthread_mutexattr_init(&attributes), "pthread_mutexattr_init");
  Check(pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE), "settype");
  Check(pthread_mutex_init(mutex_, &attributes), "pthread_mutex_init");
  // The attributes are needed only for initialising; the mutex keeps its recursive type after they
  // are destroyed.
  pthread_mutexattr_destroy(&attributes);
}

KVLSimpleMutex::~KVLSimpleMutex() {
  pthread_mutex_destroy(mutex_);
  delete mutex_;
}

void KVLSimpleMutex::lock() { Check(pthread_mutex_lock(mutex_), "pthread_mutex_lock"); }

void KVLSimpleMutex::release() { Check(pthread_mutex_unlock(mutex_), "pthread_mutex_unlock"); }

// Any nonzero status gives false without aborting, whether the lock is held elsewhere or the call
// failed.
bool KVLSimpleMutex::tryLock() { return pthread_mutex_trylock(mutex_) == 0; }

}  // namespace PEMB

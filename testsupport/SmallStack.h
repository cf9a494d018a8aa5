// Runs a piece of test work on a thread with a small stack, as a host may
// call the library, so that a walk which recurses once per level of its input
// fails the test with a crash instead of passing on the main thread's large
// stack.
//
// Ownership: `work` is borrowed for the length of the call; the thread is
// joined before RunOnSmallStack returns, so whatever `work` captures by
// reference may live on the caller's stack.
//
// Thread-safety: the caller waits while `work` runs, so `work` may touch the
// caller's objects without locking; nothing else is shared.
//
// Errors: an exception thrown by `work` is rethrown on the calling thread;
// gtest assertions inside `work` are recorded as usual. std::system_error when
// the stack size is refused or the thread cannot be started. A stack overflow
// inside `work` ends the process, which is the fault such a test looks for.
#ifndef PEMB_TESTSUPPORT_SMALLSTACK_H_
#define PEMB_TESTSUPPORT_SMALLSTACK_H_

#include <pthread.h>

#include <cstddef>
#include <exception>
#include <functional>
#include <system_error>

namespace pemb_test {

// Small enough that one call per level of a 100,000-level input overflows it,
// large enough for the sanitizer build's bigger frames of a bounded walk.
constexpr size_t kSmallStack = 256 * 1024;

// Runs `work` on a new thread of `stackSize` bytes of stack and waits for it.
inline void RunOnSmallStack(const std::function<void()>& work, size_t stackSize = kSmallStack) {
  struct Job {
    const std::function<void()>* work;
    std::exception_ptr error;
  } job{&work, nullptr};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, stackSize);
  pthread_t thread;
  if (status == 0) {
    status = pthread_create(
        &thread, &attributes,
        [](void* argument) -> void* {
          Job* running = static_cast<Job*>(argument);
          try {
            (*running->work)();
          } catch (...) {
            running->error = std::current_exception();
          }
          return nullptr;
        },
        &job);
  }
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    throw std::system_error(status, std::generic_category(), "small-stack thread");
  }
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_SMALLSTACK_H_

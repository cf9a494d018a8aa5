// PEMB::ConverterGuard: the document-to-text converter prepared on the
// calling thread for the length of one corpus loop (the converter's
// filterFileInitialize, then filterFileUninitialize with its result).
//
// A guard initialises the converter at most once, when asked, and
// uninitialises it with the kept result on release or, at the latest, on
// destruction, so no exception leaves the thread's converter initialised.
//
// The two calls go through a process-wide pair that tests replace with a
// stub (replaceCalls) while no guard is alive; the engine never replaces it.
//
// Thread-safety: a guard belongs to one thread, the thread it prepares.
// Errors: none of its own; the converter's calls throw nothing.
#ifndef PEMB_EXTRACTOR_CONVERTERGUARD_H_
#define PEMB_EXTRACTOR_CONVERTERGUARD_H_

namespace PEMB {

class ConverterGuard {
 public:
  struct Calls {
    int (*initialize)();
    void (*uninitialize)(int);
  };

  ConverterGuard() = default;
  ~ConverterGuard() { release(); }
  ConverterGuard(const ConverterGuard&) = delete;
  ConverterGuard& operator=(const ConverterGuard&) = delete;

  // Initialises the converter unless this guard did already.
  void initialise();
  // Uninitialises it when this guard initialised it and has not released it.
  void release();
  bool isInitialised() const { return initialised_; }

  // Makes every later initialise and release use `calls`; returns the pair
  // used until now.
  static Calls replaceCalls(Calls calls);

 private:
  bool initialised_ = false;
  int result_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_CONVERTERGUARD_H_

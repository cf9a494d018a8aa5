// A counting stub of the document-to-text converter's two per-thread calls,
// for the tests of the corpus loops: while a CountingConverter lives, every
// PEMB::ConverterGuard counts its initialise and release calls here instead
// of preparing the real converter. Header-only: link the engine's static
// library.
//
// One at a time per process; the counts are plain statics, for tests that
// run on one thread.
#ifndef PEMB_EXTRACTOR_TESTS_COUNTINGCONVERTER_H_
#define PEMB_EXTRACTOR_TESTS_COUNTINGCONVERTER_H_

#include "Extractor/src/dvmDocumentProcessor/ConverterGuard.h"

namespace pemb_test {

class CountingConverter {
 public:
  // What initialise returns, for release to be given back.
  static constexpr int kToken = 7;

  CountingConverter() {
    counts() = Counts();
    previous_ = PEMB::ConverterGuard::replaceCalls({&Initialize, &Uninitialize});
  }
  ~CountingConverter() { PEMB::ConverterGuard::replaceCalls(previous_); }
  CountingConverter(const CountingConverter&) = delete;
  CountingConverter& operator=(const CountingConverter&) = delete;

  static int initialised() { return counts().initialised; }
  static int released() { return counts().released; }
  // Initialised and not released yet.
  static int open() { return counts().initialised - counts().released; }
  // Releases given another value than kToken.
  static int wrongTokens() { return counts().wrongTokens; }

 private:
  struct Counts {
    int initialised = 0;
    int released = 0;
    int wrongTokens = 0;
  };
  static Counts& counts() {
    static Counts value;
    return value;
  }
  static int Initialize() {
    ++counts().initialised;
    return kToken;
  }
  static void Uninitialize(int token) {
    ++counts().released;
    if (token != kToken) ++counts().wrongTokens;
  }

  PEMB::ConverterGuard::Calls previous_;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_COUNTINGCONVERTER_H_

// The six exported functions: exceptions stop here.
#include "rexo/rexo.h"

#include "rexo/CharMapping.h"
#include "rexo/Compile.h"
#include "rexo/Matching.h"

extern "C" {

// A null handle returns 0, the same as empty text. Any exception from compiling frees the whole
// handle, shared automata included, and reads as REXO_FAILED, so the caller never holds a
// half-built handle.
int rexocomp(RexoHandle* handle, const char* patterns, PEMB::ICallback* callback) {
  if (handle == nullptr) return 0;
  try {
    return REXO::compile(*handle, patterns, callback);
  } catch (...) {
    REXO::freeAll(*handle);
    return REXO_FAILED;
  }
}

// An exception while matching reads as 0, the same as no hit, so the caller must not look at
// `result`.
int rexoexec(RexoHandle* handle, const unsigned char* begin, const unsigned char* end,
             RexoResult* result) {
  if (handle == nullptr || result == nullptr) return 0;
  try {
    return REXO::execute(*handle, begin, end, *result);
  } catch (...) {
    return 0;
  }
}

// On an exception, only what the duplicate itself was given is freed. The source's automata and
// dictionary stay in place for the source.
int rexodup(const RexoHandle* source, RexoHandle* target) {
  if (source == nullptr || target == nullptr) return 0;
  try {
    return REXO::duplicate(*source, *target);
  } catch (...) {
    REXO::freeDuplicate(*target);
    return 0;
  }
}

void rexodupfree(RexoHandle* handle) {
  if (handle != nullptr) REXO::freeDuplicate(*handle);
}

void rexofree(RexoHandle* handle) {
  if (handle != nullptr) REXO::freeAll(*handle);
}

const char* rexoblanks() { return REXO::rexo_blanks; }

}  // extern "C"

/*
 * Formats the arguments onto standard output and flushes at once, so each line shows immediately.
 */
#include "Extractor/src/dvmDocumentProcessor/IntakeDiagnostic.h"

#include <cstdarg>
#include <cstdio>

namespace PEMB {

void intakeDiagnostic(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

}  // namespace PEMB

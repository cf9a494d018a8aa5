// The one writer of the document intake's low-level diagnostics.
//
// Chunker, cleanser and corpus readers report malformed input and internal
// trouble on standard output, never to the caller's PEMB::ICallback: these
// lines are for whoever runs the engine by hand. Every such line goes through
// this function so the texts stay in one place of output and are flushed in
// order with the rest of standard output. Safe on any thread (one stdio call
// per line); never throws.
#ifndef PEMB_EXTRACTOR_INTAKEDIAGNOSTIC_H_
#define PEMB_EXTRACTOR_INTAKEDIAGNOSTIC_H_

namespace PEMB {

// printf-style; the text is written as given (add the line feed yourself).
void intakeDiagnostic(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_INTAKEDIAGNOSTIC_H_

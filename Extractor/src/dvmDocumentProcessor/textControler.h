// PEMB::TextControler: the checks that reject a document's text before it is
// cleaned.
//
// The document processor asks, for each document, whether its text is worth
// reading: long enough, not a run of high bytes (data, or text in an
// unexpected encoding), and, when the run filters German, not German. The
// answer is 0 or a skip code of the engine's message table (1199 "file too
// short", 1204 "Unauthorized sequence of characters", 1195 "Characters:
// 210|211|212", 1193 "German text (Characters: &a|u|ouml)"), which the
// processor stores on the document.
//
// Texts are bytes of the internal 8-bit encoding. The checks are static, keep
// no state, may run on any thread and never throw.
#ifndef PEMB_EXTRACTOR_TEXTCONTROLER_H_
#define PEMB_EXTRACTOR_TEXTCONTROLER_H_

#include <string>

namespace PEMB {

class TextControler {
 public:
  enum {
    SKIP_GERMAN_TEXT = 1193,
    SKIP_GERMAN_CHARACTERS = 1195,
    SKIP_TOO_SHORT = 1199,
    SKIP_UNAUTHORIZED_SEQUENCE = 1204,
  };

  // In order: shorter than minChars bytes gives 1199; a run of high bytes
  // 1204; then, only when germanFiltering is 1, the bytes 210, 211 and 212
  // together or the byte 254 give 1195, and a text with two of the letters
  // 228, 246, 252 is judged by UControlGerman. 0 when it passes.
  static int UControlTextValidity(const std::string& text, int minChars, int germanFiltering);
  // 1193 when at least two of " zu ", " und ", " das " occur, else 0.
  static int UControlGerman(const std::string& text);
  // 1204 when some window of 19 bytes starting at a byte >= 0xC1 holds 16 or
  // more such bytes, else 0.
  static int UControlUnauthorizedSequenceOfCharacters(const std::string& text);
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TEXTCONTROLER_H_

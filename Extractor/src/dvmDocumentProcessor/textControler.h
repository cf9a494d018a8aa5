// PEMB::TextControler: the last pass over a document's text before the engine
// reads it, and the checks that reject a text before it is cleaned.
//
// clean() works on bytes of the internal 8-bit encoding (Shift_JIS in
// Japanese runs): it normalises punctuation and line ends, removes mail
// artefacts (quoted-printable codes, transfer-encoding values, message ids,
// attachments), takes HTML apart into line breaks and blanks, collapses
// repeated separators, hands structured texts (document type 1) to the
// structure analyser and, in the indexing phase with paragraphs as textual
// unit, cuts the text into extracts separated by two carriage returns,
// dropping paragraphs shorter than the minimum per extract. The passes work in
// a work buffer whose end is marked by the byte 0xFF; each stops at the first
// 0xFF and rewrites the marker after its output. The buffer is sized for the
// worst case of every pass, so no pass writes beyond it. clean() first scans
// the text once and skips the passes that cannot change it; a text that no
// pass but the blank and comma collapse would touch is cleaned in place.
//
// The validity checks answer 0 or a skip code of the engine's message table
// (1199 "file too short", 1204 "Unauthorized sequence of characters", 1195
// "Characters: 210|211|212", 1193 "German text (Characters: &a|u|ouml)").
//
// Ownership: the resource and the structure analyser are borrowed from the
// document processor and must outlive the next clean(); without a resource
// the defaults named in textControler.cpp apply.
// Thread-safety: one thread at a time per controller (clean keeps its length,
// carriage-return count and work buffer in the object; a buffer above 1 MB is
// let go after its document); the static checks keep no state.
// Errors: clean throws PEMB::CException code 1 "A 'new' call did fail" when
// the work buffer cannot be allocated, and answers -1 for a structured text
// in which the analyser finds no field (or cannot analyse); malformed mark-up
// is left or blanked, never a failure.
#ifndef PEMB_EXTRACTOR_TEXTCONTROLER_H_
#define PEMB_EXTRACTOR_TEXTCONTROLER_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace PEMB {

class IDvmResource;
class UStruc;

class TextControler {
 public:
  enum {
    SKIP_GERMAN_TEXT = 1193,
    SKIP_GERMAN_CHARACTERS = 1195,
    SKIP_TOO_SHORT = 1199,
    SKIP_UNAUTHORIZED_SEQUENCE = 1204,
  };

  TextControler() = default;

  // The step's resource (may be null), phase (0 language identification,
  // 1 extraction, 2 indexing) and structure analyser (may be null).
  void init(IDvmResource* resource, int phase, UStruc* structureAnalyser);
  void setPhase(int phase) { phase_ = phase; }

  // Cleans `text` in place; `path` is the document's file path (only its
  // extension is used; may be null). 0, or -1 for a structured text without
  // a recognised field.
  int clean(std::string& text, const char* path);
  // The same for a document whose minimum characters per extract the caller
  // has just read from this controller's resource: it is not read again.
  int clean(std::string& text, const char* path, int documentMinChars);
  IDvmResource* getResource() const { return resource_; }

  // The passes, in place on a work buffer ending in 0xFF (see clean()).
  // `bufferSize` is the size of the whole buffer.
  void UControlUsingInternalParser(char* buffer, size_t* length, size_t bufferSize,
                                   const char* path);
  void UControlEOF(char* buffer, size_t length);
  void UControlMail(char* buffer, size_t* length);
  static void UControlJusquaFinDeMot(char* word);
  void UControlToMac(char* buffer, size_t* length);
  void UControlHTML(char* buffer, size_t* length);
  void UControlBalises(char* buffer, size_t* length);
  void UControlBalisesDeuxElements(char* buffer, size_t* position, const char* closingTag);
  void UControlSupBalises(char* buffer, size_t* length);
  void UControlRC(char* buffer, const char* path);
  void UControlSupDiversChar(char* buffer, size_t* length);
  void UControlSupPoint(char* buffer, size_t length);
  void UControlSup13(char* buffer, size_t length);
  void FSDecoupe(char* buffer, size_t* length, size_t bufferSize);

  // The length of the text in the work buffer after the last pass.
  size_t getLength() const { return length_; }

  // In order: shorter than minChars bytes gives 1199; a run of high bytes
  // 1204; then, only when germanFiltering is 1, the bytes 210, 211 and 212
  // together or the byte 254 give 1195, and a text with two of the letters
  // 228, 246, 252 is judged by UControlGerman. 0 when it passes.
  static int UControlTextValidity(const std::string& text, int minChars, int germanFiltering);
  // The same over `length` bytes at `text` (no copy of their own needed),
  // asking `germanFiltering` for the setting only when the verdict depends
  // on it (never for a text without bytes from 0xC1 up).
  static int UControlTextValidity(const char* text, size_t length, int minChars,
                                  const std::function<int()>& germanFiltering);
  // 1193 when at least two of " zu ", " und ", " das " occur, else 0.
  static int UControlGerman(const std::string& text);
  // 1204 when some window of 19 bytes starting at a byte >= 0xC1 holds 16 or
  // more such bytes, else 0.
  static int UControlUnauthorizedSequenceOfCharacters(const std::string& text);

 private:
  struct Settings {
    int minChars = 800;
    int maxChars = 800;
    int textualUnity = 1;
    int documentType = 0;
    int extractionPatterns = 0;
    int language = 2;
    bool textLink = false;
    // textLink is still to be read: only a link tag needs it.
    bool textLinkUnread = false;
  };
  // Reads the document's settings; `minChars`, when given, is the minimum
  // already read.
  void readSettings(const int* minChars);
  int cleanWithSettings(std::string& text, const char* path);
  // UControlUsingInternalParser running only the optional passes in
  // `passes` (bits of textControler.cpp).
  void runPasses(char* buffer, size_t* length, size_t bufferSize, const char* path,
                 unsigned passes);
  // Whether the document type leaves, outside Japanese runs, only the
  // collapse of repeated bytes after the first pass.
  bool collapsesOnly() const { return settings_.documentType >= 2 && settings_.documentType <= 4; }
  // Whether the last pass cuts the text into extracts.
  bool cutsExtracts() const;
  // Whether link tags stay, read from the resource at the first call per
  // document.
  bool keepsLinks();
  // The work buffer, at least `size` bytes; kept between documents.
  char* workBuffer(size_t size);
  bool isJapanese() const;
  // The structured verdict of a text too short for the pipeline.
  int judgeShortStructuredText(const std::string& text);

  IDvmResource* resource_ = nullptr;
  int phase_ = 0;
  UStruc* structureAnalyser_ = nullptr;
  size_t length_ = 0;
  int carriageReturns_ = 0;
  Settings settings_;
  bool analysisFailed_ = false;
  std::unique_ptr<char[]> work_;
  size_t workSize_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TEXTCONTROLER_H_

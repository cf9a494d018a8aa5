#include "Extractor/src/dvmDocumentProcessor/textControler.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvmResource/UStruc.h"
#include "common/CException.h"
#include "common/FileUtil.h"
#include "common/ICallback.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "common/UAlphab.h"

namespace PEMB {

namespace {

const unsigned char kEnd = 0xFF;
const unsigned char kStop = 0xFE;
const char CR = '\r';
const char LF = '\n';
const int kDefaultMaxChars = 800;
const size_t kKeptWorkBufferSize = 1 << 20;
const char kSourceName[] = "../Extractor/src/dvmDocumentProcessor/textControler";

inline unsigned char at(const char* buffer, size_t i) {
  return static_cast<unsigned char>(buffer[i]);
}

template <size_t N>
bool matches(const char* buffer, size_t i, size_t length, const char (&literal)[N], bool anyCase);

inline bool isEnd(const char* buffer, size_t i) { return at(buffer, i) == kEnd; }

// A set of bytes at which a pass stops its plain copy; the end marker is in
// every set, so a scan for the next member never leaves the text.
struct StopBytes {
  bool member[256] = {};
  explicit StopBytes(const char* bytes) {
    for (const char* b = bytes; *b != '\0'; ++b) member[static_cast<unsigned char>(*b)] = true;
    member[kEnd] = true;
  }
  // The first member at or after `i`.
  size_t next(const char* buffer, size_t i) const {
    while (!member[static_cast<unsigned char>(buffer[i])]) ++i;
    return i;
  }
};

// Moves buffer[from, to) to `w` (nothing to do while no byte was dropped)
// and advances both ends past it.
inline void keepRun(char* buffer, size_t& w, size_t& from, size_t to) {
  if (w != from) std::memmove(buffer + w, buffer + from, to - from);
  w += to - from;
  from = to;
}

// The bytes that the rebuilt text writes as ". ".
inline bool isStop(unsigned char c) { return c == 0x95 || (c < 0x20 && c != LF && c != CR); }

// Whether `literal` starts at buffer[i] with at least its length remaining
// before `length`.
bool matchesN(const char* buffer, size_t i, size_t length, const char* literal, size_t n,
              bool anyCase) {
  if (i > length || length - i < n) return false;
  return anyCase ? xt::StringUtil::equalsIgnoringCase(std::string_view(buffer + i, n),
                                                      std::string_view(literal, n))
                 : std::memcmp(buffer + i, literal, n) == 0;
}

template <size_t N>
bool matches(const char* buffer, size_t i, size_t length, const char (&literal)[N], bool anyCase) {
  return matchesN(buffer, i, length, literal, N - 1, anyCase);
}

bool internalIsWindows1252() {
  return UAlphabFactory::getAlphab()->getInternalEncoding() == ENCODING_WINDOWS_1252;
}

// Blanks the value of a mail header whose name starts at `start`: from the
// first non-blank among the bytes at offsets [firstOffset, lastOffset] (or
// the name itself when all are blanks) up to the next blank or line feed,
// not beyond `lastOffset` nor the third-last byte of the text.
void blankHeaderValue(char* buffer, size_t start, size_t length, size_t firstOffset,
                      size_t lastOffset) {
  if (length < 3) return;
  const size_t limit = std::min(start + lastOffset, length - 3);
  size_t from = start;
  for (size_t i = start + firstOffset; i <= start + lastOffset && i < length; ++i) {
    if (buffer[i] != ' ') {
      from = i;
      break;
    }
  }
  for (size_t i = from; i <= limit && buffer[i] != ' ' && buffer[i] != LF; ++i) buffer[i] = ' ';
}

// The byte each byte becomes in UControlEOF, outside Japanese runs; the
// windows-1252 table also folds that code page's stray letters and signs.
const unsigned char* eofMap(bool western) {
  struct Maps {
    unsigned char common[256];
    unsigned char windows1252[256];
    Maps() {
      for (int c = 0; c < 256; ++c) common[c] = static_cast<unsigned char>(c);
      for (int c : {0x22, 0x84, 0x93, 0x94, 0xA0, 0xA4, 0xAB, 0xB8, 0xBB, 0xD7, 0xFF}) {
        common[c] = ' ';
      }
      for (int c : {0x85, 0x86, 0x87, 0x96, 0x97, 0xA1}) common[c] = ';';
      for (int c : {0x91, 0x92, 0xB4}) common[c] = '\'';
      std::copy(common, common + 256, windows1252);
      for (int c : {0x83, 0x8E, 0x8F}) windows1252[c] = 0xE9;
      windows1252[0x8C] = 0x9C;
      windows1252[0x8D] = 0xE7;
      windows1252[0x90] = 0xEA;
      windows1252[0xBA] = ' ';
      windows1252[0xF8] = ' ';
      windows1252[0xBF] = ';';
    }
  };
  static const Maps maps;
  return western ? maps.windows1252 : maps.common;
}

// The passes UControlUsingInternalParser may skip, as bits.
enum Pass : unsigned {
  kPassEOF = 1,
  kPassMail = 2,
  kPassToMac = 4,
  kPassHTML = 8,
  kPassRC = 16,
  kAllPasses = 31,
};

// What a byte may set off in the passes outside Japanese runs.
enum ByteRole : unsigned char {
  kRoleMapped = 1,       // UControlEOF rewrites or counts it
  kRoleLineEnd = 2,      // becomes or is a carriage return
  kRoleTag = 4,          // '<': mail rows, tags, and the colon before it
  kRoleMailCode = 8,     // '&' and '=' start mail codes
  kRoleLetter = 16,      // may start a named header, an attachment or a q.ux word
  kRoleRepeat = 32,      // a run of it keeps one
  kRoleColon = 64,       // rewritten before a '<'
  kRoleRewritten = 128,  // rewritten by the last pass or by the final copy
};

// Per byte its roles and, for the bytes that matter only with a certain
// byte after them, that byte (kNoPair for the others).
const unsigned kNoPair = 0x100;
struct ByteRoles {
  unsigned char role[256];
  uint16_t pair[256];
};

const ByteRoles& byteRoles(bool western) {
  struct Tables {
    ByteRoles common;
    ByteRoles windows1252;
    static void fill(ByteRoles& roles, const unsigned char* map) {
      for (int c = 0; c < 256; ++c) {
        unsigned char role = map[c] != c ? kRoleMapped : 0;
        if (isStop(static_cast<unsigned char>(c)) || c == kStop) role |= kRoleRewritten;
        roles.role[c] = role;
        roles.pair[c] = kNoPair;
      }
      const auto add = [&roles](char c, unsigned char role) {
        roles.role[static_cast<unsigned char>(c)] |= role;
      };
      add(CR, kRoleMapped | kRoleLineEnd);
      add(LF, kRoleLineEnd);
      add('<', kRoleTag);
      add('&', kRoleMailCode);
      add('=', kRoleMailCode);
      // Each pair byte holds one role alone, so that a matched pair names it.
      const struct {
        unsigned char c;
        unsigned char role;
        unsigned char next;
      } kPairs[] = {{' ', kRoleRepeat, ' '}, {',', kRoleRepeat, ','}, {':', kRoleColon, '<'},
                    {'C', kRoleLetter, 'o'}, {'X', kRoleLetter, '-'}, {'q', kRoleLetter, '.'},
                    {'Q', kRoleLetter, '.'}};
      for (const auto& p : kPairs) {
        roles.role[p.c] = p.role;
        roles.pair[p.c] = p.next;
      }
    }
    Tables() {
      fill(common, eofMap(false));
      fill(windows1252, eofMap(true));
    }
  };
  static const Tables tables;
  return western ? tables.windows1252 : tables.common;
}

// What one scan of a text shows of the work the passes would do on it.
struct TextSurvey {
  unsigned passes = 0;     // the passes that may change a byte
  bool rewritten = false;  // a byte the last pass or the final copy rewrites
  bool repeats = false;    // a blank or comma right before the same byte
};

// The passes each byte role needs. A pass is skipped only when no byte that
// it rewrites can reach it: the earlier passes make carriage returns and
// line feeds only from those bytes, tags only from '<', and named words
// never (they write blanks and drop dots only inside a word, never joining
// two parts into a name).
TextSurvey surveyText(const char* text, size_t n, bool western) {
  const ByteRoles& roles = byteRoles(western);
  unsigned seen = 0;
  unsigned paired = 0;  // roles of bytes followed by their pair byte
  // Without branches: blanks are everywhere.
  for (size_t i = 0; i + 1 < n; ++i) {
    const unsigned char c = at(text, i);
    const unsigned role = roles.role[c];
    seen |= role;
    paired |= role & (0u - static_cast<unsigned>(roles.pair[c] == at(text, i + 1)));
  }
  if (n > 0) seen |= roles.role[at(text, n - 1)];
  bool namedRule = false;
  if (paired & kRoleLetter) {
    // Prefixes of the names the passes look for; a longer match is theirs
    // to check.
    for (size_t i = 0; i < n && !namedRule; ++i) {
      const char c = text[i];
      if (c == 'C') {
        namedRule = matches(text, i, n, "Content-", false);
      } else if (c == 'X') {
        namedRule = matches(text, i, n, "X-UIDL", false);
      } else if (c == 'q' || c == 'Q') {
        namedRule = matches(text, i, n, "q.ux", true);
      }
    }
  }
  unsigned passes = 0;
  if ((seen & kRoleMapped) || (paired & kRoleColon)) passes |= kPassEOF;
  if ((seen & (kRoleTag | kRoleMailCode)) || namedRule) passes |= kPassMail;
  if (seen & (kRoleLineEnd | kRoleTag)) passes |= kPassToMac | kPassRC;
  if ((seen & kRoleTag) || namedRule) passes |= kPassHTML;
  TextSurvey survey;
  survey.passes = passes;
  survey.rewritten = (seen & kRoleRewritten) != 0;
  survey.repeats = (paired & kRoleRepeat) != 0;
  return survey;
}

}  // namespace

void TextControler::init(IDvmResource* resource, int phase, UStruc* structureAnalyser) {
  resource_ = resource;
  phase_ = phase;
  structureAnalyser_ = structureAnalyser;
}

void TextControler::readSettings(const int* minChars) {
  settings_ = Settings();
  if (resource_ == nullptr) return;
  // Each document reads its own settings, but only those its passes use:
  // every lookup costs string compares in the resource.
  settings_.minChars = minChars != nullptr ? *minChars : resource_->getNumberOfCharPerExtractMin();
  settings_.textualUnity = resource_->getTextualUnity();
  if (settings_.textualUnity != 1) {
    // Sizes the work buffer and cuts extracts, both only for paragraphs.
    settings_.maxChars = resource_->getNumberOfCharPerExtractMax();
    // A maximum of 0 or less would divide by zero and cut every sentence.
    if (settings_.maxChars <= 0) settings_.maxChars = kDefaultMaxChars;
  }
  settings_.documentType = resource_->getDocumentType();
  settings_.language = resource_->getLanguage();
  const int type = settings_.documentType;
  if (isJapanese() || collapsesOnly()) return;
  settings_.extractionPatterns = resource_->getExtractionPatterns();
  // Only the HTML pass reads it.
  settings_.textLinkUnread = (type == 0 || type == 1) && settings_.extractionPatterns < 2;
}

bool TextControler::keepsLinks() {
  if (settings_.textLinkUnread) {
    settings_.textLink = resource_->getTextLink();
    settings_.textLinkUnread = false;
  }
  return settings_.textLink;
}

char* TextControler::workBuffer(size_t size) {
  if (size > workSize_) {
    work_.reset();
    workSize_ = 0;
    work_.reset(new (std::nothrow) char[size]);
    if (!work_) throw CException(1, _PEMBCommonErrorMsg[1], kSourceName, __LINE__);
    workSize_ = size;
  }
  return work_.get();
}

bool TextControler::isJapanese() const { return settings_.language == LANG_JAPANESE; }

int TextControler::clean(std::string& text, const char* path) {
  if (text.empty()) return 0;
  readSettings(nullptr);
  return cleanWithSettings(text, path);
}

int TextControler::clean(std::string& text, const char* path, int documentMinChars) {
  if (text.empty()) return 0;
  readSettings(&documentMinChars);
  return cleanWithSettings(text, path);
}

int TextControler::cleanWithSettings(std::string& text, const char* path) {
  analysisFailed_ = false;
  const size_t n = text.size();
  const bool structured = settings_.documentType == 1 && structureAnalyser_ != nullptr;

  if (n <= static_cast<size_t>(std::max(settings_.minChars, 0))) {
    return structured ? judgeShortStructuredText(text) : 0;
  }

  // Outside Japanese runs and the structure analyser, a pass that would
  // change nothing is skipped; most records need none but the collapse of
  // repeated blanks and commas, which then works on the text itself.
  unsigned passes = kAllPasses;
  // There no pass writes a stop byte: only the text's own are rewritten.
  bool mayHoldStops = true;
  if (!isJapanese() && !structured) {
    const TextSurvey survey = surveyText(text.data(), n, internalIsWindows1252());
    passes = survey.passes;
    mayHoldStops = survey.rewritten;
    const bool lastPassCollapses =
        collapsesOnly() || (settings_.extractionPatterns < 2 && !cutsExtracts());
    if (passes == 0 && !survey.rewritten && lastPassCollapses) {
      if (survey.repeats) {
        size_t w = 0;
        for (size_t r = 0; r < n; ++r) {
          const char c = text[r];
          if ((c == ' ' || c == ',') && r + 1 < n && text[r + 1] == c) continue;
          text[w++] = c;
        }
        text.resize(w);
      }
      carriageReturns_ = 0;
      length_ = text.size();
      return 0;
    }
  }

  // Room for the passes that add bytes: extract cuts add at most one byte per
  // byte read, and the structure analyser needs room to rewrite.
  size_t size = n + 2;
  if (settings_.textualUnity != 1) {
    const size_t perExtract = n / static_cast<size_t>(settings_.maxChars);
    size = std::max(n + 4 * std::max<size_t>(12, perExtract), 2 * n) + 2;
  }
  if (structured) size = std::max(size, 2 * n + 514);
  char* buffer = workBuffer(size);

  std::memcpy(buffer, text.data(), n);
  buffer[n] = static_cast<char>(kEnd);
  buffer[n + 1] = static_cast<char>(kEnd);
  size_t length = n;
  runPasses(buffer, &length, size, path, passes);

  // The text up to the first end marker, each 0x95 and each control byte but
  // a line end written as ". ".
  const void* marker = std::memchr(buffer, kEnd, size);
  const size_t kept = marker != nullptr ? static_cast<const char*>(marker) - buffer : size;
  size_t stops = 0;
  for (size_t i = 0; mayHoldStops && i < kept; ++i) stops += isStop(at(buffer, i)) ? 1 : 0;
  text.resize(kept + stops);
  char* out = &text[0];
  if (stops == 0) {
    std::memcpy(out, buffer, kept);
  } else {
    size_t w = 0;
    for (size_t i = 0; i < kept; ++i) {
      const unsigned char c = at(buffer, i);
      if (isStop(c)) {
        out[w++] = '.';
        out[w++] = ' ';
      } else {
        out[w++] = static_cast<char>(c);
      }
    }
  }
  // A large document's buffer is not kept for the next one.
  if (workSize_ > kKeptWorkBufferSize) {
    work_.reset();
    workSize_ = 0;
  }

  if (structured && (analysisFailed_ || structureAnalyser_->getFoundField() == -1)) return -1;
  return 0;
}

int TextControler::judgeShortStructuredText(const std::string& text) {
  // The analyser reads fields at line starts after carriage returns.
  std::vector<char> scratch;
  scratch.reserve(2 * text.size() + 514);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == CR && i + 1 < text.size() && text[i + 1] == LF) continue;
    scratch.push_back(text[i] == LF ? CR : text[i]);
  }
  size_t length = scratch.size();
  scratch.push_back(static_cast<char>(kEnd));
  scratch.resize(2 * text.size() + 514, static_cast<char>(kEnd));
  if (!structureAnalyser_->analyze(scratch.data(), &length, length, scratch.size())) return -1;
  return structureAnalyser_->getFoundField() == -1 ? -1 : 0;
}

bool TextControler::cutsExtracts() const {
  return resource_ != nullptr && settings_.textualUnity == 0 && phase_ == 2;
}

void TextControler::UControlUsingInternalParser(char* buffer, size_t* length, size_t bufferSize,
                                                const char* path) {
  runPasses(buffer, length, bufferSize, path, kAllPasses);
}

void TextControler::runPasses(char* buffer, size_t* length, size_t bufferSize, const char* path,
                              unsigned passes) {
  if (passes & kPassEOF) {
    UControlEOF(buffer, *length);
    *length = length_;
  } else {
    carriageReturns_ = 0;
    length_ = *length;
  }
  const bool japanese = isJapanese();
  const int type = settings_.documentType;

  if (!japanese) {
    if (collapsesOnly()) {
      UControlSupDiversChar(buffer, length);
      return;
    }
    if (settings_.extractionPatterns >= 2) {
      UControlSupPoint(buffer, *length);
      return;
    }
    if (passes & kPassMail) {
      UControlMail(buffer, length);
    } else {
      // The second marker the pass leaves.
      buffer[*length + 1] = static_cast<char>(kEnd);
    }
  }

  if (passes & kPassToMac) UControlToMac(buffer, length);
  if (type == 1 && structureAnalyser_ != nullptr) {
    // The analyser refuses, rather than overruns, a result that does not fit.
    if (!structureAnalyser_->analyze(buffer, length, *length, bufferSize)) analysisFailed_ = true;
  }
  if (!japanese && (type == 0 || type == 1) && (passes & kPassHTML)) UControlHTML(buffer, length);
  if (passes & kPassRC) UControlRC(buffer, path);
  if (!japanese) UControlSupDiversChar(buffer, length);
  if (cutsExtracts()) {
    if (type == 3) {
      UControlSup13(buffer, *length);
    } else {
      FSDecoupe(buffer, length, bufferSize);
    }
  }
  length_ = *length;
  if (*length > 0 && buffer[0] == CR) buffer[0] = ' ';
}

void TextControler::UControlEOF(char* buffer, size_t length) {
  carriageReturns_ = 0;
  const bool japanese = isJapanese();
  if (!japanese) {
    const unsigned char* map = eofMap(internalIsWindows1252());
    for (size_t i = 0; i < length; ++i) {
      const unsigned char c = at(buffer, i);
      if (c == ':') {
        if (i + 1 < length && buffer[i + 1] == '<') buffer[i] = ';';
      } else if (c == '\r') {
        ++carriageReturns_;
      } else {
        buffer[i] = static_cast<char>(map[c]);
      }
    }
  }
  length_ = length;
  if (!japanese && carriageReturns_ == 0) return;
  size_t w = 0;
  size_t r = 0;
  for (; !isEnd(buffer, r); ++r) {
    if (buffer[r] == CR) {
      if (buffer[r + 1] == LF) continue;
      buffer[w++] = LF;
    } else {
      buffer[w++] = buffer[r];
    }
  }
  buffer[w] = static_cast<char>(kEnd);
  length_ = w;
}

namespace {

// The bytes at which UControlMail may rewrite something.
const StopBytes kMailStops("&<=CXqQ");

}  // namespace

void TextControler::UControlMail(char* buffer, size_t* length) {
  static const char* const kQuotedPrintable[] = {"=20", "=E0", "=E2", "=E7", "=E8",
                                                 "=E9", "=EA", "=EB", "=F4", "=FB"};
  const size_t n = *length;
  size_t w = 0;
  size_t r = 0;
  unsigned char previous = ' ';  // the byte read before r, as read
  while (r < n) {
    // Most bytes start nothing this pass rewrites: copied as runs.
    const size_t stop = std::min(kMailStops.next(buffer, r), n);
    if (stop > r) {
      previous = at(buffer, stop - 1);
      keepRun(buffer, w, r, stop);
      if (r == n) break;
    }
    if (isEnd(buffer, r)) break;
    const char c = buffer[r];
    size_t consumed = 1;
    if (c == '&' && matches(buffer, r, n, "&nbsp;", false)) {
      buffer[w++] = ' ';
      consumed = 6;
    } else if (c == '&' && matches(buffer, r, n, "&#146;", false)) {
      buffer[w++] = '\'';
      consumed = 6;
    } else if (c == '<' && matches(buffer, r, n, "<tr>", true)) {
      buffer[w++] = CR;
      buffer[w++] = CR;
      consumed = 4;
    } else if (c == '<' && matches(buffer, r, n, "</tr>", true)) {
      buffer[w++] = CR;
      buffer[w++] = CR;
      consumed = 5;
    } else if (c == '=') {
      const char* code = nullptr;
      for (const char* q : kQuotedPrintable) {
        if (matchesN(buffer, r, n, q, 3, false)) code = q;
      }
      if (code != nullptr) {
        buffer[w++] = code[1] == '2' ? ' ' : static_cast<char>(std::strtol(code + 1, nullptr, 16));
        consumed = 3;
      } else {
        buffer[w++] = c;
      }
    } else {
      if (c == 'C' && matches(buffer, r, n, "Content-Transfer-Encoding", false)) {
        blankHeaderValue(buffer, r, n, 27, 50);
      } else if (c == 'X' && matches(buffer, r, n, "X-UIDL", false)) {
        blankHeaderValue(buffer, r, n, 8, 59);
      } else if ((c == 'q' || c == 'Q') && matches(buffer, r, n, "q.ux", true) &&
                 !UAlphabFactory::getAlphab()->EstAlphaNum(static_cast<char>(previous))) {
        // Only a word that starts here: "faq.ux" is left alone.
        UControlJusquaFinDeMot(buffer + r);
      }
      buffer[w++] = buffer[r];
    }
    previous = at(buffer, r + consumed - 1);
    r += consumed;
  }
  buffer[w] = static_cast<char>(kEnd);
  buffer[w + 1] = static_cast<char>(kEnd);
  *length = w;
}

void TextControler::UControlJusquaFinDeMot(char* word) {
  size_t w = 0;
  size_t i = 0;
  for (; i < 10; ++i) {
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c == ' ' || c == kEnd || c == LF || c == CR) break;
    if (c != '.') word[w++] = word[i];
  }
  // Every removed dot leaves a blank behind the moved bytes, so no byte of
  // the word is left twice.
  for (size_t k = w; k < i; ++k) word[k] = ' ';
}

void TextControler::UControlToMac(char* buffer, size_t* length) {
  static const StopBytes kLineEnds("\r\n");
  size_t w = 0;
  size_t r = 0;
  for (;;) {
    keepRun(buffer, w, r, kLineEnds.next(buffer, r));
    const char c = buffer[r];
    if (static_cast<unsigned char>(c) == kEnd) break;
    // A blank right after a carriage return is dropped. A line feed counts
    // as one when rewritten in place, as the blank then reads it; one moved
    // left by an earlier drop leaves the line feed itself before the blank.
    const bool afterCR = c == CR || w == r;
    buffer[w++] = CR;
    ++r;
    if (afterCR && buffer[r] == ' ') ++r;
  }
  buffer[w] = static_cast<char>(kEnd);
  *length = w;
}

void TextControler::UControlHTML(char* buffer, size_t* length) {
  UControlBalises(buffer, length);
  UControlSupBalises(buffer, length);
  if (settings_.documentType == 1 && structureAnalyser_ != nullptr &&
      structureAnalyser_->getTagEndChar() == '>') {
    bool inTag = false;
    for (size_t i = 0; !isEnd(buffer, i); ++i) {
      if (buffer[i] == '<') inTag = true;
      if (inTag) {
        if (buffer[i] == '>') inTag = false;
        buffer[i] = ' ';
      } else if (buffer[i] == '>') {
        buffer[i] = ' ';
      }
    }
  }
}

void TextControler::UControlBalises(char* buffer, size_t* length) {
  const size_t n = *length;
  length_ = n;
  static const StopBytes kTagStarts("C<");
  size_t i = 0;
  while (i < n) {
    i = std::min(kTagStarts.next(buffer, i), n);
    if (i == n || isEnd(buffer, i)) break;
    const char c = buffer[i];
    if (c == 'C' && matches(buffer, i, n, "Content-Disposition: attachmen", false)) {
      // An attachment and everything after it.
      for (; !isEnd(buffer, i) && at(buffer, i) != kStop; ++i) buffer[i] = ' ';
      continue;
    }
    if (c != '<' || i + 1 >= n) {
      ++i;
      continue;
    }
    const char next = buffer[i + 1];
    if (next == '/' && ((matches(buffer, i, n, "</A>", true) && !keepsLinks()) ||
                        matches(buffer, i, n, "</P>", true))) {
      std::memset(buffer + i, CR, 4);
      i += 4;
    } else if ((next == 'A' || next == 'a') && matches(buffer, i, n, "<A HREF=", true) &&
               !keepsLinks()) {
      // The rest of the link tag must still read as a tag.
      std::memset(buffer + i, CR, 4);
      buffer[i + 4] = '<';
      i += 4;
    } else if ((next == 'B' || next == 'b') && matches(buffer, i, n, "<BR> <BR>", true)) {
      std::memcpy(buffer + i, "\r\r\r\r;    ", 9);
      i += 9;
    } else if ((next == 'B' || next == 'b') && matches(buffer, i, n, "<BR><BR>", true)) {
      std::memcpy(buffer + i, "\r\r\r\r;   ", 8);
      i += 8;
    } else if ((next == 'B' || next == 'b') && matches(buffer, i, n, "<BR>\n", true)) {
      std::memcpy(buffer + i, "\r\r  ", 4);
      i += 5;
    } else if ((next == 'B' || next == 'b') && matches(buffer, i, n, "<BR>", true)) {
      std::memset(buffer + i, ' ', 4);
      i += 4;
    } else if ((next == 'P' || next == 'p') && i + 2 < n && buffer[i + 2] == '>') {
      std::memset(buffer + i, CR, 3);
      i += 3;
    } else if (matches(buffer, i, n, "<SCRIPT", true)) {
      UControlBalisesDeuxElements(buffer, &i, "</SCRIPT");
    } else if (matches(buffer, i, n, "<SELECT", true)) {
      UControlBalisesDeuxElements(buffer, &i, "</SELECT");
    } else if (matches(buffer, i, n, "<STRONG", true)) {
      UControlBalisesDeuxElements(buffer, &i, "</STRONG");
    } else if (matches(buffer, i, n, "<STYLE", true)) {
      UControlBalisesDeuxElements(buffer, &i, "</STYLE");
    } else if (next == 'o' && matches(buffer, i, n, "<option value=", true)) {
      // Joins the option's text into one tag that later passes remove.
      size_t close = 0, open = 0;
      for (size_t k = 1; k <= 199 && i + k < n && !isEnd(buffer, i + k); ++k) {
        if (buffer[i + k] == '>') {
          close = i + k;
          break;
        }
      }
      for (size_t k = 1; k <= 299 && i + k < n && !isEnd(buffer, i + k); ++k) {
        if (buffer[i + k] == '<') {
          open = i + k;
          break;
        }
      }
      if (close != 0 && open != 0 && close < open) {
        buffer[close] = ' ';
        buffer[open] = ' ';
      }
      ++i;
    } else {
      ++i;
    }
  }
}

void TextControler::UControlBalisesDeuxElements(char* buffer, size_t* position,
                                                const char* closingTag) {
  const size_t n = length_;
  const size_t open = *position;
  const size_t closingLength = std::strlen(closingTag);
  size_t openEnd = 0;
  for (size_t k = 1; k <= 1499 && open + k < n; ++k) {
    const unsigned char c = at(buffer, open + k);
    if (c == kEnd || c == kStop) break;
    if (c == '>') {
      openEnd = open + k;
      break;
    }
  }
  size_t from;
  size_t to;  // exclusive
  if (openEnd != 0) {
    size_t close = 0;
    for (size_t k = openEnd + 1; k < n; ++k) {
      const unsigned char c = at(buffer, k);
      if (c == kEnd || c == kStop) break;
      if (matchesN(buffer, k, n, closingTag, closingLength, true)) {
        close = k;
        break;
      }
    }
    from = openEnd + 1;
    to = close != 0 ? close : from + closingLength + 1;
  } else {
    from = open;
    to = open + closingLength + 1;
  }
  // Never the last byte of the text.
  if (n > 0) to = std::min(to, n - 1);
  for (size_t k = from; k < to; ++k) buffer[k] = ' ';
  *position = std::max(to, open + 1);
}

void TextControler::UControlSupBalises(char* buffer, size_t* length) {
  static const StopBytes kTags("<");
  size_t w = 0;
  size_t r = 0;
  const size_t n = *length;
  for (;;) {
    keepRun(buffer, w, r, kTags.next(buffer, r));
    if (isEnd(buffer, r)) break;
    if (matches(buffer, r, n, "<b>", true)) {
      r += 3;
    } else if (matches(buffer, r, n, "</b>", true)) {
      r += 4;
    } else if (matches(buffer, r, n, "</font>", true)) {
      r += 7;
    } else {
      buffer[w++] = buffer[r++];
    }
  }
  buffer[w] = static_cast<char>(kEnd);
  *length = w;
  length_ = w;
}

void TextControler::UControlRC(char* buffer, const char* path) {
  // Texts given directly have the empty path.
  if (path != nullptr && *path != '\0' && isXls_ext(getExtension(path))) {
    for (size_t i = 0; !isEnd(buffer, i); ++i) {
      if (buffer[i] == CR) buffer[i] = '.';
    }
    return;
  }
  static const StopBytes kCarriageReturns("\r");
  const bool structured = settings_.documentType == 1;
  for (size_t i = 0;; ++i) {
    i = kCarriageReturns.next(buffer, i);
    if (isEnd(buffer, i)) break;
    if (structured) {
      if (buffer[i + 1] == CR) {
        buffer[i] = '.';
        buffer[++i] = ' ';
      } else {
        buffer[i] = ' ';
      }
    } else if (buffer[i + 1] != CR) {
      buffer[i] = ' ';
    }
  }
}

void TextControler::UControlSupDiversChar(char* buffer, size_t* length) {
  const bool western = internalIsWindows1252();
  size_t w = 0;
  for (size_t r = 0;; ++r) {
    const unsigned char c = at(buffer, r);
    if (c >= kStop) {
      if (c == kEnd) break;
      if (western) buffer[w++] = ' ';
      continue;
    }
    // Of a run of carriage returns, blanks or commas only the last stays;
    // a byte not kept is overwritten by the next one written.
    buffer[w] = static_cast<char>(c);
    const bool repeated = (c == CR || c == ' ' || c == ',') && at(buffer, r + 1) == c;
    w += repeated ? 0 : 1;
  }
  buffer[w] = static_cast<char>(kEnd);
  *length = w;
  length_ = w;
}

void TextControler::UControlSupPoint(char* buffer, size_t length) {
  const UAlphab* alphab = UAlphabFactory::getAlphab();
  for (size_t i = 0; i < length && !isEnd(buffer, i); ++i) {
    if (buffer[i] == ',') {
      buffer[i] = ';';
    } else if (buffer[i] == '.') {
      const bool leftWord = i > 0 && alphab->EstAlphaNum(buffer[i - 1]);
      const bool rightWord = i + 1 < length && alphab->EstAlphaNum(buffer[i + 1]);
      // A dot inside a word or number (e.g. 3.5, www.x) stays.
      if (!leftWord || !rightWord) buffer[i] = ';';
    }
  }
}

void TextControler::UControlSup13(char* buffer, size_t length) {
  for (size_t i = 0; i < length && !isEnd(buffer, i); ++i) {
    if (buffer[i] == CR) buffer[i] = ' ';
  }
}

void TextControler::FSDecoupe(char* buffer, size_t* length, size_t bufferSize) {
  const size_t minChars = static_cast<size_t>(std::max(settings_.minChars, 0));
  const size_t maxChars = static_cast<size_t>(settings_.maxChars);
  const size_t n = *length;
  // Each byte read adds at most one more: twice the text always suffices.
  std::unique_ptr<char[]> out(new char[2 * n + 2]);
  size_t w = 0;
  size_t segmentStart = 0;  // in out
  size_t count = 0;         // bytes of the current segment read so far
  for (size_t r = 0; r < n && !isEnd(buffer, r); ++r) {
    const char c = buffer[r];
    ++count;
    if (c == CR) {
      if (count < minChars) {
        // Too short: only its first byte (the blank after the last break) stays.
        w = segmentStart + 1;
        if (count == 1) out[segmentStart] = c;
        count = 1;
        continue;
      }
      out[w++] = CR;
      if (count > 1) {
        const bool atEnd =
            isEnd(buffer, r + 1) || (buffer[r + 1] == ' ' && r + 2 <= n && isEnd(buffer, r + 2));
        if (!atEnd) out[w++] = CR;
      }
      segmentStart = w;
      count = 0;
      continue;
    }
    out[w++] = c;
    if ((c == '.' || c == ';') && count > maxChars) {
      out[w++] = CR;
      out[w++] = CR;
      segmentStart = w;
      count = 0;
    }
  }
  // The buffer is sized for the worst case; should it not be, the text is
  // left uncut rather than overrun.
  if (w + 1 > bufferSize) return;
  std::memcpy(buffer, out.get(), w);
  buffer[w] = static_cast<char>(kEnd);
  *length = w;
}

}  // namespace PEMB

/*
 * Cuts a text into documents and settles the language and encoding it is read with. TextChunkerImp
 * keeps the settings given to its setters. setInputText frees the previous chunks, picks language
 * and encoding, then lets the optional TextChunkerDocIdManager cut at each occurrence of an id
 * prefix. When nothing was cut, the whole text becomes one chunk. Chunks are heap TextChunks owned
 * by the chunker, except the whole-text chunk, a member reused from text to text; getTextChunks
 * hands them out through an iterator.
 */
#include "Extractor/src/dvmDocumentProcessor/TextChunker.h"

#include <cstring>
#include <new>
#include <string_view>

#include "Extractor/src/dvmDocumentProcessor/IntakeDiagnostic.h"
#include "common/FileUtil.h"
#include "common/LanguageEncoding.h"
#include "common/LanguageIdentifier.h"

namespace PEMB {

namespace {

const char kEnglish[] = "english";

// The first tag of the text, '<' through '>'; empty when there is none.
std::string firstTag(const std::string& text) {
  // Example: "x<doc id=1>y" gives "<doc id=1>"; a '<' with no later '>' gives none.
  const size_t open = text.find('<');
  if (open == std::string::npos) return "";
  const size_t close = text.find('>', open);
  if (close == std::string::npos) return "";
  return text.substr(open, close - open + 1);
}

// The first header name of the text through its ':': on the first line when
// a ':' comes before any line feed, else on the first later line holding a
// ':' before its own line feed. Empty when there is none.
std::string firstHeader(const std::string& text) {
  // Example: "Title\nFrom: x" skips the first line at its line feed and gives "From:".
  size_t lineStart = 0;
  while (lineStart < text.size()) {
    const size_t stop = text.find_first_of(":\n", lineStart);
    if (stop == std::string::npos) return "";
    if (text[stop] == ':') return text.substr(lineStart, stop - lineStart + 1);
    lineStart = stop + 1;
  }
  return "";
}

void appendChunk(std::vector<TextChunk*>& chunks, size_t begin, size_t end, const std::string& id) {
  // A failed allocation drops only this chunk: it is reported and cutting goes on, so the list can
  // lack a document.
  try {
    chunks.push_back(new TextChunk(begin, end, id.c_str()));
  } catch (const std::bad_alloc&) {
    intakeDiagnostic(
        "Unknown exception thrown on TextChunk in 'TextChunkerDocIdManager::manage(const "
        "std::string& sfilename, std::string& sText, LIST_TEXTCHUNKS& lTextChunks)'");
  }
}

}  // namespace

TextChunk::TextChunk(size_t beginPos, size_t endPos, const char* docId)
    : docId_(nullptr), beginPos_(beginPos), endPos_(endPos) {
  if (docId != nullptr && *docId != '\0') {
    const size_t n = std::strlen(docId);
    docId_ = new char[n + 1];
    std::memcpy(docId_, docId, n + 1);
  }
}

TextChunk::~TextChunk() { delete[] docId_; }

int TextChunkerDocIdManager::setDocIdFormat(const std::string& format) {
  const size_t percent = format.find('%');
  if (percent == std::string::npos) {
    // Without '%' the terminator becomes 0, so manage cuts at each prefix with empty ids. For "<"
    // and ":", manage takes the prefix from each text.
    if (format.empty()) return -1;
    format_ = format;
    terminator_ = 0;
    return 0;
  }
  format_ = format;
  prefix_ = format.substr(0, percent);
  // Example: "DOC%s;" gives prefix "DOC" and terminator ';'. "DOC%s" ends at its conversion and
  // gets ' '.
  const size_t conversion = format.find_first_of("sd", percent);
  if (conversion != std::string::npos && conversion + 1 < format.size()) {
    terminator_ = format[conversion + 1];
  } else {
    terminator_ = ' ';
  }
  return 0;
}

int TextChunkerDocIdManager::manage(const std::string&, const std::string& text,
                                    std::vector<TextChunk*>& chunks) {
  // These two formats take their prefix from each text, its first tag or first header name; when
  // no prefix results, manage gives -1 and adds no chunks.
  if (format_ == "<") prefix_ = firstTag(text);
  if (format_ == ":") prefix_ = firstHeader(text);
  if (prefix_.empty()) return -1;

  bool pending = false;
  size_t pendingStart = 0;
  std::string pendingId;
  size_t position = 0;
  for (;;) {
    // Each chunk runs from one prefix to just before the next, and the last one to the end of the
    // text. Example: prefix "DOC" with terminator ';' on "DOC1;aaDOC2;bb" gives (0, 6, "1") and
    // (7, 14, "2").
    const size_t start = text.find(prefix_, position);
    if (start == std::string::npos) break;
    if (pending) appendChunk(chunks, pendingStart, start - 1, pendingId);
    const size_t idStart = start + prefix_.size();
    if (terminator_ != 0) {
      const size_t idEnd = text.find(terminator_, idStart);
      if (idEnd == std::string::npos) {
        intakeDiagnostic("Can't find doc id\n");
        // The documents before this one are whole; this one runs to the end.
        appendChunk(chunks, start, text.size(), "");
        return -1;
      }
      pendingId = text.substr(idStart, idEnd - idStart);
      position = idEnd;
    } else {
      pendingId.clear();
      position = idStart;
    }
    pending = true;
    pendingStart = start;
  }
  if (!pending) return -1;
  appendChunk(chunks, pendingStart, text.size(), pendingId);
  return 0;
}

TextChunk* TextChunkIteratorImp::next() {
  if (position_ >= chunks_.size()) return nullptr;
  return chunks_[position_++];
}

TextChunkerImp::~TextChunkerImp() {
  delete docIdManager_;
  clean();
}

void TextChunkerImp::setLanguage(int) {
  // Whatever the argument, the chunker is set to English with detection off; the id is looked up
  // once per process.
  static const int englishId = getLanguageIdFromName(kEnglish);
  // Set once a pass: a kept chunker mostly has the name already.
  const std::string_view english(kEnglish, sizeof kEnglish - 1);
  if (languageName_ != english) languageName_.assign(english);
  languageId_ = englishId;
  languageAutoDetection_ = false;
}

void TextChunkerImp::setLanguage(const std::string& name) {
  // An empty name turns detection on; an unknown name (id -1 or 0) is reported and leaves every
  // setting as it was.
  if (name.empty()) {
    languageAutoDetection_ = true;
    languageId_ = 0;
    return;
  }
  const int id = getLanguageIdFromName(name);
  if (id == -1 || id == 0) {
    intakeDiagnostic("Unsupported or unknown language: %s\n", name.c_str());
    return;
  }
  languageId_ = id;
  languageName_ = name;
  languageAutoDetection_ = false;
}

void TextChunkerImp::setDefaultTextEncoding(int encodingId) {
  // This also turns encoding detection off, so setEncodingAutoDetection(true) must come after it
  // for detection to stay on.
  defaultTextEncoding_ = encodingId;
  encoding_ = encodingId;
  encodingAutoDetection_ = false;
}

void TextChunkerImp::setEncodingAutoDetection(bool on, int fallbackEncodingId) {
  encodingAutoDetection_ = on;
  fallbackEncoding_ = fallbackEncodingId;
}

void TextChunkerImp::setDocIdFormat(const std::string& format) {
  if (docIdManager_ == nullptr) docIdManager_ = new TextChunkerDocIdManager();
  // A rejected format removes the manager, so later texts are not cut and each one becomes a
  // single whole-text chunk.
  if (docIdManager_->setDocIdFormat(format) != 0) {
    delete docIdManager_;
    docIdManager_ = nullptr;
  }
}

int TextChunkerImp::setInputText(const std::string& text, bool isHtml, bool isXml) {
  // Frees the previous text's chunks, so pointers from an earlier getTextChunks must not be used
  // after this.
  clean();
  detectedLanguage_ = 0;
  if (languageAutoDetection_) {
    intakeDiagnostic("Detect language: %d\n", 0);
  } else {
    detectedLanguage_ = languageId_;
  }

  encoding_ = 0;
  if (!encodingAutoDetection_) {
    encoding_ = defaultTextEncoding_;
  } else {
    LanguageIdentifier().getTextProperties(text, detectedLanguage_, encoding_, isHtml);
    // Order of choice when the detector finds no encoding: UTF-8 for an XML declaration, then a
    // fallback other than 0 or -1, else 0.
    if (encoding_ == 0) {
      // An XML declaration says UTF-8 unless it names another encoding.
      if ((isXml && text.find("<?xml") != std::string::npos) ||
          text.find("<?XML") != std::string::npos) {
        encoding_ = ENCODING_UTF_8;
      } else if (fallbackEncoding_ != 0 && fallbackEncoding_ != -1) {
        encoding_ = fallbackEncoding_;
      }
    }
  }

  if (docIdManager_ != nullptr) docIdManager_->manage(fileName_, text, chunks_);
  // Nothing was cut: the whole text is one document.
  if (chunks_.empty()) {
    // wholeText_ is a member, which is why clean skips it instead of deleting it.
    wholeText_.beginPos_ = 0;
    wholeText_.endPos_ = text.size();
    chunks_.push_back(&wholeText_);
  }
  return 0;
}

int TextChunkerImp::setInputText(const std::string& fileName) {
  std::string text;
  try {
    // A read failure is reported, not thrown. An empty text, from a failure or an empty file,
    // returns -1 and leaves fileName_ unchanged.
    readFile(fileName, text, 0, true);
  } catch (...) {
    intakeDiagnostic(
        "Unknown exception in 'int  TextChunkerImp::setInputText(const std::string& "
        "sFileName)'");
    intakeDiagnostic("FileName:  %s\n", fileName.c_str());
  }
  if (text.empty()) return -1;
  fileName_ = fileName;
  const char* extension = getExtension(fileName.c_str());
  return setInputText(text, isHtml_ext(extension), isXml_ext(extension));
}

ITextChunkIterator* TextChunkerImp::getTextChunks() { return new TextChunkIteratorImp(chunks_); }

void TextChunkerImp::clean() {
  for (TextChunk* chunk : chunks_) {
    if (chunk != &wholeText_) delete chunk;
  }
  chunks_.clear();
}

void TextChunkerImp::reset() {
  clean();
  delete docIdManager_;
  docIdManager_ = nullptr;
  fileName_.clear();
  languageAutoDetection_ = false;
  languageName_.clear();
  languageId_ = 0;
  encodingAutoDetection_ = false;
  fallbackEncoding_ = 0;
  defaultTextEncoding_ = kInitialTextEncoding;
  encoding_ = 0;
  detectedLanguage_ = 0;
}

}  // namespace PEMB

// The text chunker: cuts the text of one input file into its documents and
// decides the file's encoding.
//
// A file can hold many documents (a mail box, an export of records, an XML
// file of many elements). The run's document-id format says where each
// starts: "<" (the file's first tag starts every document), ":" (its first
// header, a name followed by ':', starts every document), or a format with one
// conversion such as "<id>%s</id>" (the fixed text before '%' starts every
// document and the id follows it, up to the character after the conversion).
// Each chunk is [beginPos, endPos) in the file text plus the document id when
// the format carries one. Every chunk but the last ends one byte before the
// next start (that byte, normally the line break, belongs to no chunk); text
// before the first start belongs to none. A text without any start, and any
// text when no format is set, is one chunk covering it all.
//
// When a document id has no terminator the chunks found so far are kept and
// the document at that start becomes the last chunk, to the end of the text
// and without id; no document is handed out twice.
//
// Ownership: the chunker owns its chunks and its format manager; an iterator
// from getTextChunks is the caller's, borrows the chunker's list (as does
// chunks()) and is valid until the next setInputText, clean or reset; it
// stays valid while the chunker object is moved between owners.
// Thread-safety: one thread at a time per chunker. Diagnostics ("Can't find
// doc id", unknown language names, unreadable files) go to standard output
// only. Nothing here throws but std::bad_alloc.
#ifndef PEMB_EXTRACTOR_TEXTCHUNKER_H_
#define PEMB_EXTRACTOR_TEXTCHUNKER_H_

#include <cstddef>
#include <string>
#include <vector>

namespace PEMB {

class TextChunk {
 public:
  // Keeps a copy of a non-null, non-empty id.
  TextChunk(size_t beginPos, size_t endPos, const char* docId);
  virtual ~TextChunk();
  TextChunk(const TextChunk&) = delete;
  TextChunk& operator=(const TextChunk&) = delete;

  // Null when the chunk has no id.
  const char* getDocId() const { return docId_; }
  size_t getBeginPos() const { return beginPos_; }
  size_t getEndPos() const { return endPos_; }

 private:
  friend class TextChunkerImp;  // moves its kept whole-text chunk

  char* docId_;
  size_t beginPos_;
  size_t endPos_;
};

// The document-id format of a run and the cut it implies.
class TextChunkerDocIdManager {
 public:
  // -1 for an empty format (nothing changes), else 0. With a '%' the prefix
  // is the text before it and the terminator the character after the first
  // 's' or 'd' that follows it (a blank when there is none or it ends the
  // format). Without '%' the format carries no id and the prefix is kept
  // ("<" and ":" find theirs in each text).
  int setDocIdFormat(const std::string& format);
  // Appends the chunks of `text`; 0 when a start was found and every id was
  // complete, else -1. `fileName` is not used.
  int manage(const std::string& fileName, const std::string& text, std::vector<TextChunk*>& chunks);

  const std::string& getPrefix() const { return prefix_; }
  char getTerminator() const { return terminator_; }

 private:
  std::string format_;
  std::string prefix_;
  char terminator_ = 0;
};

class ITextChunkIterator {
 public:
  virtual ~ITextChunkIterator() {}
  virtual bool hasMore() = 0;
  virtual TextChunk* next() = 0;
};

class TextChunkIteratorImp : public ITextChunkIterator {
 public:
  explicit TextChunkIteratorImp(const std::vector<TextChunk*>& chunks) : chunks_(chunks) {}
  bool hasMore() override { return position_ < chunks_.size(); }
  // The chunk at the position, then advances; the chunk stays the chunker's.
  TextChunk* next() override;

 private:
  const std::vector<TextChunk*>& chunks_;
  size_t position_ = 0;
};

class ITextChunker {
 public:
  virtual ~ITextChunker() {}
};

class TextChunkerImp : public ITextChunker {
 public:
  TextChunkerImp() = default;
  ~TextChunkerImp() override;
  TextChunkerImp(const TextChunkerImp&) = delete;
  TextChunkerImp& operator=(const TextChunkerImp&) = delete;

  void setLanguageAutoDetection(bool on) { languageAutoDetection_ = on; }
  // The engine language is not used: the chunker works as "english" with
  // detection off.
  void setLanguage(int language);
  // "" turns detection on; an unknown or unsupported name is refused on
  // standard output and changes nothing.
  void setLanguage(const std::string& name);
  // The encoding of every text from now on; detection off.
  void setDefaultTextEncoding(int encodingId);
  // Detection on or off, and the encoding it falls back to (0 and -1: none).
  void setEncodingAutoDetection(bool on, int fallbackEncodingId);
  // Sets the format; an empty one removes it (one chunk per text).
  void setDocIdFormat(const std::string& format);

  // Decides the encoding of `text` and cuts it; the text is not changed.
  // `isHtml` and `isXml` tell whether the file's extension is HTML-like or
  // "xml". Always 0.
  int setInputText(const std::string& text, bool isHtml, bool isXml);
  // Reads the whole file and cuts it; -1 when it reads empty.
  int setInputText(const std::string& fileName);

  // The encoding id decided by the last setInputText.
  int getEncoding() const { return encoding_; }
  // A new iterator over the current chunks; the caller deletes it.
  ITextChunkIterator* getTextChunks();
  // The current chunks, for an iterator kept by value.
  const std::vector<TextChunk*>& chunks() const { return chunks_; }
  void clean();
  // Back to the state of a new chunker (no format, no chunks, the default
  // settings), so that one object can serve run after run.
  void reset();

  int getLanguageId() const { return languageId_; }
  const std::string& getLanguageName() const { return languageName_; }
  bool isLanguageAutoDetection() const { return languageAutoDetection_; }
  bool isEncodingAutoDetection() const { return encodingAutoDetection_; }

 private:
  static const int kInitialTextEncoding = 229;

  TextChunkerDocIdManager* docIdManager_ = nullptr;
  std::string fileName_;
  std::vector<TextChunk*> chunks_;
  // The chunk of a text cut nowhere, owned here rather than allocated for
  // each text (the scoring module makes one text per record).
  TextChunk wholeText_{0, 0, nullptr};
  bool languageAutoDetection_ = false;
  std::string languageName_;
  int languageId_ = 0;
  bool encodingAutoDetection_ = false;
  int fallbackEncoding_ = 0;
  int defaultTextEncoding_ = kInitialTextEncoding;
  int encoding_ = 0;
  int detectedLanguage_ = 0;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_TEXTCHUNKER_H_

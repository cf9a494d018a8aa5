// The inputs of a corpus: document files and texts.
//
// The document processor makes one input per file or text it is given and
// owns them all; it deletes them when it empties its corpus, except a last
// text input, which it keeps to reuse for the next text. Every document item
// it records points to the input its document comes from, so an input
// outlives the items over it.
//
// A FileItem does not keep its file's text: the processor that owns it
// converts one file at a time and keeps that file's text itself, and the
// FileItem reads it through the pointer it was made with. Two processors in
// one process therefore never see each other's text. A TextItem owns its text.
//
// Texts answer "none" as a null pointer (callers over them turn that into the
// empty text). Not thread-safe: an input is used by its processor's thread.
// Nothing here throws but std::bad_alloc.
#ifndef PEMB_EXTRACTOR_INPUTITEM_H_
#define PEMB_EXTRACTOR_INPUTITEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace PEMB {

class InputItem {
 public:
  enum Kind { KIND_FILE = 1, KIND_TEXT = 2 };

  InputItem() : encoding_(0) {}
  virtual ~InputItem() {}
  InputItem(const InputItem&) = delete;
  InputItem& operator=(const InputItem&) = delete;

  virtual int getKind() const = 0;
  // Modification time (seconds) and size in bytes.
  virtual int64_t getDate() const = 0;
  virtual int64_t getSize() const = 0;
  virtual const char* getPath() const = 0;
  virtual const char* getText() const = 0;
  virtual bool isAlreadyClean() const = 0;
  virtual const char* getUserId() const = 0;
  virtual int getPathId() const = 0;
  virtual const char* getFilteredPath() const = 0;
  virtual void setFilteredPath(const char* path) = 0;

  // Encoding id of the input's text, set by the processor's first pass or
  // given with a stored document; 0 until then.
  int getEncoding() const { return encoding_; }
  void setEncoding(int encoding) { encoding_ = encoding; }

 private:
  int encoding_;
};

// A document file. `convertedText` is the owning processor's text of the file
// it converted last (emptied at the start of each of its steps); it must
// outlive the item, and may be null for a processor that never converts.
class FileItem : public InputItem {
 public:
  FileItem(int64_t date, int64_t size, const char* path, const char* userId, int pathId,
           const std::string* convertedText);

  int getKind() const override { return KIND_FILE; }
  int64_t getDate() const override { return date_; }
  int64_t getSize() const override { return size_; }
  const char* getPath() const override { return orNone(path_); }
  // The processor's converted text; none while it is empty.
  const char* getText() const override;
  bool isAlreadyClean() const override { return false; }
  const char* getUserId() const override { return orNone(userId_); }
  int getPathId() const override { return pathId_; }
  const char* getFilteredPath() const override { return orNone(filteredPath_); }
  // Keeps a copy of a non-empty path; null or empty changes nothing.
  void setFilteredPath(const char* path) override;

 private:
  static const char* orNone(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

  int64_t date_;
  int64_t size_;
  std::string path_;
  std::string userId_;
  int pathId_;
  std::string filteredPath_;
  const std::string* convertedText_;
};

// A text given to the processor directly, kept whole.
class TextItem : public InputItem {
 public:
  TextItem(std::string text, bool alreadyClean)
      : text_(std::move(text)), alreadyClean_(alreadyClean) {}

  // Makes the item what TextItem(std::string(text, length), alreadyClean)
  // would be, keeping the room of the former text.
  void reuse(const char* text, size_t length, bool alreadyClean) {
    text_.assign(text, length);
    alreadyClean_ = alreadyClean;
    setEncoding(0);
  }
  // Bytes the text can hold without growing.
  size_t capacity() const { return text_.capacity(); }

  int getKind() const override { return KIND_TEXT; }
  int64_t getDate() const override { return 0; }
  int64_t getSize() const override { return static_cast<int64_t>(text_.size()); }
  const char* getPath() const override { return nullptr; }
  const char* getText() const override { return text_.c_str(); }
  bool isAlreadyClean() const override { return alreadyClean_; }
  const char* getUserId() const override { return nullptr; }
  int getPathId() const override { return 0; }
  const char* getFilteredPath() const override { return nullptr; }
  void setFilteredPath(const char*) override {}

 private:
  std::string text_;
  bool alreadyClean_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_INPUTITEM_H_

// Document items: one document as the document processor hands it out, and
// the pool the processor takes its recorded items from.
//
// An item names the input its document comes from (InputItem.h), where the
// document lies in that input's text (offset and length), its ids, language
// and encoding, and either its clean text or the code of the reason it was
// skipped (texts of the codes from getFilteredErrorCodeToString).
//
// Ownership:
// - DocumentProcessorItemImp borrows its input and its text. The text given
//   to setText stays owned by whoever gave it (the processor's current clean
//   text) and is valid only until the processor's next `next`; copy it, or use
//   a DocumentProcessorItemUser, to keep it longer.
// - DocumentProcessorItemUser owns copies of its text, ids and path; it
//   belongs to whoever made it (the engine's document iterators, callers of
//   the processor).
// - Items taken from a DocumentProcessorItemImpFactory belong to the pool and
//   are valid until its clear() or destruction.
//
// Texts never read as null through IDocumentProcessorItem except getText and
// getOriginalText ("no text"). Not thread-safe: an item and a pool are used by
// one thread at a time. Nothing here throws but std::bad_alloc.
#ifndef PEMB_EXTRACTOR_DOCUMENTPROCESSORITEM_H_
#define PEMB_EXTRACTOR_DOCUMENTPROCESSORITEM_H_

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "common/LanguageEncoding.h"

namespace PEMB {

class InputItem;

class IDocumentProcessorItem {
 public:
  virtual ~IDocumentProcessorItem() {}
  virtual const char* getUserId() = 0;
  virtual const char* getExtractId() = 0;
  virtual int getPathId() = 0;
  virtual int getDocId() = 0;
  virtual const char* getPath() = 0;
  virtual bool isFiltered() = 0;
  virtual const char* getFilteredPath() = 0;
  virtual bool isSkipped() = 0;
  virtual int getSkippedErrorCode() = 0;
  virtual void getSkippedError(std::string& text) = 0;
  virtual const char* getText() = 0;
  virtual const char* getOriginalText() = 0;
  virtual unsigned long getOffset() = 0;
  virtual unsigned long getLength() = 0;
  virtual long getOriginalSize() = 0;
  virtual eLang getLanguage() = 0;
  virtual int getEncoding() = 0;
  virtual void setExtractId(const char* extractId) = 0;
  virtual void setText(const char* text) = 0;
  virtual void setUserId(const char* userId) = 0;
  virtual void setPathId(int pathId) = 0;
  virtual void setPath(const char* path) = 0;
};

class DocumentProcessorItemImp : public IDocumentProcessorItem {
 public:
  DocumentProcessorItemImp() = default;
  DocumentProcessorItemImp(const DocumentProcessorItemImp&) = delete;
  DocumentProcessorItemImp& operator=(const DocumentProcessorItemImp&) = delete;

  // Back to the state of a new item: no input, no text, no extract id, skip
  // code 0, offset and length 0, language English.
  void reset();

  // Ids and path are the input's (the empty text and 0 without an input).
  const char* getUserId() override;
  int getPathId() override;
  const char* getPath() override;
  // The document id the chunker found in the text; "" when there is none.
  const char* getExtractId() override;
  // A null or empty id changes nothing.
  void setExtractId(const char* extractId) override;

  int getDocId() override { return docId_; }
  void setDocId(int docId) { docId_ = docId; }
  unsigned long getOffset() override { return offset_; }
  void setOffset(unsigned long offset) { offset_ = offset; }
  unsigned long getLength() override { return length_; }
  void setLength(unsigned long length) { length_ = length; }
  eLang getLanguage() override { return language_; }
  void setLanguage(eLang language) { language_ = language; }
  InputItem* getInputItem() const { return input_; }
  void setInputItem(InputItem* input) { input_ = input; }

  bool isFiltered() override;
  const char* getFilteredPath() override;

  bool isSkipped() override { return skippedErrorCode_ != 0; }
  int getSkippedErrorCode() override { return skippedErrorCode_; }
  void setSkippedErrorCode(int code) { skippedErrorCode_ = code; }
  void getSkippedError(std::string& text) override;

  // The borrowed clean text (see the ownership note above).
  const char* getText() override { return text_; }
  void setText(const char* text) override { text_ = text; }
  // The input's text; null without input or text.
  const char* getOriginalText() override;
  bool isAlreadyClean();
  int getEncoding() override;
  // Bytes of the document before conversion: see the .cpp for the rule.
  long getOriginalSize() override;

  // Kept by DocumentProcessorItemUser only.
  void setUserId(const char*) override {}
  void setPathId(int) override {}
  void setPath(const char*) override {}

  // Hands this item to `target`: ids, path, skip code, offset, length,
  // document id, language and input. The text goes along only for a document
  // that was not skipped; otherwise the target is left without text. This
  // item's text pointer is cleared afterwards.
  void copy(DocumentProcessorItemImp& target);

 private:
  const char* text_ = nullptr;
  InputItem* input_ = nullptr;
  std::string extractId_;
  int docId_ = 0;
  int skippedErrorCode_ = 0;
  unsigned long offset_ = 0;
  unsigned long length_ = 0;
  eLang language_ = LANG_ENGLISH;
};

// An item with its own copies of text, ids and path.
class DocumentProcessorItemUser : public DocumentProcessorItemImp {
 public:
  DocumentProcessorItemUser() = default;

  // Back to the state of a new item, keeping the room of its copies (for an
  // item used again from document to document).
  void clear();

  const char* getUserId() override { return userId_.c_str(); }
  const char* getExtractId() override { return ownExtractId_.c_str(); }
  int getPathId() override { return pathId_; }
  const char* getPath() override { return path_.c_str(); }
  const char* getText() override;

  // A null id changes nothing; any other, the empty one included, is kept.
  void setExtractId(const char* extractId) override;
  void setUserId(const char* userId) override { userId_ = userId != nullptr ? userId : ""; }
  void setPathId(int pathId) override { pathId_ = pathId; }
  void setPath(const char* path) override { path_ = path != nullptr ? path : ""; }
  // Copies the text; null leaves the item without text.
  void setText(const char* text) override;

 private:
  std::string ownText_;
  bool hasText_ = false;
  std::string userId_;
  int pathId_ = 0;
  std::string path_;
  std::string ownExtractId_;
};

// The processor's pool of recorded items, allocated in blocks so that a
// corpus of N documents costs N / kBlockSize allocations.
class DocumentProcessorItemImpFactory {
 public:
  static const size_t kBlockSize = 100000;

  DocumentProcessorItemImpFactory() = default;
  DocumentProcessorItemImpFactory(const DocumentProcessorItemImpFactory&) = delete;
  DocumentProcessorItemImpFactory& operator=(const DocumentProcessorItemImpFactory&) = delete;

  // Appends a block of new items and makes it the current one.
  void createNewChunk();
  // The next unused item, in the state of a new item; opens a block when the
  // current one is full.
  DocumentProcessorItemImp* takeItem();
  // Frees every block but the first and starts over in the first, whose items
  // are reset (their extract ids freed). Earlier items must no longer be used.
  void clear();

  size_t blockCount() const { return blocks_.size(); }

 private:
  std::vector<std::unique_ptr<DocumentProcessorItemImp[]>> blocks_;
  size_t used_ = 0;  // items handed out from the current (last) block
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_DOCUMENTPROCESSORITEM_H_

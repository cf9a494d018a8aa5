/*
 * Implements the document items used while processing a corpus. DocumentProcessorItemImp reads
 * most of its values through a borrowed InputItem pointer, giving "", 0 or nullptr when there is
 * none. DocumentProcessorItemUser keeps its own copies of text and ids. The factory hands out Imp
 * items from fixed-size blocks and resets each one before use. copy transfers one item's state
 * into another, then drops the source's text pointer.
 */
#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"

#include "Extractor/src/dvmDocumentProcessor/InputItem.h"
#include "Extractor/src/dvmPrefComponent/MsgListExtractor.h"
#include "common/FileUtil.h"

namespace PEMB {

namespace {

const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// A file that cannot be read counts as empty.
long readableSize(const char* path) {
  const long size = fileSize(path);
  // fileSize reports failure as a negative value, which becomes 0 here.
  return size < 0 ? 0 : size;
}

}  // namespace

void DocumentProcessorItemImp::reset() {
  text_ = nullptr;
  input_ = nullptr;
  // Swap rather than clear: a reused item must not keep the old id's memory.
  std::string().swap(extractId_);
  docId_ = 0;
  skippedErrorCode_ = 0;
  offset_ = 0;
  length_ = 0;
  language_ = LANG_ENGLISH;
}

const char* DocumentProcessorItemImp::getUserId() {
  // Falls back twice: "" without an input, and "" when the input's id is null, so callers never
  // get nullptr.
  return input_ != nullptr ? orEmpty(input_->getUserId()) : "";
}

int DocumentProcessorItemImp::getPathId() { return input_ != nullptr ? input_->getPathId() : 0; }

const char* DocumentProcessorItemImp::getPath() {
  return input_ != nullptr ? orEmpty(input_->getPath()) : "";
}

const char* DocumentProcessorItemImp::getExtractId() { return extractId_.c_str(); }

void DocumentProcessorItemImp::setExtractId(const char* extractId) {
  // Null or empty ids are ignored and the current id is kept, unlike the User override, which
  // accepts "".
  if (extractId != nullptr && *extractId != '\0') extractId_ = extractId;
}

bool DocumentProcessorItemImp::isFiltered() {
  return input_ != nullptr && input_->getFilteredPath() != nullptr;
}

const char* DocumentProcessorItemImp::getFilteredPath() {
  return input_ != nullptr ? orEmpty(input_->getFilteredPath()) : "";
}

void DocumentProcessorItemImp::getSkippedError(std::string& text) {
  getFilteredErrorCodeToString(skippedErrorCode_, text);
}

const char* DocumentProcessorItemImp::getOriginalText() {
  return input_ != nullptr ? input_->getText() : nullptr;
}

bool DocumentProcessorItemImp::isAlreadyClean() {
  return input_ != nullptr && input_->isAlreadyClean();
}

int DocumentProcessorItemImp::getEncoding() {
  return input_ != nullptr ? input_->getEncoding() : 0;
}

long DocumentProcessorItemImp::getOriginalSize() {
  // Three cases apply in order: a filtered input, then a recorded length, then a file on disk.
  // Filtered size 500 with length_ 300 gives 300. Filtered size 300 equals length_ and gives the
  // original file's size. An unreadable filtered file (-1) also gives the original file's size.
  const long length = static_cast<long>(length_);
  if (isFiltered()) {
    // A filtered file that no longer matches the recorded stretch means the
    // stretch is what was read.
    const long filteredSize = fileSize(input_->getFilteredPath());
    if (filteredSize >= 0 && filteredSize != length) return length;
    return readableSize(input_->getPath());
  }
  // The recorded length applies only when it is non-zero. Otherwise only a file input has a size,
  // and any other kind counts as 0.
  if (length_ != 0) return length;
  if (input_ != nullptr && input_->getKind() == InputItem::KIND_FILE) {
    return readableSize(input_->getPath());
  }
  return 0;
}

void DocumentProcessorItemImp::copy(DocumentProcessorItemImp& target) {
  target.setUserId(getUserId());
  target.setPathId(getPathId());
  target.setPath(getPath());
  target.setExtractId(getExtractId());
  target.skippedErrorCode_ = skippedErrorCode_;
  target.offset_ = offset_;
  target.length_ = length_;
  target.docId_ = docId_;
  target.language_ = language_;
  target.input_ = input_;
  const char* text = getText();
  // A reused target must not show the previous document's text for a
  // skipped one.
  target.setText(text != nullptr && !isSkipped() ? text : nullptr);
  // The target now holds the text pointer and the source holds none.
  text_ = nullptr;
}

void DocumentProcessorItemUser::clear() {
  reset();
  ownText_.clear();
  hasText_ = false;
  userId_.clear();
  pathId_ = 0;
  path_.clear();
  ownExtractId_.clear();
}

const char* DocumentProcessorItemUser::getText() { return hasText_ ? ownText_.c_str() : nullptr; }

void DocumentProcessorItemUser::setExtractId(const char* extractId) {
  if (extractId != nullptr) ownExtractId_ = extractId;
}

void DocumentProcessorItemUser::setText(const char* text) {
  hasText_ = text != nullptr;
  ownText_ = orEmpty(text);
  // The base keeps a pointer into ownText_, valid until the text is set again. hasText_ is what
  // separates a null text from "".
  DocumentProcessorItemImp::setText(hasText_ ? ownText_.c_str() : nullptr);
}

void DocumentProcessorItemImpFactory::createNewChunk() {
  blocks_.emplace_back(new DocumentProcessorItemImp[kBlockSize]);
  used_ = 0;
}

DocumentProcessorItemImp* DocumentProcessorItemImpFactory::takeItem() {
  // A new block is made on the first call and whenever the current block is full, and it starts at
  // slot 0.
  if (blocks_.empty() || used_ == kBlockSize) createNewChunk();
  DocumentProcessorItemImp* item = &blocks_.back()[used_++];
  // Resetting here clears whatever a previous user left in a slot that clear had already reused.
  item->reset();
  return item;
}

void DocumentProcessorItemImpFactory::clear() {
  if (blocks_.empty()) return;
  // With one block, only used_ slots were handed out; with more, the first block was completely
  // filled. Later blocks are dropped, so items taken from them must no longer be used.
  const size_t usedInFirst = blocks_.size() == 1 ? used_ : kBlockSize;
  blocks_.resize(1);
  for (size_t i = 0; i < usedInFirst; ++i) blocks_[0][i].reset();
  used_ = 0;
}

}  // namespace PEMB

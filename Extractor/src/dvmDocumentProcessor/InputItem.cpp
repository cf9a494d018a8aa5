/*
 * Builds file inputs that copy their path and ids, keeping null as empty. Their text is read
 * through the owning processor's converted-text string, and an absent or empty text reads as none.
 */
#include "Extractor/src/dvmDocumentProcessor/InputItem.h"

namespace PEMB {

FileItem::FileItem(int64_t date, int64_t size, const char* path, const char* userId, int pathId,
                   const std::string* convertedText)
    : date_(date),
      size_(size),
      path_(path != nullptr ? path : ""),
      userId_(userId != nullptr ? userId : ""),
      pathId_(pathId),
      convertedText_(convertedText) {}

const char* FileItem::getText() const {
  if (convertedText_ == nullptr || convertedText_->empty()) return nullptr;
  return convertedText_->c_str();
}

void FileItem::setFilteredPath(const char* path) {
  if (path != nullptr && *path != '\0') filteredPath_ = path;
}

}  // namespace PEMB

/*
 * Implements the readers of the two dictionary file forms. The compiled iterator loads a file into
 * a block it frees, or borrows an image. It reads the 8-byte header once, then checks and decodes
 * one record into its single term at each hasMore(). The source iterator parses "form:codes" lines
 * from a binary stream. Each next() returns the same term, overwritten by the following hasMore().
 */
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryReader.h"

#include <cstring>

#include "common/DescriptorIO.h"
#include "common/LineArray.h"

namespace PEMB {

CompiledLanguageDictionnaryTermIterator::CompiledLanguageDictionnaryTermIterator(
    const std::string& path) {
  // A negative size means no file: data_ stays null and isReadable() is false.
  const std::int32_t expected = FSGetSize(path.c_str());
  if (expected < 0) return;
  unsigned long size = 0;
  content_ = FSLect1(path, &size);
  // A short read (a directory reads nothing) is a file that cannot be read.
  if (content_ == nullptr || size != static_cast<unsigned long>(expected)) return;
  data_ = content_;
  size_ = size;
  readHeader();
}

CompiledLanguageDictionnaryTermIterator::CompiledLanguageDictionnaryTermIterator(const char* data,
                                                                                 std::size_t size)
    : data_(data), size_(size) {
  readHeader();
}

CompiledLanguageDictionnaryTermIterator::~CompiledLanguageDictionnaryTermIterator() {
  if (content_ != nullptr) UFree(content_, "language dictionary");
}

void CompiledLanguageDictionnaryTermIterator::readHeader() {
  if (data_ == nullptr || size_ < kLanguageDictionaryHeaderBytes) return;
  plain_ = readLittleEndianInt32(data_) > 0;
  count_ = readLittleEndianInt32(data_ + 4);
}

bool CompiledLanguageDictionnaryTermIterator::hasMore() {
  if (data_ == nullptr || read_ >= count_) return false;
  // Each record is checked against the image: the first bad one ends it all.
  if (size_ - offset_ < kLanguageDictionaryRecordHeaderBytes) {
    count_ = read_;
    return false;
  }
  const char* record = data_ + offset_;
  // Read as a signed byte, so a length byte from 128 up is negative and ends the reading.
  const int length = static_cast<signed char>(record[kLanguageDictionaryLengthOffset]);
  const std::size_t textOffset = offset_ + kLanguageDictionaryRecordHeaderBytes;
  if (length < 0 || static_cast<std::size_t>(length) > size_ - textOffset) {
    count_ = read_;
    return false;
  }
  const char* codes = record + kLanguageDictionaryPoSOffset;
  // At most 7 code bytes are read even without a zero byte; "nZ" followed by a zero gives two
  // codes.
  const std::size_t codeCount = strnlen(codes, kLanguageDictionaryMaxPoS);
  std::size_t kept = static_cast<std::size_t>(length);
  // Only the kept bytes are decoded, but the offset still moves by the full length: a scrambled
  // length of 80 keeps 65 bytes, and the next record starts 93 bytes on.
  if (!plain_ && kept > kLanguageDictionaryMaxScrambled) kept = kLanguageDictionaryMaxScrambled;
  std::string text(data_ + textOffset, kept);
  // Decoded in the copy; the image is left as it is.
  if (!plain_) scrambleCompiledText(&text[0], text.size(), kLanguageDictionaryKey);
  const std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  term_.init(text, std::string(codes, codeCount));
  offset_ = textOffset + static_cast<std::size_t>(length);
  ++read_;
  return true;
}

SourceLanguageDictionnaryTermIterator::SourceLanguageDictionnaryTermIterator(
    const std::string& path)
    : stream_(path, std::ios::in | std::ios::binary) {
  // Only whether the file opened; later read failures just end hasMore().
  readable_ = stream_.is_open();
}

bool SourceLanguageDictionnaryTermIterator::hasMore() {
  if (stopped_ || !stream_.good()) return false;
  std::string form;
  std::string pos;
  // Everything up to the first ':' is the form, line ends included.
  std::getline(stream_, form, ':');
  std::getline(stream_, pos);
  if (!pos.empty() && pos.back() == '\r') pos.pop_back();
  // A cut field ends the reading after its entry, as does an empty form.
  if (form.size() > kSourceFormMaxBytes) {
    form.resize(kSourceFormMaxBytes);
    stopped_ = true;
  }
  if (pos.size() > kSourcePoSMaxBytes) {
    pos.resize(kSourcePoSMaxBytes);
    stopped_ = true;
  }
  if (form.empty()) {
    stopped_ = true;
    return false;
  }
  term_.init(form, pos);
  return true;
}

ILanguageDictionnaryTermIterator* LanguageDictionnaryReader::createLanguageDictionnaryTermIterator(
    bool compiled) const {
  if (compiled) return new CompiledLanguageDictionnaryTermIterator(path_);
  return new SourceLanguageDictionnaryTermIterator(path_);
}

}  // namespace PEMB

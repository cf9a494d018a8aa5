// The two file forms of a language dictionary and the iterators that read
// them.
//
// Compiled form (the one the engine loads; "<language>.ext" below the root
// directory's "dic" folder), integers signed 32-bit little-endian:
//   header: plain flag (> 0: texts stored plain; <= 0: scrambled), record
//           count;
//   record: 4 bytes not read, the text length n (one signed byte), 8 bytes of
//           part-of-speech codes ended by a zero byte (at most 7 codes are
//           read), then the n bytes of the text; the next record starts
//           13 + n bytes later, whatever n is.
// A scrambled text is read through kLanguageDictionaryKey (CompiledRecord.h:
// bytes from 64 on are stored as they are) and only its first 65 bytes are
// kept. A form ends at its first zero byte.
//
// Source form ("<language>.txt"): one entry a line, the form, ':' and the
// codes. A form is cut to 99 bytes and the codes to 9 (a cut ends the
// reading after that entry); a trailing CR of the codes is dropped; an empty
// form ends the reading; line ends before the ':' belong to the form.
//
// Ownership: the caller deletes an iterator; the iterator owns the one term
// it hands out and overwrites it at every hasMore().
//
// Thread-safety: an iterator belongs to one thread; iterators over the same
// file are independent.
//
// Limits and faults of a compiled file: the record count is not trusted.
// Reading stops, keeping the entries before it, at a record whose header or
// text would run past the end of the file, at a negative length, or once the
// count is reached; a count of 0 or less yields nothing. The whole file is
// read into memory at construction.
//
// Errors: a file that cannot be opened or read yields no entry and
// isReadable() false; nothing is thrown except std::bad_alloc.
#ifndef PEMB_EXTRACTOR_LANGUAGEDICTIONNARYREADER_H_
#define PEMB_EXTRACTOR_LANGUAGEDICTIONNARYREADER_H_

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>

#include "Extractor/src/dvmExtractComponent/CompiledRecord.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryTerm.h"

namespace PEMB {

// The key table of scrambled compiled dictionaries: a constant of the file
// format, shared by the reader and every writer of such files. It protects
// nothing and is not a secret.
inline constexpr char kLanguageDictionaryKey[] =
    "Language dictionary record key of compiled dictionaries: format.";
static_assert(sizeof(kLanguageDictionaryKey) - 1 == kCompiledKeyLength,
              "the language dictionary key has 64 bytes");

// Sizes of the compiled form.
inline constexpr std::size_t kLanguageDictionaryHeaderBytes = 8;
inline constexpr std::size_t kLanguageDictionaryRecordHeaderBytes = 13;
inline constexpr std::size_t kLanguageDictionaryLengthOffset = 4;
inline constexpr std::size_t kLanguageDictionaryPoSOffset = 5;
inline constexpr std::size_t kLanguageDictionaryMaxPoS = 7;
// The longest part of a scrambled text that is read.
inline constexpr std::size_t kLanguageDictionaryMaxScrambled = 65;
// Bounds of a source line.
inline constexpr std::size_t kSourceFormMaxBytes = 99;
inline constexpr std::size_t kSourcePoSMaxBytes = 9;

class ILanguageDictionnaryTermIterator {
 public:
  virtual ~ILanguageDictionnaryTermIterator() = default;
  // Reads the next entry; false when there is none.
  virtual bool hasMore() = 0;
  // The entry the last hasMore() read.
  virtual LanguageDictionnaryTerm* next() = 0;
  // Whether the file could be opened and read.
  virtual bool isReadable() const = 0;
};

class CompiledLanguageDictionnaryTermIterator : public ILanguageDictionnaryTermIterator {
 public:
  explicit CompiledLanguageDictionnaryTermIterator(const std::string& path);
  // Over an image of such a file, which must outlive the iterator.
  CompiledLanguageDictionnaryTermIterator(const char* data, std::size_t size);
  ~CompiledLanguageDictionnaryTermIterator() override;
  CompiledLanguageDictionnaryTermIterator(const CompiledLanguageDictionnaryTermIterator&) = delete;
  CompiledLanguageDictionnaryTermIterator& operator=(
      const CompiledLanguageDictionnaryTermIterator&) = delete;

  bool hasMore() override;
  LanguageDictionnaryTerm* next() override { return &term_; }
  bool isReadable() const override { return data_ != nullptr; }

 private:
  void readHeader();

  char* content_ = nullptr;  // the file's block, ours to free
  const char* data_ = nullptr;
  std::size_t size_ = 0;
  bool plain_ = false;
  std::int32_t count_ = 0;
  std::int32_t read_ = 0;
  std::size_t offset_ = kLanguageDictionaryHeaderBytes;
  LanguageDictionnaryTerm term_;
};

class SourceLanguageDictionnaryTermIterator : public ILanguageDictionnaryTermIterator {
 public:
  explicit SourceLanguageDictionnaryTermIterator(const std::string& path);

  bool hasMore() override;
  LanguageDictionnaryTerm* next() override { return &term_; }
  bool isReadable() const override { return readable_; }

 private:
  std::ifstream stream_;
  bool readable_;
  bool stopped_ = false;
  LanguageDictionnaryTerm term_;
};

class LanguageDictionnaryReader {
 public:
  explicit LanguageDictionnaryReader(std::string path) : path_(std::move(path)) {}
  // A new iterator over the path, of the compiled or the source form; the
  // caller deletes it.
  ILanguageDictionnaryTermIterator* createLanguageDictionnaryTermIterator(bool compiled) const;

 private:
  std::string path_;
};

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_LANGUAGEDICTIONNARYREADER_H_

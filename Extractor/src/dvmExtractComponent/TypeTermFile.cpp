/*
 * Reads compiled type-term files into a term set. The image starts with an 8-byte header whose
 * bytes 4 to 7 hold the record count as a little-endian int32. Each record has a 9-byte header
 * with the text length at byte 5, then the text. Each text is unscrambled, cut at its first NUL
 * and inserted. readTypeTermFile loads the whole file, checks its size and passes the image on.
 */
#include "Extractor/src/dvmExtractComponent/TypeTermFile.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "Extractor/src/dvmExtractComponent/CompiledRecord.h"
#include "common/DescriptorIO.h"
#include "common/LineArray.h"

namespace PEMB {

namespace {

constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kRecordHeaderBytes = 9;

}  // namespace

void readTypeTermImage(const char* data, std::size_t size, std::set<std::string>& terms) {
  // An image shorter than its header, a count of zero or less, or a record that does not fit stops
  // the read silently. Terms already inserted stay.
  if (size < kHeaderBytes) return;
  const std::int32_t count = readLittleEndianInt32(data + 4);
  std::size_t offset = kHeaderBytes;
  for (std::int32_t record = 0; record < count; ++record) {
    // offset never exceeds size, so this subtraction cannot wrap.
    if (size - offset < kRecordHeaderBytes) return;
    const std::int32_t length = readLittleEndianInt32(data + offset + 5);
    const std::size_t text = offset + kRecordHeaderBytes;
    if (length < 0 || static_cast<std::size_t>(length) > size - text) return;
    // A text longer than kTypeTermMaxBytes keeps only its first bytes. offset still advances by
    // the full length.
    const std::size_t kept =
        static_cast<std::size_t>(length < kTypeTermMaxBytes ? length : kTypeTermMaxBytes);
    std::string term(data + text, kept);
    scrambleCompiledText(&term[0], term.size(), kTypeTermScrambleKey);
    // Cuts the term at its first NUL.
    term.resize(std::strlen(term.c_str()));
    terms.insert(term);
    offset = text + static_cast<std::size_t>(length);
  }
}

int readTypeTermFile(const std::string& path, std::set<std::string>& terms) {
  if (path.empty()) return 0;
  const std::int32_t expected = FSGetSize(path.c_str());
  if (expected < 0) return -1;
  unsigned long size = 0;
  char* content = FSLect1(path, &size);
  if (content == nullptr) return -1;
  // A short read (a directory reads nothing) is a file that cannot be read.
  const bool whole = size == static_cast<unsigned long>(expected);
  if (whole) readTypeTermImage(content, size, terms);
  // The buffer is freed on both paths.
  UFree(content, "type terms");
  return whole ? 0 : -1;
}

}  // namespace PEMB

// The CSV files of the wy-run driver: a header line of `name:storage` per
// field (storage names as in FieldInfo), then one line per record.
//
// Cells follow RFC 4180 (commas, double quotes doubled inside quotes, line
// breaks allowed inside quotes; CRLF or LF line ends). An unquoted empty
// cell is a null value, a quoted empty cell ("") the empty text. Texts are
// kept as bytes (UTF-8 by convention). Blank lines are skipped, so a record
// of one null cell cannot be written.
//
// CsvReader reads a file (or a pipe) a record at a time through a fixed
// buffer, so a file of any length costs the memory of its longest record
// (a device, folder or socket it refuses unopened); ParseCsv reads a whole
// text at once with the same rules.
//
// A cell of a number storage holds the whole number, blanks (spaces, tabs)
// around it aside: an integer for "integer", a decimal real for "real",
// "date", "time" and "timestamp" (seconds; a host that hands those out as
// integers asks for whole numbers there too). A text date such as
// 2024-01-05 is not a number: it goes in a string field.
//
// Errors: the reader and ParseCsv answer false with a message naming the
// line for an unreadable file, a header field without a known storage, an
// unclosed quote, a record whose cell count differs from the header's or a
// number cell that is not wholly a number (naming the field too). The
// reader finds a bad record only when it reaches it.
//
// Thread-safety: a reader is used by one thread at a time.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_CSV_H_
#define PEMB_PLATFORM_WYFRAMEWORK_CSV_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/wyframework/FieldInfo.h"
#include "platform/wyframework/StandInHost.h"

namespace wyframework {

class CsvReader : public RecordSource {
 public:
  CsvReader() {}
  ~CsvReader() override;
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // Opens the file and reads its header. False with error().
  bool Open(const std::string& path);
  // Reads from `text`, which must outlive the reader, and reads its header.
  bool OpenText(const std::string& text);

  // The next record: false at the end or on an error (failed(), error()).
  // The cells of `record` are refilled in place, so passing the same vector
  // for every record reuses the storage of its texts.
  bool Next(std::vector<Cell>& record) override;
  bool failed() const override { return !error_.empty(); }

  // The storages whose cells must be whole integers besides "integer"
  // (before the first Next).
  void SetIntegerStorages(std::vector<int> storages) { integerStorages_ = std::move(storages); }

  const std::vector<PZWY_940::FieldInfo>& fields() const { return fields_; }
  const std::string& error() const { return error_; }
  // Bytes read through so far, and the size of a regular file (0: not known).
  unsigned long long bytesRead() const { return consumed_ + position_; }
  unsigned long long fileSize() const { return fileSize_; }

 private:
  bool ReadHeader();
  // The cells of the next row that is not blank; false at the end or on an
  // error. `line` gets the row's first line.
  bool ReadRow(std::vector<Cell>& row, int& line);
  bool Fill();
  int Get() {
    if (position_ == size_ && !Fill()) return -1;
    return static_cast<unsigned char>(data_[position_++]);
  }
  int Peek() {
    if (position_ == size_ && !Fill()) return -1;
    return static_cast<unsigned char>(data_[position_]);
  }

  // The first cell of `record` that is not a number of its field's storage
  // becomes the error; false then.
  bool CheckNumbers(const std::vector<Cell>& record, int line);

  std::vector<PZWY_940::FieldInfo> fields_;
  std::vector<int> integerStorages_;
  std::string error_;
  int fd_ = -1;
  std::vector<char> chunk_;
  const char* data_ = nullptr;
  size_t size_ = 0, position_ = 0;
  unsigned long long consumed_ = 0;  // bytes of the chunks before this one
  unsigned long long fileSize_ = 0;
  int line_ = 1;  // of the next byte
};

// The number in a cell, by the rule above: false, `value` unchanged, when
// the text is not wholly one (or an integer is out of range).
bool ReadIntegerCell(std::string_view text, long long& value);
bool ReadRealCell(std::string_view text, double& value);

bool ParseCsv(const std::string& text, std::vector<PZWY_940::FieldInfo>& fields,
              std::vector<std::vector<Cell>>& records, std::string& error);

// One line (with its "\n") of cells, quoted where needed. AppendCsvLine
// adds it to `out`, so a writer of many lines can reuse one buffer.
void AppendCsvLine(const std::vector<Cell>& cells, std::string& out);
std::string CsvLine(const std::vector<Cell>& cells);

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_CSV_H_

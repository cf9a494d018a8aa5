/*
 * Reads and writes CSV files whose header line gives each field as name:storage. CsvReader pulls
 * bytes through Get and Peek, either from a caller's text or from 64 KiB chunks read from a
 * descriptor, and ReadRow splits them into cells while tracking quotes and line numbers. Open or
 * OpenText sets the source and then reads the header into fields_, so Next only makes sense after
 * a successful open. Next reads a row, checks its cell count against fields_, then checks its
 * number cells by storage. error_ is the one failure state: once set, failed() stops Fill and
 * Next, and AppendCsvLine writes cells in the form ReadRow parses.
 */
#include "platform/wyframework/Csv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <iterator>
#include <utility>

#include "common/FileUtil.h"

namespace wyframework {

namespace {

// Bounds one read call, not a record: a cell keeps growing across refills of this buffer.
const size_t kChunk = 64 * 1024;

// A cell must be quoted when it is empty (an unquoted one reads as null) or
// holds a character the reader would take for syntax.
bool NeedsQuotes(const std::string& text) {
  if (text.empty()) return true;
  for (const char c : text) {
    if (c == ',' || c == '"' || c == '\r' || c == '\n') return true;
  }
  return false;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Trims spaces and tabs at both ends and drops one leading plus, so " +12\t" becomes "12", while
// "+-3" and a lone "+" keep their plus and then fail in from_chars.
std::string_view Unblanked(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  // from_chars takes no plus sign; a second sign after it stays wrong.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') {
    text.remove_prefix(1);
  }
  return text;
}

template <typename Number>
bool ReadWhole(std::string_view text, Number& value) {
  text = Unblanked(text);
  Number number{};
  const std::from_chars_result read =
      std::from_chars(text.data(), text.data() + text.size(), number);
  // The whole text must be consumed: "12x" reads 12 but stops before 'x', so it is rejected, as is
  // text empty after trimming or out of range; `value` is set only after all checks pass.
  if (text.empty() || read.ec != std::errc() || read.ptr != text.data() + text.size()) return false;
  value = number;
  return true;
}

}  // namespace

bool ReadIntegerCell(std::string_view text, long long& value) { return ReadWhole(text, value); }
bool ReadRealCell(std::string_view text, double& value) { return ReadWhole(text, value); }

CsvReader::~CsvReader() {
  // Only Open sets fd_; a text given to OpenText is not owned and is left alone.
  if (fd_ != -1) ::close(fd_);
}

bool CsvReader::Open(const std::string& path) {
  fd_ = openRegularFileOrPipe(path);
  if (fd_ == -1) {
    // EINVAL from the open helper is reported as the wrong kind of file, any other errno as
    // unreadable.
    error_ = errno == EINVAL ? "not a regular file or a pipe" : "cannot read";
    return false;
  }
  struct stat info;
  // Only a regular file has a size; a pipe leaves fileSize_ at 0, meaning not known.
  if (::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode)) {
    fileSize_ = static_cast<unsigned long long>(info.st_size);
  }
  chunk_.resize(kChunk);
  return ReadHeader();
}

bool CsvReader::OpenText(const std::string& text) {
  // The caller's text becomes the one chunk, read in place without a copy; fd_ stays -1, so Fill
  // reports the end once it is used up.
  data_ = text.data();
  size_ = text.size();
  fileSize_ = text.size();
  return ReadHeader();
}

bool CsvReader::Fill() {
  // Returning false makes Get and Peek yield -1, which ReadRow treats as the end of input.
  if (fd_ == -1 || failed()) return false;
  ssize_t got;
  do {
    got = ::read(fd_, chunk_.data(), chunk_.size());
  } while (got < 0 && errno == EINTR);
  // A failed read becomes the error, naming the line reached; a read of 0 bytes is the plain end
  // of file.
  if (got < 0) error_ = "line " + std::to_string(line_) + ": " + std::strerror(errno);
  if (got <= 0) return false;
  // The finished chunk's size is added before size_ is replaced, so bytesRead() keeps counting
  // across chunks; the first call adds 0.
  consumed_ += size_;
  data_ = chunk_.data();
  size_ = static_cast<size_t>(got);
  position_ = 0;
  return true;
}

bool CsvReader::ReadRow(std::vector<Cell>& row, int& line) {
  // The cells are refilled in place, so rows as wide as the one before
  // reuse its texts' storage. row[count] is the cell being read.
  size_t count = 0;
  if (row.empty()) row.emplace_back();
  row[0].text.clear();
  bool quoted = false;  // the current cell began with a quote
  bool inQuotes = false;
  bool rowStarted = false;
  line = line_;
  auto endCell = [&]() {
    Cell& cell = row[count];
    cell.isNull = !quoted && cell.text.empty();
    quoted = false;
    // One spare cell is always kept past count, so row[count] exists for the next byte; end()
    // trims it off.
    if (++count == row.size()) row.emplace_back();
    row[count].text.clear();
  };
  auto end = [&](bool read) {
    // Also drops cells left over from a wider earlier row; a row that ended with no cell at all
    // comes back empty.
    row.resize(count);
    return read;
  };
  // Appends the bytes from here in this chunk up to the first one that
  // `stop` accepts (not taken).
  auto appendRun = [&](std::string& text, bool (*stop)(char)) {
    // Copies a whole run straight from the chunk rather than byte by byte; it stops at the chunk's
    // end and the loop's next Get refills.
    size_t to = position_;
    while (to < size_ && !stop(data_[to])) ++to;
    text.append(data_ + position_, to - position_);
    position_ = to;
  };
  for (;;) {
    const int c = Get();
    if (c == -1) {
      if (failed()) return end(false);
      if (inQuotes) {
        error_ = "line " + std::to_string(line) + ": quote not closed";
        return end(false);
      }
      // Input ending after a line end is the normal end of data: false with no error.
      if (!rowStarted) return end(false);
      endCell();
      return end(true);
    }
    std::string& text = row[count].text;
    if (inQuotes) {
      if (c == '"') {
        // A doubled quote inside quotes gives one quote; Peek may refill the chunk, so the pair
        // may span two reads.
        if (Peek() == '"') {
          text += '"';
          ++position_;
        } else {
          inQuotes = false;
        }
      } else {
        // Line breaks inside quotes advance line_, but `line` keeps the row's first line for
        // messages.
        if (c == '\n') ++line_;
        text += static_cast<char>(c);
        appendRun(text, [](char b) { return b == '"' || b == '\n'; });
      }
      continue;
    }
    // A quote opens quoting only at the start of a cell: in a"b it is kept as text, and in "a"b
    // the b is appended after the closing quote, giving ab.
    if (c == '"' && text.empty() && !quoted) {
      quoted = inQuotes = rowStarted = true;
    } else if (c == ',') {
      endCell();
      rowStarted = true;
    } else if (c == '\n' || c == '\r') {
      // CRLF is taken as one line end; a lone CR also ends a line.
      if (c == '\r' && Peek() == '\n') ++position_;
      ++line_;
      if (rowStarted) {
        endCell();
        return end(true);
      }
      // Skipping a blank line moves the reported start line down to the next row.
      line = line_;  // a blank line
    } else {
      text += static_cast<char>(c);
      rowStarted = true;
      appendRun(text, [](char b) { return b == ',' || b == '"' || b == '\r' || b == '\n'; });
    }
  }
}

bool CsvReader::ReadHeader() {
  std::vector<Cell> header;
  int line = 0;
  if (!ReadRow(header, line)) {
    if (!failed()) error_ = "no header line";
    return false;
  }
  fields_.clear();
  for (const Cell& cell : header) {
    // The last colon splits, so "a:b:integer" gives the name "a:b".
    const size_t colon = cell.text.rfind(':');
    PZWY_940::FieldInfo field;
    if (colon != std::string::npos) {
      field.name = cell.text.substr(0, colon);
      field.storage = PZWY_940::FieldInfo::StorageCode(cell.text.substr(colon + 1));
    }
    if (field.storage == PZWY_940::FieldInfo::UNKNOWN) {
      std::string storages;
      // Lists every code from INTEGER through TIMESTAMP by StorageName for the message.
      for (int code = PZWY_940::FieldInfo::INTEGER; code <= PZWY_940::FieldInfo::TIMESTAMP;
           ++code) {
        storages += std::string(code == PZWY_940::FieldInfo::INTEGER ? "" : ", ") +
                    PZWY_940::FieldInfo::StorageName(code);
      }
      error_ = "line " + std::to_string(line) + ": header field \"" + cell.text +
               "\" is not name:storage (storages: " + storages + ")";
      return false;
    }
    fields_.push_back(field);
  }
  return true;
}

bool CsvReader::Next(std::vector<Cell>& record) {
  int line = 0;
  if (failed() || !ReadRow(record, line)) return false;
  // The count is checked first because CheckNumbers indexes fields_ by cell position.
  if (record.size() != fields_.size()) {
    error_ = "line " + std::to_string(line) + ": " + std::to_string(record.size()) +
             " values, the header has " + std::to_string(fields_.size());
    return false;
  }
  return CheckNumbers(record, line);
}

bool CsvReader::CheckNumbers(const std::vector<Cell>& record, int line) {
  for (size_t i = 0; i < record.size(); ++i) {
    const int storage = fields_[i].storage;
    // A null cell passes in any storage; string fields are never checked.
    if (record[i].isNull || storage == PZWY_940::FieldInfo::STRING) continue;
    const bool integer = storage == PZWY_940::FieldInfo::INTEGER ||
                         std::find(integerStorages_.begin(), integerStorages_.end(), storage) !=
                             integerStorages_.end();
    long long whole = 0;
    double real = 0;
    if (integer ? ReadIntegerCell(record[i].text, whole) : ReadRealCell(record[i].text, real)) {
      continue;
    }
    error_ = "line " + std::to_string(line) + ": field \"" + fields_[i].name + "\" (" +
             PZWY_940::FieldInfo::StorageName(storage) + "): \"" + record[i].text + "\" is not " +
             (integer ? "a whole number" : "a number");
    return false;
  }
  return true;
}

bool ParseCsv(const std::string& text, std::vector<PZWY_940::FieldInfo>& fields,
              std::vector<std::vector<Cell>>& records, std::string& error) {
  CsvReader reader;
  records.clear();
  if (reader.OpenText(text)) {
    // Each kept row at its size: the reader's rows keep room for more.
    for (std::vector<Cell> record; reader.Next(record);) {
      records.emplace_back(std::make_move_iterator(record.begin()),
                           std::make_move_iterator(record.end()));
    }
  }
  // Fields and error are copied even when opening failed, so the caller gets the header error;
  // reaching the end of the data returns true.
  fields = reader.fields();
  error = reader.error();
  return !reader.failed();
}

void AppendCsvLine(const std::vector<Cell>& cells, std::string& out) {
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) out += ',';
    const Cell& cell = cells[i];
    // A null cell writes nothing between the commas, while an empty text is quoted as "" by
    // NeedsQuotes.
    if (cell.isNull) continue;
    const std::string& text = cell.text;
    if (!NeedsQuotes(text)) {
      out += text;
      continue;
    }
    out += '"';
    // Each run ends with a quote that the next run starts with again, so
    // every quote comes out doubled.
    size_t start = 0;
    for (size_t quote = text.find('"'); quote != std::string::npos;
         quote = text.find('"', quote + 1)) {
      // For a"b: the quote at 1 writes a" and start becomes 1, then the tail writes "b, giving
      // a""b.
      out.append(text, start, quote + 1 - start);
      start = quote;
    }
    out.append(text, start, std::string::npos);
    out += '"';
  }
  out += '\n';
}

std::string CsvLine(const std::vector<Cell>& cells) {
  std::string line;
  AppendCsvLine(cells, line);
  return line;
}

}  // namespace wyframework

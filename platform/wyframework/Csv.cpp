#include "platform/wyframework/Csv.h"

namespace wyframework {

namespace {

// Splits the text into records of cells; false on an unclosed quote.
bool SplitRecords(const std::string& text, std::vector<std::vector<Cell>>& rows,
                  std::vector<int>& lines, std::string& error) {
  std::vector<Cell> row;
  Cell cell;
  bool quoted = false;  // the current cell began with a quote
  bool inQuotes = false;
  bool rowStarted = false;
  int line = 1;
  int rowLine = 1;
  auto endCell = [&]() {
    cell.isNull = !quoted && cell.text.empty();
    row.push_back(cell);
    cell = Cell();
    quoted = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inQuotes) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          cell.text += '"';
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        if (c == '\n') ++line;
        cell.text += c;
      }
      continue;
    }
    if (c == '"' && cell.text.empty() && !quoted) {
      quoted = inQuotes = rowStarted = true;
    } else if (c == ',') {
      endCell();
      rowStarted = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (rowStarted || !row.empty()) {
        endCell();
        rows.push_back(row);
        lines.push_back(rowLine);
      }
      row.clear();
      rowStarted = false;
      rowLine = ++line;
    } else {
      cell.text += c;
      rowStarted = true;
    }
  }
  if (inQuotes) {
    error = "line " + std::to_string(rowLine) + ": quote not closed";
    return false;
  }
  if (rowStarted || !row.empty()) {
    endCell();
    rows.push_back(row);
    lines.push_back(rowLine);
  }
  return true;
}

}  // namespace

bool ParseCsv(const std::string& text, std::vector<PZWY_940::FieldInfo>& fields,
              std::vector<std::vector<Cell>>& records, std::string& error) {
  std::vector<std::vector<Cell>> rows;
  std::vector<int> lines;
  if (!SplitRecords(text, rows, lines, error)) return false;
  if (rows.empty()) {
    error = "no header line";
    return false;
  }
  fields.clear();
  for (const Cell& cell : rows[0]) {
    const size_t colon = cell.text.rfind(':');
    PZWY_940::FieldInfo field;
    if (colon != std::string::npos) {
      field.name = cell.text.substr(0, colon);
      field.storage = PZWY_940::FieldInfo::StorageCode(cell.text.substr(colon + 1));
    }
    if (field.storage == PZWY_940::FieldInfo::UNKNOWN) {
      std::string storages;
      for (int code = PZWY_940::FieldInfo::INTEGER; code <= PZWY_940::FieldInfo::TIMESTAMP;
           ++code) {
        storages += std::string(code == PZWY_940::FieldInfo::INTEGER ? "" : ", ") +
                    PZWY_940::FieldInfo::StorageName(code);
      }
      error = "line 1: header field \"" + cell.text +
              "\" is not name:storage (storages: " + storages + ")";
      return false;
    }
    fields.push_back(field);
  }
  records.assign(rows.begin() + 1, rows.end());
  for (size_t i = 0; i < records.size(); ++i) {
    if (records[i].size() != fields.size()) {
      error = "line " + std::to_string(lines[i + 1]) + ": " + std::to_string(records[i].size()) +
              " values, the header has " + std::to_string(fields.size());
      return false;
    }
  }
  return true;
}

std::string CsvLine(const std::vector<Cell>& cells) {
  std::string line;
  for (size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) line += ',';
    const Cell& cell = cells[i];
    if (cell.isNull) continue;
    if (!cell.text.empty() && cell.text.find_first_of(",\"\r\n") == std::string::npos) {
      line += cell.text;
      continue;
    }
    line += '"';
    for (char c : cell.text) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\n";
}

}  // namespace wyframework

// The CSV files of the wy-run driver: a header line of `name:storage` per
// field (storage names as in FieldInfo), then one line per record.
//
// Cells follow RFC 4180 (commas, double quotes doubled inside quotes, line
// breaks allowed inside quotes; CRLF or LF line ends). An unquoted empty
// cell is a null value, a quoted empty cell ("") the empty text. Texts are
// kept as bytes (UTF-8 by convention). Blank lines are skipped, so a record
// of one null cell cannot be written.
//
// Errors: ReadCsv answers false with a message naming the line for an
// unreadable file, a header field without a known storage, an unclosed
// quote or a record whose cell count differs from the header's.
#ifndef PEMB_PLATFORM_WYFRAMEWORK_CSV_H_
#define PEMB_PLATFORM_WYFRAMEWORK_CSV_H_

#include <string>
#include <vector>

#include "platform/wyframework/FieldInfo.h"
#include "platform/wyframework/StandInHost.h"

namespace wyframework {

bool ParseCsv(const std::string& text, std::vector<PZWY_940::FieldInfo>& fields,
              std::vector<std::vector<Cell>>& records, std::string& error);

// One line (with its "\n") of cells, quoted where needed.
std::string CsvLine(const std::vector<Cell>& cells);

}  // namespace wyframework

#endif  // PEMB_PLATFORM_WYFRAMEWORK_CSV_H_

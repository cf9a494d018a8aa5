// ParseCsv over arbitrary bytes: no crash, and every file it accepts
// writes back (CsvLine) to a file that reads as the same cells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/wyframework/Csv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<PZWY_940::FieldInfo> fields;
  std::vector<std::vector<wyframework::Cell>> records;
  std::string error;
  if (!wyframework::ParseCsv(text, fields, records, error)) return 0;
  std::string again;
  std::vector<wyframework::Cell> header;
  for (const PZWY_940::FieldInfo& f : fields) {
    header.push_back({false, f.name + ":" + PZWY_940::FieldInfo::StorageName(f.storage)});
  }
  again += wyframework::CsvLine(header);
  // A record of one null cell is a blank line, which the reader skips.
  std::vector<std::vector<wyframework::Cell>> kept;
  for (const auto& record : records) {
    if (record.size() == 1 && record[0].isNull) continue;
    kept.push_back(record);
    again += wyframework::CsvLine(record);
  }
  std::vector<PZWY_940::FieldInfo> fields2;
  std::vector<std::vector<wyframework::Cell>> records2;
  if (!wyframework::ParseCsv(again, fields2, records2, error)) std::abort();
  if (records2.size() != kept.size() || fields2.size() != fields.size()) std::abort();
  for (size_t i = 0; i < kept.size(); ++i) {
    for (size_t j = 0; j < kept[i].size(); ++j) {
      if (kept[i][j].isNull != records2[i][j].isNull || kept[i][j].text != records2[i][j].text) {
        std::abort();
      }
    }
  }
  return 0;
}

// PZWY_940::FieldInfo: one field of a record stream as the component
// framework describes it, with the framework's storage codes and names.
//
// Storage codes: 1 integer, 2 real, 3 string, 4 date, 5 time, 6 timestamp;
// any other code has no storage name of its own (STORAGE_UNKNOWN). The
// names are the "storage" attribute texts of a data model's "Field".
#ifndef PEMB_PLATFORM_WYFRAMEWORK_FIELDINFO_H_
#define PEMB_PLATFORM_WYFRAMEWORK_FIELDINFO_H_

#include <string>

namespace PZWY_940 {

struct FieldInfo {
  enum Storage {
    UNKNOWN = 0,
    INTEGER = 1,
    REAL = 2,
    STRING = 3,
    DATE = 4,
    TIME = 5,
    TIMESTAMP = 6,
  };

  static const char* const STORAGE_INTEGER;
  static const char* const STORAGE_REAL;
  static const char* const STORAGE_STRING;
  static const char* const STORAGE_DATE;
  static const char* const STORAGE_TIME;
  static const char* const STORAGE_TIMESTAMP;
  static const char* const STORAGE_UNKNOWN;

  // The storage name of a code, STORAGE_UNKNOWN outside 1 to 6.
  static const char* StorageName(int storage);
  // The code of a storage name (exact), UNKNOWN for any other text.
  static int StorageCode(const std::string& name);

  std::string name;
  int storage = UNKNOWN;
};

}  // namespace PZWY_940

#endif  // PEMB_PLATFORM_WYFRAMEWORK_FIELDINFO_H_

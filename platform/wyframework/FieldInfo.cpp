/*
 * Maps the framework's storage codes to their names and back, through one table indexed by code.
 */
#include "platform/wyframework/FieldInfo.h"

namespace PZWY_940 {

const char* const FieldInfo::STORAGE_INTEGER = "integer";
const char* const FieldInfo::STORAGE_REAL = "real";
const char* const FieldInfo::STORAGE_STRING = "string";
const char* const FieldInfo::STORAGE_DATE = "date";
const char* const FieldInfo::STORAGE_TIME = "time";
const char* const FieldInfo::STORAGE_TIMESTAMP = "timestamp";
const char* const FieldInfo::STORAGE_UNKNOWN = "unknown";

namespace {
const char* const* const kNames[] = {
    &FieldInfo::STORAGE_UNKNOWN,   &FieldInfo::STORAGE_INTEGER, &FieldInfo::STORAGE_REAL,
    &FieldInfo::STORAGE_STRING,    &FieldInfo::STORAGE_DATE,    &FieldInfo::STORAGE_TIME,
    &FieldInfo::STORAGE_TIMESTAMP,
};
}  // namespace

const char* FieldInfo::StorageName(int storage) {
  // Any code outside 1 to 6, 0 included, gives STORAGE_UNKNOWN, so kNames[0] is not reached here.
  return storage >= INTEGER && storage <= TIMESTAMP ? *kNames[storage] : STORAGE_UNKNOWN;
}

int FieldInfo::StorageCode(const std::string& name) {
  // The search starts at INTEGER, so the text "unknown" also gives UNKNOWN, as any unmatched text
  // does.
  for (int code = INTEGER; code <= TIMESTAMP; ++code) {
    if (name == *kNames[code]) return code;
  }
  return UNKNOWN;
}

}  // namespace PZWY_940

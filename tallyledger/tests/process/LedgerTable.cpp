/*
 * Reads the session table straight from disk. It cuts the file into 840-byte records and decodes
 * each by fixed field offsets, noting every malformed field as text in the record's fault rather
 * than stopping. ReadTable hands each whole record to Parse, which takes each text field through
 * Text and then checks the id, path, persist byte, creation time and reserved bytes. Any bytes
 * after the last whole record are only counted in tail. The directory helpers and the two
 * formatters serve the tests' checks and failure messages.
 */
#include "tallyledger/tests/process/LedgerTable.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>

namespace pemb_test {

namespace {

// Field offsets and widths of a record.
struct Field {
  size_t offset;
  size_t width;
};
// The fields follow one another with no gap: kPath ends at 256+260 = 516, the one-byte kPersist.
// kStatus starts at 517, and kReserved ends at 833+7 = 840, the record size.
constexpr Field kId{0, 40};
constexpr Field kDescription{40, 128};
constexpr Field kCreated{168, 8};
constexpr Field kUserName{176, 80};
constexpr Field kPath{256, 260};
constexpr size_t kPersist = 516;
constexpr Field kStatus{517, 256};
constexpr Field kDataCache{773, 30};
constexpr Field kRole{803, 30};
constexpr Field kReserved{833, 7};

// The text of a field; notes in `fault` when bytes follow its first zero.
std::string Text(const char* record, Field field, const char* name, std::string* fault) {
  const char* begin = record + field.offset;
  // strnlen stops at the width, so a field with no zero byte yields all its bytes and needs no
  // terminator.
  const size_t length = strnlen(begin, field.width);
  // A field is reported at most once, at the first nonzero byte after its value.
  for (size_t i = length; i < field.width; ++i) {
    if (begin[i] != 0) {
      *fault += std::string(name) + " not zero-filled; ";
      break;
    }
  }
  return std::string(begin, length);
}

bool IsDigits(const std::string& text, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

// "TG_yymmdd_hhmmss_nnn".
bool IsSessionDirectoryName(const std::string& name) {
  return name.size() == 20 && name.compare(0, 3, "TG_") == 0 && IsDigits(name, 3, 6) &&
         name[9] == '_' && IsDigits(name, 10, 6) && name[16] == '_' && IsDigits(name, 17, 3);
}

TableRecord Parse(const char* bytes, const std::string& root) {
  TableRecord r;
  r.id = Text(bytes, kId, "id", &r.fault);
  r.description = Text(bytes, kDescription, "description", &r.fault);
  int64_t created = 0;
  // Little-endian: the byte at offset 168 is least significant, so the loop starts from the top
  // byte and shifts left. Bytes 01 00 00 00 00 00 00 00 give 1. The shift is done unsigned; a set
  // top bit comes out negative and is flagged by the created <= 0 check below.
  for (int i = 7; i >= 0; --i) {
    created = static_cast<int64_t>(static_cast<uint64_t>(created) << 8 |
                                   static_cast<unsigned char>(bytes[kCreated.offset + i]));
  }
  r.created = created;
  r.userName = Text(bytes, kUserName, "user name", &r.fault);
  r.path = Text(bytes, kPath, "path", &r.fault);
  r.persist = static_cast<unsigned char>(bytes[kPersist]);
  r.status = Text(bytes, kStatus, "status", &r.fault);
  r.dataCache = Text(bytes, kDataCache, "data cache", &r.fault);
  r.role = Text(bytes, kRole, "role", &r.fault);

  // The size test comes first, so an empty id fails too.
  bool hex = r.id.size() == 32;
  for (char c : r.id) hex = hex && std::isxdigit(static_cast<unsigned char>(c));
  if (!hex) r.fault += "id not 32 hex digits; ";
  // The path must begin with root, and the rest must be exactly a 20-character TG_ name. A path
  // shorter than root compares unequal, and a trailing "/" makes the rest 21 characters, so it
  // fails.
  if (r.path.compare(0, root.size(), root) != 0 ||
      !IsSessionDirectoryName(r.path.substr(root.size()))) {
    r.fault += "path not a TG_ directory of the root; ";
  }
  if (r.persist > 1) r.fault += "persist byte " + std::to_string(r.persist) + "; ";
  if (r.created <= 0) r.fault += "creation time " + std::to_string(r.created) + "; ";
  for (size_t i = 0; i < kReserved.width; ++i) {
    if (bytes[kReserved.offset + i] != 0) {
      r.fault += "reserved bytes not zero; ";
      break;
    }
  }
  return r;
}

}  // namespace

TableImage ReadTable(const std::string& tablePath, const std::string& root) {
  TableImage image;
  std::ifstream in(tablePath, std::ios::binary);
  // An unopenable file leaves readable false and no records.
  if (!in) return image;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  image.readable = true;
  // A 2000-byte file gives 2 records and a tail of 2000 - 1680 = 320.
  const size_t whole = bytes.size() / kRecordSize;
  for (size_t i = 0; i < whole; ++i) {
    image.records.push_back(Parse(bytes.data() + i * kRecordSize, root));
  }
  image.tail = bytes.size() % kRecordSize;
  return image;
}

std::set<std::string> ListDirectory(const std::string& dir) {
  std::set<std::string> names;
  // A directory that cannot be opened gives an empty set; the set returns names sorted, not in
  // readdir order.
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* entry = ::readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.insert(name);
  }
  ::closedir(d);
  return names;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  // lstat does not follow links, so a symlink to a directory counts as no directory.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Summary(const std::vector<TableRecord>& records) {
  std::string text;
  for (const TableRecord& r : records) {
    text += (text.empty() ? "" : " ") + r.description + "/" + r.status;
  }
  return text;
}

std::string Describe(const std::vector<TableRecord>& records) {
  std::string text;
  for (const TableRecord& r : records) {
    text += r.id + " \"" + r.description + "\" \"" + r.status + "\"" +
            (r.fault.empty() ? "" : " [" + r.fault + "]") + "; ";
  }
  // An empty list gives "(no record)" rather than an empty string.
  return text.empty() ? "(no record)" : text;
}

}  // namespace pemb_test

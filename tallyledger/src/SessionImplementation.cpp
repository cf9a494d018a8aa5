/*
 * Keeps one session record as a fixed byte image and reads and writes its fields in place:
 * zero-padded text fields cut to their width, a little-endian creation time and a one-byte persist
 * flag. InitAt fills a new record and makes its private directory below the root, naming it from
 * the UTC time and a per-process counter. CleanUp deletes that directory only when the record's
 * path has exactly the form InitAt makes. The copy constructor and assignment copy the image
 * whole.
 */
#include "tallyledger/src/SessionImplementation.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "common/CException.h"
#include "tallyledger/src/DirectoryUtil.h"

namespace PEMB {

namespace {

// One value per process, from 0 at load; raised before each name is formed.
std::uint8_t g_directoryCounter = 0;

void PutText(char* image, int offset, int width, const std::string& text) {
  // Cuts the text to `width` and zero-fills the rest; a text of exactly `width` bytes has no
  // terminating zero, which GetText's strnlen allows for. With width 4, "abcdef" is stored and
  // read back as "abcd".
  const size_t n = text.size() < static_cast<size_t>(width) ? text.size() : width;
  std::memset(image + offset, 0, width);
  std::memcpy(image + offset, text.data(), n);
}

std::string GetText(const char* image, int offset, int width) {
  const char* field = image + offset;
  return std::string(field, ::strnlen(field, width));
}

void RandomBytes(unsigned char* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    // getrandom may return fewer bytes than asked, so the loop continues from `done`, retrying on
    // EINTR and leaving on any other error.
    const ssize_t n = ::getrandom(out + done, size - done, 0);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && errno != EINTR) {
      break;
    }
  }
  if (done < size) {
    // Whatever getrandom did not supply comes from std::random_device, using the low byte of each
    // value.
    std::random_device device;
    for (; done < size; ++done) out[done] = static_cast<unsigned char>(device());
  }
}

}  // namespace

CSessionImplementation::CSessionImplementation() {
  std::memset(image_, 0, sizeof image_);
  PutText(image_, SessionRecord::kStatusOffset, SessionRecord::kStatusWidth, "ok");
  PutText(image_, SessionRecord::kDataCacheFileNameOffset, SessionRecord::kDataCacheFileNameWidth,
          "DataCache.db");
}

CSessionImplementation::CSessionImplementation(const char* image) {
  std::memcpy(image_, image, sizeof image_);
}

CSessionImplementation::CSessionImplementation(const CSessionImplementation& other) : IDSession() {
  std::memcpy(image_, other.image_, sizeof image_);
}

CSessionImplementation& CSessionImplementation::operator=(const CSessionImplementation& other) {
  // memmove keeps self-assignment well defined, since source and target are then the same image.
  std::memmove(image_, other.image_, sizeof image_);
  return *this;
}

std::string CSessionImplementation::GetSessionID() const {
  return GetText(image_, SessionRecord::kSessionIdOffset, SessionRecord::kSessionIdWidth);
}

std::string CSessionImplementation::GetDescription() const {
  return GetText(image_, SessionRecord::kDescriptionOffset, SessionRecord::kDescriptionWidth);
}

time_t CSessionImplementation::GetCreationTimeStamp() const {
  std::uint64_t value = 0;
  // Byte offset+0 is the least significant, so it is read last: with bytes 02 01 and the rest
  // zero, the value is 0x0102.
  for (int i = SessionRecord::kCreationTimeWidth - 1; i >= 0; --i) {
    value =
        (value << 8) | static_cast<unsigned char>(image_[SessionRecord::kCreationTimeOffset + i]);
  }
  return static_cast<time_t>(static_cast<std::int64_t>(value));
}

std::string CSessionImplementation::GetUsername() const {
  return GetText(image_, SessionRecord::kUserNameOffset, SessionRecord::kUserNameWidth);
}

std::string CSessionImplementation::GetTempStoragePath() const {
  return GetText(image_, SessionRecord::kTempStoragePathOffset,
                 SessionRecord::kTempStoragePathWidth);
}

bool CSessionImplementation::GetPersistFlag() const {
  return image_[SessionRecord::kPersistFlagOffset] != 0;
}

std::string CSessionImplementation::GetStatus() const {
  return GetText(image_, SessionRecord::kStatusOffset, SessionRecord::kStatusWidth);
}

std::string CSessionImplementation::GetDataCacheFilename() const {
  return GetText(image_, SessionRecord::kDataCacheFileNameOffset,
                 SessionRecord::kDataCacheFileNameWidth);
}

std::string CSessionImplementation::GetRole() const {
  return GetText(image_, SessionRecord::kRoleOffset, SessionRecord::kRoleWidth);
}

int CSessionImplementation::Init(const std::string& userName, const std::string& description,
                                 const std::string& rootPath, const std::string& role, bool persist,
                                 const std::set<std::string>& recorded) {
  return InitAt(userName, description, rootPath, role, persist, std::time(nullptr), recorded);
}

int CSessionImplementation::InitAt(const std::string& userName, const std::string& description,
                                   const std::string& rootPath, const std::string& role,
                                   bool persist, time_t now,
                                   const std::set<std::string>& recorded) {
  // A name that does not fit the field would be stored cut, naming another place.
  if (rootPath.size() > static_cast<size_t>(SessionRecord::kMaxRootLength)) return ENAMETOOLONG;
  // The root length is checked before any field is written, so on ENAMETOOLONG the image is
  // unchanged.
  PutText(image_, SessionRecord::kUserNameOffset, SessionRecord::kUserNameWidth, userName);
  PutText(image_, SessionRecord::kDescriptionOffset, SessionRecord::kDescriptionWidth, description);
  PutText(image_, SessionRecord::kRoleOffset, SessionRecord::kRoleWidth, role);
  SetPersistFlag(persist);
  GenerateUUID();
  const std::uint64_t stamp = static_cast<std::uint64_t>(static_cast<std::int64_t>(now));
  for (int i = 0; i < SessionRecord::kCreationTimeWidth; ++i) {
    image_[SessionRecord::kCreationTimeOffset + i] = static_cast<char>((stamp >> (8 * i)) & 0xff);
  }
  struct tm utc;
  std::memset(&utc, 0, sizeof utc);
  ::gmtime_r(&now, &utc);
  int error = EEXIST;
  // 256 tries give each value of the 8-bit counter one turn. A path already in `recorded` is
  // skipped without touching the disk, and CreateDir's EEXIST moves on to the next name.
  for (int tries = 0; tries < 256 && error == EEXIST; ++tries) {
    // The counter is raised before use, so a process's first name ends in 001, and after 255 it
    // wraps to 000.
    ++g_directoryCounter;
    char name[64];
    std::snprintf(name, sizeof name, "TG_%02d%02d%02d_%02d%02d%02d_%03d",
                  (utc.tm_year + 1900) % 100, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                  utc.tm_sec, g_directoryCounter);
    // The two parts are joined without a separator, so the root is expected to end with '/', which
    // CleanUp requires.
    const std::string path = rootPath + name;
    // The path is written on every try, so after a failure the record holds the last path tried.
    PutText(image_, SessionRecord::kTempStoragePathOffset, SessionRecord::kTempStoragePathWidth,
            path);
    error = recorded.count(path) != 0 ? EEXIST : DirectoryUtil::CreateDir(path.c_str());
  }
  return error;
}

void CSessionImplementation::GenerateUUID() {
  unsigned char bytes[16];
  RandomBytes(bytes, sizeof bytes);
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  // Each byte gives two lowercase hex digits, high nibble first: 0xa3 gives "a3", 32 characters in
  // all.
  for (unsigned char b : bytes) {
    id += kHex[b >> 4];
    id += kHex[b & 0xf];
  }
  PutText(image_, SessionRecord::kSessionIdOffset, SessionRecord::kSessionIdWidth, id);
}

void CSessionImplementation::CleanUp(const std::string& rootPath) const {
  // The path is accepted only when its length equals the root's plus one name, it starts with the
  // root, the root ends in '/' and the remainder has the name form; a root without '/' is refused
  // outright.
  const std::string path = GetTempStoragePath();
  // Only what this store made: a real directory of its own name form, one
  // level below the root. A record pointing anywhere else is refused as an
  // undeletable directory, with nothing touched.
  bool confined = path.size() == rootPath.size() + SessionRecord::kDirectoryNameLength &&
                  path.compare(0, rootPath.size(), rootPath) == 0 && !rootPath.empty() &&
                  rootPath.back() == '/' && IsSessionDirectoryName(path.substr(rootPath.size()));
  struct stat st;
  // A missing directory is left to DeleteDir, which says that it does not open.
  if (confined && ::lstat(path.c_str(), &st) == 0) confined = S_ISDIR(st.st_mode);
  if (!confined || DirectoryUtil::DeleteDir(path.c_str()) != 0) {
    throw CException(6000, "SessionImpl: Failed to delete temporary Storage",
                     "src/SessionImplementation", __LINE__);
  }
}

void CSessionImplementation::SetStatus(const std::string& text) {
  PutText(image_, SessionRecord::kStatusOffset, SessionRecord::kStatusWidth, text);
}

void CSessionImplementation::SetDataCacheFileName(const std::string& text) {
  PutText(image_, SessionRecord::kDataCacheFileNameOffset, SessionRecord::kDataCacheFileNameWidth,
          text);
}

void CSessionImplementation::SetRole(const std::string& text) {
  PutText(image_, SessionRecord::kRoleOffset, SessionRecord::kRoleWidth, text);
}

void CSessionImplementation::SetPersistFlag(bool persist) {
  image_[SessionRecord::kPersistFlagOffset] = persist ? 1 : 0;
}

std::uint8_t CSessionImplementation::DirectoryCounter() { return g_directoryCounter; }

bool IsSessionDirectoryName(const std::string& name) {
  static const char kForm[] = "TG_dddddd_dddddd_ddd";
  // The form is 20 characters long; each 'd' position takes a digit 0-9 and every other character
  // must match exactly, so "TG_" and both underscores are fixed.
  if (name.size() != sizeof kForm - 1) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kForm[i] == 'd' ? !digit : name[i] != kForm[i]) return false;
  }
  return true;
}

}  // namespace PEMB

// PEMB::CSessionImplementation: one session as the byte image of its
// 840-byte table record, and the record's layout.
//
// Record layout (offset, width): sessionId 0/40, description 40/128,
// creationTimeStamp 168/8 (signed 64-bit little-endian seconds since the
// epoch), userName 176/80, tempStoragePath 256/260, persistFlag 516/1 (0 or
// 1), status 517/256, dataCacheFileName 773/30, role 803/30, reserved 833/7
// (zero). A text field holds the value's bytes then zeros; a value as wide as
// the field or wider is cut to it and has no terminating zero. A reader takes
// the bytes up to the first zero or the field's end.
//
// Ownership: the object holds its image and nothing else. Thread-safety: one
// thread at a time per object; Init uses the process's directory counter and
// runs under the store's process mutex. Errors: CleanUp throws
// PEMB::CException 6000; Init returns an error number; nothing else fails.
#ifndef PEMB_TALLYLEDGER_SRC_SESSIONIMPLEMENTATION_H_
#define PEMB_TALLYLEDGER_SRC_SESSIONIMPLEMENTATION_H_

#include <cstdint>
#include <ctime>
#include <set>
#include <string>

#include "tallyledger/src/TallyLedger.h"

namespace PEMB {

// Offsets and widths of the record's fields.
struct SessionRecord {
  static constexpr int kSize = 840;
  static constexpr int kSessionIdOffset = 0, kSessionIdWidth = 40;
  static constexpr int kDescriptionOffset = 40, kDescriptionWidth = 128;
  static constexpr int kCreationTimeOffset = 168, kCreationTimeWidth = 8;
  static constexpr int kUserNameOffset = 176, kUserNameWidth = 80;
  static constexpr int kTempStoragePathOffset = 256, kTempStoragePathWidth = 260;
  static constexpr int kPersistFlagOffset = 516;
  static constexpr int kStatusOffset = 517, kStatusWidth = 256;
  static constexpr int kDataCacheFileNameOffset = 773, kDataCacheFileNameWidth = 30;
  static constexpr int kRoleOffset = 803, kRoleWidth = 30;
  static constexpr int kReservedOffset = 833, kReservedWidth = 7;
  // "TG_yymmdd_hhmmss_nnn"
  static constexpr int kDirectoryNameLength = 20;
  // The longest root that leaves room for a directory name and its zero.
  static constexpr int kMaxRootLength = kTempStoragePathWidth - 1 - kDirectoryNameLength;
};

class CSessionImplementation final : public IDSession {
 public:
  // A new record: zeros, status "ok", data cache "DataCache.db".
  CSessionImplementation();
  // A record read from the table (SessionRecord::kSize bytes).
  explicit CSessionImplementation(const char* image);
  CSessionImplementation(const CSessionImplementation& other);
  CSessionImplementation& operator=(const CSessionImplementation& other);
  ~CSessionImplementation() {}

  std::string GetSessionID() const override;
  std::string GetDescription() const override;
  time_t GetCreationTimeStamp() const override;
  std::string GetUsername() const override;
  std::string GetTempStoragePath() const override;
  bool GetPersistFlag() const override;
  std::string GetStatus() const override;
  std::string GetDataCacheFilename() const override;
  std::string GetRole() const override;

  // Fills a new record and makes its working directory
  // rootPath + "TG_yymmdd_hhmmss_nnn" (the creation time as UTC, the
  // process's 8-bit counter, raised before each name, for at most 256 names).
  // 0, else the error number of the last name tried: a name's directory that
  // exists, or that a record of the table still names (`recorded`), goes on
  // to the next name; any other failure ends the creation.
  int Init(const std::string& userName, const std::string& description, const std::string& rootPath,
           const std::string& role, bool persist,
           const std::set<std::string>& recorded = std::set<std::string>());
  // Init with the creation time given.
  int InitAt(const std::string& userName, const std::string& description,
             const std::string& rootPath, const std::string& role, bool persist, time_t now,
             const std::set<std::string>& recorded = std::set<std::string>());
  // A new id: 32 random lowercase hex digits.
  void GenerateUUID();
  // Deletes the working directory. Throws PEMB::CException 6000 "SessionImpl:
  // Failed to delete temporary Storage" when anything stays, and without
  // touching anything when the path is not a real directory named
  // "TG_yymmdd_hhmmss_nnn" directly below `rootPath`.
  void CleanUp(const std::string& rootPath) const;

  void SetStatus(const std::string& text);
  void SetDataCacheFileName(const std::string& text);
  void SetRole(const std::string& text);
  void SetPersistFlag(bool persist);

  const char* Image() const { return image_; }

  // The counter of the next directory name is Counter() + 1 (mod 256).
  static std::uint8_t DirectoryCounter();

 private:
  char image_[SessionRecord::kSize];
};

// Whether `name` has the form "TG_dddddd_dddddd_ddd".
bool IsSessionDirectoryName(const std::string& name);

}  // namespace PEMB

#endif  // PEMB_TALLYLEDGER_SRC_SESSIONIMPLEMENTATION_H_

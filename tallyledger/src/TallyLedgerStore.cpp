#include "tallyledger/src/TallyLedgerStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <set>

#include "common/CException.h"
#include "tallyledger/src/DirectoryUtil.h"
#include "tallyledger/src/FaultPoint.h"
#include "tallyledger/src/RecordFile.h"

// The source names the exceptions carry differ between the procedures.
#define LEDGER_THROW(code, message, file) throw CException(code, message, file, __LINE__)

namespace PEMB {

const char* const APPLICATION_DIR = "/Ardel/Vorn/Ambrel/18.2";
const char* const SESSION_FILE_DIR = "/Session/";
const char* const SESSION_FILE_NAME = "SessionTable.dat";
const char* const COMPACT_FILE_SUFFIX = ".new";
const char* const REDO_FILE_SUFFIX = ".redo";

boost::shared_ptr<CTallyLedger> CTallyLedger::m_instance;

namespace {

constexpr char kDotSource[] = "./src/TallyLedger";
constexpr char kSource[] = "src/TallyLedger";
constexpr char kTableDoesNotOpen[] = "TallyLedger: Failed to open Session Table record file";

constexpr int kRecordSize = SessionRecord::kSize;
constexpr int kHalfRecord = kRecordSize / 2;

// The redo record: offset (8 bytes, little-endian), the new record, then the
// mark, written last and cleared when the update is over. The file stays in
// the root, so an update makes and removes no file.
constexpr int kRedoOffsetWidth = 8;
constexpr int kRedoMarkOffset = kRedoOffsetWidth + kRecordSize;
constexpr char kRedoMark[8] = {'T', 'L', 'R', 'E', 'D', 'O', 0, 0};
constexpr char kNoRedoMark[8] = {};
constexpr int kRedoSize = kRedoMarkOffset + static_cast<int>(sizeof kRedoMark);

bool ClearRedoMark(CRecordFile& redo) {
  return redo.SeekFilePos(kRedoMarkOffset) == 0 &&
         redo.WriteRecord(kNoRedoMark, sizeof kNoRedoMark) == 0;
}

std::mutex& ProcessMutex() {
  static std::mutex mutex;
  return mutex;
}

void Line(const char* text) { std::cerr << text << std::endl; }

// Throws 6002 naming `path` unless `st` (its lstat) is a folder of this user
// that no one else may write to.
void RefuseUnlessPrivate(const std::string& path, const struct stat& st) {
  const char* why = S_ISLNK(st.st_mode)        ? " is a link"
                    : st.st_uid != ::geteuid() ? " belongs to another user"
                    : (st.st_mode & 022) != 0  ? " is writable by group or others"
                                               : nullptr;
  if (why != nullptr) {
    LEDGER_THROW(6002, "TallyLedger: Failed to open Session Directory: " + path + why, kSource);
  }
}

// Whether the record's sessionId is `id`, byte for byte and of the same length.
bool IdMatches(const char* image, const std::string& id) {
  const char* field = image + SessionRecord::kSessionIdOffset;
  const size_t width = SessionRecord::kSessionIdWidth;
  if (id.size() > width) return false;
  if (std::memcmp(field, id.data(), id.size()) != 0) return false;
  return id.size() == width || field[id.size()] == '\0';
}

// Hands `visit` each record image from the current position on; true when the
// walk reached the end (a short tail ends it too), false on a failed read.
template <typename Visit>
bool ReadToEnd(CRecordFile& file, Visit visit) {
  char image[kRecordSize];
  int read;
  while ((read = file.ReadRecord(image, kRecordSize)) == 0) visit(image);
  return read == CRecordFile::RECORD_FILE_EOF;
}

}  // namespace

CTallyLedger::CTallyLedger()
    : rootPath_(RootPathFromEnvironment()), tablePath_(rootPath_ + SESSION_FILE_NAME) {}

boost::shared_ptr<CTallyLedger> CTallyLedger::GetInstance() {
  static std::once_flag once;
  std::call_once(once, [] { m_instance.reset(new CTallyLedger()); });
  return m_instance;
}

void CTallyLedger::DestroyInstance() {}

std::string CTallyLedger::RootPathFromEnvironment() {
  const char* allUsers = std::getenv("ALLUSERSPROFILE");
  if (allUsers == nullptr) return "../Session/";
  std::string root = allUsers;
  if (root.find("ProgramData") == std::string::npos) {
    if (const char* appData = std::getenv("APPDATA")) {
      const std::string value = appData;
      const size_t slash = value.rfind('/');
      // A value without "/" has no last part to take.
      if (slash != std::string::npos) root += value.substr(slash);
    }
  }
  return root + APPLICATION_DIR + SESSION_FILE_DIR;
}

void CTallyLedger::SetRootPath(const std::string& path) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  rootPath_ = path + SESSION_FILE_DIR;
  tablePath_ = rootPath_ + SESSION_FILE_NAME;
}

std::string CTallyLedger::RootPath() const {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return rootPath_;
}

std::string CTallyLedger::TablePath() const {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return tablePath_;
}

void CTallyLedger::CreateSessionDirectory() {
  // The folder the caller named and the root in it: another user who could
  // write to either could move the table away or plant one of their own.
  std::string root = rootPath_;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  const size_t slash = root.rfind('/');
  std::string named = slash == std::string::npos ? "." : root.substr(0, slash);
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  if (named.empty()) named = "/";

  const auto fail = [] {
    LEDGER_THROW(6002, "TallyLedger: Failed to open Session Directory", kSource);
  };
  struct stat st;
  if (::lstat(named.c_str(), &st) != 0 || !(S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode))) fail();
  RefuseUnlessPrivate(named, st);
  if (::lstat(root.c_str(), &st) != 0) {
    if (errno != ENOENT) fail();
    // Two processes starting on a fresh root both try; the one that loses
    // finds the root made by the other.
    const int made = DirectoryUtil::CreateDir(rootPath_.c_str());
    if ((made != 0 && made != EEXIST) || ::lstat(root.c_str(), &st) != 0) fail();
  }
  if (!S_ISDIR(st.st_mode) && !S_ISLNK(st.st_mode)) fail();
  RefuseUnlessPrivate(rootPath_, st);
}

bool CTallyLedger::TakeTable(CRecordFile& file, const TakeTexts& texts) {
  CreateSessionDirectory();
  for (;;) {
    if (file.OpenRecordFile() != 0) LEDGER_THROW(6001, texts.openFailed, texts.source);
    bool same = false;
    if (file.LockRecordFile() != 0 || file.IsFileAtPath(&same) != 0) break;
    if (same) {
      if (ApplyRedo(file)) return true;
      break;
    }
    // A compaction renamed its new table over the path while this one waited
    // for the lock of the old file: start again on the new one.
    file.CloseRecordFile();
  }
  if (texts.lockFailed == nullptr) return false;
  LEDGER_THROW(6000, texts.lockFailed, texts.source);
}

bool CTallyLedger::ApplyRedo(CRecordFile& table) {
  CRecordFile redo(tablePath_ + REDO_FILE_SUFFIX);
  const int opened = redo.OpenExistingRecordFile();
  if (opened == ENOENT) return true;
  if (opened != 0) return false;
  char bytes[kRedoSize];
  const int read = redo.ReadRecord(bytes, kRedoSize);
  if (read != 0) return read == CRecordFile::RECORD_FILE_EOF;
  // Without its mark the record was cut short before the table was touched,
  // or its update is over.
  if (std::memcmp(bytes + kRedoMarkOffset, kRedoMark, sizeof kRedoMark) != 0) return true;
  std::uint64_t offset = 0;
  for (int i = kRedoOffsetWidth - 1; i >= 0; --i) {
    offset = (offset << 8) | static_cast<unsigned char>(bytes[i]);
  }
  off_t tableSize = 0;
  if (table.GetRecordFileSize(&tableSize) != 0) return false;
  // Compared without a sum, which an offset near 2^64 wraps. A record that
  // names no whole record of the table is dropped with the table as it is.
  const std::uint64_t size = static_cast<std::uint64_t>(tableSize);
  const bool names = offset % kRecordSize == 0 && size >= static_cast<std::uint64_t>(kRecordSize) &&
                     offset <= size - kRecordSize;
  if (names && (table.SeekFilePos(static_cast<off_t>(offset)) != 0 ||
                table.WriteRecord(bytes + kRedoOffsetWidth, kRecordSize) != 0)) {
    return false;
  }
  // While the mark stays no procedure goes on: a compaction would move the
  // record it names.
  return ClearRedoMark(redo);
}

std::vector<IDSession*> CTallyLedger::RetrieveSessionsFromFile(const Predicate& predicate) {
  CRecordFile file(tablePath_);
  TakeTable(file, {kTableDoesNotOpen, "TallyLedger: Error Locking the record file", kDotSource});
  ReachLedgerStep(LedgerStep::kScanLocked);
  if (file.SeekBeginOfFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Seeking begining of record file", kDotSource);
  }
  std::vector<IDSession*> result;
  try {
    const bool whole = ReadToEnd(file, [&](const char* image) {
      const CSessionImplementation session(image);
      if (predicate(session)) result.push_back(new CSessionImplementation(session));
    });
    if (!whole) LEDGER_THROW(6000, "TallyLedger: Error Reading the record file", kDotSource);
    if (file.UnLockRecordFile() != 0) {
      LEDGER_THROW(6000, "TallyLedger: Error UnLocking the record file", kDotSource);
    }
  } catch (...) {
    FreeSessionTable(result);
    throw;
  }
  file.CloseRecordFile();
  return result;
}

IDSession* CTallyLedger::LookUp(const std::string& id) {
  CRecordFile file(tablePath_);
  TakeTable(file, {kTableDoesNotOpen, "TallyLedger: Failed to Locking the record file", kSource});
  ReachLedgerStep(LedgerStep::kLookupLocked);
  if (file.SeekBeginOfFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Failed to Seek begining of record file", kSource);
  }
  char image[kRecordSize];
  int read;
  while ((read = file.ReadRecord(image, kRecordSize)) == 0 && !IdMatches(image, id)) {
  }
  if (read != 0 && read != CRecordFile::RECORD_FILE_EOF) {
    LEDGER_THROW(6000, "TallyLedger: Failed to Read the record file", kSource);
  }
  if (file.UnLockRecordFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Failed to UnLock the record file", kSource);
  }
  file.CloseRecordFile();
  return read == 0 ? new CSessionImplementation(image) : nullptr;
}

std::string CTallyLedger::Append(const std::string& userName, const std::string& description,
                                 const std::string& role, bool persist) {
  // Checked before anything is made: the record could not name the directory.
  if (rootPath_.size() > static_cast<size_t>(SessionRecord::kMaxRootLength)) {
    LEDGER_THROW(6002, "TallyLedger: Failed to open Session Directory: " + rootPath_, kSource);
  }
  CRecordFile file(tablePath_);
  TakeTable(file, {kTableDoesNotOpen, "TallyLedger: Fail to Lock record file", kSource});
  ReachLedgerStep(LedgerStep::kAppendLocked);
  // A kill can leave a short tail; the new record goes at the record boundary
  // before it, or it would be read together with the tail and lost.
  off_t size = 0;
  if (file.GetRecordFileSize(&size) != 0) {
    LEDGER_THROW(6000, "TallyLedger: Fail Seeking end of record file", kSource);
  }
  const off_t whole = size - size % kRecordSize;
  if (whole != size) {
    if (file.TruncateRecordFile(whole) != 0) {
      LEDGER_THROW(6000, "TallyLedger: Fail Seeking end of record file", kSource);
    }
    ReachLedgerStep(LedgerStep::kAppendTailCut);
  }
  // A removal killed after its directory went keeps its record; making that
  // name again would let the old record's removal take the new directory.
  std::set<std::string> recorded;
  if (file.SeekBeginOfFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Fail Seeking end of record file", kSource);
  }
  if (!ReadToEnd(file, [&](const char* image) {
        recorded.insert(CSessionImplementation(image).GetTempStoragePath());
      })) {
    LEDGER_THROW(6000, "TallyLedger: Error Reading the record file", kSource);
  }
  CSessionImplementation session;
  if (session.Init(userName, description, rootPath_, role, persist, recorded) != 0) {
    LEDGER_THROW(6002, "TallyLedger: Failed to open Session Directory: " + rootPath_, kSource);
  }
  ReachLedgerStep(LedgerStep::kAppendDirectoryMade);
  if (file.SeekEndOfFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Fail Seeking end of record file", kSource);
  }
  int result;
  if (LedgerFaultSet(LedgerStep::kAppendPartWritten)) {
    result = file.WriteRecord(session.Image(), kHalfRecord);
    if (result == 0) {
      ReachLedgerStep(LedgerStep::kAppendPartWritten);
      result = file.WriteRecord(session.Image() + kHalfRecord, kRecordSize - kHalfRecord);
    }
  } else {
    result = file.WriteRecord(session.Image(), kRecordSize);
  }
  if (result != 0) {
    // No torn record stays behind.
    file.TruncateRecordFile(whole);
    LEDGER_THROW(6000, "TallyLedger: Fail to write session to record file", kSource);
  }
  ReachLedgerStep(LedgerStep::kAppendWritten);
  if (file.UnLockRecordFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Fail to UnLock record file", kSource);
  }
  file.CloseRecordFile();
  return session.GetSessionID();
}

bool CTallyLedger::SetSessionInfo(const std::string& id, const Setter& setter) {
  CRecordFile file(tablePath_);
  if (!TakeTable(file, {"CTallyLedger::SetSessionInfo: Failed to open Session Table record file",
                        nullptr, kDotSource})) {
    Line("SetSessionInfo: Unable to lock the record file");
    return false;
  }
  ReachLedgerStep(LedgerStep::kUpdateLocked);
  if (file.SeekBeginOfFile() != 0) {
    Line("CTallyLedger::SetSessionInfo: Unable to seek begin of record file");
    return false;
  }
  char old[kRecordSize];
  std::uint64_t offset = 0;
  int read;
  while ((read = file.ReadRecord(old, kRecordSize)) == 0 && !IdMatches(old, id)) {
    offset += kRecordSize;
  }
  if (read != 0 && read != CRecordFile::RECORD_FILE_EOF) {
    LEDGER_THROW(6000, "CTallyLedger::SetSessionInfo: Unable to read the record file", kDotSource);
  }
  if (read == 0) {
    CSessionImplementation session(old);
    setter(session);
    const char* image = session.Image();

    // The redo record first: from the moment its mark is written, a kill
    // leaves a record that the next procedure completes.
    char redoRecord[kRedoSize];
    for (int i = 0; i < kRedoOffsetWidth; ++i) {
      redoRecord[i] = static_cast<char>((offset >> (8 * i)) & 0xff);
    }
    std::memcpy(redoRecord + kRedoOffsetWidth, image, kRecordSize);
    // One write: a write cut short keeps a prefix, so the mark, last, is
    // whole only when everything before it is.
    std::memcpy(redoRecord + kRedoMarkOffset, kRedoMark, sizeof kRedoMark);
    CRecordFile redo(tablePath_ + REDO_FILE_SUFFIX);
    if (redo.OpenRecordFile() != 0 || redo.WriteRecord(redoRecord, kRedoSize) != 0) {
      Line("CTallyLedger::SetSessionInfo: Failed to write record to the record file");
      return false;
    }
    ReachLedgerStep(LedgerStep::kUpdateRedoWritten);

    if (file.SeekFilePosFromCurrent(-kRecordSize) != 0) {
      ClearRedoMark(redo);
      Line("CTallyLedger::SetSessionInfo: Unable to seek the record file");
      return false;
    }
    int written = 0;
    int result;
    if (LedgerFaultSet(LedgerStep::kUpdatePartWritten)) {
      result = file.WriteRecord(image, kHalfRecord, &written);
      if (result == 0) {
        ReachLedgerStep(LedgerStep::kUpdatePartWritten);
        int more = 0;
        result = file.WriteRecord(image + kHalfRecord, kRecordSize - kHalfRecord, &more);
        written += more;
      }
    } else {
      result = file.WriteRecord(image, kRecordSize, &written);
    }
    if (result != 0) {
      // The old bytes go back over the part written, where a write went a
      // moment ago. When even that fails, the mark stays and the next
      // procedure completes the new record instead.
      if (written == 0 || (file.SeekFilePos(static_cast<off_t>(offset)) == 0 &&
                           file.WriteRecord(old, written) == 0)) {
        ClearRedoMark(redo);
      }
      Line("CTallyLedger::SetSessionInfo: Failed to write record to the record file");
      return false;
    }
    ReachLedgerStep(LedgerStep::kUpdateWritten);
    // Should this fail, the next procedure writes the same record once more.
    ClearRedoMark(redo);
  }
  if (file.UnLockRecordFile() != 0) {
    Line("CTallyLedger::SetSessionInfo: Unable to Unlock the record file");
    return false;
  }
  file.CloseRecordFile();
  return true;
}

void CTallyLedger::RemoveSessionsFromFile(const Predicate& predicate) {
  CRecordFile file(tablePath_);
  TakeTable(file, {kTableDoesNotOpen, "TallyLedger: Fail to Lock record file", kDotSource});
  ReachLedgerStep(LedgerStep::kCompactLocked);
  if (file.SeekBeginOfFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Fail to Seek Begining of record file", kDotSource);
  }
  std::vector<CSessionImplementation> records;
  if (!ReadToEnd(file, [&](const char* image) { records.emplace_back(image); })) {
    LEDGER_THROW(6000, "TallyLedger: Failed to read Session from record file", kDotSource);
  }

  // The walk stops at the first directory that stays: that record and every
  // one after it are kept, matching or not.
  bool failed = false;
  size_t dropped = 0;
  std::vector<const CSessionImplementation*> kept;
  kept.reserve(records.size());
  for (const CSessionImplementation& record : records) {
    if (!failed && predicate(record)) {
      try {
        record.CleanUp(rootPath_);
        ++dropped;
        ReachLedgerStep(LedgerStep::kCompactDirectoryDeleted);
        continue;
      } catch (const CException&) {
        failed = true;
      }
    }
    kept.push_back(&record);
  }

  if (dropped > 0) {
    // The survivors go to a new file that replaces the table only when whole
    // and on the disk: a kill leaves the old records or the survivors.
    CRecordFile fresh(tablePath_ + COMPACT_FILE_SUFFIX);
    if (fresh.OpenExistingRecordFile() == 0) {
      // Left by a compaction that was killed.
      fresh.CloseRecordFile();
      fresh.DeleteRecordFile();
    }
    if (fresh.CreateNewRecordFile() != 0) {
      LEDGER_THROW(6000, "TallyLedger: Fail to Seek Begining of record file", kDotSource);
    }
    ReachLedgerStep(LedgerStep::kCompactNewFileCreated);
    bool written = true;
    for (size_t i = 0; written && i < kept.size(); ++i) {
      written = fresh.WriteRecord(kept[i]->Image(), kRecordSize) == 0;
      if (written && i == 0 && kept.size() >= 2) {
        ReachLedgerStep(LedgerStep::kCompactPartWritten);
      }
    }
    if (written) ReachLedgerStep(LedgerStep::kCompactNewFileWritten);
    written = written && fresh.FlushRecordFile() == 0;
    if (written) ReachLedgerStep(LedgerStep::kCompactNewFileSynced);
    written = written && fresh.RenameRecordFile(tablePath_) == 0;
    if (!written) {
      fresh.CloseRecordFile();
      fresh.DeleteRecordFile();
      LEDGER_THROW(6000, "TallyLedger: Failed to write Session to record file", kDotSource);
    }
    ReachLedgerStep(LedgerStep::kCompactRenamed);
    fresh.CloseRecordFile();
    if (CRecordFile::FlushDirectory(rootPath_) != 0) {
      LEDGER_THROW(6000, "TallyLedger: Failed to write Session to record file", kDotSource);
    }
    ReachLedgerStep(LedgerStep::kCompactRootSynced);
  }
  records.clear();
  if (file.UnLockRecordFile() != 0) {
    LEDGER_THROW(6000, "TallyLedger: Failed to UnLock record file", kDotSource);
  }
  if (failed) LEDGER_THROW(6000, "TallyLedger: Cannot remove temporary directory", kDotSource);
  file.CloseRecordFile();
}

void CTallyLedger::SetPersist(const std::string& id, bool flag) {
  if (!SetSessionInfo(id, CSetPersistFlag(flag))) {
    Line("CTallyLedger::SetPersist: Unable to set persist flag");
  }
}

std::string CTallyLedger::CreateSession(const std::string& userName, const std::string& description,
                                        const std::string& role, bool persist) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return Append(userName, description, role, persist);
}

void CTallyLedger::DeleteSession(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  RemoveSessionsFromFile(CCompareSessionID(id));
}

IDSession* CTallyLedger::GetSession(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return LookUp(id);
}

std::vector<IDSession*> CTallyLedger::GetAllSessions(const std::string& userName) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return RetrieveSessionsFromFile(CCompareUserName(userName));
}

std::vector<IDSession*> CTallyLedger::GetAllSessions(time_t from, time_t to) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  return RetrieveSessionsFromFile(CCompareTimeStamp(from, to));
}

void CTallyLedger::FreeSession(IDSession*& session) {
  delete static_cast<CSessionImplementation*>(session);
  session = nullptr;
}

void CTallyLedger::FreeSessionTable(std::vector<IDSession*>& sessions) {
  for (IDSession* session : sessions) delete static_cast<CSessionImplementation*>(session);
  sessions.clear();
}

void CTallyLedger::DeleteAllSessions() {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  RemoveSessionsFromFile(CComparePersistFlag());
}

void CTallyLedger::DestroyAllSessions() {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  RemoveSessionsFromFile(CAlwaysTrue());
}

void CTallyLedger::SetPersistSession(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  SetPersist(id, true);
}

void CTallyLedger::ClearPersistSession(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  SetPersist(id, false);
}

void CTallyLedger::SetStatus(const std::string& id, const std::string& status) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  if (!SetSessionInfo(id, CSetStatus(status)))
    Line("CTallyLedger::SetStatus: Unable to set Status");
}

std::string CTallyLedger::GetStatus(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  IDSession* session = LookUp(id);
  const std::string status = session == nullptr ? std::string() : session->GetStatus();
  FreeSession(session);
  return status;
}

void CTallyLedger::SetDataCacheFilename(const std::string& id, const std::string& name) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  if (!SetSessionInfo(id, CSetDataCacheFilename(name))) {
    Line("CTallyLedger::SetDataCacheFilename: Unable to set DataCache file name");
  }
}

std::string CTallyLedger::GetDataCacheFilename(const std::string& id) {
  std::lock_guard<std::mutex> hold(ProcessMutex());
  IDSession* session = LookUp(id);
  const std::string name = session == nullptr ? std::string() : session->GetDataCacheFilename();
  FreeSession(session);
  return name;
}

}  // namespace PEMB

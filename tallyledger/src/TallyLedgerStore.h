// PEMB::CTallyLedger: the session store of the process, behind the exported
// functions of TallyLedger.h, with its table procedures (scan, look-up,
// append, update in place, remove and compact) over "SessionTable.dat".
//
// Ownership: one instance per process (GetInstance), alive until the process
// ends. Session objects handed out are new CSessionImplementation objects,
// freed through FreeSession or FreeSessionTable.
//
// Thread-safety: the first GetInstance is guarded; every member below takes
// one process-wide mutex for its whole run, so the procedures of one process
// run one at a time and each holds the table lock (a lockf lock on byte 0)
// through its one descriptor. Fault points (FaultPoint.h) run inside.
//
// Consistency: every procedure, once locked, checks that its descriptor is
// still the file at the table path (a compaction renames a new file over it)
// and starts again if not, then applies a pending redo record. A short tail
// (length not a multiple of 840) ends a scan, is cut by the next append and
// dropped by the next compaction. An append that is not written whole is cut
// back; an update writes a marked redo record before it overwrites, and puts
// the old record back when its write fails; a compaction writes the survivors to a
// new file, flushes it, renames it over the table and flushes the root.
//
// Errors: PEMB::CException with the codes and texts of each procedure (the
// .cpp keeps them beside the steps); the updates report on standard error
// and return.
#ifndef PEMB_TALLYLEDGER_SRC_TALLYLEDGERSTORE_H_
#define PEMB_TALLYLEDGER_SRC_TALLYLEDGERSTORE_H_

#include <boost/shared_ptr.hpp>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "tallyledger/src/SessionImplementation.h"
#include "tallyledger/src/TallyLedger.h"

class CRecordFile;

namespace PEMB {

extern const char* const APPLICATION_DIR;    // "/Ardel/Vorn/Ambrel/18.2"
extern const char* const SESSION_FILE_DIR;   // "/Session/"
extern const char* const SESSION_FILE_NAME;  // "SessionTable.dat"
// Beside the table: the compaction's new table and the update's redo record.
extern const char* const COMPACT_FILE_SUFFIX;  // ".new"
extern const char* const REDO_FILE_SUFFIX;     // ".redo"

class CTallyLedger {
 public:
  // Predicates of the removals and scans.
  class CCompareSessionID {
   public:
    explicit CCompareSessionID(const std::string& id) : id_(id) {}
    bool operator()(const IDSession& session) const { return session.GetSessionID() == id_; }

   private:
    std::string id_;
  };
  class CCompareUserName {
   public:
    explicit CCompareUserName(const std::string& userName) : userName_(userName) {}
    bool operator()(const IDSession& session) const {
      return userName_.empty() || session.GetUsername() == userName_;
    }

   private:
    std::string userName_;
  };
  class CCompareTimeStamp {
   public:
    CCompareTimeStamp(time_t from, time_t to) : from_(from), to_(to) {}
    bool operator()(const IDSession& session) const {
      const time_t t = session.GetCreationTimeStamp();
      return from_ <= t && t <= to_;
    }

   private:
    time_t from_;
    time_t to_;
  };
  class CComparePersistFlag {
   public:
    bool operator()(const IDSession& session) const { return !session.GetPersistFlag(); }
  };
  class CAlwaysTrue {
   public:
    bool operator()(const IDSession&) const { return true; }
  };

  // Setters of the update in place: each changes one field.
  class CSetPersistFlag {
   public:
    explicit CSetPersistFlag(bool flag) : flag_(flag) {}
    void operator()(CSessionImplementation& session) const { session.SetPersistFlag(flag_); }

   private:
    bool flag_;
  };
  class CSetStatus {
   public:
    explicit CSetStatus(const std::string& status) : status_(status) {}
    void operator()(CSessionImplementation& session) const { session.SetStatus(status_); }

   private:
    std::string status_;
  };
  class CSetDataCacheFilename {
   public:
    explicit CSetDataCacheFilename(const std::string& name) : name_(name) {}
    void operator()(CSessionImplementation& session) const { session.SetDataCacheFileName(name_); }

   private:
    std::string name_;
  };

  using Predicate = std::function<bool(const IDSession&)>;
  using Setter = std::function<void(CSessionImplementation&)>;

  static boost::shared_ptr<CTallyLedger> GetInstance();
  // Does nothing: the store lives until the process ends.
  static void DestroyInstance();
  // The root the store starts with: ALLUSERSPROFILE (+ the last "/"-part of
  // APPDATA unless ALLUSERSPROFILE holds "ProgramData") + APPLICATION_DIR +
  // SESSION_FILE_DIR, or "../Session/" without ALLUSERSPROFILE.
  static std::string RootPathFromEnvironment();

  void SetRootPath(const std::string& path);
  std::string RootPath() const;
  std::string TablePath() const;
  // Makes the root when it is missing (one level); 6002 when it cannot be
  // made and does not exist afterwards either, and, naming the folder, when
  // the root or the folder it lies in is a link, another user's, or writable
  // by group or others.
  void CreateSessionDirectory();

  std::string CreateSession(const std::string& userName, const std::string& description,
                            const std::string& role, bool persist);
  void DeleteSession(const std::string& id);
  IDSession* GetSession(const std::string& id);
  std::vector<IDSession*> GetAllSessions(const std::string& userName);
  std::vector<IDSession*> GetAllSessions(time_t from, time_t to);
  static void FreeSession(IDSession*& session);
  static void FreeSessionTable(std::vector<IDSession*>& sessions);
  void DeleteAllSessions();
  void DestroyAllSessions();
  void SetPersistSession(const std::string& id);
  void ClearPersistSession(const std::string& id);
  void SetStatus(const std::string& id, const std::string& status);
  std::string GetStatus(const std::string& id);
  void SetDataCacheFilename(const std::string& id, const std::string& name);
  std::string GetDataCacheFilename(const std::string& id);

 private:
  CTallyLedger();

  // What a procedure says when it cannot take the table; each has its own.
  struct TakeTexts {
    const char* openFailed;  // 6001
    const char* lockFailed;  // 6000; null: the caller reports it
    const char* source;
  };
  // Makes the root, opens and locks `file` at the table path, again while the
  // path names another file by then, and applies a pending redo record. Throws
  // 6001 when the table does not open and 6000 when it cannot be locked or
  // made whole; without a lockFailed text, returns false instead of the 6000.
  bool TakeTable(CRecordFile& file, const TakeTexts& texts);
  // Writes a marked redo record into the table and clears the mark; ignores
  // one without it. False when the table could not be brought to a whole
  // state.
  bool ApplyRedo(CRecordFile& table);

  // The table procedures; the callers hold the process mutex.
  std::vector<IDSession*> RetrieveSessionsFromFile(const Predicate& predicate);
  IDSession* LookUp(const std::string& id);
  std::string Append(const std::string& userName, const std::string& description,
                     const std::string& role, bool persist);
  bool SetSessionInfo(const std::string& id, const Setter& setter);
  void RemoveSessionsFromFile(const Predicate& predicate);
  void SetPersist(const std::string& id, bool flag);

  static boost::shared_ptr<CTallyLedger> m_instance;
  std::string rootPath_;
  std::string tablePath_;
};

}  // namespace PEMB

#endif  // PEMB_TALLYLEDGER_SRC_TALLYLEDGERSTORE_H_

// libTallyLedger: labelled work sessions, each a working directory of its own
// below a root directory plus one 840-byte record in the table file
// "SessionTable.dat" of that root.
//
// Input: a user name, a description and a role per session (stored byte for
// byte, cut to 80, 128 and 30 bytes), and the root: "<path>/Session/" after
// SetSessionRootPath(path), else taken from the environment
// (ALLUSERSPROFILE, APPDATA) or "../Session/". Session ids are 32 hex digits.
//
// Ownership: GetSession and GetAllSessions hand out new IDSession objects,
// snapshots of the table at the time of the call; the caller frees them only
// through FreeSession or FreeSessionTable (IDSession has no public
// destructor). Nothing else is handed out.
//
// Thread-safety: every function may be called from any thread; the calls of
// one process run one at a time, and the table lock keeps processes apart.
// A handed-out IDSession is used by one thread at a time.
//
// Who may use a store: its user only. The root and the folder it lies in (the
// path given to SetSessionRootPath) must each be a folder, not a link, of the
// calling user that neither group nor others may write to, or another user
// could move the table away or plant one; the table is made with mode 0600
// and every directory with 0700; a session directory is deleted only when its
// record names a direct child of the root called "TG_yymmdd_hhmmss_nnn", and
// nothing inside it is followed.
//
// Limits: a root of more than 239 bytes leaves no room for a directory name in
// the record, so CreateSession refuses it (6002) and appends nothing.
//
// Errors: PEMB::CException by value, code 6002 when the root cannot be made
// (or a session's directory cannot be made in it) and, naming the folder and
// why, when the root or its folder is refused; 6001 when the table does not
// open, 6000 for any later failure of the table or of a session directory.
// The updates (SetPersistSession, ClearPersistSession, SetStatus,
// SetDataCacheFilename) report a failed step only by a line on standard error
// and throw only 6002, 6001, or 6000 for a table that cannot be read. Each
// failing file step of the table writes one line on standard error; the
// directory functions write theirs on standard output. An id that no record
// carries is not an error: updates do nothing, look-ups give null or "".
#ifndef PEMB_TALLYLEDGER_SRC_TALLYLEDGER_H_
#define PEMB_TALLYLEDGER_SRC_TALLYLEDGER_H_

#include <ctime>
#include <string>
#include <vector>

#include "common/Export.h"

namespace PEMB {

// One session as recorded; every operation reads the snapshot held by the
// object. Texts are read up to their first zero byte, never past their field.
class IDSession {
 public:
  virtual std::string GetSessionID() const = 0;
  virtual std::string GetDescription() const = 0;
  // Seconds since 1970-01-01 00:00 UTC, taken when the session was made.
  virtual time_t GetCreationTimeStamp() const = 0;
  virtual std::string GetUsername() const = 0;
  // Full path of the session's working directory.
  virtual std::string GetTempStoragePath() const = 0;
  // True: DeleteAllSessions leaves the session in place.
  virtual bool GetPersistFlag() const = 0;
  virtual std::string GetStatus() const = 0;
  virtual std::string GetDataCacheFilename() const = 0;
  virtual std::string GetRole() const = 0;

 protected:
  // Not virtual and not public: the interface has exactly the nine slots
  // above, and objects go back through FreeSession or FreeSessionTable.
  ~IDSession() = default;
};

// The root becomes path + "/Session/" for every later call of the process.
// Nothing is made or examined here.
PEMB_EXPORT void SetSessionRootPath(const std::string& path);

// Makes the session's working directory and appends its record ("ok" status,
// "DataCache.db" data cache); returns the new id.
PEMB_EXPORT std::string CreateSession(const std::string& userName, const std::string& description,
                                      const std::string& role, bool persist);

// Removes every record carrying `id` and deletes its directory. 6000 "TallyLedger: Cannot
// remove temporary directory" when a directory cannot be deleted; its record
// and the records after it stay.
PEMB_EXPORT void DeleteSession(const std::string& id);

// The first session carrying `id`, or null.
[[nodiscard]] PEMB_EXPORT IDSession* GetSession(const std::string& id);

// Every session of `userName` (every session when it is empty), in table order.
[[nodiscard]] PEMB_EXPORT std::vector<IDSession*> GetAllSessions(const std::string& userName);

// Every session made from second `from` to second `to`, both included.
[[nodiscard]] PEMB_EXPORT std::vector<IDSession*> GetAllSessions(time_t from, time_t to);

// Frees the object and sets `session` to null; null is allowed.
PEMB_EXPORT void FreeSession(IDSession*& session);

// Frees every object (null entries skipped) and empties the vector.
PEMB_EXPORT void FreeSessionTable(std::vector<IDSession*>& sessions);

// Removes every session that does not persist; as DeleteSession on failure.
PEMB_EXPORT void DeleteAllSessions();

// Removes every session; as DeleteSession on failure.
PEMB_EXPORT void DestroyAllSessions();

// Set and clear the persist flag of the first session carrying `id`.
PEMB_EXPORT void SetPersistSession(const std::string& id);
PEMB_EXPORT void ClearPersistSession(const std::string& id);

// The status text (cut to 256 bytes) of the first session carrying `id`;
// GetStatus gives "" when there is none.
PEMB_EXPORT void SetStatus(const std::string& id, const std::string& status);
PEMB_EXPORT std::string GetStatus(const std::string& id);

// The data-cache file name (cut to 30 bytes), likewise.
PEMB_EXPORT void SetDataCacheFilename(const std::string& id, const std::string& name);
PEMB_EXPORT std::string GetDataCacheFilename(const std::string& id);

// Does nothing: the store lives until the process ends.
PEMB_EXPORT void DestroyTallyLedger();

}  // namespace PEMB

#endif  // PEMB_TALLYLEDGER_SRC_TALLYLEDGER_H_

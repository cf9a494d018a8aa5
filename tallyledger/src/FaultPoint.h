// Fault points of the session store: named moments inside the table
// procedures at which a test's helper program stops the process (a kill at
// exactly that step) or runs code of its own (e.g. tells its parent through a
// pipe that it holds the lock, then waits).
//
// Not exported: libTallyLedger's export map hides these functions, so only
// programs linked to the static twin TallyLedger_static reach them.
//
// Ownership: a handler is a plain function; nothing is kept but its address.
// Thread-safety: setting and reaching points may run at once on any threads
// (each point is one atomic pointer). A handler runs on the thread of the
// procedure, inside it: the table is open and locked and the store's process
// mutex is held, so a handler must not call the store. It may return (the procedure goes on), never
// return (raise(SIGKILL), _exit, pause) or block. Errors: none; an unknown name is refused by
// LedgerStepFromName.
//
// Files in the root (all 0600, opened with O_NOFOLLOW): "SessionTable.dat"
// the table; "SessionTable.dat.new" the compaction's new table (made with
// O_EXCL), renamed over the table when whole and flushed (a stale one, left by
// a kill, goes at the next compaction); "SessionTable.dat.redo" the update's
// redo record, made by the first update and kept: 8-byte little-endian
// offset, the 840-byte new record, then the 8 bytes "TLREDO\0\0" written last
// and zeroed when the update is over. Every procedure, once it holds the lock,
// writes a marked redo record into the table and clears the mark; one without
// the mark (cut short) is ignored. So a kill at any step leaves each record
// whole and once: the old records, or the new ones.
//
// The steps, in the order a procedure reaches them (name in quotes):
//   Scan (GetAllSessions) and look-up (GetSession, GetStatus, ...):
//     kScanLocked "scan-locked", kLookupLocked "lookup-locked": table open,
//       locked and checked to be the file at the table's path; nothing read.
//   Append (CreateSession):
//     kAppendLocked "append-locked": locked and checked; nothing changed.
//     kAppendTailCut "append-tail-cut": a short tail (length not a multiple
//       of 840) was cut back to a record boundary; reached only when there was
//       one.
//     kAppendDirectoryMade "append-directory-made": the session's directory
//       exists, its record is not written.
//     kAppendPartWritten "append-part-written": the first 420 bytes of the
//       record are at the end of the table (the record is written in two
//       halves only when this point is set).
//     kAppendWritten "append-written": the record is whole; not yet unlocked.
//   Update in place (SetStatus, SetPersistSession, ...):
//     kUpdateLocked "update-locked": locked and checked; nothing changed.
//     kUpdateRedoWritten "update-redo-written": the redo record is whole and
//       marked; the table is unchanged.
//     kUpdatePartWritten "update-part-written": the first 420 bytes of the
//       new record are over the old one (two halves only when set).
//     kUpdateWritten "update-written": the new record is whole in the table,
//       the redo mark not yet cleared.
//   Remove and compact (DeleteSession, DeleteAllSessions, DestroyAllSessions):
//     kCompactLocked "compact-locked": locked and checked; nothing changed.
//     kCompactDirectoryDeleted "compact-directory-deleted": one accepted
//       record's directory is gone (reached once per directory), the table
//       unchanged.
//     kCompactNewFileCreated "compact-new-file-created": the new file exists,
//       empty.
//     kCompactPartWritten "compact-part-written": the first survivor is in
//       the new file; reached only when there are two survivors or more.
//     kCompactNewFileWritten "compact-new-file-written": every survivor is in
//       the new file, not yet flushed.
//     kCompactNewFileSynced "compact-new-file-synced": the new file is
//       flushed, not yet renamed.
//     kCompactRenamed "compact-renamed": the new file is the table; the root
//       not yet flushed.
//     kCompactRootSynced "compact-root-synced": the root is flushed; not yet
//       unlocked. A compaction that dropped no record reaches none of the
//       points after kCompactDirectoryDeleted.
#ifndef PEMB_TALLYLEDGER_SRC_FAULTPOINT_H_
#define PEMB_TALLYLEDGER_SRC_FAULTPOINT_H_

#include <string>

namespace PEMB {

enum class LedgerStep : int {
  kScanLocked,
  kLookupLocked,
  kAppendLocked,
  kAppendTailCut,
  kAppendDirectoryMade,
  kAppendPartWritten,
  kAppendWritten,
  kUpdateLocked,
  kUpdateRedoWritten,
  kUpdatePartWritten,
  kUpdateWritten,
  kCompactLocked,
  kCompactDirectoryDeleted,
  kCompactNewFileCreated,
  kCompactPartWritten,
  kCompactNewFileWritten,
  kCompactNewFileSynced,
  kCompactRenamed,
  kCompactRootSynced,
};
inline constexpr int kLedgerStepCount = static_cast<int>(LedgerStep::kCompactRootSynced) + 1;

using LedgerFaultHandler = void (*)(LedgerStep step);

// Calls `handler` whenever a procedure reaches `step`, replacing an earlier
// handler of that step; null clears the point.
void SetLedgerFault(LedgerStep step, LedgerFaultHandler handler);
// Clears every point.
void ClearLedgerFaults();

// A handler that kills the process on the spot (raise(SIGKILL)): a crash at
// that step, with no destructor, flush or unlock run.
void KillAtLedgerStep(LedgerStep step);

// The name in quotes above, and back; false for an unknown name.
const char* LedgerStepName(LedgerStep step);
bool LedgerStepFromName(const std::string& name, LedgerStep* step);

// For the library: whether a handler is set, and reaching a step (calls the
// handler, if any).
bool LedgerFaultSet(LedgerStep step);
void ReachLedgerStep(LedgerStep step);

}  // namespace PEMB

#endif  // PEMB_TALLYLEDGER_SRC_FAULTPOINT_H_

// The exported functions: each forwards to the process's store.
#include "tallyledger/src/TallyLedger.h"

#include "tallyledger/src/TallyLedgerStore.h"

namespace PEMB {

void SetSessionRootPath(const std::string& path) { CTallyLedger::GetInstance()->SetRootPath(path); }

std::string CreateSession(const std::string& userName, const std::string& description,
                          const std::string& role, bool persist) {
  return CTallyLedger::GetInstance()->CreateSession(userName, description, role, persist);
}

void DeleteSession(const std::string& id) { CTallyLedger::GetInstance()->DeleteSession(id); }

IDSession* GetSession(const std::string& id) { return CTallyLedger::GetInstance()->GetSession(id); }

std::vector<IDSession*> GetAllSessions(const std::string& userName) {
  return CTallyLedger::GetInstance()->GetAllSessions(userName);
}

std::vector<IDSession*> GetAllSessions(time_t from, time_t to) {
  return CTallyLedger::GetInstance()->GetAllSessions(from, to);
}

void FreeSession(IDSession*& session) {
  // The call makes the store if no call has made it yet; the freeing itself reads no store state
  // and takes no lock.
  CTallyLedger::GetInstance();
  // Deletes through a cast to CSessionImplementation, because IDSession's destructor is protected
  // and not virtual; the objects handed out by GetSession and GetAllSessions are of that class.
  CTallyLedger::FreeSession(session);
}

void FreeSessionTable(std::vector<IDSession*>& sessions) {
  CTallyLedger::GetInstance();
  CTallyLedger::FreeSessionTable(sessions);
}

// Deletes directories in table order; at the first one that stays, that record and all after it
// are kept, and 6000 follows.
void DeleteAllSessions() { CTallyLedger::GetInstance()->DeleteAllSessions(); }

void DestroyAllSessions() { CTallyLedger::GetInstance()->DestroyAllSessions(); }

void SetPersistSession(const std::string& id) {
  CTallyLedger::GetInstance()->SetPersistSession(id);
}

void ClearPersistSession(const std::string& id) {
  CTallyLedger::GetInstance()->ClearPersistSession(id);
}

void SetStatus(const std::string& id, const std::string& status) {
  CTallyLedger::GetInstance()->SetStatus(id, status);
}

// Reads a fresh snapshot under the table lock, copies its status, then frees the snapshot.
std::string GetStatus(const std::string& id) { return CTallyLedger::GetInstance()->GetStatus(id); }

void SetDataCacheFilename(const std::string& id, const std::string& name) {
  CTallyLedger::GetInstance()->SetDataCacheFilename(id, name);
}

std::string GetDataCacheFilename(const std::string& id) {
  return CTallyLedger::GetInstance()->GetDataCacheFilename(id);
}

// DestroyInstance is empty, so the store and its root path stay set for later calls.
void DestroyTallyLedger() { CTallyLedger::DestroyInstance(); }

}  // namespace PEMB

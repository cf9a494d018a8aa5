/*
 * Keeps one atomic handler pointer per ledger step, set by tests and read by the library each time
 * a step is reached, and a name table that maps each step to its text and back.
 */
#include "tallyledger/src/FaultPoint.h"

#include <atomic>
#include <csignal>

namespace PEMB {

namespace {

std::atomic<LedgerFaultHandler> g_handlers[kLedgerStepCount];

// Indexed by the step's value, so the order must follow the enum: entry i names step i.
const char* const kStepNames[kLedgerStepCount] = {
    "scan-locked",
    "lookup-locked",
    "append-locked",
    "append-tail-cut",
    "append-directory-made",
    "append-part-written",
    "append-written",
    "update-locked",
    "update-redo-written",
    "update-part-written",
    "update-written",
    "compact-locked",
    "compact-directory-deleted",
    "compact-new-file-created",
    "compact-part-written",
    "compact-new-file-written",
    "compact-new-file-synced",
    "compact-renamed",
    "compact-root-synced",
};

}  // namespace

void SetLedgerFault(LedgerStep step, LedgerFaultHandler handler) {
  g_handlers[static_cast<int>(step)].store(handler);
}

void ClearLedgerFaults() {
  for (auto& handler : g_handlers) handler.store(nullptr);
}

// SIGKILL cannot be caught or ignored, so nothing in the process runs after it.
void KillAtLedgerStep(LedgerStep) { std::raise(SIGKILL); }

const char* LedgerStepName(LedgerStep step) { return kStepNames[static_cast<int>(step)]; }

bool LedgerStepFromName(const std::string& name, LedgerStep* step) {
  for (int i = 0; i < kLedgerStepCount; ++i) {
    if (name == kStepNames[i]) {
      *step = static_cast<LedgerStep>(i);
      return true;
    }
  }
  return false;
}

bool LedgerFaultSet(LedgerStep step) {
  // A relaxed load is enough here, since only the presence of a handler matters; ReachLedgerStep's
  // acquire load is the one that calls it.
  return g_handlers[static_cast<int>(step)].load(std::memory_order_relaxed) != nullptr;
}

void ReachLedgerStep(LedgerStep step) {
  const LedgerFaultHandler handler =
      g_handlers[static_cast<int>(step)].load(std::memory_order_acquire);
  if (handler != nullptr) handler(step);
}

}  // namespace PEMB

// Names of the engine's progress steps, in the six interface languages.
//
// Every long step of the engine (and the text-link compilation of the
// word-pattern library) reports its progress as a PEMB::CMessage whose id is
// DVOREX_STEP_BASE_ID plus the step number (0 to 12) and whose text is the
// step's name in the caller's interface language. This is the one table of
// those names; the engine and the pattern library both read it.
//
// The French, German, Spanish and Italian names are windows-1252 bytes (the
// few accented letters they use sit at the same codes in windows-1250); the
// Japanese names are Shift_JIS bytes. A message built from a name must name
// the matching encoding: getDvorexStepEncoding gives it.
//
// Step messages come at every document of a corpus, and a one-record corpus
// is the scoring module's usual case: a callback that drops every message
// also derives from DropsStepMessages, and reportDvorexStep then builds none
// for it (the text conversion is the cost).
//
// The tables are constants; every function is safe on any thread. Nothing here
// throws except std::bad_alloc from makeDvorexStepMessage and reportDvorexStep
// (and what the callback throws).
#ifndef PEMB_COMMON_DVOREXPROGRESSMSG_H_
#define PEMB_COMMON_DVOREXPROGRESSMSG_H_

#include "common/CMessage.h"
#include "common/Export.h"
#include "common/ICallback.h"

namespace PEMB {

enum {
  DVOREX_STEP_COUNT = 13,
  DVOREX_STEP_BASE_ID = 1900,  // message id of step 0
  DVOREX_STEP_TLA_COMPILATION = 12,
};

// One table per language, indexed by step number. The unsuffixed table is the
// English one, which every language without a table of its own uses.
PEMB_EXPORT extern const char* const _DvorexProgressMsg[DVOREX_STEP_COUNT];
PEMB_EXPORT extern const char* const _DvorexProgressMsg_FR[DVOREX_STEP_COUNT];
PEMB_EXPORT extern const char* const _DvorexProgressMsg_DE[DVOREX_STEP_COUNT];
PEMB_EXPORT extern const char* const _DvorexProgressMsg_ES[DVOREX_STEP_COUNT];
PEMB_EXPORT extern const char* const _DvorexProgressMsg_IT[DVOREX_STEP_COUNT];
PEMB_EXPORT extern const char* const _DvorexProgressMsg_JA[DVOREX_STEP_COUNT];

// The table of an interface language (a PEMB::eLang value): French for 1,
// German for 4, Spanish for 5, Italian for 10, Japanese for 12, English for
// every other value, out-of-range ones included.
PEMB_EXPORT const char* const* getDvorexProgressMsgTable(int language);

// The name of a step in a language; the empty text for a step outside 0..12.
PEMB_EXPORT const char* getDvorexStepName(int language, int step);

// The encoding the names of a language are written in: "shift_jis" for 12,
// "windows-1252" otherwise.
PEMB_EXPORT const char* getDvorexStepEncoding(int language);

// The progress message of a step: id 1900 + step, level progress, the given
// percentage and the step's name in the language (stored as UTF-8).
PEMB_EXPORT CMessage makeDvorexStepMessage(int step, int percentage, int language);

// The mark of a callback whose reportMessage ignores step messages.
class PEMB_EXPORT DropsStepMessages {
 public:
  virtual ~DropsStepMessages();
};

// Sends makeDvorexStepMessage(step, percentage, callback.language) to
// `callback`, unless it is a DropsStepMessages.
PEMB_EXPORT void reportDvorexStep(ICallback& callback, int step, int percentage);

}  // namespace PEMB

#endif  // PEMB_COMMON_DVOREXPROGRESSMSG_H_

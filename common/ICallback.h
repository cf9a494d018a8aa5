// PEMB::ICallback: how long-running work reports to its caller.
//
// The caller creates the callback, hands it by reference to a factory or
// constructor, keeps it alive as long as the object it was handed to, and
// deletes it itself; no component deletes a callback it was given.
//
// reportMessage is called synchronously on the sender's thread, once per
// message; the sender destroys the message right after, so a receiver copies
// what it keeps. isCancelRequested is polled between units of work; true asks
// the sender to stop (the engine then throws code 0 with the text of
// _PEMBCommonErrorMsg row 0).
#ifndef PEMB_COMMON_ICALLBACK_H_
#define PEMB_COMMON_ICALLBACK_H_

#include "common/CMessage.h"
#include "common/Export.h"
#include "common/LanguageEncoding.h"

namespace PEMB {

// Texts of the common codes 1000 + row.
static const char* const _PEMBCommonErrorMsg[] = {
    "Execution cancelled by user",
    "A 'new' call did fail",
    "Memory usage",
    "Internal error",
};

// Base of every callback: the caller's interface language and whether the
// engine may send its detail messages.
class PEMB_EXPORT PEMBLocale {
 public:
  PEMBLocale() : language(LANG_ALL), sendDetails(false) {}
  virtual ~PEMBLocale() {}

  // Selects the engine's step names and the encoding of its progress texts.
  eLang language;
  // When true the engine also sends messages of level MSG_DETAIL.
  bool sendDetails;
};

class PEMB_EXPORT ICallback : public PEMBLocale {
 public:
  ~ICallback() override {}
  virtual void reportMessage(const CMessage& message) = 0;
  virtual bool isCancelRequested() = 0;
};

}  // namespace PEMB

#endif  // PEMB_COMMON_ICALLBACK_H_

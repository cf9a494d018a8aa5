// The engine's message table: the texts of the codes 1100 to 1335, at row
// code - 1100, and the lookup that also covers the common codes 1000 to 1003.
//
// Every component of the engine that throws a PEMB::CException or sends a
// PEMB::CMessage with one of these codes takes its text from here. The texts
// are plain ASCII, constant and stored for the life of the process; codes
// without a text of their own (1206, 1215) hold the empty text. Internal to
// the engine library. Safe to read from any thread; nothing here throws but
// std::bad_alloc.
#ifndef PEMB_EXTRACTOR_MSGLISTEXTRACTOR_H_
#define PEMB_EXTRACTOR_MSGLISTEXTRACTOR_H_

#include <string>

namespace PEMB {

enum { MSG_LIST_EXTRACTOR_FIRST_CODE = 1100, MSG_LIST_EXTRACTOR_SIZE = 236 };

// The common code "Internal error", also given for a file that cannot be
// created or written.
constexpr int kInternalError = 1003;

// The encoding the engine's messages are given in: the internal one.
inline constexpr char kMessageEncoding[] = "windows-1252";

extern const char* const MsgListExtractor[MSG_LIST_EXTRACTOR_SIZE];

// Assigns to `text` the text of `code` (1000-1003 from the common table,
// 1100-1335 from this one) and returns it; any other code gives the empty
// text.
std::string& getFilteredErrorCodeToString(int code, std::string& text);
// The same text as a new string.
std::string messageText(int code);

}  // namespace PEMB

#endif  // PEMB_EXTRACTOR_MSGLISTEXTRACTOR_H_

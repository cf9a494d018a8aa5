// Shared by the units of the preference record only: raising its errors and
// the defaults that more than one unit writes.
#ifndef PEMB_EXTRACTOR_PREFERINTERNAL_H_
#define PEMB_EXTRACTOR_PREFERINTERNAL_H_

namespace PEMB {

// A PEMB::CException of `code` whose message is the engine message table's
// text of that code (1100 to 1335), naming the throwing unit and line.
[[noreturn]] void throwPrefError(int code, const char* file, int line);

// The translation host default: a placeholder that is only stored and
// written back, never contacted by the record.
extern const char* const kDefaultLWHostName;

}  // namespace PEMB

#define PEMB_PREF_THROW(code) ::PEMB::throwPrefError((code), __FILE__, __LINE__)

#endif  // PEMB_EXTRACTOR_PREFERINTERNAL_H_

// Reading a bundle's localised texts from a strings table, the UTF-8 text of
// a "Localizable.strings" file: entries `"key" = "value";` (or `"key";`, whose
// value is its key), with /* */ and // comments. Quoted texts take the escapes
// \" \\ \n \t \r and \Uxxxx (a UTF-16 unit, surrogate pairs joined); another
// escaped character stands for itself. Unquoted words of letters, digits and
// _$+/:.- are texts too. A byte order mark at the start is passed over.
//
// Thread-safety: no state; calls may run at once. Errors: false with a
// reason naming the line in `error`, the table unchanged; only
// std::bad_alloc is thrown.
#ifndef PEMB_PLATFORM_LAUNCHER_STRINGSTABLE_H_
#define PEMB_PLATFORM_LAUNCHER_STRINGSTABLE_H_

#include <map>
#include <string>

namespace morvb {

// The entries of `text` in `table` (replaced); a later key replaces an
// earlier one.
bool ParseStringsTable(const std::string& text, std::map<std::string, std::string>& table,
                       std::string& error);

}  // namespace morvb

#endif  // PEMB_PLATFORM_LAUNCHER_STRINGSTABLE_H_

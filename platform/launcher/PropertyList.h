// Reading a bundle's settings from an XML property list: a <plist> holding
// one <dict> of <key> and value pairs. A <string> value is a text, an <array>
// of <string>s a list of texts; any other value (a number, a date, a nested
// dictionary, an array holding anything but strings) is kept by its element
// name, so that a caller can refuse it when it reads that key.
//
// The XML reader loads no outside DTD or entity and bounds entity expansion,
// so a settings file cannot make the launcher read other files or the
// network. A later duplicate key replaces an earlier one.
//
// Thread-safety: the XML library is initialised for the length of the call
// and terminated afterwards; call from one thread at a time. Errors: false
// with a one-line reason in `error`; only std::bad_alloc is thrown.
#ifndef PEMB_PLATFORM_LAUNCHER_PROPERTYLIST_H_
#define PEMB_PLATFORM_LAUNCHER_PROPERTYLIST_H_

#include <string>

#include "launcher/LaunchPlatform.h"

namespace morvb {

// The dictionary of the property list `text` in `dictionary` (replaced).
bool ParsePropertyList(const std::string& text, InfoDictionary& dictionary, std::string& error);

}  // namespace morvb

#endif  // PEMB_PLATFORM_LAUNCHER_PROPERTYLIST_H_

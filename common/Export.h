// Symbol visibility for the system's shared libraries.
//
// Every library is built with hidden visibility; what another image of the
// process must see (exported classes, their type information, entry points)
// is marked PEMB_EXPORT.
#ifndef PEMB_COMMON_EXPORT_H_
#define PEMB_COMMON_EXPORT_H_

#define PEMB_EXPORT __attribute__((visibility("default")))

#endif  // PEMB_COMMON_EXPORT_H_

// The scoring module's debug files: each a new file of its own in the
// temporary directory ($TMPDIR, else /tmp), named `stem`, six random
// characters and `suffix`, created with O_CREAT|O_EXCL|O_NOFOLLOW and mode
// 0600, so an existing file or link of that name is never replaced or
// followed and no other user can read what is traced.
#ifndef PEMB_RYSCORING_DEBUGFILE_H_
#define PEMB_RYSCORING_DEBUGFILE_H_

#include <cstdio>
#include <string>

namespace ryscoring {

// The new file open for writing, its name in `path`; null (path empty) when
// it cannot be made.
FILE* CreateDebugFile(const std::string& stem, const std::string& suffix, std::string& path);

}  // namespace ryscoring

#endif  // PEMB_RYSCORING_DEBUGFILE_H_

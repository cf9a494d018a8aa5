/*
 * Makes a new debug file under $TMPDIR, or P_tmpdir when that is unset or empty. mkostemps fills
 * in the six X's and fdopen wraps the descriptor. On any failure `path` is left empty and null is
 * returned, and a file already made is unlinked.
 */
#include "ryscoring/DebugFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace ryscoring {

FILE* CreateDebugFile(const std::string& stem, const std::string& suffix, std::string& path) {
  path.clear();
  const char* tmp = std::getenv("TMPDIR");
  std::string name = std::string(tmp != nullptr && *tmp != '\0' ? tmp : P_tmpdir);
  if (name.back() != '/') name += '/';
  name += stem + "-XXXXXX" + suffix;
  // mkostemps opens with O_RDWR|O_CREAT|O_EXCL and mode 0600.
  const int fd = ::mkostemps(&name[0], static_cast<int>(suffix.size()), O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return nullptr;
  FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    ::close(fd);
    ::unlink(name.c_str());
    return nullptr;
  }
  path = name;
  return file;
}

}  // namespace ryscoring

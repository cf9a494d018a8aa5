/*
 * Finds the JDK's VM library path from JAVA_HOME, then from the "java" launchers on PATH, and
 * reports a JAVA_HOME that names no JDK. Both public functions build the JAVA_HOME candidate
 * through one helper, and only test files for existence.
 */
#include "common/JavaVmLibrary.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace PEMB {

namespace {

// The VM library of the JDK that JAVA_HOME names; empty when it is unset.
std::string JavaHomeLibrary() {
  const char* home = std::getenv("JAVA_HOME");
  if (home == nullptr || *home == '\0') return std::string();
  return std::string(home) + "/lib/server/libjvm.so";
}

}  // namespace

std::string JavaHomeProblem() {
#ifdef __APPLE__
  return std::string();
#else
  const std::string path = JavaHomeLibrary();
  // getenv cannot be null below, since a non-empty path means JAVA_HOME was set.
  if (path.empty() || ::access(path.c_str(), F_OK) == 0) return std::string();
  return std::string("JAVA_HOME is ") + std::getenv("JAVA_HOME") +
         ", which names no JDK: there is no " + path;
#endif
}

std::string JavaVmLibraryPath() {
#ifdef __APPLE__
  return "libjli.dylib";
#else
  const std::string home = JavaHomeLibrary();
  if (!home.empty() && ::access(home.c_str(), F_OK) == 0) return home;
  // The launcher sits in <home>/bin once its links are resolved.
  const char* searchPath = std::getenv("PATH");
  const std::string directories = searchPath != nullptr ? searchPath : "";
  size_t start = 0;
  // The "<=" visits the entry after a trailing ":", which is empty and skipped like an unset PATH.
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    const std::string directory = directories.substr(start, end - start);
    start = end + 1;
    if (directory.empty() || directory[0] != '/') continue;
    char resolved[PATH_MAX];
    if (::realpath((directory + "/java").c_str(), resolved) == nullptr) continue;
    const std::string launcher(resolved);
    const size_t bin = launcher.rfind("/bin/java");
    // "/bin/java" is nine bytes, so the match must end the resolved path: "/opt/jdk/bin/java"
    // gives "/opt/jdk/lib/server/libjvm.so".
    if (bin == std::string::npos || bin + 9 != launcher.size()) continue;
    const std::string path = launcher.substr(0, bin) + "/lib/server/libjvm.so";
    if (::access(path.c_str(), F_OK) == 0) return path;
  }
  // A bare name leaves the search to the dynamic loader's own paths.
  return "libjvm.so";
#endif
}

}  // namespace PEMB

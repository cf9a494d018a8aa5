// For tests of the run tools (wy-run, morvext-run) as processes: the peak
// memory of a run, and what a run left behind in a folder.
//
// Thread-safety: PeakResidentKb forks; call it from one thread while no other
// thread holds a lock the child would need.
#ifndef PEMB_TESTSUPPORT_RUNTOOL_H_
#define PEMB_TESTSUPPORT_RUNTOOL_H_

#include <dirent.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>

namespace pemb_test {

// The peak resident memory of one run of the shell command `command`, in kB;
// -1 when the run failed (did not exit with 0).
inline long PeakResidentKb(const std::string& command) {
  const std::string line = "exec " + command;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (pid == -1 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return -1;
  }
  return usage.ru_maxrss;
}

// The names in `folder` other than `known` (and "." and ".."), each followed
// by a blank: a temporary file a run did not remove.
inline std::string Leftovers(const std::string& folder, const std::set<std::string>& known) {
  std::string names;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = dir == nullptr ? nullptr : ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != ".." && known.count(name) == 0) names += name + " ";
  }
  if (dir != nullptr) ::closedir(dir);
  return names;
}

}  // namespace pemb_test

#endif  // PEMB_TESTSUPPORT_RUNTOOL_H_

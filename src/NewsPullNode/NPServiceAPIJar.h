// PEMB::NPServiceAPIJar: the feed service that runs the installation's Java
// feed reader as a child process, one child per fetch.
//
// A fetch starts D/../../../jre/bin/java (D the module directory, used as
// given) with eight arguments: the heap settings "-Xms512m" "-Xmx512m", the
// logging configuration file:D/lib/log4j.properties, "-jar"
// D/lib/ardel-vorn-ry-newspull-2.4.0.jar, "-rootDir" D. The arguments are
// handed to the program as they are: no split, no PATH search, so a TAB or a
// line end inside D adds no argument. The request goes to the reader's
// standard input while its output is read; status and error blocks reach the
// callback as they arrive; the last result block, cut in place to its markup
// (from its first '<' to its last '>'), becomes the result, moved out of the
// callback rather than copied. A fetch lasts until the reader closes its
// output and ends, or until it is stopped (cancelReadingBlog, or the
// callback's isCancelRequested), which returns "canceled" within about a
// second; there is no timeout, and the child is always reaped before
// getBlogData returns. The reader runs as ShellChildProcess.h says: its own
// process group, ended with the host, no descriptor of the host.
//
// A fetch without a result (no result block, a reader that cannot be started,
// a pipe that cannot be made) returns "" and warns the callback: id 0, level
// 4, "getBlogData: No Result - Check command line:  " followed by the eight
// arguments joined by TAB. Failures of the parent's side come first as id -1,
// level 5 ("Read CreatePipe", "Write CreatePipe", "CreateProcess"). Output
// blocks past the block limit (256 MB unless the constructor says) stop the
// reader and return "" after the error "The feed reader's output blocks
// exceed the limit of N bytes" (id -1, level 5), without the warning. Nothing
// is thrown for a failed fetch; the host's signal dispositions are left
// alone.
//
// Ownership: the caller owns the service and the callback, which must outlive
// every fetch; the running child-process object belongs to the service.
//
// Thread-safety: one fetch at a time per service, with its callback used on the
// fetching thread only. cancelReadingBlog and pingService may be called from
// any thread, also during a fetch; cancelling outside a fetch does nothing.
#ifndef PEMB_SRC_NEWSPULLNODE_NPSERVICEAPIJAR_H_
#define PEMB_SRC_NEWSPULLNODE_NPSERVICEAPIJAR_H_

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "src/NewsPullNode/INPServiceAPI.h"
#include "src/NewsPullNode/ProcessCallback.h"
#include "src/NewsPullNode/ShellChildProcess.h"

namespace PEMB {

class NPServiceAPIJar : public INPServiceAPI {
 public:
  explicit NPServiceAPIJar(size_t blockLimit = CShellChildProcess::kMaxBlockBytes)
      : blockLimit_(blockLimit) {}
  ~NPServiceAPIJar() override;

  // Set before every fetch; a fetch without a callback returns "" at once.
  void setCallBack(ProcessCallback& callback) { callback_ = &callback; }

  // One fetch, as above. `sessionId` is not used.
  void getBlogData(const std::string& sessionId, const std::string& request,
                   const std::string& moduleDir, std::string& result) override;
  // Stops the running fetch, which then returns "canceled".
  void cancelReadingBlog(const std::string& sessionId) override;
  bool pingService() override { return true; }

  // The reader's argument vector for module directory `moduleDir` (eight
  // entries, the program first), and the command line the warning names.
  static std::vector<std::string> ReaderArguments(const std::string& moduleDir);
  static std::string JoinCommandLine(const std::vector<std::string>& arguments);

 private:
  const size_t blockLimit_;
  ProcessCallback* callback_ = nullptr;
  // Guards process_, so that cancelReadingBlog from another thread never meets
  // a process being deleted.
  std::mutex mutex_;
  CShellChildProcess* process_ = nullptr;
};

}  // namespace PEMB

#endif  // PEMB_SRC_NEWSPULLNODE_NPSERVICEAPIJAR_H_

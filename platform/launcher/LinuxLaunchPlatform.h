// morvb::LinuxLaunchPlatform: the launcher's platform on Linux, from what the
// launcher expects of a bundle only.
//
// - The bundle B is the folder three levels above the launcher's own path
//   with links resolved (B/Contents/MacOS/morvbLauncher), so the program is
//   copied into a bundle, not linked.
// - The settings come from B/Contents/Info.plist (PropertyList.h); a missing
//   file is an empty dictionary, a malformed one too, named with its fault on
//   standard error.
// - Localised texts come from B/Contents/Resources/en.lproj/Localizable.strings
//   (StringsTable.h), then from built-in English texts, then the key itself.
// - Home is HOME, else the user's entry in the password database.
// - Directory listings are sorted by name (bytes), hidden names included.
// - The locale identifier is the name of the locale the environment selects
//   for characters, codeset included ("en_US.UTF-8"): the Java runtime reads
//   its arguments in that codeset.
// - The child runs with posix_spawn with exactly the given arguments and
//   environment, standard streams inherited, the default actions for the
//   signals below. While it runs, SIGTERM, SIGHUP and SIGINT sent to the
//   launcher are passed on to the child (an interrupt typed at the terminal
//   reaches the child by itself and is not sent twice) and SIGQUIT is
//   ignored, so that the child ends with the launcher and its end is
//   reported. Of these four, a signal the launcher was started with ignored
//   (nohup, a background job) stays ignored, is not passed on, and the child
//   inherits it ignored (common/CallerSignals.h).
// - The alert is a line on standard error; nothing waits for a user.
//
// Thread-safety: one thread at a time; the locale and the signal actions are
// process-wide and are changed for the length of a call. Errors: as
// LaunchPlatform.h.
#ifndef PEMB_PLATFORM_LAUNCHER_LINUXLAUNCHPLATFORM_H_
#define PEMB_PLATFORM_LAUNCHER_LINUXLAUNCHPLATFORM_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "launcher/LaunchPlatform.h"

namespace morvb {

// The running program's own path, links resolved ("" when unknown).
std::string OwnExecutablePath();

// The folder three levels above `executable` (resolved first when it
// exists), without a trailing "/"; "" for the root.
std::string BundleOfExecutable(const std::string& executable);

// The name of the locale that LC_ALL, LC_CTYPE and LANG select for
// characters; "C" when they select none that is installed.
std::string CurrentLocaleName();

// A directory's entry names sorted by bytes, hidden ones included, without
// "." and ".."; none when it cannot be read.
std::optional<std::vector<std::string>> ListDirectory(const std::string& path);

// The bytes of a file when it reads whole and is well-formed UTF-8.
std::optional<std::string> ReadUtf8File(const std::string& path);

// Runs `program` (argument 0 is `program` itself) with `environment` and
// waits for its end, EINTR retried, passing requests to stop on as above.
ChildEnd SpawnAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment);

class LinuxLaunchPlatform : public LaunchPlatform {
 public:
  // `executable`: the launcher's path, usually OwnExecutablePath().
  explicit LinuxLaunchPlatform(const std::string& executable);

  std::string bundlePath() override { return bundle_; }
  InfoDictionary infoDictionary() override;
  std::string localizedString(const std::string& key) override;
  std::string homeDirectory() override;
  Environment environment() override;
  std::optional<std::vector<std::string>> directoryContents(const std::string& path) override {
    return ListDirectory(path);
  }
  std::optional<std::string> readUtf8File(const std::string& path) override {
    return ReadUtf8File(path);
  }
  std::string localeIdentifier() override { return CurrentLocaleName(); }
  ChildEnd runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                      const Environment& environment) override {
    return SpawnAndWait(program, arguments, environment);
  }
  void alert(const std::string& message) override;
  bool changeDirectory(const std::string& path) override;

 private:
  std::string bundle_;
  std::optional<std::map<std::string, std::string>> strings_;  // read on first use
};

}  // namespace morvb

#endif  // PEMB_PLATFORM_LAUNCHER_LINUXLAUNCHPLATFORM_H_

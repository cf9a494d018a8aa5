// morvb::LaunchPlatform: everything the launcher needs of the machine it runs
// on, as one small interface, so that the launch logic (Launcher.h) can be run
// against a fake without starting anything.
//
// The values handed out are plain copies. A platform reports no error through
// these calls except through their results: a missing settings file is an
// empty dictionary, an unreadable directory or file is no value, a child that
// cannot be started is a ChildEnd with `started` false. Only std::bad_alloc
// is thrown.
//
// Thread-safety: the launcher calls a platform from one thread; an
// implementation need not be safe for more.
#ifndef PEMB_LAUNCHER_LAUNCHPLATFORM_H_
#define PEMB_LAUNCHER_LAUNCHPLATFORM_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace morvb {

// One value of the bundle's information dictionary. Settings hold texts or
// lists of texts; anything else is kept as kOther with its type's name, so
// that the launcher can refuse a key it reads.
struct InfoValue {
  enum class Kind { kText, kList, kOther };
  Kind kind = Kind::kText;
  std::string text;               // kText
  std::vector<std::string> list;  // kList
  std::string typeName;           // kOther: e.g. "integer", "dict"

  static InfoValue Text(std::string value);
  static InfoValue List(std::vector<std::string> values);
  static InfoValue Other(std::string type);
};

using InfoDictionary = std::map<std::string, InfoValue>;
// Variable name to value.
using Environment = std::map<std::string, std::string>;

// How a child process ended.
struct ChildEnd {
  bool started = false;
  std::string failure;  // !started: why, e.g. "No such file or directory"
  bool signalled = false;
  int code = 0;  // the exit status, or the signal number when signalled
};

class LaunchPlatform {
 public:
  virtual ~LaunchPlatform() = default;

  // The bundle the launcher belongs to, without a trailing "/".
  virtual std::string bundlePath() = 0;
  // The bundle's settings; empty when it has none or they cannot be read.
  virtual InfoDictionary infoDictionary() = 0;
  // The bundle's text for `key` in the user's language; `key` itself when
  // the bundle has none.
  virtual std::string localizedString(const std::string& key) = 0;
  virtual std::string homeDirectory() = 0;
  // The launcher's own environment.
  virtual Environment environment() = 0;
  // The entry names of a directory (no "." or ".."), in the platform's
  // listing order; none when it cannot be read.
  virtual std::optional<std::vector<std::string>> directoryContents(const std::string& path) = 0;
  // The text of a UTF-8 file; none when it cannot be read or is not UTF-8.
  virtual std::optional<std::string> readUtf8File(const std::string& path) = 0;
  // The identifier of the user's current locale, as the child reads it.
  virtual std::string localeIdentifier() = 0;
  // Starts `program` with exactly `arguments` (without the program itself)
  // and `environment`, its standard streams those of the launcher, and
  // waits until it ends; a request to stop the launcher meanwhile is passed
  // on to the child, whose end is still waited for.
  virtual ChildEnd runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                              const Environment& environment) = 0;
  // Shows a critical alert with `message` and returns once the user is done
  // with it.
  virtual void alert(const std::string& message) = 0;
  // The new current directory; false when it cannot be changed.
  virtual bool changeDirectory(const std::string& path) = 0;
};

}  // namespace morvb

#endif  // PEMB_LAUNCHER_LAUNCHPLATFORM_H_

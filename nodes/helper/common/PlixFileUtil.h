// PEMB::CPlixFileUtil: how a node library finds its way in the text-mining
// server installation around it - path tests, the directory part of a path,
// and the two settings files of the installation, the service wrapper's
// "<dir>/bin/wrapper.conf" and the server's "<dir>/conf/ry_server.conf", from
// which the server data directory is taken.
//
// Settings files are lines separated by line feeds. An empty line, or one whose
// first character is "#", is skipped; any other line splits at its first "="
// into key and value, each trimmed of spaces and tabs only (a carriage return
// before the line feed stays at the end of the value). A line without "=" gives
// the trimmed line as both key and value.
//
// Ownership: nothing is kept; every result is a new value.
//
// Thread-safety: all members are static and keep no state, so they may run on
// several threads at once. getGravaServerDataDir reads the process environment
// and must not race a setenv; readWrapperConf writes to std::cerr.
//
// Errors: nothing throws except std::bad_alloc (and whatever a visitor passed to
// forEachSetting throws). Files that cannot be opened and paths that stat
// rejects give empty or false results, as listed below.
#ifndef PEMB_NODES_HELPER_COMMON_PLIXFILEUTIL_H_
#define PEMB_NODES_HELPER_COMMON_PLIXFILEUTIL_H_

#include <functional>
#include <istream>
#include <map>
#include <string>

namespace PEMB {

class CPlixFileUtil {
 public:
  using Settings = std::map<std::string, std::string>;
  // Called once per key/value line in file order; returns false to stop reading.
  using SettingVisitor = std::function<bool(const std::string& key, const std::string& value)>;

  CPlixFileUtil() = delete;

  // True when stat succeeds and the path is a regular file (fileExists) or a
  // directory (dirExists); false for a null path. Symbolic links are followed.
  static bool fileExists(const char* path);
  static bool dirExists(const char* path);

  // True for a text of 1 to 1024 characters starting with "/" or "\", or of 3
  // to 1024 characters whose second character is ":" and third is "\".
  static bool isPathname(const std::string& text);

  // The text before the last "/" or "\" of `path`; empty when that separator
  // comes first or when the path holds neither.
  static std::string getDirname(const std::string& path);

  // The value of the first "wrapper.app.parameter.5" line of
  // directory + "/bin/wrapper.conf"; empty when there is none. A file that
  // cannot be opened is reported on std::cerr as
  // "Error: can't open file: <path>" and a line end.
  static std::string readWrapperConf(const std::string& directory);

  // Adds every setting of directory + "/conf/ry_server.conf" whose key is not
  // in `settings` yet: the first line of a key wins and entries already there
  // stay. Empty keys are skipped. A file that cannot be opened adds nothing
  // and reports nothing.
  static void readGravaSeverConf(const std::string& directory, Settings& settings);

  // The server data directory of the installation at `directory`: the server
  // setting "grava_server_data_dir"; else $ALLUSERSPROFILE +
  // "/Ardel/Vorn/Ambrel/18.5" when that variable is set; else `directory`.
  static std::string getGravaServerDataDir(const std::string& directory);

  // Resolves `relativePath` against `basePath`. Backslashes count as "/";
  // starting from the non-empty components of the base, each component of the
  // relative path is appended in turn ("." too), except that ".." removes the
  // last component gathered, or nothing when none is left. The result is "/"
  // followed by the components joined with "/", or empty when none is left.
  // Texts of any length; time linear in their sizes.
  static std::string rel2Abs(const std::string& relativePath, const std::string& basePath);

  // The settings-file reader behind readWrapperConf and readGravaSeverConf,
  // over any stream: forEachSetting hands each key/value line to `visit`
  // (empty keys included); readSettings adds to `settings` as
  // readGravaSeverConf does.
  static void forEachSetting(std::istream& in, const SettingVisitor& visit);
  static void readSettings(std::istream& in, Settings& settings);
};

}  // namespace PEMB

#endif  // PEMB_NODES_HELPER_COMMON_PLIXFILEUTIL_H_

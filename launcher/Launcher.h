// The launch logic of morvbLauncher: from the bundle's settings and the
// command line to the Java runtime's argument list and environment, and the
// run of the host on it. Plain functions over the module-level state below,
// filled in the order of `main`, one pass from `main` to the end of the child.
//
// Everything outside the process comes through the LaunchPlatform handed to
// `main` (or to `resetLauncher` when a test calls a single step). The
// platform must outlive the calls; the launcher does not own it.
//
// Thread-safety: none; the state is process-wide and the launcher runs once.
//
// Errors: a step that cannot go on throws LaunchException; `main` shows any
// exception's reason in an alert and returns 1. Bad settings, files and
// directories never crash the launcher.
#ifndef PEMB_LAUNCHER_LAUNCHER_H_
#define PEMB_LAUNCHER_LAUNCHER_H_

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "launcher/LaunchPlatform.h"

namespace morvb {

// Keys of the bundle's information dictionary.
extern const char workingDirectoryKey[];  // "WorkingDirectory"
extern const char jvmMainClassName[];     // "JVMMainClassName"
extern const char jvmArguments[];         // "JVMArguments"
extern const char jvmOptions[];           // "JVMOptions"
extern const char jvmMainJarName[];       // "JVMMainJarName"
extern const char jvmLibraryPath[];       // "JVMLibraryPath"
extern const char jvmClassPath[];         // "JVMClassPath"
// Stands for the bundle path in settings.
extern const char appDirPrefix[];  // "$APPDIR"
// The host's main class in batch runs, put after "-main_class=".
extern const char kBatchMainClass[];
// The name of the failures the launcher finds itself: no main class, a
// setting of the wrong type. A runtime that does not start is a
// "ChildLaunchError".
extern const char OrrinLaunchError[];

// A named failure with a reason (what()) fit for the user.
class LaunchException : public std::runtime_error {
 public:
  LaunchException(std::string name, const std::string& reason)
      : std::runtime_error(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Module-level state.
extern bool Batch_Mode;
extern bool Subscp_Mode;
extern bool Batch_Subscp_Mode;
extern std::optional<InfoDictionary> infoDictionary;
extern std::string workingDirectory;
extern std::vector<std::string> cmdLineParams;
extern std::vector<std::string> javaVMOptions;
extern std::vector<std::string> javaVMArguments;
extern std::string javaClassPath;
extern std::string javaLibraryPath;
extern int passNumber;

// Forgets every module-level value and makes `platform` the one the
// functions below use.
void resetLauncher(LaunchPlatform* platform);

// The whole launch with `platform`: the host's exit status (128 plus the
// signal number when a signal ended it), or 1 after a failure was shown.
int main(int argc, const char* const argv[], LaunchPlatform& platform);

void setAppInfoDictionary();
void setWorkingDirectory();
void setBatchMode(int argc, const char* const argv[]);
bool setSubscpMode(int argc, const char* const argv[]);
bool setBatchSubscpMode(int argc, const char* const argv[]);
std::optional<std::string> getTabulorHome(const std::string& bundlePath);
Environment getEnvironmentVariables(const std::string& bundlePath);
void setJavaLibraryPath(const std::string& bundlePath);
void setClassPath(const std::string& directory, const std::string& jarName);
void setJavaVMOptions();
void setJavaVMArguments();
std::vector<std::string> getJavaArgs(const std::string& bundlePath, const std::string& mainClass);
// The child's exit status as `main` returns it; throws LaunchException when
// `program` cannot be started.
int runCommand(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& environment);
// The whole start of the host: the child's exit status as runCommand gives it.
int startOrrin(const std::string& program, const std::string& bundlePath);

}  // namespace morvb

#endif  // PEMB_LAUNCHER_LAUNCHER_H_

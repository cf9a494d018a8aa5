/*
 * Builds the command line, environment and working directory for the bundle's Java runtime and
 * runs it through a LaunchPlatform. main resets the namespace-level state, loads the settings
 * dictionary, fixes the working directory and modes, and gathers argv plus the JVMArguments
 * setting into cmdLineParams. startOrrin then builds the class path, library path and environment
 * and waits for the child. The setters must run in main's order, because later ones read the modes
 * and dictionary that earlier ones fill. A wrongly typed setting, a missing main class or a
 * runtime that cannot start becomes an exception whose text main shows in an alert before
 * returning 1.
 */
#include "launcher/Launcher.h"

#include <cstring>

namespace morvb {

// Keys of the bundle's information dictionary; each is read with TextSetting or ListSetting, which
// refuse a value of the wrong kind.
const char workingDirectoryKey[] = "WorkingDirectory";
const char jvmMainClassName[] = "JVMMainClassName";
const char jvmArguments[] = "JVMArguments";
const char jvmOptions[] = "JVMOptions";
const char jvmMainJarName[] = "JVMMainJarName";
const char jvmLibraryPath[] = "JVMLibraryPath";
const char jvmClassPath[] = "JVMClassPath";
// Replaced by the bundle path in the working directory, JVM options, JVM arguments and both path
// settings, so that settings need not hold absolute paths.
const char appDirPrefix[] = "$APPDIR";
const char kBatchMainClass[] = "orrin.batch.OrrinBatchMain";
const char OrrinLaunchError[] = "OrrinLaunchError";

// Shared launch state, cleared by resetLauncher and filled in main's order; javaClassPath only
// grows through setClassPath, so a launch relies on the reset to start it empty.
bool Batch_Mode = false;
bool Subscp_Mode = false;
bool Batch_Subscp_Mode = false;
std::optional<InfoDictionary> infoDictionary;
std::string workingDirectory;
std::vector<std::string> cmdLineParams;
std::vector<std::string> javaVMOptions;
std::vector<std::string> javaVMArguments;
std::string javaClassPath;
std::string javaLibraryPath;
// Counts calls of main since the last reset; argv is copied into cmdLineParams only while it is 0.
int passNumber = 0;

namespace {

// Set only by resetLauncher; platform() refuses to run without it.
LaunchPlatform* thePlatform = nullptr;

// The name the launcher gives a runtime that does not start.
const char kChildLaunchError[] = "ChildLaunchError";
const char kClassPathOption[] = "-Djava.class.path=";
const char kLibraryPathOption[] = "-Djava.library.path=";
// Used twice: once as an entry of DYLD_LIBRARY_PATH and once as a directory whose entries are each
// appended to it.
const char kKqLibraryDirectory[] = "/ext/bin/vorn.kq/kqexe/common/ext/lib";

LaunchPlatform& platform() {
  if (thePlatform == nullptr) throw std::logic_error("the launcher has no platform");
  return *thePlatform;
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again; for example, ReplaceAll("$APPDIR/lib:$APPDIR", "$APPDIR", "/B") gives "/B/lib:/B".
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Removes leading and trailing whitespace, including the "\r" of a CRLF line; an all-blank text
// gives "".
std::string Trim(const std::string& text) {
  static const char kSpace[] = " \t\r\n\v\f";
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// Starts at 1 to skip the program name, skips null entries and matches whole arguments only, so
// "-subscp=1" does not count as "-subscp".
bool HasArgument(int argc, const char* const argv[], const char* wanted) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && std::strcmp(argv[i], wanted) == 0) return true;
  }
  return false;
}

// Loads the dictionary on first use, so a setting read before setAppInfoDictionary still sees the
// platform's values.
const InfoDictionary& dictionary() {
  if (!infoDictionary) setAppInfoDictionary();
  return *infoDictionary;
}

// What a setting holds, as the refusal names it.
std::string KindName(const InfoValue& value) {
  switch (value.kind) {
    case InfoValue::Kind::kText:
      return "a text";
    case InfoValue::Kind::kList:
      return "a list of texts";
    case InfoValue::Kind::kOther:
      break;
  }
  // For kOther, the platform's own type name, such as "integer", goes into the message.
  return value.typeName;
}

// A setting read with the wrong type stops the launch with an alert that
// names the key.
[[noreturn]] void RefuseSetting(const char* key, const char* wanted, const InfoValue& value) {
  // For example, a JVMOptions entry holding a text gives: The setting "JVMOptions" must be a list
  // of texts, not a text.
  throw LaunchException(OrrinLaunchError, std::string("The setting \"") + key + "\" must be " +
                                              wanted + ", not " + KindName(value) + ".");
}

std::optional<std::string> TextSetting(const char* key) {
  const auto found = dictionary().find(key);
  // An absent key is no value, which callers treat as unset; only a present key of the wrong kind
  // stops the launch.
  if (found == dictionary().end()) return std::nullopt;
  if (found->second.kind != InfoValue::Kind::kText) RefuseSetting(key, "a text", found->second);
  return found->second.text;
}

std::vector<std::string> ListSetting(const char* key) {
  const auto found = dictionary().find(key);
  // An absent list is empty, so a bundle without JVMOptions or JVMArguments adds nothing.
  if (found == dictionary().end()) return {};
  if (found->second.kind != InfoValue::Kind::kList) {
    RefuseSetting(key, "a list of texts", found->second);
  }
  return found->second.list;
}

// A path setting with `option` taken out (it is added by the launcher) and
// "$APPDIR" put in; the option goes first so that a bundle path holding its
// text stays whole.
std::string CleanPathSetting(const char* key, const char* option, const std::string& bundlePath) {
  const std::string value = TextSetting(key).value_or(std::string());
  return ReplaceAll(ReplaceAll(value, option, ""), appDirPrefix, bundlePath);
}

}  // namespace

InfoValue InfoValue::Text(std::string value) {
  InfoValue v;
  v.kind = Kind::kText;
  v.text = std::move(value);
  return v;
}

InfoValue InfoValue::List(std::vector<std::string> values) {
  InfoValue v;
  v.kind = Kind::kList;
  v.list = std::move(values);
  return v;
}

InfoValue InfoValue::Other(std::string type) {
  InfoValue v;
  v.kind = Kind::kOther;
  v.typeName = std::move(type);
  return v;
}

// Clears every piece of shared state so that repeated calls of main, as with a fake platform, do
// not carry paths or arguments over.
void resetLauncher(LaunchPlatform* platform) {
  thePlatform = platform;
  Batch_Mode = false;
  Subscp_Mode = false;
  Batch_Subscp_Mode = false;
  infoDictionary.reset();
  workingDirectory.clear();
  cmdLineParams.clear();
  javaVMOptions.clear();
  javaVMArguments.clear();
  javaClassPath.clear();
  javaLibraryPath.clear();
  passNumber = 0;
}

int main(int argc, const char* const argv[], LaunchPlatform& launchPlatform) {
  resetLauncher(&launchPlatform);
  try {
    setAppInfoDictionary();
    setWorkingDirectory();
    setBatchMode(argc, argv);
    setSubscpMode(argc, argv);
    setBatchSubscpMode(argc, argv);
    const std::string bundlePath = launchPlatform.bundlePath();
    // The post-increment makes only the first call after a reset copy argv.
    if (passNumber++ == 0) {
      // Bytes that are not UTF-8 go on as they are: the host decides.
      for (int i = 1; i < argc; ++i) {
        if (argv[i] != nullptr) cmdLineParams.emplace_back(argv[i]);
      }
    }
    setJavaVMArguments();
    for (const std::string& argument : javaVMArguments) {
      // The JVMArguments entries go after the user's arguments, each with "$APPDIR" made the
      // bundle path.
      cmdLineParams.push_back(ReplaceAll(argument, appDirPrefix, bundlePath));
    }
    // The runtime is looked for below the working directory, not the bundle, so the
    // WorkingDirectory setting also decides which java starts.
    const std::string program = workingDirectory + "/JRE/bin/java";
    return startOrrin(program, bundlePath);
  } catch (const std::exception& e) {
    // Both LaunchException and the platform's logic_error end here, so each failure reaches the
    // user as an alert and exit status 1.
    launchPlatform.alert(e.what());
    return 1;
  }
}

void setAppInfoDictionary() { infoDictionary = platform().infoDictionary(); }

void setWorkingDirectory() {
  const std::optional<std::string> setting = TextSetting(workingDirectoryKey);
  // Without the setting, the home directory is used.
  workingDirectory = setting ? ReplaceAll(*setting, appDirPrefix, platform().bundlePath())
                             : platform().homeDirectory();
}

void setBatchMode(int, const char* const[]) { Batch_Mode = true; }

bool setSubscpMode(int argc, const char* const argv[]) {
  // "-help" anywhere among the arguments overrides "-subscp", so help never starts in that mode.
  Subscp_Mode = HasArgument(argc, argv, "-subscp") && !HasArgument(argc, argv, "-help");
  return Subscp_Mode;
}

bool setBatchSubscpMode(int argc, const char* const argv[]) {
  Batch_Subscp_Mode = HasArgument(argc, argv, "-batchsubscp") && !HasArgument(argc, argv, "-help");
  return Batch_Subscp_Mode;
}

std::optional<std::string> getTabulorHome(const std::string& bundlePath) {
  const std::optional<std::string> text =
      platform().readUtf8File(bundlePath + "/Contents/bin/Tabulor.ini");
  if (!text) return std::nullopt;
  size_t start = 0;
  // Using <= also reads a last line without a newline; a text ending in "\n" adds one empty line,
  // which fails the prefix test.
  while (start <= text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    const std::string line = text->substr(start, end - start);
    start = end + 1;
    // The prefix is tested before trimming, so a line indented by spaces is skipped.
    if (!StartsWith(line, "TABULOR_PATH")) continue;
    const std::string trimmed = Trim(line);
    const size_t equals = trimmed.find('=');
    if (equals == std::string::npos) continue;
    const size_t next = trimmed.find('=', equals + 1);
    // Only the text between the first and second "=" counts; for example, "TABULOR_PATH =
    // /opt/t/bin" gives "/opt/t/bin", and the home returned is "/opt/t".
    const std::string value = Trim(trimmed.substr(
        equals + 1, next == std::string::npos ? std::string::npos : next - equals - 1));
    // A value not ending in "/bin" is skipped and the search goes on with the next line.
    if (EndsWith(value, "/bin")) return value.substr(0, value.size() - 4);
  }
  return std::nullopt;
}

Environment getEnvironmentVariables(const std::string& bundlePath) {
  const std::string contents = bundlePath + "/Contents";
  Environment environment = platform().environment();

  std::string path = contents + "/bin";
  // The bundle's bin directory is placed ahead of the inherited PATH, so its programs win over
  // those of the same name.
  if (const auto own = environment.find("PATH"); own != environment.end()) {
    path += ":" + own->second;
  }

  std::string temporary;
  // VORNTMPDIR keeps the caller's value, else takes VORNTMPDIR_DEFAULT, else becomes empty.
  if (const auto own = environment.find("VORNTMPDIR"); own != environment.end()) {
    temporary = own->second;
  } else if (const auto fallback = environment.find("VORNTMPDIR_DEFAULT");
             fallback != environment.end()) {
    temporary = fallback->second;
  }

  std::string libraries;
  for (const char* directory :
       {"/bin", "/lib", "/jre/Contents/Home/lib/jli", "/jre/lib", "/jre/lib/jli",
        "/ext/bin/vorn.kq/kqexe/lib", kKqLibraryDirectory, "/ext/bin/vorn.PEMBServer/bin"}) {
    if (!libraries.empty()) libraries += ":";
    libraries += contents + directory;
  }
  // Listed below the bundle, where the entries added are rooted, whatever the
  // working directory.
  for (const std::string& listed : {contents + "/ext/bin", contents + kKqLibraryDirectory}) {
    const auto names = platform().directoryContents(listed);
    if (!names) continue;
    // Entries come in the platform's listing order; an unreadable directory adds nothing.
    for (const std::string& name : *names) libraries += ":" + listed + "/" + name;
  }

  // These assignments replace any inherited values of the same names; the rest of the launcher's
  // environment passes through unchanged.
  environment["VORN_HOME"] = contents;
  environment["TERM"] = "";
  environment["PATH"] = path;
  environment["DYLD_LIBRARY_PATH"] = libraries;
  environment["VORNTMPDIR"] = temporary;
  environment["ZEFO_DEMOS"] = contents + "/demos";
  environment["ORRINSERVER"] = contents;
  environment["ALLUSERSPROFILE"] = contents + "/../../.userdata";
  environment["APPDATA"] = contents + "/../../.data";
  environment["LANG"] = platform().localeIdentifier();
  return environment;
}

void setJavaLibraryPath(const std::string& bundlePath) {
  // The bundle's lib and bin directories come first; the setting and the Tabulor home are appended
  // after them.
  javaLibraryPath = std::string(kLibraryPathOption) + bundlePath + "/Contents/lib:" + bundlePath +
                    "/Contents/bin";
  const std::string extra = CleanPathSetting(jvmLibraryPath, kLibraryPathOption, bundlePath);
  if (!extra.empty()) javaLibraryPath += ":" + extra;
  if (const std::optional<std::string> home = getTabulorHome(bundlePath)) {
    javaLibraryPath += ":" + *home + "/lib:";
  }
}

// The first call starts with "-Djava.class.path=" and later ones append ":"; for example,
// ("/B/Contents/lib", "startup.jar") then ("/B/Contents/hv/lib", "") gives
// "-Djava.class.path=/B/Contents/lib/startup.jar:/B/Contents/hv/lib".
void setClassPath(const std::string& directory, const std::string& jarName) {
  if (javaClassPath.empty()) {
    javaClassPath = kClassPathOption;
  } else {
    javaClassPath += ":";
  }
  javaClassPath += jarName.empty() ? directory : directory + "/" + jarName;
}

void setJavaVMOptions() {
  javaVMOptions = ListSetting(jvmOptions);
  // In batch modes, the runtime is told to run without a display.
  if (Batch_Mode || Batch_Subscp_Mode) javaVMOptions.emplace_back("-Djava.awt.headless=true");
}

void setJavaVMArguments() {
  javaVMArguments = ListSetting(jvmArguments);
  if (Batch_Mode || Batch_Subscp_Mode) {
    for (std::string& argument : javaVMArguments) {
      // Any argument containing "-main_class=" or "-client_jar=" is replaced whole with the batch
      // values, whatever else it held.
      if (argument.find("-main_class=") != std::string::npos) {
        argument = std::string("-main_class=") + kBatchMainClass;
      } else if (argument.find("-client_jar=") != std::string::npos) {
        argument = "-client_jar=batch.jar";
      }
    }
  }
  if (Subscp_Mode || Batch_Subscp_Mode) javaVMArguments.emplace_back("-opt:pzcmode");
}

// The order is JVM options, class path, library path, main class, then program arguments, because
// java takes everything after the class name as the program's own arguments.
std::vector<std::string> getJavaArgs(const std::string& bundlePath, const std::string& mainClass) {
  std::vector<std::string> arguments;
  for (const std::string& option : javaVMOptions) {
    arguments.push_back(ReplaceAll(option, appDirPrefix, bundlePath));
  }
  arguments.push_back(javaClassPath);
  arguments.push_back(javaLibraryPath);
  arguments.push_back(mainClass);
  arguments.insert(arguments.end(), cmdLineParams.begin(), cmdLineParams.end());
  return arguments;
}

int runCommand(const std::string& program, const std::vector<std::string>& arguments,
               const Environment& environment) {
  const ChildEnd end = platform().runAndWait(program, arguments, environment);
  if (!end.started) {
    throw LaunchException(kChildLaunchError,
                          "The Java runtime \"" + program + "\" cannot be started: " + end.failure);
  }
  // A shell's convention, so that a host killed by a signal is no success.
  return end.signalled ? 128 + end.code : end.code;
}

int startOrrin(const std::string& program, const std::string& bundlePath) {
  // Where the host runs is its business: a directory that is not there
  // leaves the launcher where it is.
  platform().changeDirectory(workingDirectory);
  const std::optional<std::string> mainClass = TextSetting(jvmMainClassName);
  // The main class is checked before any path is built, so a bundle without it fails with the
  // bundle's localized text rather than a key name.
  if (!mainClass) {
    throw LaunchException(OrrinLaunchError, platform().localizedString("MainClassNameRequired"));
  }
  setJavaVMOptions();

  const std::string lib = bundlePath + "/Contents/lib";
  const std::string jar = TextSetting(jvmMainJarName).value_or(std::string());
  // The main jar goes first on the class path and defaults to "startup.jar" when the setting is
  // absent or empty.
  setClassPath(lib, jar.empty() ? "startup.jar" : jar);
  if (const auto names = platform().directoryContents(lib)) {
    for (const std::string& name : *names) {
      // Only log4j-api and log4j-core jars of the lib directory are added, in listing order; other
      // jars there are not on the class path.
      if (EndsWith(name, ".jar") &&
          (StartsWith(name, "log4j-api") || StartsWith(name, "log4j-core"))) {
        setClassPath(lib, name);
      }
    }
  }
  for (const char* directory : {"/Contents/hv/lib", "/Contents/hv/3rdparty",
                                "/Contents/hv/hf/components/OutputComponent"}) {
    // The empty jar name adds each directory itself as a class-path entry.
    setClassPath(bundlePath + directory, "");
  }
  const std::string extra = CleanPathSetting(jvmClassPath, kClassPathOption, bundlePath);
  // The JVMClassPath setting is appended last, after every path the launcher adds.
  if (!extra.empty()) javaClassPath += ":" + extra;

  setJavaLibraryPath(bundlePath);
  const Environment environment = getEnvironmentVariables(bundlePath);
  const std::vector<std::string> arguments = getJavaArgs(bundlePath, *mainClass);
  return runCommand(program, arguments, environment);
}

}  // namespace morvb

// The launch logic against a platform in memory: the Java runtime's argument
// list, environment and working directory for given settings, files,
// directories and command lines, and what a failure shows.
#include "launcher/Launcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "launcher/tests/FakePlatform.h"

namespace {

using morvb::InfoValue;
using morvb_test::FakePlatform;
using Strings = std::vector<std::string>;

// Must equal FakePlatform's default bundle, since every expected path below is built from B, and
// "$APPDIR" in settings turns into exactly this text.
const std::string B = "/Apps/Orrin.app";
const std::string K = B + "/Contents";
const std::string kLauncher = K + "/MacOS/morvbLauncher";
// The fixed start of DYLD_LIBRARY_PATH: eight folders under K, present even when no folder listing
// is readable; entries taken from listings are appended after them with ":".
const std::string kEightLibraries =
    K + "/bin:" + K + "/lib:" + K + "/jre/Contents/Home/lib/jli:" + K + "/jre/lib:" + K +
    "/jre/lib/jli:" + K + "/ext/bin/vorn.kq/kqexe/lib:" + K +
    "/ext/bin/vorn.kq/kqexe/common/ext/lib:" + K + "/ext/bin/vorn.PEMBServer/bin";
// Begins with ":" so it can follow the startup jar and any log4j jars directly; the JVMClassPath
// setting, when present, comes after it.
const std::string kFixedClassPath = ":" + B + "/Contents/hv/lib:" + B +
                                    "/Contents/hv/3rdparty:" + B +
                                    "/Contents/hv/hf/components/OutputComponent";

// A bundle with every setting, files and listings.
void FullBundle(FakePlatform& p) {
  // JVMClassPath and JVMLibraryPath carry their own "-D...=" prefix, which the golden options
  // expect removed; CFBundleVersion has a type no setting accepts, so a type error would show if
  // it were read.
  p.dictionary = {
      {"WorkingDirectory", InfoValue::Text("$APPDIR/Contents")},
      {"JVMMainClassName", InfoValue::Text("orrin.Main")},
      {"JVMOptions", InfoValue::List({"-Xmx512m", "-Dorrin.home=$APPDIR"})},
      {"JVMArguments",
       InfoValue::List({"-main_class=x.Y", "--foo -client_jar=a.jar", "-keep=$APPDIR/k"})},
      {"JVMClassPath", InfoValue::Text("-Djava.class.path=$APPDIR/extra.jar")},
      {"JVMLibraryPath", InfoValue::Text("-Djava.library.path=$APPDIR/native")},
      {"CFBundleVersion", InfoValue::Other("integer")},  // never read
  };
  // TERM comes out empty, LANG is replaced by the platform's locale, and with VORNTMPDIR unset,
  // VORNTMPDIR takes the value of VORNTMPDIR_DEFAULT.
  p.environmentVariables = {{"PATH", "/usr/bin"},
                            {"HOME", "/home/ann"},
                            {"TERM", "xterm"},
                            {"LANG", "fr_FR"},
                            {"VORNTMPDIR_DEFAULT", "/tmp/v"}};
  // Only the two names that start with "log4j-api" or "log4j-core" and end with ".jar" reach the
  // class path, in listing order; the other four miss the prefix or the suffix.
  p.listings[K + "/lib"] = {"log4j-api-2.17.jar", "zlib.jar",         "log4j-core-2.17.jar",
                            "log4j-api.txt",      "mylog4j-core.jar", "log4j-core-x.jar.bak"};
  // Every entry is appended to DYLD_LIBRARY_PATH, hidden names and files included, in listing
  // order.
  p.listings[K + "/ext/bin"] = {"vorn.kq", ".hidden", "a.dylib"};
  p.listings[K + "/ext/bin/vorn.kq/kqexe/common/ext/lib"] = {"libx.dylib"};
  // The first line lacks the final "/bin" and is passed over; the second, after trimming spaces
  // and CR, gives "/opt/tabulor"; the third is never used because the first match wins.
  p.files[K + "/bin/Tabulor.ini"] =
      "# Tabulor\nTABULOR_PATH=/opt/tab\nTABULOR_PATH = /opt/tabulor/bin "
      "\r\nTABULOR_PATH=/later/bin\n";
}

// Runs the launcher over `p` with the arguments after the program name.
int Launch(FakePlatform& p, const Strings& arguments) {
  // argv[0] is the launcher's own path, as in a real process, and the array ends with a null
  // entry.
  std::vector<const char*> argv{kLauncher.c_str()};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return morvb::main(static_cast<int>(arguments.size()) + 1, argv.data(), p);
}

// The arguments after the main class of the one run.
Strings Tail(const FakePlatform& p, const std::string& mainClass) {
  // Returns a marker instead of failing, so that the EXPECT_EQ message shows how many runs there
  // were.
  if (p.runs.size() != 1) return {"<" + std::to_string(p.runs.size()) + " runs>"};
  const Strings& all = p.runs[0].arguments;
  for (size_t i = 0; i < all.size(); ++i) {
    // Cuts at the first argument equal to mainClass; for {"-Xmx1g", "M", "a"} and "M" it gives
    // {"a"}.
    if (all[i] == mainClass) return Strings(all.begin() + static_cast<long>(i) + 1, all.end());
  }
  return {"<no main class>"};
}

// rfind(prefix, 0) == 0 is a starts-with test; the first matching argument of the single run is
// returned.
std::string Option(const FakePlatform& p, const std::string& prefix) {
  if (p.runs.size() != 1) return "<" + std::to_string(p.runs.size()) + " runs>";
  for (const std::string& a : p.runs[0].arguments) {
    if (a.rfind(prefix, 0) == 0) return a;
  }
  return "<none>";
}

TEST(Launcher, FullBundleGivesTheGoldenCommandAndEnvironment) {
  FakePlatform p;
  FullBundle(p);
  // "-subscp" is why "-opt:pzcmode" ends the argument list.
  ASSERT_EQ(Launch(p, {"-subscp", "file.str"}), 0);
  ASSERT_EQ(p.runs.size(), 1u);
  EXPECT_TRUE(p.alerts.empty());
  const FakePlatform::Run& run = p.runs[0];
  EXPECT_EQ(run.program, K + "/JRE/bin/java");
  // WorkingDirectory "$APPDIR/Contents" gives K; the program is that directory plus
  // "/JRE/bin/java".
  EXPECT_EQ(run.directory, K);
  // JVMOptions with $APPDIR replaced, then the fixed options, the main class and the command line
  // as given, then JVMArguments rewritten: any entry holding "-main_class=" or "-client_jar="
  // becomes the batch value, the rest only get $APPDIR replaced.
  const Strings arguments = {
      "-Xmx512m",
      "-Dorrin.home=" + B,
      "-Djava.awt.headless=true",
      "-Djava.class.path=" + K + "/lib/startup.jar:" + K + "/lib/log4j-api-2.17.jar:" + K +
          "/lib/log4j-core-2.17.jar" + kFixedClassPath + ":" + B + "/extra.jar",
      "-Djava.library.path=" + K + "/lib:" + K + "/bin:" + B + "/native:/opt/tabulor/lib:",
      "orrin.Main",
      "-subscp",
      "file.str",
      "-main_class=orrin.batch.OrrinBatchMain",
      "-client_jar=batch.jar",
      "-keep=" + B + "/k",
      "-opt:pzcmode",
  };
  EXPECT_EQ(run.arguments, arguments);
  // HOME and VORNTMPDIR_DEFAULT pass through unchanged; PATH gets K/bin in front.
  const morvb::Environment environment = {
      {"HOME", "/home/ann"},
      {"VORNTMPDIR_DEFAULT", "/tmp/v"},
      {"VORN_HOME", K},
      {"TERM", ""},
      {"PATH", K + "/bin:/usr/bin"},
      {"DYLD_LIBRARY_PATH", kEightLibraries + ":" + K + "/ext/bin/vorn.kq:" + K +
                                "/ext/bin/.hidden:" + K + "/ext/bin/a.dylib:" + K +
                                "/ext/bin/vorn.kq/kqexe/common/ext/lib/libx.dylib"},
      {"VORNTMPDIR", "/tmp/v"},
      {"ZEFO_DEMOS", K + "/demos"},
      {"ORRINSERVER", K},
      {"ALLUSERSPROFILE", K + "/../../.userdata"},
      {"APPDATA", K + "/../../.data"},
      {"LANG", "en_US.UTF-8"},
  };
  EXPECT_EQ(run.environment, environment);
}

// The host's arguments: the launcher's own, untouched, then the settings'
// rewritten for batch runs, then the sub-process mark.
TEST(Launcher, ArgumentsAfterTheMainClass) {
  struct Case {
    const char* name;
    // The marker {"<absent>"} leaves JVMArguments unset, which differs from an empty list.
    Strings settings;  // JVMArguments; {"<absent>"}: no setting
    Strings commandLine;
    Strings expected;
  };
  const std::string batch = "-main_class=orrin.batch.OrrinBatchMain";
  // An entry holding both "-client_jar=" and "-main_class=" becomes the main-class value; "-help"
  // next to either switch drops "-opt:pzcmode"; switches match only exactly; $APPDIR and raw bytes
  // in the command line pass untouched.
  const Case cases[] = {
      {"rewrites",
       {"-main_class=x.Y", "--foo -client_jar=a.jar", "-client_jar=b -main_class=c", "plain"},
       {},
       {batch, "-client_jar=batch.jar", batch, "plain"}},
      {"no setting", {"<absent>"}, {"a"}, {"a"}},
      {"subscp with help", {}, {"-subscp", "-help"}, {"-subscp", "-help"}},
      {"batchsubscp with help", {}, {"-help", "-batchsubscp"}, {"-help", "-batchsubscp"}},
      {"batchsubscp alone", {"s"}, {"-batchsubscp"}, {"-batchsubscp", "s", "-opt:pzcmode"}},
      {"subscp and batchsubscp",
       {},
       {"-subscp", "-batchsubscp"},
       {"-subscp", "-batchsubscp", "-opt:pzcmode"}},
      {"near misses",
       {},
       {"--subscp", "-subscp=1", "-HELP", "-batchsubscp "},
       {"--subscp", "-subscp=1", "-HELP", "-batchsubscp "}},
      {"APPDIR in settings only", {"$APPDIR/y$APPDIR"}, {"$APPDIR/x"}, {"$APPDIR/x", B + "/y" + B}},
      {"not UTF-8", {}, {"caf\xE9", "\xFF"}, {"caf\xE9", "\xFF"}},
      {"empty argument", {}, {""}, {""}},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    // Without a main class the launch fails with an alert and no run, so every case sets one.
    p.dictionary["JVMMainClassName"] = InfoValue::Text("M");
    if (c.settings != Strings{"<absent>"})
      p.dictionary["JVMArguments"] = InfoValue::List(c.settings);
    EXPECT_EQ(Launch(p, c.commandLine), 0) << c.name;
    EXPECT_EQ(Tail(p, "M"), c.expected) << c.name;
  }
}

// Class path and library path options from settings, the lib listing and
// "Tabulor.ini".
TEST(Launcher, ClassPathAndLibraryPath) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> change;
    std::string classPath;    // after "-Djava.class.path="
    std::string libraryPath;  // after "-Djava.library.path="
  };
  const std::string lib = K + "/lib";
  // With neither a library path setting nor Tabulor.ini the option has no trailing colon.
  const std::string bare = lib + ":" + K + "/bin";
  // An empty JVMMainJarName falls back to startup.jar; the log4j match is case-sensitive,
  // "log4j-apix.jar" passes because only the prefix is checked, and "log4j-core" lacks ".jar".
  const Case cases[] = {
      {"nothing", [](FakePlatform&) {}, lib + "/startup.jar" + kFixedClassPath, bare},
      {"empty jar name",
       [](FakePlatform& p) { p.dictionary["JVMMainJarName"] = InfoValue::Text(""); },
       lib + "/startup.jar" + kFixedClassPath, bare},
      {"jar name",
       [](FakePlatform& p) { p.dictionary["JVMMainJarName"] = InfoValue::Text("H.jar"); },
       lib + "/H.jar" + kFixedClassPath, bare},
      {"log4j jars in listing order",
       [&](FakePlatform& p) {
         p.listings[lib] = {"log4j-core.jar", "log4j-api.jar", "log4j-apix.jar", "log4j.jar",
                            "Log4j-api.jar",  "log4j-api.JAR", "log4j-core"};
       },
       lib + "/startup.jar:" + lib + "/log4j-core.jar:" + lib + "/log4j-api.jar:" + lib +
           "/log4j-apix.jar" + kFixedClassPath,
       bare},
      {"class path setting cleaned",
       [](FakePlatform& p) {
         // Only the "-Djava.class.path=" text is taken out; a "-Djava.library.path=" inside stays.
         p.dictionary["JVMClassPath"] =
             InfoValue::Text("a.jar:-Djava.class.path=$APPDIR/b:-Djava.library.path=c");
       },
       lib + "/startup.jar" + kFixedClassPath + ":a.jar:" + B + "/b:-Djava.library.path=c", bare},
      {"class path setting only the option",
       [](FakePlatform& p) {
         // A setting left empty after cleaning adds nothing, not even a ":".
         p.dictionary["JVMClassPath"] = InfoValue::Text("-Djava.class.path=");
       },
       lib + "/startup.jar" + kFixedClassPath, bare},
      {"library path setting cleaned",
       [](FakePlatform& p) {
         // Every "-Djava.library.path=" is removed, even one glued to the end of a path, and each
         // $APPDIR replaced.
         p.dictionary["JVMLibraryPath"] =
             InfoValue::Text("-Djava.library.path=$APPDIR/n:$APPDIR/m-Djava.library.path=");
       },
       lib + "/startup.jar" + kFixedClassPath, bare + ":" + B + "/n:" + B + "/m"},
      {"tabulor home",
       [](FakePlatform& p) { p.files[K + "/bin/Tabulor.ini"] = "TABULOR_PATH=/opt/tab/bin"; },
       lib + "/startup.jar" + kFixedClassPath, bare + ":/opt/tab/lib:"},
      {"tabulor home after the setting",
       [](FakePlatform& p) {
         // The Tabulor lib folder comes after the setting and is followed by ":".
         p.dictionary["JVMLibraryPath"] = InfoValue::Text("/x");
         p.files[K + "/bin/Tabulor.ini"] = "TABULOR_PATH=/opt/tab/bin";
       },
       lib + "/startup.jar" + kFixedClassPath, bare + ":/x:/opt/tab/lib:"},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.dictionary["JVMMainClassName"] = InfoValue::Text("M");
    c.change(p);
    EXPECT_EQ(Launch(p, {}), 0) << c.name;
    EXPECT_EQ(Option(p, "-Djava.class.path="), "-Djava.class.path=" + c.classPath) << c.name;
    EXPECT_EQ(Option(p, "-Djava.library.path="), "-Djava.library.path=" + c.libraryPath) << c.name;
  }
}

// getTabulorHome is called alone, so resetLauncher must first make p the platform it reads the
// file through.
TEST(Launcher, TabulorHome) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::optional<std::string> home;
  };
  // A line must start with "TABULOR_PATH", case-sensitive; the value runs to the next "=", is
  // trimmed and must end in "/bin", which is cut: "TABULOR_PATH=/bin" gives "", and lines without
  // a match do not stop the search.
  const Case cases[] = {
      {"no file", std::nullopt, std::nullopt},
      {"empty", "", std::nullopt},
      {"bin", "TABULOR_PATH=/opt/tab/bin", "/opt/tab"},
      {"no bin, then bin", "TABULOR_PATH=/opt/tab\nTABULOR_PATH=/opt/t2/bin\n", "/opt/t2"},
      {"first of two", "TABULOR_PATH=/a/bin\nTABULOR_PATH=/b/bin\n", "/a"},
      {"spaces and CRLF", "TABULOR_PATH =  /a b/bin \r\n", "/a b"},
      {"between two equals", "TABULOR_PATH_OLD=/a/bin=/b/bin", "/a"},
      {"no equals passed over", "TABULOR_PATH /x/bin\nTABULOR_PATH=/y/bin", "/y"},
      {"must begin the line", " TABULOR_PATH=/a/bin\n#TABULOR_PATH=/b/bin", std::nullopt},
      {"case-sensitive", "tabulor_path=/a/bin", std::nullopt},
      {"trailing slash", "TABULOR_PATH=/a/bin/", std::nullopt},
      {"bin alone", "TABULOR_PATH=/bin", ""},
      {"not a path end", "TABULOR_PATH=/a/xbin", std::nullopt},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    if (c.file) p.files[B + "/Contents/bin/Tabulor.ini"] = *c.file;
    morvb::resetLauncher(&p);
    EXPECT_EQ(morvb::getTabulorHome(B), c.home) << c.name;
  }
}

TEST(Launcher, EnvironmentValues) {
  struct Case {
    const char* name;
    morvb::Environment own;
    std::function<void(FakePlatform&)> change;
    std::string path, temporary, libraries;
  };
  const std::string kq = K + "/ext/bin/vorn.kq/kqexe/common/ext/lib";
  // An unset PATH gives K/bin alone, an empty one "K/bin:"; VORNTMPDIR is kept when set, even
  // empty, and otherwise copies VORNTMPDIR_DEFAULT or is "".
  const Case cases[] = {
      {"PATH unset", {}, nullptr, K + "/bin", "", kEightLibraries},
      {"PATH empty", {{"PATH", ""}}, nullptr, K + "/bin:", "", kEightLibraries},
      {"both temporary directories",
       {{"VORNTMPDIR", "/t1"}, {"VORNTMPDIR_DEFAULT", "/t2"}},
       nullptr,
       K + "/bin",
       "/t1",
       kEightLibraries},
      {"empty temporary directory wins",
       {{"VORNTMPDIR", ""}, {"VORNTMPDIR_DEFAULT", "/t2"}},
       nullptr,
       K + "/bin",
       "",
       kEightLibraries},
      {"listings",
       {},
       [&](FakePlatform& p) {
         // Listing order is kept, not sorted: "b" comes before ".a".
         p.listings[K + "/ext/bin"] = {"b", ".a"};
         p.listings[kq] = {"x.dylib", "sub"};
       },
       K + "/bin",
       "",
       kEightLibraries + ":" + K + "/ext/bin/b:" + K + "/ext/bin/.a:" + kq + "/x.dylib:" + kq +
           "/sub"},
      // The listings are taken below the bundle wherever the host runs.
      {"working directory elsewhere",
       {},
       [&](FakePlatform& p) {
         // Listings are read under the bundle path, never under the working directory or a
         // relative path, so both "wrong" entries must stay out.
         p.dictionary["WorkingDirectory"] = InfoValue::Text("/elsewhere");
         p.listings[K + "/ext/bin"] = {"e"};
         p.listings["/elsewhere/ext/bin"] = {"wrong"};
         p.listings["ext/bin"] = {"wrong"};
       },
       K + "/bin",
       "",
       kEightLibraries + ":" + K + "/ext/bin/e"},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.dictionary["JVMMainClassName"] = InfoValue::Text("M");
    p.environmentVariables = c.own;
    // A variable the launcher does not set passes through to the child.
    p.environmentVariables["KEPT"] = "k";
    if (c.change) c.change(p);
    ASSERT_EQ(Launch(p, {}), 0) << c.name;
    const morvb::Environment& e = p.runs.at(0).environment;
    EXPECT_EQ(e.at("PATH"), c.path) << c.name;
    EXPECT_EQ(e.at("VORNTMPDIR"), c.temporary) << c.name;
    EXPECT_EQ(e.at("DYLD_LIBRARY_PATH"), c.libraries) << c.name;
    EXPECT_EQ(e.at("KEPT"), "k") << c.name;
    // KEPT plus the ten variables the launcher sets make 11; a VORNTMPDIR_DEFAULT of the caller
    // adds one, while a caller's VORNTMPDIR is overwritten and adds none.
    EXPECT_EQ(e.size(), 11u + (c.own.count("VORNTMPDIR_DEFAULT") != 0 ? 1u : 0u)) << c.name;
  }
}

TEST(Launcher, WorkingDirectoryAndProgram) {
  struct Case {
    const char* name;
    std::optional<std::string> setting;
    bool reachable;
    std::string program;
    std::string directory;  // where the child started
  };
  // Without a setting the home directory is used; the program path is built from the setting even
  // when the directory change fails, and then the child starts where the launcher was, with no
  // alert.
  const Case cases[] = {
      {"home", std::nullopt, true, "/home/ann/JRE/bin/java", "/home/ann"},
      {"bundle contents", "$APPDIR/Contents", true, K + "/JRE/bin/java", K},
      {"every APPDIR", "$APPDIR/x$APPDIR", true, B + "/x" + B + "/JRE/bin/java", B + "/x" + B},
      {"empty", "", true, "/JRE/bin/java", ""},
      {"not reachable", "/gone", false, "/gone/JRE/bin/java", "/started/here"},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.dictionary["JVMMainClassName"] = InfoValue::Text("M");
    if (c.setting) p.dictionary["WorkingDirectory"] = InfoValue::Text(*c.setting);
    if (!c.reachable) p.missingDirectories.insert(*c.setting);
    EXPECT_EQ(Launch(p, {}), 0) << c.name;
    ASSERT_EQ(p.runs.size(), 1u) << c.name;
    EXPECT_EQ(p.runs[0].program, c.program) << c.name;
    EXPECT_EQ(p.runs[0].directory, c.directory) << c.name;
  }
}

// Failures are shown, never crash, and give 1; the host's own end is passed on.
TEST(Launcher, ExitStatusAndAlerts) {
  struct Case {
    const char* name;
    std::function<void(FakePlatform&)> change;
    int status;
    std::string alert;  // empty: none
    bool ran;
  };
  // Builds a change that gives one key a value of the wrong type; key and value are captured by
  // copy because the lambda is called after the helper returns.
  const auto wrong = [](const char* key, InfoValue value) {
    return [key, value](FakePlatform& p) { p.dictionary[key] = value; };
  };
  // A signal ends as 128 plus its number (9 gives 137); a runtime that does not start is still
  // recorded as a run by the fake; with no text for a key the alert shows the key itself; type
  // errors name "a text", "a list of texts" or the other type.
  const Case cases[] = {
      {"host ends with 0", nullptr, 0, "", true},
      {"host ends with 3", [](FakePlatform& p) { p.end = FakePlatform::Started(3); }, 3, "", true},
      {"host killed", [](FakePlatform& p) { p.end = FakePlatform::Started(9, true); }, 137, "",
       true},
      {"runtime does not start",
       [](FakePlatform& p) {
         p.end = morvb::ChildEnd{};
         p.end.failure = "No such file or directory";
       },
       1,
       "The Java runtime \"/home/ann/JRE/bin/java\" cannot be started: No such file or directory",
       true},
      {"no main class, localised",
       [](FakePlatform& p) {
         p.dictionary.erase("JVMMainClassName");
         p.strings["MainClassNameRequired"] = "Il manque la classe.";
       },
       1, "Il manque la classe.", false},
      {"no settings at all", [](FakePlatform& p) { p.dictionary.clear(); }, 1,
       "MainClassNameRequired", false},
      {"main class a list", wrong("JVMMainClassName", InfoValue::List({"M"})), 1,
       "The setting \"JVMMainClassName\" must be a text, not a list of texts.", false},
      {"working directory a number", wrong("WorkingDirectory", InfoValue::Other("integer")), 1,
       "The setting \"WorkingDirectory\" must be a text, not integer.", false},
      {"options a text", wrong("JVMOptions", InfoValue::Text("-Xmx1g")), 1,
       "The setting \"JVMOptions\" must be a list of texts, not a text.", false},
      {"arguments of numbers", wrong("JVMArguments", InfoValue::Other("array of integer")), 1,
       "The setting \"JVMArguments\" must be a list of texts, not array of integer.", false},
      {"jar name a switch", wrong("JVMMainJarName", InfoValue::Other("true")), 1,
       "The setting \"JVMMainJarName\" must be a text, not true.", false},
      {"class path a list", wrong("JVMClassPath", InfoValue::List({})), 1,
       "The setting \"JVMClassPath\" must be a text, not a list of texts.", false},
      {"library path a dictionary", wrong("JVMLibraryPath", InfoValue::Other("dict")), 1,
       "The setting \"JVMLibraryPath\" must be a text, not dict.", false},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.dictionary["JVMMainClassName"] = InfoValue::Text("M");
    if (c.change) c.change(p);
    // One argument is passed, so failures come before or at the run, never from an empty command
    // line.
    EXPECT_EQ(Launch(p, {"-x"}), c.status) << c.name;
    EXPECT_EQ(p.alerts, c.alert.empty() ? Strings{} : Strings{c.alert}) << c.name;
    EXPECT_EQ(p.runs.size(), c.ran ? 1u : 0u) << c.name;
  }
}

// A second launch in the same process starts from nothing: the state of the
// first is not carried over.
TEST(Launcher, SecondLaunchStartsAfresh) {
  // The first launch fills options, class path, arguments and subscp mode; the second must show
  // none of them, so main resets all module-level state before it starts.
  FakePlatform first;
  FullBundle(first);
  ASSERT_EQ(Launch(first, {"-subscp"}), 0);
  FakePlatform second;
  second.dictionary["JVMMainClassName"] = InfoValue::Text("M");
  ASSERT_EQ(Launch(second, {}), 0);
  EXPECT_EQ(second.runs.at(0).arguments,
            (Strings{"-Djava.awt.headless=true",
                     "-Djava.class.path=" + K + "/lib/startup.jar" + kFixedClassPath,
                     "-Djava.library.path=" + K + "/lib:" + K + "/bin", "M"}));
}

}  // namespace

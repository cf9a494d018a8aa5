// morvbLauncher run from a bundle in a scratch folder, with a fake Java
// runtime that records its argument vector, environment and working
// directory: the recorded bytes against golden values, the host's end passed
// on, requests to stop the launcher passed on to the host, and what a broken
// bundle shows on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/launcher/LinuxLaunchPlatform.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

const char kInfoPlist[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
  <key>WorkingDirectory</key><string>$APPDIR/Contents</string>
  <key>JVMMainClassName</key><string>orrin.Main</string>
  <key>JVMOptions</key><array><string>-Xmx64m</string><string>-Dhome=$APPDIR</string></array>
  <key>JVMArguments</key>
  <array><string>-main_class=orrin.Gui</string><string>-client_jar=gui.jar</string></array>
  <key>JVMClassPath</key><string>$APPDIR/more.jar</string>
  <key>CFBundleVersion</key><integer>3</integer>
</dict>
</plist>
)";

Strings SplitAtZero(const std::string& bytes) {
  Strings parts;
  size_t start = 0;
  for (size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1) {
    parts.push_back(bytes.substr(start, end - start));
  }
  return parts;
}

// Standard error of this process goes to a file while it lives, so that a
// child started meanwhile writes there.
class StderrToFile {
 public:
  explicit StderrToFile(const std::string& path) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    saved_ = dup(2);
    dup2(file, 2);
    close(file);
  }
  ~StderrToFile() {
    dup2(saved_, 2);
    close(saved_);
  }
  StderrToFile(const StderrToFile&) = delete;
  StderrToFile& operator=(const StderrToFile&) = delete;

 private:
  int saved_;
};

// A bundle B = <scratch>/Orrin.app with the launcher copied in, the fake
// runtime as K/JRE/bin/java and a few files and folders.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::canonical(dir_.path()).string();
    B = root_ + "/Orrin.app";
    K = B + "/Contents";
    fs::create_directories(K + "/MacOS");
    fs::copy_file(MORVB_LAUNCHER, K + "/MacOS/morvbLauncher");
    fs::create_directories(K + "/JRE/bin");
    fs::create_symlink(MORVB_FAKE_JAVA, K + "/JRE/bin/java");
    dir_.writeFile("Orrin.app/Contents/Info.plist", kInfoPlist);
    dir_.writeFile("Orrin.app/Contents/bin/Tabulor.ini", "TABULOR_PATH=/opt/tab/bin\n");
    dir_.writeFile("Orrin.app/Contents/lib/log4j-api-2.jar", "");
    for (const char* name : {"b", ".h", "a"}) {
      dir_.writeFile(std::string("Orrin.app/Contents/ext/bin/") + name, "");
    }
    dir_.writeFile("Orrin.app/Contents/ext/bin/vorn.kq/kqexe/common/ext/lib/z.dylib", "");
    fs::create_directories(root_ + "/record");
    fs::create_directories(root_ + "/home");
    environment_ = {{"PATH", "/usr/bin:/bin"},
                    {"HOME", root_ + "/home"},
                    {"LANG", "C.UTF-8"},
                    {"MORVB_FAKE_JAVA_RECORD", root_ + "/record"}};
    // The sanitizers' settings reach the launcher as the test has them.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) environment_[name] = value;
    }
  }

  // Runs the launcher with `arguments`; its standard error in *errors.
  morvb::ChildEnd Launch(const Strings& arguments, std::string* errors) {
    const std::string errorPath = root_ + "/errors.txt";
    morvb::ChildEnd end;
    {
      StderrToFile redirect(errorPath);
      end = morvb::SpawnAndWait(K + "/MacOS/morvbLauncher", arguments, environment_);
    }
    *errors = pemb_test::ReadWholeFile(errorPath);
    return end;
  }

  // Starts the launcher without arguments as a child of the test, after the
  // shell words `start` (StartIgnoring; the requests to stop at their
  // default unless said).
  pid_t StartLauncher(const std::string& start = pemb_test::StartIgnoring({})) {
    std::vector<std::string> variables;
    for (const auto& [name, value] : environment_) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string program = K + "/MacOS/morvbLauncher";
    const std::string line = "exec " + start + "\"$0\"";
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                    const_cast<char*>(line.c_str()), const_cast<char*>(program.c_str()), nullptr};
    pid_t launcher = -1;
    if (posix_spawn(&launcher, "/bin/sh", nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return launcher;
  }

  // Makes the host a script that runs `handling`, writes its process id to
  // record/pid, and ends by itself with 9 after 5 s.
  void ScriptedHost(const std::string& handling) {
    fs::remove(K + "/JRE/bin/java");
    dir_.writeFile("Orrin.app/Contents/JRE/bin/java",
                   std::string("#!/bin/sh\nR=\"$MORVB_FAKE_JAVA_RECORD\"\n") + handling +
                       "\necho $$ >\"$R/pid.new\" && mv \"$R/pid.new\" \"$R/pid\"\n"
                       "i=0; while [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done\nexit 9\n");
    ASSERT_EQ(chmod((K + "/JRE/bin/java").c_str(), 0755), 0);
  }

  // The scripted host's process id once it runs; 0 when it does not start
  // within five seconds.
  pid_t ScriptedHostId() const {
    pid_t host = 0;
    for (int i = 0; i < 500 && host == 0; ++i) {
      host = std::atoi(pemb_test::ReadWholeFile(root_ + "/record/pid").c_str());
      if (host == 0) usleep(10000);
    }
    return host;
  }

  std::string Recorded(const char* name) const {
    return pemb_test::ReadWholeFile(root_ + "/record/" + name);
  }

  pemb_test::TempDir dir_;
  std::string root_, B, K;
  morvb::Environment environment_;
};

TEST_F(BundleTest, RecordedCommandEnvironmentAndEnd) {
  struct Case {
    const char* name;
    Strings arguments;
    int status;
  };
  const Case cases[] = {
      {"ends with 0", {"caf\xC3\xA9", "caf\xE9", "-subscp", ""}, 0},
      {"ends with 3", {"-fake-exit=3"}, 3},
      {"ends by a signal", {"-fake-signal=15"}, 128 + 15},
  };
  for (const Case& c : cases) {
    std::string errors;
    const morvb::ChildEnd end = Launch(c.arguments, &errors);
    ASSERT_TRUE(end.started) << c.name << ": " << end.failure;
    EXPECT_FALSE(end.signalled) << c.name;
    EXPECT_EQ(end.code, c.status) << c.name << ": " << errors;
    EXPECT_EQ(errors, "") << c.name;

    Strings arguments = {K + "/JRE/bin/java",
                         "-Xmx64m",
                         "-Dhome=" + B,
                         "-Djava.awt.headless=true",
                         "-Djava.class.path=" + K + "/lib/startup.jar:" + K +
                             "/lib/log4j-api-2.jar:" + K + "/hv/lib:" + K + "/hv/3rdparty:" + K +
                             "/hv/hf/components/OutputComponent:" + B + "/more.jar",
                         "-Djava.library.path=" + K + "/lib:" + K + "/bin:/opt/tab/lib:",
                         "orrin.Main"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const bool subscp =
        std::find(c.arguments.begin(), c.arguments.end(), "-subscp") != c.arguments.end();
    arguments.push_back("-main_class=orrin.batch.OrrinBatchMain");
    arguments.push_back("-client_jar=batch.jar");
    if (subscp) arguments.push_back("-opt:pzcmode");
    EXPECT_EQ(SplitAtZero(Recorded("arguments")), arguments) << c.name;

    const std::string kq = K + "/ext/bin/vorn.kq/kqexe/common/ext/lib";
    Strings expected;
    morvb::Environment golden = environment_;
    golden["VORN_HOME"] = K;
    golden["TERM"] = "";
    golden["PATH"] = K + "/bin:/usr/bin:/bin";
    golden["DYLD_LIBRARY_PATH"] =
        K + "/bin:" + K + "/lib:" + K + "/jre/Contents/Home/lib/jli:" + K + "/jre/lib:" + K +
        "/jre/lib/jli:" + K + "/ext/bin/vorn.kq/kqexe/lib:" + kq + ":" + K +
        "/ext/bin/vorn.PEMBServer/bin:" + K + "/ext/bin/.h:" + K + "/ext/bin/a:" + K +
        "/ext/bin/b:" + K + "/ext/bin/vorn.kq:" + kq + "/z.dylib";
    golden["VORNTMPDIR"] = "";
    golden["ZEFO_DEMOS"] = K + "/demos";
    golden["ORRINSERVER"] = K;
    golden["ALLUSERSPROFILE"] = K + "/../../.userdata";
    golden["APPDATA"] = K + "/../../.data";
    golden["LANG"] = "C.UTF-8";
    for (const auto& [name, value] : golden) expected.push_back(name + "=" + value);
    EXPECT_EQ(SplitAtZero(Recorded("environment")), expected) << c.name;
    EXPECT_EQ(Recorded("directory"), K) << c.name;
  }
}

// A broken bundle: an alert line on standard error and 1, nothing started.
TEST_F(BundleTest, BrokenBundles) {
  struct Case {
    const char* name;
    const char* plist;    // null: no Info.plist
    const char* strings;  // Localizable.strings, null: none
    bool runtime;         // K/JRE/bin/java is there
    Strings errors;       // each is in standard error
  };
  const std::string builtIn = "names no main class (JVMMainClassName)";
  const Case cases[] = {
      {"no runtime",
       kInfoPlist,
       nullptr,
       false,
       {"The Java runtime \"" + K +
        "/JRE/bin/java\" cannot be started: No such file or directory"}},
      {"no Info.plist", nullptr, nullptr, true, {builtIn}},
      {"malformed Info.plist",
       "<plist><dict><key>a</key></dict></plist>",
       nullptr,
       true,
       {K + "/Info.plist: the key \"a\" has no value", builtIn}},
      {"not XML", "<plist>", nullptr, true, {K + "/Info.plist: line ", builtIn}},
      {"localised text",
       "<plist><dict><key>WorkingDirectory</key><string>/</string></dict></plist>",
       "/* texts */\n\"MainClassNameRequired\" = \"Pas de classe \\U00E0 lancer.\";\n",
       true,
       {"morvbLauncher: Pas de classe \xC3\xA0 lancer.\n"}},
      {"wrong type",
       "<plist><dict><key>JVMMainClassName</key><string>M</string>"
       "<key>JVMOptions</key><string>-Xmx1g</string></dict></plist>",
       nullptr,
       true,
       {"\"JVMOptions\" must be a list of texts, not a text."}},
  };
  for (const Case& c : cases) {
    fs::remove(K + "/Info.plist");
    if (c.plist != nullptr) dir_.writeFile("Orrin.app/Contents/Info.plist", c.plist);
    fs::remove(K + "/Resources/en.lproj/Localizable.strings");
    if (c.strings != nullptr) {
      dir_.writeFile("Orrin.app/Contents/Resources/en.lproj/Localizable.strings", c.strings);
    }
    fs::remove(K + "/JRE/bin/java");
    if (c.runtime) fs::create_symlink(MORVB_FAKE_JAVA, K + "/JRE/bin/java");
    fs::remove(root_ + "/record/arguments");

    std::string errors;
    const morvb::ChildEnd end = Launch({}, &errors);
    ASSERT_TRUE(end.started) << c.name;
    EXPECT_EQ(end.code, 1) << c.name << ": " << errors;
    for (const std::string& part : c.errors) {
      EXPECT_NE(errors.find(part), std::string::npos) << c.name << ": " << errors;
    }
    EXPECT_FALSE(fs::exists(root_ + "/record/arguments")) << c.name;
  }
}

// A request to stop the launcher reaches the host, and the launcher still
// waits for the host and passes on its end. The host is a script that says
// which request it got and ends with a status of its own, or that takes the
// default action; it ends by itself after 5 s, so that a request that never
// reaches it shows as the wrong status.
TEST_F(BundleTest, RequestsToStopArePassedOnToTheHost) {
  const std::string record = root_ + "/record";
  struct Case {
    const char* name;
    int signal;
    const char* handling;  // the script's lines before its wait
    int status;            // the launcher's
    const char* got;       // what the script wrote; "" for nothing
  };
  const Case cases[] = {
      {"TERM, handled", SIGTERM, "trap 'echo TERM >\"$R/got\"; exit 3' TERM", 3, "TERM\n"},
      {"HUP, handled", SIGHUP, "trap 'echo HUP >\"$R/got\"; exit 4' HUP", 4, "HUP\n"},
      {"INT from a process, handled", SIGINT, "trap 'echo INT >\"$R/got\"; exit 5' INT", 5,
       "INT\n"},
      {"TERM, default action", SIGTERM, "", 128 + SIGTERM, ""},
  };
  for (const Case& c : cases) {
    fs::remove(record + "/got");
    fs::remove(record + "/pid");
    ScriptedHost(c.handling);
    const pid_t launcher = StartLauncher();
    ASSERT_GT(launcher, 0) << c.name;
    const pid_t host = ScriptedHostId();
    ASSERT_NE(host, 0) << c.name << ": the host did not start";
    ASSERT_EQ(kill(launcher, c.signal), 0) << c.name;
    int status = 0;
    ASSERT_EQ(waitpid(launcher, &status, 0), launcher) << c.name;
    EXPECT_TRUE(WIFEXITED(status)) << c.name << ": launcher ended by signal " << WTERMSIG(status);
    if (WIFEXITED(status)) {
      EXPECT_EQ(WEXITSTATUS(status), c.status) << c.name;
    }
    EXPECT_EQ(pemb_test::ReadWholeFile(record + "/got"), c.got) << c.name;
    // Reaped by the launcher, not left running.
    const bool gone = kill(host, 0) != 0 && errno == ESRCH;
    EXPECT_TRUE(gone) << c.name;
    if (!gone) kill(host, SIGKILL);
  }
}

// A request to stop that the launcher was started with ignored (nohup:
// HUP; a background job: INT and QUIT) stays ignored: the launcher and the
// host run on, and the host inherits it ignored. A request at its default
// still ends the host and the launcher reports it; QUIT, which the launcher
// ignores while it waits, is the host's at its default.
TEST_F(BundleTest, RequestsIgnoredAtTheStartStayIgnored) {
  struct Case {
    const char* name;
    std::vector<int> ignored;
    int sent;    // an ignored request sent first; 0 for none
    int ending;  // a request at its default sent next
  };
  const Case cases[] = {
      {"nohup", {SIGHUP}, SIGHUP, SIGTERM},
      {"background job", {SIGINT, SIGQUIT}, SIGINT, SIGTERM},
      {"TERM ignored", {SIGTERM}, SIGTERM, SIGHUP},
      {"none ignored", {}, 0, SIGINT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(root_ + "/record/pid");
    ScriptedHost("");
    const pid_t launcher = StartLauncher(pemb_test::StartIgnoring(c.ignored));
    ASSERT_GT(launcher, 0);
    const pid_t host = ScriptedHostId();
    ASSERT_NE(host, 0) << "the host did not start";
    if (c.sent != 0) {
      ASSERT_EQ(kill(launcher, c.sent), 0);
      usleep(200 * 1000);
    }
    int status = 0;
    const pid_t ended = waitpid(launcher, &status, WNOHANG);
    EXPECT_EQ(ended, 0) << "the launcher ended";
    EXPECT_EQ(pemb_test::IgnoredOf(host, {SIGHUP, SIGINT, SIGQUIT, SIGTERM}), c.ignored);
    if (ended == 0) {
      kill(launcher, c.ending);
      ASSERT_EQ(waitpid(launcher, &status, 0), launcher);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + c.ending)
        << (WIFEXITED(status) ? "exit " + std::to_string(WEXITSTATUS(status))
                              : "signal " + std::to_string(WTERMSIG(status)));
    if (kill(host, 0) == 0) kill(host, SIGKILL);
  }
}

}  // namespace

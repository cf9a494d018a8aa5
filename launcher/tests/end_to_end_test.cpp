// morvbLauncher run from a bundle in a scratch folder, with a fake Java
// runtime that records its argument vector, environment and working
// directory: the recorded bytes against golden values, the host's end passed
// on, and what a broken bundle shows on standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/launcher/LinuxLaunchPlatform.h"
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

}  // namespace

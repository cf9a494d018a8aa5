// Where the JDK's VM library is found: JAVA_HOME, else the "java" on PATH
// through its links, on fake JDK trees.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "common/JavaVmLibrary.h"
#include "testsupport/TempDir.h"

namespace {

// Sets an environment variable (null: unsets it) for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadValue_ = old != nullptr;
    if (hadValue_) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (hadValue_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  bool hadValue_ = false;
  std::string old_;
};

class ScopedDirectory {
 public:
  explicit ScopedDirectory(const std::string& dir) {
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
    EXPECT_EQ(::chdir(dir.c_str()), 0) << dir;
  }
  ~ScopedDirectory() { EXPECT_EQ(::chdir(saved_.c_str()), 0); }

 private:
  std::string saved_;
};

TEST(JavaVmLibrary, FollowsJavaHomeThenTheJavaOnPath) {
  pemb_test::TempDir temp;
  char resolved[PATH_MAX];
  ASSERT_NE(::realpath(temp.path().c_str(), resolved), nullptr);
  const std::string root = resolved;
  const std::string jdk = root + "/jdk";
  temp.writeFile("jdk/lib/server/libjvm.so", "");
  temp.writeFile("jdk/bin/java", "");
  temp.writeFile("jre/bin/java", "");  // a home without the library
  temp.writeFile("odd/java", "");      // a launcher outside a bin folder
  temp.writeFile("empty/.keep", "");
  // The alternatives system's chain: bin/java -> alt/java -> jdk/bin/java.
  ASSERT_EQ(::mkdir((root + "/bin").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((root + "/alt").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("../jdk/bin/java", (root + "/alt/java").c_str()), 0);
  ASSERT_EQ(::symlink("../alt/java", (root + "/bin/java").c_str()), 0);
  ASSERT_EQ(::mkdir((root + "/jrebin").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("../jre/bin/java", (root + "/jrebin/java").c_str()), 0);

  struct Case {
    const char* name;
    const char* javaHome;  // relative to the tree; null: unset
    std::string path;
    const char* workingDir;  // relative to the tree
    std::string expected;
  };
  const std::string jvm = jdk + "/lib/server/libjvm.so";
  const Case cases[] = {
      {"JAVA_HOME first", "jdk", root + "/jrebin", ".", jvm},
      {"JAVA_HOME without the library", "jre", root + "/bin", ".", jvm},
      {"empty JAVA_HOME", "", root + "/bin", ".", jvm},
      {"links followed", nullptr, root + "/empty:" + root + "/bin", ".", jvm},
      {"home without the library skipped", nullptr, root + "/jrebin:" + root + "/bin", ".", jvm},
      {"relative entry skipped", nullptr, "bin", ".", "libjvm.so"},
      {"launcher outside bin", nullptr, root + "/odd", ".", "libjvm.so"},
      {"nothing found", nullptr, root + "/empty::", "empty", "libjvm.so"},
  };
  for (const Case& c : cases) {
    const std::string home =
        c.javaHome != nullptr && *c.javaHome != '\0' ? root + "/" + c.javaHome : "";
    ScopedVariable javaHome("JAVA_HOME", c.javaHome == nullptr ? nullptr : home.c_str());
    ScopedVariable path("PATH", c.path.c_str());
    ScopedDirectory dir(root + "/" + c.workingDir);
    EXPECT_EQ(PEMB::JavaVmLibraryPath(), c.expected) << c.name;
    // Only a JAVA_HOME that is set and holds no library is a problem.
    const bool named = c.javaHome != nullptr && *c.javaHome != '\0';
    const std::string problem = PEMB::JavaHomeProblem();
    EXPECT_EQ(problem.empty(), !named || std::string(c.javaHome) == "jdk") << c.name;
    if (!problem.empty()) {
      EXPECT_EQ(problem, "JAVA_HOME is " + home + ", which names no JDK: there is no " + home +
                             "/lib/server/libjvm.so")
          << c.name;
    }
  }
}

}  // namespace

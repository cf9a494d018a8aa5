/*
 * Tests CPlixFileUtil against real files in temporary directories and against in-memory streams,
 * one case table at a time. The path tests stat a file, a directory and a symbolic link. Each
 * settings case writes ry_server.conf or wrapper.conf under a fresh TempDir and compares the
 * resulting map or value. The data-directory cases change ALLUSERSPROFILE through ScopedEnv, which
 * restores the old value on destruction. The last tests check that a visitor can stop the reader,
 * and that 100000-line files and 100000-component paths finish.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "nodes/helper/common/PlixFileUtil.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CPlixFileUtil;
using Settings = CPlixFileUtil::Settings;

// Must match the suffix getGravaServerDataDir appends to the profile, since the expected values
// below are built from it.
const char kProfileSuffix[] = "/Ardel/Vorn/Ambrel/18.5";

// Sets or unsets one environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv or unsetenv can change what getenv's pointer refers
    // to.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Restores on scope exit, so each loop iteration starts from the process's original value, and a
  // variable that was absent is unset again.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  // An empty optional means the variable was absent, which differs from being set to an empty
  // string.
  std::optional<std::string> old_;
};

TEST(PlixFileUtilTest, FileAndDirExistsFollowStat) {
  pemb_test::TempDir dir;
  const std::string file = dir.writeFile("sub/file.txt", "x");
  const std::string link = dir.file("link");
  // The link points at "sub"; because stat follows it, the link counts as a directory and not as a
  // file.
  ASSERT_EQ(symlink((dir.path() + "/sub").c_str(), link.c_str()), 0);
  struct Case {
    std::string path;
    bool file, dir;
  };
  // "file + /below" goes through a regular file and "" names nothing; stat fails on both, so both
  // tests return false.
  const Case cases[] = {
      {file, true, false},
      {dir.path() + "/sub", false, true},
      {link, false, true},  // a link to a directory counts as that directory
      {dir.file("missing"), false, false},
      {file + "/below", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CPlixFileUtil::fileExists(c.path.c_str()), c.file);
    EXPECT_EQ(CPlixFileUtil::dirExists(c.path.c_str()), c.dir);
  }
  EXPECT_FALSE(CPlixFileUtil::fileExists(nullptr));
  EXPECT_FALSE(CPlixFileUtil::dirExists(nullptr));
}

TEST(PlixFileUtilTest, IsPathnameWantsRootOrDriveBackslashWithin1024) {
  struct Case {
    std::string text;
    bool expected;
  };
  // Length boundaries: "/" plus 1023 letters is 1024 characters and passes, one letter more fails;
  // "C:\" plus 1021 letters is likewise 1024.
  const Case cases[] = {
      {"D:\\x", true},
      {"/x", true},
      {"\\x", true},
      {"/", true},
      {"D:\\", true},
      {"?:\\", true},  // any first character before the colon
      {"D:/x", false},
      {"", false},
      {"x/y", false},
      {"D:", false},
      {"DD:\\", false},
      {"/" + std::string(1023, 'a'), true},
      {"/" + std::string(1024, 'a'), false},
      {"C:\\" + std::string(1021, 'a'), true},
      {"C:\\" + std::string(1022, 'a'), false},
  };
  for (const Case& c : cases) {
    // Long texts are traced by their length only, to keep failure messages short.
    SCOPED_TRACE(c.text.size() > 40 ? std::to_string(c.text.size()) + " characters" : c.text);
    EXPECT_EQ(CPlixFileUtil::isPathname(c.text), c.expected);
  }
}

TEST(PlixFileUtilTest, GetDirnameCutsAtLastSeparatorOfEitherKind) {
  struct Case {
    const char* path;
    const char* expected;
  };
  // "a//b" cuts at the last slash (index 2), giving "a/"; "/a/b/" loses only its trailing
  // separator.
  const Case cases[] = {
      {"D:\\dir\\file.txt", "D:\\dir"},
      {"/file", ""},
      {"file", ""},
      {"", ""},
      {"/a/b/c.so", "/a/b"},
      {"/a\\b/c", "/a\\b"},
      {"/a/b\\c", "/a/b"},
      {"/a/b/", "/a/b"},
      {"a//b", "a/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(CPlixFileUtil::getDirname(c.path), c.expected);
  }
  // The nodes take the directory of the directory of their library.
  EXPECT_EQ(CPlixFileUtil::getDirname(CPlixFileUtil::getDirname("/srv/ext/bin/libX.so")),
            "/srv/ext");
}

TEST(PlixFileUtilTest, ServerConfLinesSplitTrimAndKeepFirst) {
  struct Case {
    const char* name;
    std::string content;
    Settings expected;
  };
  // Trimming removes spaces and tabs only, so "k = v \r" keeps the space before the carriage
  // return. In "empty keys skipped", " = v", "   ", "=" and "\t" all trim to an empty key.
  const Case cases[] = {
      {"spaces around key and value",
       "grava_server_data_dir = /data/dir \n",
       {{"grava_server_data_dir", "/data/dir"}}},
      {"tabs trimmed too", "\t k \t=\t v w \t\n", {{"k", "v w"}}},
      {"first line of a key wins", "k=first\nk=second\n k =third\n", {{"k", "first"}}},
      {"split at the first equals", "k = a=b = c\n", {{"k", "a=b = c"}}},
      {"comment and empty lines skipped", "#k=v\n\nk2=v2\n#\n", {{"k2", "v2"}}},
      {"indented hash is not a comment",
       "  # not a comment\n",
       {{"# not a comment", "# not a comment"}}},
      {"carriage return stays on the value", "k = v \r\nk2=v2\n", {{"k", "v \r"}, {"k2", "v2"}}},
      {"line of only a carriage return", "\r\n", {{"\r", "\r"}}},
      {"no equals: key and value are the line", "  lone word \n", {{"lone word", "lone word"}}},
      {"empty keys skipped", " = v\n   \n=\n\t\n", {}},
      {"empty value kept", "k=\n", {{"k", ""}}},
      {"last line without line feed", "a=1\nb=2", {{"a", "1"}, {"b", "2"}}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh TempDir per case, so no earlier case's file can be read.
    pemb_test::TempDir dir;
    dir.writeFile("conf/ry_server.conf", c.content);
    Settings settings;
    CPlixFileUtil::readGravaSeverConf(dir.path(), settings);
    EXPECT_EQ(settings, c.expected);
  }
}

TEST(PlixFileUtilTest, ServerConfKeepsEntriesAlreadyInTheMap) {
  pemb_test::TempDir dir;
  dir.writeFile("conf/ry_server.conf", "kept=from file\nnew=added\n");
  // The caller's entry survives because readSettings uses emplace, which leaves an existing key
  // alone.
  Settings settings{{"kept", "from caller"}};
  CPlixFileUtil::readGravaSeverConf(dir.path(), settings);
  EXPECT_EQ(settings, (Settings{{"kept", "from caller"}, {"new", "added"}}));

  testing::internal::CaptureStderr();
  // "elsewhere" has no conf subdirectory, so the open fails silently and the map keeps its two
  // entries.
  CPlixFileUtil::readGravaSeverConf(dir.file("elsewhere"), settings);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a missing file is not reported";
  EXPECT_EQ(settings.size(), 2u);
}

TEST(PlixFileUtilTest, WrapperConfGivesFirstValueOfParameter5) {
  struct Case {
    const char* name;
    std::string content;
    const char* expected;
  };
  // Keys are compared exactly, so "parameter.50" does not match; a bare key line supplies itself
  // as the value.
  const Case cases[] = {
      {"plain", "wrapper.app.parameter.4=a\nwrapper.app.parameter.5=b\n", "b"},
      {"trimmed", "  wrapper.app.parameter.5\t=  /srv/data \n", "/srv/data"},
      {"first wins", "wrapper.app.parameter.5=one\nwrapper.app.parameter.5=two\n", "one"},
      {"carriage return kept", "wrapper.app.parameter.5=v\r\n", "v\r"},
      {"commented out", "#wrapper.app.parameter.5=v\n", ""},
      {"longer key is another key", "wrapper.app.parameter.50=v\n", ""},
      {"bare key is its own value", "wrapper.app.parameter.5\n", "wrapper.app.parameter.5"},
      {"absent", "other=1\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pemb_test::TempDir dir;
    dir.writeFile("bin/wrapper.conf", c.content);
    // The file exists in every case, so nothing may be written to stderr.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CPlixFileUtil::readWrapperConf(dir.path()), c.expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(PlixFileUtilTest, WrapperConfReportsMissingFileOnStderr) {
  pemb_test::TempDir dir;
  testing::internal::CaptureStderr();
  // The TempDir has no bin/wrapper.conf, so the open fails.
  EXPECT_EQ(CPlixFileUtil::readWrapperConf(dir.path()), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Error: can't open file: " + dir.path() + "/bin/wrapper.conf\n");
}

TEST(PlixFileUtilTest, ServerDataDirFallsBackToProfileThenArgument) {
  pemb_test::TempDir withKey;
  withKey.writeFile("conf/ry_server.conf", "x=1\ngrava_server_data_dir = /var/grava \n");
  pemb_test::TempDir withoutKey;
  withoutKey.writeFile("conf/ry_server.conf", "x=1\n# grava_server_data_dir=/no\n");
  pemb_test::TempDir noFile;
  struct Case {
    const char* name;
    std::string directory;
    const char* profile;  // null: unset
    std::string expected;
  };
  // getenv returns non-null for an empty value, so "empty profile is still set" yields the suffix
  // alone; a missing directory with no profile falls through to the argument.
  const Case cases[] = {
      {"setting wins over profile", withKey.path(), "/profile", "/var/grava"},
      {"setting without profile", withKey.path(), nullptr, "/var/grava"},
      {"no setting, profile", withoutKey.path(), "/profile",
       std::string("/profile") + kProfileSuffix},
      {"no file, profile", noFile.path(), "/profile", std::string("/profile") + kProfileSuffix},
      {"empty profile is still set", noFile.path(), "", kProfileSuffix},
      {"no setting, no profile", withoutKey.path(), nullptr, withoutKey.path()},
      {"no file, no profile", noFile.path(), nullptr, noFile.path()},
      {"missing directory, no profile", "/no/such/dir", nullptr, "/no/such/dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new ScopedEnv per iteration, so one case's profile never leaks into the next.
    ScopedEnv env("ALLUSERSPROFILE", c.profile);
    EXPECT_EQ(CPlixFileUtil::getGravaServerDataDir(c.directory), c.expected);
  }
}

TEST(PlixFileUtilTest, Rel2AbsResolvesAgainstBase) {
  struct Case {
    const char* name;
    std::string relative, base, expected;
  };
  const std::string longComponent(5000, 'c');
  // Against "base", the 1000 "abcd/" pieces resolve to "/base" followed by 1000 "/abcd".
  std::string fiveThousand;  // 1000 components of four letters, 5000 bytes
  std::string fiveThousandResolved = "/base";
  for (int i = 0; i < 1000; ++i) {
    fiveThousand += "abcd/";
    fiveThousandResolved += "/abcd";
  }
  // In "everything removed", x and a are gathered, then the two ".." pop a and x, leaving an empty
  // result.
  const Case cases[] = {
      {"dot-dot and dot", "../b/./c", "/x/y", "/x/b/./c"},
      {"two empty texts", "", "", ""},
      {"empty relative", "", "/x//y/", "/x/y"},
      {"dot is a component", ".", "", "/."},
      {"backslashes become slashes", "..\\b", "C:\\x\\y", "/C:/x/b"},
      {"empty components dropped", "//a//b//", "x", "/x/a/b"},
      {"absolute relative still appended", "/abs", "/x", "/x/abs"},
      {"dot-dot in the base is kept", "c", "/x/../y", "/x/../y/c"},
      {"everything removed", "a/../..", "/x", ""},
      {"dot-dot past the root dropped", "../../../a", "/x", "/a"},
      {"dot-dot with nothing at all", "..", "", ""},
      {"one 5000-byte component", longComponent, "/", "/" + longComponent},
      {"5000-byte relative text", fiveThousand, "base", fiveThousandResolved},
      {"5000-byte base text", "../z", fiveThousand, fiveThousandResolved.substr(5, 5 * 999) + "/z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CPlixFileUtil::rel2Abs(c.relative, c.base), c.expected);
  }
}

TEST(PlixFileUtilTest, ReaderStopsWhenVisitorSaysSo) {
  // "#c" and the empty line are skipped; "a=1" and "b" (as b:b) are seen, and the visitor returns
  // false at two, so "c=3" is never read.
  std::istringstream in("#c\na=1\n\nb\nc=3\n");
  std::vector<std::string> seen;
  CPlixFileUtil::forEachSetting(in, [&seen](const std::string& key, const std::string& value) {
    seen.push_back(key + ":" + value);
    return seen.size() < 2;
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "b:b"}));
}

// Large inputs finish promptly only when nothing is quadratic or recursive.
TEST(PlixFileUtilTest, LargeInputsStayLinear) {
  constexpr int kCount = 100000;
  pemb_test::TempDir dir;
  std::string conf;
  for (int i = 0; i < kCount; ++i)
    conf += "key" + std::to_string(i) + " = v" + std::to_string(i) + "\n";
  // Every seventh key is repeated with "later". The first value must win, so the map holds kCount
  // keys plus the wrapper key, and key0 keeps "v0".
  for (int i = 0; i < kCount; i += 7) conf += "key" + std::to_string(i) + "=later\n";
  conf += "wrapper.app.parameter.5=at the end\n";
  dir.writeFile("conf/ry_server.conf", conf);
  dir.writeFile("bin/wrapper.conf", conf);

  Settings settings;
  CPlixFileUtil::readGravaSeverConf(dir.path(), settings);
  EXPECT_EQ(settings.size(), static_cast<size_t>(kCount + 1));
  EXPECT_EQ(settings["key0"], "v0");
  EXPECT_EQ(settings["key99995"], "v99995");
  // The parameter is the last line, so readWrapperConf has to scan all the lines before it.
  EXPECT_EQ(CPlixFileUtil::readWrapperConf(dir.path()), "at the end");

  std::string deep;
  std::string up;
  for (int i = 0; i < kCount; ++i) {
    // "\\d" is a backslash and d, giving one component per step; resolved against "/root", the
    // size is 5 + 2 × 100000.
    deep += "\\d";
    up += "../";
  }
  const std::string resolved = CPlixFileUtil::rel2Abs(deep, "/root");
  EXPECT_EQ(resolved.size(), 5 + 2u * kCount);
  EXPECT_EQ(resolved.compare(0, 9, "/root/d/d"), 0);
  // The 100000 ".." components pop every "d" of the base, and then x is appended, giving "/x".
  EXPECT_EQ(CPlixFileUtil::rel2Abs(up + "x", deep), "/x");
  // The "d" components gathered after root are all popped by the ".." components, leaving only
  // "/root".
  EXPECT_EQ(CPlixFileUtil::rel2Abs(deep + "/" + up, "/root"), "/root");
}

}  // namespace

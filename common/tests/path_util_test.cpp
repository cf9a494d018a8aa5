/*
 * Tests the path and file helpers against a real temporary directory. The tests cover joining and
 * splitting paths into caller buffers without writing past them, picking the first existing file
 * among project and resource candidates, creating unique file names even across two forked
 * processes, and making missing directory levels. WorkingDirectory and Umask are guards that put
 * back the process-wide current directory and file-creation mask when they leave scope, so later
 * tests do not inherit them. modeOf and isDirectory read stat results for the checks.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/PathUtil.h"
#include "testsupport/TempDir.h"

namespace {

// Runs the test body inside `dir` and restores the working directory.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& dir) {
    char buffer[4096];
    // If getcwd fails, saved_ stays empty and the destructor does not try to change back.
    if (::getcwd(buffer, sizeof buffer) != nullptr) saved_ = buffer;
    EXPECT_EQ(::chdir(dir.c_str()), 0);
  }
  ~WorkingDirectory() {
    if (!saved_.empty()) {
      EXPECT_EQ(::chdir(saved_.c_str()), 0);
    }
  }

 private:
  std::string saved_;
};

class Umask {
 public:
  // ::umask returns the previous mask, which the destructor restores.
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

mode_t modeOf(const std::string& path) {
  struct stat info;
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  // Masking with 07777 drops the file-type bits, so results compare directly with values like
  // 0755.
  return info.st_mode & 07777;
}

bool isDirectory(const std::string& path) {
  struct stat info;
  // A failed stat counts as not a directory.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(UFgetsTest, TrimsTrailingBlanksAndControlBytes) {
  pemb_test::TempDir dir;
  // Three lines: "word \t\r", " \x01" and "last" without a final newline; the second trims to
  // nothing.
  FILE* file = UOpen(dir.writeFile("in.txt", "word \t\r\n \x01\nlast"), "r");
  ASSERT_NE(file, nullptr);
  char buffer[64];
  ASSERT_EQ(UFgets(buffer, sizeof buffer, file), buffer);
  EXPECT_STREQ(buffer, "word");
  ASSERT_EQ(UFgets(buffer, sizeof buffer, file), buffer);
  EXPECT_STREQ(buffer, "");
  ASSERT_EQ(UFgets(buffer, sizeof buffer, file), buffer);
  EXPECT_STREQ(buffer, "last");
  // After the last line UFgets returns nullptr, and a zero size also gives nullptr.
  EXPECT_EQ(UFgets(buffer, sizeof buffer, file), nullptr);
  EXPECT_EQ(UFgets(buffer, 0, file), nullptr);
  std::fclose(file);
  EXPECT_EQ(UOpen(dir.file("missing"), "r"), nullptr);
}

TEST(UCpyCatTest, JoinsDirectorySubPathsAndFile) {
  struct Case {
    const char *dir1, *dir2, *sub1, *sub2, *file;
    const char* expected;
  };
  // dir2 is used only when dir1 is null. A slash is added after a directory that lacks one, and
  // when both directories are null the file still gets a leading slash. The sub parts are appended
  // as given, and a null file leaves the path ending at the last sub part, as in "rel/a".
  const Case cases[] = {
      {"/proj", "/res", "sub/", "fr/", "mclef.txt", "/proj/sub/fr/mclef.txt"},
      {"/proj/", "/res", nullptr, nullptr, "mclef.txt", "/proj/mclef.txt"},
      {nullptr, "/res", nullptr, "fr/", "mclef.txt", "/res/fr/mclef.txt"},
      {nullptr, nullptr, nullptr, nullptr, "mclef.txt", "/mclef.txt"},
      {"rel", nullptr, "a", nullptr, nullptr, "rel/a"},
  };
  for (const Case& c : cases) {
    // out starts as "stale", so each row shows the result replaces it rather than appending.
    std::string out = "stale";
    EXPECT_EQ(&UCpyCat(c.dir1, c.dir2, c.sub1, c.sub2, out, c.file), &out);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(UCpyCatTest, CharFormNeverWritesPastItsSize) {
  // Four '#' guard bytes follow the 8 the function is told about, to catch writes past the size.
  char out[8 + 4];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(UCpyCat(out, 8, "abc", "defg"), out);
  EXPECT_STREQ(out, "abcdefg");
  // Eight bytes plus the NUL need 9, so the call fails, leaves out empty and the guard bytes as
  // they were.
  EXPECT_EQ(UCpyCat(out, 8, "abcd", "efgh"), nullptr) << "no room for the NUL";
  EXPECT_STREQ(out, "");
  for (std::size_t i = 8; i < sizeof out; ++i) EXPECT_EQ(out[i], '#');
  EXPECT_EQ(UCpyCat(out, 8, nullptr, "x"), out);
  EXPECT_STREQ(out, "x");
  // out holds "x" before this call, so b aliasing out gives "abx".
  EXPECT_EQ(UCpyCat(out, 8, "ab", out), out) << "b may alias out";
  EXPECT_STREQ(out, "abx");
  EXPECT_EQ(UCpyCat(out, 0, "a", "b"), nullptr);
}

TEST(USelecFTest, TakesTheFirstExistingCandidate) {
  struct Case {
    std::vector<std::string> present;  // relative to the temp dir
    const char* expected;
  };
  // Candidates are tried in order: project dir with both sub parts, project dir with s2 only,
  // resource dir with both, then resource dir with s2. The last is returned even when missing, and
  // the resource directory's trailing slash does not double.
  const std::vector<Case> cases = {
      {{"proj/s1/s2/f.txt", "proj/s2/f.txt", "res/s1/s2/f.txt", "res/s2/f.txt"},
       "/proj/s1/s2/f.txt"},
      {{"proj/s2/f.txt", "res/s1/s2/f.txt"}, "/proj/s2/f.txt"},
      {{"res/s1/s2/f.txt", "res/s2/f.txt"}, "/res/s1/s2/f.txt"},
      {{"res/s2/f.txt"}, "/res/s2/f.txt"},
      {{}, "/res/s2/f.txt"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir root;
    for (const std::string& file : c.present) root.writeFile(file, "x");
    std::string out;
    USelecF((root.path() + "/proj").c_str(), (root.path() + "/res/").c_str(), "s1/", "s2/", out,
            "f.txt");
    EXPECT_EQ(out, root.path() + c.expected);
  }
}

TEST(USelecFTest, WithoutProjectDirectoryOnlyResourceCandidates) {
  pemb_test::TempDir root;
  root.writeFile("proj/f.txt", "x");
  std::string out;
  // A null project directory skips the project candidates although proj/f.txt exists, and null sub
  // parts drop out of the path.
  USelecF(nullptr, (root.path() + "/res").c_str(), nullptr, nullptr, out, "f.txt");
  EXPECT_EQ(out, root.path() + "/res/f.txt") << "the fourth candidate, missing or not";
  root.writeFile("res/sub/f.txt", "x");
  USelecF(nullptr, (root.path() + "/res").c_str(), "sub/", nullptr, out, "f.txt");
  EXPECT_EQ(out, root.path() + "/res/sub/f.txt");
}

TEST(UDosExtExtentionTest, SplitsAtTheLastDotOfTheFileName) {
  struct Case {
    const char* path;
    bool split;
    const char* base;
    const char* extension;
  };
  // The split is at the last dot of the final path component, and the dot goes into the extension.
  // A dot only in a directory name, or no dot at all, returns false and leaves both buffers
  // untouched; a name starting with its only dot gives an empty base.
  const Case cases[] = {
      {"dir/file.txt", true, "dir/file", ".txt"},
      {"a.tar.gz", true, "a.tar", ".gz"},
      {".profile", true, "", ".profile"},
      {"name.", true, "name", "."},
      {"dir.d/file", false, "", ""},
      {"plain", false, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    char base[32] = "untouched";
    char extension[32] = "untouched";
    EXPECT_EQ(UDosExtExtention(c.path, base, sizeof base, extension, sizeof extension), c.split);
    EXPECT_STREQ(base, c.split ? c.base : "untouched");
    EXPECT_STREQ(extension, c.split ? c.extension : "untouched");
  }
}

TEST(UDosExtExtentionTest, PartsThatDoNotFitWriteNothing) {
  char base[8] = "keep";
  char extension[4] = "kep";
  // "12345678" needs 9 bytes with its NUL, one more than base holds, and ".html" needs 6 where
  // extension holds 4. Either misfit returns false without writing to either buffer.
  EXPECT_FALSE(UDosExtExtention("12345678.txt", base, sizeof base, extension, sizeof extension));
  EXPECT_FALSE(UDosExtExtention("a.html", base, sizeof base, extension, sizeof extension));
  EXPECT_STREQ(base, "keep");
  EXPECT_STREQ(extension, "kep");
  // "1234567" and ".ht" fill their buffers exactly, NULs included.
  EXPECT_TRUE(UDosExtExtention("1234567.ht", base, sizeof base, extension, sizeof extension));
  EXPECT_STREQ(base, "1234567");
  EXPECT_STREQ(extension, ".ht");
}

TEST(URandomTest, StaysInRange) {
  // Every value must lie in [0, n), up to n of 2147483647.
  for (int n : {1, 2, 10, 999999, 2147483647}) {
    for (int i = 0; i < 2000; ++i) {
      const int value = URandom(n);
      ASSERT_GE(value, 0);
      ASSERT_LT(value, n);
    }
  }
  // n of 0 or below gives 0.
  EXPECT_EQ(URandom(0), 0);
  EXPECT_EQ(URandom(-3), 0);
  std::set<int> seen;
  for (int i = 0; i < 100; ++i) seen.insert(URandom(1000000));
  // 100 draws from a million should give more than 90 distinct values.
  EXPECT_GT(seen.size(), 90u) << "draws should vary";
}

TEST(UChoixNomFichierTest, CreatesTheFirstFreeName) {
  pemb_test::TempDir dir;
  char base[1024];
  std::snprintf(base, sizeof base, "%s/out", dir.path().c_str());
  // On success base holds the full name, and the file already exists on return.
  ASSERT_EQ(UChoixNomFichier(base, sizeof base, ".xml"), 0);
  EXPECT_EQ(std::string(base), dir.file("out.xml"));
  EXPECT_EQ(::access(base, F_OK), 0) << "the name is taken at once";

  // base is rewritten because the previous call replaced it with the full name.
  std::snprintf(base, sizeof base, "%s/out", dir.path().c_str());
  ASSERT_EQ(UChoixNomFichier(base, sizeof base, ".xml"), 0);
  const std::string second = base;
  // The second name puts six digits between base and ".xml", so its length is base plus 6 plus 4.
  ASSERT_EQ(second.size(), dir.file("out").size() + 6 + 4);
  EXPECT_EQ(second.substr(0, dir.file("out").size()), dir.file("out"));
  EXPECT_EQ(second.substr(second.size() - 4), ".xml");
  for (std::size_t i = dir.file("out").size(); i < second.size() - 4; ++i) {
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(second[i]))) << second;
  }
  EXPECT_EQ(::access(second.c_str(), F_OK), 0);
}

TEST(UChoixNomFichierTest, TwoProcessesNeverGetTheSameName) {
  pemb_test::TempDir dir;
  constexpr int kNamesEach = 30;
  URandom(1);  // both processes inherit the same generator state: collisions are certain
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // Each process takes 30 names, and all 60 must differ. The child sends its names back through
  // the pipe, one per line.
  auto takeNames = [&](std::vector<std::string>& names) {
    for (int i = 0; i < kNamesEach; ++i) {
      char base[1024];
      std::snprintf(base, sizeof base, "%s/name", dir.path().c_str());
      if (UChoixNomFichier(base, sizeof base, ".tmp") != 0) return false;
      names.push_back(base);
    }
    return true;
  };
  if (child == 0) {
    ::close(pipeEnds[0]);
    std::vector<std::string> names;
    const bool ok = takeNames(names);
    std::string text;
    for (const std::string& name : names) text += name + "\n";
    // The child exits with 2 on a short write and with 1 if a name could not be taken; the parent
    // sees either as a nonzero status.
    if (::write(pipeEnds[1], text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      ::_exit(2);
    }
    ::_exit(ok ? 0 : 1);
  }
  ::close(pipeEnds[1]);
  std::vector<std::string> names;
  EXPECT_TRUE(takeNames(names));
  std::string text;
  char buffer[4096];
  // Reads to end of file, which comes once the child exits, since both write ends are closed by
  // then.
  for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, got);
  ::close(pipeEnds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  ASSERT_EQ(names.size(), 2u * kNamesEach);
  // The set keeps one copy of each name, so a repeated name makes it smaller than the list.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(UChoixNomFichierTest, RefusesNamesThatDoNotFitAndUncreatableFiles) {
  pemb_test::TempDir dir;
  char small[16] = "abcdefghijk";
  // 11 base bytes plus 8 suffix bytes exceed what the 16-byte buffer can hold, and base is left
  // unchanged.
  EXPECT_EQ(UChoixNomFichier(small, sizeof small, ".tmpfile"), -1) << "base + suffix > 15 bytes";
  EXPECT_STREQ(small, "abcdefghijk");

  std::vector<char> big(4096, 'n');
  const std::string longBase = dir.path() + "/" + std::string(1100, 'n');
  std::memcpy(big.data(), longBase.c_str(), longBase.size() + 1);
  // A base over 1023 bytes is refused even though the buffer holds 4096.
  EXPECT_EQ(UChoixNomFichier(big.data(), big.size(), ".x"), -1) << "names hold at most 1023 bytes";

  char base[1024];
  std::snprintf(base, sizeof base, "%s/no/such/dir/out", dir.path().c_str());
  const std::string before = base;
  // A file that cannot be created gives -1 and leaves base as it was.
  EXPECT_EQ(UChoixNomFichier(base, sizeof base, ".xml"), -1);
  EXPECT_EQ(std::string(base), before);
}

TEST(UExtracRacineTest, IndexOfLastSlashAfterTheFirstByte) {
  struct Case {
    const char* path;
    int expected;
  };
  // The result is the index of the last '/' that is not at index 0, else 0: "a/b/c" gives 3, while
  // "/a" gives 0 because its only slash is at index 0.
  const Case cases[] = {{"/a/b", 2}, {"/a", 0}, {"a", 0}, {"a/b/c", 3}, {"", 0}, {"/", 0}};
  for (const Case& c : cases) EXPECT_EQ(UExtracRacine(c.path), c.expected) << c.path;
  EXPECT_EQ(UExtracRacine(nullptr), 0);
}

TEST(ExistenceTest, UIsExisteAndUnLink) {
  pemb_test::TempDir dir;
  const std::string path = dir.writeFile("f", "x");
  // 0 means the path exists and -1 that it does not, for files and directories alike; removing a
  // file already gone gives -1.
  EXPECT_EQ(UIsExiste(path), 0);
  EXPECT_EQ(UIsExiste(dir.path()), 0);
  EXPECT_EQ(UnLink(path), 0);
  EXPECT_EQ(UIsExiste(path), -1);
  EXPECT_EQ(UnLink(path), -1);
}

TEST(RecursiveMkDirTest, CreatesMissingLevelsOfARelativePathWithMode0755) {
  pemb_test::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("one").c_str(), 0700), 0);
  // Mask 0, so new directories show exactly the mode recursiveMkDir asks for.
  Umask noMask(0);
  {
    // The relative path is resolved against dir, and the guard's scope ends before the checks,
    // which use absolute paths.
    WorkingDirectory here(dir.path());
    EXPECT_EQ(recursiveMkDir("one/two/three"), 0);
  }
  ASSERT_TRUE(isDirectory(dir.file("one/two/three")));
  EXPECT_EQ(modeOf(dir.file("one/two")), 0755u);
  EXPECT_EQ(modeOf(dir.file("one/two/three")), 0755u);
  EXPECT_EQ(modeOf(dir.file("one")), 0700u) << "existing levels are left alone";
}

TEST(RecursiveMkDirTest, AbsoluteAndExistingPaths) {
  pemb_test::TempDir dir;
  // A trailing slash is accepted, and existing paths, the temp dir itself included, also give 0.
  EXPECT_EQ(recursiveMkDir(dir.file("a/b/c/").c_str()), 0);
  EXPECT_TRUE(isDirectory(dir.file("a/b/c")));
  EXPECT_EQ(recursiveMkDir(dir.file("a/b").c_str()), 0) << "existing path";
  EXPECT_EQ(recursiveMkDir(dir.path().c_str()), 0);
}

TEST(RecursiveMkDirTest, FailsWhenALevelCannotBeMade) {
  pemb_test::TempDir dir;
  dir.writeFile("file", "x");
  // A regular file in the path makes the level beneath it impossible to create.
  EXPECT_EQ(recursiveMkDir(dir.file("file/sub").c_str()), -1);
  EXPECT_EQ(recursiveMkDir(""), -1);
  EXPECT_EQ(recursiveMkDir(nullptr), -1);
}

TEST(IsAbsolutePathTest, LeadingSlash) {
  // Only a leading slash counts; "./x", the empty string and nullptr are not absolute.
  EXPECT_TRUE(isAbsolutePath("/etc"));
  EXPECT_TRUE(isAbsolutePath("/"));
  EXPECT_FALSE(isAbsolutePath("etc/x"));
  EXPECT_FALSE(isAbsolutePath("./x"));
  EXPECT_FALSE(isAbsolutePath(""));
  EXPECT_FALSE(isAbsolutePath(nullptr));
}

}  // namespace

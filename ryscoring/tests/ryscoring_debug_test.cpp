// Debug output: only with "debug_on" exactly "true", each file new, of its
// own name, private to its owner, never through an existing name or link,
// and never holding the session password.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ryscoring/tests/ModuleHarness.h"
#include "testsupport/TempDir.h"

namespace {

using rytest::ModuleHarness;

// Points TMPDIR at a scratch directory for the life of the object.
class ScratchTmp {
 public:
  ScratchTmp() {
    const char* old = std::getenv("TMPDIR");
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    ::setenv("TMPDIR", dir.path().c_str(), 1);
  }
  ~ScratchTmp() {
    if (hadOld_) {
      ::setenv("TMPDIR", old_.c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  // Names in the directory that start with `stem`.
  std::vector<std::string> Files(const std::string& stem) const {
    std::vector<std::string> names;
    const std::string command = "ls -1 '" + dir.path() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    char line[512];
    while (pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr) {
      std::string name(line);
      if (!name.empty() && name.back() == '\n') name.pop_back();
      if (name.compare(0, stem.size(), stem) == 0) names.push_back(name);
    }
    if (pipe != nullptr) ::pclose(pipe);
    return names;
  }

  pemb_test::TempDir dir;

 private:
  bool hadOld_ = false;
  std::string old_;
};

// Shared driver: one record, settings carrying the given debug_on value, then Configure and Begin
// must both return 0 before every record is pulled; a failed ASSERT returns only from this helper,
// not from the calling test.
void RunOnce(const char* debug, ModuleHarness& h) {
  h.AddRecord("1", "some text");
  h.SetSettings({{"text", "body"}, {"debug_on", debug}});
  ASSERT_EQ(h.Configure(), 0);
  ASSERT_EQ(h.Begin(), 0);
  h.NextAll();
}

TEST(RyDebug, NoFileUnlessDebugIsExactlyTrue) {
  // Near misses of "true" (other case, another yes-word, empty), each of which must leave the
  // scratch directory empty and the trace path unset.
  for (const char* debug : {"false", "TRUE", "yes", ""}) {
    // A fresh scratch directory per value, so a file written under one value cannot be mistaken
    // for another's.
    ScratchTmp tmp;
    ModuleHarness h;
    RunOnce(debug, h);
    // An empty stem matches every name, so this checks that nothing at all was written.
    EXPECT_TRUE(tmp.Files("").empty()) << debug;
    EXPECT_TRUE(h.peer->TraceFilePath().empty()) << debug;
  }
}

TEST(RyDebug, FilesAreNewPrivateAndWithoutThePassword) {
  ScratchTmp tmp;
  // Files and links of the old fixed names stay as they were.
  tmp.dir.writeFile("ryscoringmodule.log", "older trace\n");
  // The link at the old fixed model name points at this file; the assertion at the end shows the
  // module did not write through it.
  const std::string victim = tmp.dir.writeFile("victim.txt", "keep me");
  ASSERT_EQ(::symlink(victim.c_str(), tmp.dir.file("vornmlForScoring.xml").c_str()), 0);

  std::vector<std::string> paths;
  // Two runs must give two distinct trace paths and two files of each stem, so no name is reused
  // between runs.
  for (int run = 0; run < 2; ++run) {
    ModuleHarness h;
    RunOnce("true", h);
    paths.push_back(h.peer->TraceFilePath());
  }

  // Files matches by prefix, so "ryscoringmodule-" picks up the new traces but not the pre-seeded
  // "ryscoringmodule.log".
  const std::vector<std::string> traces = tmp.Files("ryscoringmodule-");
  const std::vector<std::string> models = tmp.Files("vornmlForScoring-");
  EXPECT_EQ(traces.size(), 2u);
  EXPECT_EQ(models.size(), 2u);
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_EQ(tmp.dir.readFile("ryscoringmodule.log"), "older trace\n");
  EXPECT_EQ(tmp.dir.readFile("victim.txt"), "keep me");

  for (const std::vector<std::string>* names : {&traces, &models}) {
    for (const std::string& name : *names) {
      struct stat info;
      // lstat rather than stat, so a symbolic link is reported as itself and S_ISREG then rejects
      // it.
      ASSERT_EQ(::lstat(tmp.dir.file(name).c_str(), &info), 0) << name;
      EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
      // Only the permission bits are compared: owner read and write, nothing for group or others.
      EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
      const std::string content = tmp.dir.readFile(name);
      EXPECT_EQ(content.find(rytest::kPassword), std::string::npos) << name;
    }
  }
  const std::string trace = tmp.dir.readFile(paths[0]);
  for (const char* line : {"Document: some text\n", "setRoodir: /opt/x/lib\n", "DocId: 1\n",
                           "HV Context: false\n", "App name: wy-run\n"}) {
    EXPECT_NE(trace.find(line), std::string::npos) << line;
  }
  // The size line reports the model's length in bytes; a 1200-byte model must appear as "vornml:
  // 1200 bytes".
  const std::string size =
      "vornml: " + std::to_string(std::string(rytest::kModel).size()) + " bytes\n";
  EXPECT_NE(trace.find(size), std::string::npos) << trace;
}

TEST(RyDebug, AnUnwritableDirectoryDropsTheTrace) {
  ScratchTmp tmp;
  ::setenv("TMPDIR", tmp.dir.file("missing").c_str(), 1);
  ModuleHarness h;
  RunOnce("true", h);
  EXPECT_TRUE(h.peer->TraceFilePath().empty());
  // Losing the trace does not stop scoring: the record still yields its one row.
  EXPECT_EQ(h.rows.size(), 1u);
}

}  // namespace

// The document groups and the directory walk of the file-list node, on one
// real scratch tree with symbolic links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "nodes/DocRoster/FileSystem.h"
#include "nodes/DocRoster/FileTypes.h"
#include "testsupport/DescriptorLimit.h"
#include "testsupport/TempDir.h"

namespace {

using Group = void (FileTypes::*)();

void Link(const std::string& target, const std::string& link) {
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

// The tree every walk case reads:
//   root/  REPORT.DOCX report.Docx archive.tar.gz notes. README .txt memo.text
//          page.HTML data.xml sheet.xlsx deck.pptm paper.pdf
//          reports.pdf/{inner.txt,inner.pdf}   a directory named like a document
//          old.docs/{README,plan.doc}          a "." in the directory's name only
//          sub/deep.rtf  sub/up -> ..                  a link to an ancestor
//          linked.txt -> ../outside/target.bin           a link to a file
//          shortcut -> ../outside                        a link to a directory
//          broken.txt -> missing                         a link to nothing
//   outside/{target.bin,far.pdf}
class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"REPORT.DOCX", "report.Docx", "archive.tar.gz", "notes.", "README", ".txt", "memo.text",
          "page.HTML", "data.xml", "sheet.xlsx", "deck.pptm", "paper.pdf", "reports.pdf/inner.txt",
          "reports.pdf/inner.pdf", "old.docs/README", "old.docs/plan.doc", "sub/deep.rtf"}) {
      dir_.writeFile(std::string("root/") + name, name);
    }
    dir_.writeFile("outside/target.bin", "target");
    dir_.writeFile("outside/far.pdf", "far");
    dir_.writeFile("empty/.keep", "");
    ::unlink(dir_.file("empty/.keep").c_str());
    ASSERT_NO_FATAL_FAILURE(Link("..", dir_.file("root/sub/up")));
    ASSERT_NO_FATAL_FAILURE(Link("../outside/target.bin", dir_.file("root/linked.txt")));
    ASSERT_NO_FATAL_FAILURE(Link("../outside", dir_.file("root/shortcut")));
    ASSERT_NO_FATAL_FAILURE(Link("missing", dir_.file("root/broken.txt")));
  }

  std::vector<std::string> Walk(const std::string& start, const std::vector<Group>& groups,
                                bool recurse, bool noExtension) {
    FileTypes types;
    for (Group group : groups) (types.*group)();
    std::vector<std::string> files;
    FileSystem walk(start, types, recurse, noExtension, files);
    walk.Get();
    return files;
  }

  pemb_test::TempDir dir_;
};

// Every directory's files form one block of the list: a subdirectory is
// walked as soon as it is met (depth first, pre-order).
bool DirectoriesAreContiguous(const std::vector<std::string>& files) {
  std::set<std::string> directories;
  for (const std::string& file : files) {
    for (size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
      directories.insert(file.substr(0, slash + 1));
    }
  }
  for (const std::string& directory : directories) {
    bool inside = false, left = false;
    for (const std::string& file : files) {
      const bool in = file.compare(0, directory.size(), directory) == 0;
      if (in && left) return false;
      if (!in && inside) left = true;
      inside = inside || in;
    }
  }
  return true;
}

TEST_F(WalkTest, ListsTheSelectedDocumentsOfTheTree) {
  const Group word = &FileTypes::WordProcessing, text = &FileTypes::Text,
              pdf = &FileTypes::Portable;
  struct Case {
    const char* name;
    std::vector<Group> groups;
    bool recurse;
    bool noExtension;
    std::vector<std::string> expected;  // below root/, sorted
  } cases[] = {
      {"word processing, any case of the extension",
       {word},
       false,
       false,
       {"REPORT.DOCX", "report.Docx"}},
      // sub/up leads back to a directory on the walk path: not entered
      // again, so every file comes once.
      {"word processing, recursing through a link to an ancestor",
       {word},
       true,
       false,
       {"REPORT.DOCX", "old.docs/plan.doc", "report.Docx", "sub/deep.rtf"}},
      {"text: a hidden .txt, \"text\", a link to a file under its own name",
       {text},
       false,
       false,
       {".txt", "linked.txt", "memo.text"}},
      {"text, recursing into a directory named like a document",
       {text},
       true,
       false,
       {".txt", "linked.txt", "memo.text", "reports.pdf/inner.txt"}},
      {"a directory named reports.pdf is never listed", {pdf}, false, false, {"paper.pdf"}},
      {"a link to a directory is walked like one",
       {pdf},
       true,
       false,
       {"paper.pdf", "reports.pdf/inner.pdf", "shortcut/far.pdf"}},
      {"files without extension: \"notes.\" and README", {}, false, true, {"README", "notes."}},
      // The extension comes from the entry's own name, not from "old.docs".
      {"files without extension, recursing",
       {},
       true,
       true,
       {"README", "notes.", "old.docs/README"}},
      {"the remaining groups",
       {&FileTypes::Web, &FileTypes::Xml, &FileTypes::Spreadsheet, &FileTypes::Presentation},
       false,
       false,
       {"data.xml", "deck.pptm", "page.HTML", "sheet.xlsx"}},
      {"archive.tar.gz is a gz file, which no group holds",
       {word, text, pdf, &FileTypes::Web, &FileTypes::Xml, &FileTypes::Spreadsheet,
        &FileTypes::Presentation},
       false,
       false,
       {".txt", "REPORT.DOCX", "data.xml", "deck.pptm", "linked.txt", "memo.text", "page.HTML",
        "paper.pdf", "report.Docx", "sheet.xlsx"}},
      {"nothing selected", {}, true, false, {}},
  };
  const std::string root = dir_.file("root");
  for (const Case& c : cases) {
    std::vector<std::string> files = Walk(root, c.groups, c.recurse, c.noExtension);
    EXPECT_TRUE(DirectoriesAreContiguous(files)) << c.name;
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (const std::string& name : c.expected) expected.push_back(root + "/" + name);
    EXPECT_EQ(files, expected) << c.name;
  }
}

TEST_F(WalkTest, GroupsInAnyOrderSelectTheSameFiles) {
  const std::vector<Group> orders[] = {
      {&FileTypes::Text, &FileTypes::Portable, &FileTypes::WordProcessing},
      {&FileTypes::WordProcessing, &FileTypes::Text, &FileTypes::Portable, &FileTypes::Text},
      {&FileTypes::Portable, &FileTypes::WordProcessing, &FileTypes::Text},
  };
  std::vector<std::string> first = Walk(dir_.file("root"), orders[0], true, false);
  std::sort(first.begin(), first.end());
  EXPECT_EQ(first.size(), 11u);
  for (const auto& order : orders) {
    std::vector<std::string> files = Walk(dir_.file("root"), order, true, false);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, first);
  }
}

TEST_F(WalkTest, PathsKeepTheStartPathAsGivenAndTheListIsAppendedTo) {
  FileTypes types;
  types.Portable();
  std::vector<std::string> files = {"kept"};
  FileSystem walk(dir_.file("root") + "/", types, false, false, files);
  walk.Get();
  EXPECT_EQ(files, (std::vector<std::string>{"kept", dir_.file("root") + "//paper.pdf"}));

  files.clear();
  FileSystem empty(dir_.file("empty"), types, true, true, files);
  empty.Get();
  EXPECT_TRUE(files.empty());
}

TEST_F(WalkTest, TheStartPathMustBeAnExistingDirectory) {
  Link("loop", dir_.file("loop"));
  Link("root", dir_.file("root-link"));
  Link("root/paper.pdf", dir_.file("file-link"));
  struct Case {
    const char* name;
    std::string path;
    int error;  // 0: accepted
  } cases[] = {
      {"a directory", dir_.file("root"), 0},
      {"a link to a directory", dir_.file("root-link"), 0},
      {"a relative path, against the current directory", ".", 0},
      {"missing", dir_.file("missing"), kPathMissing},
      {"below a file", dir_.file("root/paper.pdf/x"), kPathMissing},
      {"empty", "", kPathMissing},
      // Not missing, but its status cannot be read (a loop of links): the
      // same as missing, where the status query would throw.
      {"a link to itself", dir_.file("loop"), kPathMissing},
      {"a name too long to look up", dir_.file(std::string(300, 'n')), kPathMissing},
      {"a file", dir_.file("root/paper.pdf"), kPathNotDirectory},
      {"a link to a file", dir_.file("file-link"), kPathNotDirectory},
      {"a device", "/dev/null", kPathNotDirectory},
  };
  for (const Case& c : cases) {
    int thrown = 0;
    try {
      FileSystem::ValidateInitialPath(c.path);
    } catch (FileSystemError error) {
      thrown = error;
    }
    EXPECT_EQ(thrown, c.error) << c.name;
  }
  // Get checks before walking: nothing is added for a bad start path.
  FileTypes types;
  types.Portable();
  std::vector<std::string> files;
  FileSystem walk(dir_.file("root/paper.pdf"), types, true, true, files);
  EXPECT_THROW(walk.Get(), FileSystemError);
  EXPECT_TRUE(files.empty());
}

// Each directory is entered once per walk, however many links lead to it:
// levels of two links each to the next would otherwise double the walk at
// every level.
TEST_F(WalkTest, LinksLeadingToADirectoryTwiceListItsFilesOnce) {
  const int kLevels = 16;
  dir_.writeFile("lattice/d" + std::to_string(kLevels - 1) + "/bottom.txt", "x");
  for (int level = 0; level + 1 < kLevels; ++level) {
    const std::string here = dir_.file("lattice/d" + std::to_string(level));
    ASSERT_EQ(::mkdir(here.c_str(), 0700), 0) << here;
    const std::string next = "../d" + std::to_string(level + 1);
    ASSERT_NO_FATAL_FAILURE(Link(next, here + "/a"));
    ASSERT_NO_FATAL_FAILURE(Link(next, here + "/b"));
  }
  FileTypes types;
  types.Text();
  std::vector<std::string> files;
  FileSystem walk(dir_.file("lattice/d0"), types, true, false, files);
  walk.Get();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].substr(files[0].size() - 11), "/bottom.txt");
  EXPECT_TRUE(walk.problems().empty());
}

// A directory is closed before its subdirectories are walked: a deep tree
// needs one descriptor, not one per level.
TEST_F(WalkTest, ADeepTreeIsWalkedWithFewDescriptors) {
  const int kLevels = 300;
  std::string deep = dir_.file("deep");
  for (int level = 0; level < kLevels; ++level) deep += "/d";
  dir_.writeFile("deep/top.txt", "top");
  dir_.writeFile(deep.substr(dir_.path().size() + 1) + "/bottom.txt", "bottom");
  FileTypes types;
  types.Text();
  std::vector<std::string> files;
  FileSystem walk(dir_.file("deep"), types, true, false, files);
  {
    pemb_test::DescriptorLimit limit(8);
    walk.Get();
  }
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{deep + "/bottom.txt", dir_.file("deep/top.txt")}));
  EXPECT_TRUE(walk.problems().empty());
}

// What the walk cannot read it keeps for the caller to report, and goes on.
TEST_F(WalkTest, ADirectoryThatCannotBeOpenedIsKeptAsAProblem) {
  FileTypes types;
  types.Text();
  std::vector<std::string> files;
  FileSystem walk(dir_.file("root"), types, true, false, files);
  {
    pemb_test::DescriptorLimit limit(0);
    walk.Get();
  }
  EXPECT_TRUE(files.empty());
  ASSERT_EQ(walk.problems().size(), 1u);
  EXPECT_EQ(walk.problems()[0].path, dir_.file("root"));
  EXPECT_EQ(walk.problems()[0].error, EMFILE);
  // A later walk starts with none; links to nothing are no problem.
  walk.Get();
  EXPECT_FALSE(files.empty());
  EXPECT_TRUE(walk.problems().empty());
}

TEST(FileTypesTest, GroupsHoldTheirExtensionsAndLookUpsFoldCase) {
  struct Case {
    Group group;
    std::set<std::string> extensions;
  } cases[] = {
      {&FileTypes::WordProcessing, {"doc", "docx", "docm", "rtf"}},
      {&FileTypes::Spreadsheet, {"xls", "xlsx", "xlsm"}},
      {&FileTypes::Presentation, {"ppt", "pptx", "pptm"}},
      {&FileTypes::Text, {"txt", "text"}},
      {&FileTypes::Web, {"htm", "html", "shtml"}},
      {&FileTypes::Xml, {"xml"}},
      {&FileTypes::Portable, {"pdf"}},
  };
  for (const Case& c : cases) {
    FileTypes types;
    EXPECT_TRUE(types.Empty());
    (types.*c.group)();
    (types.*c.group)();
    EXPECT_EQ(types.Extensions(), c.extensions) << *c.extensions.begin();
  }
  FileTypes types;
  types.WordProcessing();
  std::string extension = "DocX";
  EXPECT_TRUE(types.Exists(extension));
  EXPECT_EQ(extension, "docx");  // the caller's text is lower-cased
  std::string other = "PDF";
  EXPECT_FALSE(types.Exists(other));
  EXPECT_EQ(other, "pdf");
}

TEST(FileTypesTest, TheTypeTestReadsTheNameOnly) {
  FileTypes types;
  types.Text();
  std::vector<std::string> files;
  FileSystem withoutExtension(types, false, true, files);
  FileSystem withExtensionOnly(types, false, false, files);
  EXPECT_TRUE(withoutExtension.startPath().empty());
  struct Case {
    const char* path;
    bool withoutExtension;  // accepted when files without extension are
    bool withExtensionOnly;
  } cases[] = {
      {"dir/a.TXT", true, true},        {"dir/a.txt.bak", false, false},
      {"old.docs/README", true, false}, {"dir/notes.", true, false},
      {"dir/.txt", true, true},         {"README", true, false},
      {"a.text", true, true},           {"x.y/z.txt", true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(withoutExtension.IsValidType(c.path), c.withoutExtension) << c.path;
    EXPECT_EQ(withExtensionOnly.IsValidType(c.path), c.withExtensionOnly) << c.path;
  }
}

}  // namespace

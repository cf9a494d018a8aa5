// The indexer's rewrite of the text-link match output with lead terms and
// type names, and the failures that must leave the output as it was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "common/CMessage.h"

namespace {

using pemb_test::kOrg;
using pemb_test::kPerson;

// Eight "Null" fields joined by tabs, used to pad lines around the field count that triggers a
// rewrite: in mode T, the eleven-field case stays as written and the twelve-field pseudo-term case
// is rewritten.
const std::string kNulls8 = "Null\tNull\tNull\tNull\tNull\tNull\tNull\tNull";

// True when the file can be opened for reading.
bool Exists(const std::string& path) { return std::ifstream(path).is_open(); }

class RewriteTest : public pemb_test::DicoTest {
 protected:
  // A dictionary whose match output is open in `mode`, the file then
  // replaced by `content`.
  void Open(const char* mode, const std::string& content, const char* speed = "0",
            int language = PEMB::LANG_ENGLISH) {
    // Builds a text-link model with the output mode, file name and speed settings and sends the
    // project's output to the temporary directory. It adds john (Person) as the lead of johnny
    // (Organization), acme as its own lead and globex as a pseudo term. `content` is written last,
    // after initialise, so the rewrite reads exactly that text.
    pemb_test::TextModelBuilder model = pemb_test::LinkModel(static_cast<PEMB::eLang>(language));
    model.Setting("IndexationSettings", "TLAOutputMode", mode)
        .Setting("IndexationSettings", "TLAOutputFile", "links.txt")
        .Setting("IndexationSettings", "OptimiseSpeed", speed);
    Make(model);
    std::string dir = outDir.path();
    project.setOutputRepositoryDir(dir);
    PEMB::DvmConcept* lead = dico->addTerm("john", kPerson, 100);
    lead->setLeadTerm(lead, true, true);
    dico->addTerm("johnny", kOrg, 101)->setLeadTerm(lead, true, true);
    dico->addTerm("acme", kOrg, 200)->setLeadTerm(dico->findConcept("acme"), true, true);
    dico->addPseudoTerm("globex", kOrg, 300);
    // Whatever initialise prints is captured and thrown away.
    testing::internal::CaptureStdout();
    dico->initialise();
    testing::internal::GetCapturedStdout();
    outDir.writeFile("links.txt", content);
  }
  void Rewrite() {
    // The indexer is destroyed at the end of this scope, and its destructor performs the rewrite.
    PEMB::DvmIndexImp0 indexer(*dico);
    // The destructor rewrites.
  }
  // Only warnings count: a message of any other level that contains `part` is ignored.
  bool Warned(const std::string& part) const {
    for (const PEMB::CMessage& message : callback.messages()) {
      if (message.getMessageLevel() == PEMB::CMessage::MSG_WARNING &&
          message.getMessage().find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  pemb_test::TempDir outDir;
};

TEST_F(RewriteTest, Lines) {
  // In the follow-term case, johnny becomes its lead john, but its type name stays Organization,
  // johnny's own type, rather than john's Person; acme is its own lead and keeps Organization.
  struct Case {
    const char* name;
    const char* mode;
    const char* speed;
    std::string in;
    std::string out;  // empty: the file is untouched and no ".old" made
  } const cases[] = {
      {"empty mode", "", "0", "johnny\tX\n", ""},
      {"speed on", "T", "1", "johnny\tX\n", ""},
      {"follow term becomes its lead, typed by its own type name", "T", "0",
       "johnny\tX\tacme\tY\t" + kNulls8 + "\tset/p\tdoc\tsentence\n",
       "john\tOrganization\tacme\tOrganization\t" + kNulls8 + "\tset/p\tdoc\tsentence\n"},
      {"all Null", "T", "0", "a\tNull\tb\tNull\tc\tNull\td\tNull\te\tNull\tf\tNull\n",
       "a\tNull\tb\tNull\tc\tNull\td\tNull\te\tNull\tf\tNull\n"},
      {"eleven fields", "T", "0", "johnny\tX\t" + kNulls8 + "\tNull\n",
       "johnny\tX\t" + kNulls8 + "\tNull\n"},
      {"blank line dropped", "T", "0", "x\n\ny\n", "x\ny\n"},
      {"empty field keeps pairs in place", "T", "0", "\tX\tjohnny\tY\t" + kNulls8 + "\n",
       "\tX\tjohn\tOrganization\t" + kNulls8 + "\n"},
      {"pseudo term", "T", "0", "globex\tX\t" + kNulls8 + "\tNull\tNull\n",
       "globex\tOrganization\t" + kNulls8 + "\tNull\tNull\n"},
      {"unknown term kept", "T", "0", "nobody\tX\t" + kNulls8 + "\tNull\tNull\n",
       "nobody\tX\t" + kNulls8 + "\tNull\tNull\n"},
      {"trace: one field in front", "D", "0",
       "input : John\noutput s/p: doc\tjohnny\tX\t" + kNulls8 + "\tNull\tNull\n\n",
       "input : John\noutput s/p: doc\tjohn\tOrganization\t" + kNulls8 + "\tNull\tNull\n"},
      {"base form stays as written", "B", "0", "1\t0\t1\tjohnny\tX\t" + kNulls8 + "\n\n", ""},
  };
  for (const Case& c : cases) {
    Open(c.mode, c.in, c.speed);
    Rewrite();
    // An empty `out` means the file must be unchanged and no .old copy made. Otherwise the file
    // must equal `out`, even when `out` equals `in`, and links.txt.old must hold `in`.
    const std::string expected = c.out.empty() ? c.in : c.out;
    EXPECT_EQ(expected, outDir.readFile("links.txt")) << c.name;
    EXPECT_EQ(!c.out.empty(), Exists(outDir.file("links.txt.old"))) << c.name;
    if (!c.out.empty()) {
      EXPECT_EQ(c.in, outDir.readFile("links.txt.old")) << c.name;
    }
    EXPECT_FALSE(Exists(outDir.file("new_links.txt"))) << c.name;
    // Every case reuses the same directory, so the .old copy is removed before the next case's
    // Exists check.
    std::remove(outDir.file("links.txt.old").c_str());
  }
}

// In mode T, even a one-field line left as it was produces a .old copy, so the stale content must
// give way to "current\n".
TEST_F(RewriteTest, SecondRunReplacesTheOldFile) {
  outDir.writeFile("links.txt.old", "stale\n");
  Open("T", "current\n");
  Rewrite();
  EXPECT_EQ("current\n", outDir.readFile("links.txt.old"));
}

TEST_F(RewriteTest, FailuresKeepTheOutput) {
  // The output gone: nothing to rewrite, nothing made.
  Open("T", "x\n");
  // With the output removed after Open, the read fails: the warning names the file, and neither
  // new_links.txt nor a .old copy appears.
  std::remove(outDir.file("links.txt").c_str());
  Rewrite();
  EXPECT_TRUE(Warned("links.txt\" cannot be read"));
  EXPECT_FALSE(Exists(outDir.file("new_links.txt")));
  EXPECT_FALSE(Exists(outDir.file("links.txt.old")));

  // The rewritten copy cannot be made: the output stays whole.
  Open("T", "johnny\tX\n");
  // Writing a file inside new_links.txt makes that name a directory, so the rewritten copy cannot
  // be created and links.txt must stay whole.
  outDir.writeFile("new_links.txt/blocker", "");
  Rewrite();
  EXPECT_TRUE(Warned("new_links.txt\" cannot be written"));
  EXPECT_EQ("johnny\tX\n", outDir.readFile("links.txt"));
  EXPECT_FALSE(Exists(outDir.file("links.txt.old")));
}

}  // namespace

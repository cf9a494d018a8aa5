// The text-link match output: mode letters, destinations, the rank order of
// documents and the rendering of each form through the dictionary's step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/algorithm/string/split.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/patterns/PtnMatcherOutput.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "common/CException.h"

namespace {

using PEMB::CException;
using PEMB::OutputMode;
using PEMB::PtnMatcherOutputDocsManager;
using PEMB::PtnMatcherOutputEnv;
using pemb_test::TlaSet;
using testing::HasSubstr;

using pemb_test::kOrg;
using pemb_test::kPerson;
const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?><ptnmatcher>";

// Every piece, empty ones included.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  // A trailing separator leaves a last empty piece, so "a\tb\n" split on '\n' gives {"a\tb", ""};
  // callers either skip empty pieces or expect one piece more than there are lines.
  boost::split(pieces, text, [separator](char c) { return c == separator; });
  return pieces;
}

// Each mode string must set exactly the listed bits among the eight OutputMode values, where bit i
// set means isOutputMode(i) is true. So "R" at 0x38 turns on modes 3, 4 and 5 and nothing else, a
// null mode turns on none, and "", "xml" and "T" share the single bit 1.
TEST(MatchOutputEnv, ModeLetters) {
  struct Case {
    const char* mode;
    unsigned bits;
  } const cases[] = {
      {"B", 0x04}, {"c", 0x01}, {"D", 0x82},   {"d", 0x82}, {"F", 0x78}, {"m", 0x28},
      {"P", 0x08}, {"R", 0x38}, {"xml", 0x02}, {"", 0x02},  {"T", 0x02}, {nullptr, 0},
  };
  pemb_test::TempDir dir;
  for (const Case& c : cases) {
    const std::string name = c.mode == nullptr ? "none" : c.mode;
    PtnMatcherOutputEnv env;
    // A fresh env per case, so no mode carries over from the previous string.
    ASSERT_EQ(0, env.init(c.mode, dir.file("out.txt").c_str(), true, "windows-1252")) << name;
    for (int bit = 0; bit < 8; ++bit) {
      EXPECT_EQ(((c.bits >> bit) & 1) != 0, env.isOutputMode(static_cast<OutputMode>(bit)))
          << name << " bit " << bit;
    }
    // The mode set is bounded at eight: asking one past the end throws for every case, the null
    // mode included.
    EXPECT_THROW(env.isOutputMode(static_cast<OutputMode>(8)), std::out_of_range) << name;
  }
}

// With "stdout" as destination there is no file stream. The head is written during init, so
// capture has to start before init and is read only after the env's block has closed.
TEST(MatchOutputEnv, StdoutTakesHeadAndTailInXml) {
  testing::internal::CaptureStdout();
  {
    PtnMatcherOutputEnv env;
    EXPECT_EQ(0, env.init("P", "stdout", true, "windows-1252"));
    EXPECT_EQ(nullptr, env.getFStream());
    // Closing still returns 0 here, and the expected capture below shows the closing tag is
    // written all the same.
    EXPECT_EQ(0, env.closeOutput()) << "the standard output is left alone";
  }
  // Nothing was matched, so the capture is the head directly followed by the closing tag and one
  // newline.
  EXPECT_EQ(std::string(kXmlHead) + "</ptnmatcher>\n", testing::internal::GetCapturedStdout());
}

// Closing a file output before the env is destroyed drops its stream, and the later destruction
// adds no closing tag: the file holds exactly kXmlHead.
TEST(MatchOutputEnv, ClosedFileTakesNoTail) {
  pemb_test::TempDir dir;
  {
    PtnMatcherOutputEnv env;
    ASSERT_EQ(0, env.init("M", dir.file("out.xml").c_str(), true, "windows-1252"));
    env.closeOutput();
    EXPECT_EQ(nullptr, env.getOutputStream());
  }
  // Read after the block, so anything the env's destructor would write is already in the file.
  EXPECT_EQ(kXmlHead, dir.readFile("out.xml"));
}

// MatchOutputPath joins a bare file name to the directory and passes "stdout" through unchanged.
// It refuses an empty name, an absolute one, one holding a slash or backslash, or one holding ".."
// anywhere (even inside "x..y"). A refusal is a CException of code 1003 whose message quotes the
// name.
TEST(MatchOutputPath, NamesThatLeaveTheDirectoryAreRefused) {
  struct Case {
    const char* name;
    const char* expected;  // null: refused
  } const cases[] = {
      {"stdout", "stdout"}, {"links.txt", "/out/links.txt"},
      {"", nullptr},        {"/tmp/x", nullptr},
      {"sub/x", nullptr},   {"sub\\x", nullptr},
      {"..", nullptr},      {"x..y", nullptr},
  };
  for (const Case& c : cases) {
    if (c.expected != nullptr) {
      EXPECT_EQ(c.expected, PEMB::MatchOutputPath("/out", c.name)) << c.name;
      continue;
    }
    try {
      PEMB::MatchOutputPath("/out", c.name);
      // Reached only when the call returned instead of throwing.
      ADD_FAILURE() << "accepted " << c.name;
    } catch (const CException& e) {
      EXPECT_EQ(1003, e.getErrorCode()) << c.name;
      EXPECT_THAT(e.getMessage(), HasSubstr("\"" + std::string(c.name) + "\"")) << c.name;
    }
  }
}

// Documents through the second rendering entry, which needs no matcher.
class DocsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mode "C" writes one tab-separated line per match; Written reads each back by its first
    // field.
    ASSERT_EQ(0, manager->init("C", dir.file("out.txt").c_str(), true, "windows-1252"));
  }
  // Sets only the first text, t1, which lands in the first field of the written line. The sentence
  // is passed by non-const reference, so a named local is needed.
  void Line(int key, const char* t1, int sentenceId) {
    std::string sentence = "s";
    manager->outputMatches(key, t1, "", "", "", "", "", "", "", "", sentence, sentenceId, 0, 0, 0);
  }
  // The first field of each line written so far.
  std::vector<std::string> Written() {
    // The file then shows exactly what the manager has released so far; lines of documents it
    // still holds are not in it yet.
    manager->getEnv().getFStream()->flush();
    std::vector<std::string> firsts;
    for (const std::string& line : Split(dir.readFile("out.txt"), '\n')) {
      // Skips the empty piece after the final newline.
      if (!line.empty()) firsts.push_back(Split(line, '\t')[0]);
    }
    return firsts;
  }

  pemb_test::TempDir dir;
  // Held by pointer so a test can destroy the manager midway with reset and then read what
  // destruction wrote.
  std::unique_ptr<PtnMatcherOutputDocsManager> manager{new PtnMatcherOutputDocsManager()};
};

// Documents are released in the order they were started: ending 2 writes nothing while 1 is still
// open ahead of it, and ending 1 then releases both. Within a document, lines come out by sentence
// id, so "first-a" (id 1) precedes "first-b" (id 2) though it was given second.
TEST_F(DocsManagerTest, DocumentsAreWrittenInRankOrder) {
  using V = std::vector<std::string>;
  manager->startDoc(1);
  manager->startDoc(2);
  manager->startDoc(3);
  Line(1, "first-b", 2);
  Line(1, "first-a", 1);
  Line(2, "second", 1);
  Line(3, "third", 1);
  // Key 9 was never started, so its line never appears and ending 9 changes nothing.
  Line(9, "never started", 1);
  struct Step {
    int endedKey;
    V written;
  } const steps[] = {
      {2, {}},
      {1, {"first-a", "first-b", "second"}},
      {9, {"first-a", "first-b", "second"}},
      {3, {"first-a", "first-b", "second", "third"}},
  };
  // Each step checks everything written so far, not just the ended document's lines.
  for (const Step& step : steps) {
    manager->endDoc(step.endedKey);
    EXPECT_EQ(step.written, Written()) << "after ending " << step.endedKey;
  }
  // A line and a second endDoc for a document already written are dropped: the total stays at
  // four.
  Line(1, "after its end", 1);
  manager->endDoc(1);
  EXPECT_EQ(4u, Written().size()) << "a written document takes no more lines";
}

// Document 0 is never ended, yet destroying the manager writes it, and ahead of document 1, which
// was ended but waited behind it. The three pieces are the two lines and the empty one after the
// last newline.
TEST_F(DocsManagerTest, HeldDocumentsAreWrittenWhenTheOutputEnds) {
  manager->startDoc(0);
  Line(0, "unfinished", 1);
  manager->startDoc(1);
  Line(1, "finished", 1);
  manager->endDoc(1);
  manager.reset();
  const std::vector<std::string> lines = Split(dir.readFile("out.txt"), '\n');
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ("unfinished", Split(lines[0], '\t')[0]);
  EXPECT_EQ("finished", Split(lines[1], '\t')[0]);
}

// The second entry takes nine texts and the sentence. In mode "C" texts three and four ("cat",
// "dog") move to the second half, giving 25 fields: a b e f, eight Null, i, then cat dog g h and
// eight Null. In mode "T" the line ends with i and the sentence, where each occurrence of cat or
// dog is wrapped in <* *> and the newline becomes a blank.
TEST_F(DocsManagerTest, SecondRenderingEntry) {
  struct Case {
    const char* mode;
    std::vector<std::string> fields;
  } const cases[] = {
      {"C",
       {"a",   "b",   "e", "f", "Null", "Null", "Null", "Null", "Null", "Null", "Null", "Null", "i",
        "cat", "dog", "g", "h", "Null", "Null", "Null", "Null", "Null", "Null", "Null", "Null"}},
      {"T",
       {"a", "b", "e", "f", "Null", "Null", "Null", "Null", "Null", "Null", "Null", "Null", " ",
        "i", "<*cat*> and <*dog*> <*cat*>"}},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir out;
    {
      // Scoped so the manager is destroyed, and its file closed, before the file is read.
      PtnMatcherOutputDocsManager docs;
      ASSERT_EQ(0, docs.init(c.mode, out.file("o.txt").c_str(), true, "windows-1252"));
      docs.startDoc(0);
      std::string sentence = "cat and\ndog cat";
      docs.outputMatches(0, "a", "b", "cat", "dog", "e", "f", "g", "h", "i", sentence, 1, 0, 0, 0);
      docs.endDoc(0);
    }
    const std::string text = out.readFile("o.txt");
    ASSERT_FALSE(text.empty()) << c.mode;
    EXPECT_EQ('\n', text.back()) << c.mode;
    // The line must end in one newline; dropping it must leave exactly the expected fields.
    EXPECT_EQ(c.fields, Split(text.substr(0, text.size() - 1), '\t')) << c.mode;
  }
}

// The directory "missing" does not exist, so opening fails: init returns -1, the manager stays
// uninitialised and the env holds no output stream.
TEST(DocsManager, UnopenableFileLeavesItUninitialised) {
  pemb_test::TempDir dir;
  PtnMatcherOutputDocsManager manager;
  EXPECT_EQ(-1, manager.init("T", dir.file("missing/out.txt").c_str(), true, "windows-1252"));
  EXPECT_FALSE(manager.isInitialised());
  EXPECT_EQ(nullptr, manager.getEnv().getOutputStream());
}

// ------------------------------------------------------------ through the dictionary

const std::vector<TlaSet> kSets = {
    {"employment",
     {{"works", "1", "$Person works for $Organization", {"$1\t#1\t$4\t#4"}, {}},
      {"leads",
       "2",
       "$Person leads $Organization",
       {"$1\t#1", "Null", "$3\t#3", "$1\t#1\t$3\t#3"},
       {}}}},
};

// Runs whole sentences through the dictionary's matching step with the kSets patterns, then reads
// back the file that step wrote.
class MatchOutputDicoTest : public pemb_test::DicoTest {
 protected:
  // Matches the sentences as one document and returns the output file.
  std::string Run(const char* mode,
                  const std::vector<std::vector<std::pair<const char*, int>>>& sentences,
                  const char* hitOnly = "1") {
    pemb_test::TextModelBuilder model = pemb_test::LinkModel();
    // The output file name is taken under the output repository dir set below; hitOnly "1" leaves
    // out sentences without a hit.
    model.Setting("IndexationSettings", "TLAOutputMode", mode)
        .Setting("IndexationSettings", "TLAOutputFile", "links.txt")
        .Setting("IndexationSettings", "TLAHitOnly", hitOnly);
    // Adds the Company word-list variable with two words and the employment set, where "works" has
    // one format and "leads" four, one of them Null.
    pemb_test::AddTextLinks(model.Get(), PEMB::LANG_ENGLISH, {},
                            {{"Company", {"Initech|Globex Corp"}, {}}}, kSets);
    Make(model);
    std::string dir = outDir.path();
    // Set before initialise, which opens links.txt under this directory.
    project.setOutputRepositoryDir(dir);
    // These terms carry the same person and organization tags as the sentence words below.
    dico->addTerm("john", kPerson, 100);
    dico->addTerm("acme", kOrg, 200);
    // initialise prints to stdout; capturing and discarding it keeps that out of the test log.
    testing::internal::CaptureStdout();
    dico->initialise();
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(dico->getMatchOutput().isInitialised()) << mode;
    PEMB::Document document;
    // "doc-1" is the name the output file shows for the document.
    document.init(1, "doc-1", 0, "", "", 0);
    // Key 0 brackets every sentence as one document.
    dico->getMatchOutput().startDoc(0);
    unsigned id = 0;
    for (const auto& words : sentences) {
      // Sentence ids run 1, 2, ... in the given order.
      PEMB::Sentence sentence(static_cast<int>(++id));
      int offset = 0;
      for (const auto& word : words) {
        sentence.addToken(word.first, offset, word.second, "");
        // Each word takes five offset units.
        offset += 5;
      }
      dico->doPtnMatching(document, sentence, 0);
    }
    dico->getMatchOutput().endDoc(0);
    // Destroying the dictionary writes held documents and closes the file before it is read.
    dico.reset();
    return outDir.readFile("links.txt");
  }

  pemb_test::TempDir outDir;
};

// kWorks fits the "works" pattern, kLeads fits "leads", and kNoHit fits neither.
const std::vector<std::pair<const char*, int>> kWorks = {
    {"John", kPerson}, {"works", -1}, {"for", -1}, {"Acme", kOrg}};
const std::vector<std::pair<const char*, int>> kLeads = {
    {"John", kPerson}, {"leads", -1}, {"Acme", kOrg}};
const std::vector<std::pair<const char*, int>> kNoHit = {{"nothing", -1}, {"here", -1}};

// Each mode's parts must appear in the listed order. The search for a part resumes just past the
// end of the previous one, so in "T" the John mark must precede the Acme mark.
TEST_F(MatchOutputDicoTest, Forms) {
  struct Case {
    const char* mode;
    std::vector<std::string> parts;  // in this order in the file
  } const cases[] = {
      {"T", {"john\tPerson\tacme\tOrganization\t", "\temployment/works\t", "<*John*>", "<*Acme*>"}},
      {"d",
       {"input : ", "\ninputForMatching : ", "$Person[John]",
        "\noutput employment/works: ", "\tjohn\tPerson", "\n\n"}},
      {"P",
       {kXmlHead, "<sentence formatching=\"$Person works for $Organization\">",
        "<hit><set>employment</set><pattern>works</pattern><output>",
        "</output><tk type=\"token\">", "</tk></hit></sentence>", "</ptnmatcher>\n"}},
      {"F",
       {kXmlHead, "<hit>", "<tk type=\"var\" name=\"Person\" leadterm=\"John\">John</tk>",
        "</hit></sentence></ptnmatcher>\n"}},
  };
  for (const Case& c : cases) {
    const std::string text = Run(c.mode, {kWorks, kNoHit});
    size_t at = 0;
    for (const std::string& part : c.parts) {
      const size_t found = text.find(part, at);
      ASSERT_NE(std::string::npos, found)
          << c.mode << ": \"" << part << "\" after " << at << " in\n"
          << text;
      at = found + part.size();
    }
    // With hit-only on, the kNoHit sentence leaves no trace in any form.
    EXPECT_EQ(std::string::npos, text.find("nothing")) << c.mode << ": hit-only";
  }
}

// One match in mode "C" writes one line, so the split yields it plus the empty piece after the
// newline. Field 12 holds the document name, the slot the ninth text fills through the second
// entry.
TEST_F(MatchOutputDicoTest, TwoRenderingLinesHoldTwentyFiveFields) {
  const std::string text = Run("C", {kWorks});
  const std::vector<std::string> lines = Split(text, '\n');
  ASSERT_EQ(2u, lines.size()) << text;
  const std::vector<std::string> fields = Split(lines[0], '\t');
  ASSERT_EQ(25u, fields.size()) << lines[0];
  EXPECT_EQ("doc-1", fields[12]);
}

// Mode "B" first writes a legend, each block ended by a blank line: every format with its number
// ("works" 1, the three non-Null "leads" formats 201 to 203), then the types sorted by name with
// their tags, then each word-list variable with its words. The match lines follow.
TEST_F(MatchOutputDicoTest, BaseFormNumbersFormatsAndDocuments) {
  const std::string text = Run("B", {kLeads, kWorks, kLeads});
  const std::string legend =
      "1\tworks\t$1\t#1\t$4\t#4\n"
      "201\tleads\t$1\t#1\n202\tleads\t$3\t#3\n203\tleads\t$1\t#1\t$3\t#3\n\n"
      "Organization\t5\nPerson\t3\n\n"
      "Company\tInitech\tGlobex Corp\n\n";
  EXPECT_EQ(legend, text.substr(0, legend.size()));
  struct Case {
    const char* name;
    const char* line;
  } const cases[] = {
      {"first sentence numbers the document", "\n1\tdoc-1\n\n1\t0\t201\tjohn\tPerson\t"},
      {"the legend's number of $3 #3", "\n1\t0\t202\tacme\tOrganization\t"},
      {"later sentences carry 0", "\n0\t1\t1\tjohn\tPerson\tacme\t"},
      {"third sentence", "\n0\t1\t203\tjohn\tPerson\tacme\t"},
  };
  for (const Case& c : cases) EXPECT_THAT(text, HasSubstr(c.line)) << c.name;
  // The Null format of "leads" takes no number, so no line carries 204.
  EXPECT_EQ(std::string::npos, text.find("\t204\t")) << "the Null format has no number";
  // Three sentences, yet the document line appears once.
  EXPECT_EQ(text.find("1\tdoc-1"), text.rfind("1\tdoc-1")) << "one document number";
}

// With hit-only off, mode "D" traces the sentence without a hit too, in sentence-id order.
TEST_F(MatchOutputDicoTest, WithoutHitOnlyTheTraceKeepsEverySentence) {
  const std::string text = Run("D", {kNoHit, kWorks}, "0");
  EXPECT_THAT(text, HasSubstr("input : nothing here\n"));
  EXPECT_LT(text.find("nothing"), text.find("John")) << "sentence ids in order";
}

// An output name taken by a directory makes initialise warn, naming the path, instead of throwing,
// and leaves the match output uninitialised.
TEST_F(MatchOutputDicoTest, UnopenableFileWarnsAndWritesNothing) {
  pemb_test::TextModelBuilder model;
  model.Language(PEMB::LANG_ENGLISH)
      .Setting("IndexationSettings", "ApplyTLA", "1")
      .Setting("IndexationSettings", "TLAOutputMode", "T")
      .Setting("IndexationSettings", "TLAOutputFile", "taken");
  Make(model);
  // Writing taken/x makes "taken" a directory, so no output file of that name can be opened.
  outDir.writeFile("taken/x", "");  // a directory where the file should be
  std::string dir = outDir.path();
  project.setOutputRepositoryDir(dir);
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(dico->initialise());
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(dico->getMatchOutput().isInitialised());
  bool warned = false;
  // Only a message at warning level that contains the full path of the file counts.
  for (const PEMB::CMessage& message : callback.messages()) {
    warned |= message.getMessageLevel() == PEMB::CMessage::MSG_WARNING &&
              message.getMessage().find(outDir.file("taken")) != std::string::npos;
  }
  EXPECT_TRUE(warned) << "a warning names the file";
}

}  // namespace

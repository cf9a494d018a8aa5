/*
 * Tests SynonymesLoader's two ways of reading rules, and the forced and target rule collections.
 * RecordingLoader stands in for a real loader: every line reaches its addRule, which stores the
 * line and answers with parseSynoField's code. The tests can therefore see which lines were read
 * and which were refused. loadresources takes lines from a resource's user synonyms and sends a
 * warning for a refused line through the resource's callback. loadext reads a file of
 * length-prefixed scrambled records. SynonymesForced and SynonymesTarget are fed the same lines to
 * compare what each keeps.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/ScrambledRecord.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::Int32Bytes;
using pemb_test::ScrambledRecord;

// Keeps every line it is given and accepts those with a TAB.
class RecordingLoader : public PEMB::SynonymesLoader {
 public:
  // The line is stored before it is parsed, so refused lines are recorded too; the file test
  // relies on this to show that a refused record is read past.
  int addRule(const char* line) override {
    lines.push_back(line);
    std::string source, target;
    return PEMB::parseSynoField(line, source, target);
  }
  std::vector<std::string> lines;
};

class SynonymResource : public pemb_test::FakeResource {
 public:
  // Hands back the configured lines as the resource's user synonyms.
  void getUserSynonyms(std::vector<std::string>& out) override { out = synonyms; }
  std::vector<std::string> synonyms;
};

TEST(SynonymLoaderTest, ResourceLinesReportRejectsOnlyWithDetails) {
  // The warning for a refused line is a detail-level message. With sendDetails off no message is
  // sent, but all three lines still reach addRule. With it on, exactly one warning names the line
  // that has no TAB.
  for (bool details : {false, true}) {
    pemb_test::RecordingCallback callback;
    callback.sendDetails = details;
    SynonymResource resource;
    resource.callback = &callback;
    resource.synonyms = {"new york\tNY", "no tab here", "bank\tbank account"};
    RecordingLoader loader;
    loader.loadresources(resource, "/root");
    EXPECT_EQ(loader.lines.size(), 3u);
    if (!details) {
      EXPECT_TRUE(callback.messages().empty());
      continue;
    }
    ASSERT_EQ(callback.messages().size(), 1u);
    const PEMB::CMessage& message = callback.messages()[0];
    EXPECT_EQ(message.getMessageID(), 1304);
    EXPECT_EQ(message.getMessageLevel(), PEMB::CMessage::MSG_DETAIL);
    EXPECT_EQ(message.getMessage(), "warning: synonym's rule ignored (bad format): 'no tab here'");
  }
}

TEST(SynonymLoaderTest, RuleRecordFiles) {
  const std::string a = ScrambledRecord("a\tA");
  const std::string b = ScrambledRecord("b\tB");
  // The cases set out the file layout. A leading integer comes first; when it is 0 nothing is
  // read. Records follow until one of these stops the reading: a zero or -1 length, the end of the
  // file, a record or length cut short, or a length too large (100000 here). Records read before
  // the stop are kept, and loadext still returns 0 in every one of these cases. A file shorter
  // than the first integer, or an empty file, reads nothing.
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"closed by a record of length 0",
       Int32Bytes(1) + a + b + Int32Bytes(0) + ScrambledRecord("c\tC"),
       {"a\tA", "b\tB"}},
      {"closed by -1", Int32Bytes(1) + a + Int32Bytes(-1) + b, {"a\tA"}},
      {"ends without a closing record", Int32Bytes(1) + a + b, {"a\tA", "b\tB"}},
      {"ends inside a record", Int32Bytes(1) + a + b.substr(0, 5), {"a\tA"}},
      {"ends inside a length", Int32Bytes(1) + a + "\x03", {"a\tA"}},
      {"overlong record", Int32Bytes(1) + a + Int32Bytes(100000) + b, {"a\tA"}},
      {"rejected lines are read past", Int32Bytes(1) + ScrambledRecord("bad") + a, {"bad", "a\tA"}},
      {"first integer 0", Int32Bytes(0) + a, {}},
      {"shorter than the first integer", "\x01", {}},
      {"empty", "", {}},
  };
  pemb_test::TempDir dir;
  for (const Case& c : cases) {
    RecordingLoader loader;
    EXPECT_EQ(loader.loadext(dir.writeFile("rules.ext", c.content)), 0) << c.name;
    EXPECT_EQ(loader.lines, c.lines) << c.name;
  }
  RecordingLoader loader;
  // Only a file that cannot be opened gives a negative result, and then no line is read.
  EXPECT_LT(loader.loadext(dir.file("missing.ext")), 0);
  EXPECT_TRUE(loader.lines.empty());
}

TEST(SynonymLoaderTest, ForcedAndTargetRules) {
  // Both collections accept and refuse the same lines, as the two result vectors must be equal.
  // The forced collection keeps source and target, in pairs, only for rules anchored at both ends
  // with words between. It drops the "!" of a literal target and leaves out "^ $". The target
  // collection keeps the target of every accepted rule, also without its "!".
  const char* lines[] = {
      "^ new york $\t!NYC",
      "^ big apple $\tNYC",
      "^ start\tS",
      "end $\tE",
      "plain\t!Plain",
      "no tab",
      "^ $\tx",
  };
  PEMB::SynonymesForced forced;
  PEMB::SynonymesTarget targets;
  std::vector<int> forcedResults, targetResults;
  for (const char* line : lines) {
    forcedResults.push_back(forced.addRule(line));
    targetResults.push_back(targets.addRule(line));
  }
  EXPECT_EQ(forcedResults, (std::vector<int>{0, 0, 0, 0, 0, -1, 0}));
  EXPECT_EQ(targetResults, forcedResults);
  EXPECT_EQ(forced.getForcedSynonyms(),
            (std::vector<std::string>{"new york", "NYC", "big apple", "NYC"}));
  EXPECT_EQ(targets.getTargetSynonyms(),
            (std::vector<std::string>{"NYC", "NYC", "S", "E", "Plain", "x"}));
}

}  // namespace

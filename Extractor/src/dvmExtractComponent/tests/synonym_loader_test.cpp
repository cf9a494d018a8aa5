#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "common/DescriptorIO.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

// Keeps every line it is given and accepts those with a TAB.
class RecordingLoader : public PEMB::SynonymesLoader {
 public:
  int addRule(const char* line) override {
    lines.push_back(line);
    std::string source, target;
    return PEMB::parseSynoField(line, source, target);
  }
  std::vector<std::string> lines;
};

class SynonymResource : public pemb_test::FakeResource {
 public:
  void getUserSynonyms(std::vector<std::string>& out) override { out = synonyms; }
  std::vector<std::string> synonyms;
};

std::string int32Bytes(std::int32_t value) {
  const auto raw = static_cast<std::uint32_t>(value);
  std::string bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((raw >> shift) & 0xFF);
  return bytes;
}

// Scrambling is its own inverse, so FSDecodeText writes records too.
std::string record(const std::string& text) {
  std::vector<char> scrambled(text.size() + 1);
  FSDecodeText(static_cast<int>(text.size()), scrambled.data(), scrambled.size(), text.data());
  return int32Bytes(static_cast<std::int32_t>(text.size())) +
         std::string(scrambled.data(), text.size());
}

TEST(SynonymLoaderTest, ResourceLinesReportRejectsOnlyWithDetails) {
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
  const std::string a = record("a\tA");
  const std::string b = record("b\tB");
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"closed by a record of length 0",
       int32Bytes(1) + a + b + int32Bytes(0) + record("c\tC"),
       {"a\tA", "b\tB"}},
      {"closed by -1", int32Bytes(1) + a + int32Bytes(-1) + b, {"a\tA"}},
      {"ends without a closing record", int32Bytes(1) + a + b, {"a\tA", "b\tB"}},
      {"ends inside a record", int32Bytes(1) + a + b.substr(0, 5), {"a\tA"}},
      {"ends inside a length", int32Bytes(1) + a + "\x03", {"a\tA"}},
      {"overlong record", int32Bytes(1) + a + int32Bytes(100000) + b, {"a\tA"}},
      {"rejected lines are read past", int32Bytes(1) + record("bad") + a, {"bad", "a\tA"}},
      {"first integer 0", int32Bytes(0) + a, {}},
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
  EXPECT_LT(loader.loadext(dir.file("missing.ext")), 0);
  EXPECT_TRUE(loader.lines.empty());
}

TEST(SynonymLoaderTest, ForcedAndTargetRules) {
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

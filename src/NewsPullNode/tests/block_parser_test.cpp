// The feed reader's block parser, the command-line split and the small
// string helpers kept beside them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "src/NewsPullNode/ProcessUtil.h"
#include "src/NewsPullNode/ShellChildProcess.h"
#include "src/NewsPullNode/tests/RecordingProcessCallback.h"

namespace {

using pemb_test::RecordingProcessCallback;
using pemb_test::Report;

// The result of one run: every report in order, plus the result text the callback kept.
struct Outcome {
  std::vector<Report> reports;
  std::string result;
  bool operator==(const Outcome& other) const {
    return reports == other.reports && result == other.result;
  }
};

// Produces a printable form for assertion messages, e.g. "result [x] reports: (0,5,[e])".
std::string Describe(const Outcome& outcome) {
  std::string text = "result [" + outcome.result + "] reports:";
  for (const Report& r : outcome.reports) {
    text += " (" + std::to_string(std::get<0>(r)) + "," + std::to_string(std::get<1>(r)) + ",[" +
            std::get<2>(r) + "])";
  }
  return text;
}

// Feeds `output` in chunks of `chunk` bytes (0: whole).
Outcome Parse(const std::string& output, size_t chunk) {
  // The process lives in an inner scope, so it is destroyed before the callback's reports and kept
  // result are copied out.
  RecordingProcessCallback callback;
  {
    CShellChildProcess process(callback);
    // Chunk 0 becomes one slice of the whole output. An empty output produces no call at all.
    if (chunk == 0) chunk = output.size() + 1;
    for (size_t at = 0; at < output.size(); at += chunk) {
      const std::string slice = output.substr(at, chunk);
      process.ParseReadPipe(slice, static_cast<long>(slice.size()));
    }
  }
  return Outcome{callback.reports, callback.keptResult()};
}

// The rule itself, on the whole output at once: a marker at the front acts,
// any other byte goes to the open block.
Outcome Reference(const std::string& output) {
  // The begin markers are at indexes 0–2 and the end markers at 3–5, so marker - 3 gives the kind
  // of an end marker.
  static const char* const kMarkers[] = {"BeginStatusMessage", "BeginErrorMessage",
                                         "BeginResultMessage", "EndStatusMessage",
                                         "EndErrorMessage",    "EndResultMessage"};
  Outcome outcome;
  std::string texts[3];  // status, error, result
  // -1 means no block is open.
  int open = -1;
  size_t at = 0;
  while (at < output.size()) {
    int marker = -1;
    for (int m = 0; m < 6 && marker < 0; ++m) {
      // The comparison fails when fewer bytes remain than the marker's length, so a partial marker
      // at the very end stays text.
      if (output.compare(at, std::strlen(kMarkers[m]), kMarkers[m]) == 0) marker = m;
    }
    if (marker < 0) {
      // Bytes outside any block are dropped.
      if (open >= 0) texts[open] += output[at];
      ++at;
      continue;
    }
    at += std::strlen(kMarkers[marker]);
    // A begin clears its own text and becomes the open block. A block open before it is abandoned
    // without a report.
    if (marker < 3) {
      texts[marker].clear();
      open = marker;
      continue;
    }
    // An end marker closes whatever block is open, yet it reports the text of its own kind. For
    // example, "EndErrorMessage" after a status block reports the last error text again.
    open = -1;
    const std::string& text = texts[marker - 3];
    // Status and error texts are cut at the first zero byte; a result keeps its zero bytes and
    // replaces any earlier result.
    if (marker == 3) outcome.reports.emplace_back(0, 0, text.substr(0, text.find('\0')));
    if (marker == 4) outcome.reports.emplace_back(0, 5, text.substr(0, text.find('\0')));
    if (marker == 5) outcome.result = text;
  }
  return outcome;
}

TEST(BlockParser, BlockCasesInEveryChunkSize) {
  struct Case {
    const char* name;
    std::string output;
    Outcome expected;
  };
  // Example "doubled first letters": the leading B is dropped because no block is open. The status
  // block then holds "EE E", and the extra E before EndStatusMessage becomes text.
  const Case cases[] = {
      {"status keeps its line ends",
       "BeginStatusMessage\nfetching\nEndStatusMessage",
       {{Report{0, 0, "\nfetching\n"}}, ""}},
      {"error block at level 5",
       "BeginErrorMessage no route EndErrorMessage",
       {{Report{0, 5, " no route "}}, ""}},
      {"result kept, not reported",
       "BeginResultMessage<r a='1'/>\nEndResultMessage",
       {{}, "<r a='1'/>\n"}},
      {"text outside blocks dropped",
       "VM warning\nBeginStatusMessage s EndStatusMessage\nstray <x/> text",
       {{Report{0, 0, " s "}}, ""}},
      {"second result replaces the first",
       "BeginResultMessage<one/>EndResultMessage\nBeginResultMessage<two/>EndResultMessage",
       {{}, "<two/>"}},
      {"end marker acts on its own kind",
       "BeginErrorMessage e1 EndErrorMessage BeginStatusMessage s EndErrorMessage",
       {{Report{0, 5, " e1 "}, Report{0, 5, " e1 "}}, ""}},
      {"begin inside a block leaves it unreported",
       "BeginStatusMessage lost BeginResultMessage<r/>EndResultMessage",
       {{}, "<r/>"}},
      {"output ending inside a block",
       "BeginStatusMessage s EndStatusMessage BeginResultMessage<r/>",
       {{Report{0, 0, " s "}}, ""}},
      {"near markers are text",
       "BeginResultMessage Begin EndResult BeginStatus EndResultMessag eEEndResultMessage",
       {{}, " Begin EndResult BeginStatus EndResultMessag eE"}},
      {"doubled first letters",
       "BBeginStatusMessageEE EEndStatusMessage",
       {{Report{0, 0, "EE E"}}, ""}},
      {"zero byte cuts a status text",
       std::string("BeginStatusMessage a\0b EndStatusMessage", 39),
       {{Report{0, 0, " a"}}, ""}},
      {"zero byte kept in a result",
       std::string("BeginResultMessage<a>\0</a>EndResultMessage", 42),
       {{}, std::string("<a>\0</a>", 8)}},
      {"canceled", "BeginResultMessagecanceledEndResultMessage", {{}, "canceled"}},
      {"empty output", "", {{}, ""}},
  };
  for (const Case& c : cases) {
    // The reference is checked against each expectation first, so a wrong expectation is told
    // apart from a parser fault.
    EXPECT_EQ(Reference(c.output), c.expected) << c.name << " (the reference disagrees)";
    // Chunk 0 and chunk equal to the size both feed the output whole. Every size in between cuts
    // markers at every offset.
    for (size_t chunk = 0; chunk <= c.output.size(); ++chunk) {
      const Outcome got = Parse(c.output, chunk);
      ASSERT_EQ(got, c.expected) << c.name << ", chunks of " << chunk << ": " << Describe(got);
    }
  }
}

// One output with every kind of block, feed noise and a long result, cut
// at every chunk size from 1 byte.
TEST(BlockParser, OneOutputInEveryChunkSize) {
  std::string output =
      "Picked up JAVA_TOOL_OPTIONS\nBeginStatusMessage\nchannel 1\nEndStatusMessage\n";
  output += "BeginErrorMessage\nEndless feed: Bad Entry\nEndErrorMessage\n";
  output += "BeginResultMessage<?xml version=\"1.0\"?>\n<news>";
  for (int i = 0; i < 12; ++i) {
    output += "<entry><title>Begin End " + std::to_string(i) + "</title><E>B</E></entry>\n";
  }
  output += "</news>\nEndResultMessage\nEnd";
  // The whole-output parse is checked against the reference once. Every chunked parse must then
  // equal it exactly.
  const Outcome whole = Parse(output, 0);
  ASSERT_EQ(whole, Reference(output));
  // The two reports are the status block and the error block; the text outside blocks and the
  // "Begin End" inside titles give none.
  ASSERT_EQ(2u, whole.reports.size());
  for (size_t chunk = 1; chunk <= output.size(); ++chunk) {
    const Outcome got = Parse(output, chunk);
    ASSERT_EQ(got, whole) << "chunks of " << chunk << ": " << Describe(got);
  }
}

// Random outputs built from markers, their prefixes and their letters, cut
// at random places, against the rule applied to the whole output.
TEST(BlockParser, RandomOutputsMatchTheRule) {
  const std::vector<std::string> tokens = {"BeginStatusMessage",
                                           "BeginErrorMessage",
                                           "BeginResultMessage",
                                           "EndStatusMessage",
                                           "EndErrorMessage",
                                           "EndResultMessage",
                                           "Begin",
                                           "BeginS",
                                           "End",
                                           "EndResultMessag",
                                           "B",
                                           "E",
                                           "x",
                                           "\n",
                                           "<a>",
                                           std::string(1, '\0')};
  // A fixed seed makes a failing round repeat.
  std::mt19937 random(20261214);
  for (int round = 0; round < 3000; ++round) {
    std::string output;
    // Each output has 0 to 39 tokens, and each slice is 1 to 24 bytes.
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) output += tokens[random() % tokens.size()];
    RecordingProcessCallback callback;
    {
      CShellChildProcess process(callback);
      size_t at = 0;
      while (at < output.size()) {
        const size_t chunk = 1 + random() % 24;
        const std::string slice = output.substr(at, chunk);
        process.ParseReadPipe(slice, static_cast<long>(slice.size()));
        at += chunk;
      }
    }
    const Outcome got{callback.reports, callback.keptResult()};
    ASSERT_EQ(got, Reference(output)) << "output [" << output << "]: " << Describe(got);
  }
}

// The block texts held at once stay within the limit: a finished result the
// callback keeps counts with the block being read. Past it: one error naming
// the limit, every text dropped (the kept result too), the rest ignored.
TEST(BlockParser, BlocksPastTheLimit) {
  // The limit is the 64 passed to the constructor below.
  const std::string tooMany = "The feed reader's output blocks exceed the limit of 64 bytes";
  const std::string full(64, 'r');
  const std::string over(65, 'r');
  struct Case {
    const char* name;
    std::string output;
    Outcome expected;
  } cases[] = {
      {"a result at the limit", "BeginResultMessage" + full + "EndResultMessage", {{}, full}},
      {"a result past it",
       "BeginResultMessage" + over + "EndResultMessage",
       {{{-1, 5, tooMany}}, ""}},
      {"a status past it, and what follows",
       "BeginStatusMessage" + over + "EndStatusMessageBeginErrorMessagelaterEndErrorMessage",
       {{{-1, 5, tooMany}}, ""}},
      {"a kept result and the next one",
       "BeginResultMessage" + std::string(40, 'a') + "EndResultMessageBeginResultMessage" +
           std::string(30, 'b') + "EndResultMessage",
       {{{-1, 5, tooMany}}, ""}},
      {"a replaced result",
       "BeginResultMessage" + std::string(40, 'a') + "EndResultMessageBeginResultMessage" +
           std::string(24, 'b') + "EndResultMessage",
       {{}, std::string(24, 'b')}},
  };
  for (const Case& c : cases) {
    // Chunk sizes 1, 7 and whole cut the limit check at different points.
    for (const size_t chunk : {size_t{1}, size_t{7}, c.output.size()}) {
      RecordingProcessCallback callback;
      {
        CShellChildProcess process(callback, 64);
        for (size_t at = 0; at < c.output.size(); at += chunk) {
          const std::string slice = c.output.substr(at, chunk);
          process.ParseReadPipe(slice, static_cast<long>(slice.size()));
        }
      }
      const Outcome got{callback.reports, callback.keptResult()};
      EXPECT_EQ(c.expected, got) << c.name << ", chunks of " << chunk << ": " << Describe(got);
    }
  }
}

TEST(BlockParser, LengthLimitsTheChunk) {
  RecordingProcessCallback callback;
  CShellChildProcess process(callback);
  // 18 + 4 + 16 = 38 is the length of the marked block alone, so "XYZ" is never fed.
  process.ParseReadPipe("BeginResultMessage<r/>EndResultMessageXYZ", 18 + 4 + 16);
  // A length of zero, or a negative one, feeds nothing.
  process.ParseReadPipe("ignored", 0);
  process.ParseReadPipe("ignored", -5);
  process.ParseReadPipe("BeginStatusMessage", 1000);
  EXPECT_EQ("<r/>", callback.keptResult());
  EXPECT_TRUE(callback.reports.empty());
}

// Wide input: many blocks and a long result stay linear and complete.
TEST(BlockParser, HundredThousandBlocks) {
  std::string output;
  for (int i = 0; i < 100000; ++i)
    output += "BeginStatusMessage" + std::to_string(i) + "EndStatusMessage\n";
  // 5 << 20 makes a result of 5,242,880 bytes.
  output += "BeginResultMessage" + std::string(5 << 20, 'E') + "EndResultMessage";
  RecordingProcessCallback callback;
  CShellChildProcess process(callback);
  // Slices of 512 bytes cut many markers, and the long result, mid-way.
  for (size_t at = 0; at < output.size(); at += 512) {
    const std::string slice = output.substr(at, 512);
    process.ParseReadPipe(slice, static_cast<long>(slice.size()));
  }
  ASSERT_EQ(100000u, callback.reports.size());
  // The reports come out in order, so the last one holds the last number written.
  EXPECT_EQ("99999", std::get<2>(callback.reports.back()));
  EXPECT_EQ(std::string(5 << 20, 'E'), callback.keptResult());
}

TEST(ParseCommandLineForUnix, Splits) {
  struct Case {
    const char* name;
    std::string line;
    std::vector<std::string> expected;
  };
  // Only tab and line feed separate arguments, and a run of them counts as one. A trailing run
  // gives one empty argument, e.g. "a\tb\t\n" splits into a, b and "".
  const Case cases[] = {
      {"tab and line feed", "java\t-jar\nx.jar", {"java", "-jar", "x.jar"}},
      {"runs are one separator", "a\t\n\tb", {"a", "b"}},
      {"leading run skipped", "\t\ta\tb", {"a", "b"}},
      {"trailing run gives one empty argument", "a\tb\t\n", {"a", "b", ""}},
      {"only separators", "\t\n", {""}},
      {"spaces are not separators", "a b\tc", {"a b", "c"}},
      {"empty line", "", {}},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    char* argv[CShellChildProcess::kMaxArgumentEntries];
    const int count = CShellChildProcess::ParseCommandLineForUnix(&line[0], argv);
    ASSERT_EQ(static_cast<int>(c.expected.size()), count) << c.name;
    // The vector always ends with a null entry after the last argument.
    EXPECT_EQ(nullptr, argv[count]) << c.name;
    for (int i = 0; i < count; ++i) EXPECT_EQ(c.expected[i], argv[i]) << c.name << " #" << i;
  }
}

// Past 63 arguments the rest is dropped; nothing is written past the vector.
TEST(ParseCommandLineForUnix, KeepsAtMostSixtyThreeArguments) {
  for (int given : {62, 63, 64, 200}) {
    std::string line;
    for (int i = 0; i < given; ++i) line += "a" + std::to_string(i) + "\t";
    // The eight extra slots point at the sentinel, so any write past kMaxArgumentEntries would
    // show up below.
    char* slots[CShellChildProcess::kMaxArgumentEntries + 8];
    char sentinel = 0;
    for (char*& slot : slots) slot = &sentinel;
    const int count = CShellChildProcess::ParseCommandLineForUnix(&line[0], slots);
    // Worked counts: 62 arguments plus the empty one after the final tab keep 63. With 64 or 200
    // arguments, the count stays at 63.
    const int kept = std::min(given + 1, 63);  // the trailing TAB adds an empty one
    ASSERT_EQ(kept, count) << given;
    EXPECT_EQ(nullptr, slots[count]) << given;
    // The last non-empty argument kept is a61 when 62 are given, and a62 otherwise.
    EXPECT_EQ("a" + std::to_string(std::min(given, 63) - 1),
              std::string(slots[std::min(given, 63) - 1]))
        << given;
    for (int i = CShellChildProcess::kMaxArgumentEntries;
         i < CShellChildProcess::kMaxArgumentEntries + 8; ++i) {
      EXPECT_EQ(&sentinel, slots[i]) << given << " slot " << i;
    }
  }
}

TEST(ProcessUtil, StringsAndNames) {
  std::string text = "BeginStatus";
  // The prefix check matches letter case exactly, and an empty prefix always matches.
  EXPECT_TRUE(StringStartWith(text, ""));
  EXPECT_TRUE(StringStartWith(text, "Begin"));
  EXPECT_TRUE(StringStartWith(text, "BeginStatus"));
  EXPECT_FALSE(StringStartWith(text, "BeginStatusMessage"));
  EXPECT_FALSE(StringStartWith(text, "begin"));
  // StringPop takes off the first character and returns it. On an empty string it returns '\0' and
  // leaves the string unchanged.
  EXPECT_EQ('B', StringPop(text));
  EXPECT_EQ("eginStatus", text);
  std::string one = "x";
  EXPECT_EQ('x', StringPop(one));
  EXPECT_EQ("", one);
  EXPECT_EQ('\0', StringPop(one));
  EXPECT_EQ("", one);

  PEMB::CProcessUtil util;
  // The name is taken after the last backslash, so a path with forward slashes comes back whole. A
  // path ending in a backslash gives "".
  EXPECT_EQ("java.exe", util.getExeName("C:\\jre\\bin\\java.exe"));
  EXPECT_EQ("/usr/bin/java", util.getExeName("/usr/bin/java"));
  EXPECT_EQ("", util.getExeName("dir\\"));
  // These calls return 0 for the arguments given here.
  EXPECT_EQ(0, util.startWrapper("x"));
  EXPECT_EQ(0, util.stopWrapper());
  EXPECT_EQ(0, util.executeProcess("x", "y"));
  EXPECT_EQ(0, util.isProcessRunning("x"));
}

}  // namespace

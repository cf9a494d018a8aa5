// The wy-run driver over a tiny module of our own: the lifecycle, the CSV
// files and each of the driver's switches.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace {

const char kSettings[] =
    "<Settings><Setting name=\"text\" value=\"body\"/>"
    "<Setting name=\"suffix\" value=\"!\"/></Settings>";
const char kInput[] =
    "id:integer,body:string,score:real\n"
    "1,hello,0.5\n"
    "2,\"a, \"\"quoted\"\"\nline\",\n"
    "3,,2\n"
    "4,\"\",3\n";
// 10 bytes of model.
const char kModel[] = "0123456789";

struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

Outcome RunDriver(const pemb_test::TempDir& dir, const std::string& options,
                  const std::string& settings = kSettings) {
  dir.writeFile("container/vornml", kModel);
  dir.writeFile("settings.xml", settings);
  dir.writeFile("in.csv", kInput);
  const std::string command = std::string(WY_RUN) + " " + options + " '" + WY_ECHO_MODULE + "' '" +
                              dir.file("container") + "' '" + dir.file("settings.xml") + "' '" +
                              dir.file("in.csv") + "' '" + dir.file("out.csv") + "' 2>'" +
                              dir.file("err.txt") + "'";
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  outcome.output = pemb_test::ReadWholeFile(dir.file("out.csv"));
  outcome.errors = pemb_test::ReadWholeFile(dir.file("err.txt"));
  return outcome;
}

const char kExpected[] =
    "id:integer,body:string,score:real,Echo:string,ModelBytes:integer\n"
    "1,hello,0.5,hello!,10\n"
    "2,\"a, \"\"quoted\"\"\nline\",,\"a, \"\"quoted\"\"\nline!\",10\n"
    "3,,2,,10\n"
    "4,\"\",3,!,10\n";

TEST(WyRun, DrivesTheModuleWhateverTheBufferAndChunkSizes) {
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"defaults", ""},
      {"small first buffers", "--small-buffers"},
      {"three-byte container reads", "--chunk-size 3"},
      {"another host", "--app-name 'Other Host'"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    const Outcome outcome = RunDriver(dir, c.options);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, kExpected) << c.name;
    EXPECT_NE(outcome.errors.find("4 input records, 4 output records"), std::string::npos)
        << c.name << ": " << outcome.errors;
  }
}

TEST(WyRun, ReportsFailuresCancellationAndBadUse) {
  struct Case {
    const char* name;
    const char* options;
    const char* settings;
    int status;
    const char* errorPart;
  } cases[] = {
      {"container open refused", "--fail-open 7", kSettings, 1,
       "wy_component_beginExecution answered 7"},
      {"cancelled after two records", "--cancel-at 2", kSettings, 3,
       "cancelled after 2 output records"},
      {"cancel message", "--cancel-at 0", kSettings, 3, "code=\"1001\""},
      {"settings without text", "", "<Settings/>", 1, "<Param value=\"text\"/>"},
      {"settings that do not parse", "", "<Settings>", 1, "wy_component_configure answered 1"},
      {"unknown switch", "--fast", kSettings, 2, "usage: wy-run"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    const Outcome outcome = RunDriver(dir, c.options, c.settings);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.errorPart), std::string::npos)
        << c.name << ": " << outcome.errors;
  }
}

TEST(WyRun, ShowsTheProgressOfALongRunOnStandardErrorOnly) {
  std::string input = "id:integer,body:string,score:real\n";
  std::string expected = "id:integer,body:string,score:real,Echo:string,ModelBytes:integer\n";
  for (int i = 1; i <= 2500; ++i) {
    const std::string id = std::to_string(i);
    input += id + ",record " + id + "," + id + "\n";
    expected += id + ",record " + id + "," + id + ",record " + id + "!,10\n";
  }
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::string> lines;
  } cases[] = {
      {"every thousand records by default",
       "",
       {"wy-run: 1000 of 2500 input records, 999 output records",
        "wy-run: 2000 of 2500 input records, 1999 output records"}},
      {"every 700 records",
       "--progress 700",
       {"wy-run: 700 of 2500", "wy-run: 1400 of 2500", "wy-run: 2100 of 2500"}},
      {"none", "--progress 0", {}},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    dir.writeFile("container/vornml", kModel);
    dir.writeFile("settings.xml", kSettings);
    dir.writeFile("in.csv", input);
    const std::string command = std::string(WY_RUN) + " " + c.options + " '" + WY_ECHO_MODULE +
                                "' '" + dir.file("container") + "' '" + dir.file("settings.xml") +
                                "' '" + dir.file("in.csv") + "' - >'" + dir.file("out.csv") +
                                "' 2>'" + dir.file("err.txt") + "'";
    const int raw = std::system(command.c_str());
    const std::string errors = pemb_test::ReadWholeFile(dir.file("err.txt"));
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 0) << c.name << ": " << errors;
    EXPECT_EQ(pemb_test::ReadWholeFile(dir.file("out.csv")), expected) << c.name;
    // The progress lines, then the summary.
    std::vector<std::string> progress;
    std::istringstream lines(errors);
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" of 2500 input records") != std::string::npos) progress.push_back(line);
    }
    ASSERT_EQ(progress.size(), c.lines.size()) << c.name << ": " << errors;
    for (size_t i = 0; i < progress.size(); ++i) {
      EXPECT_EQ(progress[i].rfind(c.lines[i], 0), 0u) << c.name << ": " << progress[i];
    }
    EXPECT_NE(errors.find("2500 input records, 2500 output records"), std::string::npos)
        << c.name << ": " << errors;
  }
}

TEST(WyRun, RefusesAnInputWhoseHeaderHasNoStorage) {
  pemb_test::TempDir dir;
  dir.writeFile("container/vornml", kModel);
  dir.writeFile("settings.xml", kSettings);
  dir.writeFile("in.csv", "id,body:string\n1,x\n");
  const std::string command = std::string(WY_RUN) + " '" + WY_ECHO_MODULE + "' '" +
                              dir.file("container") + "' '" + dir.file("settings.xml") + "' '" +
                              dir.file("in.csv") + "' '" + dir.file("out.csv") + "' 2>'" +
                              dir.file("err.txt") + "'";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WEXITSTATUS(raw), 2);
  EXPECT_NE(pemb_test::ReadWholeFile(dir.file("err.txt")).find("\"id\" is not name:storage"),
            std::string::npos);
}

}  // namespace

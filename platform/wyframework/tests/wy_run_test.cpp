// The wy-run driver over a tiny module of our own (and, where the driver
// explains a scoring module's silence or refusal, over the real one): the
// lifecycle, the CSV files, each switch, each input mistake and what a
// failed, cancelled or interrupted run leaves behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/RunTool.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"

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

const char kExpected[] =
    "id:integer,body:string,score:real,Echo:string,ModelBytes:integer\n"
    "1,hello,0.5,hello!,10\n"
    "2,\"a, \"\"quoted\"\"\nline\",,\"a, \"\"quoted\"\"\nline!\",10\n"
    "3,,2,,10\n"
    "4,\"\",3,!,10\n";

// What a run is given; every file lands in the test's folder.
struct Inputs {
  std::string options;
  std::string settings = kSettings;
  std::string input = kInput;
  std::string entryName = "vornml";
  std::string model = kModel;
  std::string module = WY_ECHO_MODULE;
  // Where the CSV goes: a file in the folder, or standard output when it
  // starts with "-" and what follows it in the shell ("- >/dev/full",
  // "- | head -c 1").
  std::string output = "out.csv";
  // Words before wy-run on its command line (StartIgnoring).
  std::string start;
};

struct Outcome {
  int status;  // the exit status; 128 + N when signal N ended the run
  std::string output;
  std::string errors;
};

std::string Quote(const std::string& text) { return "'" + text + "'"; }

Outcome Drive(const pemb_test::TempDir& dir, const Inputs& in) {
  dir.writeFile("container/" + in.entryName, in.model);
  dir.writeFile("settings.xml", in.settings);
  dir.writeFile("in.csv", in.input);
  const bool toStdout = in.output[0] == '-';
  const std::string output = in.output[0] == '/' ? in.output : dir.file(in.output);
  const std::string run = in.start + WY_RUN + " " + in.options + " " + Quote(in.module) + " " +
                          Quote(dir.file("container")) + " " + Quote(dir.file("settings.xml")) +
                          " " + Quote(dir.file("in.csv")) + " " + (toStdout ? "-" : Quote(output)) +
                          " 2>" + Quote(dir.file("err.txt"));
  Outcome outcome;
  if (toStdout) {
    // A pipeline's status is its last command's: wy-run's goes to a file.
    const std::string command =
        "{ " + run + "; echo $? >" + Quote(dir.file("status")) + "; }" + in.output.substr(1);
    std::system(command.c_str());
    outcome.status = std::atoi(pemb_test::ReadWholeFile(dir.file("status")).c_str());
  } else {
    const int raw = std::system(("exec " + run).c_str());
    outcome.status = WIFEXITED(raw)     ? WEXITSTATUS(raw)
                     : WIFSIGNALED(raw) ? 128 + WTERMSIG(raw)
                                        : -1;
    if (in.output[0] != '/') outcome.output = pemb_test::ReadWholeFile(output);
  }
  outcome.errors = pemb_test::ReadWholeFile(dir.file("err.txt"));
  return outcome;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names in the folder that are neither inputs nor the output: a failed
// run must leave no temporary file behind.
std::string Leftovers(const pemb_test::TempDir& dir) {
  return pemb_test::Leftovers(dir.path(),
                              {"container", "settings.xml", "in.csv", "err.txt", "out.csv"});
}

// Standard error holds no raw control byte but line ends.
bool Printable(const std::string& text) {
  for (unsigned char c : text) {
    if ((c < 0x20 && c != '\n') || c == 0x7F) return false;
  }
  return true;
}

std::string Records(int count) {
  std::string input = "id:integer,body:string,score:real\n";
  for (int i = 1; i <= count; ++i) {
    const std::string id = std::to_string(i);
    input += id + ",record " + id + "," + id + "\n";
  }
  return input;
}

// Writes all of `text`; false when the reader went away.
bool WriteAll(int fd, const std::string& text) {
  for (size_t done = 0; done < text.size();) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

using Clock = std::chrono::steady_clock;

// Appends what comes from `fd` until `enough` holds, the end or the
// deadline; false unless `enough` held.
template <typename Enough>
bool ReadUntil(int fd, std::string& text, Clock::time_point deadline, Enough enough) {
  while (!enough(text)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd ready = {fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
    char chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    text.append(chunk, static_cast<size_t>(got));
  }
  return true;
}

// A run whose input is a pipe the test feeds: the first kEarly records go
// in, the test waits for a row to come out, then feeds the rest.
const int kEarly = 10;

struct Streamed {
  bool rowWhileEarly = false;  // the header and a row came out after kEarly records
  int status = -1;
  std::string output, errors;
};

Streamed FeedThroughPipe(const pemb_test::TempDir& dir, const Inputs& in,
                         const std::vector<std::string>& lines) {
  dir.writeFile("container/" + in.entryName, in.model);
  dir.writeFile("settings.xml", in.settings);
  const std::string fifo = dir.file("fifo.csv");
  Streamed streamed;
  if (::mkfifo(fifo.c_str(), 0600) != 0) return streamed;
  const std::string command = std::string(WY_RUN) + " --progress 0 " + Quote(in.module) + " " +
                              Quote(dir.file("container")) + " " + Quote(dir.file("settings.xml")) +
                              " " + Quote(fifo) + " - 2>" + Quote(dir.file("err.txt"));
  FILE* run = ::popen(command.c_str(), "r");
  if (run == nullptr) return streamed;
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  // No reader yet answers ENXIO: wait for wy-run to open the pipe, not
  // forever when it stopped before.
  int fd = -1;
  while ((fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) == -1 && errno == ENXIO &&
         Clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (fd != -1) {
    ::fcntl(fd, F_SETFL, 0);
    std::string early;
    for (int i = 0; i <= kEarly && i < static_cast<int>(lines.size()); ++i) early += lines[i];
    const auto rows = [](const std::string& text) {
      return std::count(text.begin(), text.end(), '\n') >= 2;
    };
    streamed.rowWhileEarly =
        WriteAll(fd, early) && ReadUntil(fileno(run), streamed.output, deadline, rows);
    std::string rest;
    for (size_t i = kEarly + 1; i < lines.size(); ++i) rest += lines[i];
    WriteAll(fd, rest);
    ::close(fd);
  }
  ReadUntil(fileno(run), streamed.output, Clock::time_point::max(),
            [](const std::string&) { return false; });
  const int raw = ::pclose(run);
  streamed.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  streamed.errors = pemb_test::ReadWholeFile(dir.file("err.txt"));
  return streamed;
}

TEST(WyRun, DrivesTheModuleWhateverTheBufferAndChunkSizes) {
  struct Case {
    const char* name;
    const char* options;
  } cases[] = {
      {"defaults", ""},
      {"small first buffers", "--small-buffers"},
      {"three-byte container reads", "--chunk-size 3"},
      {"another host", "--app-name 'Other Host'"},
      {"a cancellation limit the run does not pass", "--cancel-at 4"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    Inputs in;
    in.options = c.options;
    const Outcome outcome = Drive(dir, in);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, kExpected) << c.name;
    // The summary alone.
    EXPECT_EQ(Lines(outcome.errors).size(), 1u) << c.name << ": " << outcome.errors;
    EXPECT_EQ(outcome.errors.rfind("wy-run: 4 input records, 4 output records, ", 0), 0u)
        << c.name << ": " << outcome.errors;
    EXPECT_EQ(Leftovers(dir), "") << c.name;
  }
}

// Each mistake: its exit status and one line naming what is wrong; the run
// leaves no output file, and an output from an earlier run stays as it was.
TEST(WyRun, ReportsEachMistakeAndKeepsTheEarlierOutput) {
  struct Case {
    const char* name;
    Inputs in;
    int status;
    std::vector<std::string> parts;
  };
  std::vector<Case> cases;
  auto add = [&](const char* name, int status, std::vector<std::string> parts) -> Inputs& {
    cases.push_back({name, Inputs(), status, std::move(parts)});
    return cases.back().in;
  };
  add("container open refused", 1, {"wy_component_beginExecution answered 7"}).options =
      "--fail-open 7";
  add("container without the model entry", 2, {"container: the container has no entry \"vornml\""})
      .entryName = "model.xml";
  add("cancelled after two records", 3, {"cancelled after 2 output records"}).options =
      "--cancel-at 2";
  add("cancel message", 3, {"code=\"1001\""}).options = "--cancel-at 0";
  add("settings without text", 1, {"<Param value=\"text\"/>"}).settings = "<Settings/>";
  add("settings that do not parse", 1, {"wy_component_configure answered 1"}).settings =
      "<Settings>";
  add("unknown switch", 2, {"usage: wy-run", "Exit status:"}).options = "--fast";
  add("progress with a letter", 2, {"usage: wy-run"}).options = "--progress 10x";
  add("negative progress", 2, {"usage: wy-run"}).options = "--progress -5";
  add("cancel limit beyond a long", 2, {"usage: wy-run"}).options =
      "--cancel-at 99999999999999999999";
  add("chunk size without a value", 2, {"usage: wy-run"}).options = "--small-buffers --chunk-size";
  add("header field without a storage", 2,
      {"in.csv: line 1: header field \"id\" is not name:storage",
       "(storages: integer, real, string, date, time, timestamp)"})
      .input = "id,body:string\n1,x\n";
  add("last record short and without a line end", 2, {"in.csv: line 3: 2 values, the header has 3"})
      .input = "id:integer,body:string,score:real\n1,a,2\n2,b";
  // Where strtod and strtoll would have read 2024 and 0.
  add("a text date under a number field", 2,
      {"in.csv: line 3: field \"score\" (real): \"2024-01-05\" is not a number"})
      .input = "id:integer,body:string,score:real\n1,a,2\n2,b,2024-01-05\n";
  add("a word under integer", 2,
      {"in.csv: line 2: field \"id\" (integer): \"abc\" is not a whole number"})
      .input = "id:integer,body:string,score:real\nabc,a,2\n";
  // Found only when the module reaches it, after thousands of rows.
  add("a record short far into the file", 2, {"in.csv: line 5002: 2 values, the header has 3"})
      .input = Records(5000) + "5001,b\n5002,c,3\n";
  add("a quote left open far into the file", 2, {"in.csv: line 5003: quote not closed"}).input =
      Records(5000) + "5001,b,1\n5002,\"c,3\n";
  add("control bytes and broken UTF-8 in a header field", 2,
      {"header field \"\\x1b]0;owned\\x07\\xff\" is not name:storage"})
      .input = "\x1b]0;owned\x07\xff,body:string\n1,x\n";
  add("a module that does not load", 2, {"settings.xml: invalid ELF header"}).module = "SETTINGS";
  add("no module", 2, {"no module"}).module = "/nonexistent/module.so";
  for (const Case& c : cases) {
    for (const bool earlierOutput : {false, true}) {
      pemb_test::TempDir dir;
      Inputs in = c.in;
      if (in.module == "SETTINGS") in.module = dir.file("settings.xml");
      if (earlierOutput) dir.writeFile("out.csv", "earlier output\n");
      const Outcome outcome = Drive(dir, in);
      const std::string name = std::string(c.name) + (earlierOutput ? ", earlier output" : "");
      EXPECT_EQ(outcome.status, c.status) << name << ": " << outcome.errors;
      for (const std::string& part : c.parts) {
        EXPECT_NE(outcome.errors.find(part), std::string::npos) << name << ": " << outcome.errors;
      }
      EXPECT_TRUE(Printable(outcome.errors)) << name << ": " << outcome.errors;
      EXPECT_EQ(outcome.output, earlierOutput ? "earlier output\n" : "") << name;
      EXPECT_EQ(Leftovers(dir), "") << name;
    }
  }
}

TEST(WyRun, ShowsTheProgressOfALongRunOnStandardErrorOnly) {
  const std::string input = Records(2500);
  std::string expected = "id:integer,body:string,score:real,Echo:string,ModelBytes:integer\n";
  for (int i = 1; i <= 2500; ++i) {
    const std::string id = std::to_string(i);
    expected += id + ",record " + id + "," + id + ",record " + id + "!,10\n";
  }
  // The share of the file read through the record of that number.
  auto share = [&input](int record) {
    const size_t end = input.find("\n" + std::to_string(record + 1) + ",") + 1;
    return " (" + std::to_string(end * 100 / input.size()) + " % of the file), ";
  };
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::string> lines;
  } cases[] = {
      {"every thousand records by default",
       "",
       {"wy-run: 1000 input records" + share(1000) + "999 output records",
        "wy-run: 2000 input records" + share(2000) + "1999 output records"}},
      {"every 700 records",
       "--progress 700",
       {"wy-run: 700 input records" + share(700), "wy-run: 1400 input records" + share(1400),
        "wy-run: 2100 input records" + share(2100)}},
      {"none", "--progress 0", {}},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    Inputs in;
    in.options = c.options;
    in.input = input;
    in.output = "- >" + Quote(dir.file("printed.csv"));
    const Outcome outcome = Drive(dir, in);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
    EXPECT_EQ(pemb_test::ReadWholeFile(dir.file("printed.csv")), expected) << c.name;
    // The progress lines, then the summary, and nothing else.
    const std::vector<std::string> lines = Lines(outcome.errors);
    ASSERT_EQ(lines.size(), c.lines.size() + 1) << c.name << ": " << outcome.errors;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << c.name << ": " << lines[i];
    }
    EXPECT_EQ(lines.back().rfind("wy-run: 2500 input records, 2500 output records, ", 0), 0u)
        << c.name << ": " << outcome.errors;
  }
}

// A destination that refuses the bytes stops the run at the failed write,
// long before the input ends, and the summary counts only rows written.
TEST(WyRun, StopsAtTheFirstFailedWrite) {
  const int kRecords = 100000;
  struct Case {
    const char* name;
    const char* output;
    const char* error;
  } cases[] = {
      {"a full device as the output file", "/dev/full", "writing /dev/full failed: No space left"},
      {"standard output on a full device", "- >/dev/full",
       "writing standard output failed: No space left"},
      {"a reader that stops early", "- | head -c 100 >/dev/null",
       "writing standard output failed: Broken pipe"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    Inputs in;
    in.options = "--progress 0";
    in.input = Records(kRecords);
    in.output = c.output;
    const Outcome outcome = Drive(dir, in);
    EXPECT_EQ(outcome.status, 1) << c.name << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.error), std::string::npos) << c.name << ": " << outcome.errors;
    const std::vector<std::string> lines = Lines(outcome.errors);
    ASSERT_FALSE(lines.empty()) << c.name;
    int read = 0;
    long written = 0;
    ASSERT_EQ(std::sscanf(lines.back().c_str(), "wy-run: %d input records, %ld output records",
                          &read, &written),
              2)
        << c.name << ": " << lines.back();
    EXPECT_LT(read, kRecords / 2) << c.name << ": the run went on after the failed write";
    EXPECT_LT(written, read) << c.name;
  }
}

// The input is read as the module asks for it and each row is written as it
// comes: the first row is out while the rest of the input is still to be
// written, and the whole output is what a file input gives.
TEST(WyRun, WritesTheFirstRowBeforeTheRestOfTheInputComes) {
  struct Case {
    const char* name;
    Inputs in;
    std::vector<std::string> lines;  // the header, then the records
  };
  std::vector<Case> cases;
  {
    Case echo{"our module", Inputs(), Lines(Records(1500))};
    for (std::string& line : echo.lines) line += "\n";
    cases.push_back(echo);
  }
#ifdef RY_SCORING_MODULE
  // The module's engine reads its internal encoding below ZEFO; each run inherits it.
  pemb_test::ScopedZefo zefo;
  zefo.setDefaultEncodingFile(
      pemb_test::ReadWholeFile(pemb_test::SourcePath("common/default_encoding.txt")));
  {
    Case scoring{"the scoring module", Inputs(), {"id:integer,comment:string\n"}};
    scoring.in.module = RY_SCORING_MODULE;
    scoring.in.model =
        pemb_test::ReadWholeFile(pemb_test::SourcePath("examples/retail/container/vornml"));
    scoring.in.settings =
        pemb_test::ReadWholeFile(pemb_test::SourcePath("examples/retail/settings-records.xml"));
    const std::vector<std::string> retail =
        Lines(pemb_test::ReadWholeFile(pemb_test::SourcePath("examples/retail/records.csv")));
    for (int i = 1; i <= 1500; ++i) {
      const std::string& record = retail[1 + (i - 1) % (retail.size() - 1)];
      scoring.lines.push_back(std::to_string(i) + record.substr(record.find(',')) + "\n");
    }
    cases.push_back(scoring);
  }
#endif
  const sighandler_t oldPipe = std::signal(SIGPIPE, SIG_IGN);
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    const Streamed streamed = FeedThroughPipe(dir, c.in, c.lines);
    EXPECT_TRUE(streamed.rowWhileEarly) << c.name << ": no row after " << kEarly << " records ("
                                        << streamed.output.size() << " bytes came out in the end)";
    EXPECT_EQ(streamed.status, 0) << c.name << ": " << streamed.errors;
    pemb_test::TempDir fileDir;
    Inputs in = c.in;
    in.input.clear();
    for (const std::string& line : c.lines) in.input += line;
    in.options = "--progress 0";
    const Outcome fromFile = Drive(fileDir, in);
    ASSERT_EQ(fromFile.status, 0) << c.name << ": " << fromFile.errors;
    EXPECT_EQ(streamed.output, fromFile.output) << c.name;
  }
  std::signal(SIGPIPE, oldPipe);
}

// Only the current record is held: ten times the records, 20 MB more input,
// leave the peak memory where it was.
TEST(WyRun, PeakMemoryDoesNotGrowWithTheRecords) {
  const std::string body(200, 'w');
  long peakKb[2] = {0, 0};
  const int counts[2] = {10000, 100000};
  for (int i = 0; i < 2; ++i) {
    pemb_test::TempDir dir;
    dir.writeFile("container/vornml", kModel);
    dir.writeFile("settings.xml", kSettings);
    // Written as it goes: a child's peak counts the test's memory at the
    // fork, which must not grow with the input either.
    {
      std::ofstream input(dir.file("in.csv"), std::ios::binary);
      input << "id:integer,body:string,score:real\n";
      for (int id = 1; id <= counts[i]; ++id) input << id << ',' << body << ",1\n";
      ASSERT_TRUE(input.good()) << counts[i];
    }
    // The address sanitizer's quarantine would keep what the run frees.
    const std::string command = "env ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" " +
                                std::string(WY_RUN) + " --progress 0 " + Quote(WY_ECHO_MODULE) +
                                " " + Quote(dir.file("container")) + " " +
                                Quote(dir.file("settings.xml")) + " " + Quote(dir.file("in.csv")) +
                                " " + Quote(dir.file("out.csv")) + " 2>/dev/null";
    peakKb[i] = pemb_test::PeakResidentKb(command);
    ASSERT_GT(peakKb[i], 0) << counts[i] << " records: the run failed";
  }
  EXPECT_LT(peakKb[1], peakKb[0] + 4096) << "peak " << peakKb[0] << " kB at " << counts[0]
                                         << " records, " << peakKb[1] << " kB at " << counts[1];
}

// The settings of a run that raises signal `number` at its third record.
std::string RaisingSettings(int number) {
  return "<Settings><Setting name=\"text\" value=\"body\"/>"
         "<Setting name=\"suffix\" value=\"!\"/><Setting name=\"raise_signal\" value=\"" +
         std::to_string(number) + "\"/><Setting name=\"raise_at\" value=\"3\"/></Settings>";
}

// A run killed in the middle takes its temporary output with it; the
// earlier output stays. A request to stop that wy-run was started with
// ignored (nohup, a background job) stays ignored: the run goes on and puts
// its output in place.
TEST(WyRun, AnInterruptedRunLeavesTheEarlierOutput) {
  for (const bool ignored : {false, true}) {
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
      SCOPED_TRACE("signal " + std::to_string(number) + (ignored ? " ignored" : " at its default"));
      pemb_test::TempDir dir;
      dir.writeFile("out.csv", "earlier output\n");
      Inputs in;
      in.settings = RaisingSettings(number);
      in.start = ignored ? pemb_test::StartIgnoring({number}) : pemb_test::StartIgnoring({});
      const Outcome outcome = Drive(dir, in);
      EXPECT_EQ(outcome.status, ignored ? 0 : 128 + number) << outcome.errors;
      EXPECT_EQ(outcome.output, ignored ? kExpected : "earlier output\n");
      EXPECT_EQ(Leftovers(dir), "");
    }
  }
}

// The model is read element by element: its depth costs no stack, and the
// selected paths are found at any depth.
TEST(WyRun, FindsSelectedCategoriesInAModelOfAnyDepth) {
  const int kDepth = 100000;
  std::string model = "<vornml><textModel><lexGroup role=\"taxonomy\" elem=\"category\">";
  for (int i = 0; i < kDepth; ++i) model += "<category name=\"c\">";
  for (int i = 0; i < kDepth; ++i) model += "</category>";
  model += "<category name=\"d\"/></lexGroup></textModel></vornml>";
  pemb_test::TempDir dir;
  Inputs in;
  in.model = model;
  in.settings =
      "<Settings><Setting name=\"text\" value=\"body\"/><Setting name=\"selected_categories\">"
      "<Value value=\"c/c/c\"/><Value value=\"X9::d\"/><Value value=\"c/x\"/>"
      "<Value value=\"c/d\"/></Setting></Settings>";
  const Outcome outcome = Drive(dir, in);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("does not have: \"c/d\", \"c/x\"\n"), std::string::npos)
      << outcome.errors;
}

// A selected category whose descriptors name nothing the scorer can match
// scores no record: each such category is named once, whatever the order of
// the model's parts (here the terms follow the taxonomy).
TEST(WyRun, WarnsAboutSelectedCategoriesWithNoUsableRule) {
  const std::string model =
      "<vornml><types role=\"TYPES\"><type id=\"y5\" name=\"Product\"/></types><textModel>"
      "<lexGroup role=\"TAXONOMY\" elem=\"category\">"
      "<category id=\"cat1\" name=\"Empty\"/>"
      "<category id=\"cat2\" name=\"FormNotId\"><descriptors op=\"OR\"><td t=\"laptop\"/>"
      "</descriptors></category>"
      "<category id=\"cat3\" name=\"FollowTerm\"><descriptors op=\"OR\"><td t=\"t110\"/>"
      "</descriptors></category>"
      "<category id=\"cat4\" name=\"LeadTerm\"><descriptors op=\"AND\"><descriptors op=\"OR\">"
      "<td t=\"t100\"/></descriptors></descriptors></category>"
      "<category id=\"cat5\" name=\"UnknownType\"><descriptors op=\"OR\"><yd y=\"y9\"/>"
      "</descriptors></category>"
      "<category id=\"cat6\" name=\"Type\"><descriptors op=\"OR\"><yd y=\"y5\"/></descriptors>"
      "</category>"
      "<category id=\"cat7\" name=\"WholeString\"><descriptors op=\"OR\"><sd s=\"ship\"/>"
      "</descriptors></category>"
      "<category id=\"cat8\" name=\"StringStart\"><descriptors op=\"OR\">"
      "<sd s=\"ship\" aStar=\"end\"/></descriptors></category>"
      "<category id=\"cat9\" name=\"StringWord\"><descriptors op=\"OR\">"
      "<sd s=\"express\" wStar=\"END\"/></descriptors></category>"
      "<category id=\"cat10\" name=\"Parent\">"
      "<category id=\"cat11\" name=\"Child\"><descriptors op=\"OR\"><td t=\"t100\"/>"
      "</descriptors></category></category>"
      "</lexGroup>"
      "<lexGroup role=\"XT_LEAD_TERMS\" type=\"y5\" elem=\"tm\"><tm id=\"t100\" f=\"laptop\"/>"
      "<tm id=\"t101\" f=\"shipping\"/><tm id=\"t102\" f=\"express delivery\"/></lexGroup>"
      "<lexGroup role=\"XT_FOLLOW_TERMS\" type=\"y5\" elem=\"tm\">"
      "<tm id=\"t110\" f=\"laptops\" l=\"t100\"/></lexGroup>"
      "</textModel></vornml>";
  std::string settings =
      "<Settings><Setting name=\"text\" value=\"body\"/><Setting name=\"selected_categories\">";
  for (const char* path :
       {"Empty", "FormNotId", "FollowTerm", "LeadTerm", "UnknownType", "Type", "WholeString",
        "StringStart", "StringWord", "Parent", "X1::Parent/Child"}) {
    settings += std::string("<Value value=\"") + path + "\"/>";
  }
  settings += "</Setting></Settings>";
  pemb_test::TempDir dir;
  Inputs in;
  in.model = model;
  in.settings = settings;
  const Outcome outcome = Drive(dir, in);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_NE(outcome.errors.find("container/vornml: selected categories with no rule the scorer "
                                "can use, so they match no record"),
            std::string::npos)
      << outcome.errors;
  EXPECT_NE(outcome.errors.find("a lead term): \"Empty\", \"FollowTerm\", \"FormNotId\", "
                                "\"UnknownType\", \"WholeString\"\n"),
            std::string::npos)
      << outcome.errors;
}

#ifdef RY_SCORING_MODULE
// What the scoring module takes in silence (wy-run warns and the run goes
// on) or refuses without a word (wy-run names the cause).
TEST(WyRunScoring, ExplainsWhatTheModuleTakesInSilenceOrRefuses) {
  const std::string model =
      pemb_test::ReadWholeFile(pemb_test::SourcePath("examples/retail/container/vornml"));
  const std::string settings =
      "<Settings><Setting name=\"text\" value=\"comment\"/>"
      "<Setting name=\"model_type\" value=\"Categories\"/>"
      "<Setting name=\"selected_categories\"><Value value=\"Products/Laptops\"/>"
      "<Value value=\"X9::Products/Tablets\"/><Value value=\"Gifts\"/></Setting></Settings>";
  const std::string input = "id:integer,comment:string\n1,my laptop is broken\n";
  struct Case {
    const char* name;
    std::string model;
    std::string input;
    int status;
    std::vector<std::string> parts;
  } cases[] = {
      {"selected categories the model lacks",
       model,
       input,
       0,
       {"settings.xml: selected categories that the model in ",
        "container/vornml does not have: \"Gifts\", \"Products/Tablets\""}},
      {"a text field the input lacks",
       model,
       "id:integer,body:string\n1,my laptop is broken\n",
       0,
       {"settings.xml: the text field \"comment\" is not in the header of ",
        "in.csv; the module reads the first column, \"id\", instead"}},
      {"a model that is not well-formed",
       "<vornml lang=\"en\">\n<textModel>\n</vornml>\n",
       input,
       2,
       {"container/vornml: the model is not well-formed XML: line 3, column"}},
      {"a model of another kind",
       "<other/>",
       input,
       0,
       {"container/vornml: the root element is \"other\", not \"vornml\""}},
  };
  // The module's engine reads its internal encoding below ZEFO; each run inherits it.
  pemb_test::ScopedZefo zefo;
  zefo.setDefaultEncodingFile(
      pemb_test::ReadWholeFile(pemb_test::SourcePath("common/default_encoding.txt")));
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    Inputs in;
    in.module = RY_SCORING_MODULE;
    in.settings = settings;
    in.model = c.model;
    in.input = c.input;
    const Outcome outcome = Drive(dir, in);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    for (const std::string& part : c.parts) {
      EXPECT_NE(outcome.errors.find(part), std::string::npos) << c.name << ": " << outcome.errors;
    }
    EXPECT_EQ(outcome.output.empty(), c.status != 0) << c.name;
    EXPECT_EQ(Leftovers(dir), "") << c.name;
  }
}
#endif

}  // namespace

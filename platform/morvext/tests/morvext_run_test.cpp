// The morvext-run driver over our test node: the lifecycle of both peer
// kinds, the CSV files, the status and progress lines, each switch, and the
// exit status and message of each bad input.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/RunTool.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"

namespace {

// Record 2's text holds a comma, doubled quotes and a line end inside quotes, and has no score.
// Record 3 has no text at all, while record 4 has a quoted, empty text.
const char kInput[] =
    "id:integer,text:string,score:real\n"
    "1,hello,0.5\n"
    "2,\"a, \"\"quoted\"\"\nline\",\n"
    "3,,2\n"
    "4,\"\",3\n";
// The echo with suffix "!". Record 2's Echo needs quoting again. Record 3's missing text leaves
// Echo empty, but record 4's empty text gives "!", so null and empty stay apart through the whole
// run.
const char kExpected[] =
    "id:integer,text:string,score:real,Echo:string\n"
    "1,hello,0.5,hello!\n"
    "2,\"a, \"\"quoted\"\"\nline\",,\"a, \"\"quoted\"\"\nline!\"\n"
    "3,,2,\n"
    "4,\"\",3,!\n";

// The exit status (-1 when the shell did not exit normally), then the contents of out.csv and
// err.txt.
struct Outcome {
  int status;
  std::string output;
  std::string errors;
};

// Single quotes make the text one shell word with no expansion. The text itself must contain no
// single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs morvext-run with `arguments` (already quoted) and its standard error
// in err.txt; `stdoutFile`, when given, receives its standard output.
// `start`: words before morvext-run on its command line (StartIgnoring).
Outcome RunCommand(const pemb_test::TempDir& dir, const std::string& arguments,
                   const std::string& stdoutFile = "", const std::string& start = "") {
  // start comes first so that its words, such as those from StartIgnoring, can launch morvext-run.
  std::string command = start + MORVEXT_RUN + " " + arguments;
  // Standard output is redirected only when asked. RunNode asks for out.csv, so the output ends up
  // in out.csv either way.
  if (!stdoutFile.empty()) command += " >" + Quoted(dir.file(stdoutFile));
  command += " 2>" + Quoted(dir.file("err.txt"));
  const int raw = std::system(command.c_str());
  Outcome outcome;
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  // out.csv is read whether or not this run wrote it, so a test can see an earlier output left in
  // place.
  outcome.output = pemb_test::ReadWholeFile(dir.file("out.csv"));
  outcome.errors = pemb_test::ReadWholeFile(dir.file("err.txt"));
  // In sanitizer builds a report may hide behind an expected failure status.
  EXPECT_EQ(outcome.errors.find("Sanitizer"), std::string::npos) << outcome.errors;
  EXPECT_EQ(outcome.errors.find("runtime error:"), std::string::npos) << outcome.errors;
  return outcome;
}

// The test node as peer `kind` with params.txt, in.csv (unless a source
// node), the folder space and out.csv ("-": standard output into out.csv).
Outcome RunNode(const pemb_test::TempDir& dir, const std::string& options, const std::string& kind,
                bool withInput = true, bool toStdout = false, const std::string& start = "") {
  std::string arguments = options + " " + Quoted(MORVEXT_TEST_NODE) + " " + kind + " " +
                          Quoted(dir.file("params.txt")) + " ";
  // A source node takes no input file, and morvext-run refuses one.
  if (withInput) arguments += Quoted(dir.file("in.csv")) + " ";
  arguments += Quoted(dir.file("space")) + " ";
  arguments += toStdout ? std::string("-") : Quoted(dir.file("out.csv"));
  return RunCommand(dir, arguments, toStdout ? "out.csv" : "", start);
}

void WriteInputs(const pemb_test::TempDir& dir, const std::string& parameters,
                 const std::string& input = kInput) {
  dir.writeFile("params.txt", parameters);
  dir.writeFile("in.csv", input);
  // Writing .keep makes the space folder exist for the file-space argument.
  dir.writeFile("space/.keep", "");
}

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Keeps, in order, the lines that contain part, for example every status line.
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// What a run left in the test's folder besides the files the test made and
// the output: a temporary output it did not remove.
std::string Leftovers(const pemb_test::TempDir& dir) {
  // The names listed here are the files a run may leave. Anything else counts as a leftover.
  return pemb_test::Leftovers(dir.path(), {"space", "params.txt", "in.csv", "err.txt", "out.csv"});
}

std::string RealPath(const std::string& path) {
  char real[PATH_MAX];
  // Falls back to the path as given when it cannot be resolved. The library status shows the
  // resolved path.
  return ::realpath(path.c_str(), real) == nullptr ? path : std::string(real);
}

// Each case changes only the buffers, one host answer or where the output goes. The records,
// statuses and counts must come out the same every time.
TEST(MorvextRun, PassesRecordsThroughWhateverTheBuffersAndOutput) {
  struct Case {
    const char* name;
    const char* options;
    bool toStdout;
  } cases[] = {
      {"defaults", "", false},
      {"standard output", "", true},
      {"small first buffers", "--small-buffers", false},
      {"parameters asked for twice", "--too-small getParameters 1", false},
      {"attributes asked for twice", "--too-small getAttribute 1", false},
      {"input data model asked for twice", "--too-small getInputDataModel 1", true},
      {"a path the host does not refuse", "--refuse /elsewhere", false},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    // The "#" line is ignored. The path /data/in is checked by the node before the first record.
    WriteInputs(dir, "# the echo node\nsuffix=!\npath=/data/in\n");
    const Outcome outcome = RunNode(dir, c.options, "3", true, c.toStdout);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, kExpected) << c.name;
    EXPECT_NE(outcome.errors.find("morvext-run: 4 input records, 4 output records, "),
              std::string::npos)
        << c.name << ": " << outcome.errors;
    // The library's path, then one status per record, each on one line.
    const std::vector<std::string> statuses = LinesWith(outcome.errors, "morvext-run: status: ");
    // One library status plus one status for each of the 4 records makes 5.
    ASSERT_EQ(statuses.size(), 5u) << c.name << ": " << outcome.errors;
    EXPECT_EQ(statuses[0],
              "morvext-run: status: information 4002: Library " + RealPath(MORVEXT_TEST_NODE))
        << c.name << ": " << statuses[0];
    EXPECT_EQ(statuses[4], "morvext-run: status: information 4001: Record 4") << c.name;
  }
}

TEST(MorvextRun, ShowsEachStatusOnOneLineAndTheLibraryDetailAsked) {
  pemb_test::TempDir dir;
  WriteInputs(dir, "suffix=!\n");
  // The shell's printf puts a real line end and a tab into the detail. The status shows them as \n
  // and \x09, so the status stays on one line.
  const Outcome outcome = RunNode(dir, "--library-detail \"$(printf '/opt/x\\ny\\t.so')\"", "3");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  const std::vector<std::string> statuses = LinesWith(outcome.errors, "morvext-run: status: ");
  ASSERT_EQ(statuses.size(), 5u) << outcome.errors;
  EXPECT_EQ(statuses[0], "morvext-run: status: information 4002: Library /opt/x\\ny\\x09.so");
}

// Expected exit statuses: 1 when the node answers a failure or gives up, 2 for a bad command line
// or bad input, 3 for a cancel, and 0 for success.
TEST(MorvextRun, ReportsFailuresAndCancellation) {
  struct Case {
    const char* name;
    const char* options;
    const char* kind;
    const char* parameters;
    int status;
    std::vector<std::string> errorParts;
    std::string output;  // "earlier\n": the output of an earlier run, kept
    const char* input = kInput;
  } cases[] = {
      {"refused path",
       "--refuse /data/in --refuse /other",
       "3",
       "suffix=!\npath=/data/in\n",
       1,
       {"morvext-run: morvext_peer_nextRecord answered 25 (path refused), error detail 0\n"},
       "earlier\n"},
      {"parameters too small twice",
       "--too-small getParameters 2",
       "3",
       "suffix=!\n",
       1,
       {"morvext_peer_configure answered 13 (buffer too small)"},
       "earlier\n"},
      {"file space refused",
       "--fail getFileSpacePath 7",
       "3",
       "note=x\n",
       1,
       {"morvext-run: morvext_peer_beginExecution answered 7, error detail 0\n"},
       "earlier\n"},
      {"cancelled at the second input record",
       "--cancel-at 2",
       "3",
       "suffix=!\n",
       3,
       {"morvext-run: cancelled after 1 output records", "2 input records, 1 output records"},
       "earlier\n"},
      {"peer kind refused: a wrong command line",
       "",
       "4",
       "",
       2,
       {"morvext-run: morvext_create_peer answered 4 (peer kind not accepted), error detail 0\n"},
       "earlier\n"},
      {"a node without output data model",
       "",
       "0",
       "dataModel=none\ncount=3\n",
       0,
       {"morvext-run: 0 input records, 0 output records, "},
       ""},
      {"parameters the node cannot use",
       "",
       "0",
       "count=many\n",
       1,
       {"morvext_peer_configure answered 1 (failed), error detail 2\n"},
       "earlier\n"},
      {"a fatal status and no record",
       "",
       "0",
       "fatal=No valid data has been processed\n",
       1,
       {"morvext-run: status: fatal 4003: No valid data has been processed\n",
        "morvext-run: the node wrote no record after reporting: fatal 4003: No valid data has "
        "been processed\n"},
       "earlier\n"},
      {"a text date under date",
       "",
       "3",
       "suffix=!\n",
       2,
       {"morvext-run: " + std::string("{D}") +
        "/in.csv: line 3: field \"day\" (date): \"2024-01-05\" is not a whole number\n"},
       "earlier\n",
       "text:string,day:date\nfirst,19727\nsecond,2024-01-05\nthird,19729\n"},
      {"a word under integer",
       "",
       "3",
       "suffix=!\n",
       2,
       {"/in.csv: line 2: field \"id\" (integer): \"abc\" is not a whole number\n"},
       "earlier\n",
       "id:integer,text:string\nabc,x\n"},
      {"a record short of a value, streamed to it",
       "",
       "3",
       "suffix=!\n",
       2,
       {"/in.csv: line 4: 1 values, the header has 2\n"},
       "earlier\n",
       "id:integer,text:string\n1,x\n2,y\n3\n"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    WriteInputs(dir, c.parameters, c.input);
    // Each run finds an earlier output in place, and unless it succeeds it must leave that output
    // untouched.
    dir.writeFile("out.csv", "earlier\n");
    const Outcome outcome = RunNode(dir, c.options, c.kind, std::string(c.kind) != "0");
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    for (std::string part : c.errorParts) {
      const size_t folder = part.find("{D}");
      // The date message names the full input path, so {D} becomes the test folder.
      if (folder != std::string::npos) part.replace(folder, 3, dir.path());
      EXPECT_NE(outcome.errors.find(part), std::string::npos) << c.name << ": " << outcome.errors;
    }
    // No raw XML and no escaped line ends: the node's words as they are.
    EXPECT_EQ(outcome.errors.find('<'), std::string::npos) << c.name << ": " << outcome.errors;
    // Only the case without an output data model succeeds, and it expects out.csv to read as empty
    // rather than "earlier".
    EXPECT_EQ(outcome.output, c.output) << c.name;
    EXPECT_EQ(Leftovers(dir), "") << c.name;
  }
}

TEST(MorvextRun, RunsASourceNodeWithoutInput) {
  struct Case {
    const char* name;
    const char* options;
    int status;
    long rows;
    std::vector<std::string> progress;
  } cases[] = {
      {"all records", "", 0, 5, {}},
      {"a progress line every two records",
       "--progress 2",
       0,
       5,
       {"morvext-run: 2 output records, ", "morvext-run: 4 output records, "}},
      {"cancelled after three records", "--cancel-at 3", 3, 3, {}},
      {"cancelled before the first record", "--cancel-at 0", 3, 0, {}},
  };
  // half shows 1 and 2 without decimals, and odd n leaves the label empty.
  const char* const rows[] = {"1,0.5,\n", "2,1,label 2\n", "3,1.5,\n", "4,2,label 4\n", "5,2.5,\n"};
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    WriteInputs(dir, "count=5\n");
    const Outcome outcome = RunNode(dir, c.options, "0", false);
    EXPECT_EQ(outcome.status, c.status) << c.name << ": " << outcome.errors;
    std::string expected = "n:integer,half:real,label:string\n";
    // A cancel after three records has written three rows, and a cancel at 0 has written none,
    // even though the file itself is removed.
    for (long i = 0; i < c.rows; ++i) expected += rows[i];
    // A cancelled run leaves no output behind.
    EXPECT_EQ(outcome.output, c.status == 0 ? expected : std::string()) << c.name;
    EXPECT_NE(outcome.errors.find("morvext-run: 0 input records, " + std::to_string(c.rows) +
                                  " output records, "),
              std::string::npos)
        << c.name << ": " << outcome.errors;
    const std::vector<std::string> progress = LinesWith(outcome.errors, " output records, ");
    // The final summary line also contains " output records, ", so there is one more line than the
    // progress lines.
    ASSERT_EQ(progress.size(), c.progress.size() + 1) << c.name << ": " << outcome.errors;
    for (size_t i = 0; i < c.progress.size(); ++i) {
      // Only the start of each line is compared, since the rest follows the count.
      EXPECT_EQ(progress[i].rfind(c.progress[i], 0), 0u) << c.name << ": " << progress[i];
    }
  }
  // Record 2 of 5 is 40 %.
  pemb_test::TempDir dir;
  WriteInputs(dir, "count=5\n");
  // Standard output is captured into out.csv; only the statuses are checked here.
  const Outcome outcome = RunNode(dir, "", "0", false, true);
  const std::vector<std::string> statuses = LinesWith(outcome.errors, "morvext-run: status: ");
  // The library status plus five record statuses; statuses[2] is record 2.
  ASSERT_EQ(statuses.size(), 6u) << outcome.errors;
  EXPECT_EQ(statuses[2], "morvext-run: status: information 4001: Record 2 40%");
}

TEST(MorvextRun, ShowsTheProgressOfALongRunOnStandardErrorOnly) {
  std::string input = "id:integer,text:string\n";
  std::string expected = "id:integer,text:string,Echo:string\n";
  // Each record's Echo is its text plus "?".
  for (int i = 1; i <= 2500; ++i) {
    const std::string id = std::to_string(i);
    input += id + ",record " + id + "\n";
    expected += id + ",record " + id + ",record " + id + "?\n";
  }
  struct Case {
    const char* name;
    const char* options;
    std::vector<std::string> lines;
  } cases[] = {
      {"every thousand records by default",
       "",
       {"morvext-run: 1000 input records (", "morvext-run: 2000 input records ("}},
      {"every 700 records",
       "--progress 700",
       {"morvext-run: 700 input records (", "morvext-run: 1400 input records (",
        "morvext-run: 2100 input records ("}},
      {"none", "--progress 0", {}},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    WriteInputs(dir, "suffix=?\n", input);
    // The output goes to standard output, and it must still match exactly, so no progress line may
    // get into it.
    const Outcome outcome = RunNode(dir, c.options, "3", true, true);
    EXPECT_EQ(outcome.status, 0) << c.name << ": " << outcome.errors;
    EXPECT_EQ(outcome.output, expected) << c.name;
    // Progress lines are told apart from the summary by " % of the file), ". Out of 2500 records,
    // the default gives lines at 1000 and 2000, 700 gives 700, 1400 and 2100, and 0 gives none.
    const std::vector<std::string> progress = LinesWith(outcome.errors, " % of the file), ");
    ASSERT_EQ(progress.size(), c.lines.size()) << c.name;
    for (size_t i = 0; i < progress.size(); ++i) {
      EXPECT_EQ(progress[i].rfind(c.lines[i], 0), 0u) << c.name << ": " << progress[i];
    }
    EXPECT_NE(outcome.errors.find("2500 input records, 2500 output records"), std::string::npos)
        << c.name;
  }
}

TEST(MorvextRun, WritesTheParametersThroughToTheNode) {
  pemb_test::TempDir dir;
  dir.writeFile("note.txt", "from a file\r\n\twith <markup> & \"quotes\"\n");
  WriteInputs(dir, "suffix=\\t\\\\\r\nnote<note.txt\r\n");
  const Outcome outcome = RunNode(dir, "", "3");
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  // The node wrote the note byte for byte into space/echo.
  EXPECT_EQ(dir.readFile("space/echo"), "from a file\r\n\twith <markup> & \"quotes\"\n");
  // The first record's Echo is "hello" followed by a tab and a backslash.
  EXPECT_NE(outcome.output.find("\n1,hello,0.5,hello\t\\\n"), std::string::npos) << outcome.output;
}

TEST(MorvextRun, RefusesBadUseAndBadInput) {
  // A library that is not a node: the C library's maths.
  Dl_info info;
  // dladdr finds the file that holds cos, a real shared library without the node's entry points.
  ASSERT_NE(::dladdr(reinterpret_cast<void*>(static_cast<double (*)(double)>(&std::cos)), &info),
            0);
  const std::string notANode = info.dli_fname;
  struct Case {
    const char* name;
    std::string arguments;  // after the options; {N} node, {D} the folder
    const char* parameters;
    const char* input;
    std::string errorPart;
  } cases[] = {
      {"no arguments", "", "", kInput, "usage: morvext-run [options] NODE PEER_KIND"},
      {"unknown switch", "--fast {N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "", kInput,
       "morvext-run: unknown switch --fast\nusage: morvext-run"},
      {"switch without its value",
       "{N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv --progress", "", kInput,
       "morvext-run: --progress: a value is missing or not a count\nusage:"},
      {"input for a source node", "{N} 0 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "",
       kInput, "morvext-run: peer kind 0 is a source node, which reads no input: drop "},
      {"four positionals", "{N} 3 {D}/params.txt {D}/space", "", kInput, "usage: morvext-run"},
      {"unknown host function", "--fail getNothing 7 {N} 3 {D}/params.txt {D}/space {D}/out.csv",
       "", kInput, "morvext-run: no host function getNothing\nusage:"},
      {"fault result 0", "--fail getParameters 0 {N} 3 {D}/params.txt {D}/space {D}/out.csv", "",
       kInput, "morvext-run: --fail getParameters 0: not a result other than 0"},
      {"missing node", "{D}/none.so 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "", kInput,
       "morvext-run: no node "},
      {"not a library", "{D}/params.txt 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "",
       kInput, "morvext-run: "},
      {"missing entry points",
       "'" + notANode + "' 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "", kInput,
       "morvext-run: the node lacks morvext_initialise\n"},
      {"peer kind not a number", "{N} three {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "",
       kInput, "morvext-run: the peer kind \"three\" is not a number"},
      {"missing parameters file", "{N} 3 {D}/none.txt {D}/in.csv {D}/space {D}/out.csv", "", kInput,
       "none.txt: cannot read "},
      {"malformed parameters file", "{N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv",
       "suffix=!\n\nsuffix!\n", kInput, "params.txt: line 3: no \"=\" or \"<\" after the name"},
      {"bad escape", "{N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "a=\\x\n", kInput,
       "params.txt: line 1: unknown escape \"\\x\""},
      {"CSV without storage", "{N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "",
       "id,text:string\n", "in.csv: line 1: header field \"id\" is not name:storage"},
      {"CSV quote not closed", "{N} 3 {D}/params.txt {D}/in.csv {D}/space {D}/out.csv", "",
       "text:string\nx\n\"open\n", "in.csv: line 3: quote not closed"},
      {"missing input", "{N} 3 {D}/params.txt {D}/none.csv {D}/space {D}/out.csv", "", kInput,
       "none.csv: cannot read"},
      {"input from a device", "{N} 3 {D}/params.txt /dev/null {D}/space {D}/out.csv", "", kInput,
       "morvext-run: /dev/null: not a regular file or a pipe"},
      {"input from an endless device", "{N} 3 {D}/params.txt /dev/zero {D}/space {D}/out.csv", "",
       kInput, "morvext-run: /dev/zero: not a regular file or a pipe"},
      {"input from a folder", "{N} 3 {D}/params.txt {D}/space {D}/space {D}/out.csv", "", kInput,
       "space: not a regular file or a pipe"},
      {"missing file space", "{N} 3 {D}/params.txt {D}/in.csv {D}/nowhere {D}/out.csv", "", kInput,
       "morvext-run: no file-space folder "},
  };
  // Every case is bad use or bad input and must exit with 2 and the given message.
  for (Case& c : cases) {
    pemb_test::TempDir dir;
    WriteInputs(dir, c.parameters, c.input);
    std::string arguments = c.arguments;
    // Replaces every {N} with the quoted node path and every {D} with the test folder.
    for (size_t at; (at = arguments.find("{N}")) != std::string::npos;) {
      arguments.replace(at, 3, Quoted(MORVEXT_TEST_NODE));
    }
    for (size_t at; (at = arguments.find("{D}")) != std::string::npos;) {
      arguments.replace(at, 3, dir.path());
    }
    const Outcome outcome = RunCommand(dir, arguments);
    EXPECT_EQ(outcome.status, 2) << c.name << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(c.errorPart), std::string::npos)
        << c.name << ": " << outcome.errors;
  }
}

// A node that asks for the Java VM while JAVA_HOME names no JDK is told
// so, not handed the java found on PATH; the line says which JAVA_HOME.
TEST(MorvextRun, NamesAJavaHomeWithoutAJdk) {
  pemb_test::TempDir dir;
  WriteInputs(dir, "suffix=!\njava=1\n");
  dir.writeFile("out.csv", "earlier\n");
  pemb_test::ScopedEnv javaHome("JAVA_HOME");
  // A folder that does not exist, so it cannot hold a JDK.
  javaHome.set(dir.file("nojdk"));
  const Outcome outcome = RunNode(dir, "", "3");
  // The host's refusal reaches the node's getJavaEnvironment and comes back as beginExecution
  // answering 1.
  EXPECT_EQ(outcome.status, 1) << outcome.errors;
  EXPECT_NE(outcome.errors.find("morvext-run: morvext_peer_beginExecution answered 1 (failed)"),
            std::string::npos)
      << outcome.errors;
  EXPECT_NE(outcome.errors.find("morvext-run: no Java VM: JAVA_HOME is " + dir.file("nojdk") +
                                ", which names no JDK: there is no " + dir.file("nojdk") +
                                "/lib/server/libjvm.so\n"),
            std::string::npos)
      << outcome.errors;
  // The failed run leaves the earlier output as it was.
  EXPECT_EQ(outcome.output, "earlier\n");
}

// A run killed in the middle takes its temporary output with it; the
// earlier output stays. A request to stop that morvext-run was started with
// ignored (nohup, a background job) stays ignored: the run goes on and puts
// its output in place. A pipe is written directly.
TEST(MorvextRun, AnInterruptedRunLeavesTheEarlierOutput) {
  for (const bool ignored : {false, true}) {
    for (const int number : {SIGHUP, SIGINT, SIGTERM}) {
      SCOPED_TRACE("signal " + std::to_string(number) + (ignored ? " ignored" : " at its default"));
      pemb_test::TempDir dir;
      // The node raises the signal at its second record.
      WriteInputs(dir, "suffix=!\nraise=" + std::to_string(number) + "\n");
      dir.writeFile("out.csv", "earlier\n");
      const std::string start =
          ignored ? pemb_test::StartIgnoring({number}) : pemb_test::StartIgnoring({});
      const Outcome outcome = RunNode(dir, "", "3", true, false, start);
      // At the default disposition the expected status is 128 plus the signal number. When the
      // signal is ignored, the run finishes normally.
      EXPECT_EQ(outcome.status, ignored ? 0 : 128 + number) << outcome.errors;
      EXPECT_EQ(outcome.output, ignored ? kExpected : "earlier\n");
      EXPECT_EQ(Leftovers(dir), "");
    }
  }
  pemb_test::TempDir dir;
  WriteInputs(dir, "suffix=!\n");
  // Opening a FIFO for writing blocks until a reader opens it, so the reader thread has to run
  // alongside morvext-run.
  ASSERT_EQ(::mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
  std::string piped;
  std::thread reader([&]() { piped = pemb_test::ReadWholeFile(dir.file("pipe.csv")); });
  const Outcome outcome =
      RunCommand(dir, Quoted(MORVEXT_TEST_NODE) + " 3 " + Quoted(dir.file("params.txt")) + " " +
                          Quoted(dir.file("in.csv")) + " " + Quoted(dir.file("space")) + " " +
                          Quoted(dir.file("pipe.csv")));
  // Joined only after the run, once the writer has closed the pipe.
  reader.join();
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  // The pipe receives the whole output with nothing left behind.
  EXPECT_EQ(piped, kExpected);
}

// The input is read a record at a time: ten times the records, 9 MB more
// input, take no more memory. Long records keep the run short under the
// sanitizers, where each record's status report is what costs.
TEST(MorvextRun, PeakMemoryDoesNotGrowWithTheRecords) {
  // Texts of 2000 characters make each record long, so fewer records are needed to grow the input.
  const std::string text(2000, 'w');
  long peakKb[2] = {0, 0};
  // 4500 more records of about 2 kB each come to about 9 MB more input.
  const int counts[2] = {500, 5000};
  for (int i = 0; i < 2; ++i) {
    pemb_test::TempDir dir;
    // An empty in.csv is written first and then replaced by the streamed file below.
    WriteInputs(dir, "suffix=!\n", "");
    {
      std::ofstream input(dir.file("in.csv"), std::ios::binary);
      input << "id:integer,text:string\n";
      for (int id = 1; id <= counts[i]; ++id) input << id << ',' << text << "\n";
      // A short write would make the two runs unlike, so the test stops here.
      ASSERT_TRUE(input.good()) << counts[i];
    }
    // The address sanitizer's quarantine would keep what the run frees.
    const std::string command = "env ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0\" " +
                                std::string(MORVEXT_RUN) + " --progress 0 " +
                                Quoted(MORVEXT_TEST_NODE) + " 3 " + Quoted(dir.file("params.txt")) +
                                " " + Quoted(dir.file("in.csv")) + " " + Quoted(dir.file("space")) +
                                " " + Quoted(dir.file("out.csv")) + " 2>/dev/null";
    // Measured with no progress lines and standard error dropped.
    peakKb[i] = pemb_test::PeakResidentKb(command);
    ASSERT_GT(peakKb[i], 0) << counts[i] << " records: the run failed";
  }
  // 4096 kB of slack is far below the roughly 9 MB of extra input, so holding all the records
  // would fail this.
  EXPECT_LT(peakKb[1], peakKb[0] + 4096) << "peak " << peakKb[0] << " kB at " << counts[0]
                                         << " records, " << peakKb[1] << " kB at " << counts[1];
}

}  // namespace

// Whole runs of the web-feed node through the stand-in host: the library
// loaded as the host loads it, its module directory a scratch installation
// whose conf/ry_server.conf names a scratch data directory, the real session
// store, and the feed reader started as a child process - the scripted
// stand-in (newspull_fake_java) for the sessions, cancels and misbehaving
// readers, the real jar on a JVM (the RealReader tests) against a local HTTP
// server; the signal tests run the node under morvext-run, as a process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/LanguageEncoding.h"
#include "nodes/helper/MorvextCppHelper.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/NodeLibrary.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "src/NewsPullNode/tests/scripted_reader_ids.h"
#include "tallyledger/src/TallyLedger.h"
#include "testsupport/LocalHttpServer.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/RunTool.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"
#include "testsupport/UtcTime.h"
#include "vornml/src/VORNML.h"

namespace {

namespace fs = std::filesystem;
using morvext::Parameter;

const char kNoResult[] = "getBlogData: No Result - Check command line:  ";

// Fields 0 to 4 as texts, the two dates as decimal seconds.
using Record = std::vector<std::string>;

// One "StatusDetail" the node reported; a document passed through as it
// stood keeps its text in `message` with severity "<as is>".
struct Status {
  std::string severity, code, message;
};

// What one run gave: beginExecution's result, the records and the result
// that ended them, and the status reports of the run.
struct Outcome {
  int begin = -1;
  std::vector<Record> records;
  int end = -1;
  std::vector<Status> statuses;

  std::vector<std::string> Messages(const std::string& severity) const {
    std::vector<std::string> found;
    for (const Status& s : statuses) {
      if (s.severity == severity) found.push_back(s.message);
    }
    return found;
  }
  std::string Describe() const {
    std::string out = "begin " + std::to_string(begin) + ", end " + std::to_string(end) + "\n";
    for (const Status& s : statuses) out += s.severity + " " + s.code + ": " + s.message + "\n";
    return out;
  }
};

// One session of the store, as GetAllSessions gives it.
struct Session {
  std::string id, description, role, user, directory;
  bool persists;
};

// The request document the reader was given: the "Url" of each channel
// container in order, and the "General" parameters.
struct Request {
  std::string sessionId;
  std::vector<std::string> urls;
  std::map<std::string, std::string> general;
};

std::string Seconds(int year, int month, int day, int hour, int minute, int second) {
  return std::to_string(pemb_test::UtcSeconds(year, month, day, hour, minute, second));
}

// A result block of the reader holding `entries`.
std::string ResultBlock(const std::string& entries) {
  return "BeginStatusMessage\nread\nEndStatusMessage\nBeginResultMessage\n<?xml version=\"1.0\" "
         "encoding=\"UTF-8\"?>\n<feed>" +
         entries + "</feed>\nEndResultMessage\n";
}

std::string Entry(const std::string& title) {
  return "<entry><title>" + title +
         "</title><published>1073154602000</published><updated>1073154602000</updated></entry>";
}

class NewsPullRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path() + "/server";
    module_ = root_ + "/ext/bin/vorn.PEMBServer";
    data_ = dir_.path() + "/data";
    fs::create_directories(module_ + "/conf");
    fs::create_directories(root_ + "/jre/bin");
    fs::create_directories(data_);
    WriteServerConf("grava_server_data_dir = " + data_ + "\n");
    std::string error;
    library_ = morvext::NodeLibrary::Open(NEWSPULL_NODE, error);
    ASSERT_NE(library_, nullptr) << error;
    node_ = library_->entryPoints();
    host_.hasInput = false;
    host_.libraryPath = module_ + "/bin/libNewsPull.so";
    ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  }

  void TearDown() override {
    for (void* peer : peers_) {
      int detail = 0;
      EXPECT_EQ(node_.destroyPeer(peer, &detail), MORVEXT_OK);
    }
    EXPECT_EQ(node_.cleanup(), MORVEXT_OK);
    EXPECT_EQ(host_.documentsMade(), host_.documentsReleased());
    PEMB::DestroyTallyLedger();
  }

  void WriteServerConf(const std::string& text) {
    std::ofstream(module_ + "/conf/ry_server.conf", std::ios::binary) << text;
  }

  // The scripted reader behind jre/bin/java, doing `behaviour`.
  void UseFakeReader(const std::string& behaviour) {
    fs::remove(root_ + "/jre/bin/java");
    fs::create_symlink(PEMB_TEST_FAKE_JAVA, root_ + "/jre/bin/java");
    std::ofstream(module_ + "/behaviour") << behaviour << "\n";
  }
  // What the scripted reader in "replay" writes.
  void SetReaderOutput(const std::string& output) {
    std::ofstream(module_ + "/output", std::ios::binary) << output;
  }

  // The settings every run here shares, then `more`.
  static std::vector<Parameter> Settings(const std::vector<Parameter>& more) {
    std::vector<Parameter> parameters = {{"title_field", "Title"},
                                         {"short_description_field", "Summary"},
                                         {"description_field", "Content"},
                                         {"authors_field", "Authors"},
                                         {"contributors_field", "Contributors"},
                                         {"published_date_field", "Published"},
                                         {"modified_date_field", "Modified"},
                                         {"html_alg", "None"}};
    parameters.insert(parameters.end(), more.begin(), more.end());
    return parameters;
  }

  // A new peer configured with Settings(`more`); destroyed at the end.
  void* NewPeer(const std::vector<Parameter>& more) {
    void* peer = nullptr;
    int detail = 0;
    EXPECT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
    if (peer != nullptr) peers_.push_back(peer);
    Configure(peer, more);
    return peer;
  }

  void Configure(void* peer, const std::vector<Parameter>& more) {
    host_.parametersText = morvext::ParametersXml(Settings(more));
    int detail = 0;
    EXPECT_EQ(node_.configure(peer, &detail), MORVEXT_OK) << detail;
  }

  // A whole run as the host drives it: begin, every record while begin
  // gave 0, end.
  Outcome RunPeer(void* peer) {
    const size_t before = host_.statusDetails.size();
    Outcome run;
    int detail = 0;
    run.begin = node_.beginExecution(peer, nullptr, host_.progress(), &detail);
    if (run.begin == MORVEXT_OK) {
      while ((run.end = node_.nextRecord(peer, &detail)) == MORVEXT_OK) {
        run.records.push_back(ReadRecord(peer));
      }
    }
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
    for (size_t i = before; i < host_.statusDetails.size(); ++i) {
      run.statuses.push_back(ReadStatus(host_.statusDetails[i]));
    }
    return run;
  }

  Record ReadRecord(void* peer) {
    Record record;
    for (unsigned long field = 0; field < 7; ++field) {
      void* value = nullptr;
      unsigned long size = 0;
      int detail = 0;
      EXPECT_EQ(node_.getRecordValue(peer, field, &value, &size, &detail), MORVEXT_OK);
      if (value == nullptr) {
        record.push_back("<null>");
      } else if (field < 5) {
        record.emplace_back(static_cast<const char*>(value), size);
      } else {
        long long number = 0;
        EXPECT_EQ(size, sizeof number);
        std::memcpy(&number, value, sizeof number);
        record.push_back(std::to_string(number));
      }
    }
    return record;
  }

  Status ReadStatus(const std::string& text) {
    const MorvextCppHelper::XMLDocument document = pemb_test::Parse(host_.host(), text);
    if (document.getName() != "StatusDetail") return {"<as is>", "", text};
    const MorvextCppHelper::XMLElement diagnostic = document.getElement("Diagnostic");
    return {diagnostic.getAttribute("severity"),
            diagnostic.hasAttribute("code") ? diagnostic.getAttribute("code") : "",
            pemb_test::TextOf(diagnostic.getElement("Message"))};
  }

  // Every session of the store rooted at `root` (the data directory).
  static std::vector<Session> Sessions(const std::string& root) {
    PEMB::SetSessionRootPath(root);
    std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions(std::string());
    std::vector<Session> sessions;
    for (PEMB::IDSession* s : all) {
      sessions.push_back({s->GetSessionID(), s->GetDescription(), s->GetRole(), s->GetUsername(),
                          s->GetTempStoragePath(), s->GetPersistFlag()});
    }
    PEMB::FreeSessionTable(all);
    return sessions;
  }
  std::vector<Session> Sessions() const { return Sessions(data_); }

  // The session directories below the data directory, recorded or not.
  int SessionDirectories() const { return SessionDirectories(data_); }
  static int SessionDirectories(const std::string& root) {
    int count = 0;
    std::error_code none;
    for (const auto& entry : fs::directory_iterator(root + "/Session", none)) {
      count += entry.is_directory() && entry.path().filename().string().rfind("TG_", 0) == 0;
    }
    return count;
  }

  // The request the scripted reader kept in "replay".
  Request LastRequest() const {
    Request request;
    PEMB::VORNML document;
    document.parseFromString(pemb_test::ReadWholeFile(module_ + "/request"), PEMB::ENCODING_UTF_8);
    request.sessionId = document.sessionId;
    for (const auto& service : document.textServices) {
      if (service->name != "NEWSPULL") continue;
      for (const auto& container : service->parameterContainers) {
        for (const auto& parameter : container->parameters) {
          const std::string value = parameter->values.empty() ? "" : parameter->values[0];
          if (container->name == "General") {
            request.general[parameter->name] = value;
          } else if (parameter->name == "Url") {
            request.urls.push_back(value);
          }
        }
      }
    }
    return request;
  }

  pemb_test::TempDir dir_;
  std::string root_, module_, data_;
  morvext::StandInHost host_;
  std::unique_ptr<morvext::NodeLibrary> library_;
  morvext::NodeEntryPoints node_;
  std::vector<void*> peers_;
};

const std::vector<Parameter> kLabelled = {{"urls", "http://127.0.0.1:1/feed.xml"},
                                          {"use_previous", "true"},
                                          {"use_previous_label", "kept"}};

// ---------------------------------------------------------------- sessions

// Re-use with a label keeps one session for every later run of that label, on
// the same peer or a new one; a run without re-use but of the same label
// takes that session and deletes it.
TEST_F(NewsPullRunTest, ReUseWithALabelKeepsItsSessionForLaterRuns) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("kept")));
  void* peer = NewPeer(kLabelled);
  const Outcome first = RunPeer(peer);
  ASSERT_EQ(first.begin, MORVEXT_OK) << first.Describe();
  ASSERT_EQ(first.records.size(), 1u) << first.Describe();
  EXPECT_EQ(first.records[0][0], "kept");
  EXPECT_EQ(first.records[0][5], Seconds(2004, 1, 3, 18, 30, 2));

  const std::vector<Session> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 1u);
  const Session kept = sessions[0];
  EXPECT_EQ(kept.description, "kept");
  EXPECT_EQ(kept.role, "NewsPull");
  EXPECT_EQ(kept.user, "Ambrel");
  EXPECT_TRUE(kept.persists);
  EXPECT_EQ(kept.directory.rfind(data_ + "/Session/", 0), 0u) << kept.directory;
  EXPECT_TRUE(fs::is_directory(kept.directory));
  Request request = LastRequest();
  EXPECT_EQ(request.sessionId, kept.id);
  EXPECT_EQ(request.general["SessionDir"], kept.directory);
  EXPECT_EQ(request.general["ReUseNewsPulls"], "1");
  EXPECT_EQ(request.general["ReUseNewsPullsLabel"], "kept");
  EXPECT_EQ(request.general["SessionUserName"], "Ambrel");
  EXPECT_EQ(request.general["SessionRole"], "NewsPull");

  // Again on the same peer, then on a new one: the same session, and each
  // run hands out its own entries only.
  for (void* next : {peer, NewPeer(kLabelled)}) {
    const Outcome again = RunPeer(next);
    ASSERT_EQ(again.begin, MORVEXT_OK) << again.Describe();
    EXPECT_EQ(again.records, first.records);
    EXPECT_EQ(LastRequest().general["SessionDir"], kept.directory);
    ASSERT_EQ(Sessions().size(), 1u);
    EXPECT_EQ(Sessions()[0].id, kept.id);
  }

  // Without re-use, a session of its own, deleted at the end; the kept
  // session stays.
  const Outcome apart = RunPeer(NewPeer({kLabelled[0], {"use_previous_label", "kept"}}));
  ASSERT_EQ(apart.begin, MORVEXT_OK) << apart.Describe();
  request = LastRequest();
  EXPECT_NE(request.general["SessionDir"], kept.directory);
  EXPECT_FALSE(fs::exists(request.general["SessionDir"]));
  EXPECT_EQ(request.general["ReUseNewsPulls"], "0");
  ASSERT_EQ(Sessions().size(), 1u);
  EXPECT_EQ(Sessions()[0].id, kept.id);
  EXPECT_TRUE(fs::is_directory(kept.directory));
}

// A stored session of the label that another run holds (one that does not
// persist: a run without re-use, perhaps still running) or keeps (one that
// persists): a run without re-use works in a session of its own and deletes
// only that one; a run with re-use shares only a kept session.
TEST_F(NewsPullRunTest, RunsWithoutReUseLeaveTheSessionsOfTheirLabelAlone) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("x")));
  struct Case {
    const char* name;
    const char* label;
    bool storedPersists;
    bool reUse;
  } cases[] = {
      {"a live run's session, no label, no re-use", "", false, false},
      {"a live run's session, no re-use", "kept", false, false},
      {"a kept session, no re-use", "kept", true, false},
      {"a live run's session, re-use", "kept", false, true},
      {"a kept session, re-use: shared", "kept", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string data = dir_.path() + "/data-" + std::to_string(&c - cases);
    fs::create_directories(data);
    WriteServerConf("grava_server_data_dir=" + data + "\n");
    PEMB::SetSessionRootPath(data);
    const std::string stored = PEMB::CreateSession("Ambrel", c.label, "NewsPull", c.storedPersists);
    const std::string storedDirectory = Sessions(data)[0].directory;
    std::vector<Parameter> settings = {kLabelled[0], {"use_previous_label", c.label}};
    if (c.reUse) settings.push_back({"use_previous", "true"});

    const Outcome run = RunPeer(NewPeer(settings));
    ASSERT_EQ(run.begin, MORVEXT_OK) << run.Describe();
    const std::string used = LastRequest().general["SessionDir"];
    const bool shared = c.reUse && c.storedPersists;
    EXPECT_EQ(used == storedDirectory, shared) << used;
    // The stored session is whole; the run's own is kept only with re-use.
    const std::vector<Session> sessions = Sessions(data);
    ASSERT_EQ(sessions.size(), c.reUse && !shared ? 2u : 1u);
    EXPECT_EQ(sessions[0].id, stored);
    EXPECT_TRUE(fs::is_directory(storedDirectory));
    EXPECT_EQ(fs::exists(used), c.reUse);
    if (c.reUse && !shared) {
      EXPECT_TRUE(sessions[1].persists);
    }
  }
}

// Re-use without a label: one warning, re-use off in the request and for
// later runs of the peer, the session deleted; a configure that names a
// label turns it on again.
TEST_F(NewsPullRunTest, ReUseWithoutALabelIsSwitchedOffUntilTheNextConfigure) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("once")));
  const char kWarning[] = "No feed was persisted, since a label was not provided";
  void* peer = NewPeer({kLabelled[0], kLabelled[1]});
  const Outcome first = RunPeer(peer);
  ASSERT_EQ(first.begin, MORVEXT_OK) << first.Describe();
  EXPECT_EQ(first.Messages("warning"), std::vector<std::string>{kWarning}) << first.Describe();
  Request request = LastRequest();
  EXPECT_EQ(request.general["ReUseNewsPulls"], "0");
  EXPECT_EQ(request.general["ReUseNewsPullsLabel"], "null");
  EXPECT_TRUE(Sessions().empty());
  EXPECT_FALSE(fs::exists(request.general["SessionDir"]));

  const Outcome second = RunPeer(peer);
  ASSERT_EQ(second.begin, MORVEXT_OK) << second.Describe();
  EXPECT_TRUE(second.Messages("warning").empty()) << second.Describe();
  EXPECT_EQ(LastRequest().general["ReUseNewsPulls"], "0");
  EXPECT_TRUE(Sessions().empty());

  Configure(peer, {kLabelled[0], {"use_previous", "true"}, {"use_previous_label", "now"}});
  const Outcome labelled = RunPeer(peer);
  ASSERT_EQ(labelled.begin, MORVEXT_OK) << labelled.Describe();
  EXPECT_EQ(LastRequest().general["ReUseNewsPulls"], "1");
  ASSERT_EQ(Sessions().size(), 1u);
  EXPECT_EQ(Sessions()[0].description, "now");
}

// A stored session whose directory is gone is passed over: a new session is
// made and used, and the stale record stays.
TEST_F(NewsPullRunTest, StoredSessionWithoutItsDirectoryIsPassedOver) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("x")));
  ASSERT_EQ(RunPeer(NewPeer(kLabelled)).begin, MORVEXT_OK);
  ASSERT_EQ(Sessions().size(), 1u);
  const Session stale = Sessions()[0];
  fs::remove_all(stale.directory);

  const Outcome run = RunPeer(NewPeer(kLabelled));
  ASSERT_EQ(run.begin, MORVEXT_OK) << run.Describe();
  const std::vector<Session> sessions = Sessions();
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].id, stale.id);
  EXPECT_NE(sessions[1].id, stale.id);
  EXPECT_EQ(sessions[1].description, "kept");
  EXPECT_TRUE(fs::is_directory(sessions[1].directory));
  EXPECT_EQ(LastRequest().general["SessionDir"], sessions[1].directory);
  EXPECT_EQ(LastRequest().sessionId, sessions[1].id);
}

// The table keeps 128 bytes of a label: a longer label never matches its
// stored session, so each run makes a new one.
TEST_F(NewsPullRunTest, LabelLongerThanTheTableKeepsMakesASessionEachRun) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("x")));
  struct Case {
    size_t length;
    size_t sessions;  // after two runs
  } cases[] = {{128, 1}, {129, 2}};
  for (const Case& c : cases) {
    const std::string data = dir_.path() + "/data" + std::to_string(c.length);
    fs::create_directories(data);
    WriteServerConf("grava_server_data_dir=" + data + "\n");
    const std::vector<Parameter> settings = {
        kLabelled[0], kLabelled[1], {"use_previous_label", std::string(c.length, 'L')}};
    for (int run = 0; run < 2; ++run) {
      const Outcome r = RunPeer(NewPeer(settings));
      ASSERT_EQ(r.begin, MORVEXT_OK) << c.length << ": " << r.Describe();
    }
    const std::vector<Session> sessions = Sessions(data);
    ASSERT_EQ(sessions.size(), c.sessions) << "label of " << c.length;
    EXPECT_EQ(sessions[0].description, std::string(128, 'L')) << c.length;
  }
}

// Where the node looks for its data directory: the one conf/ry_server.conf
// names, else below ALLUSERSPROFILE, else the module directory. A directory
// that does not exist ends the run with 18 and the error naming it.
TEST_F(NewsPullRunTest, DataDirectoryFromTheServerSettingsOrItsFallbacks) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("x")));
  const std::string all = dir_.path() + "/all";
  const std::string allData = all + "/Ardel/Vorn/Ambrel/18.5";
  struct Case {
    const char* name;
    std::string conf;  // empty: no conf/ry_server.conf
    const char* allUsersProfile;
    bool makeDirectory;
    std::string directory;
  } cases[] = {
      {"named, missing", "grava_server_data_dir = " + dir_.path() + "/missing\n", nullptr, false,
       dir_.path() + "/missing"},
      {"named, present", "grava_server_data_dir = " + dir_.path() + "/named\n", nullptr, true,
       dir_.path() + "/named"},
      {"below ALLUSERSPROFILE, missing", "", all.c_str(), false, allData},
      {"below ALLUSERSPROFILE", "", all.c_str(), true, allData},
      {"the module directory", "# nothing named\n", nullptr, true, module_},
  };
  pemb_test::ScopedEnv allUsers("ALLUSERSPROFILE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(module_ + "/conf/ry_server.conf");
    if (!c.conf.empty()) WriteServerConf(c.conf);
    if (c.allUsersProfile != nullptr) {
      allUsers.set(c.allUsersProfile);
    } else {
      ::unsetenv("ALLUSERSPROFILE");
    }
    if (c.makeDirectory) fs::create_directories(c.directory);
    const Outcome run = RunPeer(NewPeer(kLabelled));
    if (!c.makeDirectory) {
      EXPECT_EQ(run.begin, MORVEXT_OUTPUT_UNAVAILABLE) << run.Describe();
      ASSERT_EQ(run.Messages("fatal").size(), 1u) << run.Describe();
      EXPECT_EQ(run.Messages("fatal")[0],
                "The specified data directory does not exist:  " + c.directory);
      EXPECT_EQ(run.statuses.back().code, "0");
      EXPECT_FALSE(fs::exists(c.directory));
      continue;
    }
    ASSERT_EQ(run.begin, MORVEXT_OK) << run.Describe();
    const std::vector<Session> sessions = Sessions(c.directory);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].directory.rfind(c.directory + "/Session/", 0), 0u)
        << sessions[0].directory;
    EXPECT_EQ(LastRequest().general["SessionDir"], sessions[0].directory);
  }
}

// ---------------------------------------------------------------- cancels

// A reader that answers "canceled", and a cancel from another thread while
// the reader hangs: 12, the reader stopped (within two seconds) and reaped,
// the session deleted although re-use is on, and the cancel stays for the
// records.
TEST_F(NewsPullRunTest, CancelledRunsDeleteTheirSession) {
  struct Case {
    const char* name;
    const char* behaviour;
    bool cancelDuringFetch;
  } cases[] = {
      {"the reader answers canceled", "canceled", false},
      {"a cancel from another thread during the fetch", "hang", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseFakeReader(c.behaviour);
    void* peer = NewPeer(kLabelled);
    bool cancelled = false;
    std::chrono::steady_clock::time_point cancelledAt;
    host_.onStatus = [&](const std::string& text) {
      if (!c.cancelDuringFetch || text.find("waiting") == std::string::npos) return;
      std::thread canceller([&] {
        int detail = 0;
        cancelledAt = std::chrono::steady_clock::now();
        EXPECT_EQ(node_.cancelExecution(peer, &detail), MORVEXT_OK);
        cancelled = true;
      });
      canceller.join();
    };
    int detail = 0;
    const size_t before = host_.statusDetails.size();
    EXPECT_EQ(node_.beginExecution(peer, nullptr, host_.progress(), &detail), MORVEXT_CANCELLED);
    EXPECT_EQ(cancelled, c.cancelDuringFetch);
    if (c.cancelDuringFetch) {
      EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, std::chrono::seconds(2));
      // Only the status before the cancel; no warning of a missing result.
      EXPECT_EQ(host_.statusDetails.size(), before + 1);
      EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1) << "the reader was not reaped";
      EXPECT_EQ(node_.nextRecord(peer, &detail), MORVEXT_CANCELLED);
    }
    EXPECT_EQ(node_.endExecution(peer, &detail), MORVEXT_OK);
    host_.onStatus = nullptr;
    EXPECT_TRUE(Sessions().empty());
    EXPECT_EQ(SessionDirectories(), 0);
  }
}

// ---------------------------------------------------------------- signals

// morvext-run over the node as a source, its parameters Settings(kLabelled),
// writing out.csv in `run` and its standard error to err.txt there.
pid_t StartRunTool(const pemb_test::TempDir& run, const std::string& module) {
  const std::string libraryDetail = module + "/bin/libNewsPull.so";
  const std::string parameters = run.file("params.txt"), space = run.file("space");
  const std::string output = run.file("out.csv"), errors = run.file("err.txt");
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd == -1 || ::dup2(fd, STDERR_FILENO) == -1) ::_exit(127);
    pemb_test::StopSignalsAtDefault();
    ::execl(MORVEXT_RUN, MORVEXT_RUN, "--library-detail", libraryDetail.c_str(), NEWSPULL_NODE, "0",
            parameters.c_str(), space.c_str(), output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  return pid;
}

// The wait status of `pid`, killed when it has not ended within five seconds.
int WaitForEnd(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "morvext-run did not end";
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

// SIGTERM, SIGINT or SIGHUP to morvext-run while the reader hangs cancels the
// run: it ends by that signal within two seconds, the reader stopped and
// reaped, the session deleted, the earlier output kept and no temporary file
// left. A second signal while the cancel waits on a reader that ignores
// SIGTERM ends it at once, by that signal, the output as it was.
TEST_F(NewsPullRunTest, SignalsToTheRunToolCancelTheRun) {
  struct Case {
    const char* behaviour;
    int first;
    int second;  // 0: none
  } cases[] = {
      {"hang", SIGTERM, 0},
      {"hang", SIGINT, 0},
      {"hang", SIGHUP, 0},
      {"stubborn", SIGTERM, SIGINT},
  };
  std::string parameters;
  for (const Parameter& p : Settings(kLabelled)) parameters += p.name + "=" + p.value + "\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.behaviour) + ", signal " + std::to_string(c.first) + " then " +
                 std::to_string(c.second));
    pemb_test::TempDir run;
    run.writeFile("params.txt", parameters);
    fs::create_directories(run.file("space"));
    run.writeFile("out.csv", "earlier\n");
    UseFakeReader(c.behaviour);
    fs::remove(module_ + "/pids");
    const pid_t tool = StartRunTool(run, module_);
    ASSERT_GT(tool, 0);
    // The reader writes its ids once it hangs.
    const std::vector<pid_t> readers = pemb_test::ReaderIds(module_, c.second != 0 ? 2 : 1);
    ASSERT_FALSE(readers.empty()) << pemb_test::ReadWholeFile(run.file("err.txt"));
    const auto signalledAt = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(tool, c.first), 0);
    if (c.second != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      ASSERT_EQ(::kill(tool, c.second), 0);
    }
    const int status = WaitForEnd(tool);
    const std::string errors = pemb_test::ReadWholeFile(run.file("err.txt"));
    EXPECT_LT(std::chrono::steady_clock::now() - signalledAt, std::chrono::seconds(2));
    EXPECT_TRUE(WIFSIGNALED(status)) << status << "\n" << errors;
    EXPECT_EQ(WTERMSIG(status), c.second != 0 ? c.second : c.first) << errors;
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    EXPECT_EQ(pemb_test::ReadWholeFile(run.file("out.csv")), "earlier\n");
    EXPECT_EQ(pemb_test::Leftovers(run.path(), {"params.txt", "space", "out.csv", "err.txt"}), "");
    if (c.second == 0) {
      for (const pid_t reader : readers) {
        EXPECT_TRUE(::kill(reader, 0) == -1 && errno == ESRCH) << "reader " << reader;
      }
      EXPECT_TRUE(Sessions().empty()) << errors;
      EXPECT_EQ(SessionDirectories(), 0);
    } else {
      // Ended at once: the reader's own child outlives it.
      for (const pid_t reader : readers) ::kill(reader, SIGKILL);
    }
  }
}

// ---------------------------------------------------------------- readers

// Readers that give no result, a cut one, or one that is not a feed result:
// 18 with the fatal report (after the warning naming the command line when
// there was no result), the session deleted, the host's process unharmed.
// A result without entries is a run without records and without a message.
TEST_F(NewsPullRunTest, MisbehavingReadersEndTheRunWith18) {
  const int kFailed = MORVEXT_OUTPUT_UNAVAILABLE;
  struct Case {
    const char* behaviour;  // empty: no java program at all
    int begin;
    bool noResultWarning;
    std::vector<std::string> readerErrors;  // fatal reports of the reader's error blocks
  } cases[] = {
      {"", kFailed, true, {}},
      {"noresult", kFailed, true, {}},
      {"killed", kFailed, true, {}},
      {"errors", kFailed, false, {"\nfirst failure\n", "\nsecond failure\n"}},
      {"junk", kFailed, false, {}},
      {"writefirst", kFailed, false, {}},
      {"tworesults", kFailed, false, {}},
      {"xmlstatus", kFailed, false, {}},
      {"exitearly", MORVEXT_OK, false, {}},
  };
  for (const Case& c : cases) {
    const std::string name = *c.behaviour != '\0' ? c.behaviour : "none";
    SCOPED_TRACE("reader: " + name);
    const std::string data = dir_.path() + "/data-" + name;
    fs::create_directories(data);
    WriteServerConf("grava_server_data_dir=" + data + "\n");
    if (*c.behaviour != '\0') {
      UseFakeReader(c.behaviour);
    } else {
      fs::remove(root_ + "/jre/bin/java");
    }
    const Outcome run = RunPeer(NewPeer(kLabelled));
    EXPECT_EQ(run.begin, c.begin) << run.Describe();
    const std::vector<std::string> warnings = run.Messages("warning");
    if (c.noResultWarning) {
      ASSERT_EQ(warnings.size(), 1u) << run.Describe();
      EXPECT_EQ(warnings[0].rfind(kNoResult + module_ + "/../../../jre/bin/java\t-Xms512m", 0), 0u)
          << warnings[0];
    } else {
      EXPECT_TRUE(warnings.empty()) << run.Describe();
    }
    std::vector<std::string> fatal = run.Messages("fatal");
    // A program that cannot be started may already fail the spawn.
    if (*c.behaviour == '\0' && !fatal.empty() && fatal[0] == "CreateProcess") {
      fatal.erase(fatal.begin());
    }
    if (c.begin == MORVEXT_OUTPUT_UNAVAILABLE) {
      // The reader's own errors first, then the one that ended the run.
      ASSERT_EQ(fatal.size(), c.readerErrors.size() + 1) << run.Describe();
      fatal.pop_back();
      EXPECT_EQ(fatal, c.readerErrors);
      EXPECT_EQ(run.statuses.back().severity, "fatal");
    } else {
      EXPECT_TRUE(fatal.empty()) << run.Describe();
      EXPECT_TRUE(run.records.empty());
      EXPECT_EQ(run.end, MORVEXT_NO_MORE_RECORDS);
    }
    if (std::string(c.behaviour) == "xmlstatus") {
      EXPECT_EQ(run.statuses[0].severity, "<as is>");
      EXPECT_EQ(run.statuses[0].message, "<?xml version=\"1.0\"?><status/>");
    }
    // A failed run deleted its session, re-use or not; one that ran kept it.
    const int kept = c.begin == MORVEXT_OK ? 1 : 0;
    EXPECT_EQ(Sessions(data).size(), static_cast<size_t>(kept)) << run.Describe();
    EXPECT_EQ(SessionDirectories(data), kept);
  }
}

// ---------------------------------------------------------------- configure

// Each configure decides the addresses of the next run: one it no longer
// names is not asked for.
TEST_F(NewsPullRunTest, ConfigureThatRemovesAnAddress) {
  UseFakeReader("replay");
  SetReaderOutput(ResultBlock(Entry("x")));
  void* peer = NewPeer({{"urls", "http://h/c\nhttp://h/a\nhttp://h/b"}});
  ASSERT_EQ(RunPeer(peer).begin, MORVEXT_OK);
  EXPECT_EQ(LastRequest().urls,
            (std::vector<std::string>{"http://h/a", "http://h/b", "http://h/c"}));
  Configure(peer, {{"urls", "http://h/c\nhttp://h/a"}});
  ASSERT_EQ(RunPeer(peer).begin, MORVEXT_OK);
  EXPECT_EQ(LastRequest().urls, (std::vector<std::string>{"http://h/a", "http://h/c"}));
}

// ---------------------------------------------------------------- real reader

std::string Rss(const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\" "
         "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>C</title>" +
         items + "</channel></rss>";
}

// The real jar on a JVM, through the installation's jre/bin/java script,
// fetching from a local server.
class RealReaderTest : public NewsPullRunTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(NewsPullRunTest::SetUp());
    fs::create_directories(module_ + "/lib");
    fs::create_symlink(PEMB_FEEDREADER_JAR, module_ + "/lib/ardel-vorn-ry-newspull-2.4.0.jar");
    fs::copy_file(PEMB_FEEDREADER_JAVA_SCRIPT, root_ + "/jre/bin/java");
    fs::permissions(root_ + "/jre/bin/java", fs::perms::owner_all);
  }
};

// Feeds fetched into records, a missing one reported as a warning, the feeds
// kept in the labelled session; with the server stopped, a later run reads
// the same records from that session.
TEST_F(RealReaderTest, FetchesKeepsAndReadsTheKeptFeeds) {
  pemb_test::LocalHttpServer server;
  server.serve("/news.rss",
               Rss("<item><title>First</title><description>Short</description>"
                   "<dc:creator>Ann</dc:creator><dc:creator>Bob</dc:creator>"
                   "<dc:contributor>Cy</dc:contributor><dc:contributor>Di</dc:contributor>"
                   "<pubDate>Sat, 03 Jan 2004 18:30:02 GMT</pubDate></item>"
                   "<item><title>Second</title><pubDate>1 Feb 1960 00:00:00 UT</pubDate></item>"),
               "application/rss+xml");
  server.serve("/notes.atom",
               "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Note</title>"
               "<summary>S</summary><content type=\"html\">&lt;p&gt;C&lt;/p&gt;</content>"
               "<published>2010-11-09T10:00:00+01:00</published>"
               "<updated>2010-11-10T10:00:00Z</updated></entry></feed>",
               "application/atom+xml");
  const std::vector<Parameter> settings = {
      {"urls",
       server.url("/news.rss") + "\n" + server.url("/gone.rss") + "\n" + server.url("/notes.atom")},
      {"use_previous", "true"},
      {"use_previous_label", "real"}};
  const std::vector<Record> expected = {
      {"First", "Short", "Short", "Ann, Bob", "Cy , Di ", Seconds(2004, 1, 3, 18, 30, 2),
       Seconds(2004, 1, 3, 18, 30, 2)},
      {"Second", "", "", "", "", Seconds(1960, 2, 1, 0, 0, 0), Seconds(1960, 2, 1, 0, 0, 0)},
      {"Note", "S", "<p>C</p>", "", "", Seconds(2010, 11, 9, 9, 0, 0),
       Seconds(2010, 11, 10, 10, 0, 0)},
  };

  const Outcome first = RunPeer(NewPeer(settings));
  ASSERT_EQ(first.begin, MORVEXT_OK) << first.Describe();
  EXPECT_EQ(first.records, expected) << first.Describe();
  EXPECT_EQ(first.end, MORVEXT_NO_MORE_RECORDS);
  const std::vector<std::string> warnings = first.Messages("warning");
  ASSERT_EQ(warnings.size(), 1u) << first.Describe();
  EXPECT_NE(warnings[0].find(server.url("/gone.rss")), std::string::npos) << warnings[0];
  EXPECT_TRUE(first.Messages("fatal").empty()) << first.Describe();
  EXPECT_EQ(server.requests().size(), 3u);
  ASSERT_EQ(Sessions().size(), 1u);
  const Session kept = Sessions()[0];
  size_t feeds = 0;
  for (const auto& file : fs::directory_iterator(kept.directory)) {
    feeds += file.path().extension() == ".feed";
  }
  EXPECT_EQ(feeds, 2u);

  server.stop();
  const Outcome second = RunPeer(NewPeer(settings));
  ASSERT_EQ(second.begin, MORVEXT_OK) << second.Describe();
  EXPECT_EQ(second.records, expected) << second.Describe();
  EXPECT_EQ(server.requests().size(), 3u);
  ASSERT_EQ(Sessions().size(), 1u);
  EXPECT_EQ(Sessions()[0].id, kept.id);
}

// The address that a later configure drops is fetched no more.
TEST_F(RealReaderTest, ConfigureThatRemovesAnAddressStopsItsFetch) {
  pemb_test::LocalHttpServer server;
  server.serve("/a.rss", Rss("<item><title>a</title><pubDate>3 Jan 2004 18:30 Z</pubDate></item>"));
  server.serve("/b.rss", Rss("<item><title>b</title><pubDate>3 Jan 2004 18:30 Z</pubDate></item>"));
  void* peer = NewPeer({{"urls", server.url("/b.rss") + "\n" + server.url("/a.rss")}});
  Outcome run = RunPeer(peer);
  ASSERT_EQ(run.begin, MORVEXT_OK) << run.Describe();
  ASSERT_EQ(run.records.size(), 2u) << run.Describe();
  EXPECT_EQ(run.records[0][0], "a");
  EXPECT_EQ(run.records[1][0], "b");

  Configure(peer, {{"urls", server.url("/a.rss")}});
  run = RunPeer(peer);
  ASSERT_EQ(run.begin, MORVEXT_OK) << run.Describe();
  ASSERT_EQ(run.records.size(), 1u) << run.Describe();
  EXPECT_EQ(run.records[0][0], "a");
  EXPECT_EQ(server.hits("/a.rss"), 2);
  EXPECT_EQ(server.hits("/b.rss"), 1);
  EXPECT_TRUE(Sessions().empty());
}

}  // namespace

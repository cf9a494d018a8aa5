// Fetches through a real child process over real pipes, with a scripted
// stand-in for the feed reader's `java` (fake_java.cpp) in a module tree
// T/<a>/<b>/<c> with T/jre/bin/java.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "src/NewsPullNode/NPServiceAPIJar.h"
#include "src/NewsPullNode/tests/RecordingProcessCallback.h"
#include "src/NewsPullNode/tests/scripted_reader_ids.h"
#include "testsupport/DescriptorLimit.h"
#include "testsupport/ProcStatus.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::ReaderIds;
using pemb_test::RecordingProcessCallback;
using pemb_test::Report;
using pemb_test::TempDir;

const char kWarning[] = "getBlogData: No Result - Check command line:  ";

class FeedProcessTest : public ::testing::Test {
 protected:
  // Makes the module directory T/<middle>/y/z, with the stand-in as java
  // unless `withJava` is false.
  std::string ModuleDir(const std::string& behaviour, const std::string& middle = "x",
                        bool withJava = true) {
    const std::string dir = root_.path() + "/" + middle + "/y/z";
    std::filesystem::create_directories(dir);
    root_.writeFile(middle + "/y/z/behaviour", behaviour + "\n");
    if (withJava && !std::filesystem::exists(root_.file("jre/bin/java"))) {
      std::filesystem::create_directories(root_.file("jre/bin"));
      std::filesystem::create_symlink(PEMB_TEST_FAKE_JAVA, root_.file("jre/bin/java"));
    }
    return dir;
  }
  std::string Warning(const std::string& dir) {
    return kWarning +
           PEMB::NPServiceAPIJar::JoinCommandLine(PEMB::NPServiceAPIJar::ReaderArguments(dir));
  }
  // One fetch; checks that no child and no descriptor is left behind.
  std::string Fetch(const std::string& dir, const std::string& request,
                    RecordingProcessCallback& callback) {
    const int before = pemb_test::OpenDescriptorCount();
    service_.setCallBack(callback);
    std::string result = "stale";
    service_.getBlogData("session", request, dir, result);
    EXPECT_EQ(before, pemb_test::OpenDescriptorCount()) << "descriptors left open";
    EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG)) << "a child was not reaped";
    return result;
  }

  TempDir root_;
  PEMB::NPServiceAPIJar service_;
};

std::string Echoed(const std::string& request) {
  return "<result length=\"" + std::to_string(request.size()) + "\">" + request + "</result>";
}

TEST_F(FeedProcessTest, ReaderBehaviours) {
  const std::string small = "<request service=\"NEWSPULL\">feeds</request>";
  std::string large = "<request>";
  while (large.size() < 600 * 1000) large += "<p name=\"url\">http://127.0.0.1/feed.xml</p>\n";
  large += "</request>";
  const std::string noResult = "(warning)";
  struct Case {
    const char* behaviour;
    std::string request;
    std::string result;
    std::vector<Report> reports;  // text noResult: the missing-result warning
  };
  const Case cases[] = {
      {"normal", small, Echoed(small), {{0, 0, "\nreading\n"}}},
      {"normal", large, Echoed(large), {{0, 0, "\nreading\n"}}},
      {"normal", "", Echoed(""), {{0, 0, "\nreading\n"}}},
      {"bytewise", small, Echoed(small), {{0, 0, "\nreading\n"}}},
      {"errors",
       small,
       Echoed(small),
       {{0, 5, "\nfirst failure\n"}, {0, 0, "\nbetween\n"}, {0, 5, "\nsecond failure\n"}}},
      {"noresult", small, "", {{0, 0, "\nnothing fetched\n"}, {0, 4, noResult}}},
      {"canceled", small, "canceled", {}},
      {"junk", small, Echoed(small), {}},
      {"xmlstatus", small, Echoed(small), {{0, 0, "<?xml version=\"1.0\"?><status/>"}}},
      {"tworesults", small, Echoed(small), {}},
      {"writefirst",
       large,
       Echoed(large),
       {{0, 0, std::string(200 * 1000, 's')}, {0, 0, "\nreading\n"}}},
      {"exitearly", large, "<early/>", {}},
      {"killed", large, "", {{0, 0, "\nstarted\n"}, {0, 4, noResult}}},
  };
  for (const Case& c : cases) {
    const std::string dir = ModuleDir(c.behaviour);
    RecordingProcessCallback callback;
    const std::string result = Fetch(dir, c.request, callback);
    EXPECT_TRUE(result == c.result) << c.behaviour << " (request of " << c.request.size()
                                    << " bytes): result of " << result.size() << " bytes";
    std::vector<Report> expected = c.reports;
    for (Report& r : expected) {
      if (std::get<2>(r) == noResult) std::get<2>(r) = Warning(dir);
    }
    if (c.behaviour == std::string("writefirst")) {
      // 200 lines of 999 's' and a line end.
      std::string lines;
      for (int i = 0; i < 200; ++i) lines += std::string(999, 's') + "\n";
      std::get<2>(expected[0]) = lines;
    }
    EXPECT_TRUE(callback.reports == expected)
        << c.behaviour << ": " << callback.reports.size() << " reports";
  }
}

// Eight arguments exactly as built, whatever the module directory holds.
TEST_F(FeedProcessTest, ArgumentVectorIsNotSplit) {
  for (const std::string middle : {"plain", "tab\there", "line\nfeed", "sp ace\t\t"}) {
    const std::string dir = ModuleDir("argv", middle);
    RecordingProcessCallback callback;
    const std::string result = Fetch(dir, "<r/>", callback);
    std::string expected = "<argv count=\"8\">";
    for (const std::string& a : PEMB::NPServiceAPIJar::ReaderArguments(dir)) {
      expected += "<a>" + a + "</a>";
    }
    EXPECT_EQ(expected + "</argv>", result) << middle;
    EXPECT_TRUE(callback.reports.empty()) << middle;
  }
  // The warning names the TAB-joined line, TABs inside the directory too.
  const std::string dir = ModuleDir("noresult", "tab\there");
  RecordingProcessCallback callback;
  EXPECT_EQ("", Fetch(dir, "<r/>", callback));
  ASSERT_EQ(2u, callback.reports.size());
  const std::string warning = std::get<2>(callback.reports[1]);
  EXPECT_EQ(kWarning + dir +
                "/../../../jre/bin/java\t-Xms512m\t-Xmx512m\t-Dlog4j.configuration=file:" + dir +
                "/lib/log4j.properties\t-jar\t" + dir +
                "/lib/ardel-vorn-ry-newspull-2.4.0.jar\t-rootDir\t" + dir,
            warning);
}

TEST_F(FeedProcessTest, MissingJava) {
  const std::string dir = ModuleDir("normal", "x", false);
  RecordingProcessCallback callback;
  EXPECT_EQ("", Fetch(dir, "<r/>", callback));
  ASSERT_FALSE(callback.reports.empty());
  // The spawn fails, or a child that cannot run java exits: the same outcome.
  if (callback.reports.size() == 2) {
    EXPECT_EQ((Report{-1, 5, "CreateProcess"}), callback.reports[0]);
  }
  EXPECT_EQ((Report{0, 4, Warning(dir)}), callback.reports.back());
}

TEST_F(FeedProcessTest, NoResultIsNotTheEarlierOne) {
  RecordingProcessCallback callback;
  EXPECT_EQ(Echoed("<r/>"), Fetch(ModuleDir("normal", "a"), "<r/>", callback));
  EXPECT_EQ("", Fetch(ModuleDir("noresult", "b"), "<r/>", callback));
  EXPECT_EQ("", callback.keptResult());
  // Without a callback nothing runs.
  PEMB::NPServiceAPIJar bare;
  std::string result = "stale";
  bare.getBlogData("s", "<r/>", ModuleDir("normal", "a"), result);
  EXPECT_EQ("", result);
  EXPECT_TRUE(bare.pingService());
}

// Whether `pid` names a process that has not ended (a zombie has ended).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t name = line.rfind(')');
  return name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'Z' &&
         line[name + 2] != 'X';
}

// Whether `pid` ends within a second.
bool Ends(pid_t pid) {
  for (int i = 0; i < 100 && Running(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !Running(pid);
}

// A reader that sleeps forever (also one that ignores SIGTERM and has a
// child of its own), cancelled from another thread through the service or
// through the callback: the fetch answers "canceled" within two seconds,
// without the warning of a missing result, and no process of the reader is
// left.
TEST_F(FeedProcessTest, CancelStopsTheReader) {
  struct Case {
    const char* behaviour;
    bool throughCallback;
  } cases[] = {{"hang", false}, {"hang", true}, {"stubborn", false}, {"stubborn", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.behaviour) + (c.throughCallback ? ", callback" : ", service"));
    const std::string dir = ModuleDir(c.behaviour, c.behaviour + std::to_string(c.throughCallback));
    RecordingProcessCallback callback;
    std::string result;
    std::thread fetch([&] { result = Fetch(dir, "<r/>", callback); });
    const std::vector<pid_t> ids = ReaderIds(dir);
    ASSERT_FALSE(ids.empty());
    const auto cancelled = std::chrono::steady_clock::now();
    if (c.throughCallback) {
      callback.cancel = true;
    } else {
      service_.cancelReadingBlog("session");
    }
    fetch.join();
    EXPECT_LT(std::chrono::steady_clock::now() - cancelled, std::chrono::seconds(2));
    EXPECT_EQ("canceled", result);
    // The status may still wait in the pipe when the cancel comes.
    const std::vector<Report> waiting = {{0, 0, "\nwaiting\n"}};
    EXPECT_TRUE(callback.reports.empty() || callback.reports == waiting)
        << callback.reports.size() << " reports";
    for (pid_t id : ids) EXPECT_TRUE(Ends(id)) << "process " << id << " of the reader runs on";
  }
}

// The reader sees its two pipe ends and the standard error, not the host's
// other descriptors, close-on-exec or not.
TEST_F(FeedProcessTest, ReaderHoldsOnlyItsPipes) {
  const int plain = ::open(root_.file("plain").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(plain, 0);
  const int high = ::dup2(plain, 200);
  ASSERT_EQ(200, high);
  const int closing = ::open(root_.file("closing").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(closing, 0);
  RecordingProcessCallback callback;
  EXPECT_EQ("<fds>0 1 2</fds>", Fetch(ModuleDir("fds"), "<r/>", callback));
  ::close(plain);
  ::close(high);
  ::close(closing);
}

// Whether user `user` can run `program`: asked of a child with that user's
// ids, since the folders above may be closed to others (a checkout or TMPDIR
// inside a home of mode 0700).
bool OtherUserCanRun(uid_t user, const std::string& program) {
  const pid_t probe = ::fork();
  if (probe == 0) {
    const bool ok = ::setresgid(user, user, user) == 0 && ::setresuid(user, user, user) == 0 &&
                    ::access(program.c_str(), X_OK) == 0;
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return probe != -1 && ::waitpid(probe, &status, 0) == probe && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A host that dies during a fetch takes the reader with it, also a host
// whose real ids are not its effective ones, and the reader runs wholly as
// the less privileged of the two: another user's real ids under root's
// effective ones (a setuid-root host), or root's real ids under another
// user's effective ones (a root service that lowered them), never as root.
// The host is a child of a keeper process that adopts orphans, so the
// reader's end is seen by waiting for it.
TEST_F(FeedProcessTest, ReaderEndsWithItsHost) {
  const uid_t kOther = 65534;
  struct Case {
    const char* name;
    bool apart;
    uid_t real, effective;  // of the host, groups alike, when apart
  };
  const Case cases[] = {
      {"same", false, 0, 0},
      {"real another user's", true, kOther, 0},
      {"effective another user's", true, 0, kOther},
  };
  const std::string same = std::to_string(::getuid());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ids ") + c.name);
    const std::string dir = ModuleDir("hang", std::to_string(&c - cases));
    if (c.apart) {
      if (::geteuid() != 0) {
        GTEST_SKIP() << "a host with real ids apart from its effective ones takes root";
      }
      // The other user reaches its program here rather than in the build tree.
      ASSERT_EQ(0, ::chmod(root_.path().c_str(), 0755));
      ASSERT_EQ(0, ::chmod(dir.c_str(), 0777));
      const std::string java = root_.file("jre/bin/java");
      if (std::filesystem::is_symlink(java)) {
        std::filesystem::remove(java);
        std::filesystem::copy_file(PEMB_TEST_FAKE_JAVA, java);
        std::filesystem::permissions(java, std::filesystem::perms(0755));
      }
      if (!OtherUserCanRun(kOther, java)) {
        GTEST_SKIP() << "user " << kOther << " cannot reach " << root_.path()
                     << ": a folder above it is closed to others";
      }
    }
    const std::string id = c.apart ? std::to_string(kOther) : same;
    const std::string expected = id + " " + id + " " + id + " " + id;
    const pid_t keeper = ::fork();
    ASSERT_NE(-1, keeper);
    if (keeper == 0) {
      if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) _exit(10);
      const pid_t host = ::fork();
      if (host == 0) {
        if (c.apart && (::setresgid(c.real, c.effective, 0) != 0 ||
                        ::setresuid(c.real, c.effective, 0) != 0)) {
          _exit(14);
        }
        RecordingProcessCallback callback;
        PEMB::NPServiceAPIJar service;
        service.setCallBack(callback);
        std::string result;
        service.getBlogData("s", "<r/>", dir, result);
        _exit(0);
      }
      const std::vector<pid_t> ids = ReaderIds(dir);
      if (ids.size() != 1) _exit(11);
      const bool idsRight = pemb_test::ProcStatusLine(ids[0], "Uid:") == expected &&
                            (!c.apart || pemb_test::ProcStatusLine(ids[0], "Gid:") == expected);
      ::kill(host, SIGKILL);
      ::waitpid(host, nullptr, 0);
      // The orphaned reader comes to the keeper; it must end by SIGKILL soon.
      for (int i = 0; i < 200; ++i) {
        int status = 0;
        const pid_t ended = ::waitpid(ids[0], &status, WNOHANG);
        if (ended == ids[0]) {
          if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) _exit(12);
          _exit(idsRight ? 0 : 15);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      ::kill(ids[0], SIGKILL);
      _exit(13);
    }
    int status = 0;
    ASSERT_EQ(keeper, ::waitpid(keeper, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status))
        << "10 no subreaper, 11 no reader, 12 other end, 13 runs on, 14 no host ids, "
        << "15 reader's ids not " << expected;
  }
}

// Output blocks past the limit: a reader whose result never ends is stopped
// and the fetch gives no result and the error naming the limit, without the
// warning about the command line; blocks within it pass.
TEST_F(FeedProcessTest, BlocksPastTheLimitStopTheReader) {
  const size_t limit = size_t{1} << 20;
  struct Case {
    const char* behaviour;
    std::string request;
    std::string result;
    std::vector<Report> reports;
  } cases[] = {
      {"endless",
       "<r/>",
       "",
       {{-1, 5, "The feed reader's output blocks exceed the limit of 1048576 bytes"}}},
      {"normal",
       std::string(limit - 100, 'q'),
       Echoed(std::string(limit - 100, 'q')),
       {{0, 0, "\nreading\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.behaviour);
    PEMB::NPServiceAPIJar bounded(limit);
    RecordingProcessCallback callback;
    bounded.setCallBack(callback);
    std::string result = "stale";
    bounded.getBlogData("s", c.request, ModuleDir(c.behaviour), result);
    EXPECT_TRUE(c.result == result) << result.size() << " bytes";
    EXPECT_EQ(c.reports, callback.reports);
    EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG)) << "a child was not reaped";
  }
}

// The reader keeps ignored what the host ignores (a host started under
// nohup ignores SIGHUP), but gets SIGPIPE, which a host ignores for itself,
// at its default; what the host handles is the reader's at its default.
TEST_F(FeedProcessTest, ReaderKeepsTheSignalsItsHostIgnores) {
  struct Case {
    const char* name;
    std::vector<int> ignored;   // by the host
    std::vector<int> inReader;  // of SIGHUP, SIGPIPE and SIGTERM
  };
  const Case cases[] = {
      {"none", {}, {}},
      {"HUP and TERM", {SIGHUP, SIGTERM}, {SIGHUP, SIGTERM}},
      {"PIPE", {SIGPIPE}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> defaulted;
    for (const int number : {SIGHUP, SIGPIPE, SIGTERM}) {
      if (std::find(c.ignored.begin(), c.ignored.end(), number) == c.ignored.end()) {
        defaulted.push_back(number);
      }
    }
    const pemb_test::ScopedSignalActions host(c.ignored, defaulted);
    const std::string dir = ModuleDir("hang", std::string("ignoring ") + c.name);
    RecordingProcessCallback callback;
    std::string result;
    std::thread fetch([&] { result = Fetch(dir, "<r/>", callback); });
    const std::vector<pid_t> ids = ReaderIds(dir);
    std::vector<int> inReader;
    if (!ids.empty()) inReader = pemb_test::IgnoredOf(ids[0], {SIGHUP, SIGPIPE, SIGTERM});
    service_.cancelReadingBlog("session");
    fetch.join();
    ASSERT_FALSE(ids.empty());
    EXPECT_EQ(c.inReader, inReader);
  }
}

std::atomic<int> sigpipes{0};
void CountSigpipe(int) { ++sigpipes; }

// A reader that leaves without reading its request: the host keeps its
// disposition and its mask, and no SIGPIPE reaches it (with the default
// disposition one would end this test program).
TEST_F(FeedProcessTest, HostKeepsItsSigpipeDisposition) {
  std::string large(1 << 20, 'r');
  struct sigaction counting {};
  counting.sa_handler = CountSigpipe;
  sigemptyset(&counting.sa_mask);
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  for (const struct sigaction* disposition : {&fallback, &counting}) {
    struct sigaction old {};
    ASSERT_EQ(0, ::sigaction(SIGPIPE, disposition, &old));
    sigset_t maskBefore;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskBefore);
    RecordingProcessCallback callback;
    EXPECT_EQ("<early/>", Fetch(ModuleDir("exitearly"), large, callback));
    struct sigaction now {};
    ::sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(disposition->sa_handler, now.sa_handler);
    sigset_t maskAfter;
    pthread_sigmask(SIG_SETMASK, nullptr, &maskAfter);
    EXPECT_EQ(sigismember(&maskBefore, SIGPIPE), sigismember(&maskAfter, SIGPIPE));
    sigset_t pending;
    sigpending(&pending);
    EXPECT_EQ(0, sigismember(&pending, SIGPIPE));
    EXPECT_EQ(0, sigpipes.load());
    ::sigaction(SIGPIPE, &old, nullptr);
  }
}

// A pipe that cannot be made: in a child of the test, the descriptor table
// is filled up to a low limit, leaving none or one pipe's worth free.
TEST_F(FeedProcessTest, PipeThatCannotBeMade) {
  struct Case {
    const char* failure;
    int freeDescriptors;
  };
  const Case cases[] = {{"Read CreatePipe", 0}, {"Write CreatePipe", 2}};
  for (const Case& c : cases) {
    const std::string dir = ModuleDir("normal");
    const std::string warning = Warning(dir);
    const pid_t child = ::fork();
    ASSERT_NE(-1, child);
    if (child == 0) {
      RecordingProcessCallback callback;
      PEMB::NPServiceAPIJar service;
      service.setCallBack(callback);
      std::string result = "stale";
      // A first fetch (no java there) walks the same calls while descriptors
      // are free: the sanitizers' checks need one on their first visit.
      service.getBlogData("s", "<r/>", root_.file("none/x/y/z"), result);
      callback.reports.clear();
      rlimit limit{64, 64};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(10);
      std::vector<int> held;
      for (int fd; (fd = ::dup(2)) >= 0;) held.push_back(fd);
      for (int i = 0; i < c.freeDescriptors; ++i) {
        ::close(held.back());
        held.pop_back();
      }
      result = "stale";
      service.getBlogData("s", "<r/>", dir, result);
      const std::vector<Report> expected = {{-1, 5, c.failure}, {0, 4, warning}};
      if (!result.empty()) _exit(11);
      if (callback.reports != expected) _exit(12);
      // Nothing made is left open: the free descriptors are free again.
      for (int i = 0; i < c.freeDescriptors; ++i) {
        if (::dup(2) < 0) _exit(13);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status)) << c.failure;
    EXPECT_EQ(0, WEXITSTATUS(status)) << c.failure;
  }
}

}  // namespace

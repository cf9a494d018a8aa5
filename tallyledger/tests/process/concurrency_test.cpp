// Several processes and threads on one session root: two helper processes
// (fork and exec) and four threads creating, updating and deleting at once
// leave a whole table with unique ids and directories; a process or thread
// inside a procedure keeps another's append waiting until it is done, and a
// process killed inside one blocks nobody.
//
// "Waiting" is seen, not timed: a process blocked on the table lock shows in
// /proc/locks as a waiter on the table's inode, a thread blocked on the
// store's mutex sits in the futex call (/proc/self/task/TID/syscall).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/CException.h"
#include "tallyledger/src/FaultPoint.h"
#include "tallyledger/src/TallyLedger.h"
#include "tallyledger/tests/process/LedgerRoot.h"
#include "tallyledger/tests/process/LedgerWork.h"

namespace pemb_test {
namespace {

using Clock = std::chrono::steady_clock;
const auto kPatience = std::chrono::seconds(20);

// True once /proc/locks lists a process waiting for a lock on the file at
// `path`; false when `gaveUp` turns true first or after kPatience.
bool AwaitLockWaiter(const std::string& path, const std::function<bool()>& gaveUp) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && !gaveUp()) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) {
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// True once thread `tid` of this process sleeps in the futex call.
bool AwaitFutexWait(pid_t tid, const std::function<bool()>& gaveUp) {
  const std::string path = "/proc/self/task/" + std::to_string(tid) + "/syscall";
  const std::string futex = std::to_string(SYS_futex) + " ";
  const auto deadline = Clock::now() + kPatience;
  while (Clock::now() < deadline && !gaveUp()) {
    std::ifstream in(path);
    std::string text;
    std::getline(in, text);
    if (text.compare(0, futex.size(), futex) == 0) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

// Waits for an append running on another thread. One that never ends
// cannot be abandoned (the future's destructor would wait for it), so the
// test program ends there with `failure`.
void AwaitAppend(std::future<std::string>& append, const char* failure) {
  if (append.wait_for(kPatience) != std::future_status::ready) {
    std::fprintf(stderr, "%s\n", failure);
    std::fflush(stderr);
    std::_Exit(1);
  }
  EXPECT_NO_THROW(append.get());
}

// What RunLedgerWork parties reported (by tag) against the table they left:
// exactly the sessions created and not deleted, each as written, each tag's
// in round order, every directory its own; nothing else in the root.
void ExpectWorkOutcome(const LedgerRoot& root,
                       const std::map<std::string, std::vector<std::string>>& lines) {
  std::map<std::string, std::string> created;  // id -> description
  std::set<std::string> deleted;
  for (const auto& [tag, said] : lines) {
    ASSERT_FALSE(said.empty()) << tag;
    EXPECT_EQ(said.back(), "end") << tag;
    for (const std::string& line : said) {
      std::istringstream words(line);
      std::string word, id, description;
      words >> word >> id >> description;
      if (word == "created") {
        EXPECT_TRUE(created.emplace(id, description).second) << "id given twice: " << id;
      } else if (word == "deleted") {
        EXPECT_TRUE(deleted.insert(id).second) << id;
      } else if (word != "updated" && word != "end") {
        ADD_FAILURE() << tag << " said: " << line;
      }
    }
  }
  const TableImage table = root.Table();
  ASSERT_TRUE(table.readable);
  EXPECT_EQ(table.tail, 0u);
  std::set<std::string> ids, paths;
  std::map<std::string, int> lastRound;  // tag -> round of its last record so far
  for (const TableRecord& r : table.records) {
    EXPECT_EQ(r.fault, "") << Describe(table.records);
    EXPECT_TRUE(ids.insert(r.id).second) << "id twice in the table: " << r.id;
    EXPECT_TRUE(paths.insert(r.path).second) << "directory twice: " << r.path;
    EXPECT_TRUE(IsDirectory(r.path)) << r.path;
    const auto made = created.find(r.id);
    ASSERT_NE(made, created.end()) << "a session nobody made: " << r.description;
    EXPECT_EQ(deleted.count(r.id), 0u) << "a deleted session stayed: " << r.description;
    EXPECT_EQ(r.description, made->second);
    const size_t dash = r.description.rfind('-');
    const std::string tag = r.description.substr(0, dash);
    const int round = std::stoi(r.description.substr(dash + 1));
    EXPECT_EQ(r.status, "done-" + r.description);
    EXPECT_EQ(r.role, tag);
    EXPECT_EQ(r.userName, "work");
    EXPECT_EQ(r.persist, round % 3 == 0 ? 1 : 0) << r.description;
    const auto last = lastRound.find(tag);
    if (last != lastRound.end()) {
      EXPECT_LT(last->second, round) << "out of order: " << r.description;
    }
    lastRound[tag] = round;
  }
  EXPECT_EQ(ids.size(), created.size() - deleted.size());
  EXPECT_EQ(root.SessionDirectories(), table.records.size());
  EXPECT_EQ(root.Strays(), std::vector<std::string>());
}

TEST(TallyLedgerConcurrency, TwoProcessesCreateUpdateDeleteAtOnce) {
  const int kRounds = 20;
  LedgerRoot root;
  auto a = root.Start({"work", "A", std::to_string(kRounds)});
  auto b = root.Start({"work", "B", std::to_string(kRounds)});
  a->send("go\n");
  b->send("go\n");
  // This process scans meanwhile: never a torn session.
  for (int i = 0; i < 20; ++i) {
    std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions(std::string());
    for (const PEMB::IDSession* s : all) EXPECT_EQ(s->GetSessionID().size(), 32u);
    PEMB::FreeSessionTable(all);
  }
  std::map<std::string, std::vector<std::string>> lines;
  lines["A"] = a->readRest();
  lines["B"] = b->readRest();
  for (auto* child : {a.get(), b.get()}) {
    const int status = child->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << DescribeStatus(status) << "; " << root.ChildErrors();
  }
  ExpectWorkOutcome(root, lines);
}

TEST(TallyLedgerConcurrency, ThreadsCreateUpdateDeleteAtOnce) {
  const int kRounds = 15;
  LedgerRoot root;
  const std::vector<std::string> tags{"T0", "T1", "T2", "T3"};
  std::map<std::string, std::vector<std::string>> lines;
  for (const std::string& tag : tags) lines[tag];
  std::vector<std::thread> threads;
  for (const std::string& tag : tags) {
    std::vector<std::string>* said = &lines[tag];
    threads.emplace_back([tag, said] {
      try {
        RunLedgerWork(tag, kRounds, [said](const std::string& line) { said->push_back(line); });
      } catch (const PEMB::CException& e) {
        said->push_back("error " + std::to_string(e.getErrorCode()) + " " + e.getMessage());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  ExpectWorkOutcome(root, lines);
}

// A child inside a procedure (it waits at the procedure's first step, the
// table locked, for a byte from us) keeps our append waiting on the table
// lock; once it goes on, our record comes after its work. After a
// compaction our append, woken on the lock of the file the compaction
// replaced, must go into the new table.
TEST(TallyLedgerConcurrency, LockHolderKeepsAppendWaiting) {
  struct Case {
    const char* step;
    const char* op;
    const char* expected;  // the table afterwards
  };
  const Case kCases[] = {
      {"append-locked", "create", "kept/ok gone/ok holder/ok waiter/ok"},
      {"update-locked", "update", "kept/renewed gone/ok waiter/ok"},
      {"compact-locked", "delete", "kept/ok waiter/ok"},
  };
  for (const Case& c : kCases) {
    LedgerRoot root;
    const std::string kept = PEMB::CreateSession("proc", "kept", "test", false);
    const std::string gone = PEMB::CreateSession("proc", "gone", "test", false);
    std::vector<std::string> args{"--hold-at", c.step, c.op};
    const std::string op = c.op;
    if (op == "create") args.push_back("holder");
    if (op == "update") args.insert(args.end(), {kept, "renewed"});
    if (op == "delete") args.push_back(gone);
    auto holder = root.Start(args);
    std::string line;
    ASSERT_TRUE(holder->readLine(&line)) << c.step << ": " << root.ChildErrors();
    ASSERT_EQ(line, std::string("held ") + c.step);

    auto append = std::async(std::launch::async,
                             [] { return PEMB::CreateSession("proc", "waiter", "test", false); });
    const auto done = [&append] {
      return append.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    };
    const bool waited = AwaitLockWaiter(root.table(), done);
    EXPECT_TRUE(waited) << c.step << ": "
                        << (done() ? "the append went through while the child held the lock"
                                   : "the append never waited on the table lock");
    EXPECT_EQ(Summary(root.Table().records), "kept/ok gone/ok") << c.step;

    holder->send("x");
    ASSERT_TRUE(holder->readLine(&line)) << c.step;
    EXPECT_EQ(line.compare(0, op.size() + 2, op + "d "), 0) << c.step << ": " << line;
    const int status = holder->wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << c.step << ": " << DescribeStatus(status);
    AwaitAppend(append, "the append still waits after the child unlocked");
    const TableImage table = root.Table();
    EXPECT_EQ(Summary(table.records), c.expected) << c.step;
    EXPECT_EQ(table.tail, 0u) << c.step;
  }
}

// A child killed while it holds the lock leaves the lock with its process;
// our waiting append then goes through, and the table holds our record only.
TEST(TallyLedgerConcurrency, KilledLockHolderBlocksNobody) {
  LedgerRoot root;
  PEMB::CreateSession("proc", "before", "test", false);
  auto holder = root.Start({"--hold-at", "append-locked", "create", "holder"});
  std::string line;
  ASSERT_TRUE(holder->readLine(&line)) << root.ChildErrors();
  ASSERT_EQ(line, "held append-locked");

  auto append = std::async(std::launch::async,
                           [] { return PEMB::CreateSession("proc", "waiter", "test", false); });
  const auto done = [&append] {
    return append.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  EXPECT_TRUE(AwaitLockWaiter(root.table(), done));
  holder->kill();
  const int status = holder->wait();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << DescribeStatus(status);
  AwaitAppend(append, "the append still waits for a dead process");
  const TableImage table = root.Table();
  EXPECT_EQ(Summary(table.records), "before/ok waiter/ok");
  EXPECT_EQ(table.tail, 0u);
  for (const TableRecord& r : table.records) EXPECT_EQ(r.fault, "");
}

// Threads: the first thread's append stops inside the procedure (a fault
// handler at "append-locked"); a second thread's append must wait for it.
struct ThreadHold {
  static std::mutex mutex;
  static std::condition_variable changed;
  static std::thread::id holder;
  static bool held;
  static bool released;

  static void Handler(PEMB::LedgerStep) {
    std::unique_lock<std::mutex> lock(mutex);
    if (std::this_thread::get_id() != holder) return;
    held = true;
    changed.notify_all();
    changed.wait(lock, [] { return released; });
  }
};
std::mutex ThreadHold::mutex;
std::condition_variable ThreadHold::changed;
std::thread::id ThreadHold::holder;
bool ThreadHold::held = false;
bool ThreadHold::released = false;

TEST(TallyLedgerConcurrency, ThreadInsideProcedureKeepsOtherThreadWaiting) {
  LedgerRoot root;
  PEMB::SetLedgerFault(PEMB::LedgerStep::kAppendLocked, &ThreadHold::Handler);
  std::thread first([] {
    {
      std::lock_guard<std::mutex> lock(ThreadHold::mutex);
      ThreadHold::holder = std::this_thread::get_id();
    }
    PEMB::CreateSession("proc", "first", "test", false);
  });
  {
    std::unique_lock<std::mutex> lock(ThreadHold::mutex);
    EXPECT_TRUE(ThreadHold::changed.wait_for(lock, kPatience, [] { return ThreadHold::held; }));
  }
  std::atomic<pid_t> tid{0};
  std::atomic<bool> finished{false};
  std::thread second([&] {
    tid = static_cast<pid_t>(::syscall(SYS_gettid));
    PEMB::CreateSession("proc", "second", "test", false);
    finished = true;
  });
  while (tid == 0) std::this_thread::yield();
  EXPECT_TRUE(AwaitFutexWait(tid, [&] { return finished.load(); }))
      << (finished ? "the second append went through inside the first"
                   : "the second append never waited");
  {
    std::lock_guard<std::mutex> lock(ThreadHold::mutex);
    ThreadHold::released = true;
  }
  ThreadHold::changed.notify_all();
  first.join();
  second.join();
  PEMB::ClearLedgerFaults();
  EXPECT_EQ(Summary(root.Table().records), "first/ok second/ok");
}

}  // namespace
}  // namespace pemb_test

// Crashes of the session store: a helper process killed at each step of an
// append, an update and a compaction, killed at random moments while it
// creates, updates and deletes, and cut short by RLIMIT_FSIZE. Whatever the
// moment, every record stays whole and appears once, none is lost, and the
// next procedure (of another process) works and tidies up what was left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/CException.h"
#include "tallyledger/src/TallyLedger.h"
#include "tallyledger/tests/process/LedgerRoot.h"

namespace pemb_test {
namespace {

// "description/status" of every session, in table order, through the
// library: the next procedure after a crash.
std::string Sessions() {
  std::vector<PEMB::IDSession*> all = PEMB::GetAllSessions(std::string());
  std::string text;
  for (const PEMB::IDSession* s : all) {
    text += (text.empty() ? "" : " ") + s->GetDescription() + "/" + s->GetStatus();
  }
  PEMB::FreeSessionTable(all);
  return text;
}

// Every record well formed, every id once.
void ExpectWholeAndOnce(const TableImage& image, const std::string& where) {
  ASSERT_TRUE(image.readable) << where;
  std::set<std::string> ids, paths;
  for (const TableRecord& r : image.records) {
    EXPECT_EQ(r.fault, "") << where << ": " << Describe(image.records);
    EXPECT_TRUE(ids.insert(r.id).second) << where << ": id twice: " << r.id;
    EXPECT_TRUE(paths.insert(r.path).second) << where << ": directory twice: " << r.path;
  }
}

// After a crash: a whole append and a compaction by this process, which must
// leave the expected sessions, no tail and no leftover file in the root.
void ExpectNextProceduresWork(const LedgerRoot& root, const std::string& expected,
                              const std::string& where) {
  std::string id;
  ASSERT_NO_THROW(id = PEMB::CreateSession("proc", "after", "test", false)) << where;
  const TableImage appended = root.Table();
  ExpectWholeAndOnce(appended, where + ", after an append");
  EXPECT_EQ(appended.tail, 0u) << where;
  EXPECT_EQ(Summary(appended.records), expected + (expected.empty() ? "" : " ") + "after/ok")
      << where;
  ASSERT_NO_THROW(PEMB::DeleteSession(id)) << where;
  EXPECT_EQ(Summary(root.Table().records), expected) << where;
  EXPECT_EQ(root.Strays(), std::vector<std::string>()) << where;
}

// What the child does: create a session, update one, remove some.
enum class Op { kCreate, kUpdate, kRemove };
enum class Outcome { kOld, kNew };

// Four sessions: keep-1 and keep-2 persist, drop-1 and drop-2 do not. The
// child creates "added", sets drop-2's status to "renewed", or removes every
// session that does not persist.
TEST(TallyLedgerCrash, KillAtEachStepLeavesOldOrNewTable) {
  struct Case {
    const char* step;
    Op op;
    Outcome outcome;  // what the next procedure must find
    bool tailFirst;   // the table starts with a torn append
  };
  const Case kCases[] = {
      {"append-locked", Op::kCreate, Outcome::kOld, false},
      {"append-tail-cut", Op::kCreate, Outcome::kOld, true},
      {"append-directory-made", Op::kCreate, Outcome::kOld, false},
      {"append-part-written", Op::kCreate, Outcome::kOld, false},
      {"append-written", Op::kCreate, Outcome::kNew, false},
      {"update-locked", Op::kUpdate, Outcome::kOld, false},
      {"update-redo-written", Op::kUpdate, Outcome::kNew, false},
      {"update-part-written", Op::kUpdate, Outcome::kNew, false},
      {"update-written", Op::kUpdate, Outcome::kNew, false},
      {"compact-locked", Op::kRemove, Outcome::kOld, false},
      {"compact-directory-deleted", Op::kRemove, Outcome::kOld, false},
      {"compact-new-file-created", Op::kRemove, Outcome::kOld, false},
      {"compact-part-written", Op::kRemove, Outcome::kOld, false},
      {"compact-new-file-written", Op::kRemove, Outcome::kOld, false},
      {"compact-new-file-synced", Op::kRemove, Outcome::kOld, false},
      {"compact-renamed", Op::kRemove, Outcome::kNew, false},
      {"compact-root-synced", Op::kRemove, Outcome::kNew, false},
  };
  const std::string kOld = "keep-1/ok drop-1/ok keep-2/ok drop-2/ok";
  for (const Case& c : kCases) {
    const std::string where = std::string("kill at ") + c.step;
    LedgerRoot root;
    std::map<std::string, std::string> ids;
    for (const char* name : {"keep-1", "drop-1", "keep-2", "drop-2"}) {
      ids[name] = PEMB::CreateSession("proc", name, "test", name[0] == 'k');
    }
    if (c.tailFirst) {
      const std::string head = root.TableBytes().substr(0, 300);
      std::ofstream(root.table(), std::ios::binary | std::ios::app) << head;
    }

    std::string newSessions;
    std::vector<std::string> args{"--kill-at", c.step};
    switch (c.op) {
      case Op::kCreate:
        args.insert(args.end(), {"create", "added"});
        newSessions = kOld + " added/ok";
        break;
      case Op::kUpdate:
        args.insert(args.end(), {"update", ids["drop-2"], "renewed"});
        newSessions = "keep-1/ok drop-1/ok keep-2/ok drop-2/renewed";
        break;
      case Op::kRemove:
        args.push_back("delete-nonpersistent");
        newSessions = "keep-1/ok keep-2/ok";
        break;
    }
    auto child = root.Start(args);
    const std::vector<std::string> said = child->readRest();
    const int status = child->wait();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << where << ": the child " << DescribeStatus(status) << ", said "
        << (said.empty() ? "" : said.back()) << "; " << root.ChildErrors();

    // On the disk: the old or the new records, whole, each once; only an
    // append leaves a tail.
    const TableImage left = root.Table();
    ExpectWholeAndOnce(left, where);
    const std::string raw = Summary(left.records);
    EXPECT_TRUE(raw == kOld || raw == newSessions) << where << ": " << Describe(left.records);
    if (c.op != Op::kCreate) {
      EXPECT_EQ(left.tail, 0u) << where;
    }

    const std::string expected = c.outcome == Outcome::kOld ? kOld : newSessions;
    EXPECT_EQ(Sessions(), expected) << where;
    for (const char* name : {"keep-1", "keep-2"}) {
      PEMB::IDSession* kept = PEMB::GetSession(ids[name]);
      ASSERT_NE(kept, nullptr) << where;
      EXPECT_TRUE(IsDirectory(kept->GetTempStoragePath())) << where << ": " << name;
      PEMB::FreeSession(kept);
    }
    ExpectNextProceduresWork(root, expected, where);
  }
}

// RLIMIT_FSIZE cuts a write short (then refuses it with EFBIG) whoever runs
// the process. Five sessions fill 4200 bytes; the fifth's status field
// crosses byte 4096. Whatever was cut short, the table is as it was.
TEST(TallyLedgerCrash, FileSizeLimitLeavesTableWhole) {
  struct Case {
    const char* name;
    const char* limit;
    Op op;
    const char* said;  // the child's line; "ID" stands for the session's id
  };
  const Case kCases[] = {
      {"append", "4300", Op::kCreate,
       "error 6000 TallyLedger: Fail to write session to record file"},
      {"update", "4096", Op::kUpdate, "updated ID"},
      {"compaction", "2000", Op::kRemove,
       "error 6000 TallyLedger: Failed to write Session to record file"},
  };
  for (const Case& c : kCases) {
    const std::string where = std::string("limited ") + c.name;
    LedgerRoot root;
    std::vector<std::string> ids;
    for (int i = 0; i < 5; ++i) {
      ids.push_back(PEMB::CreateSession("proc", "r-" + std::to_string(i), "test", false));
    }
    const std::string before = root.TableBytes();
    ASSERT_EQ(before.size(), 5 * kRecordSize);

    std::vector<std::string> args{"--fsize", c.limit};
    std::string said = c.said;
    switch (c.op) {
      case Op::kCreate:
        args.insert(args.end(), {"create", "big"});
        break;
      case Op::kUpdate:
        args.insert(args.end(), {"update", ids[4], "renewed"});
        said.replace(said.find("ID"), 2, ids[4]);
        break;
      case Op::kRemove:
        args.insert(args.end(), {"delete", ids[0]});
        break;
    }
    auto child = root.Start(args);
    const std::vector<std::string> lines = child->readRest();
    const int status = child->wait();
    EXPECT_TRUE(WIFEXITED(status)) << where << ": " << DescribeStatus(status);
    EXPECT_EQ(lines, std::vector<std::string>{said}) << where << "; " << root.ChildErrors();

    EXPECT_TRUE(root.TableBytes() == before) << where << ": " << Describe(root.Table().records);
    if (c.op == Op::kUpdate) {
      EXPECT_NE(root.ChildErrors().find(
                    "CTallyLedger::SetSessionInfo: Failed to write record to the record file\n"),
                std::string::npos)
          << where << ": " << root.ChildErrors();
    }
    const std::string expected = Sessions();
    ExpectWholeAndOnce(root.Table(), where);
    ExpectNextProceduresWork(root, expected, where);
  }
}

// A removal killed after deleting a directory leaves its record, naming a
// directory that no longer exists. A later process (its counter starting
// again) creating a session in the same second must not take that name:
// removing the old record would then delete the new session's directory.
TEST(TallyLedgerCrash, NameOfKilledRemovalIsNotReused) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    LedgerRoot root;
    std::string line;
    auto first = root.Start({"create", "first"});
    ASSERT_TRUE(first->readLine(&line)) << root.ChildErrors();
    ASSERT_EQ(first->wait(), 0);
    const std::string firstId = line.substr(line.find(' ') + 1);
    auto killed = root.Start({"--kill-at", "compact-directory-deleted", "delete", firstId});
    const int status = killed->wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << DescribeStatus(status);
    auto second = root.Start({"create", "second"});
    ASSERT_TRUE(second->readLine(&line)) << root.ChildErrors();
    ASSERT_EQ(second->wait(), 0);

    const TableImage table = root.Table();
    ASSERT_EQ(table.records.size(), 2u) << Describe(table.records);
    // Made in different seconds, the names differ anyway: try again.
    if (table.records[0].created != table.records[1].created) continue;
    const std::string secondPath = table.records[1].path;
    EXPECT_NE(table.records[0].path, secondPath);
    EXPECT_TRUE(IsDirectory(secondPath));
    EXPECT_THROW(PEMB::DeleteSession(firstId), PEMB::CException);
    EXPECT_TRUE(IsDirectory(secondPath)) << "removing the stale record took the new directory";
    return;
  }
}

// What a churning child announced, replayed: the sessions that must be in
// the table, and the one step in flight when the kill came.
struct Churned {
  std::map<std::string, std::string> status;  // id -> status
  std::map<std::string, std::string> description;
  std::string inFlight;     // "create", "update", "delete" or ""
  std::string flightId;     // the id updated or deleted
  std::string flightValue;  // the description created or the status set
  // Sessions whose directory a killed deletion removed: their record stays
  // (it cannot be removed any more) and the churn leaves them alone.
  std::set<std::string> orphaned;
};

void Replay(const std::vector<std::string>& lines, Churned* model) {
  model->inFlight.clear();
  for (const std::string& line : lines) {
    const size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
    const size_t second = rest.find(' ');
    const std::string first = rest.substr(0, second);
    const std::string more = second == std::string::npos ? "" : rest.substr(second + 1);
    if (word == "begin-create") {
      model->inFlight = "create";
      model->flightValue = rest;
    } else if (word == "created") {
      model->status[first] = "ok";
      model->description[first] = more;
      model->inFlight.clear();
    } else if (word == "begin-update") {
      model->inFlight = "update";
      model->flightId = first;
      model->flightValue = more;
    } else if (word == "updated") {
      model->status[first] = model->flightValue;
      model->inFlight.clear();
    } else if (word == "begin-delete") {
      model->inFlight = "delete";
      model->flightId = first;
    } else if (word == "deleted") {
      model->status.erase(first);
      model->description.erase(first);
      model->inFlight.clear();
    } else {
      ADD_FAILURE() << "the child said: " << line;
    }
  }
}

// Rounds of a child creating, updating and deleting, killed after a random
// pause; after each kill this process reads the table (applying whatever
// the kill left pending) and checks it against what the child announced.
TEST(TallyLedgerCrash, RandomKillsLoseAndDoubleNothing) {
  const int kRounds = 20;
  LedgerRoot root;
  Churned model;
  std::mt19937 random(4099);
  // The kill falls in a step of the round's kind: once the child announces
  // one and has written nothing after it, a short random pause, then the
  // kill. (At a plain random time a compaction's flushes, far slower than
  // the rest, would draw nearly every kill.)
  const char* const kKinds[] = {"begin-create ", "begin-update ", "begin-delete "};
  std::uniform_int_distribution<int> skip(0, 3), pauseUs(0, 20);
  for (int round = 0; round < kRounds; ++round) {
    const std::string where = "round " + std::to_string(round);
    auto child = root.Start({"churn", "c" + std::to_string(round), std::to_string(round)});
    std::string line;
    ASSERT_TRUE(child->readLine(&line)) << where << ": " << root.ChildErrors();
    ASSERT_EQ(line, "ready") << where << ": " << root.ChildErrors();
    const std::string kind = kKinds[round % 3];
    std::vector<std::string> lines;
    for (int left = skip(random); lines.size() < 5000 && child->readLine(&line);) {
      lines.push_back(line);
      if (line.compare(0, kind.size(), kind) == 0 && !child->outputWaiting() && left-- == 0) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(pauseUs(random)));
    child->kill();
    for (const std::string& rest : child->readRest()) lines.push_back(rest);
    const int status = child->wait();
    ASSERT_TRUE(WIFSIGNALED(status)) << where << ": " << DescribeStatus(status) << ", said "
                                     << (lines.empty() ? "" : lines.back());
    Replay(lines, &model);

    ExpectWholeAndOnce(root.Table(), where + " (raw)");
    std::vector<PEMB::IDSession*> all;
    ASSERT_NO_THROW(all = PEMB::GetAllSessions(std::string())) << where;
    std::map<std::string, std::string> found;
    std::set<std::string> paths;
    for (const PEMB::IDSession* s : all) {
      const std::string id = s->GetSessionID();
      EXPECT_TRUE(found.emplace(id, s->GetStatus()).second) << where << ": id twice " << id;
      EXPECT_TRUE(paths.insert(s->GetTempStoragePath()).second) << where;
      const bool known = model.status.count(id) != 0;
      if (!known) {
        // Only the creation in flight may have added a record.
        EXPECT_TRUE(model.inFlight == "create" && s->GetDescription() == model.flightValue)
            << where << ": unexpected session " << s->GetDescription();
        model.status[id] = s->GetStatus();
        model.description[id] = s->GetDescription();
        model.inFlight.clear();
      }
      // A directory goes only with a deletion in flight.
      if (!IsDirectory(s->GetTempStoragePath())) {
        const bool dying = model.inFlight == "delete" && id == model.flightId;
        EXPECT_TRUE(dying || model.orphaned.count(id) != 0) << where << ": no directory " << id;
        model.orphaned.insert(id);
      }
    }
    PEMB::FreeSessionTable(all);
    for (auto it = model.status.begin(); it != model.status.end();) {
      const std::string& id = it->first;
      const auto there = found.find(id);
      if (model.inFlight == "delete" && id == model.flightId) {
        if (there == found.end()) {
          model.description.erase(id);
          it = model.status.erase(it);
          continue;
        }
      } else {
        ASSERT_NE(there, found.end()) << where << ": lost " << model.description[id];
      }
      if (model.inFlight == "update" && id == model.flightId) {
        EXPECT_TRUE(there->second == it->second || there->second == model.flightValue)
            << where << ": status " << there->second;
        it->second = there->second;
      } else {
        EXPECT_EQ(there->second, it->second) << where << ": " << model.description[id];
      }
      ++it;
    }
  }
  const std::string left = Sessions();
  ExpectNextProceduresWork(root, left, "after the last round");
}

}  // namespace
}  // namespace pemb_test

// The file-list node in paths-only mode over a generated tree of 20,000
// document files (200 folders of 100 in two levels): a whole run through the
// stand-in host in-process - configure once, then per iteration
// beginExecution, every record taken and its path read with getRecordValue
// as a host reads it, endExecution - against a bare recursive opendir/stat
// walk of the same tree. Both are timed in turns (alternated.h); "ratio" is
// bare / node and should stay at 0.5 or more. The files per second of both
// are reported beside it. Before timing, both must see all 20,000 files.
// A second case walks a lattice of links (below) at two depths: its time
// must grow with the levels, not double with each.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "nodes/DocRoster/DocRosterNodePeer.h"
#include "nodes/DocRoster/FileSystem.h"
#include "nodes/DocRoster/FileTypes.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"

namespace {

const int kTopFolders = 20;
const int kSubFolders = 10;
const int kFilesPerFolder = 100;
const long kFiles = long{kTopFolders} * kSubFolders * kFilesPerFolder;
const char* const kExtensions[] = {"txt", "pdf", "docx", "html"};

// The tree, made once for the process and removed at its end.
class Tree {
 public:
  Tree() {
    root_ = (boost::filesystem::temp_directory_path() /
             boost::filesystem::unique_path("docroster-bench-%%%%-%%%%"))
                .string();
    for (int top = 0; top < kTopFolders; ++top) {
      for (int sub = 0; sub < kSubFolders; ++sub) {
        const std::string folder =
            root_ + "/part" + std::to_string(top) + "/section" + std::to_string(sub);
        boost::filesystem::create_directories(folder);
        for (int file = 0; file < kFilesPerFolder; ++file) {
          std::ofstream(folder + "/document" + std::to_string(file) + "." + kExtensions[file % 4])
              << "x";
        }
      }
    }
  }
  ~Tree() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

const Tree& TheTree() {
  static Tree tree;
  return tree;
}

// The baseline: every entry's status read, folders walked, regular files
// counted; with `entered`, each folder (device, inode) once.
long BareWalk(const std::string& directory, std::set<std::pair<dev_t, ino_t>>* entered = nullptr) {
  DIR* stream = ::opendir(directory.c_str());
  if (stream == nullptr) return 0;
  struct stat self;
  if (entered != nullptr && (::fstat(::dirfd(stream), &self) != 0 ||
                             !entered->insert({self.st_dev, self.st_ino}).second)) {
    ::closedir(stream);
    return 0;
  }
  long files = 0;
  std::string path = directory + "/";
  const size_t prefix = path.size();
  while (const dirent* entry = ::readdir(stream)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    path.resize(prefix);
    path += entry->d_name;
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      files += BareWalk(path, entered);
    } else if (S_ISREG(info.st_mode)) {
      ++files;
    }
  }
  ::closedir(stream);
  return files;
}

// One paths-only run of a configured peer: the records taken, each path
// read as the host reads it.
long NodeRun(DocRosterNodePeer& peer, morvext::StandInHost& host) {
  int detail = 0;
  if (peer.beginExecution(nullptr, host.progress(), &detail) != MORVEXT_OK) return -1;
  long records = 0;
  while (peer.nextRecord(&detail) == MORVEXT_OK) {
    void* value = nullptr;
    unsigned long size = 0;
    if (peer.getRecordValue(0, &value, &size, &detail) != MORVEXT_OK) return -1;
    benchmark::DoNotOptimize(value);
    ++records;
  }
  peer.endExecution(&detail);
  return records;
}

void BM_NodeVsBareWalk(benchmark::State& state) {
  const std::string& root = TheTree().root();
  morvext::StandInHost host;
  host.hasInput = false;
  host.libraryPath = "/opt/pemb/ext/bin/vorn.PEMBServer/bin/libDocRoster.so";
  host.parametersText = morvext::ParametersXml({{"path", root},
                                                {"recurse", "true"},
                                                {"text_file", "true"},
                                                {"pdf_file", "true"},
                                                {"word_processing", "true"},
                                                {"web_page", "true"}});
  DocRosterNodePeer peer(host.node(), host.host());
  int detail = 0;
  if (peer.configure(&detail) != MORVEXT_OK) {
    state.SkipWithError("the node refused its settings");
    return;
  }
  if (NodeRun(peer, host) != kFiles || BareWalk(root) != kFiles) {
    state.SkipWithError("the node or the bare walk missed files");
    return;
  }
  pemb_bench::alternate(
      state, [&] { benchmark::DoNotOptimize(NodeRun(peer, host)); },
      [&] { benchmark::DoNotOptimize(BareWalk(root)); });
  state.counters["files"] = static_cast<double>(kFiles);
  if (state.counters.count("measured_ms") != 0) {
    state.counters["node_files_per_s"] = kFiles / (state.counters["measured_ms"] / 1e3);
    state.counters["bare_files_per_s"] = kFiles / (state.counters["baseline_ms"] / 1e3);
  }
}
BENCHMARK(BM_NodeVsBareWalk)->Apply(pemb_bench::iterations<10>)->Unit(benchmark::kMillisecond);

// Folders of two links each to the next, one file at the bottom: a walk that
// entered a folder once per path to it would take 2^21 turns for 22 levels.
// The node's walk against the bare walk that remembers the folders it
// entered; both must list the one file once.
void BM_LinkLatticeWalk(benchmark::State& state) {
  const int levels = static_cast<int>(state.range(0));
  const std::string root = (boost::filesystem::temp_directory_path() /
                            boost::filesystem::unique_path("docroster-lattice-%%%%-%%%%"))
                               .string();
  for (int level = 0; level < levels; ++level) {
    const std::string here = root + "/d" + std::to_string(level);
    boost::filesystem::create_directories(here);
    if (level + 1 == levels) {
      std::ofstream(here + "/bottom.txt") << "x";
      break;
    }
    const std::string next = "../d" + std::to_string(level + 1);
    ::symlink(next.c_str(), (here + "/a").c_str());
    ::symlink(next.c_str(), (here + "/b").c_str());
  }
  FileTypes types;
  types.Text();
  const auto walk = [&] {
    std::vector<std::string> files;
    FileSystem(root + "/d0", types, true, false, files).Get();
    return static_cast<long>(files.size());
  };
  const auto bare = [&] {
    std::set<std::pair<dev_t, ino_t>> entered;
    return BareWalk(root + "/d0", &entered);
  };
  if (walk() != 1 || bare() != 1) {
    state.SkipWithError("a walk listed the file other than once");
  } else {
    pemb_bench::alternate(
        state, [&] { benchmark::DoNotOptimize(walk()); },
        [&] { benchmark::DoNotOptimize(bare()); });
  }
  boost::system::error_code ignored;
  boost::filesystem::remove_all(root, ignored);
}
BENCHMARK(BM_LinkLatticeWalk)
    ->Apply(pemb_bench::sizes<11, 22>)
    ->Apply(pemb_bench::iterations<50>)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

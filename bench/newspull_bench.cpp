// The web-feed node on a feed result of 10,000 entries: a whole run through
// the stand-in host in-process - configure once, then per iteration
// beginExecution (a session made and deleted in a scratch data directory,
// the request written to the reader, its output read from the pipe and
// parsed), every record taken and each of its seven fields read with
// getRecordValue as a host reads them, endExecution - against
// NPAtom::parseFromString on the same result. The reader is a script that
// writes the prepared output, so its own time stays out of the thread CPU
// time that alternated.h compares; "ratio" is parse / node and should stay
// at 0.5 or more. Before timing, both must see all 10,000 entries.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/alternated.h"
#include "bench/run_length.h"
#include "platform/morvext/MORVEXT.h"
#include "platform/morvext/ParametersFile.h"
#include "platform/morvext/StandInHost.h"
#include "src/NewsPullNode/NPAtom/NPAtom.h"
#include "src/NewsPullNode/NewsPullNodePeer.h"

namespace {

const long kEntries = 10000;

// The result block of the reader: entries with every field the node reads.
std::string Result() {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>\n";
  for (long i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    xml += "<entry><title>Harbour report " + n +
           "</title><summary>Ferries, the fish market and the pier, day " + n +
           ".</summary><content>&lt;p&gt;The morning ferry leaves at 7:40; stalls return on "
           "Saturday, caf\xC3\xA9 closed until spring.&lt;/p&gt;</content>"
           "<author><name>Maren Olsby</name></author><author><name>Piet Varga</name></author>"
           "<contributor><name>Ines Caldas</name></contributor>"
           "<published>" +
           std::to_string(1760430600000LL + i * 1000) + "</published><updated>" +
           std::to_string(1760430600000LL + i * 2000) + "</updated></entry>\n";
  }
  return xml + "</feed>\n";
}

// A scratch installation: the module directory with its server settings,
// the output the reader writes, and jre/bin/java, a script that reads the
// request and writes that output; removed at the end of the process.
class Installation {
 public:
  Installation() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "newspull-bench-XXXXXX").string();
    root_ = ::mkdtemp(&pattern[0]) != nullptr ? pattern : "";
    module_ = root_ + "/ext/bin/vorn.PEMBServer";
    std::filesystem::create_directories(module_ + "/conf");
    std::filesystem::create_directories(root_ + "/jre/bin");
    std::filesystem::create_directories(root_ + "/data");
    std::ofstream(module_ + "/conf/ry_server.conf")
        << "grava_server_data_dir=" << root_ << "/data\n";
    result_ = Result();
    std::ofstream(module_ + "/output", std::ios::binary)
        << "BeginStatusMessage\nChannel1: " << kEntries
        << " entries read\nEndStatusMessage\nBeginResultMessage\n"
        << result_ << "EndResultMessage\n";
    // The seventh argument is the module directory.
    const std::string java = root_ + "/jre/bin/java";
    std::ofstream(java) << "#!/bin/sh\ncat >/dev/null\nexec cat \"$7/output\"\n";
    ::chmod(java.c_str(), 0755);
  }
  ~Installation() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  const std::string& module() const { return module_; }
  const std::string& result() const { return result_; }

 private:
  std::string root_, module_, result_;
};

const Installation& TheInstallation() {
  static Installation installation;
  return installation;
}

// One run of a configured peer: every record taken and every field read.
long NodeRun(PEMB::NewsPullNodePeer& peer, morvext::StandInHost& host) {
  int detail = 0;
  if (peer.beginExecution(nullptr, host.progress(), &detail) != MORVEXT_OK) return -1;
  long records = 0;
  while (peer.nextRecord(&detail) == MORVEXT_OK) {
    for (unsigned long field = 0; field < 7; ++field) {
      void* value = nullptr;
      unsigned long size = 0;
      if (peer.getRecordValue(field, &value, &size, &detail) != MORVEXT_OK) return -1;
      benchmark::DoNotOptimize(value);
    }
    ++records;
  }
  peer.endExecution(&detail);
  host.statusDetails.clear();
  return records;
}

long Parse(const std::string& result) {
  PEMB::NPAtom atom;
  atom.parseFromString(result);
  return static_cast<long>(atom.m_entries.size());
}

void BM_NodeVsParse(benchmark::State& state) {
  const Installation& installation = TheInstallation();
  morvext::StandInHost host;
  host.hasInput = false;
  host.libraryPath = installation.module() + "/bin/libNewsPull.so";
  host.parametersText = morvext::ParametersXml(
      {{"urls", "http://127.0.0.1:1/feed.xml"}, {"title_field", "Title"}, {"html_alg", "None"}});
  PEMB::NewsPullNodePeer peer(host.node(), host.host());
  int detail = 0;
  if (peer.configure(&detail) != MORVEXT_OK) {
    state.SkipWithError("the node refused its settings");
    return;
  }
  if (NodeRun(peer, host) != kEntries || Parse(installation.result()) != kEntries) {
    state.SkipWithError("the node or the parser missed entries");
    return;
  }
  pemb_bench::alternate(
      state, [&] { benchmark::DoNotOptimize(NodeRun(peer, host)); },
      [&] { benchmark::DoNotOptimize(Parse(installation.result())); });
  state.counters["entries"] = static_cast<double>(kEntries);
}
BENCHMARK(BM_NodeVsParse)->Apply(pemb_bench::iterations<10>)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands in for the feed reader's `java` in the process tests. It takes the
// reader's arguments, the module directory last, and does what the first word
// of the file "behaviour" in that directory says:
//   normal      read the request, write a status block and a result block that
//               holds the request's length and its bytes
//   bytewise    as normal, one byte per write
//   errors      two error blocks around a status block, then the result
//   noresult    status only
//   canceled    a result block holding "canceled"
//   junk        output outside blocks (also marker-like words), text around the
//               markup of the result
//   xmlstatus   a status block whose text starts "<?xml"
//   tworesults  two result blocks; the second wins
//   writefirst  200 KB of status output before reading the request
//   exitearly   a result block, then exit without reading the request
//   killed      half a result block, then death by SIGKILL
//   argv        a result listing each argument, and the argument count
//   slow        a status block, a pause of 0.4 s, then as normal
//   replay      keep the request in the file "request" of that directory and
//               write the bytes of its file "output" as they stand
//   hang        write a status block, then its process id to the file "pids"
//               of that directory, and sleep until killed
//   stubborn    as hang, but ignoring SIGTERM, with a child of its own that
//               does the same; "pids" holds both ids
//   fds         a result listing the descriptors it holds, "<fds>0 1 2</fds>"
//   endless     a result block that never ends
// The request is read to its end unless the behaviour says otherwise.
#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

bool bytewise = false;

void Out(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const size_t step = bytewise ? 1 : text.size() - done;
    const ssize_t n = ::write(1, text.data() + done, step);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    done += static_cast<size_t>(n);
  }
}

std::string ReadRequest() {
  std::string request;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(0, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  return request;
}

std::string Result(const std::string& request) {
  return "<result length=\"" + std::to_string(request.size()) + "\">" + request + "</result>";
}

// Writes `pids` to the file "pids" of `dir` (ids separated by blanks), then
// sleeps until killed.
[[noreturn]] void Hang(const std::string& dir, const std::vector<pid_t>& pids) {
  std::string text;
  for (pid_t pid : pids) text += std::to_string(pid) + " ";
  { std::ofstream(dir + "/pids.part") << text << "\n"; }
  std::rename((dir + "/pids.part").c_str(), (dir + "/pids").c_str());
  for (;;) ::pause();
}

std::string Descriptors() {
  std::string list;
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return "no /proc/self/fd";
  const int own = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    list += (list.empty() ? "" : " ") + std::string(entry->d_name);
  }
  ::closedir(dir);
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string behaviour;
  std::ifstream(std::string(argv[argc - 1]) + "/behaviour") >> behaviour;

  if (behaviour == "argv") {
    ReadRequest();
    std::string out = "BeginResultMessage<argv count=\"" + std::to_string(argc) + "\">";
    for (int i = 0; i < argc; ++i) out += std::string("<a>") + argv[i] + "</a>";
    Out(out + "</argv>EndResultMessage\n");
    return 0;
  }
  if (behaviour == "hang" || behaviour == "stubborn") {
    ReadRequest();
    if (behaviour == "stubborn") ::signal(SIGTERM, SIG_IGN);
    std::vector<pid_t> pids = {::getpid()};
    if (behaviour == "stubborn") {
      const pid_t child = ::fork();
      if (child == 0) {
        for (;;) ::pause();
      }
      pids.push_back(child);
    }
    Out("BeginStatusMessage\nwaiting\nEndStatusMessage\n");
    Hang(argv[argc - 1], pids);
  }
  if (behaviour == "fds") {
    ReadRequest();
    Out("BeginResultMessage<fds>" + Descriptors() + "</fds>EndResultMessage\n");
    return 0;
  }
  if (behaviour == "endless") {
    ReadRequest();
    Out("BeginResultMessage<r>");
    const std::string line(4096, 'x');
    for (;;) Out(line);
  }
  if (behaviour == "exitearly") {
    Out("BeginResultMessage<early/>EndResultMessage\n");
    return 0;
  }
  if (behaviour == "killed") {
    Out("BeginStatusMessage\nstarted\nEndStatusMessage\nBeginResultMessage<result>");
    ::kill(::getpid(), SIGKILL);
    return 0;
  }
  if (behaviour == "slow") {
    Out("BeginStatusMessage\nwaiting\nEndStatusMessage\n");
    ::usleep(400 * 1000);
  }
  if (behaviour == "writefirst") {
    const std::string line(999, 's');
    std::string out = "BeginStatusMessage";
    for (int i = 0; i < 200; ++i) out += line + "\n";
    Out(out + "EndStatusMessage\n");
  }
  if (behaviour == "replay") {
    std::ofstream(std::string(argv[argc - 1]) + "/request", std::ios::binary) << ReadRequest();
    std::ifstream output(std::string(argv[argc - 1]) + "/output", std::ios::binary);
    Out(std::string(std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()));
    return 0;
  }
  bytewise = behaviour == "bytewise";
  const std::string request = ReadRequest();
  const std::string result = Result(request);

  if (behaviour == "normal" || behaviour == "bytewise" || behaviour == "writefirst" ||
      behaviour == "slow") {
    Out("BeginStatusMessage\nreading\nEndStatusMessage\nBeginResultMessage\n" + result +
        "\nEndResultMessage\n");
  } else if (behaviour == "errors") {
    Out("BeginErrorMessage\nfirst failure\nEndErrorMessage\nBeginStatusMessage\nbetween\n"
        "EndStatusMessage\nBeginErrorMessage\nsecond failure\nEndErrorMessage\n"
        "BeginResultMessage" +
        result + "EndResultMessage");
  } else if (behaviour == "noresult") {
    Out("BeginStatusMessage\nnothing fetched\nEndStatusMessage\n");
  } else if (behaviour == "canceled") {
    Out("BeginResultMessagecanceledEndResultMessage\n");
  } else if (behaviour == "junk") {
    Out("Picked up _JAVA_OPTIONS: -Xss2m\nBegin EndStatus Beginning\nBeginResultMessage"
        "log4j:WARN no appenders\n" +
        result + "\ntrailing words\nEndResultMessage\nEnd of output EndResult\n");
  } else if (behaviour == "xmlstatus") {
    Out("BeginStatusMessage<?xml version=\"1.0\"?><status/>EndStatusMessage\n"
        "BeginResultMessage" +
        result + "EndResultMessage\n");
  } else if (behaviour == "tworesults") {
    Out("BeginResultMessage<first/>EndResultMessage\nBeginResultMessage" + result +
        "EndResultMessage\n");
  } else {
    std::fprintf(stderr, "fake java: unknown behaviour '%s'\n", behaviour.c_str());
    return 4;
  }
  return 0;
}

// A stand-in for the Java runtime in the launcher's end-to-end tests. It
// writes what it was started with into the folder named by
// MORVB_FAKE_JAVA_RECORD: "arguments" and "environment" (each entry ended by
// a zero byte, in the order received) and "directory" (the working
// directory). An argument "-fake-exit=N" makes it exit with N,
// "-fake-signal=N" makes it end by signal N; otherwise it exits with 0.
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

bool Write(const std::string& path, const std::string& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char* argv[]) {
  const char* folder = std::getenv("MORVB_FAKE_JAVA_RECORD");
  if (folder == nullptr) return 70;
  std::string arguments;
  for (int i = 0; i < argc; ++i) arguments.append(argv[i]).push_back('\0');
  std::string environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    environment.append(*entry).push_back('\0');
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return 71;
  const std::string base = std::string(folder) + "/";
  if (!Write(base + "arguments", arguments) || !Write(base + "environment", environment) ||
      !Write(base + "directory", directory)) {
    return 72;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "-fake-exit=", 11) == 0) return std::atoi(argv[i] + 11);
    if (std::strncmp(argv[i], "-fake-signal=", 13) == 0) {
      const int signal = std::atoi(argv[i] + 13);
      ::signal(signal, SIG_DFL);
      raise(signal);
      return 73;
    }
  }
  return 0;
}

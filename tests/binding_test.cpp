// Loads every shared library the way a host does and checks that each one
// exports exactly what its export map declares: nothing left undefined at
// load time, nothing exported by accident.
#include <dlfcn.h>
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Library {
  const char* path;
  const char* map;
};

// In the order a host brings them into its process: the libraries the
// engine takes from the process first, then the engine, then the scorer,
// which takes the engine's factory from the process.
const Library kLibraries[] = {
    {PEMB_LIB_VORNML, PEMB_MAP_VORNML},
    {PEMB_LIB_REXO27, PEMB_MAP_REXO27},
    {PEMB_LIB_DOCDISTILLER, PEMB_MAP_DOCDISTILLER},
    {PEMB_LIB_DVSCORING, PEMB_MAP_DVSCORING},
    // The session store.
    {PEMB_LIB_TALLYLEDGER, PEMB_MAP_TALLYLEDGER},
    {PEMB_LIB_RUBRICGAUGE, PEMB_MAP_RUBRICGAUGE},
    // The framework loads the scoring module last, by path.
    {PEMB_LIB_RYSCORING, PEMB_MAP_RYSCORING},
    // The host loads a node library by path; getRequiredInputFields is
    // declared by its C++ name and found demangled.
    {PEMB_LIB_PEMBMODEL, PEMB_MAP_PEMBMODEL},
    {PEMB_LIB_DOCPEEK, PEMB_MAP_DOCPEEK},
    {PEMB_LIB_DOCROSTER, PEMB_MAP_DOCROSTER},
    // The feed-result parser, which the web-feed node links.
    {PEMB_LIB_NPATOM, PEMB_MAP_NPATOM},
    // The web-feed node, which also links the session store and libVORNML.
    {PEMB_LIB_NEWSPULL, PEMB_MAP_NEWSPULL},
};

struct Pattern {
  std::string text;
  bool literal;  // a quoted name: compared as it stands
};

// The global patterns of a version script, C and C++ alike.
std::vector<Pattern> ReadGlobalPatterns(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  std::string text = buffer.str();
  for (size_t start; (start = text.find("/*")) != std::string::npos;) {
    size_t end = text.find("*/", start);
    text.erase(start, end == std::string::npos ? std::string::npos : end + 2 - start);
  }
  std::vector<Pattern> patterns;
  const size_t global = text.find("global:");
  const size_t local = text.find("local:");
  if (global == std::string::npos) return patterns;
  std::string body =
      text.substr(global + 7, local == std::string::npos ? std::string::npos : local - global - 7);
  std::string current;
  for (char c : body) {
    if (c == ';' || c == '{' || c == '}') {
      size_t b = current.find_first_not_of(" \t\r\n");
      size_t e = current.find_last_not_of(" \t\r\n");
      std::string item = b == std::string::npos ? "" : current.substr(b, e - b + 1);
      current.clear();
      if (item.empty() || item.rfind("extern", 0) == 0) continue;
      if (item.front() == '"' && item.back() == '"' && item.size() >= 2) {
        patterns.push_back({item.substr(1, item.size() - 2), true});
      } else {
        patterns.push_back({item, false});
      }
    } else {
      current += c;
    }
  }
  return patterns;
}

std::vector<std::string> ExportedSymbols(const std::string& library) {
  std::vector<std::string> symbols;
  const std::string command = std::string(PEMB_NM) + " -D --defined-only -C '" + library + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return symbols;
  char line[8192];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string entry(line);
    while (!entry.empty() && (entry.back() == '\n' || entry.back() == '\r')) entry.pop_back();
    // "<address> <kind> <name>"
    size_t first = entry.find(' ');
    size_t second = first == std::string::npos ? first : entry.find(' ', first + 1);
    if (second == std::string::npos) continue;
    symbols.push_back(entry.substr(second + 1));
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return symbols;
}

bool Declared(const std::string& symbol, const std::vector<Pattern>& patterns) {
  for (const Pattern& p : patterns) {
    if (p.literal ? p.text == symbol : ::fnmatch(p.text.c_str(), symbol.c_str(), 0) == 0) {
      return true;
    }
  }
  return false;
}

TEST(Binding, EveryLibraryLoadsInHostOrder) {
  std::vector<void*> handles;
  for (const Library& library : kLibraries) {
    void* handle = ::dlopen(library.path, RTLD_NOW | RTLD_GLOBAL);
    EXPECT_NE(handle, nullptr) << library.path << ": " << ::dlerror();
    if (handle != nullptr) handles.push_back(handle);
  }
  for (auto it = handles.rbegin(); it != handles.rend(); ++it) ::dlclose(*it);
}

TEST(Binding, EveryExportIsDeclaredInTheMap) {
  for (const Library& library : kLibraries) {
    const std::vector<Pattern> patterns = ReadGlobalPatterns(library.map);
    ASSERT_FALSE(patterns.empty()) << library.map;
    const std::vector<std::string> symbols = ExportedSymbols(library.path);
    EXPECT_FALSE(symbols.empty()) << library.path;
    for (const std::string& symbol : symbols) {
      EXPECT_TRUE(Declared(symbol, patterns)) << library.path << " exports " << symbol << ", which "
                                              << library.map << " does not declare";
    }
  }
}

}  // namespace

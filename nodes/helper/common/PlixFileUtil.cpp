/*
 * Answers path questions and reads key=value settings files in order to locate an installation's
 * directories. Every settings reader goes through forEachSetting, which hands trimmed key/value
 * pairs to a visitor that can stop the loop. readSettings collects the pairs into a map, and
 * readWrapperConf stops at one key. getGravaServerDataDir tries the server file first, then the
 * ALLUSERSPROFILE variable, then its argument. rel2Abs splits both paths into string views that
 * borrow from the caller's strings until the result is assembled.
 */
#include "nodes/helper/common/PlixFileUtil.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string_view>
#include <vector>

#include "common/StringUtil.h"

namespace PEMB {

namespace {

const char kBlanks[] = " \t";
// isPathname rejects texts longer than this; exactly 1024 characters still pass.
const std::string::size_type kMaxPathname = 1024;

bool StatMode(const char* path, mode_t type) {
  struct stat info;
  if (path == nullptr || stat(path, &info) != 0) return false;
  // S_IFMT masks out the permission bits so that only the file type is compared; stat follows
  // symbolic links.
  return (info.st_mode & S_IFMT) == type;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// Appends the non-empty components of `path`, "/" and "\" both separating.
void AppendComponents(std::string_view path, std::vector<std::string_view>& components) {
  std::string_view::size_type start = 0;
  // The loop runs one step past the end so that the last component, which has no trailing
  // separator, is flushed at i == size. For example, "a//b" gives "a" and "b", because the empty
  // piece between the slashes fails i > start.
  for (std::string_view::size_type i = 0; i <= path.size(); ++i) {
    if (i == path.size() || IsSeparator(path[i])) {
      if (i > start) components.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
}

}  // namespace

bool CPlixFileUtil::fileExists(const char* path) { return StatMode(path, S_IFREG); }

bool CPlixFileUtil::dirExists(const char* path) { return StatMode(path, S_IFDIR); }

bool CPlixFileUtil::isPathname(const std::string& text) {
  if (text.empty() || text.size() > kMaxPathname) return false;
  if (IsSeparator(text[0])) return true;
  // Only the second and third characters are checked for the drive form, so any first character
  // passes, for example "?:\".
  return text.size() >= 3 && text[1] == ':' && text[2] == '\\';
}

std::string CPlixFileUtil::getDirname(const std::string& path) {
  const std::string::size_type last = path.find_last_of("/\\");
  // A separator at index 0 gives substr(0, 0), so "/file" yields an empty result just like a path
  // with no separator.
  if (last == std::string::npos) return std::string();
  return path.substr(0, last);
}

void CPlixFileUtil::forEachSetting(std::istream& in, const SettingVisitor& visit) {
  std::string line;
  while (std::getline(in, line)) {
    // Only column 0 counts for '#', and the test comes before trimming, so an indented '#' line is
    // read as a setting.
    if (line.empty() || line[0] == '#') continue;
    const std::string::size_type equals = line.find('=');
    bool more;
    // Without '=', the whole trimmed line serves as both key and value, so "  lone word " yields
    // the pair "lone word"/"lone word".
    if (equals == std::string::npos) {
      const std::string both = xt::StringUtil::trim(line, kBlanks);
      more = visit(both, both);
    } else {
      more = visit(xt::StringUtil::trim(line.substr(0, equals), kBlanks),
                   xt::StringUtil::trim(line.substr(equals + 1), kBlanks));
    }
    if (!more) return;
  }
}

void CPlixFileUtil::readSettings(std::istream& in, Settings& settings) {
  forEachSetting(in, [&settings](const std::string& key, const std::string& value) {
    if (!key.empty()) settings.emplace(key, value);  // emplace keeps an existing entry
    return true;
  });
}

std::string CPlixFileUtil::readWrapperConf(const std::string& directory) {
  const std::string path = directory + "/bin/wrapper.conf";
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) {
    std::cerr << "Error: can't open file: " << path << std::endl;
    return std::string();
  }
  std::string found;
  forEachSetting(in, [&found](const std::string& key, const std::string& value) {
    // Returning false at the first match makes the first occurrence win and leaves the rest of the
    // file unread.
    if (key != "wrapper.app.parameter.5") return true;
    found = value;
    return false;
  });
  return found;
}

void CPlixFileUtil::readGravaSeverConf(const std::string& directory, Settings& settings) {
  std::ifstream in(directory + "/conf/ry_server.conf", std::ios::binary);
  if (in.is_open()) readSettings(in, settings);
}

std::string CPlixFileUtil::getGravaServerDataDir(const std::string& directory) {
  Settings settings;
  readGravaSeverConf(directory, settings);
  const auto found = settings.find("grava_server_data_dir");
  if (found != settings.end()) return found->second;
  // A variable that is set but empty still takes this branch, giving the suffix alone.
  if (const char* profile = std::getenv("ALLUSERSPROFILE")) {
    return std::string(profile) + "/Ardel/Vorn/Ambrel/18.5";
  }
  return directory;
}

std::string CPlixFileUtil::rel2Abs(const std::string& relativePath, const std::string& basePath) {
  std::vector<std::string_view> gathered;
  AppendComponents(basePath, gathered);
  std::vector<std::string_view> relative;
  AppendComponents(relativePath, relative);
  for (std::string_view component : relative) {
    // ".." pops a gathered component, or is dropped when none remain, so it never climbs above the
    // root; "." is appended like any other name.
    if (component != "..") {
      gathered.push_back(component);
    } else if (!gathered.empty()) {
      gathered.pop_back();
    }
  }
  std::string result;
  for (std::string_view component : gathered) {
    // Each component gets its own leading '/', so the result is empty, not "/", when no component
    // survives.
    result += '/';
    result.append(component.data(), component.size());
  }
  return result;
}

}  // namespace PEMB

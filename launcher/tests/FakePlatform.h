// A platform in memory for the launch logic's tests: settings, texts,
// environment, directories and files are public members to set; what the
// launcher did (directory changes, the child it ran, alerts) is recorded.
//
// Not thread-safe; one test at a time.
#ifndef PEMB_LAUNCHER_TESTS_FAKEPLATFORM_H_
#define PEMB_LAUNCHER_TESTS_FAKEPLATFORM_H_

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/LaunchPlatform.h"

namespace morvb_test {

class FakePlatform : public morvb::LaunchPlatform {
 public:
  struct Run {
    std::string program;
    std::vector<std::string> arguments;
    morvb::Environment environment;
    std::string directory;  // the current directory when the child started
  };

  // Inputs.
  std::string bundle = "/Apps/Orrin.app";
  morvb::InfoDictionary dictionary;
  std::map<std::string, std::string> strings;
  std::string home = "/home/ann";
  morvb::Environment environmentVariables;
  std::map<std::string, std::vector<std::string>> listings;  // absent: unreadable
  std::map<std::string, std::string> files;                  // absent: unreadable
  std::set<std::string> missingDirectories;                  // chdir fails
  std::string locale = "en_US.UTF-8";
  morvb::ChildEnd end = Started(0);

  // What the launcher did.
  std::string currentDirectory = "/started/here";
  std::vector<Run> runs;
  std::vector<std::string> alerts;

  static morvb::ChildEnd Started(int code, bool signalled = false) {
    morvb::ChildEnd end;
    end.started = true;
    end.code = code;
    end.signalled = signalled;
    return end;
  }

  std::string bundlePath() override { return bundle; }
  morvb::InfoDictionary infoDictionary() override { return dictionary; }
  std::string localizedString(const std::string& key) override {
    const auto found = strings.find(key);
    return found != strings.end() ? found->second : key;
  }
  std::string homeDirectory() override { return home; }
  morvb::Environment environment() override { return environmentVariables; }
  std::optional<std::vector<std::string>> directoryContents(const std::string& path) override {
    const auto found = listings.find(path);
    if (found == listings.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> readUtf8File(const std::string& path) override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  std::string localeIdentifier() override { return locale; }
  morvb::ChildEnd runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                             const morvb::Environment& environment) override {
    runs.push_back(Run{program, arguments, environment, currentDirectory});
    return end;
  }
  void alert(const std::string& message) override { alerts.push_back(message); }
  bool changeDirectory(const std::string& path) override {
    if (missingDirectories.count(path) != 0) return false;
    currentDirectory = path;
    return true;
  }
};

}  // namespace morvb_test

#endif  // PEMB_LAUNCHER_TESTS_FAKEPLATFORM_H_

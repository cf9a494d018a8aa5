// Drives ryscoringmodule's entry points in-process, as the framework does,
// over a stand-in host and the scripted scorer (FakeScorer.h).
#ifndef PEMB_RYSCORING_TESTS_MODULEHARNESS_H_
#define PEMB_RYSCORING_TESTS_MODULEHARNESS_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/wyframework/StandInHost.h"
#include "ryscoring/RYScoringPeer.h"
#include "ryscoring/tests/FakeScorer.h"

namespace rytest {

// A text model of four categories: Food (Fruit, Meat) and Drinks, each
// with one descriptor container; one type, 7 "Fruitness"; a session
// password the module must never write out.
extern const char kModel[];
extern const char kPassword[];

// "name=value" settings; selected_categories takes one entry per setting.
using Settings = std::vector<std::pair<std::string, std::string>>;
std::string SettingsXml(const Settings& settings);

// The text shown for a null output value.
extern const char kNull[];

class ModuleHarness {
 public:
  // Fields id (integer) and body (string), text field "body"; the model
  // above in the container.
  ModuleHarness();
  ~ModuleHarness();

  void SetSettings(const Settings& settings) { host.settingsText = SettingsXml(settings); }
  void AddRecord(const std::string& id, const std::string& body);

  // wy_initialise, wy_create_component and wy_component_configure.
  int Configure();
  std::string DataModel();
  // The added output fields as "name:storage".
  std::vector<std::string> AddedFields();
  int Begin();
  // One nextRecord; on 0 the output record is appended to rows.
  int Next();
  // nextRecord until the input has ended and 9 came (or 12 or a failure).
  std::vector<int> NextAll();
  int End();
  std::string Messages();

  wyframework::StandInHost host;
  RYScoringPeer* peer = nullptr;
  int detail = 0;
  std::vector<std::vector<std::string>> rows;

 private:
  std::vector<int> OutputStorages();
};

}  // namespace rytest

#endif  // PEMB_RYSCORING_TESTS_MODULEHARNESS_H_

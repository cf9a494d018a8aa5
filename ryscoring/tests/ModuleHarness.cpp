#include "ryscoring/tests/ModuleHarness.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "common/StringUtil.h"
#include "platform/wyframework/TwoCall.h"
#include "platform/wyframework/WyCppHelper.h"
#include "ryscoring/RYScoringModule.h"

namespace rytest {

// This must equal the sessionPassword in kModel, so a test can search the module's output for it.
const char kPassword[] = "s3cret-Pass";
const char kNull[] = "<null>";

const char kModel[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<vornml lang=\"en\" sessionUser=\"u\" sessionPassword=\"s3cret-Pass\">\n"
    "<types role=\"TYPES\"><type id=\"y7\" name=\"Fruitness\"/></types>\n"
    "<textModel>\n"
    "<lexGroup role=\"TAXONOMY\" elem=\"category\">\n"
    "<category id=\"cat1\" name=\"Food\">\n"
    "<descriptors op=\"OR\"><td t=\"t1\"/></descriptors>\n"
    "<category id=\"cat2\" name=\"Fruit\"><descriptors op=\"OR\"><td t=\"t2\"/></descriptors>"
    "</category>\n"
    "<category id=\"cat3\" name=\"Meat\"><descriptors op=\"OR\"><td t=\"t3\"/></descriptors>"
    "</category>\n"
    "</category>\n"
    "<category id=\"cat4\" name=\"Drinks\"><descriptors op=\"OR\"><td t=\"t4\"/></descriptors>"
    "</category>\n"
    "</lexGroup>\n"
    "</textModel>\n"
    "</vornml>\n";

// Each pair becomes a Setting with name and value, except selected_categories. All of its entries
// collect as Value children under one Setting, made at the first occurrence. For example,
// text=body, then two selections A and B, gives a text Setting followed by one selected_categories
// Setting with Values A and B.
std::string SettingsXml(const Settings& settings) {
  // Only the helper's XML functions are used, so it is made over a host with no tables.
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  WyCppHelperV1::XMLDocument document = helper->createNew("Settings");
  WyCppHelperV1::XMLElement root = document.getRootElement();
  // Set to root only to have a value; listMade ensures a Setting replaces it before the first
  // Value is added.
  WyCppHelperV1::XMLElement list = root;
  bool listMade = false;
  for (const auto& s : settings) {
    if (s.first == "selected_categories") {
      if (!listMade) {
        list = root.addElement("Setting");
        list.addAttribute("name", s.first);
        listMade = true;
      }
      list.addElement("Value").addAttribute("value", s.second);
      continue;
    }
    WyCppHelperV1::XMLElement setting = root.addElement("Setting");
    setting.addAttribute("name", s.first);
    setting.addAttribute("value", s.second);
  }
  return document.doc2string();
}

ModuleHarness::ModuleHarness() {
  // The script is reset and the scorer hook set before any component exists, so scorers the peer
  // makes through makeScorer are fakes counted from zero.
  fake::Reset();
  RYScoringPeer::makeScorer = fake::MakeScorer;
  host.inputFields = {{"id", PZWY_940::FieldInfo::INTEGER}, {"body", PZWY_940::FieldInfo::STRING}};
  host.containerEntries["vornml"] = kModel;
  host.libraryPath = "/opt/x/lib/module.so";
  // The default settings name body as the text field, without which configuration fails (see the
  // configure tests).
  SetSettings({{"text", "body"}});
}

ModuleHarness::~ModuleHarness() {
  // Ending execution may fail when it never began, so its result is ignored, but destroying must
  // succeed.
  if (peer != nullptr) {
    wy_component_endExecution(peer, &detail);
    EXPECT_EQ(wy_destroy_component(peer, &detail), 0);
  }
  EXPECT_EQ(host.openFiles, 0);
  EXPECT_EQ(host.openStreams, 0);
  EXPECT_EQ(fake::TheScript().scorersAlive, 0);
}

void ModuleHarness::AddRecord(const std::string& id, const std::string& body) {
  host.records.push_back({{false, id}, {false, body}});
}

int ModuleHarness::Configure() {
  // The host is initialised on each call, but the component is created once, so a second Configure
  // reconfigures the same peer.
  EXPECT_EQ(wy_initialise(host.host()), 0);
  if (peer == nullptr) {
    EXPECT_EQ(wy_create_component(host.context(), nullptr, &peer), 0);
  }
  return wy_component_configure(peer, &detail);
}

std::string ModuleHarness::DataModel() {
  std::string text;
  const int result = wyframework::FetchText(
      [&](char* b, unsigned long s, unsigned long* n) {
        return wy_component_getDataModel(peer, 0, b, s, n, &detail);
      },
      16, text);
  EXPECT_EQ(result, 0);
  return text;
}

std::vector<std::string> ModuleHarness::AddedFields() {
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  std::vector<std::string> fields;
  // The data model lists the input fields first, so the loop skips the first inputFields.size()
  // Field children. With id and body, the third Field is the first added one, reported as for
  // example "Food/Fruit:string".
  const WyCppHelperV1::XMLElement list =
      helper->createFromContents(DataModel()).getRootElement().getElement("Fields");
  size_t index = 0;
  for (auto it = list.getElementsDirect("Field"); it.hasMore(); ++index) {
    const WyCppHelperV1::XMLElement field = it.next();
    if (index < host.inputFields.size()) continue;
    std::string name, storage;
    field.getAttribute("name", name);
    field.getAttribute("storage", storage);
    fields.push_back(name + ":" + storage);
  }
  return fields;
}

std::vector<int> ModuleHarness::OutputStorages() {
  std::vector<int> storages;
  for (const PZWY_940::FieldInfo& f : host.inputFields) storages.push_back(f.storage);
  for (const std::string& added : AddedFields()) {
    // Taking the text after the last ':' keeps names that contain ':' intact; for example
    // "A::B:string" yields "string".
    storages.push_back(PZWY_940::FieldInfo::StorageCode(added.substr(added.rfind(':') + 1)));
  }
  return storages;
}

int ModuleHarness::Begin() { return wy_component_beginExecution(peer, host.progress(), &detail); }

int ModuleHarness::Next() {
  const int result = wy_component_nextRecord(peer, &detail);
  // A non-zero result appends no row.
  if (result != 0) return result;
  std::vector<std::string> row;
  // The storages come from a fresh data model fetch on each record.
  const std::vector<int> storages = OutputStorages();
  for (size_t i = 0; i < storages.size(); ++i) {
    void* value = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(wy_component_getRecordValue(peer, i, &value, &size, &detail), 0);
    char text[64];
    // A null value shows as kNull. Integers are read as long long, and strings as exactly size
    // bytes, with no terminator assumed. Every other storage is read as a double.
    if (value == nullptr) {
      row.push_back(kNull);
    } else if (storages[i] == PZWY_940::FieldInfo::INTEGER) {
      std::snprintf(text, sizeof text, "%lld", *static_cast<long long*>(value));
      row.push_back(text);
    } else if (storages[i] == PZWY_940::FieldInfo::STRING) {
      row.push_back(std::string(static_cast<char*>(value), size));
    } else {
      row.push_back(xt::StringUtil::dtos(*static_cast<double*>(value)));
    }
  }
  rows.push_back(row);
  return 0;
}

std::vector<int> ModuleHarness::NextAll() {
  std::vector<int> results;
  for (int calls = 0; calls < 1000; ++calls) {
    const int result = Next();
    results.push_back(result);
    // Stops at the first non-zero result, except WY_NO_MORE_RECORDS before the host's input has
    // ended. The cap of 1000 calls bounds a component that never stops, and the last result is
    // kept.
    if (result != 0 && (result != WY_NO_MORE_RECORDS || host.inputEnded)) break;
  }
  return results;
}

int ModuleHarness::End() { return wy_component_endExecution(peer, &detail); }

std::string ModuleHarness::Messages() {
  std::string text;
  wyframework::FetchText(
      [&](char* b, unsigned long s, unsigned long* n) {
        return wy_component_getMessages(peer, b, s, n, &detail);
      },
      16, text);
  return text;
}

}  // namespace rytest

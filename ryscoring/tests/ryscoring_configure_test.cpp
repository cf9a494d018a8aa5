// The module's entry points, its settings and the output data model.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ryscoring/RYDataModel.h"
#include "ryscoring/RYScoringModule.h"
#include "ryscoring/tests/ModuleHarness.h"

namespace {

using rytest::ModuleHarness;

TEST(RyEntryPoints, NullComponentsAndHostTables) {
  // Every output pointer is null too, so these calls pass only if the null component is turned
  // away without writing through them.
  EXPECT_EQ(wy_component_configure(nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_getDataModel(nullptr, 0, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_getExecutionRequirements(nullptr, nullptr, 0, nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_beginExecution(nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_endExecution(nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_cancelExecution(nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_nextRecord(nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_getRecordValue(nullptr, 0, nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_getRecordOneRowInOneRowOut(nullptr, nullptr, nullptr), 2);
  EXPECT_EQ(wy_destroy_component(nullptr, nullptr), 2);
  EXPECT_EQ(wy_component_getMessages(nullptr, nullptr, 0, nullptr, nullptr), 9);
  RYScoringPeer* none = nullptr;
  // A failed creation must leave the out pointer null.
  EXPECT_EQ(wy_create_component(nullptr, nullptr, &none), 2);
  EXPECT_EQ(none, nullptr);

  // A null table keeps the earlier one.
  ModuleHarness h;
  // A valid table must be installed first so the null table that follows has an earlier one to
  // keep.
  ASSERT_EQ(wy_initialise(h.host.host()), 0);
  EXPECT_EQ(wy_initialise(nullptr), 2);
  unsigned long needed = 0;
  // A null buffer of size zero reports the needed size with 13, as the two-call test below relies
  // on.
  EXPECT_EQ(wy_getModuleInformation(nullptr, 0, &needed, nullptr), 13);
  EXPECT_EQ(wy_cleanup(), 0);
}

TEST(RyEntryPoints, ModuleInformationByTheTwoCallProtocol) {
  ModuleHarness h;
  ASSERT_EQ(wy_initialise(h.host.host()), 0);
  char small[10] = "untouched";
  unsigned long needed = 0;
  int detail = 77;
  // A buffer too small must be left unwritten, and detail unchanged, while needed receives the
  // full size.
  EXPECT_EQ(wy_getModuleInformation(small, sizeof small, &needed, &detail), 13);
  EXPECT_STREQ(small, "untouched");
  EXPECT_EQ(detail, 77);
  std::vector<char> exact(needed);
  EXPECT_EQ(wy_getModuleInformation(exact.data(), needed, &needed, &detail), 0);
  const std::string text(exact.data());
  // The needed size includes the terminating zero.
  EXPECT_EQ(text.size() + 1, needed);
  EXPECT_NE(text.find("<ModuleInformation><Module "), std::string::npos) << text;
  for (const char* part :
       {"name=\"DERudozudAvez\"", "provider=\"vorn\"", "version=\"1.0.0.0\"", "copyright=\""}) {
    EXPECT_NE(text.find(part), std::string::npos) << part;
  }
}

TEST(RyEntryPoints, ConfigureDeclaresOptionCodeOnlyAfterSuccess) {
  {
    ModuleHarness h;
    EXPECT_EQ(h.Configure(), 0);
    // Exactly one option code is declared, and only after a successful configuration; the failing
    // cases below expect none.
    EXPECT_EQ(h.host.optionCodes, std::vector<int>{13});
    EXPECT_EQ(wy_component_getExecutionRequirements(h.peer, nullptr, 0, nullptr, nullptr), 16);
    long long flag = -1;
    EXPECT_EQ(wy_component_getRecordOneRowInOneRowOut(h.peer, &flag, nullptr), 0);
    EXPECT_EQ(flag, 1);
  }
  struct Case {
    const char* name;
    std::string settings;
    int result;
    const char* message;
  } cases[] = {
      {"no text setting", "<Settings/>", 6,
       "<Message code=\"1003\" type=\"3\"><Param value=\"text\"/>"},
      {"empty text setting", "<Settings><Setting name=\"text\" value=\"\"/></Settings>", 6,
       "<Param value=\"text\"/>"},
      {"settings that do not parse", "<Settings>", 6, "<Param value=\"XML text does not parse"},
      {"settings the factory refuses", "<Other/>", 6, "<Message code=\"1003\" type=\"3\"/>"},
  };
  for (const Case& c : cases) {
    // A fresh harness per case keeps option codes and messages from leaking between cases.
    ModuleHarness h;
    h.host.settingsText = c.settings;
    EXPECT_EQ(h.Configure(), c.result) << c.name;
    EXPECT_TRUE(h.host.optionCodes.empty()) << c.name;
    EXPECT_NE(h.Messages().find(c.message), std::string::npos) << c.name << ": " << h.Messages();
  }
}

TEST(RyEntryPoints, DataModelByTheTwoCallProtocol) {
  ModuleHarness h;
  ASSERT_EQ(wy_initialise(h.host.host()), 0);
  EXPECT_EQ(wy_create_component(h.host.context(), nullptr, &h.peer), 0);
  char buffer[64];
  unsigned long needed = 0;
  int detail = 0;
  // Before any configuration there is no data model.
  EXPECT_EQ(wy_component_getDataModel(h.peer, 0, buffer, sizeof buffer, &needed, &detail), 6);
  ASSERT_EQ(h.Configure(), 0);
  const std::string model = h.DataModel();
  std::vector<char> exact(model.size() + 1);
  // A buffer of exactly model.size() leaves no room for the terminator, so it returns 13, sets
  // detail to 13, and asks for size + 1.
  EXPECT_EQ(wy_component_getDataModel(h.peer, 0, exact.data(), model.size(), &needed, &detail), 13);
  EXPECT_EQ(detail, 13);
  EXPECT_EQ(needed, model.size() + 1);
  // Index 5 returns the same model as index 0 here.
  EXPECT_EQ(wy_component_getDataModel(h.peer, 5, exact.data(), exact.size(), &needed, &detail), 0);
  EXPECT_EQ(std::string(exact.data()), model);
}

TEST(RySettings, DecideTheOutputFields) {
  using S = rytest::Settings;
  // The three entries cover a code (A01), an empty code ("::Food") and no code. So with codes as a
  // name extension, only Food/Fruit gains "A01_".
  const S selected = {{"selected_categories", "A01::Food/Fruit"},
                      {"selected_categories", "::Food"},
                      {"selected_categories", "Food/Meat"}};
  // The text setting comes first, then the selections, then the case's extra settings.
  auto with = [&](S more) {
    S all = {{"text", "body"}};
    all.insert(all.end(), selected.begin(), selected.end());
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* name;
    S settings;
    std::vector<std::string> fields;
  } cases[] = {
      {"defaults: string flags",
       with({}),
       {"Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"digit flags",
       with({{"true_value", "1"}, {"false_value", "0"}}),
       {"Food/Fruit:integer", "Food:integer", "Food/Meat:integer"}},
      {"one digit flag",
       with({{"true_value", "1"}}),
       {"Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"counts",
       with({{"field_values", "Counts"}, {"true_value", "yes"}}),
       {"Food/Fruit:integer", "Food:integer", "Food/Meat:integer"}},
      {"other field values are flags",
       with({{"field_values", "Yes"}}),
       {"Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"lower-case records is fields",
       with({{"scoring_mode", "records"}}),
       {"Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"codes as prefix",
       with({{"category_codes", "FieldNameExtension"}}),
       {"A01_Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"codes as suffix",
       with({{"category_codes", "FieldNameExtension"}, {"add_as", "Suffix"}}),
       {"Food/Fruit_A01:string", "Food:string", "Food/Meat:string"}},
      {"concept extension as prefix",
       with({{"extension_concept", "x_"}, {"extension_category", "c_"}}),
       {"x_Food/Fruit:string", "x_Food:string", "x_Food/Meat:string"}},
      {"category extension as suffix",
       with({{"model_type", "Categories"}, {"extension_category", "_c"}, {"add_as", "Other"}}),
       {"Food/Fruit_c:string", "Food_c:string", "Food/Meat_c:string"}},
      {"records, concept model",
       with({{"scoring_mode", "Records"}}),
       {"Concept:string", "Type:string", "Count:integer"}},
      {"records, categories model",
       with({{"scoring_mode", "Records"}, {"model_type", "Categories"}}),
       {"Category:string"}},
      {"read path and paragraphs",
       with({{"scoring_mode", "Records"}, {"method", "ReadPath"}, {"unity", "0"}}),
       {"Doc ID:integer", "Paragraph ID:integer", "Concept:string", "Type:string",
        "Count:integer"}},
      {"read path alone",
       with({{"method", "ReadPath"}, {"unity", "1"}}),
       {"Doc ID:integer", "Food/Fruit:string", "Food:string", "Food/Meat:string"}},
      {"reserved names",
       {{"text", "body"}, {"selected_categories", "id"}, {"selected_categories", "msg"}},
       {"_id:string", "_msg:string"}},
      {"an extension keeps reserved names apart",
       {{"text", "body"}, {"selected_categories", "id"}, {"extension_concept", "x_"}},
       {"x_id:string"}},
      {"duplicate selections stay, the first code wins",
       {{"text", "body"},
        {"selected_categories", "C1::A"},
        {"selected_categories", "C2::A"},
        {"category_codes", "FieldNameExtension"}},
       {"C1_A:string", "C1_A:string"}},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.SetSettings(c.settings);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    EXPECT_EQ(h.AddedFields(), c.fields) << c.name;
    // A second configuration reads the settings afresh.
    ASSERT_EQ(h.Configure(), 0) << c.name;
    EXPECT_EQ(h.AddedFields(), c.fields) << c.name << " (configured twice)";
  }
}

TEST(RyDataModel, AddsFieldsAfterTheInputOnesAndCounts) {
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  RYDataModel model(helper.get());
  // Three Field children exist. X with storage 1 and Y with storage 9 are appended, so the count
  // goes from 3 to 5 ("integer" and "unknown"), whether the count was given or taken from the
  // children.
  const std::string three = "<Field name=\"a\"/><Field name=\"b\"/><Field name=\"c\"/>";
  struct Case {
    const char* name;
    std::string input;
    const char* expected;  // null: none made
  } cases[] = {
      {"count given", "<M><Fields count=\"3\">" + three + "</Fields></M>",
       "<M><Fields count=\"5\"><Field name=\"a\"/><Field name=\"b\"/><Field name=\"c\"/>"
       "<Field measure=\"unknown\" name=\"X\" storage=\"integer\"/>"
       "<Field measure=\"unknown\" name=\"Y\" storage=\"unknown\"/></Fields></M>"},
      {"count from the children", "<M><Fields>" + three + "</Fields></M>",
       "<M><Fields count=\"5\"><Field name=\"a\"/><Field name=\"b\"/><Field name=\"c\"/>"
       "<Field measure=\"unknown\" name=\"X\" storage=\"integer\"/>"
       "<Field measure=\"unknown\" name=\"Y\" storage=\"unknown\"/></Fields></M>"},
      {"first Fields only", "<M><Fields count=\"0\"/><Fields count=\"9\"/></M>",
       "<M><Fields count=\"2\"><Field measure=\"unknown\" name=\"X\" storage=\"integer\"/>"
       "<Field measure=\"unknown\" name=\"Y\" storage=\"unknown\"/></Fields><Fields "
       "count=\"9\"/></M>"},
      {"no Fields", "<M><Other/></M>", nullptr},
  };
  for (const Case& c : cases) {
    // The result is a new char array owned by the caller, hence unique_ptr<char[]>.
    std::unique_ptr<char[]> out(model.AddOutputFields(c.input.c_str(), {"X", "Y"}, {1, 9}));
    if (c.expected == nullptr) {
      EXPECT_EQ(out, nullptr) << c.name;
    } else {
      ASSERT_NE(out, nullptr) << c.name;
      EXPECT_EQ(std::string(out.get()), c.expected) << c.name;
    }
  }
  // Input that does not parse throws rather than returning null, unlike input with no Fields.
  EXPECT_THROW(model.AddOutputFields("<M>", {"X"}, {1}), WyCppHelperV1::XMLException);

  const char* names[] = {"unknown", "integer", "real",      "string",
                         "date",    "time",    "timestamp", "unknown"};
  // Codes 0 and 7 both map to "unknown", as does 9 in the case above.
  for (int code = 0; code <= 7; ++code) {
    EXPECT_EQ(RYDataModel::StorageToString(code), names[code]) << code;
  }
}

// A count is added to only when it counts the fields that are there; a data
// model the writer could not write back is refused when it is read.
TEST(RyDataModel, RefusesCountsBeyondItsFieldsAndModelsTooDeep) {
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  RYDataModel model(helper.get());
  std::string deep;
  // 100,000 nested elements exceed the depth of 1000 named in the expected message.
  for (int i = 0; i < 100000; ++i) deep += "<M>";
  deep += "<Fields/>";
  for (int i = 0; i < 100000; ++i) deep += "</M>";
  struct Case {
    const char* name;
    std::string input;
    const char* message;  // a part of it
  } cases[] = {
      {"the largest count", "<M><Fields count=\"9223372036854775807\"><Field/></Fields></M>",
       "count 9223372036854775807 is not a count of its 1"},
      {"one more than present", "<M><Fields count=\"2\"><Field/></Fields></M>",
       "count 2 is not a count of its 1"},
      {"negative", "<M><Fields count=\"-1\"/></M>", "count -1 is not a count of its 0"},
      {"nested 100,000 deep", deep, "nested more than 1000"},
  };
  for (const Case& c : cases) {
    try {
      std::unique_ptr<char[]> out(model.AddOutputFields(c.input.c_str(), {"Concept"}, {3}));
      // Reaching this line means the input was taken, which is the failure; only an XMLException
      // passes.
      ADD_FAILURE() << c.name << ": taken";
    } catch (const WyCppHelperV1::XMLException& e) {
      EXPECT_NE(e.getMessage().find(c.message), std::string::npos)
          << c.name << ": " << e.getMessage();
    }
  }
}

TEST(RyDataModel, UnparsableInputDataModelFailsTheConfiguration) {
  ModuleHarness h;
  h.host.inputDataModelText = "<DataModel><Fields>";
  // An input data model that does not parse fails configuration with 1, unlike the settings
  // failures above (6), and declares no option code.
  EXPECT_EQ(h.Configure(), 1);
  EXPECT_TRUE(h.host.optionCodes.empty());
}

}  // namespace

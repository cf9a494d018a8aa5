// Record scoring: rows in both modes, the server-host flag, counts, path
// forms, null values, the model preparation and the container reads.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "common/CException.h"
#include "ryscoring/RYScoringModule.h"
#include "ryscoring/tests/ModuleHarness.h"
#include "testsupport/CodePage.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLElements.h"

namespace {

using rytest::kNull;
using rytest::ModuleHarness;
using Rows = std::vector<std::vector<std::string>>;

// Builds a scripted match; in these fixtures the first contributor's second number is the
// occurrence count and its first picks the type column, 7 giving "Fruitness" and others "NULL".
fake::Match M(const std::string& path, std::vector<fake::Contributor> contributors = {},
              const std::string& code = "") {
  fake::Match m;
  m.path = path;
  m.code = code;
  m.contributors = std::move(contributors);
  return m;
}

// One scored document; a record scripted with several documents yields rows for each, keyed by
// docId and segmentId.
fake::Document D(std::vector<fake::Match> matches, int docId = 1, long segmentId = 1) {
  fake::Document d;
  d.docId = docId;
  d.segmentId = segmentId;
  d.matches = std::move(matches);
  return d;
}

// Records: "apples and wine" matches Food/Fruit and Drinks; "nothing" no
// selected category; "pears" Food/Fruit.
void ScriptThreeRecords(ModuleHarness& h) {
  h.AddRecord("1", "apples and wine");
  h.AddRecord("2", "nothing");
  h.AddRecord("3", "pears");
  fake::Script& script = fake::TheScript();
  // byText maps a record's text to the documents the fake scorer returns; Food/Meat here has no
  // contributors and is unselected in kRecords, so it yields no row.
  script.byText["apples and wine"] = {
      D({M("Food/Fruit", {{7, 2}}), M("Drinks", {{9, 1}}), M("Food/Meat")})};
  // Record 2 matches only Food/Meat, so with kRecords it yields no row at all.
  script.byText["nothing"] = {D({M("Food/Meat", {{7, 1}})})};
  script.byText["pears"] = {D({M("Food/Fruit", {{7, 0}})})};
}

// Settings are a list of pairs, so repeating selected_categories selects several categories.
const rytest::Settings kRecords = {{"text", "body"},
                                   {"scoring_mode", "Records"},
                                   {"selected_categories", "Food/Fruit"},
                                   {"selected_categories", "Drinks"}};

// Client trace: two rows and a 9 for record 1, a 9 alone for record 2, a row and a 9 for record 3,
// then the final 9.
TEST(RyScoring, RecordsModeWithAndWithoutTheServerFlag) {
  struct Case {
    const char* name;
    const char* application;
    std::vector<int> results;
  } cases[] = {
      // Each record's rows end with one 9.
      {"client host", "Quelvar Client", {0, 0, 9, 9, 0, 9, 9}},
      // Records without rows are passed over; 9 only at the end.
      {"server host", "Quelvar Server", {0, 0, 0, 9}},
  };
  const Rows expected = {{"1", "apples and wine", "Food/Fruit", "Fruitness", "2"},
                         {"1", "apples and wine", "Drinks", "NULL", "1"},
                         {"3", "pears", "Food/Fruit", "Fruitness", "1"}};
  for (const Case& c : cases) {
    ModuleHarness h;
    ScriptThreeRecords(h);
    h.host.applicationName = c.application;
    h.SetSettings(kRecords);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    long long flag = -1;
    // Records mode may emit several rows per record, so the one-row-in-one-row-out flag is 0 for
    // either host.
    EXPECT_EQ(wy_component_getRecordOneRowInOneRowOut(h.peer, &flag, nullptr), 0);
    EXPECT_EQ(flag, 0);
    ASSERT_EQ(h.Begin(), 0) << c.name;
    EXPECT_EQ(h.NextAll(), c.results) << c.name;
    EXPECT_EQ(h.rows, expected) << c.name;
    // Records mode asks the scorer to search all matches; Fields mode, checked below, does not.
    EXPECT_EQ(fake::TheScript().searchAll, std::vector<bool>(3, true)) << c.name;
  }
}

// One row per document, one column per selected category in selection order; selecting "Food" does
// not count a match on Food/Fruit.
TEST(RyScoring, FieldsModeGivesOneRowPerScoredDocument) {
  using S = rytest::Settings;
  const S base = {{"text", "body"},
                  {"selected_categories", "Food/Fruit"},
                  {"selected_categories", "Drinks"},
                  {"selected_categories", "Food"}};
  // Appends extra settings to the base list, keeping the three selections.
  auto with = [&](S more) {
    S all = base;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* name;
    S settings;
    Rows rows;
  } cases[] = {
      {"flags by default",
       base,
       {{"1", "apples and wine", "T", "T", "F"},
        {"2", "nothing", "F", "F", "F"},
        {"3", "pears", "T", "F", "F"}}},
      {"own flag values",
       with({{"true_value", "1"}, {"false_value", "0"}}),
       {{"1", "apples and wine", "1", "1", "0"},
        {"2", "nothing", "0", "0", "0"},
        {"3", "pears", "1", "0", "0"}}},
      // 2 occurrences, 1; 0 occurrences count 1.
      {"counts",
       with({{"field_values", "Counts"}}),
       {{"1", "apples and wine", "2", "1", "0"},
        {"2", "nothing", "0", "0", "0"},
        {"3", "pears", "1", "0", "0"}}},
      {"read path",
       with({{"method", "ReadPath"}, {"unity", "0"}}),
       {{"1", "apples and wine", "1", "1", "T", "T", "F"},
        {"2", "nothing", "1", "1", "F", "F", "F"},
        {"3", "pears", "1", "1", "T", "F", "F"}}},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    ScriptThreeRecords(h);
    h.SetSettings(c.settings);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    ASSERT_EQ(h.Begin(), 0) << c.name;
    // Each record gives one row then 9, and the closing 9 follows.
    EXPECT_EQ(h.NextAll(), (std::vector<int>{0, 9, 0, 9, 0, 9, 9})) << c.name;
    EXPECT_EQ(h.rows, c.rows) << c.name;
    EXPECT_EQ(fake::TheScript().searchAll, std::vector<bool>(3, false)) << c.name;
  }
}

// Only the first contributor counts: {7,3},{9,8} gives type "Fruitness" and count 3; no
// contributor, or no iterator over them, gives -1.
TEST(RyScoring, CountsAndTypesComeFromTheFirstContributor) {
  fake::Match none = M("A");
  none.noContributorsIterator = true;
  struct Case {
    const char* name;
    fake::Match match;
    const char* type;
    const char* count;
  } cases[] = {
      {"three occurrences", M("A", {{7, 3}, {9, 8}}), "Fruitness", "3"},
      {"no occurrence counts one", M("A", {{1, 0}}), "NULL", "1"},
      {"no contributor", M("A"), "NULL", "-1"},
      {"no contributors iterator", none, "NULL", "-1"},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.AddRecord("1", "x");
    fake::TheScript().byText["x"] = {D({c.match})};
    h.SetSettings({{"text", "body"}, {"scoring_mode", "Records"}, {"selected_categories", "A"}});
    ASSERT_EQ(h.Configure(), 0);
    ASSERT_EQ(h.Begin(), 0);
    ASSERT_EQ(h.Next(), 0) << c.name;
    EXPECT_EQ(h.rows[0], (std::vector<std::string>{"1", "x", "A", c.type, c.count})) << c.name;
  }

  // In "Fields" mode with counts, a match without contributors counts -1.
  ModuleHarness h;
  h.AddRecord("1", "x");
  fake::TheScript().byText["x"] = {D({M("A")})};
  h.SetSettings({{"text", "body"}, {"field_values", "Counts"}, {"selected_categories", "A"}});
  ASSERT_EQ(h.Configure(), 0);
  ASSERT_EQ(h.Begin(), 0);
  ASSERT_EQ(h.Next(), 0);
  EXPECT_EQ(h.rows[0], (std::vector<std::string>{"1", "x", "-1"}));
}

// Full and empty forms give the whole path; Abbreviated turns each parent level into ".."; the
// code prefix needs a non-empty code; an unknown form falls back to the full path.
TEST(RyScoring, OutputCategoryNameForms) {
  struct Case {
    const char* pathForm;
    const char* codesForm;
    const char* code;
    const char* name;
  } cases[] = {
      {"Full", "NotUsed", "C7", "Food/Fruit/Apple"},
      {"", "", "C7", "Food/Fruit/Apple"},
      {"Abbreviated", "NotUsed", "C7", "../../Apple"},
      {"Abbreviated", "PrefixToCategoryName", "C7", "C7_../../Apple"},
      {"BottomLevel", "NotUsed", "", "Apple"},
      {"BottomLevel", "PrefixToCategoryName", "", "Apple"},
      {"Other", "PrefixToCategoryName", "C7", "C7_Food/Fruit/Apple"},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.AddRecord("1", "x");
    fake::TheScript().byText["x"] = {D({M("Food/Fruit/Apple", {}, c.code)})};
    // model_type Categories leaves only the name column after the record's fields, without type or
    // count.
    h.SetSettings({{"text", "body"},
                   {"scoring_mode", "Records"},
                   {"model_type", "Categories"},
                   {"category_path", c.pathForm},
                   {"category_codes", c.codesForm},
                   {"selected_categories", "Food/Fruit/Apple"}});
    ASSERT_EQ(h.Configure(), 0);
    ASSERT_EQ(h.Begin(), 0);
    ASSERT_EQ(h.Next(), 0);
    EXPECT_EQ(h.rows[0], (std::vector<std::string>{"1", "x", c.name}))
        << c.pathForm << "/" << c.codesForm;
  }
}

// A record's first row is written as it is scored and the rows of its
// later documents wait in the queue: both read alike, and no document's
// results reach the next one's row.
TEST(RyScoring, FieldsModeRowsOfEveryDocumentOfARecordReadAlike) {
  // ReadPath adds docId and segmentId columns before the flags; the third document has no match,
  // so its row is all F even though earlier rows matched.
  struct Case {
    const char* name;
    rytest::Settings extra;
    Rows rows;
  } cases[] = {
      {"flags",
       {},
       {{"1", "two parts", "2.5", kNull, "1", "1", "T", "F"},
        {"1", "two parts", "2.5", kNull, "1", "2", "F", "T"},
        {"1", "two parts", "2.5", kNull, "2", "1", "F", "F"},
        {kNull, "one part", kNull, " ", "1", "1", "F", "T"}}},
      {"counts",
       {{"field_values", "Counts"}},
       {{"1", "two parts", "2.5", kNull, "1", "1", "3", "0"},
        {"1", "two parts", "2.5", kNull, "1", "2", "0", "1"},
        {"1", "two parts", "2.5", kNull, "2", "1", "0", "0"},
        {kNull, "one part", kNull, " ", "1", "1", "0", "5"}}},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.host.inputFields = {{"id", 1}, {"body", 3}, {"score", 2}, {"note", 3}};
    // The first record carries a lower-case null marker in its last field; the second is null in
    // id and score, with an empty non-null note that comes out as one blank.
    h.host.records = {{{false, "1"}, {false, "two parts"}, {false, "2.5"}, {false, "__$null$__"}},
                      {{true, ""}, {false, "one part"}, {true, ""}, {false, ""}}};
    fake::Script& script = fake::TheScript();
    // Three documents for one record: two segments of document 1 and one of document 2, giving
    // three rows before that record's 9.
    script.byText["two parts"] = {D({M("A", {{1, 3}})}, 1, 1), D({M("B", {{1, 0}})}, 1, 2),
                                  D({}, 2, 1)};
    script.byText["one part"] = {D({M("B", {{1, 5}})})};
    rytest::Settings settings = {{"text", "body"},
                                 {"method", "ReadPath"},
                                 {"unity", "0"},
                                 {"selected_categories", "A"},
                                 {"selected_categories", "B"}};
    settings.insert(settings.end(), c.extra.begin(), c.extra.end());
    h.SetSettings(settings);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    ASSERT_EQ(h.Begin(), 0) << c.name;
    // Record 1 yields three rows then 9, record 2 one row then 9, and the final 9.
    EXPECT_EQ(h.NextAll(), (std::vector<int>{0, 0, 0, 9, 0, 9, 9})) << c.name;
    EXPECT_EQ(h.rows, c.rows) << c.name;
  }
}

// One component configured again with other categories answers each time
// as a new one would: which categories a field shows is not kept from an
// earlier run.
TEST(RyScoring, FieldsFollowTheCategoriesOfEachConfiguration) {
  struct Case {
    const char* name;
    std::vector<std::string> selected;
    Rows rows;
  } cases[] = {
      {"fruit and drinks",
       {"Food/Fruit", "Drinks"},
       {{"1", "apples and wine", "T", "T"}, {"2", "nothing", "F", "F"}, {"3", "pears", "T", "F"}}},
      {"drinks",
       {"Drinks"},
       {{"1", "apples and wine", "T"}, {"2", "nothing", "F"}, {"3", "pears", "F"}}},
      {"meat and fruit",
       {"Food/Meat", "Food/Fruit"},
       {{"1", "apples and wine", "T", "T"}, {"2", "nothing", "T", "F"}, {"3", "pears", "F", "T"}}},
  };
  // Running the cases forward and reversed makes each selection follow both a wider and a narrower
  // one, so leftover columns would show.
  for (const bool reversed : {false, true}) {
    ModuleHarness h;
    ScriptThreeRecords(h);
    for (size_t i = 0; i < std::size(cases); ++i) {
      // Column order follows the selection order, so "meat and fruit" puts Food/Meat before
      // Food/Fruit.
      const Case& c = cases[reversed ? std::size(cases) - 1 - i : i];
      rytest::Settings settings = {{"text", "body"}};
      for (const std::string& path : c.selected) settings.push_back({"selected_categories", path});
      h.SetSettings(settings);
      // Rewinds the host input and clears the collected rows so each configuration reads the three
      // records from the start.
      h.host.recordsRead = 0;
      h.host.inputEnded = false;
      h.rows.clear();
      ASSERT_EQ(h.Configure(), 0) << c.name;
      ASSERT_EQ(h.Begin(), 0) << c.name;
      EXPECT_EQ(h.NextAll(), (std::vector<int>{0, 9, 0, 9, 0, 9, 9})) << c.name;
      EXPECT_EQ(h.rows, c.rows) << c.name << (reversed ? ", reversed" : "");
      EXPECT_EQ(h.End(), 0) << c.name;
    }
  }
}

// Real, date, time and timestamp inputs come out as the same doubles, in the
// first row of a record and in the rows kept for its later documents alike:
// six significant digits would move the timestamp by 46 minutes.
TEST(RyScoring, NumberInputsPassThroughUnchanged) {
  // Each value has more than six significant digits; at six digits 1704412800 would print as
  // 1.70441e+09, 2800 seconds (about 46 minutes) away.
  const std::vector<std::string> values = {"1234567.891", "1704412800", "19727", "45296.125"};
  for (const char* method : {"ReadText", "ReadPath"}) {
    ModuleHarness h;
    h.host.inputFields = {{"body", 3}, {"amount", 2}, {"when", 6}, {"day", 4}, {"at", 5}};
    h.host.records = {{{false, "two parts"}}};
    for (const std::string& value : values) h.host.records[0].push_back({false, value});
    // Two documents, so the second row comes from the pending queue rather than straight from
    // scoring.
    fake::TheScript().byText["two parts"] = {D({M("A")}, 1, 1), D({M("A")}, 2, 1)};
    h.SetSettings({{"text", "body"}, {"method", method}, {"selected_categories", "A"}});
    ASSERT_EQ(h.Configure(), 0) << method;
    ASSERT_EQ(h.Begin(), 0) << method;
    h.NextAll();
    ASSERT_FALSE(h.rows.empty()) << method;
    for (const std::vector<std::string>& row : h.rows) {
      ASSERT_GE(row.size(), 5u) << method;
      // Columns 1 to 4 of every row are the four number inputs; column 0 is the text.
      EXPECT_EQ(std::vector<std::string>(row.begin() + 1, row.begin() + 5), values) << method;
    }
  }
}

TEST(RyScoring, NullAndEmptyInputValues) {
  ModuleHarness h;
  // "odd" has no storage and comes out null while later fields keep their places; the upper-case
  // null marker is also null.
  h.host.inputFields = {{"id", 1}, {"body", 3}, {"odd", 0}, {"score", 2}, {"note", 3}};
  h.host.records = {
      {{false, "1"}, {false, "text"}, {false, "x"}, {false, "2.5"}, {false, "__$NULL$__"}},
      {{true, ""}, {true, ""}, {true, ""}, {true, ""}, {false, ""}},
  };
  h.SetSettings({{"text", "body"}, {"selected_categories", "A"}});
  ASSERT_EQ(h.Configure(), 0);
  ASSERT_EQ(h.Begin(), 0);
  // Each record gives one row, its flag F because nothing matches, then 9, followed by the final
  // 9.
  EXPECT_EQ(h.NextAll(), (std::vector<int>{0, 9, 0, 9, 9}));
  // The field without a storage is null and the fields after it keep their
  // places; the null marker in any case is null; an empty text is one blank.
  EXPECT_EQ(h.rows, (Rows{{"1", "text", kNull, "2.5", kNull, "F"},
                          {kNull, kNull, kNull, kNull, " ", "F"}}));
  // A null text field is scored as one blank.
  EXPECT_EQ(fake::TheScript().texts, (std::vector<std::string>{"text", " "}));
}

// The model the scorer was given, parsed back.
std::vector<std::string> Parameters(const std::string& resource, const std::string& container) {
  PEMB::VORNML document;
  document.parseFromString(resource, 229);
  std::vector<std::string> out;
  for (const auto& service : document.textServices) {
    for (const auto& parameters : service->parameterContainers) {
      if (parameters->name != container) continue;
      for (const auto& p : parameters->parameters) {
        out.push_back(p->name + "=" + (p->values.empty() ? "" : p->values[0]));
      }
    }
  }
  return out;
}

// Only "true" sets Normalization=1 ("yes" does not); language "all" drops the Language parameter,
// while an empty language keeps it empty.
TEST(RyModel, ExtractionSettingsAreMergedIntoTheModel) {
  struct Case {
    const char* name;
    rytest::Settings settings;
    std::vector<std::string> extraction;
    std::vector<std::string> document;
  } cases[] = {
      {"defaults",
       {{"text", "body"}},
       {"Normalization=0", "ExtractPatterns=1"},
       {"TextEncoding=utf-8", "Language=en"}},
      {"all languages",
       {{"text", "body"}, {"language", "all"}, {"fix_punctuation", "true"}},
       {"Normalization=1", "ExtractPatterns=1"},
       {"TextEncoding=utf-8"}},
      {"empty language",
       {{"text", "body"}, {"language", ""}, {"fix_punctuation", "yes"}},
       {"Normalization=0", "ExtractPatterns=1"},
       {"TextEncoding=utf-8", "Language="}},
      {"french",
       {{"text", "body"}, {"language", "fr"}},
       {"Normalization=0", "ExtractPatterns=1"},
       {"TextEncoding=utf-8", "Language=fr"}},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.SetSettings(c.settings);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    ASSERT_EQ(h.Begin(), 0) << c.name;
    const std::string& resource = fake::TheScript().resource;
    EXPECT_EQ(Parameters(resource, "ExtractionSettings"), c.extraction) << c.name;
    EXPECT_EQ(Parameters(resource, "DocumentSettings"), c.document) << c.name;
    // The session password must not appear in the model passed to the scorer.
    EXPECT_EQ(resource.find(rytest::kPassword), std::string::npos) << c.name;
  }
}

// The root is the directory part of the library path: "/module.so" gives "", not "/", and a bare
// name gives "."; every context failure turns Begin into 5.
TEST(RyModel, RootDirectoryComesFromTheLibraryDetail) {
  struct Case {
    const char* name;
    const char* path;
    const char* context;  // replaces the context information when set
    int contextResult;
    int result;
    const char* root;
  } cases[] = {
      {"module path", "/opt/x/lib/module.dylib", nullptr, 0, 0, "/opt/x/lib"},
      {"module at the top", "/module.so", nullptr, 0, 0, ""},
      {"bare name", "module.so", nullptr, 0, 0, "."},
      {"refused context", "/opt/x/lib/m.so", nullptr, 7, 5, ""},
      {"context that does not parse", "", "<ContextInformation>", 0, 5, ""},
      {"no LibraryDetail", "", "<ContextInformation><Context/></ContextInformation>", 0, 5, ""},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.host.libraryPath = c.path;
    if (c.context != nullptr) h.host.contextInformationText = c.context;
    h.host.contextInformationResult = c.contextResult;
    ASSERT_EQ(h.Configure(), 0) << c.name;
    EXPECT_EQ(h.Begin(), c.result) << c.name;
    EXPECT_EQ(fake::TheScript().rootDir, c.root) << c.name;
    // A failed Begin means no model reached the scorer.
    EXPECT_EQ(fake::TheScript().resource.empty(), c.result != 0) << c.name;
  }
}

// The server flag comes from a case-sensitive substring of the application name; host information
// without a Host element, or a failed call, makes Begin return 5.
TEST(RyModel, ServerFlagAndHostInformation) {
  struct Case {
    const char* application;
    const char* hostText;
    int hostResult;
    int result;
    std::vector<int> results;  // over one record without a row
  } cases[] = {
      {"Quelvar Server", nullptr, 0, 0, {9}},
      {"My Quelvar Server 18", nullptr, 0, 0, {9}},
      {"Remote Quelvar Server", nullptr, 0, 0, {9}},
      {"quelvar server", nullptr, 0, 0, {9, 9}},
      {"Quelvar Client", nullptr, 0, 0, {9, 9}},
      {"", "<HostInformation><Host/></HostInformation>", 0, 0, {9, 9}},
      {"", "<HostInformation/>", 0, 5, {}},
      {"", nullptr, 4, 5, {}},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.AddRecord("1", "nothing");
    h.host.applicationName = c.application;
    if (c.hostText != nullptr) h.host.hostInformationText = c.hostText;
    h.host.hostInformationResult = c.hostResult;
    h.SetSettings({{"text", "body"}, {"scoring_mode", "Records"}, {"selected_categories", "A"}});
    ASSERT_EQ(h.Configure(), 0) << c.application;
    const int result = h.Begin();
    EXPECT_EQ(result, c.result) << c.application;
    if (result == 0) {
      // One record without rows: server mode gives only the final 9, client mode a 9 for the
      // record as well.
      EXPECT_EQ(h.NextAll(), c.results) << c.application;
    }
  }
}

struct Kept {
  std::string path;
  size_t descriptors;
};

// Depth first, each parent before its sub-categories, with paths joined by "/".
void Walk(const boost::shared_ptr<PEMB::Category_>& category, const std::string& parent,
          std::vector<Kept>& kept) {
  const std::string path = parent.empty() ? category->name : parent + "/" + category->name;
  kept.push_back({path, category->descriptors.size()});
  for (const auto& sub : category->subCategories) Walk(sub, path, kept);
}

// Walks the categories under each lexical group; a model without a text model yields nothing.
std::vector<Kept> KeptCategories(const std::string& resource) {
  PEMB::VORNML document;
  document.parseFromString(resource, 229);
  std::vector<Kept> kept;
  if (!document.textModel) return kept;
  for (const auto& group : document.textModel->lexGroups) {
    for (const auto& element : group->elements) {
      auto category = boost::dynamic_pointer_cast<PEMB::Category_>(element);
      if (category) Walk(category, "", kept);
    }
  }
  return kept;
}

// Each entry as "path(descriptors) ", trailing blank included.
std::string Describe(const std::vector<Kept>& kept) {
  std::string text;
  for (const Kept& k : kept) text += k.path + "(" + std::to_string(k.descriptors) + ") ";
  return text;
}

// Parents on the way to a selection stay with 0 descriptors; "Foods/X" keeps only Food, and
// Food(0) is listed before Drinks although Drinks was selected first, so output follows model
// order.
TEST(RyModel, OnlySelectedCategoriesAndTheWayToThemStay) {
  struct Case {
    const char* name;
    rytest::Settings settings;
    const char* kept;
  } cases[] = {
      {"one sub-category", {{"selected_categories", "Food/Fruit"}}, "Food(0) Food/Fruit(1) "},
      {"a selected category loses its unselected sub-categories",
       {{"selected_categories", "Food"}},
       "Food(1) "},
      {"plain text prefix", {{"selected_categories", "Foods/X"}}, "Food(0) "},
      {"two",
       {{"selected_categories", "Drinks"}, {"selected_categories", "Food/Meat"}},
       "Food(0) Food/Meat(1) Drinks(1) "},
      {"roll-up keeps all",
       {{"selected_categories", "Food/Fruit"},
        {"excluded_subcategories_descriptors", "RollUpToParent"}},
       "Food(1) Food/Fruit(1) Food/Meat(1) Drinks(1) "},
      {"nothing selected", {}, ""},
      {"ignore is not roll-up",
       {{"selected_categories", "Drinks"}, {"excluded_subcategories_descriptors", "Ignore"}},
       "Drinks(1) "},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    rytest::Settings settings = {{"text", "body"}};
    settings.insert(settings.end(), c.settings.begin(), c.settings.end());
    h.SetSettings(settings);
    ASSERT_EQ(h.Configure(), 0) << c.name;
    ASSERT_EQ(h.Begin(), 0) << c.name;
    EXPECT_EQ(Describe(KeptCategories(fake::TheScript().resource)), c.kept) << c.name;
  }
}

TEST(RyModel, JapaneseModelNamesAreComparedInUtf8) {
  const std::string fruit = "\xE6\x9E\x9C\xE7\x89\xA9";  // "果物" in UTF-8
  std::string utf8 = rytest::kModel;
  // 9 and 12 are the lengths of the replaced attribute texts, so only those characters change.
  utf8.replace(utf8.find("lang=\"en\""), 9, "lang=\"jp\"");
  utf8.replace(utf8.find("name=\"Fruit\""), 12, "name=\"" + fruit + "\"");
  std::string sjis = utf8;
  sjis.replace(sjis.find("UTF-8"), 5, "Shift_JIS");
  // The second model declares Shift_JIS and is converted, while the selection stays in UTF-8.
  sjis = pemb_test::ToCodePage(sjis, "shift_jis");
  for (const std::string* model : {&utf8, &sjis}) {
    const char* name = model == &utf8 ? "UTF-8 model" : "Shift-JIS model";
    ModuleHarness h;
    h.host.containerEntries["vornml"] = *model;
    h.AddRecord("1", "x");
    // The scripted match path is in Shift_JIS, so scoring output must be compared after
    // conversion.
    fake::TheScript().byText["x"] = {D({M(pemb_test::ToCodePage("Food/" + fruit, "shift_jis"))})};
    h.SetSettings({{"text", "body"}, {"language", "jp"}, {"selected_categories", "Food/" + fruit}});
    ASSERT_EQ(h.Configure(), 0) << name;
    ASSERT_EQ(h.Begin(), 0) << name;
    // The name survived the second parse (as Shift-JIS) and the selection
    // (in UTF-8); the scorer's Shift-JIS path matched in UTF-8.
    EXPECT_EQ(Describe(KeptCategories(fake::TheScript().resource)),
              "Food(0) Food/" + fruit + "(1) ")
        << name;
    ASSERT_EQ(h.Next(), 0) << name;
    EXPECT_EQ(h.rows[0], (std::vector<std::string>{"1", "x", "T"})) << name;
  }
}

// The same Shift-JIS model through the real scorer and engine: the
// preparation holds, and the first record meets the engine's refusal of
// language 12, which the entry point answers with 1.
TEST(RyModel, TheEngineRefusesJapaneseRecordsWithoutAnAnalyser) {
  const std::string fruit = "\xE6\x9E\x9C\xE7\x89\xA9";  // "果物" in UTF-8
  std::string model = rytest::kModel;
  model.replace(model.find("lang=\"en\""), 9, "lang=\"jp\"");
  model.replace(model.find("name=\"Fruit\""), 12, "name=\"" + fruit + "\"");
  model.replace(model.find("UTF-8"), 5, "Shift_JIS");
  for (const bool throughEntryPoint : {false, true}) {
    const char* name = throughEntryPoint ? "entry point" : "component";
    ModuleHarness h;
    // Swaps in the real scorer factory, so the engine is used in place of the fake.
    RYScoringPeer::makeScorer = &PEMB::ModelScorerFactory::createModelScorer;
    h.host.containerEntries["vornml"] = pemb_test::ToCodePage(model, "shift_jis");
    h.AddRecord("1", "\xE6\x9E\x9C\xE7\x89\xA9\xE3\x81\x8C\xE5\xA5\xBD\xE3\x81\x8D");
    h.SetSettings({{"text", "body"}, {"language", "jp"}, {"selected_categories", "Food/" + fruit}});
    ASSERT_EQ(h.Configure(), 0) << name;
    ASSERT_EQ(h.Begin(), 0) << name;
    if (throughEntryPoint) {
      // Through the entry point the engine's refusal becomes the result 1.
      EXPECT_EQ(h.Next(), 1) << name;
      continue;
    }
    try {
      int detail = 0;
      h.peer->NextRecord(&detail);
      ADD_FAILURE() << name << ": a Japanese record was scored";
    } catch (const PEMB::CException& e) {
      // Called directly, the refusal surfaces as a CException carrying code 1305.
      EXPECT_EQ(e.getErrorCode(), 1305) << name << ": " << e.getFullMessage();
    }
  }
}

TEST(RyExecution, CancellationComesBeforePendingRows) {
  ModuleHarness h;
  ScriptThreeRecords(h);
  h.SetSettings(kRecords);
  ASSERT_EQ(h.Configure(), 0);
  ASSERT_EQ(h.Begin(), 0);
  // Record 1 has two rows: one is handed out, the other stays queued.
  ASSERT_EQ(h.Next(), 0);  // one row handed out, one pending
  int detail = 0;
  EXPECT_EQ(wy_component_cancelExecution(h.peer, &detail), 0);
  // After cancellation the queued row is dropped; the call answers 12 with detail 240043 and logs
  // message 1001 of type 2.
  EXPECT_EQ(wy_component_nextRecord(h.peer, &h.detail), 12);
  EXPECT_EQ(h.detail, 240043);
  EXPECT_NE(h.Messages().find("<Message code=\"1001\" type=\"2\"/>"), std::string::npos);
  EXPECT_EQ(h.End(), 0);

  // The next execution starts from the first record, with nothing pending.
  h.host.recordsRead = 0;
  h.host.inputEnded = false;
  h.rows.clear();
  ASSERT_EQ(h.Begin(), 0);
  // A full run like the client case, from record 1.
  EXPECT_EQ(h.NextAll(), (std::vector<int>{0, 0, 9, 9, 0, 9, 9}));
  ASSERT_EQ(h.rows.size(), 3u);
  EXPECT_EQ(h.rows[0][2], "Food/Fruit");
  // Each Begin makes a new scorer, so two executions make two.
  EXPECT_EQ(fake::TheScript().scorersMade, 2);
}

TEST(RyExecution, ANewExecutionForgetsAClosingNineNeverAskedFor) {
  ModuleHarness h;
  ScriptThreeRecords(h);
  h.SetSettings(kRecords);
  ASSERT_EQ(h.Configure(), 0);
  ASSERT_EQ(h.Begin(), 0);
  ASSERT_EQ(h.Next(), 0);
  // Both of record 1's rows are out; its closing 9 is still owed.
  ASSERT_EQ(h.Next(), 0);  // the row counter is back at 1
  EXPECT_EQ(h.End(), 0);
  h.host.recordsRead = 0;
  h.rows.clear();
  ASSERT_EQ(h.Begin(), 0);
  // Without the reset this call would answer the old record's 9.
  ASSERT_EQ(h.Next(), 0);
  EXPECT_EQ(h.rows[0][1], "apples and wine");
}

// A failing open, metadata or read call's code becomes Begin's result, a read failure winning over
// a later close failure (22, not 23); readFailureAfter -1 means no read fails.
TEST(RyExecution, ContainerFailuresAreTheResult) {
  struct Case {
    const char* name;
    int openResult;
    int metadataResult;
    int readFailureAfter;
    int readResult;
    int closeResult;
    unsigned long chunk;
    int result;
  } cases[] = {
      {"open refused", 7, 0, -1, 0, 0, 0, 7},
      {"metadata refused", 0, 8, -1, 0, 0, 0, 8},
      {"first read fails", 0, 0, 0, 21, 0, 0, 21},
      {"later read fails, close fails too", 0, 0, 2, 22, 23, 100, 22},
      {"close fails", 0, 0, -1, 0, 24, 0, 24},
      {"small chunks", 0, 0, -1, 0, 0, 3, 0},
  };
  for (const Case& c : cases) {
    ModuleHarness h;
    h.host.openContainerResult = c.openResult;
    h.host.metadataResult = c.metadataResult;
    h.host.readFailureAfter = c.readFailureAfter;
    h.host.readFailureResult = c.readResult;
    h.host.streamCloseResult = c.closeResult;
    // A chunk size of 3 reads the model in small pieces and still succeeds.
    h.host.chunkSize = c.chunk;
    ASSERT_EQ(h.Configure(), 0) << c.name;
    EXPECT_EQ(h.Begin(), c.result) << c.name;
    EXPECT_EQ(fake::TheScript().resource.empty(), c.result != 0) << c.name;
  }
  ModuleHarness missing;
  missing.host.containerEntries.clear();
  ASSERT_EQ(missing.Configure(), 0);
  // With no model entry in the container, Begin answers 2.
  EXPECT_EQ(missing.Begin(), 2);
}

TEST(RyExecution, AModelThatDoesNotParseAnswersOne) {
  ModuleHarness h;
  h.host.containerEntries["vornml"] = "<vornml><textModel>";
  ASSERT_EQ(h.Configure(), 0);
  // A truncated model fails to parse and Begin answers 1, yet End still succeeds.
  EXPECT_EQ(h.Begin(), 1);
  EXPECT_EQ(h.End(), 0);
}

}  // namespace

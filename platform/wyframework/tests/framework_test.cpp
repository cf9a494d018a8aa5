// The component-framework stand-in: table layout, XML helpers, settings,
// the base peer's services, the record data helper and the CSV files.
#include <gtest/gtest.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/util/PlatformUtils.hpp>

#include "platform/wyframework/Csv.h"
#include "platform/wyframework/DataHelper.h"
#include "platform/wyframework/PZPeer.h"
#include "platform/wyframework/PZSettings.h"
#include "platform/wyframework/SafeXml.h"
#include "platform/wyframework/StandInHost.h"
#include "platform/wyframework/WyCppHelper.h"
#include "testsupport/CpuTime.h"
#include "testsupport/Repeat.h"
#include "testsupport/TempDir.h"

namespace {

// Offsets below are counted in pointer-sized slots, so slot 1 is the second word of the structure
// whatever the platform's pointer width.
constexpr size_t kWord = sizeof(void*);

// Modules find each function at its word; a shifted slot is a silent crash.
static_assert(offsetof(WYContext, getContextInformation) == 1 * kWord, "");
static_assert(offsetof(WYContext, getInputDataModel) == 3 * kWord, "");
static_assert(offsetof(WYContext, getInputIterator) == 12 * kWord, "");
static_assert(offsetof(WYContext, setOptionCodes) == 13 * kWord, "");
static_assert(offsetof(WYContext, openContainerFile) == 18 * kWord, "");
static_assert(offsetof(WYHost, getHostInformation) == 1 * kWord, "");
static_assert(offsetof(WYContainerFile, openStream) == 3 * kWord, "");
static_assert(offsetof(WYContainerFile, close) == 4 * kWord, "");
static_assert(offsetof(WYContainerStream, read) == 1 * kWord, "");
static_assert(offsetof(WYContainerStream, close) == 4 * kWord, "");
static_assert(offsetof(WYContainerStream, getMetadata) == 5 * kWord, "");

WyCppHelperV1::HostHelper* Helper(wyframework::StandInHost& host) {
  return WyCppHelperV1::HostHelper::create(host.host());
}

// Covers attribute reads that fail without touching their output, counting of direct children, a
// throwing lookup, and writing after edits made through a copy.
TEST(WyXml, ParsesEditsAndWritesDocuments) {
  wyframework::StandInHost host;
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(Helper(host));
  // Without a host there is no helper: create answers null instead of throwing.
  EXPECT_EQ(WyCppHelperV1::HostHelper::create(nullptr), nullptr);

  WyCppHelperV1::XMLDocument document =
      helper->createFromContents("<R a=\"x\" n=\"-12\" bad=\"3x\"><F/><G/><F k=\"2\"/></R>");
  WyCppHelperV1::XMLElement root = document.getRootElement();
  std::string text = "untouched";
  long long number = 7;
  EXPECT_TRUE(root.getAttribute("a", text));
  EXPECT_EQ(text, "x");
  // A failed read leaves the output as it was, so "x" from the read before survives.
  EXPECT_FALSE(root.getAttribute("missing", text));
  EXPECT_EQ(text, "x");
  EXPECT_TRUE(root.getAttribute("n", number));
  EXPECT_EQ(number, -12);
  // "3x" is not a whole integer, so the read fails and number keeps -12 instead of taking a
  // partial 3.
  EXPECT_FALSE(root.getAttribute("bad", number));
  EXPECT_EQ(number, -12);

  int count = 0;
  // Only the two direct F children count; G is skipped by name.
  for (auto it = root.getElementsDirect("F"); it.hasMore(); it.next()) ++count;
  EXPECT_EQ(count, 2);
  // getElement throws when no child has the name, unlike getAttribute, which reports absence by
  // returning false.
  EXPECT_THROW(root.getElement("H"), WyCppHelperV1::XMLException);

  // A copy shares the document; setting an attribute replaces it.
  WyCppHelperV1::XMLDocument copy = document;
  // The element is added through the copy, yet it shows up in the original's output, so both
  // handles see one tree.
  WyCppHelperV1::XMLElement added = copy.getRootElement().addElement("H");
  added.addAttribute("v", "a<&\"b");
  // Adding "v" a second time replaces the escaped text value with 5 instead of adding a duplicate
  // attribute.
  added.addAttribute("v", 5LL);
  // Attributes come out in name order (a, bad, n), not in the order they were parsed (a, n, bad).
  EXPECT_EQ(document.doc2string(),
            "<R a=\"x\" bad=\"3x\" n=\"-12\"><F/><G/><F k=\"2\"/><H v=\"5\"/></R>");
}

// Each refused input must surface as XMLException, never as some other exception type or a crash.
TEST(WyXml, RefusesTextsThatDoNotParse) {
  wyframework::StandInHost host;
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(Helper(host));
  // The inputs are an empty text, an unclosed element, mismatched tags, text with no markup, and a
  // doctype followed by trailing text. Each one must throw.
  for (const char* text :
       {"", "<a>", "<a></b>", "plain", "<!DOCTYPE a SYSTEM \"/etc/passwd\"><a/>x"}) {
    EXPECT_THROW(helper->createFromContents(text), WyCppHelperV1::XMLException) << text;
  }
  // The message of a refused text can itself travel as XML.
  try {
    // The control character makes parsing fail. The catch below then checks that the resulting
    // message can be stored as an attribute and written out without a second failure.
    helper->createFromContents("<a>\x1c</a>");
    ADD_FAILURE() << "a control character parsed";
  } catch (const WyCppHelperV1::XMLException& e) {
    WyCppHelperV1::XMLDocument report = helper->createNew("Report");
    report.getRootElement().addAttribute("message", e.getMessage());
    EXPECT_NO_THROW(report.doc2string()) << e.getMessage();
  }
  // Only XMLException leaves the helper.
  WyCppHelperV1::XMLDocument document = helper->createNew("R");
  // An element name containing a blank is refused when the document is created.
  EXPECT_THROW(helper->createNew("bad name"), WyCppHelperV1::XMLException);
  EXPECT_THROW(document.getRootElement().addElement("<"), WyCppHelperV1::XMLException);
  // A lone 0xff byte is not valid UTF-8, so the attribute is refused as soon as it is added.
  EXPECT_THROW(document.getRootElement().addAttribute("v", "\xff"), WyCppHelperV1::XMLException);
  // This control character is accepted when added. The failure only comes at doc2string on the
  // next line, so callers must also guard the write.
  document.getRootElement().addAttribute("c", std::string("a\x01b"));
  EXPECT_THROW(document.doc2string(), WyCppHelperV1::XMLException);
}

// Builds depth opening tags, then the inner text, then depth closing tags. For example, Nested(2,
// "<e/>") gives "<e><e><e/></e></e>", with the innermost element at level 3.
std::string Nested(int depth, const std::string& inner = "") {
  return pemb_test::Repeat("<e>", depth) + inner + pemb_test::Repeat("</e>", depth);
}

// What entities may add is bounded before anything is expanded, and what
// parses is never nested too deep to write back; documents as hosts and
// property lists write them still read.
TEST(WyXml, BoundsEntityExpansionAndNesting) {
  // One entity of 200000 characters; used 990 times it would expand to about 198 million
  // characters, far beyond the 4096-character limit per entity text.
  const std::string big = "<!DOCTYPE e [<!ENTITY big \"" + std::string(200000, 'x') + "\">]>";
  const std::string used990 = pemb_test::Repeat("&big;", 990);
  // An entity exactly at the 4096-character limit. The row that uses it 1000 times expands to
  // 4,096,000 characters and must still parse.
  const std::string limit = "<!DOCTYPE e [<!ENTITY e4096 \"" + std::string(4096, 'x') + "\">]>";
  // Each row names the input, the fragment its error must contain or null when it must parse and
  // write back, and whether timing is checked.
  struct Case {
    const char* name;
    std::string text;
    const char* error;  // a part of it; null: read and written back as it came
    // Refused before its entities expand, which took over 7 s of CPU time:
    // the only rows whose time tells, as parsing alone nears a second under
    // the sanitizers.
    bool wouldExpand = false;
  } cases[] = {
      {"a 200 KB entity used 990 times in text", big + "<e>" + used990 + "</e>",
       "its text has 200000 characters, more than the 4096", true},
      {"a 200 KB entity used 990 times in an attribute", big + "<e a=\"" + used990 + "\"/>",
       "its text has 200000 characters", true},
      {"a parameter entity", "<!DOCTYPE e [<!ENTITY % p \"<!--x-->\">%p;%p;]><e/>",
       "Parameter entity 'p' refused"},
      {"an attribute default after an entity",
       "<!DOCTYPE e [<!ENTITY s \"x\"><!ATTLIST e a CDATA \"&s;&s;\">]><e/>",
       "Attribute-list declaration after an entity declaration refused"},
      {"1001 levels", Nested(1001), "line 1: Elements nested more than 1000 deep"},
      {"an empty element at level 1001", Nested(1000, "<e/>"), "nested more than 1000 deep"},
      {"100,000 levels", Nested(100000), "nested more than 1000 deep"},
      {"2,000 empty elements, then 1,500 levels",
       "<r>" + pemb_test::Repeat("<e/>", 2000) + Nested(1500) + "</r>",
       "nested more than 1000 deep"},
      {"100,000 empty elements, then 100,000 levels",
       "<r>" + pemb_test::Repeat("<e/>", 100000) + Nested(100000) + "</r>",
       "nested more than 1000 deep"},
      {"1000 levels", Nested(1000), nullptr},
      {"an empty element at level 1000", Nested(999, "<e/>"), nullptr},
      {"2,000 empty elements, then 999 levels",
       "<r>" + pemb_test::Repeat("<e/>", 2000) + Nested(999) + "</r>", nullptr},
      {"an entity at the limit, used 1000 times",
       limit + "<e>" + pemb_test::Repeat("&e4096;", 1000) + "</e>", nullptr},
      {"a property list",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
       "\"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
       "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>",
       nullptr},
      {"an attribute list and a small entity",
       "<!DOCTYPE e [<!ATTLIST e a CDATA \"d\"><!ENTITY n \"name\">]><e b=\"&n;-&n;\">&n;</e>",
       nullptr},
  };
  xercesc::XMLPlatformUtils::Initialize();
  for (const Case& c : cases) {
    // Only CPU time is measured, so a busy machine does not make the one-second bound flaky.
    const std::clock_t started = std::clock();
    std::string error;
    xercesc::DOMDocument* document = wyframework::ParseXml(c.text, error);
    if (c.error != nullptr) {
      // Only the expansion rows are timed. A limit enforced only after expansion would spend
      // seconds before refusing, and this check would catch that.
      if (c.wouldExpand) {
        EXPECT_LT(pemb_test::CpuSecondsSince(started), 1.0) << c.name;
      }
      EXPECT_EQ(document, nullptr) << c.name;
      // Error texts are matched by fragment, so rows can pin just the part that matters, such as
      // the 1000-level limit.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
      continue;
    }
    // A parsed row must also write back non-empty, which guards against a depth that parses but
    // cannot be serialised.
    ASSERT_NE(document, nullptr) << c.name << ": " << error;
    std::string written;
    EXPECT_TRUE(wyframework::WriteXml(document, written, error)) << c.name << ": " << error;
    EXPECT_FALSE(written.empty()) << c.name;
    // The caller owns the DOM document ParseXml returns and releases it before the next row.
    document->release();
  }
  xercesc::XMLPlatformUtils::Terminate();
}

// A Setting's value attribute becomes its text. A Setting with Value children becomes a list. A
// Setting with neither reads as the empty text.
TEST(WySettings, FillsTextsAndListsFromTheSettingsDocument) {
  wyframework::StandInHost host;
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(Helper(host));
  PZXML_940::PZSettings settings;
  int detail = 0;
  ASSERT_EQ(PZCommon_940::PZSettingsFactory::MakeModelSettings(
                helper->createFromContents(
                    "<Settings><Setting name=\"a\" value=\"1\"/>"
                    "<Setting name=\"list\"><Value value=\"x\"/><Value/><Value value=\"y\"/>"
                    "</Setting><Setting name=\"none\"/></Settings>"),
                settings, &detail),
            0);
  std::string text;
  std::vector<std::string> list;
  EXPECT_TRUE(settings.GetSettingValByName("a", text));
  EXPECT_EQ(text, "1");
  EXPECT_TRUE(settings.GetSettingValByName("list", list));
  // The Value without a value attribute keeps its place as an empty string between "x" and "y".
  EXPECT_EQ(list, (std::vector<std::string>{"x", "", "y"}));
  EXPECT_TRUE(settings.GetSettingValByName("none", text));
  EXPECT_EQ(text, "");
  EXPECT_FALSE(settings.GetSettingValByName("other", text));

  // The inputs are a root not named Settings and a Setting with no name. Both return
  // WY_BAD_SETTINGS and clear what the earlier call filled, so "a" no longer answers.
  for (const char* refused : {"<Other/>", "<Settings><Setting value=\"1\"/></Settings>"}) {
    EXPECT_EQ(PZCommon_940::PZSettingsFactory::MakeModelSettings(
                  helper->createFromContents(refused), settings, &detail),
              WY_BAD_SETTINGS)
        << refused;
    EXPECT_FALSE(settings.GetSettingValByName("a", text)) << refused;
  }
}

// A test peer whose GetUISettings keeps the settings text it was handed and fills its own settings
// from it. This shows what ScanParameters delivers to the override.
class Peer : public PZWY_940::PZPeer {
 public:
  using PZPeer::PZPeer;
  int GetUISettings(WyCppHelperV1::XMLDocument& document, int* errorDetail) override {
    scanned = document.doc2string();
    return PZCommon_940::PZSettingsFactory::MakeModelSettings(document, settings, errorDetail);
  }
  std::string scanned;
  PZXML_940::PZSettings settings;
};

TEST(WyPeer, ScansSettingsAndParsesTheInputDataModel) {
  wyframework::StandInHost host;
  // A 9000-character value checks that ScanParameters passes long settings through whole, not cut
  // to a fixed buffer.
  host.settingsText =
      "<Settings><Setting name=\"text\" value=\"" + std::string(9000, 'x') + "\"/></Settings>";
  // Each field is a name and a storage code. The code 0 on "odd" is kept as given, as the check on
  // field 2 shows.
  host.inputFields = {{"id", 1}, {"body", 3}, {"odd", 0}};
  Peer peer(host.context(), host.host());
  int detail = 0;
  EXPECT_EQ(peer.ScanParameters(&detail), 0);
  std::string text;
  EXPECT_TRUE(peer.settings.GetSettingValByName("text", text));
  EXPECT_EQ(text.size(), 9000u);

  EXPECT_EQ(peer.ParseDataModel(&detail, false, 1), 0);
  ASSERT_EQ(peer.GetInputFields().size(), 3u);
  EXPECT_EQ(peer.GetInputFields()[1].name, "body");
  EXPECT_EQ(peer.GetInputFields()[1].storage, 3);
  EXPECT_EQ(peer.GetInputFields()[2].storage, 0);
  // The same fields are refused with WY_BAD_SETTINGS when the second argument is true.
  EXPECT_EQ(peer.ParseDataModel(&detail, true, 1), WY_BAD_SETTINGS);

  host.inputDataModelText = "<DataModel/>";
  EXPECT_EQ(peer.ParseDataModel(&detail, false, 1), WY_XML_REFUSED);
  host.settingsText = "<Settings";
  // Settings text that does not parse is not turned into a code: the XMLException leaves
  // ScanParameters.
  EXPECT_THROW(peer.ScanParameters(&detail), WyCppHelperV1::XMLException);
}

// Messages pile up in the order they are collected. GetErrorDetail hands them out as one XML text
// using the usual two calls: the first to learn the size, the second to copy.
TEST(WyPeer, CollectsMessagesForTheTwoCallProtocolAndCancels) {
  wyframework::StandInHost host;
  Peer peer(host.context(), host.host());
  int detail = 0;
  // The detail output is set to the message code, 1003 here.
  EXPECT_EQ(peer.CollectMsgs(PZWY_940::PZPeer::MSG_ERROR, 1003, {"text"}, &detail), 0);
  EXPECT_EQ(detail, 1003);
  EXPECT_EQ(peer.CollectMsgs(PZWY_940::PZPeer::MSG_WARNING, 1001, &detail), 0);

  // Errors are written with type 3 and warnings with type 2. Each parameter becomes a Param child,
  // and a message without parameters is an empty element.
  const std::string expected =
      "<Messages><Message code=\"1003\" type=\"3\"><Param value=\"text\"/></Message>"
      "<Message code=\"1001\" type=\"2\"/></Messages>";
  char small[10] = "unchanged";
  unsigned long needed = 0;
  // A 10-byte buffer is too small. The call reports the needed size and leaves the buffer as it
  // was.
  EXPECT_EQ(peer.GetErrorDetail(small, sizeof small, &needed, &detail), WY_BUFFER_TOO_SMALL);
  // The needed size counts the terminating zero byte, one more than the text.
  EXPECT_EQ(needed, expected.size() + 1);
  EXPECT_STREQ(small, "unchanged");
  std::vector<char> buffer(needed);
  // With exactly the needed size, the copy succeeds and the text ends at its zero byte.
  EXPECT_EQ(peer.GetErrorDetail(buffer.data(), needed, &needed, &detail), 0);
  EXPECT_EQ(std::string(buffer.data()), expected);

  EXPECT_FALSE(peer.WasCancelled());
  EXPECT_EQ(peer.CancelExecution(&detail), 0);
  EXPECT_TRUE(peer.WasCancelled());
  // Ending execution clears the cancel flag, so the next run starts uncancelled.
  EXPECT_EQ(peer.EndExecution(&detail), 0);
  EXPECT_FALSE(peer.WasCancelled());
}

// Fields with storage 1, 3 and 2 are read here as a long long, a text and a double. The second
// record holds nulls and an empty text.
TEST(WyDataHelper, ReadsTypedInputAndHandsOutTheOutputRecord) {
  wyframework::StandInHost host;
  host.inputFields = {{"n", 1}, {"s", 3}, {"r", 2}};
  host.records = {{{false, "42"}, {false, "text"}, {false, "2.5"}},
                  {{true, ""}, {false, ""}, {true, ""}}};
  WYIterator* iterator = nullptr;
  ASSERT_EQ(host.context()->getInputIterator(host.context()->handle, 0, &iterator, nullptr), 0);
  // The true argument selects pass-through: until an output value is set, getRecordValue answers
  // the input value of the same index.
  WyCppHelperV1::DataHelper data(iterator, true);

  ASSERT_TRUE(data.nextRecord());
  long long n = 0;
  double r = 0;
  std::string s;
  bool isNull = true;
  EXPECT_TRUE(data.getInputValue<long long>(0, n, isNull));
  EXPECT_EQ(n, 42);
  EXPECT_FALSE(isNull);
  EXPECT_TRUE(data.getInputValue<double>(2, r, isNull));
  EXPECT_EQ(r, 2.5);
  EXPECT_TRUE(data.getInputStringValue(1, s, isNull));
  EXPECT_EQ(s, "text");
  // Index 3 is past the three input fields, so the read fails.
  EXPECT_FALSE(data.getInputStringValue(3, s, isNull));

  // Passed through, then replaced.
  void* value = nullptr;
  unsigned long size = 0;
  // With pass-through, output field 0 first hands out the input's 42 as a long long.
  EXPECT_EQ(data.getRecordValue(0, &value, &size, nullptr), 0);
  EXPECT_EQ(*static_cast<long long*>(value), 42);
  data.setOutputValue<double>(0, 1.25, false);
  data.setOutputStringValue(4, "added", false);
  // After setOutputValue, the same index hands out the new double 1.25 instead of the input.
  EXPECT_EQ(data.getRecordValue(0, &value, &size, nullptr), 0);
  EXPECT_EQ(*static_cast<double*>(value), 1.25);
  // Field 3 lies beyond the input and was never set, so it hands out a null pointer with result 0,
  // not an error.
  EXPECT_EQ(data.getRecordValue(3, &value, &size, nullptr), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_EQ(data.getRecordValue(4, &value, &size, nullptr), 0);
  EXPECT_EQ(std::string(static_cast<char*>(value), size), "added");

  ASSERT_TRUE(data.nextRecord());
  EXPECT_TRUE(data.getInputStringValue(0, s, isNull));
  EXPECT_TRUE(isNull);
  EXPECT_TRUE(data.getInputStringValue(1, s, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_EQ(s, "");
  // Setting a value with the null flag true makes the field hand out a null pointer, whatever text
  // was passed.
  data.setOutputStringValue(1, "gone", true);
  EXPECT_EQ(data.getRecordValue(1, &value, &size, nullptr), 0);
  EXPECT_EQ(value, nullptr);
  EXPECT_FALSE(data.nextRecord());
  // Running past the last record tells the host that input has ended.
  EXPECT_TRUE(host.inputEnded);
}

// The output record's storage is reused from one record to the next: each
// record still hands out its own values only, whatever the one before held.
TEST(WyDataHelper, EachRecordHandsOutOnlyItsOwnValues) {
  wyframework::StandInHost host;
  host.inputFields = {{"n", 1}, {"s", 3}};
  const std::string longText(100, 'x');
  // The records vary text lengths and nulls so that one record's leftover bytes would show up in
  // the next. "set" and "sex" have the same length but different bytes.
  host.records = {{{false, "7"}, {false, longText}}, {{false, "8"}, {false, "short"}},
                  {{true, ""}, {true, ""}},          {{false, "9"}, {false, ""}},
                  {{false, "9"}, {false, "set"}},    {{false, "9"}, {false, "set"}},
                  {{false, "9"}, {false, "sex"}}};
  // Per record: what to set beyond the input fields (field 4: a text, "#"
  // and a number, or nothing), the texts expected of fields 0 to 4 ("-":
  // null, "#" before a number).
  struct Case {
    const char* name;
    const char* four;
    std::vector<std::string> expected;
  } cases[] = {
      {"a long text, field 4 set", "set", {"7", longText, "-", "-", "set"}},
      {"a short text after it, nothing set", nullptr, {"8", "short", "-", "-", "-"}},
      {"nulls", "set", {"-", "-", "-", "-", "set"}},
      {"an empty text after nulls", nullptr, {"9", "", "-", "-", "-"}},
      {"field 4 a number", "#5", {"9", "set", "-", "-", "#5"}},
      {"field 4 the same text as field 1", "set", {"9", "set", "-", "-", "set"}},
      {"field 1 as long but not the same", "", {"9", "sex", "-", "-", ""}},
  };
  WYIterator* iterator = nullptr;
  ASSERT_EQ(host.context()->getInputIterator(host.context()->handle, 0, &iterator, nullptr), 0);
  WyCppHelperV1::DataHelper data(iterator, true);
  // For each record, field 4 is set as a text, a number or not at all. Then fields 0 to 4 are
  // compared with the expected texts.
  for (const Case& c : cases) {
    ASSERT_TRUE(data.nextRecord()) << c.name;
    // A leading "#" marks a number. For example, "#5" sets field 4 to the long long 5, and reading
    // it back gives "#5" again.
    const bool number = c.four != nullptr && c.four[0] == '#';
    if (number) {
      data.setOutputValue<long long>(4, std::stoll(c.four + 1), false);
    } else if (c.four != nullptr) {
      data.setOutputStringValue(4, c.four, false);
    }
    for (unsigned long field = 0; field < c.expected.size(); ++field) {
      void* value = nullptr;
      unsigned long size = 0;
      EXPECT_EQ(data.getRecordValue(field, &value, &size, nullptr), 0) << c.name;
      std::string text = "-";
      // Field 4 holds a long long only in rows that set a number. Field 0 always holds one. Every
      // other field is read as bytes of the given size.
      if (field == 4 && number && value != nullptr) {
        text = "#" + std::to_string(*static_cast<long long*>(value));
      } else if (value != nullptr) {
        text = field == 0 ? std::to_string(*static_cast<long long*>(value))
                          : std::string(static_cast<char*>(value), size);
      }
      EXPECT_EQ(text, c.expected[field]) << c.name << ", field " << field;
    }
  }
  EXPECT_FALSE(data.nextRecord());
}

// Input values are kept for the record they were read at: whatever the
// order of the reads, with pass-through or without, each record answers
// its own values, and none after the end of the input.
TEST(WyDataHelper, EachRecordReadsItsOwnInput) {
  // Each row reads fields in its own order, with or without pass-through. Repeats and skipped
  // fields check that values are not tied to read order.
  struct Case {
    const char* name;
    bool passThrough;
    std::vector<unsigned long> order;  // fields read, per record
  } cases[] = {
      {"pass-through, in order", true, {0, 1, 2}},
      {"pass-through, backwards and again", true, {2, 1, 0, 2, 0}},
      {"no pass-through, last field first", false, {2, 0, 2, 1}},
      {"no pass-through, one field only", false, {1}},
  };
  const std::vector<std::vector<wyframework::Cell>> records = {
      {{false, "7"}, {false, "seven"}, {false, "0.5"}},
      {{true, ""}, {false, "eight"}, {true, ""}},
      {{false, "9"}, {true, ""}, {false, "1.5"}}};
  for (const Case& c : cases) {
    wyframework::StandInHost host;
    host.inputFields = {{"n", 1}, {"s", 3}, {"r", 2}};
    host.records = records;
    WYIterator* iterator = nullptr;
    ASSERT_EQ(host.context()->getInputIterator(host.context()->handle, 0, &iterator, nullptr), 0);
    // A fresh host and helper are used for each row, so no state crosses from one read order to
    // the next.
    WyCppHelperV1::DataHelper data(iterator, c.passThrough);
    for (size_t r = 0; r < records.size(); ++r) {
      ASSERT_TRUE(data.nextRecord()) << c.name;
      for (unsigned long field : c.order) {
        const wyframework::Cell& cell = records[r][field];
        std::string text = "unread";
        long long n = -1;
        double real = -1;
        bool isNull = false;
        // The view starts as "unread" so that a call leaving it untouched shows up in the
        // comparison.
        std::string_view view = "unread";
        if (field == 0) {
          ASSERT_TRUE(data.getInputValue<long long>(field, n, isNull)) << c.name;
          text = std::to_string(n);
          // A number has no text to view, null or not.
          EXPECT_EQ(data.getInputText(field, view, isNull), cell.isNull) << c.name;
        } else if (field == 1) {
          ASSERT_TRUE(data.getInputText(field, view, isNull)) << c.name;
          // A null text views as empty, not as the stale "unread".
          EXPECT_EQ(view, cell.isNull ? "" : cell.text) << c.name << ", record " << r;
          ASSERT_TRUE(data.getInputStringValue(field, text, isNull)) << c.name;
        } else {
          ASSERT_TRUE(data.getInputValue<double>(field, real, isNull)) << c.name;
          text = std::to_string(real);
        }
        // A null number reads as 0, a null text as the empty one.
        const std::string expected = field == 2
                                         ? std::to_string(cell.isNull ? 0.0 : std::stod(cell.text))
                                         : (cell.isNull ? (field == 0 ? "0" : "") : cell.text);
        EXPECT_EQ(isNull, cell.isNull) << c.name << ", record " << r << ", field " << field;
        EXPECT_EQ(text, expected) << c.name << ", record " << r << ", field " << field;
      }
    }
    // After the end, nextRecord fails, and reading a field fails too instead of answering the last
    // record's value.
    EXPECT_FALSE(data.nextRecord()) << c.name;
    std::string text;
    bool isNull = false;
    EXPECT_FALSE(data.getInputStringValue(1, text, isNull)) << c.name;
  }
}

TEST(WyCsv, ReadsAndWritesCellsWithoutLoss) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    const char* error;
  } cases[] = {
      {"plain", "a:string,b:integer\nx,1\r\ny,2\n", true, ""},
      {"quoted line break", "a:string\n\"x\ny\"\n", true, ""},
      {"no storage", "a\nx\n", false, "line 1"},
      {"unknown storage", "a:text\nx\n", false, "line 1"},
      {"short record", "a:string,b:string\nx,y\nz\n", false, "line 3: 1 values"},
      {"open quote", "a:string\n\"x\n", false, "line 2: quote not closed"},
  };
  for (const Case& c : cases) {
    std::vector<PZWY_940::FieldInfo> fields;
    std::vector<std::vector<wyframework::Cell>> records;
    std::string error;
    EXPECT_EQ(wyframework::ParseCsv(c.text, fields, records, error), c.ok) << c.name;
    // When a case succeeds, its expected error fragment is empty, which find always matches.
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }

  // The cells are a null, an empty text, a comma, quotes, a line break and plain text. Together
  // they cover every quoting case CsvLine distinguishes.
  const std::vector<wyframework::Cell> cells = {
      {true, ""},           {false, ""},           {false, "a,b"},
      {false, "say \"x\""}, {false, "two\nlines"}, {false, "plain"}};
  const std::string line = wyframework::CsvLine(cells);
  // A null is written as nothing and an empty text as "", so the two stay apart. Quotes inside a
  // cell are doubled, and only cells that need it are quoted.
  EXPECT_EQ(line, ",\"\",\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",plain\n");
  std::vector<PZWY_940::FieldInfo> fields;
  std::vector<std::vector<wyframework::Cell>> records;
  std::string error;
  ASSERT_TRUE(wyframework::ParseCsv(
      "a:string,b:string,c:string,d:string,e:string,f:string\n" + line, fields, records, error))
      << error;
  ASSERT_EQ(records.size(), 1u);
  // A kept row takes the room of its cells alone.
  EXPECT_EQ(records[0].capacity(), cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(records[0][i].isNull, cells[i].isNull) << i;
    EXPECT_EQ(records[0][i].text, cells[i].text) << i;
  }
}

// A number cell is the whole number, blanks around it aside; anything else
// stops the reading at its line and names the field, where strtod would
// have read "2024-01-05" as 2024 and "abc" as 0.
TEST(WyCsv, NumberCellsAreWholeNumbers) {
  struct Case {
    const char* header;
    const char* cell;
    bool datesWhole;    // the host reads dates, times and timestamps as integers
    const char* error;  // empty: read
  } cases[] = {
      {"n:integer", "42", false, ""},
      {"n:integer", " -7\t", false, ""},
      {"n:integer", "+7", false, ""},
      {"n:integer", "9223372036854775807", false, ""},
      {"n:real", "1234567.891", false, ""},
      {"n:real", "1e-3", false, ""},
      {"n:real", "\"  2.5 \"", false, ""},
      {"n:timestamp", "1704412800", true, ""},
      {"n:timestamp", "1704412800.5", false, ""},
      {"n:string", "abc", false, ""},
      {"n:integer", "", false, ""},  // null
      {"n:integer", "abc", false, "line 3: field \"n\" (integer): \"abc\" is not a whole number"},
      {"n:integer", "42x", false, "\"42x\" is not a whole number"},
      {"n:integer", "2.5", false, "is not a whole number"},
      {"n:integer", "9223372036854775808", false, "is not a whole number"},
      {"n:integer", "\"\"", false, "\"\" is not a whole number"},
      {"n:integer", "+-7", false, "is not a whole number"},
      {"n:date", "2024-01-05", false, "field \"n\" (date): \"2024-01-05\" is not a number"},
      {"n:date", "2024-01-05", true, "is not a whole number"},
      {"n:timestamp", "1704412800.5", true, "is not a whole number"},
      {"n:real", "1,5", false, "line 3: 3 values"},
      {"n:real", "0x10", false, "is not a number"},
      {"n:time", "12:30", false, "(time): \"12:30\" is not a number"},
  };
  for (const Case& c : cases) {
    const std::string text =
        std::string("a:string,") + c.header + "\nfirst,1\nsecond," + c.cell + "\n";
    wyframework::CsvReader reader;
    if (c.datesWhole) {
      // Only this reader is told to read date, time and timestamp storage as integers. By default
      // they are read as reals.
      reader.SetIntegerStorages(
          {PZWY_940::FieldInfo::DATE, PZWY_940::FieldInfo::TIME, PZWY_940::FieldInfo::TIMESTAMP});
    }
    const std::string name = std::string(c.header) + " " + c.cell;
    ASSERT_TRUE(reader.OpenText(text)) << name;
    std::vector<wyframework::Cell> record;
    ASSERT_TRUE(reader.Next(record)) << name;
    const bool read = reader.Next(record);
    // The second Next must fail exactly when the row expects an error, and the error text must
    // contain the fragment.
    EXPECT_EQ(read, *c.error == '\0') << name << ": " << reader.error();
    EXPECT_NE(reader.error().find(c.error), std::string::npos) << name << ": " << reader.error();
  }
  long long integer = 0;
  double real = 0;
  EXPECT_TRUE(wyframework::ReadIntegerCell(" -12 ", integer));
  EXPECT_EQ(integer, -12);
  EXPECT_TRUE(wyframework::ReadRealCell("1704412800", real));
  EXPECT_EQ(real, 1704412800.0);
  // A failed read leaves real unchanged, still 1704412800.0 from the call before.
  EXPECT_FALSE(wyframework::ReadRealCell("2024-01-05", real));
  EXPECT_EQ(real, 1704412800.0);
}

// Each cell is quoted only when it must be, its quotes doubled, and a line
// is appended after what the buffer already holds.
TEST(WyCsv, WritesEachCellQuotedOnlyWhereNeeded) {
  using wyframework::Cell;
  struct Case {
    const char* name;
    std::vector<Cell> cells;
    std::string line;
  } cases[] = {
      {"no cells", {}, "\n"},
      {"one null", {{true, "ignored"}}, "\n"},
      {"nulls around an empty text", {{true, ""}, {false, ""}, {true, ""}}, ",\"\",\n"},
      {"a lone quote", {{false, "\""}}, "\"\"\"\"\n"},
      {"quotes only", {{false, "\"\"\""}}, "\"\"\"\"\"\"\"\"\n"},
      {"quotes at both ends", {{false, "\"a\""}}, "\"\"\"a\"\"\"\n"},
      {"a quote in the middle", {{false, "a\"b"}, {false, "c"}}, "\"a\"\"b\",c\n"},
      {"a comma last", {{false, "a,"}}, "\"a,\"\n"},
      {"a carriage return", {{false, "a\rb"}}, "\"a\rb\"\n"},
      {"a zero byte, then a quote",
       {{false, std::string("a\0\"", 3)}},
       std::string("\"a\0\"\"\"\n", 7)},
      {"blanks and other punctuation", {{false, " a;b\t'c' "}}, " a;b\t'c' \n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wyframework::CsvLine(c.cells), c.line) << c.name;
    std::string out = "kept\n";
    wyframework::AppendCsvLine(c.cells, out);
    EXPECT_EQ(out, "kept\n" + c.line) << c.name;
    // A lone line end does not read back as a record, as the blank lines in a later test show, so
    // these two rows skip the round trip.
    if (c.cells.empty() || (c.cells.size() == 1 && c.cells[0].isNull)) continue;
    // And it reads back as the same cells.
    std::string header;
    // The header has one string field per cell. Every field is named "f", so repeated names are
    // accepted.
    for (size_t i = 0; i < c.cells.size(); ++i) header += i ? ",f:string" : "f:string";
    std::vector<PZWY_940::FieldInfo> fields;
    std::vector<std::vector<Cell>> records;
    std::string error;
    ASSERT_TRUE(wyframework::ParseCsv(header + "\n" + c.line, fields, records, error))
        << c.name << ": " << error;
    ASSERT_EQ(records.size(), 1u) << c.name;
    for (size_t i = 0; i < c.cells.size(); ++i) {
      EXPECT_EQ(records[0][i].isNull, c.cells[i].isNull) << c.name << ", cell " << i;
      if (!c.cells[i].isNull) {
        EXPECT_EQ(records[0][i].text, c.cells[i].text) << c.name << ", cell " << i;
      }
    }
  }
}

// Joins times copies of piece, reserving the full length first so the text does not regrow during
// the loop.
std::string Repeat(const std::string& piece, size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// Generated files far beyond what a fuzz input reaches: a hundred thousand
// fields, records, line breaks inside one cell or doubled quotes. Each reads
// whole, or fails naming the line where it goes wrong.
TEST(WyCsv, ReadsVeryWideAndVeryLongFiles) {
  const size_t kMany = 100000;
  std::string wideHeader;
  // Field names f0 to f99999 give a header of a hundred thousand string fields.
  for (size_t i = 0; i < kMany; ++i) wideHeader += (i ? ",f" : "f") + std::to_string(i) + ":string";
  // One "x" followed by 99999 ",x" gives exactly a hundred thousand cells of one byte each.
  const std::string wideRecord = "x" + Repeat(",x", kMany - 1);
  struct Case {
    const char* name;
    std::string text;
    size_t fields, records;  // when read
    const char* error;       // otherwise
    size_t lastCellSize;     // of the last record's last cell
  } cases[] = {
      {"a hundred thousand fields", wideHeader + "\n" + wideRecord + "\n", kMany, 1, nullptr, 1},
      {"a hundred thousand records", "a:integer\n" + Repeat("7\n", kMany), 1, kMany, nullptr, 1},
      {"a hundred thousand line breaks in one cell",
       "a:string\n\"" + Repeat("\r\n", kMany) + "\"\n", 1, 1, nullptr, 2 * kMany},
      {"a hundred thousand doubled quotes", "a:string\n\"" + Repeat("\"\"", kMany) + "\"\n", 1, 1,
       nullptr, kMany},
      {"a record one field short after a long cell, no line end",
       "a:string,b:string\n\"" + Repeat("\n", kMany) + "\",y\nz", 0, 0,
       "line 100003: 1 values, the header has 2", 0},
      {"a hundred thousand commas against one field", "a:string\n" + Repeat(",", kMany) + "\n", 0,
       0, "line 2: 100001 values, the header has 1", 0},
      {"a quote left open over a hundred thousand lines", "a:string\nx\n\"" + Repeat("y\n", kMany),
       0, 0, "line 3: quote not closed", 0},
  };
  for (const Case& c : cases) {
    std::vector<PZWY_940::FieldInfo> fields;
    std::vector<std::vector<wyframework::Cell>> records;
    std::string error;
    const bool read = wyframework::ParseCsv(c.text, fields, records, error);
    if (c.error != nullptr) {
      EXPECT_FALSE(read) << c.name;
      // Errors are compared in full here, so the line and both counts must match exactly.
      EXPECT_EQ(error, c.error) << c.name;
      continue;
    }
    ASSERT_TRUE(read) << c.name << ": " << error;
    EXPECT_EQ(fields.size(), c.fields) << c.name;
    ASSERT_EQ(records.size(), c.records) << c.name;
    EXPECT_EQ(records.back().size(), c.fields) << c.name;
    EXPECT_EQ(records.back().back().text.size(), c.lastCellSize) << c.name;
    // What was read writes back to the same bytes, cell for cell.
    std::vector<std::vector<wyframework::Cell>> again;
    // The header line is kept and the last record is written back with CsvLine. That must parse to
    // the same last cell, so the writer and the reader agree even on cells with 200000 bytes.
    ASSERT_TRUE(wyframework::ParseCsv(
        c.text.substr(0, c.text.find('\n') + 1) + wyframework::CsvLine(records.back()), fields,
        again, error))
        << c.name << ": " << error;
    ASSERT_EQ(again.size(), 1u) << c.name;
    EXPECT_EQ(again[0].back().text, records.back().back().text) << c.name;
  }
}

// A file read through the reader's fixed buffer gives what the whole text
// gives: doubled quotes, CRLF line ends and blank lines falling on every
// byte of a buffer's edge (a record of odd length meets each of them).
TEST(WyCsv, ReadsAFileInPiecesAsAWholeText) {
  // Odd record lengths shift the record boundaries against any fixed buffer size, so every quote,
  // CR and LF eventually falls on a buffer edge.
  const std::string record = "\"a\"\"b\",cd\r\n";  // 11 bytes
  const size_t kRecords = 70000;                   // over 700 kB
  std::string text = "x:string,y:string\r\n";
  // A blank CRLF line precedes every thousandth record: 70 in all, for i equal to 999, 1999 and so
  // on up to 69999.
  for (size_t i = 0; i < kRecords; ++i) text += i % 1000 == 999 ? "\r\n" + record : record;
  struct Case {
    const char* name;
    std::string tail;
    const char* error;
  } cases[] = {
      {"well-formed", "", ""},
      {"a short last record", "z\n", "line 70072: 1 values, the header has 2"},
      {"an open quote at the end", "\"z\n", "line 70072: quote not closed"},
  };
  for (const Case& c : cases) {
    pemb_test::TempDir dir;
    const std::string path = dir.writeFile("in.csv", text + c.tail);
    wyframework::CsvReader reader;
    ASSERT_TRUE(reader.Open(path)) << c.name << ": " << reader.error();
    // fileSize reports the whole file, header and tail included, before any record is read.
    EXPECT_EQ(reader.fileSize(), text.size() + c.tail.size()) << c.name;
    size_t count = 0;
    std::vector<wyframework::Cell> cells;
    while (reader.Next(cells)) {
      ASSERT_EQ(cells.size(), 2u) << c.name << ": record " << count;
      ASSERT_EQ(cells[0].text, "a\"b") << c.name << ": record " << count;
      ASSERT_EQ(cells[1].text, "cd") << c.name << ": record " << count;
      ++count;
    }
    // Even in the failing rows, all 70000 good records come out before the tail fails.
    EXPECT_EQ(count, kRecords) << c.name;
    EXPECT_EQ(reader.error(), c.error) << c.name;
    EXPECT_EQ(reader.failed(), *c.error != '\0') << c.name;
    std::vector<PZWY_940::FieldInfo> fields;
    std::vector<std::vector<wyframework::Cell>> records;
    std::string error;
    // The same text given whole to ParseCsv must give the same error as the buffered file reader.
    wyframework::ParseCsv(text + c.tail, fields, records, error);
    EXPECT_EQ(error, c.error) << c.name;
  }
  wyframework::CsvReader missing;
  EXPECT_FALSE(missing.Open("/nonexistent/in.csv"));
  // A file that cannot be opened makes Open fail with the error text "cannot read".
  EXPECT_EQ(missing.error(), "cannot read");
}

// Cells longer than the reader's buffer, read from a file: each cell's bytes
// come whole across the buffer's edges, and a short record after a long
// one holds only its own bytes.
TEST(WyCsv, ReadsCellsLongerThanItsBuffer) {
  const size_t kLong = 200001;  // over three buffers, of odd length
  std::string quoted;           // as written: a line break and a doubled quote now and then
  std::string expected;         // as read
  for (size_t i = 0; i < kLong; ++i) {
    // Character 0 and every 997th are line breaks, other multiples of 1009 are quotes, and the
    // rest cycle through the alphabet. This mixes escapes into a cell over three buffers long.
    const char c = i % 997 == 0 ? '\n' : i % 1009 == 0 ? '"' : static_cast<char>('a' + i % 26);
    expected += c;
    // In the written form each quote is doubled; the expected cell keeps a single one.
    quoted += c == '"' ? "\"\"" : std::string(1, c);
  }
  const std::string plain(kLong, 'p');
  // The records are a long quoted cell beside a long plain one, then a short record that must not
  // pick up their bytes, then a long plain cell beside a quoted empty text.
  const std::string text =
      "a:string,b:string\n\"" + quoted + "\"," + plain + "\nshort,\"q\"\n" + plain + ",\"\"\n";
  const std::vector<std::vector<std::string>> want = {
      {expected, plain}, {"short", "q"}, {plain, ""}};
  pemb_test::TempDir dir;
  wyframework::CsvReader reader;
  ASSERT_TRUE(reader.Open(dir.writeFile("long.csv", text))) << reader.error();
  std::vector<wyframework::Cell> cells;
  size_t count = 0;
  while (reader.Next(cells)) {
    ASSERT_LT(count, want.size());
    ASSERT_EQ(cells.size(), 2u) << "record " << count;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(cells[i].text.size(), want[count][i].size())
          << "record " << count << ", cell " << i;
      // The texts are compared as a bool so that a failure does not print 200000-byte strings.
      EXPECT_TRUE(cells[i].text == want[count][i]) << "record " << count << ", cell " << i;
      EXPECT_FALSE(cells[i].isNull) << "record " << count << ", cell " << i;
    }
    ++count;
  }
  EXPECT_EQ(count, want.size());
  EXPECT_FALSE(reader.failed()) << reader.error();
  // bytesRead counts every byte of the file once the reader reaches the end.
  EXPECT_EQ(reader.bytesRead(), text.size());
}

// Records from a source one at a time; a source that fails makes the
// iterator fail, not end, and leaves no record to read.
TEST(WyStandInHost, TakesRecordsFromASourceAsAsked) {
  // A source that counts each request and serves left, left-1 and so on down to 1. It reports
  // failure only once it is empty and fails is set.
  struct Source : wyframework::RecordSource {
    int left = 0;
    bool fails = false;
    int asked = 0;
    bool Next(std::vector<wyframework::Cell>& record) override {
      ++asked;
      if (left == 0) return false;
      record = {{false, std::to_string(left--)}};
      return true;
    }
    bool failed() const override { return fails && left == 0; }
  };
  for (const bool fails : {false, true}) {
    wyframework::StandInHost host;
    host.inputFields = {{"n", 1}};
    Source source;
    source.left = 2;
    source.fails = fails;
    host.recordSource = &source;
    WYIterator* iterator = nullptr;
    ASSERT_EQ(host.context()->getInputIterator(host.context()->handle, 0, &iterator, nullptr), 0);
    int hasRecord = 0, detail = 0, storage = 0;
    void* value = nullptr;
    unsigned long size = 0;
    // After the first record the source has been asked once, and after the second twice. The
    // iterator pulls one record per nextRecord call and never reads ahead.
    for (long long expected : {2, 1}) {
      ASSERT_EQ(iterator->nextRecord(iterator->handle, &hasRecord, &detail), WY_OK) << fails;
      EXPECT_EQ(source.asked, 3 - expected) << fails << ": read ahead";
      ASSERT_EQ(hasRecord, 1) << fails;
      ASSERT_EQ(iterator->getValue(iterator->handle, 0, &storage, &value, &size, &detail), WY_OK);
      EXPECT_EQ(*static_cast<long long*>(value), expected) << fails;
    }
    // When the source fails, the end comes as WY_FAILED instead of WY_OK, but either way no record
    // is left.
    const int atEnd = fails ? WY_FAILED : WY_OK;
    EXPECT_EQ(iterator->nextRecord(iterator->handle, &hasRecord, &detail), atEnd) << fails;
    EXPECT_EQ(hasRecord, 0) << fails;
    EXPECT_TRUE(host.inputEnded) << fails;
    EXPECT_EQ(host.inputFailed, fails);
    EXPECT_EQ(host.recordsRead, 2) << fails;
    // With no current record, getValue refuses the call with WY_BAD_ARGUMENT.
    EXPECT_EQ(iterator->getValue(iterator->handle, 0, &storage, &value, &size, &detail),
              WY_BAD_ARGUMENT)
        << fails;
    // Asked again, it answers the same without going back to the source.
    EXPECT_EQ(iterator->nextRecord(iterator->handle, &hasRecord, &detail), atEnd) << fails;
    // The repeated end call does not ask the source again: the count stays at 3, two records plus
    // the one request that found the end.
    EXPECT_EQ(source.asked, 3) << fails;
  }
}

}  // namespace

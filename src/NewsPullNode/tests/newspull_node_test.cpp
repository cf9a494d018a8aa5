// The web-feed node: its library loaded as the host loads it, its
// configuration, request document and status messages, and runs through
// the scripted stand-in for the feed reader with the real session store.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/CMessage.h"
#include "common/LanguageEncoding.h"
#include "platform/morvext/NodeLibrary.h"
#include "src/NewsPullNode/NewsPullProcessCallback.h"
#include "src/NewsPullNode/tests/newspull_test_support.h"
#include "testsupport/NodeTesting.h"
#include "testsupport/Repeat.h"
#include "vornml/src/VORNML.h"

namespace {

using morvext::Parameter;
using newspull_test::NewsPullTest;
using PEMB::NewsPullNodePeer;

// The address table as "url=title,short,description,authors,contributors,
// published,modified,start" lines.
std::vector<std::string> Addresses(const NewsPullNodePeer& peer) {
  // Lists the table in its iteration order; the expectations below show entries sorted by address.
  std::vector<std::string> lines;
  for (const auto& address : peer.getAddressTable()) {
    std::string line = address.first + "=";
    // Texts() lists pointers to the string members of one entry. Reading each through .* makes the
    // column order that of the list: eight columns, as kEmpty shows.
    for (size_t i = 0; i < PEMB::Parameters::Texts().size(); ++i) {
      if (i > 0) line += ",";
      line += address.second.*PEMB::Parameters::Texts()[i];
    }
    lines.push_back(line);
  }
  return lines;
}

// Eight empty columns joined by seven commas: an address whose lists were all absent or empty.
const char kEmpty[] = ",,,,,,,";

// ---------------------------------------------------------------- the library

class NewsPullLibraryTest : public NewsPullTest {
 protected:
  // The library path puts the file two directories below x/y/module. As the host-information cases
  // show (/a/b/c/lib.so gives /a/b), the module directory is taken two levels above the file.
  void SetUp() override {
    NewsPullTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(
        pemb_test::LoadNodeCopy(dir_, NEWSPULL_NODE, "x/y/module/bin/libNewsPull.so", library_));
    // The entry points are function pointers into the loaded library, so they are used only while
    // library_ keeps it loaded.
    node_ = library_->entryPoints();
  }

  std::unique_ptr<morvext::NodeLibrary> library_;
  morvext::NodeEntryPoints node_;
};

TEST_F(NewsPullLibraryTest, FollowsTheNodeConventions) {
  ASSERT_NO_FATAL_FAILURE(pemb_test::ExpectInitialisation(node_, host_.host()));
  pemb_test::ExpectModuleInformation(node_, host_.host(), "NewsPull Node");
  char buffer[64];
  unsigned long needed = 0;
  int detail = 0;
  // A null pointer here means the symbol was not found under the name it is looked up by.
  ASSERT_NE(node_.getRequiredInputFields, nullptr) << "exported under its C++ name";

  void* peer = &detail;
  // Only kind 0 is accepted. Each of these kinds is refused and leaves no peer.
  for (int kind : {1, 3, 4, 5, -1}) {
    EXPECT_EQ(node_.createPeer(host_.node(), kind, nullptr, &peer, &detail), MORVEXT_BAD_PEER_KIND)
        << kind;
    EXPECT_EQ(peer, nullptr) << kind;
  }
  detail = 7;
  EXPECT_EQ(node_.createPeer(nullptr, 0, nullptr, &peer, &detail), MORVEXT_FAILED);
  EXPECT_EQ(detail, 0);
  ASSERT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
  // Every entry point called with a null peer must refuse with BAD_ARGUMENT; the name identifies
  // the failing one.
  for (const auto& [name, result] :
       pemb_test::CallWithNullPeer(node_, host_.iterator(), host_.progress())) {
    EXPECT_EQ(result, MORVEXT_BAD_ARGUMENT) << name;
  }

  // Before configure there is no data model to give.
  EXPECT_EQ(node_.getDataModel(peer, 0, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  host_.parametersText = morvext::ParametersXml({{"urls", "http://a/"}});
  ASSERT_EQ(node_.configure(peer, &detail), MORVEXT_OK);
  // A configured peer still reports its execution requirements as not ready.
  EXPECT_EQ(node_.getExecutionRequirements(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_NOT_READY);
  needed = 99;
  EXPECT_EQ(node_.getRequiredInputFields(peer, buffer, sizeof buffer, &needed, &detail),
            MORVEXT_OK);
  EXPECT_EQ(needed, 99u) << "writes nothing";
  pemb_test::ExpectErrorDetails(node_, peer, host_.host(), {3, 4, 17});
  pemb_test::Finish(node_, host_, peer);
}

TEST_F(NewsPullLibraryTest, DataModelNamesTheSevenFields) {
  ASSERT_EQ(node_.initialise(host_.host()), MORVEXT_OK);
  void* peer = nullptr;
  int detail = 0;
  ASSERT_EQ(node_.createPeer(host_.node(), 0, nullptr, &peer, &detail), MORVEXT_OK);
  // Each *_field parameter names one output field of the data model.
  host_.parametersText = morvext::ParametersXml({{"urls", "http://a/"},
                                                 {"title_field", "T"},
                                                 {"short_description_field", "S"},
                                                 {"description_field", "D"},
                                                 {"authors_field", "A"},
                                                 {"contributors_field", "C"},
                                                 {"published_date_field", "P"},
                                                 {"modified_date_field", "M"}});
  ASSERT_EQ(node_.configure(peer, &detail), MORVEXT_OK);
  const std::string text = pemb_test::FetchText([&](char* b, unsigned long s, unsigned long* n) {
    return node_.getDataModel(peer, 0, b, s, n, &detail);
  });
  {
    const MorvextCppHelper::XMLDocument model = pemb_test::Parse(host_.host(), text);
    EXPECT_EQ(model.getName(), "DataModel");
    std::vector<std::string> fields;
    for (auto it = model.getElement("Fields").getElements("Field"); it.hasMore();) {
      const MorvextCppHelper::XMLElement field = it.next();
      fields.push_back(field.getAttribute("name") + ":" + field.getAttribute("storage") + ":" +
                       field.getAttribute("type") + ":" + field.getAttribute("direction"));
    }
    // The fields come in the order of the seven *_field parameters. The five texts are
    // string/discrete, the two dates timestamp/range, and all of them are inputs.
    EXPECT_EQ(fields, (std::vector<std::string>{"T:string:discrete:in", "S:string:discrete:in",
                                                "D:string:discrete:in", "A:string:discrete:in",
                                                "C:string:discrete:in", "P:timestamp:range:in",
                                                "M:timestamp:range:in"}));
  }
  pemb_test::Finish(node_, host_, peer);
}

// ---------------------------------------------------------------- configuration

TEST_F(NewsPullTest, ConfigureReadsTheSettingsAndBuildsTheAddressTable) {
  // One setting read back as text: bools 0/1, numbers in decimal.
  const auto settingOf = [](const NewsPullNodePeer::Settings& s, const std::string& key) {
    // std::to_string turns a bool into "0" or "1" and a 64-bit number into decimal.
    if (key == "recent_entries") return std::to_string(s.recentEntries);
    if (key == "use_previous") return std::to_string(s.usePrevious);
    if (key == "limit_entries") return std::to_string(s.limitEntries);
    if (key == "min_words") return std::to_string(s.minWords);
    if (key == "html_alg") return s.htmlAlg;
    if (key == "modified_date_field") return s.fieldNames[NewsPullNodePeer::kModifiedDateField];
    return std::string("?");
  };
  struct Case {
    const char* name;
    std::vector<Parameter> parameters;
    int result;
    int detail;
    std::vector<std::string> addresses;
    const char* key;  // a setting to look at, or null
    const char* value;
  };
  // Despite its name it holds three lines.
  const std::string all8 = "1\n2\n3";
  // Missing or empty urls fail with detail 3. A list whose line count differs from the number of
  // url lines fails with detail 4, and so does giving titles but no other list. Giving no list at
  // all succeeds with empty columns. Addresses are sorted, and a repeated address keeps its first
  // line: "a\nb\na\n" with titles 1, 2, 3 gives a=1, b=2.
  const Case cases[] = {
      {"no urls at all, as an empty value",
       {{"recent_entries", "true"}},
       1,
       3,
       {},
       nullptr,
       nullptr},
      {"an empty urls value", {{"urls", ""}}, 1, 3, {}, nullptr, nullptr},
      {"two addresses, every list empty",
       {{"urls", "http://b/\nhttp://a/"}},
       0,
       0,
       {std::string("http://a/=") + kEmpty, std::string("http://b/=") + kEmpty},
       nullptr,
       nullptr},
      {"ordered by address, each with its own lines",
       {{"urls", "c\na\nb"},
        {"title", "tc\nta\ntb"},
        {"short_description", "sc\nsa\nsb"},
        {"description", "dc\nda\ndb"},
        {"authors", "ac\naa\nab"},
        {"contributors", "cc\nca\ncb"},
        {"published_date", "pc\npa\npb"},
        {"modified_date", "mc\nma\nmb"},
        {"start_record", "1\n2\n3"}},
       0,
       0,
       {"a=ta,sa,da,aa,ca,pa,ma,2", "b=tb,sb,db,ab,cb,pb,mb,3", "c=tc,sc,dc,ac,cc,pc,mc,1"},
       nullptr,
       nullptr},
      {"three addresses, three titles, no authors",
       {{"urls", "a\nb\nc"}, {"title", all8}},
       1,
       4,
       {},
       nullptr,
       nullptr},
      {"lists of one line too many",
       {{"urls", "a"},
        {"title", "t\nx"},
        {"short_description", "s\nx"},
        {"description", "d\nx"},
        {"authors", "a\nx"},
        {"contributors", "c\nx"},
        {"published_date", "p\nx"},
        {"modified_date", "m\nx"},
        {"start_record", "0\nx"}},
       1,
       4,
       {},
       nullptr,
       nullptr},
      {"two LFs are two lines, one short of three addresses",
       {{"urls", "a\nb\na"},
        {"title", "1\n2\n3"},
        {"short_description", "\n\n"},
        {"description", "\n\n"},
        {"authors", "\n\n"},
        {"contributors", "\n\n"},
        {"published_date", "\n\n"},
        {"modified_date", "\n\n"},
        {"start_record", "\n\n"}},
       1,
       4,
       {},
       nullptr,
       nullptr},
      {"an address on two lines keeps its first line",
       {{"urls", "a\nb\na\n"},
        {"title", "1\n2\n3\n"},
        {"short_description", "\n\n\n"},
        {"description", "\n\n\n"},
        {"authors", "\n\n\n"},
        {"contributors", "\n\n\n"},
        {"published_date", "\n\n\n"},
        {"modified_date", "\n\n\n"},
        {"start_record", "\n\n\n"}},
       0,
       0,
       {"a=1,,,,,,,", "b=2,,,,,,,"},
       nullptr,
       nullptr},
      {"a final LF adds no address, two LFs an empty one",
       {{"urls", "a\n\nb\n"}},
       0,
       0,
       {std::string("=") + kEmpty, std::string("a=") + kEmpty, std::string("b=") + kEmpty},
       nullptr,
       nullptr},
      {"unknown names and parameters without a value are ignored",
       {{"start_record_field", "x"}, {"URLS", "x"}, {"urls", "a"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       nullptr,
       nullptr},
      {"a switch is on only for exactly true",
       {{"urls", "a"}, {"recent_entries", "True"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "recent_entries",
       "0"},
      {"a number that does not start with digits keeps the old value",
       {{"urls", "a"}, {"limit_entries", "12"}, {"limit_entries", "many"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "limit_entries",
       "12"},
      {"a number is its leading digits",
       {{"urls", "a"}, {"limit_entries", " 12ab"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "limit_entries",
       "12"},
      {"numbers are 64-bit",
       {{"urls", "a"}, {"min_words", "-99999999999"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "min_words",
       "-99999999999"},
      {"texts as they are",
       {{"urls", "a"}, {"html_alg", " None "}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "html_alg",
       " None "},
      {"field names",
       {{"urls", "a"}, {"modified_date_field", "Changed"}},
       0,
       0,
       {std::string("a=") + kEmpty},
       "modified_date_field",
       "Changed"},
  };
  // Each case gets a fresh peer, so no case sees settings from an earlier one.
  for (const Case& c : cases) {
    // Sets the parameter document the host hands out when the peer asks for its parameters.
    SetParameters(c.parameters);
    const std::unique_ptr<NewsPullNodePeer> peer = MakePeer();
    int detail = 0;
    EXPECT_EQ(peer->configure(&detail), c.result) << c.name;
    EXPECT_EQ(detail, c.detail) << c.name;
    // On any failure the address table is empty, as the failing cases expect {}.
    EXPECT_EQ(Addresses(*peer), c.addresses) << c.name;
    if (c.key != nullptr) {
      EXPECT_EQ(settingOf(peer->getSettings(), c.key), c.value) << c.name;
    }
  }
}

TEST_F(NewsPullTest, ConfigureReadsTheHostInformation) {
  struct Case {
    const char* name;
    std::string hostInformation;  // empty: the stand-in's own
    const char* failing;          // a host function that fails with 7, or null
    int result;
    std::string moduleDirectory;
  };
  const std::string standInModule = dir_.file("x/y/module");
  // The module directory is the LibraryDetail path less two levels, or the default when there is
  // none. A missing Host or Host name gives result 5 but keeps the path's directory. A failing
  // getHostInformation gives 6 and the default. A failing getParameters gives 7 after the
  // directory was already read.
  const Case cases[] = {
      {"the stand-in's information", "", nullptr, 0, standInModule},
      {"no LibraryDetail: the default directory",
       "<HostInformation><Host name=\"h\"/></HostInformation>", nullptr, 0,
       "./ext/bin/vorn.PEMBServer"},
      {"LibraryDetail without a path",
       "<HostInformation><Host name=\"h\"/><LibraryDetail/></HostInformation>", nullptr, 0,
       "./ext/bin/vorn.PEMBServer"},
      {"no Host", "<HostInformation><LibraryDetail path=\"/a/b/c/lib.so\"/></HostInformation>",
       nullptr, 5, "/a/b"},
      {"a Host without a name",
       "<HostInformation><Host appName=\"h\"/><LibraryDetail path=\"/a/b/c/lib.so\"/>"
       "</HostInformation>",
       nullptr, 5, "/a/b"},
      {"no host information", "", "getHostInformation", 6, "./ext/bin/vorn.PEMBServer"},
      {"no parameters", "", "getParameters", 7, standInModule},
  };
  for (const Case& c : cases) {
    // A host of its own per case, so one case's failing function cannot reach the next.
    morvext::StandInHost host;
    host.libraryPath = host_.libraryPath;
    host.hostInformationText = c.hostInformation;
    host.parametersText = morvext::ParametersXml({{"urls", "a"}});
    // Makes the named host function fail with code 7.
    if (c.failing != nullptr) host.failFunction(c.failing, 7);
    NewsPullNodePeer peer(host.node(), host.host());
    int detail = 0;
    EXPECT_EQ(peer.configure(&detail), c.result) << c.name;
    EXPECT_EQ(peer.getModuleDirectory(), c.moduleDirectory) << c.name;
  }
}

TEST_F(NewsPullTest, LaterConfigureRebuildsTheAddressTableAndKeepsUnnamedSettings) {
  SetParameters({{"urls", "a\nb"},
                 {"recent_entries", "true"},
                 {"title", "ta\ntb"},
                 {"short_description", "\n\n"},
                 {"description", "\n\n"},
                 {"authors", "\n\n"},
                 {"contributors", "\n\n"},
                 {"published_date", "\n\n"},
                 {"modified_date", "\n\n"},
                 {"start_record", "\n\n"}});
  const std::unique_ptr<NewsPullNodePeer> peer = MakePeer();
  int detail = 0;
  ASSERT_EQ(peer->configure(&detail), MORVEXT_OK);
  EXPECT_EQ(Addresses(*peer), (std::vector<std::string>{"a=ta,,,,,,,", "b=tb,,,,,,,"}));

  // The lists, kept from the first configure, no longer match one address.
  SetParameters({{"urls", "b"}});
  // Settings not named in a later configure keep their old values. The two-line lists from the
  // first call therefore no longer match the single url.
  EXPECT_EQ(peer->configure(&detail), MORVEXT_FAILED);
  EXPECT_EQ(detail, NewsPullNodePeer::kListsDoNotMatch);
  // The failed configure leaves no address table, not the old one.
  EXPECT_EQ(Addresses(*peer), std::vector<std::string>());

  SetParameters({{"urls", "b"},
                 {"title", "new"},
                 {"short_description", "\n"},
                 {"description", "\n"},
                 {"authors", "\n"},
                 {"contributors", "\n"},
                 {"published_date", "\n"},
                 {"modified_date", "\n"},
                 {"start_record", "\n"}});
  ASSERT_EQ(peer->configure(&detail), MORVEXT_OK);
  EXPECT_EQ(Addresses(*peer), std::vector<std::string>{"b=new,,,,,,,"}) << "a is no longer fetched";
  // recent_entries was not named again, so it keeps the value from the first configure.
  EXPECT_TRUE(peer->getSettings().recentEntries);

  // An empty urls value is refused and the addresses in force stay.
  SetParameters({{"urls", ""}});
  EXPECT_EQ(peer->configure(&detail), MORVEXT_FAILED);
  EXPECT_EQ(detail, NewsPullNodePeer::kEmptyUrls);
  // The urls in force stay "b" because the refused empty value is not stored.
  EXPECT_EQ(peer->getSettings().urls, "b");
}

TEST(NewsPullLines, TokenizeCountsEveryLine) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\nb", {"a\r", "b"}},
      {"\n\n", {"", ""}},
  };
  // The vector is pre-filled so that tokenizeString is shown to append, not replace. Its return
  // value is the count of lines added. A final LF ends the last line rather than starting one,
  // "\r" is kept, and "" adds nothing.
  for (const Case& c : cases) {
    std::vector<std::string> lines = {"kept"};
    EXPECT_EQ(NewsPullNodePeer::tokenizeString(c.text, lines), static_cast<int>(c.lines.size()))
        << c.text;
    std::vector<std::string> expected = {"kept"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(lines, expected) << c.text;
  }
}

// ---------------------------------------------------------------- request document

// Golden requests (tests/golden): a peer's request before any run, so
// without session id or directory.
TEST_F(NewsPullTest, RequestDocumentHoldsTheChannelsAndTheGeneralSettings) {
  struct Case {
    const char* name;
    std::vector<Parameter> parameters;
    const char* golden;
  };
  // The first case gives 64-bit values beyond the request's range; the golden file holds their
  // clamped form. With html_alg "None", the extraction settings are left out even though
  // discard_words and tags are given.
  const Case cases[] = {
      {"three channels by address, clamped numbers, no label",
       {{"urls", "c\na\nb"},
        {"title", "tc\nta\ntb"},
        {"short_description", "\n\n\n"},
        {"description", "\n\n\n"},
        {"authors", "\n\n\n"},
        {"contributors", "\n\n\n"},
        {"published_date", "\n\n\n"},
        {"modified_date", "\n\n\n"},
        {"start_record", "3\n1\n2"},
        {"recent_entries", "true"},
        {"limit_entries", "99999999999"},
        {"html_alg", "Plain"},
        {"discard_words", "true"},
        {"min_words", "-99999999999"},
        {"min_avg_len", "4294967297"},
        {"max_scw", "7"},
        {"discard_spec_words", "true"},
        {"tags", "p div"},
        {"words", "ad"}},
       "request_three_channels.xml"},
      {"html_alg None leaves the extraction settings out, a label",
       {{"urls", "http://127.0.0.1/feed?a=1&b=2"},
        {"html_alg", "None"},
        {"use_previous", "true"},
        {"use_previous_label", "daily"},
        {"discard_words", "true"},
        {"tags", "p"}},
       "request_html_alg_none.xml"},
      // Host texts are UTF-8; the request must carry each of their
      // characters as one character, also those outside windows-1252.
      {"non-ASCII label, address, titles, tags and words",
       {{"urls", "http://127.0.0.1/flux/été/Ω?q=ü&r=1\nhttp://b/"},
        {"title", "Café\nplain"},
        {"short_description", "\n\n"},
        {"description", "\n\n"},
        {"authors", "Zoë\n\n"},
        {"contributors", "\n\n"},
        {"published_date", "\n\n"},
        {"modified_date", "\n\n"},
        {"start_record", "1\n2"},
        {"use_previous", "true"},
        {"use_previous_label", "Café–Ω"},
        {"html_alg", "Plain"},
        {"tags", "p “q”"},
        {"words", "naïve 📰"}},
       "request_non_ascii.xml"},
  };
  for (const Case& c : cases) {
    const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer(c.parameters);
    peer->buildVORNML();
    peer->buildVORNML();  // the request of a later run holds its channels once
    std::string text;
    peer->getRequestDocument().writeToString(text);
    // Compared byte for byte, so any change in element order, spacing or encoding shows up.
    EXPECT_EQ(text, pemb_test::ReadWholeFile(pemb_test::SourcePath(
                        std::string("src/NewsPullNode/tests/golden/") + c.golden)))
        << c.name;
  }
}

// A run below a data directory with a non-ASCII name: what the reader reads
// on its standard input is the request the peer writes, its texts as the
// host gave them, and the reader's UTF-8 entries reach the host's records
// unchanged (its status texts are windows-1252, as the real reader writes
// them).
TEST_F(NewsPullTest, NonAsciiTextsReachTheReaderAndTheRecordsIntact) {
  // A data directory with a non-ASCII name shows that the session directory built under it reaches
  // the reader intact.
  const std::string data = dir_.file("données");
  // Points the node's server configuration, read from the module's conf directory, at that data
  // directory.
  dir_.writeFile("x/y/module/conf/ry_server.conf", "grava_server_data_dir = " + data + "\n");
  std::filesystem::create_directories(data);
  SetBehaviour("replay");
  // The status block is windows-1252 (\xE9 for é). The result is UTF-8, with its content escaped
  // and a character reference in both hex and decimal form.
  dir_.writeFile("x/y/module/output",
                 "BeginStatusMessage\nCaf\xE9 lu\nEndStatusMessage\n"
                 "BeginResultMessage<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed><entry>"
                 "<title>Café–Ω</title><summary>naïve 📰</summary>"
                 "<content>&lt;p&gt;&#xE9;t&#233;&lt;/p&gt;</content>"
                 "<published>1000000</published><updated>2000999</updated>"
                 "<author><name>Zoë</name></author><author><name>Ω</name></author>"
                 "<contributor><name>Ünal</name></contributor>"
                 "</entry></feed>EndResultMessage\n");
  const std::string url = "http://127.0.0.1/flux/été/Ω?q=ü";
  const std::string label = "Café–Ω";
  const std::unique_ptr<NewsPullNodePeer> peer =
      ConfiguredPeer({{"urls", url}, {"use_previous_label", label}});
  EXPECT_EQ(peer->getSettings().usePreviousLabel, label);

  int detail = 0;
  ASSERT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  const std::string received = dir_.readFile("x/y/module/request");
  std::string written;
  peer->getRequestDocument().writeToString(written);
  EXPECT_EQ(received, written);
  const std::string directory = peer->getSessionDirectory();
  // The session directory must lie directly under the configured data directory.
  EXPECT_EQ(directory.rfind(data + "/", 0), 0u) << directory;
  for (const std::string& value : {url, label, directory}) {
    // Each text must appear verbatim in a val attribute, with no byte changed.
    EXPECT_NE(received.find("<val v=\"" + value + "\"/>"), std::string::npos) << value;
  }

  // Read back as the reader reads it, by its declaration.
  PEMB::VORNML read;
  // Parsed as UTF-8, as the reader's XML declaration states. Each parameter must come back as
  // exactly one value.
  read.parseFromString(received, PEMB::ENCODING_UTF_8);
  const struct {
    const char* name;
    std::string value;
  } parameters[] = {{"Url", url}, {"ReUseNewsPullsLabel", label}, {"SessionDir", directory}};
  for (const auto& parameter : parameters) {
    std::vector<std::string> values;
    read.getParamValues(parameter.name, values);
    EXPECT_EQ(values, std::vector<std::string>{parameter.value}) << parameter.name;
  }

  // A status block goes out as "information: " plus its text converted from windows-1252 to UTF-8,
  // followed by " []".
  EXPECT_EQ(Statuses(), std::vector<std::string>{"information: \nCafé lu\n []"});
  const newspull_test::Drained drained = Drain(*peer);
  // A record's columns are joined by "|". The content is unescaped, and both &#xE9; and &#233;
  // become é. Authors are joined by ", ". The dates are divided by 1,000 and truncated, so 2000999
  // gives 2000.
  EXPECT_EQ(drained.records,
            std::vector<std::string>{"Café–Ω|naïve 📰|<p>été</p>|Zoë, Ω|Ünal |1000|2000"});
  EXPECT_EQ(drained.result, MORVEXT_NO_MORE_RECORDS);
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);
}

// ---------------------------------------------------------------- status messages

TEST_F(NewsPullTest, StatusMessagesReachTheHost) {
  // The "xmlstatus" reader writes a status block starting with "<?xml" and then echoes the request
  // as its result.
  SetBehaviour("xmlstatus");
  const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer({{"urls", "http://a/"}});
  // Before a run there is no listener: nothing goes out.
  peer->sendWarningMessage("unheard");
  PEMB::NewsPullProcessCallback callback;
  callback.reportMessage(PEMB::CMessage(0, PEMB::CMessage::MSG_ERROR, "no peer", "windows-1252"));
  EXPECT_TRUE(host_.statusDetails.empty());

  // The reader's status block starting "<?xml" is handed on as it stands;
  // its result (the request echoed after text) is no feed result.
  int detail = 0;
  EXPECT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OUTPUT_UNAVAILABLE);
  // The XML status arrives as it stands, followed by one fatal status for the result that is no
  // feed.
  ASSERT_EQ(host_.statusDetails.size(), 2u);
  EXPECT_EQ(host_.statusDetails[0], "<?xml version=\"1.0\"?><status/>");
  EXPECT_EQ(Statuses(1)[0].rfind("fatal 0: ", 0), 0u) << Statuses(1)[0];

  const size_t from = host_.statusDetails.size();
  // Binds the callback to the peer; from here on its reports reach the host.
  callback.init(peer.get());
  const struct {
    PEMB::CMessage::EMsgLevel level;
    int id;
    const char* text;
  } reports[] = {
      {PEMB::CMessage::MSG_PROGRESS, 0, "\nreading\n"},
      {PEMB::CMessage::MSG_PROGRESS, 0, " <?xml not at the start"},
      {PEMB::CMessage::MSG_INFORMATION, 0, "<?xml as information"},
      {PEMB::CMessage::MSG_WARNING, 0, "slow feed"},
      {PEMB::CMessage::MSG_ERROR, -1, "CreateProcess"},
      {PEMB::CMessage::MSG_ERROR, 42, "feed failed"},
      {PEMB::CMessage::MSG_DETAIL, 0, "dropped"},
  };
  // A progress report goes out as information unless its text starts with "<?xml". Information
  // gets the "Info: " prefix. Errors become "fatal <id>: ", including a negative id. A detail
  // report is dropped.
  for (const auto& r : reports) {
    callback.reportMessage(PEMB::CMessage(r.id, r.level, r.text, "windows-1252"));
  }
  // An exception goes out as a fatal status with its own code, here 6001.
  peer->sendErrorMessage(PEMB::CException(6001, "table", "f.cpp", 1));
  EXPECT_FALSE(callback.isCancelRequested());
  EXPECT_EQ(Statuses(from), (std::vector<std::string>{
                                "information: \nreading\n []",
                                "information:  <?xml not at the start []",
                                "information: Info: <?xml as information []",
                                "warning: slow feed",
                                "fatal -1: CreateProcess",
                                "fatal 42: feed failed",
                                "fatal 6001: table",
                            }));
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);
}

// The reader's texts, which may quote a whole feed, reach the host cut to
// 999 characters and an ellipsis when they are longer than 1,000: its status
// blocks (windows-1252) and its problem entries (UTF-8), cut on whole
// characters.
TEST_F(NewsPullTest, LongMessagesReachTheHostCut) {
  // The three bytes of U+2026 in UTF-8.
  const std::string ellipsis = "\xE2\x80\xA6";
  SetBehaviour("replay");
  // Problem entries of type 3, 2 and 1 become information, warning and fatal statuses. Only the
  // entry with a title becomes a record.
  dir_.writeFile("x/y/module/output",
                 "BeginStatusMessage" + pemb_test::Repeat("\xE9", 3000) +
                     "EndStatusMessage\n"
                     "BeginResultMessage<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed>"
                     "<entry><problem_type>3</problem_type><problem_msg>" +
                     pemb_test::Repeat("i", 994) +
                     "</problem_msg></entry>"
                     "<entry><problem_type>2</problem_type><problem_msg>" +
                     pemb_test::Repeat("w\xF0\x9F\x93\xB0", 600) +
                     "</problem_msg></entry>"
                     "<entry><title>t</title></entry>"
                     "<entry><problem_type>1</problem_type><problem_msg>" +
                     pemb_test::Repeat("e", 1001) +
                     "</problem_msg></entry>"
                     "</feed>EndResultMessage\n");
  const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer({{"urls", "http://a/"}});
  int detail = 0;
  ASSERT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  const newspull_test::Drained drained = Drain(*peer);
  EXPECT_EQ(drained.records.size(), 1u);

  // A text longer than 1,000 characters keeps 999 and gains the ellipsis. For 3,000 é that is 999
  // two-byte é. The 600 "w"+emoji pairs are 1,200 characters, so 999 is 499 pairs plus "w" and no
  // emoji is split. The 994 i fit whole, and 1,001 e drop to 999.
  EXPECT_EQ(Statuses(),
            (std::vector<std::string>{
                "information: " + pemb_test::Repeat("\xC3\xA9", 999) + ellipsis + " []",
                "information: Info: " + pemb_test::Repeat("i", 994) + " []",
                "warning: " + pemb_test::Repeat("w\xF0\x9F\x93\xB0", 499) + "w" + ellipsis,
                "fatal 0: " + pemb_test::Repeat("e", 999) + ellipsis,
            }));
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);
}

// ---------------------------------------------------------------- runs

// One run of a configured peer: its result, the status lines it sent and
// the sessions left in the store.
struct Run {
  int result;
  std::vector<std::string> statuses;
  std::vector<std::string> sessions;
};

TEST_F(NewsPullTest, RunsFetchThroughTheReaderAndKeepOrDeleteTheirSession) {
  struct Case {
    const char* name;
    const char* behaviour;
    std::vector<Parameter> parameters;
    int result;
    std::vector<std::string> statuses;  // "fatal 0: *": a prefix
    // Whether the session stays in the store after the run. Only re-use with a label keeps it.
    bool sessionKept;
  };
  const Case cases[] = {
      {"a result without entries", "exitearly", {{"urls", "http://a/"}}, 0, {}, false},
      {"re-use with a label keeps the session",
       "exitearly",
       {{"urls", "http://a/"}, {"use_previous", "true"}, {"use_previous_label", "daily"}},
       0,
       {},
       true},
      {"re-use without a label",
       "exitearly",
       {{"urls", "http://a/"}, {"use_previous", "true"}},
       0,
       {"warning: No feed was persisted, since a label was not provided"},
       false},
      {"the reader answers canceled, re-use set",
       "canceled",
       {{"urls", "http://a/"}, {"use_previous", "true"}, {"use_previous_label", "daily"}},
       12,
       {},
       false},
      {"a result that is not well-formed",
       "normal",
       {{"urls", "http://a/"}, {"use_previous", "true"}, {"use_previous_label", "daily"}},
       18,
       {"information: \nreading\n []", "fatal 0: *"},
       false},
      {"no result",
       "noresult",
       {{"urls", "http://a/"}},
       18,
       {"information: \nnothing fetched\n []", "warning: getBlogData: No Result*", "fatal 0: *"},
       false},
      {"a reader killed halfway",
       "killed",
       {{"urls", "http://a/"}},
       18,
       {"information: \nstarted\n []", "warning: getBlogData: No Result*", "fatal 0: *"},
       false},
      {"the reader's errors",
       "errors",
       {{"urls", "http://a/"}},
       18,
       {"fatal 0: \nfirst failure\n", "information: \nbetween\n []", "fatal 0: \nsecond failure\n",
        "fatal 0: *"},
       false},
  };
  for (const Case& c : cases) {
    SetBehaviour(c.behaviour);
    const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer(c.parameters);
    // Only the statuses sent by this run are compared, not those of earlier cases.
    const size_t from = host_.statusDetails.size();
    int detail = 0;
    EXPECT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), c.result) << c.name;
    const std::vector<std::string> statuses = Statuses(from);
    ASSERT_EQ(statuses.size(), c.statuses.size())
        << c.name << ": " << testing::PrintToString(statuses);
    for (size_t i = 0; i < statuses.size(); ++i) {
      const std::string& expected = c.statuses[i];
      if (expected.back() == '*') {
        EXPECT_EQ(statuses[i].rfind(expected.substr(0, expected.size() - 1), 0), 0u)
            << c.name << ": " << statuses[i];
      } else {
        EXPECT_EQ(statuses[i], expected) << c.name;
      }
    }
    const std::vector<std::string> stored = StoredSessions();
    if (c.sessionKept) {
      EXPECT_EQ(stored, std::vector<std::string>{peer->getSessionId()}) << c.name;
      EXPECT_TRUE(std::filesystem::is_directory(peer->getSessionDirectory())) << c.name;
      // The kept session is deleted so the next case starts with an empty store.
      PEMB::DeleteSession(peer->getSessionId());
    } else {
      EXPECT_EQ(stored, std::vector<std::string>()) << c.name;
    }
    EXPECT_TRUE(peer->bFinishedReading()) << c.name;
    EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK) << c.name;
    // waitpid with WNOHANG returns -1 only when no child is left, running or unreaped. It would
    // return 0 or a pid if the reader process were still around.
    EXPECT_EQ(-1, ::waitpid(-1, nullptr, WNOHANG)) << c.name << ": a child was not reaped";
  }
}

TEST_F(NewsPullTest, ReUseFindsTheStoredSessionOfItsLabel) {
  const std::vector<Parameter> kept = {
      {"urls", "http://a/"}, {"use_previous", "true"}, {"use_previous_label", "daily"}};
  const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer(kept);
  int detail = 0;
  ASSERT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  const std::string first = peer->getSessionId();
  const std::string firstDirectory = peer->getSessionDirectory();
  ASSERT_EQ(StoredSessions(), std::vector<std::string>{first});

  // The same user, role and label: the stored session, kept again.
  ASSERT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  EXPECT_EQ(peer->getSessionId(), first);
  EXPECT_EQ(StoredSessions(), std::vector<std::string>{first});

  // Its directory gone: a new session; the stored one stays in the table.
  std::filesystem::remove_all(firstDirectory);
  // A stored session whose directory is missing is not reused. A new one is made and stored beside
  // it.
  ASSERT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  const std::string second = peer->getSessionId();
  EXPECT_NE(second, first);
  EXPECT_EQ(StoredSessions(), (std::vector<std::string>{first, second}));

  // Without re-use, a session of its own, deleted at the end; the stored
  // sessions of the label stay.
  const std::unique_ptr<NewsPullNodePeer> once =
      ConfiguredPeer({{"urls", "http://a/"}, {"use_previous_label", "daily"}});
  ASSERT_EQ(once->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  EXPECT_NE(once->getSessionId(), first);
  EXPECT_NE(once->getSessionId(), second);
  EXPECT_EQ(StoredSessions(), (std::vector<std::string>{first, second}));

  // The request names the session and its directory.
  std::string request;
  peer->getRequestDocument().writeToString(request);
  EXPECT_NE(request.find("sessionId=\"" + second + "\""), std::string::npos) << request;
  EXPECT_NE(request.find(peer->getSessionDirectory()), std::string::npos) << request;
  // The first session's directory is made again before both stored sessions are deleted.
  std::filesystem::create_directories(firstDirectory);
  PEMB::DeleteSession(first);
  PEMB::DeleteSession(second);
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);

  // The store keeps 128 characters of a label: a longer one never matches.
  const std::unique_ptr<NewsPullNodePeer> longer =
      ConfiguredPeer({{"urls", "http://a/"},
                      {"use_previous", "true"},
                      {"use_previous_label", std::string(129, 'L')}});
  ASSERT_EQ(longer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  const std::string third = longer->getSessionId();
  ASSERT_EQ(longer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OK);
  EXPECT_NE(longer->getSessionId(), third);
  // Each run with the 129-character label stores a new session, so both remain.
  EXPECT_EQ(StoredSessions(), (std::vector<std::string>{third, longer->getSessionId()}));
  PEMB::DeleteSession(third);
  PEMB::DeleteSession(longer->getSessionId());
}

TEST_F(NewsPullTest, RunsWithoutWorkingDataEndWith18) {
  const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer({{"urls", "http://a/"}});
  int detail = 0;

  // No data directory.
  std::filesystem::remove_all(dir_.file("data"));
  // The fatal text names the missing data directory after two spaces.
  EXPECT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OUTPUT_UNAVAILABLE);
  EXPECT_EQ(Statuses(),
            std::vector<std::string>{"fatal 0: The specified data directory does not exist:  " +
                                     dir_.file("data")});

  // The store's root cannot be made: the store's code and text.
  dir_.writeFile("data/Session", "in the way");
  const size_t from = host_.statusDetails.size();
  EXPECT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_OUTPUT_UNAVAILABLE);
  const std::vector<std::string> statuses = Statuses(from);
  ASSERT_EQ(statuses.size(), 1u);
  EXPECT_EQ(statuses[0].rfind("fatal 600", 0), 0u) << statuses[0];
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);
}

TEST_F(NewsPullTest, CancelDuringTheFetchIsSeenWhenItEnds) {
  SetBehaviour("slow");
  const std::unique_ptr<NewsPullNodePeer> peer = ConfiguredPeer({{"urls", "http://a/"}});
  int detail = 0;
  // Cancels from a second thread while beginExecution is still waiting on the "slow" reader.
  std::thread canceller([&]() {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(peer->cancelExecution(&detail), MORVEXT_OK);
  });
  EXPECT_EQ(peer->beginExecution(nullptr, host_.progress(), &detail), MORVEXT_CANCELLED);
  canceller.join();
  // A cancelled run leaves no session in the store.
  EXPECT_EQ(StoredSessions(), std::vector<std::string>());
  // After a cancelled run, asking for records answers CANCELLED too.
  EXPECT_EQ(peer->nextRecord(&detail), MORVEXT_CANCELLED);
  EXPECT_EQ(peer->endExecution(&detail), MORVEXT_OK);
}

}  // namespace

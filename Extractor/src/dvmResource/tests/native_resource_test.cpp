// The native resource: preference file, file selection and reporting, word
// lists, language-identifier and scalar settings.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "Extractor/src/dvmResource/tests/native_resource_test_util.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/TempDir.h"

namespace {

using Lines = std::vector<std::string>;
using PEMB::DvmNativeResource;
using pemb_test::NativeFixture;
using pemb_test::NativeResource;

// A preference file of the built-in defaults with the given changes.
std::string WritePref(const std::string& path, const std::function<void(PEMB::Prefer&)>& change) {
  // Starts from the built-in defaults and applies the change when one is given. It saves with
  // comments and returns the path as saveWithCommentPrefFile leaves it, since that call takes the
  // string by non-const reference.
  PEMB::Prefer pref;
  pref.loadDefaultsFromNothing();
  if (change) change(pref);
  std::string target = path;
  pref.saveWithCommentPrefFile(target);
  return target;
}

// Gives a change that sets only the minimum characters per extract, so each source of the file can
// be told apart by its number.
std::function<void(PEMB::Prefer&)> MinChars(unsigned n) {
  return [n](PEMB::Prefer& p) { p.setNumberOfCharPerExtractMin(n); };
}

// ------------------------------------------------------------ preference file

TEST(NativePreferences, NoPreferenceFileAnywhereThenRetried) {
  // With no preference file anywhere, the first getter throws 1101 and also sends it as an
  // information message.
  pemb_test::TempDir dir;
  NativeResource r(dir.path());
  const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { r->getTextLink(); });
  EXPECT_EQ(1101, thrown.code);
  EXPECT_EQ("No preference file found", thrown.message);
  ASSERT_EQ(1u, r.callback().messages().size());
  EXPECT_EQ(1101, r.callback().messages()[0].getMessageID());
  EXPECT_EQ(PEMB::CMessage::MSG_INFORMATION, r.callback().messages()[0].getMessageLevel());
  EXPECT_EQ("No preference file found", r.callback().messages()[0].getMessage());

  // Still uninitialised: the next call looks again.
  WritePref(dir.file("dvmpref.txt"), MinChars(9));
  // The failure left the resource uninitialised, so this call looks again and reads the file
  // written since.
  EXPECT_EQ(9, r->getNumberOfCharPerExtractMin());
}

struct PrefChoice {
  const char* name;
  bool givenExists;  // the preference file given to the set-up
  bool inProject;    // a dvmpref.txt in the project directory
  int expectedMinChars;
};

void PrintTo(const PrefChoice& c, std::ostream* os) { *os << c.name; }

class NativePreferenceChoice : public ::testing::TestWithParam<PrefChoice> {};

// Given file 13, project file 11, resource file (fixture) 7.
TEST_P(NativePreferenceChoice, ReadsTheFirstThatExists) {
  // Writing project/.keep creates the project directory even in cases where no dvmpref.txt goes
  // there.
  pemb_test::TempDir dir;
  const std::string project = dir.file("project");
  dir.writeFile("project/.keep", "");
  if (GetParam().inProject) WritePref(project + "/dvmpref.txt", MinChars(11));
  std::string given = dir.file("given.txt");
  if (GetParam().givenExists) WritePref(given, MinChars(13));
  // The fixture's resource directory supplies 7 when neither the given file nor the project file
  // exists.
  NativeResource r(NativeFixture("resource"), project, given);
  EXPECT_EQ(GetParam().expectedMinChars, r->getNumberOfCharPerExtractMin());
}

INSTANTIATE_TEST_SUITE_P(Cases, NativePreferenceChoice,
                         ::testing::Values(PrefChoice{"Given", true, true, 13},
                                           PrefChoice{"MissingGivenFallsToProject", false, true,
                                                      11},
                                           PrefChoice{"ThenResource", false, false, 7}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NativePreferences, BadPreferenceFilePrintsLineAndKeepsTrying) {
  pemb_test::TempDir dir;
  const std::string path = WritePref(dir.file("dvmpref.txt"), nullptr);
  std::string text = dir.readFile("dvmpref.txt");
  // Language 7 is refused by the record (1141).
  const std::size_t first = text.find('\n') + 1;
  text.replace(first, text.find('|', first) - first, " 7 ");
  dir.writeFile("dvmpref.txt", text);

  NativeResource r(dir.path());
  // The error is also printed to stdout: the text starts with " Error 1141 : at line number " and
  // ends with " in <path>" and a newline.
  testing::internal::CaptureStdout();
  const int code = pemb_test::ErrorCode([&] { r->getUserLanguage(); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(1141, code);
  EXPECT_EQ(0u, out.find(" Error 1141 : at line number ")) << out;
  EXPECT_NE(std::string::npos, out.find(" in " + path + "\n")) << out;

  // After the bad file, the resource is still uninitialised, so the corrected file is read. The
  // main language follows the user language.
  WritePref(path, [](PEMB::Prefer& p) { p.setUserLanguage(PEMB::LANG_GERMAN); });
  EXPECT_EQ(PEMB::LANG_GERMAN, r->getUserLanguage());
  EXPECT_EQ(PEMB::LANG_GERMAN, r->getMainLanguage());
}

TEST(NativePreferences, UnreadablePreferenceFileIsAnError) {
  pemb_test::TempDir dir;
  // Writing a file inside "dvmpref.txt" makes it a directory, which exists but cannot be read as a
  // file, and that gives 1137.
  dir.writeFile("dvmpref.txt/inside", "");  // a directory where the file should be
  NativeResource r(dir.path());
  EXPECT_EQ(1137, pemb_test::ErrorCode([&] { r->getTextLink(); }));
}

TEST(NativePreferences, UninitializeRereadsTheFile) {
  pemb_test::TempDir dir;
  const std::string path = WritePref(dir.file("dvmpref.txt"), MinChars(3));
  NativeResource r(dir.path());
  EXPECT_EQ(3, r->getNumberOfCharPerExtractMin());
  // The rewritten file is ignored while the values read first are kept, until uninitialize makes
  // the next getter read the file again.
  WritePref(path, MinChars(4));
  EXPECT_EQ(3, r->getNumberOfCharPerExtractMin());
  r->uninitialize();
  EXPECT_EQ(4, r->getNumberOfCharPerExtractMin());
}

// ------------------------------------------------------------ files

TEST(NativeFiles, ProjectFileWinsOverResourceFile) {
  // The project's mtag.txt takes the place of the resource's file entirely.
  NativeResource withProject(NativeFixture("resource"), NativeFixture("project"));
  Lines tags;
  withProject->getTags(tags);
  EXPECT_EQ(Lines{"<PROJECT>"}, tags);

  // An empty project directory: the resource directory only.
  NativeResource resourceOnly(NativeFixture("resource"));
  resourceOnly->getTags(tags);
  // Lines of mtag.txt starting with '#' are kept as tags, not skipped as comments.
  EXPECT_EQ((Lines{"#not a comment here", "<TITLE>"}), tags);
}

TEST(NativeFiles, EachExistingFileAnnouncedOnce) {
  NativeResource r(NativeFixture("resource"));
  // Detail messages go out only with sendDetails. The preference file is announced first, each
  // file only once however often it is read, and a missing file not at all.
  r.callback().sendDetails = true;
  Lines lines;
  r->getTags(lines);
  r->getTags(lines);
  r->getKeys(lines);
  r->getDocIds(lines);  // docId.txt does not exist

  std::vector<std::string> texts;
  for (const auto& m : r.callback().messages()) {
    EXPECT_EQ(1179, m.getMessageID());
    EXPECT_EQ(PEMB::CMessage::MSG_DETAIL, m.getMessageLevel());
    texts.push_back(m.getMessage());
  }
  const std::string prefix = "Native file loaded: " + NativeFixture("resource") + "/";
  EXPECT_EQ((Lines{prefix + "dvmpref.txt", prefix + "mtag.txt", prefix + "mclef.txt"}), texts);
}

TEST(NativeFiles, TypeIteratorAnnouncesTypeFileBeforeEntityFile) {
  NativeResource r(NativeFixture("resource"));
  r.callback().sendDetails = true;
  // Creating the iterator is enough to load, and to announce in this order, the preference, type
  // and entity files, before any next call.
  std::unique_ptr<PEMB::IDvmResourceTypeIterator> types(r->createTypeIterator());
  std::vector<std::string> texts;
  for (const auto& m : r.callback().messages()) texts.push_back(m.getMessage());
  const std::string prefix = "Native file loaded: " + NativeFixture("resource") + "/";
  EXPECT_EQ((Lines{prefix + "dvmpref.txt", prefix + "TermTypingConf.txt",
                   prefix + "NonLingEntitiesConf.txt"}),
            texts);
}

TEST(NativeFiles, NoAnnouncementWithoutDetails) {
  NativeResource r(NativeFixture("resource"));
  Lines lines;
  r->getTags(lines);
  EXPECT_TRUE(r.callback().messages().empty());
}

struct ListCase {
  const char* name;
  // A pointer to the getter under test, called on the resource through ->*.
  void (DvmNativeResource::*get)(std::vector<std::string>&);
  Lines expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class NativeWordLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(NativeWordLists, ReadsItsFiles) {
  NativeResource r(NativeFixture("resource"));
  // The "stale" entry shows whether a getter replaces its output: all of them do except the
  // Japanese algorithms getter, which leaves it as it was.
  Lines out = {"stale"};
  ((*r).*GetParam().get)(out);
  EXPECT_EQ(GetParam().expected, out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NativeWordLists,
    ::testing::Values(
        ListCase{"Keys", &DvmNativeResource::getKeys, {"TITLE:"}},
        ListCase{
            "LanguageUserTerms", &DvmNativeResource::getLanguageUserAddedTerms, {"house\tN\t1"}},
        // syn.add only: old.add is commented out and notes.txt is no ".add".
        ListCase{"SynonymRuleFiles", &DvmNativeResource::getUserSynonyms, {"car\tautomobile"}},
        ListCase{"AbbreviationsLanguageThenUser",
                 &DvmNativeResource::getAbbreviationTerms,
                 {"e.g.", "i.e."}},
        ListCase{
            "NormalisationsUserOnly", &DvmNativeResource::getNormalizationTerms, {"colour\tcolor"}},
        ListCase{"MissingFileEmpties", &DvmNativeResource::getDocIds, {}},
        ListCase{"JapaneseAlgorithmsUntouched",
                 &DvmNativeResource::getTextLinkJapaneseAlgorithms,
                 {"stale"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A rule file named in synonymConf.txt is found below the resource directory,
// in a subdirectory or beside it, or used as given when absolute.
TEST(NativeFileNames, RuleFilesAreFoundWhereTheyAreNamed) {
  // Rule files are placed in a subdirectory, beside the resource directory, and under a name
  // containing "..", which here is allowed.
  pemb_test::TempDir dir;
  dir.writeFile("beside.add", "beside\n");
  dir.writeFile("res/sub/rule.add", "inside\n");
  dir.writeFile("res/a..b.add", "dots\n");
  WritePref(dir.file("res/dvmpref.txt"), nullptr);
  // Each line names the rule file another way: a subdirectory path, a name with inner dots, a
  // relative path leading up out of the directory, and an absolute path.
  for (const std::string& line : {std::string("sub/rule.add"), std::string("a..b.add"),
                                  std::string("../beside.add"), dir.file("beside.add")}) {
    // synonymConf.txt is rewritten and a new resource built for each form, so no result is carried
    // over from the previous one.
    dir.writeFile("res/synonymConf.txt", line + "\n");
    NativeResource r(dir.file("res"));
    Lines out;
    r->getUserSynonyms(out);
    EXPECT_EQ(1u, out.size()) << line;
  }
}

// ------------------------------------------------------------ language identifier

TEST(NativeLangId, SettingsFromFile) {
  // Every language-identifier value here comes from the fixture's files and differs from the
  // defaults in the next test.
  NativeResource r(NativeFixture("resource"));
  EXPECT_FALSE(r->getLangIdUseFirstSupportedLanguage());
  EXPECT_EQ("english", r->getLangIdFallbackLanguage());
  EXPECT_EQ(0, r->getLangIdNumCharsToTest());
  EXPECT_TRUE(r->getLangIdVerbose());
  EXPECT_EQ("lid.log", r->getLogFile());
  Lines files;
  r->getLangIdConfFiles(files);
  EXPECT_EQ((Lines{"en.lm", "fr.lm"}), files);
}

// Without LangIdentifier.ini (and without any preference file, which these
// settings do not need).
TEST(NativeLangId, Defaults) {
  pemb_test::TempDir dir;
  // The conf file's "#c" line is a comment, so only model.lm is listed.
  dir.writeFile("LangIdentifierConf.txt", "#c\nmodel.lm\n");
  NativeResource r(dir.path());
  EXPECT_TRUE(r->getLangIdUseFirstSupportedLanguage());
  EXPECT_EQ("ignore", r->getLangIdFallbackLanguage());
  EXPECT_EQ(2048, r->getLangIdNumCharsToTest());
  EXPECT_FALSE(r->getLangIdVerbose());
  EXPECT_EQ("LangIdentifier.log", r->getLogFile());
  Lines files;
  r->getLangIdConfFiles(files);
  EXPECT_EQ(Lines{"model.lm"}, files);
}

// ------------------------------------------------------------ scalar settings

TEST(NativeSettings, FromPreferencesAndConstants) {
  // These come from the preference file or are fixed by the native resource. The JMA iterator is
  // always nullptr here, whatever name is given.
  NativeResource r(NativeFixture("resource"));
  EXPECT_EQ(PEMB::LANG_ENGLISH, r->getMainLanguage());
  EXPECT_EQ(r->getUserLanguage(), r->getMainLanguage());
  EXPECT_EQ(7, r->getNumberOfCharPerExtractMin());
  EXPECT_EQ(300, r->getNumberOfCharPerExtractMax());
  EXPECT_EQ("ptnmatcher.txt", r->getTextLinkOutputFile());
  EXPECT_EQ(1, r->getNbThreads());
  EXPECT_EQ("", r->getParseSolution());
  EXPECT_FALSE(r->getTextLinkManageDBL());
  EXPECT_TRUE(r->getCreateMinimalModel());
  EXPECT_TRUE(r->getOptimiseSpeed());
  EXPECT_FALSE(r->getShowJapaneseNativeResult());
  EXPECT_EQ(nullptr, r->createJmaIterator("any"));
  EXPECT_EQ(static_cast<PEMB::ICallback*>(&r.callback()), r->getProcessCallback());
}

TEST(NativeSettings, EmptyTextsNeedNoPreferenceFile) {
  pemb_test::TempDir dir;
  // No message is sent, so these getters do not look for a preference file at all.
  NativeResource r(dir.path());
  EXPECT_EQ("", r->getFilteringDirectory());
  EXPECT_EQ("", r->getSortDate());
  EXPECT_EQ("", r->getLWTranslationDirectory());
  EXPECT_EQ("", r->getTLAJapaneseSenseMode());
  EXPECT_TRUE(r.callback().messages().empty());
}

}  // namespace

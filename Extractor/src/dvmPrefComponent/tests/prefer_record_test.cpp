/*
 * Unit tests for the preference record Prefer and its OutputSet. They check which values each
 * setter accepts or refuses, and what a refusal throws. They track when the changed flag is raised
 * and that nothing lowers it. They also check when setOutputMode re-reads the output set, and how
 * mode words and bit strings turn into output flags. Constructor values and
 * loadDefaultsFromNothing values are checked against each other. Most cases build a fresh Prefer,
 * so no state carries over between checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/DvmPref.h"
#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmPrefComponent/tests/pref_test_util.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/ZefoFixture.h"

namespace {

using namespace PEMB;

// Empty fixture; the tests only inherit the shared setup and teardown of ZefoFixture.
class PreferRecordTest : public pemb_test::ZefoFixture {};

// One table row: a setter and a matching reader, the values the setter must take and refuse, and
// the error code and message a refusal must carry.
struct SetterCheck {
  const char* name;
  std::function<void(Prefer&, int)> set;
  std::function<int(Prefer&)> get;  // reads back through the file layout
  std::vector<int> accepted;
  std::vector<int> refused;
  int code;
  const char* message;
};

// Reads the snapshot line at the given number and parses it as an int. std::stoi throws if that
// line does not start with a number, which fails the test.
int fileValue(Prefer& pref, int line) { return std::stoi(pref_test::snapshotLine(pref, line)); }

TEST_F(PreferRecordTest, SettersRefuseOutOfRangeValuesAndKeepTheOldOne) {
  // Accepted sets may have gaps. The language row, for example, takes 0 to 6, 8 and 10 to 12 but
  // refuses 7 and 9 as well as 13, 100 and -1.
  const std::vector<SetterCheck> table = {
      {"setUserLanguage",
       [](Prefer& p, int v) { p.setUserLanguage(static_cast<eLang>(v)); },
       [](Prefer& p) { return static_cast<int>(p.getUserLanguage()); },
       {0, 1, 2, 3, 4, 5, 6, 8, 10, 11, 12},
       {7, 9, 13, 100, -1},
       1141,
       "DVMPREF_LANGUAGE_ERROR"},
      {"setTextualUnity",
       [](Prefer& p, int v) { p.setTextualUnity(static_cast<DVM_TEXTUAL_UNITY>(v)); },
       [](Prefer& p) { return static_cast<int>(p.getTextualUnity()); },
       {0, 1},
       {2, -1},
       1144,
       "DVMPREF_TEXTUAL_MODE_ERROR"},
      {"setDocumentType",
       [](Prefer& p, int v) { p.setDocumentType(static_cast<DVM_DOCUMENT_TYPE>(v)); },
       [](Prefer& p) { return static_cast<int>(p.getDocumentType()); },
       {0, 1, 2, 3, 4},
       {5, -1},
       1145,
       "DVMPREF_DOCUMENT_TYPE_ERROR"},
      {"setNbDocUsedToCalculateClusters",
       [](Prefer& p, int v) { p.setNbDocUsedToCalculateClusters(v); },
       [](Prefer& p) { return fileValue(p, 6); },
       {1, 3000},
       {0, -5},
       1146,
       "DVMPREF_NB_DOCUMENT_USED_ERROR"},
      {"setCpuOptForExtractor",
       [](Prefer& p, int v) { p.setCpuOptForExtractor(v); },
       [](Prefer& p) { return fileValue(p, 10); },
       {0, 1},
       {2, -1},
       1149,
       "DVMPREF_CPU_OPT_ERROR"},
      {"setMemOptForServer",
       [](Prefer& p, int v) { p.setMemOptForServer(v); },
       [](Prefer& p) { return fileValue(p, 11); },
       {0, 1},
       {2},
       1150,
       "DVMPREF_MEMORY_OPT_ERROR"},
      {"setClusterAlgo",
       [](Prefer& p, int v) { p.setClusterAlgo(v); },
       [](Prefer& p) { return fileValue(p, 12); },
       {0, 1},
       {2},
       1151,
       "DVMPREF_CLUSTERING_ALGO_ERROR"},
      {"setNbOfCoOccurMin",
       [](Prefer& p, int v) { p.setNbOfCoOccurMin(v); },
       [](Prefer& p) { return fileValue(p, 14); },
       {1, 7},
       {0, -1},
       1152,
       "DVMPREF_NBOFCOOCCURMIN_ERROR"},
      {"setNbOfWordsPerClusterMax",
       [](Prefer& p, int v) { p.setNbOfWordsPerClusterMax(v); },
       [](Prefer& p) { return fileValue(p, 15); },
       {1, 10},
       {0},
       1153,
       "DVMPREF_NBOFWORDSPERCLUSTERMAX_ERROR"},
      {"setJapKeyRank",
       [](Prefer& p, int v) { p.setJapKeyRank(v); },
       [](Prefer& p) { return fileValue(p, 27); },
       {0, 4},
       {5, -1},
       1159,
       "DVMPREF_JAP_KEY_RANK_ERROR"},
      {"setExtractionPatterns",
       [](Prefer& p, int v) { p.setExtractionPatterns(static_cast<DVM_XTPATTERN_TYPE>(v)); },
       [](Prefer& p) { return static_cast<int>(p.getExtractionPatterns()); },
       {0, 1},
       {2},
       1161,
       "DVMPREF_EXTRACT_PATTERN_ERROR"},
  };
  for (const SetterCheck& row : table) {
    SCOPED_TRACE(row.name);
    for (int value : row.accepted) {
      // A new record for every value, so the value stored for one case cannot hide a failure in
      // the next.
      Prefer pref;
      // Loading defaults first gives the reader a defined value to compare against when a setter
      // refuses.
      pref.loadDefaultsFromNothing();
      EXPECT_NO_THROW(row.set(pref, value)) << value;
      EXPECT_EQ(row.get(pref), value);
    }
    for (int value : row.refused) {
      Prefer pref;
      pref.loadDefaultsFromNothing();
      // Taken before the failing call so the check below can show that a refusal leaves the stored
      // value as it was.
      const int before = row.get(pref);
      const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { row.set(pref, value); });
      EXPECT_EQ(thrown.code, row.code) << value;
      EXPECT_EQ(thrown.message, row.message);
      EXPECT_NE(thrown.file.find("Prefer"), std::string::npos) << thrown.file;
      EXPECT_EQ(row.get(pref), before);
      // Loading defaults does not raise the flag, so a raised flag here could only come from the
      // refused call.
      EXPECT_FALSE(pref.isParametersChanged());
    }
  }
}

// The flag rises only when a setter stores a value that differs from the current one. Once raised,
// it stays raised.
TEST_F(PreferRecordTest, ChangedFlagFollowsDifferingValuesOnly) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  EXPECT_FALSE(pref.isParametersChanged());
  // The test expects each of these four values to equal what loadDefaultsFromNothing stored, so
  // none of them raises the flag.
  pref.setUserLanguage(LANG_ENGLISH);  // already the default
  pref.setLWSourceLanguage("ara");
  pref.setUpperCaseAlgorithm(true);
  pref.setMemorySize(150);
  EXPECT_FALSE(pref.isParametersChanged());

  pref.setMemorySize(512);
  EXPECT_TRUE(pref.isParametersChanged());
  pref.setMemorySize(150);
  EXPECT_TRUE(pref.isParametersChanged()) << "nothing clears the flag";
}

// changeValueIfNeeded returns true only when it overwrites the target. The test checks this for
// int, std::string and bool, and checks that the flag follows the return value.
TEST_F(PreferRecordTest, ChangeValueIfNeededAnswersWhetherItStored) {
  Prefer pref;
  int number = 3;
  EXPECT_FALSE(pref.changeValueIfNeeded(number, 3));
  EXPECT_FALSE(pref.isParametersChanged());
  EXPECT_TRUE(pref.changeValueIfNeeded(number, 4));
  EXPECT_EQ(number, 4);
  EXPECT_TRUE(pref.isParametersChanged());

  // A second record, so the string and bool checks start with the flag lowered.
  Prefer other;
  std::string text = "a";
  EXPECT_FALSE(other.changeValueIfNeeded(text, std::string("a")));
  bool flag = false;
  EXPECT_FALSE(other.changeValueIfNeeded(flag, false));
  EXPECT_FALSE(other.isParametersChanged());
  EXPECT_TRUE(other.changeValueIfNeeded(flag, true));
  EXPECT_TRUE(other.isParametersChanged());
}

// These three setters store their value but never raise the flag, even on a record built without
// defaults.
TEST_F(PreferRecordTest, SettersThatNeverMarkTheRecord) {
  Prefer pref;
  pref.setUseInvalidChars(true);
  pref.setInvalidChars("0x41,0x42");
  pref.setLoadTrace(true);
  EXPECT_TRUE(pref.getUseInvalidChars());
  EXPECT_EQ(pref.getInvalidChars(), "0x41,0x42");
  EXPECT_TRUE(pref.getLoadTrace());
  EXPECT_FALSE(pref.isParametersChanged());
}

TEST_F(PreferRecordTest, TextEncodingStoresTheIdAndMarksForAnyName) {
  Prefer pref;
  // On a newly built record, an empty name gives id 0 and leaves the flag lowered.
  pref.setTextEncoding("");
  EXPECT_EQ(pref.getTextEncoding(), 0);
  EXPECT_FALSE(pref.isParametersChanged());

  pref.loadDefaultsFromNothing();
  ASSERT_EQ(pref.getTextEncoding(), -2);
  // After defaults the id is -2, and "auto" keeps it at -2, yet the flag still rises.
  pref.setTextEncoding("auto");
  EXPECT_EQ(pref.getTextEncoding(), -2);
  EXPECT_TRUE(pref.isParametersChanged()) << "marked even when the id stays";

  pref.setTextEncoding("utf-8");
  EXPECT_EQ(pref.getTextEncoding(), 229);
  // An unknown name stores 0 rather than keeping the previous id 229.
  pref.setTextEncoding("no-such-encoding");
  EXPECT_EQ(pref.getTextEncoding(), 0);
}

TEST_F(PreferRecordTest, OutputModeReReadsTheOutputSetOnlyWhenItChanges) {
  Prefer pref;
  pref.setOutputMode("grava3");
  // The reference is held across the later setOutputMode calls, so the test expects the same
  // object to be updated in place.
  const OutputSet& set = pref.getOutputSet();
  EXPECT_TRUE(set.isDicoDat());
  EXPECT_TRUE(set.isSubsDat());
  EXPECT_FALSE(set.isDvmServerDat());
  EXPECT_FALSE(set.isNbExtDat());
  EXPECT_TRUE(set.isPextraTra());
  EXPECT_TRUE(set.isXtOutputType());
  EXPECT_TRUE(set.isXtOutputTerms());
  EXPECT_FALSE(set.isXtOutputDocument());
  EXPECT_FALSE(set.isMorvExports());
  EXPECT_TRUE(set.isGrava3());

  // Switching to "mine" turns on DvmServerDat and DicoFreq and turns off the Xt outputs. The
  // Grava3 mark set by "grava3" stays.
  pref.setOutputMode("mine");
  EXPECT_TRUE(set.isDvmServerDat());
  EXPECT_TRUE(set.isDicoFreq());
  EXPECT_FALSE(set.isXtOutput());
  EXPECT_TRUE(set.isGrava3()) << "the mark outlives the mode";

  Prefer fresh;
  fresh.loadDefaultsFromNothing();
  EXPECT_EQ(fresh.getOutputMode(), "grava3");
  // Defaults already set the mode text to "grava3" without reading the set. Giving the same text
  // again reads nothing, so every flag stays off.
  fresh.setOutputMode("grava3");
  EXPECT_FALSE(fresh.getOutputSet().isDicoDat()) << "the same text does not re-read the set";
  EXPECT_FALSE(fresh.getOutputSet().isGrava3());
}

// Flag indices 0 to 12 follow the order of the accessors in actual. In a bit string, a '1' at
// position i turns on flag i: "0101" turns on flags 1 and 3. Characters past the thirteenth are
// ignored. A string with a non-bit character, an upper-case word or an empty mode turns on
// nothing.
TEST(PrefOutputSetTest, ModeWordsAndBitStrings) {
  struct Case {
    const char* mode;
    std::vector<int> flags;
  };
  const std::vector<Case> cases = {
      {"xml", {9, 10, 11, 12}},
      {"grava2", {0, 1, 4, 6, 7, 8}},
      {"mine", {0, 1, 2, 3, 4, 5}},
      {"0101", {1, 3}},
      {"11111111111111111", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"0000x0", {}},
      {"XML", {}},  // mode words are case-sensitive
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    OutputSet set(c.mode);
    const bool actual[13] = {set.isDicoDat(),      set.isSubsDat(),       set.isDvmServerDat(),
                             set.isNbExtDat(),     set.isPextraTra(),     set.isDicoFreq(),
                             set.isMorvExport1(),  set.isMorvExport2(),   set.isMorvExport3(),
                             set.isXtOutputType(), set.isXtOutputTerms(), set.isXtOutputDocument(),
                             set.isXtOutputFile()};
    for (int i = 0; i < 13; ++i) {
      bool expected = false;
      // A flag is expected on only when its index appears in the case's list.
      for (int f : c.flags) expected = expected || f == i;
      EXPECT_EQ(actual[i], expected) << "flag " << i;
    }
    EXPECT_FALSE(set.isGrava3());
  }
  // init with a new string clears the output flags but keeps the Grava3 mark from construction.
  OutputSet set("grava3");
  set.init("000");
  EXPECT_FALSE(set.isDicoDat());
  EXPECT_TRUE(set.isGrava3());
}

// loadDefaultsFromNothing returns 0 and resets the preference values. It leaves the load trace,
// the changed flag, the output set and the file name as they were.
TEST_F(PreferRecordTest, DefaultsLeaveFileNameDataDirTraceAndFlagAlone) {
  Prefer pref;
  pref.setLoadTrace(true);
  pref.setTempDirPath("/work");
  ASSERT_TRUE(pref.isParametersChanged());
  // "xml" turns on flag 12 (isXtOutputFile). The check after the defaults shows the set keeps that
  // flag.
  pref.setOutputMode("xml");
  EXPECT_EQ(pref.loadDefaultsFromNothing(), 0);
  EXPECT_TRUE(pref.getLoadTrace());
  EXPECT_TRUE(pref.isParametersChanged());
  EXPECT_TRUE(pref.getOutputSet().isXtOutputFile()) << "the output set is not re-read";
  EXPECT_EQ(pref.getPrefFileName(), "");

  EXPECT_EQ(pref.getUserLanguage(), LANG_ENGLISH);
  EXPECT_EQ(pref.getNumberOfCharPerExtractMax(), 300u);
  EXPECT_EQ(pref.getTextualUnity(), DVM_TEXTUAL_UNITY_DOCUMENT);
  EXPECT_TRUE(pref.getNormalization());
  EXPECT_TRUE(pref.getUseInvalidChars());
  EXPECT_EQ(pref.getLWLinkType(), 1u);
  EXPECT_EQ(pref.getDbCache(), 2000u);
  EXPECT_FALSE(pref.getLWHostName().empty());
}

// Factory kind 0 gives a record whose constructor values differ from the defaults. DbCache, for
// example, is 50000 before loading defaults and 2000 after, and UseInvalidChars goes from false to
// true.
TEST_F(PreferRecordTest, ConstructorValuesAndConstantAnswers) {
  std::unique_ptr<DvmPref> pref(DvmPrefFactory::createDvmPref(0));
  EXPECT_EQ(pref->getExtractFrequency(), 1u);
  EXPECT_EQ(pref->getMaxWordLength(), 25u);
  EXPECT_FALSE(pref->getUseInvalidChars());
  EXPECT_EQ(pref->getLoadPolicy(), 0u);
  EXPECT_EQ(pref->getDbCache(), 50000u);
  EXPECT_EQ(pref->getOutputMode(), "");
  EXPECT_FALSE(pref->isParametersChanged());

  pref->loadDefaultsFromNothing();
  EXPECT_FALSE(pref->getPersonGrouping());
  EXPECT_TRUE(pref->getTextLinkHitOnly());
  EXPECT_TRUE(pref->getSaveResultInRepository());
  EXPECT_TRUE(pref->getSaveMatchInRepository());
  EXPECT_EQ(pref->getTermContainerDepth(), 5);

  // initParams does not read this text into the language: the language stays English and the flag
  // stays lowered.
  std::string ignored = "-lang 7";
  pref->initParams(ignored);
  EXPECT_EQ(pref->getUserLanguage(), LANG_ENGLISH);
  EXPECT_FALSE(pref->isParametersChanged());
}

}  // namespace

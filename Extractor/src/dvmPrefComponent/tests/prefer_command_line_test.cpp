/*
 * Drives Prefer::init with built argument vectors and checks the settings it applies and the
 * pass-through list of arguments it leaves unconsumed. Every table case starts from the defaults
 * with German filtering off, after a first parse of {"prog", "previous"}. A later parse can then
 * be seen either to replace that list or, on a refused value, to leave it. Further tests cover the
 * changed mark, the error of a refused accuracy, the list held by copies, the boolean-word matcher
 * and the usage text.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmPrefComponent/tests/pref_test_util.h"
#include "common/CException.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"

namespace {

using namespace PEMB;
using pref_test::snapshotLine;

// Runs the parse over a vector of texts, ended by a null entry as a program's
// own argument vector is.
void run(Prefer& pref, const std::vector<std::string>& args) {
  // The copies keep the texts alive and writable for the call, since init takes non-const char
  // pointers; the count passed excludes the closing null entry.
  std::vector<std::string> copies = args;
  std::vector<char*> argv;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pref.init(static_cast<int>(args.size()), argv.data());
}

std::vector<std::string> passThrough(const Prefer& pref) {
  std::vector<std::string> kept;
  char** argv = pref.getPassThroughArgv();
  for (int j = 0; j < pref.getPassThroughArgc(); ++j) kept.push_back(argv[j]);
  // A list that exists must have a null right after its kept entries and another one after that,
  // so both slots are read.
  if (argv != nullptr) {
    EXPECT_EQ(argv[pref.getPassThroughArgc()], nullptr);
    EXPECT_EQ(argv[pref.getPassThroughArgc() + 1], nullptr);
  }
  return kept;
}

// One row of the table: the vector to parse, an optional check of the resulting record, the
// pass-through list expected afterwards and the error code expected.
struct CommandCase {
  std::vector<std::string> args;
  std::function<void(Prefer&)> check;
  std::vector<std::string> kept;
  int code;  // 0: no failure
};

class PrefCommandLineTest : public pemb_test::ZefoFixture {};

TEST_F(PrefCommandLineTest, ArgumentVectorsGiveSettingsAndPassThroughList) {
  const std::vector<CommandCase> cases = {
      {{"prog", "-lang", "5", "-minext", "2", "-maxext", "900"},
       [](Prefer& p) {
         // A value can follow its option as the next argument.
         EXPECT_EQ(p.getUserLanguage(), LANG_SPANISH);
         EXPECT_EQ(p.getNumberOfCharPerExtractMin(), 2u);
         EXPECT_EQ(p.getNumberOfCharPerExtractMax(), 900u);
       },
       {},
       0},
      {{"prog", "-lang=10", "-struc=3", "-freq=4", "-paragraph"},
       [](Prefer& p) {
         // The "-option=value" form carries the value inside the same argument.
         EXPECT_EQ(p.getUserLanguage(), LANG_ITALIAN);
         EXPECT_EQ(p.getDocumentType(), DVM_DOCUMENT_TYPE_DATABASE_TEXT);
         EXPECT_EQ(p.getFrequency(), 4u);
         EXPECT_EQ(p.getTextualUnity(), DVM_TEXTUAL_UNITY_PARAGRAPH);
       },
       {},
       0},
      {{"prog", "-paragraph", "-document", "-struc", "4", "-freq", "6"},
       [](Prefer& p) {
         // Given both -paragraph and -document, the later one decides the textual unity.
         EXPECT_EQ(p.getTextualUnity(), DVM_TEXTUAL_UNITY_DOCUMENT);
         EXPECT_EQ(p.getDocumentType(), DVM_DOCUMENT_TYPE_XML_DATABASE_TEXT);
         EXPECT_EQ(p.getFrequency(), 6u);
       },
       {},
       0},
      {{"prog", "-MAXWORDLENGTH", "40", "-XtrFreq", "9", "-maxext", "0"},
       [](Prefer& p) {
         // These spellings are recognised as written, while "-Lang" in a later case is passed
         // through, so spellings are not interchangeable. A maximum extract of 0 is accepted.
         EXPECT_EQ(p.getMaxWordLength(), 40u);
         EXPECT_EQ(p.getExtractFrequency(), 9u);
         EXPECT_EQ(p.getNumberOfCharPerExtractMax(), 0u);
       },
       {},
       0},
      {{"prog", "-uppercase", "no"},
       [](Prefer& p) { EXPECT_FALSE(p.getUpperCaseAlgorithm()); },
       {},
       0},
      {{"prog", "-uppercase", "no", "-nouppercase", "no"},
       [](Prefer& p) { EXPECT_TRUE(p.getUpperCaseAlgorithm()); },
       {},
       0},
      {{"prog", "-nouppercase", "corpus.txt"},
       [](Prefer& p) { EXPECT_FALSE(p.getUpperCaseAlgorithm()); },
       {"corpus.txt"},
       0},
      {{"prog", "-nouppercase", "-uppercase", "file.txt"},
       [](Prefer& p) { EXPECT_TRUE(p.getUpperCaseAlgorithm()); },
       {"file.txt"},
       0},
      {{"prog", "-lang"},
       [](Prefer& p) { EXPECT_EQ(p.getUserLanguage(), LANG_ENGLISH); },
       {"-lang"},
       0},
      {{"prog", "-maxext"},
       [](Prefer& p) {
         // A trailing -maxext is consumed without a value: the maximum keeps 300 and the memory
         // size stays 0. A bare trailing -m, two cases on, sets 150 instead.
         EXPECT_EQ(p.getMemorySize(), 0u);
         EXPECT_EQ(p.getNumberOfCharPerExtractMax(), 300u);
       },
       {},
       0},
      {{"prog", "-m512"}, [](Prefer& p) { EXPECT_EQ(p.getMemorySize(), 512u); }, {}, 0},
      {{"prog", "-m", "512", "x"}, [](Prefer& p) { EXPECT_EQ(p.getMemorySize(), 512u); }, {"x"}, 0},
      {{"prog", "-m"}, [](Prefer& p) { EXPECT_EQ(p.getMemorySize(), 150u); }, {}, 0},
      {{"prog", "-encoding", "AUTOMATIC"},
       [](Prefer& p) { EXPECT_EQ(p.getTextEncoding(), -2); },
       {},
       0},
      {{"prog", "-enc", "utf-8"}, [](Prefer& p) { EXPECT_EQ(p.getTextEncoding(), 229); }, {}, 0},
      {{"prog", "-enc"}, [](Prefer& p) { EXPECT_EQ(p.getTextEncoding(), -2); }, {"-enc"}, 0},
      {{"prog", "-ptnmatcher", "yes"},
       [](Prefer& p) {
         // A boolean word after -ptnmatcher turns links on and keeps the ini file
         // "ptnmatcher.ini"; the next case shows another word taken as the ini path.
         EXPECT_TRUE(p.getTextLink());
         EXPECT_EQ(p.getTextLinkIniFile(), "ptnmatcher.ini");
       },
       {},
       0},
      {{"prog", "-ptnmatcher", "rules/my.ini"},
       [](Prefer& p) {
         EXPECT_TRUE(p.getTextLink());
         EXPECT_EQ(p.getTextLinkIniFile(), "rules/my.ini");
       },
       {},
       0},
      {{"prog", "-permutlvl", "3"},
       [](Prefer& p) { EXPECT_EQ(p.getNumberOfPlainPermutedWords(), 3u); },
       {},
       0},
      // The last argument has no value to give.
      {{"prog", "-permutlvl"},
       [](Prefer& p) { EXPECT_EQ(p.getNumberOfPlainPermutedWords(), 2u); },
       {"-permutlvl"},
       0},
      {{"prog", "-ptnmatcher"},
       [](Prefer& p) { EXPECT_FALSE(p.getTextLink()); },
       {"-ptnmatcher"},
       0},
      {{"prog", "-outputdir", "/tmp/out", "keep", "-rootdir", "r", "-dvmpref", "d"},
       nullptr,
       {"keep"},
       0},
      {{"prog", "-outputdir"}, nullptr, {"-outputdir"}, 0},
      {{"prog", "-a"}, [](Prefer& p) { EXPECT_FALSE(p.getGermanFiltering()); }, {"-a"}, 0},
      {{"prog", "-a", "x", "-a"},
       [](Prefer& p) { EXPECT_FALSE(p.getGermanFiltering()); },
       {"x", "-a"},
       0},
      {{"prog", "-a", "-p"}, [](Prefer& p) { EXPECT_TRUE(p.getGermanFiltering()); }, {"-p"}, 0},
      {{"/opt/bin/dvmmorv", "-a"}, [](Prefer& p) { EXPECT_TRUE(p.getGermanFiltering()); }, {}, 0},
      {{"prog", "-transacc", "7"}, [](Prefer& p) { EXPECT_EQ(p.getLWTransAccuracy(), 7u); }, {}, 0},
      {{"prog", "-nonling", "0", "-uniterm", "-dyna", "-normalize", "false", "-fuzzy", "<true>"},
       [](Prefer& p) {
         // -uniterm and -dyna switch on with no value after them, and "0", "false" and "<true>"
         // are taken as boolean words.
         EXPECT_FALSE(p.getExtractNonLingEntities());
         EXPECT_TRUE(p.getUnitermExtraction());
         EXPECT_EQ(p.getExtractionPatterns(), DVM_XTPATTERN_DYNAMIC);
         EXPECT_FALSE(p.getNormalization());
         EXPECT_TRUE(p.getFuzzyGrouping());
       },
       {},
       0},
      {{"prog", "-Dyna", "no", "-fuzzywlen", "8", "-output", "xml", "-t", "-num"},
       [](Prefer& p) {
         // "-Dyna no" gives the hard-coded patterns. The xml output mode also makes the output set
         // report an output file, and -t and -num switch on with no value.
         EXPECT_EQ(p.getExtractionPatterns(), DVM_XTPATTERN_HARD_CODED);
         EXPECT_EQ(p.getFuzzyGroupingMinChar(), 8u);
         EXPECT_EQ(p.getOutputMode(), "xml");
         EXPECT_TRUE(p.getOutputSet().isXtOutputFile());
         EXPECT_TRUE(p.getCheckValidFileExtension());
         EXPECT_TRUE(p.getExtractDigitAsAdjectives());
       },
       {},
       0},
      {{"prog", "-ptnoutput", "o.txt", "-ptnoutputmode", "xml", "-loadpolicy", "2", "-dbcache",
        "10"},
       [](Prefer& p) {
         // Plain text and number values of the link output and loading options, stored as given.
         EXPECT_EQ(p.getTextLinkOutputFile(), "o.txt");
         EXPECT_EQ(p.getTextLinkOutputMode(), "xml");
         EXPECT_EQ(p.getLoadPolicy(), 2u);
         EXPECT_EQ(p.getDbCache(), 10u);
       },
       {},
       0},
      {{"prog", "-useinvalidchars", "0", "-LOADTRACE", "-reusetrans", "y", "-nofilter", "n"},
       [](Prefer& p) {
         // -LOADTRACE is recognised in capitals and switches on with no value.
         EXPECT_FALSE(p.getUseInvalidChars());
         EXPECT_TRUE(p.getLoadTrace());
         EXPECT_TRUE(p.getLWReuseTrans());
         EXPECT_FALSE(p.getLWSuspendInvalidChar());
       },
       {},
       0},
      {{"prog", "-INVALIDCHARS", "0x41,0x42"},
       [](Prefer& p) {
         // Giving a list of invalid characters also switches their use on.
         EXPECT_TRUE(p.getUseInvalidChars());
         EXPECT_EQ(p.getInvalidChars(), "0x41,0x42");
       },
       {},
       0},
      // Direct stores, without the setters' checks.
      {{"prog", "-japoutput", "full", "-japsyno", "s.txt", "-japstopfile", "t.txt", "-japkeyrank",
        "9"},
       [](Prefer& p) {
         EXPECT_EQ(snapshotLine(p, 24), "full");
         EXPECT_EQ(snapshotLine(p, 25), "s.txt");
         EXPECT_EQ(snapshotLine(p, 26), "t.txt");
         EXPECT_EQ(snapshotLine(p, 27), "9");
       },
       {},
       0},
      {{"prog", "-Lang", "3", "--help"}, nullptr, {"-Lang", "3", "--help"}, 0},
      // A refused value stops the parse: earlier arguments stay, the list stays.
      {{"prog", "-minext", "4", "-transacc", "8", "after"},
       [](Prefer& p) { EXPECT_EQ(p.getNumberOfCharPerExtractMin(), 4u); },
       {"previous"},
       1172},
      {{"prog", "-lang", "7"},
       [](Prefer& p) { EXPECT_EQ(p.getUserLanguage(), LANG_ENGLISH); },
       {"previous"},
       1141},
      {{"prog", "x", "-struc", "9"}, nullptr, {"previous"}, 1145},
  };
  // Each case gets a fresh record, so no setting carries from one case into the next.
  for (const CommandCase& c : cases) {
    std::string line;
    for (const std::string& arg : c.args) line += arg + " ";
    SCOPED_TRACE(line);
    Prefer pref;
    pref.loadDefaultsFromNothing();
    // With German filtering off first, the -a cases show when a parse turns it on: only the "-a
    // -p" vector and the one whose program path ends in dvmmorv do.
    pref.setGermanFiltering(false);
    // This first parse leaves "previous" as the list; the three refused cases expect it still
    // there, while every accepted parse replaces it.
    run(pref, {"prog", "previous"});
    ASSERT_EQ(passThrough(pref), std::vector<std::string>{"previous"});

    int code = 0;
    try {
      run(pref, c.args);
    } catch (const CException& e) {
      // The parse has stopped here; the record keeps what it applied so far, and that is checked
      // below.
      code = e.getErrorCode();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(passThrough(pref), c.kept);
    if (c.check) c.check(pref);
  }
}

// The changed mark follows setters: -lang, "-loadpolicy 1" and -enc set it, while the direct -jap
// stores don't. The first vector ends with "-loadpolicy 0" after -lang, and the mark is clear.
TEST_F(PrefCommandLineTest, ChangedMarkComesFromSettersAndTheLoadingPolicy) {
  const std::vector<std::pair<std::vector<std::string>, bool>> cases = {
      {{"prog", "-lang", "2", "-loadpolicy", "0", "file"}, false},
      {{"prog", "-japoutput", "full", "-japsyno", "s", "-japstopfile", "t", "-japkeyrank", "3"},
       false},
      {{"prog", "-lang", "4"}, true},
      {{"prog", "-loadpolicy", "1"}, true},
      {{"prog", "-enc", "auto"}, true},
  };
  for (const auto& [args, changed] : cases) {
    SCOPED_TRACE(args[1]);
    Prefer pref;
    pref.loadDefaultsFromNothing();
    run(pref, args);
    EXPECT_EQ(pref.isParametersChanged(), changed);
  }
}

TEST_F(PrefCommandLineTest, RefusedAccuracyCarriesItsMessage) {
  Prefer pref;
  pref_test::expectPrefError(
      [&] {
        // The record has no pass-through list yet, and the refused value stops the parse before
        // one is made, so the list stays null.
        run(pref, {"prog", "-transacc", "0"});
      },
      1172, "DVMPREF_LW_TRANSLATION_ACCURACY_ERROR");
  // The check runs outside the lambda, after the error has been taken.
  EXPECT_EQ(pref.getPassThroughArgv(), nullptr);
}

// init(0, nullptr) leaves the list as it was. Copies made by construction or by assignment hold
// their own list, so later parses of the source don't reach them.
TEST_F(PrefCommandLineTest, EmptyVectorDoesNothingAndCopiesOwnTheirList) {
  Prefer pref;
  run(pref, {"prog", "a", "b"});
  pref.init(0, nullptr);
  EXPECT_EQ(passThrough(pref), (std::vector<std::string>{"a", "b"}));

  Prefer copy(pref);
  run(pref, {"prog", "c"});
  EXPECT_EQ(passThrough(copy), (std::vector<std::string>{"a", "b"}));
  copy = pref;
  EXPECT_EQ(passThrough(copy), std::vector<std::string>{"c"});
  EXPECT_NE(copy.getPassThroughArgv(), pref.getPassThroughArgv());

  // A vector of only the program name gives an empty list that exists and ends in null, not a null
  // list.
  run(pref, {"prog"});
  EXPECT_EQ(pref.getPassThroughArgc(), 0);
  ASSERT_NE(pref.getPassThroughArgv(), nullptr);
  EXPECT_EQ(pref.getPassThroughArgv()[0], nullptr);
}

// Matching is exact and case-sensitive, with no trimming. On a match the output becomes 0 or 1; on
// no match, including null, it keeps the caller's 7.
TEST(PrefBoolParamTest, RecognisesExactlyTheBooleanWords) {
  const std::vector<std::pair<const char*, int>> words = {
      {"<false>", 0}, {"false", 0}, {"no", 0},  {"n", 0}, {"0", 0},
      {"<true>", 1},  {"true", 1},  {"yes", 1}, {"1", 1}, {"y", 1},
  };
  for (const auto& [text, expected] : words) {
    int value = 7;
    EXPECT_TRUE(isBoolParam(text, value)) << text;
    EXPECT_EQ(value, expected) << text;
  }
  for (const char* text : {"TRUE", "Yes", "N", "2", "", " yes", "yes "}) {
    int value = 7;
    EXPECT_FALSE(isBoolParam(text, value)) << text;
    EXPECT_EQ(value, 7);
  }
  int value = 7;
  EXPECT_FALSE(isBoolParam(nullptr, value));
}

// getUsage is static and must write the fixture's text byte for byte, 43 lines long.
TEST(PrefUsageTest, MatchesTheGoldenText) {
  std::ostringstream out;
  Prefer::getUsage(out);
  EXPECT_EQ(out.str(), pemb_test::ReadWholeFile(pemb_test::SourcePath(
                           "Extractor/src/dvmPrefComponent/tests/fixtures/usage.txt")));
  EXPECT_EQ(pref_test::splitLines(out.str()).size(), 43u);
}

}  // namespace

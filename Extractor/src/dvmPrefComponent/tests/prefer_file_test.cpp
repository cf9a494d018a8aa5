/*
 * Checks how Prefer reads and writes its preference file. The defaults are compared with golden
 * files in each layout, and a record set away from the defaults is read back from all three
 * layouts. A table of edited commented-default files either reads through or throws a numbered
 * DVMPREF_ error, with the lines before the bad one kept. Other tests cover binary, missing and
 * directory paths, the lookup of dvmpref.txt in a directory, path joining, how save follows the
 * line count of the template it loaded, and writers given a path that can't be created.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Extractor/src/dvmPrefComponent/Prefer.h"
#include "Extractor/src/dvmPrefComponent/tests/pref_test_util.h"
#include "common/CException.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"

namespace {

using namespace PEMB;
using pemb_test::ReadWholeFile;
using pemb_test::SourcePath;
using pref_test::expectPrefError;
using pref_test::snapshot;
using pref_test::splitLines;

const char kFixtures[] = "Extractor/src/dvmPrefComponent/tests/fixtures/";

std::string fixture(const std::string& name) { return SourcePath(kFixtures + name); }

// Every line gets the end, including the last, so a joined file always ends with a line end.
std::string joinLines(const std::vector<std::string>& lines, const char* end = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

// A record far from the defaults in every line that the file carries.
void setNonDefaults(Prefer& pref) {
  // Starting from the defaults fixes any value the setters below leave alone. The texts with inner
  // blanks ("syn file.txt", "out dir/links.txt") test that blanks inside a value survive every
  // layout.
  pref.loadDefaultsFromNothing();
  pref.setUserLanguage(LANG_GERMAN);
  pref.setNumberOfCharPerExtractMin(3);
  pref.setNumberOfCharPerExtractMax(900);
  pref.setTextualUnity(DVM_TEXTUAL_UNITY_PARAGRAPH);
  pref.setDocumentType(DVM_DOCUMENT_TYPE_XML_TEXT);
  pref.setNbDocUsedToCalculateClusters(12);
  pref.setLWSourceLanguage("fra");
  pref.setLWTargetLanguage("deu");
  pref.setCpuOptForExtractor(0);
  pref.setMemOptForServer(1);
  pref.setClusterAlgo(1);
  pref.setNbOfCoOccurMin(4);
  pref.setNbOfWordsPerClusterMax(40);
  pref.setFrequency(3);
  pref.setUpperCaseAlgorithm(false);
  pref.setExtractDigitAsAdjectives(true);
  pref.setExtractEmailsAndUrls(true);
  pref.setExtractNonLingEntities(false);
  pref.setTextEncoding("utf-8");
  pref.setTextJapMode("full");
  pref.setTextJapSyno("syn file.txt");
  pref.setTextJapStop("stop.txt");
  pref.setJapKeyRank(2);
  pref.setUnitermExtraction(false);
  pref.setExtractionPatterns(DVM_XTPATTERN_DYNAMIC);
  pref.setNormalization(false);
  pref.setFuzzyGrouping(true);
  pref.setFuzzyGroupingMinChar(7);
  pref.setOutputMode("1010101");
  pref.setNumberOfPlainPermutedWords(0);
  pref.setMemorySize(512);
  pref.setCheckValidFileExtension(false);
  pref.setGermanFiltering(false);
  pref.setTextLink(true);
  pref.setTextLinkIniFile("dir/patterns.ini");
  pref.setTextLinkOutputMode("xml");
  pref.setTextLinkOutputFile("out dir/links.txt");
  pref.setLWHostName("translator.invalid");
  pref.setLWPortNumber(8080);
  pref.setLWTransAccuracy(7);
  pref.setLWReuseTrans(true);
  pref.setLWSuspendInvalidChar(true);
  pref.setLWLinkType(0);
  pref.setExtractFrequency(9999);
  pref.setMaxWordLength(1024);
  pref.setUseInvalidChars(false);
  pref.setInvalidChars("0x41,0xe9");
  pref.setLoadPolicy(2);
  pref.setDbCache(123456);
}

class PreferFileTest : public pemb_test::ZefoFixture {
 protected:
  // Each call rewrites the same dvmpref.txt, so one case's file never outlives the next write.
  std::string write(const std::string& text) { return dir_.writeFile("dvmpref.txt", text); }

  pemb_test::TempDir dir_;
};

// The defaults must give the golden commented and bare layouts byte for byte.
TEST_F(PreferFileTest, WritersOfTheDefaultsMatchTheGoldenFiles) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  std::string commented = dir_.file("commented.txt");
  std::string bare = dir_.file("bare.txt");
  pref.saveWithCommentPrefFile(commented);
  pref.saveNoCommentPrefFile(bare);
  EXPECT_EQ(ReadWholeFile(commented), ReadWholeFile(fixture("defaults_commented.txt")));
  EXPECT_EQ(ReadWholeFile(bare), ReadWholeFile(fixture("defaults_nocomment.txt")));

  // Over the commented layout, and with no file loaded at all, save writes the
  // same 59 lines.
  Prefer loaded;
  // A commented file can be read straight back, which load reports with 0.
  ASSERT_EQ(loaded.load(fixture("defaults_commented.txt").c_str()), 0);
  std::string saved = dir_.file("saved.txt");
  loaded.save(saved.c_str());
  EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(fixture("defaults_saved.txt")));

  std::string fresh = dir_.file("fresh.txt");
  pref.save(fresh.c_str());
  EXPECT_EQ(ReadWholeFile(fresh), ReadWholeFile(fixture("defaults_saved.txt")));
}

TEST_F(PreferFileTest, EveryLayoutReadsBackToTheSamePreferences) {
  Prefer original;
  setNonDefaults(original);
  const std::string expected = snapshot(original);

  using Writer = std::function<void(Prefer&, std::string&)>;
  const std::vector<std::pair<const char*, Writer>> writers = {
      {"commented", [](Prefer& p, std::string& path) { p.saveWithCommentPrefFile(path); }},
      {"bare", [](Prefer& p, std::string& path) { p.saveNoCommentPrefFile(path); }},
      {"template", [](Prefer& p, std::string& path) { p.savePrefFile(path); }},
  };
  for (const auto& [name, writeFile] : writers) {
    SCOPED_TRACE(name);
    std::string path = dir_.file(std::string(name) + ".txt");
    // Each layout is written from its own copy of the original record.
    Prefer source = original;
    writeFile(source, path);
    Prefer copy;
    EXPECT_EQ(copy.loadPrefFile(path), 0);
    EXPECT_EQ(snapshot(copy), expected);
    EXPECT_EQ(copy.getLWSourceLanguage(), "fra") << "no line end in a text value";
    EXPECT_EQ(copy.getInvalidChars(), "0x41,0xe9");
    // Loading records the path it read and marks the parameters as changed.
    EXPECT_EQ(copy.getPrefFileName(), path);
    EXPECT_TRUE(copy.isParametersChanged());
  }

  // Windows line ends are no part of a value either.
  std::string bare = dir_.file("bare.txt");
  original.saveNoCommentPrefFile(bare);
  Prefer crlf;
  // Each line of the bare layout is rejoined with "\r\n" and loaded again, and the record must
  // come out the same.
  EXPECT_EQ(crlf.load(write(joinLines(splitLines(ReadWholeFile(bare)), "\r\n")).c_str()), 0);
  EXPECT_EQ(snapshot(crlf), expected);
}

struct FileCase {
  const char* name;
  std::function<void(std::vector<std::string>&)> edit;  // over the commented defaults
  int code;                                             // 0: the reading ends normally
  std::function<void(Prefer&)> check;
};

TEST_F(PreferFileTest, ReadingCases) {
  // setLine replaces the 0-based line k of the 59 default lines; keep truncates the file to its
  // first count lines.
  auto setLine = [](int k, std::string text) {
    return [k, text](std::vector<std::string>& lines) { lines[k] = text; };
  };
  auto keep = [](std::size_t count) {
    return [count](std::vector<std::string>& lines) { lines.resize(count); };
  };
  const std::vector<FileCase> cases = {
      {"45 lines: translation defaults with a file link, advanced untouched", keep(45), 0,
       [](Prefer& p) {
         // A 45-line file stops before the translation block, so those values come back as the
         // defaults, with link type 0, while a full default file gives 1 (next case). The 99 set
         // before loading shows the advanced lines weren't touched.
         EXPECT_EQ(p.getLWHostName(), "localhost");
         EXPECT_EQ(p.getLWPortNumber(), 9999u);
         EXPECT_EQ(p.getLWTransAccuracy(), 2u);
         EXPECT_FALSE(p.getLWReuseTrans());
         EXPECT_FALSE(p.getLWSuspendInvalidChar());
         EXPECT_EQ(p.getLWLinkType(), 0u);
         EXPECT_EQ(p.getMaxWordLength(), 99u);
       }},
      {"52 lines: advanced untouched", keep(52), 0,
       [](Prefer& p) {
         EXPECT_EQ(p.getLWLinkType(), 1u);
         EXPECT_EQ(p.getMaxWordLength(), 99u);
         EXPECT_EQ(p.getDbCache(), 77u);
       }},
      {"empty line 52: advanced untouched", setLine(52, ""), 0,
       [](Prefer& p) { EXPECT_EQ(p.getMaxWordLength(), 99u); }},
      {"ends after a number line", keep(7), 0,
       [](Prefer& p) {
         // A file may end after a number line but, as the next case shows, not after a text line;
         // that one is a format error that keeps the earlier lines.
         EXPECT_EQ(p.getNumberOfCharPerExtractMax(), 300u);
         EXPECT_EQ(p.getLWLinkType(), 0u);
       }},
      {"ends after a text line", keep(10), 1139,
       [](Prefer& p) { EXPECT_EQ(p.getLWTargetLanguage(), "eng"); }},
      {"empty file", keep(0), 1139, nullptr},
      {"number -1", setLine(17, "     -1 | Minimum frequency"), 1139, nullptr},
      {"no number", setLine(3, "  many | Maximum"), 1139, nullptr},
      {"blank text before the comment", setLine(8, "        | LW source"), 1140, nullptr},
      {"word line with only a comment", setLine(33, "    | output mode"), 1140, nullptr},
      {"language 7", setLine(1, " 7 | Language"), 1141, nullptr},
      {"minimum extract 0", setLine(2, " 0 | Minimum"), 1142, nullptr},
      {"document type 5", setLine(5, " 5"), 1145, nullptr},
      {"upper case 2", setLine(18, " 2 | Upper"), 1155,
       [](Prefer& p) {
         EXPECT_EQ(p.getLWSourceLanguage(), "ara") << "earlier lines stay applied";
         EXPECT_EQ(p.getFrequency(), 1u);
         EXPECT_FALSE(p.getExtractNonLingEntities()) << "later lines are not read";
       }},
      {"permuted words -3", setLine(36, " -3"), 1165, nullptr},
      {"port 0", setLine(47, " 0 | port"), 1171, nullptr},
      {"accuracy 8", setLine(48, " 8"), 1172, nullptr},
      {"extraction frequency 0", setLine(53, " 0 | threshold"), 1176, nullptr},
      {"word length 1025", setLine(54, " 1025 | length"), 1177,
       [](Prefer& p) { EXPECT_EQ(p.getExtractFrequency(), 1u); }},
      {"use invalid chars 2", setLine(55, " 2"), 1178, nullptr},
      {"host name line that is only a comment", setLine(46, "| Translator HostName"), 1170,
       nullptr},
      {"host name comment in the second column", setLine(46, " |host"), 1170, nullptr},
      {"a line longer than 239 characters counts as two", setLine(8, std::string(300, 'x')), 1139,
       nullptr},
      {"text keeps a comment in the first two columns", setLine(8, "|abc"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getLWSourceLanguage(), "|abc"); }},
      {"backslashes become slashes", setLine(42, " c:\\pat\\ptn.ini   | ini"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getTextLinkIniFile(), "c:/pat/ptn.ini"); }},
      {"output file backslashes", setLine(44, "a\\b.txt"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getTextLinkOutputFile(), "a/b.txt"); }},
      {"word glued to its comment", setLine(23, "utf-8| Text Encoding"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getTextEncoding(), 229); }},
      {"short word glued to its comment", setLine(33, "xml|mode"), 0,
       [](Prefer& p) {
         // A short word glued to '|' is cut there too, and the xml mode reaches the output set.
         EXPECT_EQ(p.getOutputMode(), "xml");
         EXPECT_TRUE(p.getOutputSet().isXtOutputFile());
       }},
      {"text value keeps inner blanks", setLine(25, "  my syn.txt  \t | syn"), 0,
       [](Prefer& p) { EXPECT_EQ(pref_test::snapshotLine(p, 25), "my syn.txt"); }},
      {"text without a comment keeps the blanks before its line end", setLine(25, " my syn.txt  "),
       0, [](Prefer& p) { EXPECT_EQ(pref_test::snapshotLine(p, 25), "my syn.txt  "); }},
      {"empty text line is an empty value, its line end dropped", setLine(42, ""), 0,
       [](Prefer& p) { EXPECT_EQ(p.getTextLinkIniFile(), ""); }},
      {"blank-only text line without a comment", setLine(46, "   "), 0,
       [](Prefer& p) { EXPECT_EQ(p.getLWHostName(), ""); }},
      {"non-linguistic switch on above 0", setLine(22, " 5"), 0,
       [](Prefer& p) { EXPECT_TRUE(p.getExtractNonLingEntities()); }},
      {"reserved lines without a number", setLine(34, "none"), 0, nullptr},
      {"reserved line holding -1 keeps the number before it",
       [](std::vector<std::string>& lines) {
         lines[34] = " 5 | ";
         lines[35] = " -1 | ";
       },
       0, [](Prefer& p) { EXPECT_EQ(pref_test::snapshotLine(p, 35), "5"); }},
      {"invalid characters: first word", setLine(56, " 0x41,0x42 rest | codes"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getInvalidChars(), "0x41,0x42"); }},
      {"invalid characters: comment only", setLine(56, "| codes"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getInvalidChars(), "keep"); }},
      {"loading policy", setLine(57, " 3 | policy"), 0,
       [](Prefer& p) { EXPECT_EQ(p.getLoadPolicy(), 3u); }},
  };
  const std::vector<std::string> defaults =
      splitLines(ReadWholeFile(fixture("defaults_commented.txt")));
  ASSERT_EQ(defaults.size(), 59u);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = defaults;
    c.edit(lines);
    const std::string path = write(joinLines(lines));
    Prefer pref;
    // Values set before loading let the cases tell which advanced lines the file replaced; "keep"
    // survives when the invalid-chars line gives no word.
    pref.setMaxWordLength(99);
    pref.setDbCache(77);
    pref.setInvalidChars("keep");
    int code = 0;
    try {
      EXPECT_EQ(pref.load(path.c_str()), 0);
    } catch (const CException& e) {
      code = e.getErrorCode();
      // Every refusal from the reader names a DVMPREF_ message at its start.
      EXPECT_EQ(e.getMessage().rfind("DVMPREF_", 0), 0u) << e.getMessage();
    }
    EXPECT_EQ(code, c.code);
    // The path is recorded even when reading throws.
    EXPECT_EQ(pref.getPrefFileName(), path);
    if (c.check) c.check(pref);
  }
}

// Bytes that aren't preference lines are a format error, and the language keeps its default.
TEST_F(PreferFileTest, BinaryFileIsAFormatError) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  expectPrefError([&] { pref.load(fixture("binary.bin").c_str()); }, 1139, "DVMPREF_FORMAT_ERROR");
  EXPECT_EQ(pref.getUserLanguage(), LANG_ENGLISH);
}

// The commented writer pads texts into a column. A one-character value comes back with 14 blanks
// after it, while "ab" comes back without padding.
TEST_F(PreferFileTest, OneCharacterTextKeepsItsPaddingThroughTheCommentedLayout) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  pref.setLWSourceLanguage("x");
  pref.setLWTargetLanguage("ab");
  std::string path = dir_.file("one.txt");
  pref.saveWithCommentPrefFile(path);
  Prefer copy;
  copy.load(path.c_str());
  EXPECT_EQ(copy.getLWSourceLanguage(), "x" + std::string(14, ' '));
  EXPECT_EQ(copy.getLWTargetLanguage(), "ab");
}

// A missing file throws 1136 before the path is recorded.
TEST_F(PreferFileTest, LoadPrefFileErrors) {
  Prefer pref;
  std::string missing = dir_.file("missing.txt");
  expectPrefError([&] { pref.loadPrefFile(missing); }, 1136, "The dvmpref file not found");
  EXPECT_EQ(pref.getPrefFileName(), "");

  // A directory exists but cannot be read as a file.
  std::string directory = dir_.path();
  // A directory exists, so load records its path, yet it can't be read as a file and returns -1;
  // loadPrefFile throws 1137 for it.
  EXPECT_EQ(pref.load(directory.c_str()), -1);
  EXPECT_EQ(pref.getPrefFileName(), directory);
  expectPrefError([&] { pref.loadPrefFile(directory); }, 1137, "error while loading dvmpref file ");
}

TEST_F(PreferFileTest, LoadDefaultLooksForThePreferenceFileOfADirectory) {
  Prefer pref;
  std::string empty = dir_.file("empty");
  dir_.writeFile("empty/other.txt", "");
  // A directory without dvmpref.txt gives -1 and records no path.
  EXPECT_EQ(pref.loadDefaultsFromTemplateFile(empty), -1);
  EXPECT_EQ(pref.getPrefFileName(), "");

  dir_.writeFile("full/dvmpref.txt", ReadWholeFile(fixture("defaults_commented.txt")));
  // A trailing slash on the directory still leads to a single slash in the recorded path.
  std::string full = dir_.file("full") + "/";
  EXPECT_EQ(pref.loadDefaultsFromTemplateFile(full), 0);
  EXPECT_EQ(pref.getPrefFileName(), dir_.file("full/dvmpref.txt"));
  EXPECT_EQ(pref.getDbCache(), 2000u);

  dir_.writeFile("bad/dvmpref.txt", "");
  // An empty dvmpref.txt makes loadDefault throw, since the reader refuses an empty file.
  EXPECT_THROW(pref.loadDefault(dir_.file("bad").c_str()), CException);
}

// A separator is added only when the base doesn't end in '/'; an empty or null base gives a
// leading slash.
TEST(PrefFilePathTest, JoinsWithOneSlash) {
  EXPECT_EQ(getFilePath("/a/b", "dvmpref.txt"), "/a/b/dvmpref.txt");
  EXPECT_EQ(getFilePath("/a/b/", "dvmpref.txt"), "/a/b/dvmpref.txt");
  EXPECT_EQ(getFilePath("", "dvmpref.txt"), "/dvmpref.txt");
  EXPECT_EQ(getFilePath(nullptr, "x"), "/x");
}

TEST_F(PreferFileTest, SaveFollowsTheTemplateItLoaded) {
  const std::vector<std::string> defaults =
      splitLines(ReadWholeFile(fixture("defaults_commented.txt")));
  auto loadLines = [&](Prefer& pref, std::size_t count) {
    std::vector<std::string> lines(defaults.begin(), defaults.begin() + count);
    lines[34] = " 5 | ";
    lines[35] = " 6 | ";
    ASSERT_EQ(pref.load(write(joinLines(lines)).c_str()), 0);
  };

  // A 45-line template gives a 45-line file, and the reserved number goes to 0.
  Prefer short45;
  loadLines(short45, 45);
  std::string probe = dir_.file("probe.txt");
  short45.saveWithCommentPrefFile(probe);
  EXPECT_EQ(splitLines(ReadWholeFile(probe))[35].substr(0, 3), " 6 ");
  std::string out45 = dir_.file("out45.txt");
  short45.save(out45.c_str());
  std::vector<std::string> written = splitLines(ReadWholeFile(out45));
  ASSERT_EQ(written.size(), 45u);
  EXPECT_EQ(written[34], "     0        |");
  EXPECT_EQ(written[35], "     0        |");

  // A 50-line template asks for 52 lines: the two it lacks take the built-in
  // comments instead of whatever lies past it.
  Prefer short50;
  loadLines(short50, 50);
  std::string out50 = dir_.file("out50.txt");
  short50.save(out50.c_str());
  written = splitLines(ReadWholeFile(out50));
  ASSERT_EQ(written.size(), 52u);
  EXPECT_EQ(written[50], "     0        | Suspend invalid characters filter: 0=No, 1=Yes [0]");
  EXPECT_EQ(written[51], "     0        | Link type: 0=file, 1=http [1]");

  // Text values lose a final '|' unless they are that single character.
  short50.setTextLinkOutputMode("text|");
  short50.setTextJapMode("|");
  short50.save(out50.c_str());
  written = splitLines(ReadWholeFile(out50));
  // "text|" loses its final bar and is padded into the column, while "|" alone is kept as it is.
  EXPECT_EQ(written[43], "             text  | Text Link Analysis Output Mode [text]");
  EXPECT_EQ(written[24], "                |  | Japanese Mode [simple]");
}

// None of the three writers throws, and no file appears at the path, so reading it gives the empty
// text.
TEST_F(PreferFileTest, WritersIgnoreAPathThatCannotBeCreated) {
  Prefer pref;
  pref.loadDefaultsFromNothing();
  std::string path = dir_.file("no/such/dir/dvmpref.txt");
  EXPECT_NO_THROW(pref.saveWithCommentPrefFile(path));
  EXPECT_NO_THROW(pref.saveNoCommentPrefFile(path));
  EXPECT_NO_THROW(pref.savePrefFile(path));
  EXPECT_EQ(ReadWholeFile(path), "");
}

}  // namespace

/*
 * Tests the Inifile reader and its Section objects by writing small INI texts into a temporary
 * directory, loading them, and checking return codes, stderr messages, the section list, the
 * name-ordered section map and value lookups. There are two readers. loadFile keeps a file-order
 * list that starts with an implicit "general" section. load files pairs that come before any
 * header under "setup", leaves the list empty and leaves the file name empty. The helpers
 * ListNames, MapNames and Value flatten results for EXPECT_EQ. All sections read into one Inifile
 * accumulate across reads.
 */
#include "common/Inifile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Gives names in getListSection order, which these tests show is file order, with repeated headers
// and the implicit "general" included.
std::vector<std::string> ListNames(const Inifile& ini) {
  std::vector<std::string> names;
  for (const Section* section : ini.getListSection()) names.push_back(section->getName());
  return names;
}

// Gives names in getMapSection order: sorted by name, with equal names kept in the order they were
// read (see the "s", "s" case below).
std::vector<std::string> MapNames(const Inifile& ini) {
  std::vector<std::string> names;
  for (const auto& entry : ini.getMapSection()) names.push_back(entry.second->getName());
  return names;
}

// Maps a null lookup to "<absent>" so that a missing key and a key with an empty value ("") can be
// told apart.
std::string Value(const Inifile& ini, const char* section, const char* name) {
  const char* value = ini.getValueString(section, name);
  return value ? value : "<absent>";
}

class InifileTest : public testing::Test {
 protected:
  // Loads `content` with loadFile (or load); stderr is captured into `errors_`.
  int Load(const std::string& content, bool raw = false) {
    // Every call rewrites the same test.ini, so path_ always names the content loaded last, which
    // the error-message checks depend on.
    path_ = dir_.writeFile("test.ini", content);
    // Parse errors are printed to stderr with the path and line number, so stderr is captured
    // around the load and kept in errors_ for exact comparison.
    CaptureStderr();
    const int result = ini_.loadFile(path_.c_str(), raw);
    errors_ = GetCapturedStderr();
    return result;
  }
  // Same as Load but through load(), the second reader, which has no raw flag.
  int LoadSecond(const std::string& content) {
    path_ = dir_.writeFile("test.ini", content);
    CaptureStderr();
    const int result = ini_.load(path_.c_str());
    errors_ = GetCapturedStderr();
    return result;
  }

  // Owns the temporary files; each test gets its own directory.
  pemb_test::TempDir dir_;
  Inifile ini_;
  std::string path_;
  // stderr text of the most recent Load or LoadSecond.
  std::string errors_;
};

// List order follows the file, map order is sorted. The expected pattern holds a real tab while
// "\d" stays as a backslash and a letter. "enabled" exists with an empty value, and an indented
// comment line is never stored as a key.
TEST_F(InifileTest, ReadsTheSampleSettingsFile) {
  const std::string path = pemb_test::SourcePath("common/tests/fixtures/ini/settings.ini");
  ASSERT_GE(ini_.loadFile(path.c_str(), false), 0);
  EXPECT_STREQ(ini_.getFileName(), path.c_str());
  EXPECT_EQ(ListNames(ini_),
            (std::vector<std::string>{"general", "RegExp.Date", "Empty", "RegExp.Amount"}));
  EXPECT_EQ(MapNames(ini_),
            (std::vector<std::string>{"Empty", "RegExp.Amount", "RegExp.Date", "general"}));
  EXPECT_EQ(Value(ini_, "general", "version"), "3");
  EXPECT_EQ(Value(ini_, "RegExp.Date", "pattern"), "\\d+\t(\\w+)");
  EXPECT_EQ(Value(ini_, "RegExp.Date", "flags"), "i");
  EXPECT_EQ(Value(ini_, "RegExp.Amount", "pattern"), "[0-9]+ = amount");
  EXPECT_EQ(Value(ini_, "RegExp.Amount", "enabled"), "");
  EXPECT_EQ(Value(ini_, "RegExp.Amount", "# an indented comment"), "<absent>");
  EXPECT_EQ(Value(ini_, "RegExp.Date", "version"), "<absent>");
  EXPECT_EQ(Value(ini_, "Missing", "version"), "<absent>");
}

// Each case sits alone under [s]. A pair splits at the first '=', so "a==b" gives name "a" and
// value "=b". A line with no '=' is a name with an empty value. Whitespace around name and value
// is trimmed. "\t" escapes become tabs on both sides. A '#' or brackets after the '=' stay in the
// value.
TEST_F(InifileTest, PairLinesSplitAtTheFirstEquals) {
  struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"a = b = c", "a", "b = c"},
      {"a==b", "a", "=b"},
      {"only", "only", ""},
      {"a=", "a", ""},
      {"\tkey \t=\t value  ", "key", "value"},
      {"a\\tb = c\\td", "a\tb", "c\td"},
      {"x = 1 # not a comment", "x", "1 # not a comment"},
      {"x = [y]", "x", "[y]"},
  };
  for (const auto& c : cases) {
    // A fresh Inifile per case, so a key left by an earlier case cannot answer.
    Inifile ini;
    const std::string path = dir_.writeFile("pair.ini", std::string("[s]\n") + c.line + "\n");
    ASSERT_EQ(ini.loadFile(path.c_str(), false), 0) << c.line;
    EXPECT_EQ(Value(ini, "s", c.name), c.value) << c.line;
  }
}

TEST_F(InifileTest, HeadersAndComments) {
  // Lines starting with '#' or ';', even after spaces, are comments. Spaces inside brackets stay
  // in the name. "[open" with no ']' still names "open". "  [x]y]" gives "x", because the name
  // ends at the first ']'.
  ASSERT_EQ(Load("#a=1\n;b=2\n  ; c=3\n[ my sec ]\n[open\n  [x]y]\n"), 0);
  EXPECT_EQ(ListNames(ini_), (std::vector<std::string>{"general", " my sec ", "open", "x"}));
  EXPECT_EQ(Value(ini_, "general", "#a"), "<absent>");
  EXPECT_EQ(Value(ini_, "general", "; c"), "<absent>");
}

TEST_F(InifileTest, LineEndsAndEmptyLines) {
  // "\r\n" ends a line, and blank or spaces-only lines are skipped. "b=2\r\r\n" loses only the
  // last "\r", and a final line without a newline is still read.
  ASSERT_EQ(Load("[s]\r\n\r\n   \r\na=1\r\nb=2\r\r\nc=3"), 0);
  EXPECT_EQ(Value(ini_, "s", "a"), "1");
  EXPECT_EQ(Value(ini_, "s", "b"), "2\r");  // only one carriage return is removed
  EXPECT_EQ(Value(ini_, "s", "c"), "3");    // last line without line feed
}

TEST_F(InifileTest, FileWithoutHeaderHasOneGeneralSection) {
  ASSERT_EQ(Load("a=1\nb=2\n"), 0);
  EXPECT_EQ(ListNames(ini_), (std::vector<std::string>{"general"}));
  EXPECT_EQ(MapNames(ini_), (std::vector<std::string>{"general"}));
  EXPECT_EQ(Value(ini_, "general", "b"), "2");
}

// Within one section the first value of a key wins. A repeated header makes a second section, and
// getValueString answers from the first one only.
TEST_F(InifileTest, DuplicatesKeepFirstValueAndBothSections) {
  ASSERT_EQ(Load("[s]\na=first\na=second\n[t]\n[s]\na=other\nb=2\n"), 0);
  EXPECT_EQ(ListNames(ini_), (std::vector<std::string>{"general", "s", "t", "s"}));
  EXPECT_EQ(MapNames(ini_), (std::vector<std::string>{"general", "s", "s", "t"}));
  EXPECT_EQ(Value(ini_, "s", "a"), "first");
  EXPECT_EQ(Value(ini_, "s", "b"), "<absent>");  // in the second "s" only
  // Sections of equal name stay in file order in the map.
  auto range = ini_.getMapSection().equal_range("s");
  ASSERT_NE(range.first, range.second);
  EXPECT_STREQ(range.first->second->getValue("a"), "first");
  EXPECT_STREQ(std::next(range.first)->second->getValue("a"), "other");

  // Many sections of one name: the lookup still answers from the first.
  Inifile many;
  std::string text;
  // Nine "[k]" sections with v = 0..8; the lookup still returns the first, "0".
  for (int i = 0; i < 9; ++i) text += "[k]\nv=" + std::to_string(i) + "\n";
  ASSERT_EQ(many.loadFile(dir_.writeFile("many.ini", text).c_str(), false), 0);
  EXPECT_EQ(Value(many, "k", "v"), "0");
}

TEST_F(InifileTest, RawModeKeepsLinesWhole) {
  // In raw mode headers are still parsed, but any other kept line is stored whole as both name and
  // value: untrimmed, unescaped, and without its trailing "\r". So no key "a" exists.
  ASSERT_EQ(Load("# c\n[r]\n  a = \\t b \r\n\n;x\nplain\n", true), 0);
  EXPECT_EQ(ListNames(ini_), (std::vector<std::string>{"general", "r"}));
  EXPECT_EQ(Value(ini_, "r", "  a = \\t b "), "  a = \\t b ");
  EXPECT_EQ(Value(ini_, "r", "plain"), "plain");
  EXPECT_EQ(Value(ini_, "r", "a"), "<absent>");
}

// A missing file returns -1 with no message, still records the file name, and creates no section
// at all, not even "general". A null path and load() on the missing file also give -1.
TEST_F(InifileTest, MissingFileGivesMinusOneAndNoSections) {
  const std::string path = dir_.file("absent.ini");
  CaptureStderr();
  EXPECT_EQ(ini_.loadFile(path.c_str(), false), -1);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_STREQ(ini_.getFileName(), path.c_str());
  EXPECT_TRUE(ini_.getMapSection().empty());
  EXPECT_TRUE(ini_.getListSection().empty());
  EXPECT_EQ(ini_.loadFile(nullptr, false), -1);
  EXPECT_EQ(ini_.load(path.c_str()), -1);
}

TEST_F(InifileTest, HeaderWithoutNameIsASyntaxError) {
  for (const char* header : {"[]", "[", "[[]]", "  []  "}) {
    Inifile ini;
    const std::string path =
        dir_.writeFile("bad.ini", std::string("a=1\n[s]\nb=2\n") + header + "\n[t]\nc=3\n");
    CaptureStderr();
    EXPECT_LT(ini.loadFile(path.c_str(), false), 0) << header;
    EXPECT_EQ(GetCapturedStderr(), path + ": syntax error line 4\n") << header;
    // Sections completed before, the current one included, stay.
    EXPECT_EQ(ListNames(ini), (std::vector<std::string>{"general", "s"})) << header;
    EXPECT_EQ(Value(ini, "s", "b"), "2");
    EXPECT_EQ(Value(ini, "t", "c"), "<absent>");
  }
}

TEST_F(InifileTest, OverLongLineIsRejectedNotTruncated) {
  // "a=" plus kMaxLineLength - 2 characters makes a line of exactly kMaxLineLength; the "\r\n" is
  // not counted.
  const std::string longest(Inifile::kMaxLineLength - 2, 'v');
  ASSERT_EQ(Load("[s]\na=" + longest + "\r\n"), 0);
  EXPECT_EQ(Value(ini_, "s", "a"), longest);

  Inifile second;
  const std::string path = dir_.writeFile("long.ini", "[s]\na=" + longest + "v\nb=1\n");
  CaptureStderr();
  EXPECT_LT(second.loadFile(path.c_str(), false), 0);
  EXPECT_EQ(GetCapturedStderr(), path + ": line too long line 2\n");
  EXPECT_EQ(Value(second, "s", "a"), "<absent>");
}

TEST_F(InifileTest, BinaryGarbageNeverCrashes) {
  // A fixed seed makes every round repeatable.
  std::mt19937 random(20240517);
  std::uniform_int_distribution<int> byte(0, 255);
  const std::string alphabet = "[]=#;\\\r\n \t";
  for (int round = 0; round < 200; ++round) {
    std::string garbage;
    // Lengths run from 0 to 1393 in steps of 7.
    const int length = round * 7;
    for (int i = 0; i < length; ++i) {
      // Mix in the format's own characters so headers and pairs occur.
      const int b = byte(random);
      // Values below 96 pick one of the 10 format characters via b % 10; the rest are raw bytes,
      // some of them NUL.
      garbage.push_back(b < 96 ? alphabet[b % alphabet.size()] : static_cast<char>(b));
    }
    Inifile ini;
    const std::string path = dir_.writeFile("garbage.ini", garbage);
    CaptureStderr();
    // Odd rounds use loadFile, in raw mode when round % 4 == 1; even rounds use load.
    const int result =
        round % 2 ? ini.loadFile(path.c_str(), round % 4 == 1) : ini.load(path.c_str());
    GetCapturedStderr();
    // Failing or not, no result goes below kSyntaxError.
    EXPECT_GE(result, Inifile::kSyntaxError);
    std::ostringstream xml;
    ini.toXml(xml);
    // rfind at position 0 only checks that the output starts with "<inifile>".
    EXPECT_EQ(xml.str().rfind("<inifile>", 0), 0u);
  }
  // NUL bytes inside names and values stay inside the std::string.
  ASSERT_EQ(Load(std::string("[s\0t]\nk\0=v\0w\n", 13)), 0);
  EXPECT_EQ(ini_.getListSection().back()->getName(), std::string("s\0t", 3));
}

TEST_F(InifileTest, NumericAndBooleanLookups) {
  // "neg= -7x" reads its leading number and gives -7. Text or empty values give 0, "huge" clamps
  // to INT_MAX, and a missing key gives -1.
  ASSERT_EQ(Load("[n]\nint=42\nneg= -7x\nword=abc\nempty=\nhuge=99999999999\n"
                 "[b]\ny=Yes\nn=no\none=1\nt=true\nT=TRUE\nzero=0\nf=false\n"),
            0);
  const struct {
    const char* name;
    int value;
  } ints[] = {{"int", 42}, {"neg", -7}, {"word", 0}, {"empty", 0}, {"huge", INT_MAX}, {"none", -1}};
  for (const auto& c : ints) EXPECT_EQ(ini_.getValueInt("n", c.name), c.value) << c.name;

  // The pointer form returns true only for a present, non-empty value, and leaves the output
  // unchanged when it returns false.
  int number = 5;
  EXPECT_TRUE(ini_.getValueInt("n", "int", &number));
  EXPECT_EQ(number, 42);
  number = 5;
  EXPECT_FALSE(ini_.getValueInt("n", "empty", &number));
  EXPECT_FALSE(ini_.getValueInt("n", "none", &number));
  EXPECT_FALSE(ini_.getValueInt("x", "int", &number));
  EXPECT_EQ(number, 5);

  const struct {
    const char* name;
    bool value;
  } bools[] = {{"y", true}, {"n", false},    {"one", true}, {"t", true},
               {"T", true}, {"zero", false}, {"f", false},  {"none", false}};
  for (const auto& c : bools) {
    // The flag starts at the opposite value, so the test proves getValueBool writes it. Yes, 1,
    // true and TRUE read as true; a missing key gives false.
    bool flag = !c.value;
    EXPECT_EQ(ini_.getValueBool("b", c.name, &flag), c.value) << c.name;
    EXPECT_EQ(flag, c.value) << c.name;
  }
  // A null section name or key name yields a null value.
  EXPECT_EQ(ini_.getValueString(nullptr, "y"), nullptr);
  EXPECT_EQ(ini_.getValueString("b", nullptr), nullptr);
}

// The iterator yields matching sections in name order ("re.a" before "re.b", though the file has
// them the other way round). At the end getNext returns -1 and leaves the pointer as it was.
TEST_F(InifileTest, PrefixIteratorWalksMatchingSectionsInNameOrder) {
  ASSERT_EQ(Load("[re.b]\n[other]\n[re.a]\n"), 0);
  Inifile::prefix_iter it(ini_, "re.");
  Section* section = nullptr;
  ASSERT_EQ(it.getNext(section), 0);
  EXPECT_EQ(section->getName(), "re.a");
  ASSERT_EQ(it.getNext(section), 0);
  EXPECT_EQ(section->getName(), "re.b");
  EXPECT_EQ(it.getNext(section), -1);
  EXPECT_EQ(section->getName(), "re.b");

  // An empty prefix matches all four sections.
  Inifile::prefix_iter all(ini_, "");
  int count = 0;
  while (all.getNext(section) == 0) ++count;
  EXPECT_EQ(count, 4);  // "general" too
}

TEST_F(InifileTest, ToXmlEscapesValuesOnly) {
  // The output follows map order. Names are written unescaped, while values get &lt;, &amp; and
  // &quot;. The backslash sequence stays as written.
  ASSERT_EQ(Load("[z]\nk=1\n[a<]\nn<m=x<y & \"\\xE9\"\nb=\n"), 0);
  std::ostringstream out;
  ini_.toXml(out);
  EXPECT_EQ(out.str(),
            "<inifile>"
            "<section name=\"a<\">"
            "<param name=\"b\"></param>"
            "<param name=\"n<m\">x&lt;y &amp; &quot;\\xE9&quot;</param>"
            "</section>"
            "<section name=\"general\"></section>"
            "<section name=\"z\"><param name=\"k\">1</param></section>"
            "</inifile>");

  std::ostringstream latin;
  // Bytes 0xE9 and 0x80 come out as the numeric references shown.
  Section section("s");
  section.addNameValue("v", "\xE9\x80");
  section.toXml(latin);
  EXPECT_EQ(latin.str(),
            "<section name=\"s\"><param name=\"v\">&#x00E9;&#x20AC;</param></section>");
}

TEST_F(InifileTest, SecondReader) {
  // Text before any header goes to "setup", and the list and file name stay empty. A value that is
  // exactly dvEmptyToken becomes empty; one with a leading space is trimmed but kept. "\t" is
  // expanded.
  ASSERT_EQ(LoadSecond("top=1\n[s]\ne=dvEmptyToken\nspaced= dvEmptyToken\nraw=a\\tb\n"), 0);
  EXPECT_TRUE(ini_.getListSection().empty());
  EXPECT_EQ(MapNames(ini_), (std::vector<std::string>{"s", "setup"}));
  EXPECT_STREQ(ini_.getFileName(), "");
  EXPECT_EQ(Value(ini_, "setup", "top"), "1");
  EXPECT_EQ(Value(ini_, "s", "e"), "");
  EXPECT_EQ(Value(ini_, "s", "spaced"), "dvEmptyToken");
  EXPECT_EQ(Value(ini_, "s", "raw"), "a\tb");
}

TEST_F(InifileTest, SecondReaderRejectsPairWithoutName) {
  EXPECT_LT(LoadSecond("[kept]\na=1\n[dropped]\nb=2\n===\n[never]\n"), 0);
  EXPECT_EQ(errors_, path_ + ": syntax error line 5\n");
  EXPECT_EQ(MapNames(ini_), (std::vector<std::string>{"kept", "setup"}));
  EXPECT_EQ(Value(ini_, "kept", "a"), "1");

  // loadFile takes the same line as a pair with an empty name.
  Inifile first;
  CaptureStderr();
  EXPECT_EQ(first.loadFile(path_.c_str(), false), 0);
  EXPECT_EQ(GetCapturedStderr(), "");
  EXPECT_EQ(Value(first, "dropped", ""), "");
}

// Repeated reads add sections: each loadFile adds its own "general", and load adds "setup" to the
// map only.
TEST_F(InifileTest, SectionsAccumulateOverSeveralReads) {
  // Every section, listed or not, belongs to the Inifile; LeakSanitizer checks the rest.
  ASSERT_EQ(Load("[a]\nx=1\n"), 0);
  ASSERT_EQ(LoadSecond("[b]\ny=2\n"), 0);
  ASSERT_EQ(Load("[c]\n"), 0);
  EXPECT_EQ(MapNames(ini_),
            (std::vector<std::string>{"a", "b", "c", "general", "general", "setup"}));
  EXPECT_EQ(ListNames(ini_), (std::vector<std::string>{"general", "a", "general", "c"}));
  EXPECT_EQ(Value(ini_, "b", "y"), "2");
}

// isNameStartWith is a case-sensitive prefix test that is true for "". addNameValue returns 0 for
// a duplicate but keeps the first value. init renames the section and clears its values.
TEST(Section, NamesValuesAndInit) {
  std::string name = "RegExp.1";
  Section section(name);
  EXPECT_TRUE(section.isNameStartWith("RegExp."));
  EXPECT_TRUE(section.isNameStartWith(""));
  EXPECT_FALSE(section.isNameStartWith("regexp"));
  EXPECT_FALSE(section.isNameStartWith("RegExp.10"));
  EXPECT_EQ(section.addNameValue("k", "v1"), 0);
  EXPECT_EQ(section.addNameValue("k", "v2"), 0);
  EXPECT_STREQ(section.getValue("k"), "v1");
  EXPECT_EQ(section.getValue("absent"), nullptr);
  EXPECT_EQ(section.getValue(nullptr), nullptr);
  section.init("renamed");
  EXPECT_EQ(section.getName(), "renamed");
  EXPECT_EQ(section.getValue("k"), nullptr);
}

TEST(InifileGetLine, ReadsOneLineAtATime) {
  // The unique_ptr deleter closes the temporary file on every exit path.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), std::fclose);
  ASSERT_TRUE(file);
  const std::string content = "a\r\n\nb\r\r\nabcdef\nlast";
  std::fwrite(content.data(), 1, content.size(), file.get());
  std::rewind(file.get());

  std::string line;
  const struct {
    int result;
    const char* line;
  } expected[] = {{0, "a"},    {0, ""},
                  {0, "b\r"},  {Inifile::kLineTooLong, "abcd"},
                  {0, "last"}, {Inifile::kEndOfFile, ""}};
  // With a limit of 4, "abcdef" returns kLineTooLong with "abcd", and the rest of the line is
  // consumed, so the next read gives "last". "b\r\r\n" keeps one "\r". The end of the file gives
  // kEndOfFile and an empty line.
  for (const auto& e : expected) {
    EXPECT_EQ(Inifile::getLine(file.get(), line, 4), e.result);
    EXPECT_EQ(line, e.line);
  }
  EXPECT_EQ(Inifile::getLine(nullptr, line), Inifile::kNullFile);
}

}  // namespace

// The parameters file of morvext-run: its lines, its errors, value files,
// and the "Parameters" XML text, which an XML parser must read back to the
// very same bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "platform/morvext/ParametersFile.h"
#include "platform/wyframework/WyCppHelper.h"
#include "testsupport/TempDir.h"

namespace {

using morvext::Parameter;

// The name/value pairs of a "Parameters" text as xerces-c reads them.
std::vector<Parameter> ParseBack(const std::string& xml) {
  // A host with no members gives a helper that is used here only for its XML parser.
  WYHost none = {nullptr, nullptr};
  std::unique_ptr<WyCppHelperV1::HostHelper> helper(WyCppHelperV1::HostHelper::create(&none));
  std::vector<Parameter> parameters;
  const WyCppHelperV1::XMLDocument document = helper->createFromContents(xml);
  EXPECT_EQ(document.getRootElement().getName(), "Parameters");
  // Only direct children named Parameter are read, in document order, so the order and any repeats
  // of parameters can be compared.
  for (auto it = document.getRootElement().getElementsDirect("Parameter"); it.hasMore();) {
    const WyCppHelperV1::XMLElement element = it.next();
    Parameter parameter;
    // getAttribute returns whether the attribute is present, so a Parameter element missing its
    // name or value fails the test.
    EXPECT_TRUE(element.getAttribute("name", parameter.name));
    EXPECT_TRUE(element.getAttribute("value", parameter.value));
    parameters.push_back(parameter);
  }
  return parameters;
}

// Each parameter is shown as [name|value], with line feed and CR written as \n and \r. A mismatch
// then reads on one line in the test output.
std::string Show(const std::vector<Parameter>& parameters) {
  std::string text;
  for (const Parameter& p : parameters) {
    text += "[";
    for (const char c : p.name + "|" + p.value) {
      text += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
    }
    text += "]";
  }
  return text;
}

// Value files for "name<path" lines, without the file system.
bool FakeFiles(const std::string& path, std::string& content) {
  static const std::map<std::string, std::string> files = {
      {"base/template.xml", "<a>\r\n\t&amp;</a>\n"},
      {"/abs/empty", ""},
      {"base/bad", "\xC3("},
  };
  const auto it = files.find(path);
  // An unknown path answers false. ParseParameters reports that as "cannot read the file
  // base/nothere".
  if (it == files.end()) return false;
  content = it->second;
  return true;
}

TEST(ParametersFile, ReadsLinesEscapesAndValueFiles) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Parameter> expected;
  } cases[] = {
      {"empty file", "", {}},
      {"plain lines in order, repeats kept",
       "b=2\na=1\nb=3\n",
       {{"b", "2"}, {"a", "1"}, {"b", "3"}}},
      {"last line without a line end", "a=1", {{"a", "1"}}},
      {"empty value and '=' or '<' inside the value", "a=\nb=x=y<z\n", {{"a", ""}, {"b", "x=y<z"}}},
      {"escapes", "v=a\\nb\\rc\\td\\\\e\\\\n", {{"v", "a\nb\rc\td\\e\\n"}}},
      {"comments and blank lines skipped",
       "# note=1\n\n  \t\n#\na=1\n # not a comment=2\n",
       {{"a", "1"}, {" # not a comment", "2"}}},
      {"CRLF line ends, raw CR and tab inside a value kept",
       "a=1\r\nb=x\ry\tz\r\n",
       {{"a", "1"}, {"b", "x\ry\tz"}}},
      {"names kept as they stand", " spaced name =v\n", {{" spaced name ", "v"}}},
      {"value file relative to the folder, CRLF inside it kept",
       "t<template.xml\r\n",
       {{"t", "<a>\r\n\t&amp;</a>\n"}}},
      {"absolute value file, empty", "e</abs/empty\n", {{"e", ""}}},
      {"UTF-8 values",
       "u=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\n",
       {{"u", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
  };
  for (const Case& c : cases) {
    std::vector<Parameter> parameters;
    std::string error;
    // Every case uses the folder "base" and is also sent through ParametersXml and the parser, so
    // both forms must give the same pairs.
    ASSERT_TRUE(morvext::ParseParameters(c.text, "base", FakeFiles, parameters, error))
        << c.name << ": " << error;
    EXPECT_EQ(Show(parameters), Show(c.expected)) << c.name;
    EXPECT_EQ(Show(ParseBack(morvext::ParametersXml(parameters))), Show(c.expected)) << c.name;
  }
}

// Line numbers count from 1 and include blank and comment lines. Comparing with rfind at 0 checks
// only the start, so more text may follow.
TEST(ParametersFile, NamesTheLineOfEachError) {
  struct Case {
    const char* name;
    std::string text;
    const char* error;
  } cases[] = {
      {"no separator", "a=1\n\nnoseparator\n", "line 3: no \"=\" or \"<\""},
      {"empty name", "=1\n", "line 1: the name is empty"},
      {"empty name before '<'", "# c\n<file\n", "line 2: the name is empty"},
      {"unknown escape", "a=1\nb=x\\qy\n", "line 2: unknown escape \"\\q\""},
      {"backslash at the end", "a=x\\\r\n", "line 1: a backslash ends the line"},
      {"invalid UTF-8", "a=\xC3(\n", "line 1: the value is not valid UTF-8 (byte 0)"},
      {"encoded surrogate", "a=\xED\xA0\x80\n", "line 1: the value is not valid UTF-8"},
      {"overlong encoding", "a=\xC0\xAF\n", "line 1: the value is not valid UTF-8"},
      {"NUL in a value", std::string("a=x\0y\n", 6), "line 1: the value holds U+0000"},
      {"control character", "a=1\nb=\x01\n", "line 2: the value holds U+0001, which XML cannot"},
      {"U+FFFE", "a=\xEF\xBF\xBE\n", "line 1: the value holds U+FFFE"},
      {"bad name", "\x7F\x01=1\n", "line 1: the name holds U+0001"},
      {"missing value file", "a<nothere\n", "line 1: cannot read the file base/nothere"},
      {"value file without a path", "a<\n", "line 1: no file after \"<\""},
      {"value file not UTF-8", "x=1\na<bad\n", "line 2: the file base/bad is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<Parameter> parameters;
    std::string error;
    EXPECT_FALSE(morvext::ParseParameters(c.text, "base", FakeFiles, parameters, error)) << c.name;
    // rfind with position 0 is 0 only when the error begins with the expected text.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
  }
}

TEST(ParametersFile, XmlKeepsEveryByteOfEveryValue) {
  // Every character XML can carry in an attribute, markup and whitespace
  // included, and text that looks like references.
  std::string all;
  // These are the ASCII characters XML 1.0 allows: tab, line feed, CR, and 0x20 up to 0x7F.
  for (int c = 1; c < 0x80; ++c) {
    if (c == '\t' || c == '\n' || c == '\r' || c >= 0x20) all += static_cast<char>(c);
  }
  const std::vector<Parameter> parameters = {
      {"all ASCII", all},
      {"references as text", "&amp; &#10; &lt;x&gt; ]]> '\"'"},
      {"whitespace only", " \t\r\n\r\n  "},
      {"n&<>\"'\t", "a\r\nb"},
      {"", ""},
  };
  const std::string xml = morvext::ParametersXml(parameters);
  // An XML parser turns a raw line feed in an attribute into a space. Line feeds must therefore
  // leave as character references to come back unchanged.
  EXPECT_EQ(xml.find('\n'), std::string::npos) << "raw line feeds are normalised by parsers";
  EXPECT_EQ(Show(ParseBack(xml)), Show(parameters));
  EXPECT_EQ(morvext::ParametersXml({}), "<Parameters></Parameters>");
  // Tab is written as &#9; for the same reason, so a parser does not normalise it to a space.
  EXPECT_EQ(morvext::ParametersXml({{"a", "x\ty"}}),
            "<Parameters><Parameter name=\"a\" value=\"x&#9;y\"/></Parameters>");
}

TEST(ParametersFile, ReadsFromTheFileSystemRelativeToItsFolder) {
  pemb_test::TempDir dir;
  dir.writeFile("values/doc.txt", "line 1\r\nline 2\n\ttab\n");
  const std::string file =
      dir.writeFile("conf/params.txt", "# a run\r\ndoc<../values/doc.txt\r\nabs<" +
                                           dir.file("values/doc.txt") + "\r\nsplit=a\\tb\r\n");
  std::vector<Parameter> parameters;
  std::string error;
  ASSERT_TRUE(morvext::ReadParametersFile(file, parameters, error)) << error;
  EXPECT_EQ(Show(parameters), Show({{"doc", "line 1\r\nline 2\n\ttab\n"},
                                    {"abs", "line 1\r\nline 2\n\ttab\n"},
                                    {"split", "a\tb"}}));

  EXPECT_FALSE(morvext::ReadParametersFile(dir.file("conf/none.txt"), parameters, error));
  EXPECT_EQ(error, "cannot read " + dir.file("conf/none.txt"));
  // A folder given as the parameters file is refused with the same message as a file that does not
  // exist.
  EXPECT_FALSE(morvext::ReadParametersFile(dir.file("conf"), parameters, error));
  EXPECT_EQ(error, "cannot read " + dir.file("conf"));
  dir.writeFile("conf/folder.txt", "d<../values\n");
  EXPECT_FALSE(morvext::ReadParametersFile(dir.file("conf/folder.txt"), parameters, error));
  // The error names the path as joined, conf/../values, without resolving the "..".
  EXPECT_EQ(error, "line 1: cannot read the file " + dir.file("conf/../values"));
}

// Only regular files are read, without waiting on a FIFO or reading a device
// for ever, and the parameters file with its value files stays within 64 MiB;
// each refusal is one line naming the file.
TEST(ParametersFile, ReadsOnlyRegularFilesWithinTheBound) {
  pemb_test::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  // truncate sets the file's size without writing its contents, so a file of more than 64 MiB
  // costs nothing to make.
  const auto sparse = [&](const char* name, off_t size) {
    dir.writeFile(name, "");
    EXPECT_EQ(::truncate(dir.file(name).c_str(), size), 0);
    return dir.file(name);
  };
  const off_t mib = 1 << 20;
  // 64 MiB plus one byte, which is just past the bound.
  sparse("over", 64 * mib + 1);
  // One 33 MiB file fits within the bound, but two of them add up to 66 MiB and do not.
  dir.writeFile("large", std::string(33 * mib, 'a'));
  const std::string past = " takes the parameters past 64 MiB";
  struct Case {
    const char* name;
    std::string text;  // of the parameters file in `dir`
    std::string error;
  } cases[] = {
      {"value from a device", "a=1\nb</dev/zero\n", "line 2: cannot read the file /dev/zero"},
      {"value from a FIFO", "a<fifo\n", "line 1: cannot read the file " + dir.file("fifo")},
      {"value file over the bound", "a<over\n", "line 1: the file " + dir.file("over") + past},
      // The first is read (the bound leaves room for it), the second is not.
      {"value files past the bound together", "a<large\nb<large\n",
       "line 2: the file " + dir.file("large") + past},
  };
  for (const Case& c : cases) {
    // params.txt is rewritten in `dir` for each case, so relative names such as "fifo" and "over"
    // resolve inside `dir`.
    const std::string file = dir.writeFile("params.txt", c.text);
    std::vector<Parameter> parameters;
    std::string error;
    EXPECT_FALSE(morvext::ReadParametersFile(file, parameters, error)) << c.name;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
    // Each refusal must fit on one line.
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name << ": " << error;
  }

  // The parameters file itself.
  const struct {
    std::string path;
    std::string error;
  } files[] = {
      {"/dev/zero", "cannot read /dev/zero"},
      {dir.file("fifo"), "cannot read " + dir.file("fifo")},
      {dir.file("over"), dir.file("over") + past},
  };
  // The same limits apply to the parameters file itself. Its errors carry no line number.
  for (const auto& f : files) {
    std::vector<Parameter> parameters;
    std::string error;
    EXPECT_FALSE(morvext::ReadParametersFile(f.path, parameters, error)) << f.path;
    EXPECT_EQ(error, f.error);
  }
}

TEST(ParametersFile, LargeInputs) {
  std::string text;
  std::vector<Parameter> expected;
  // 100000 lines, each with an escape, check that ordering and escapes hold at scale.
  for (int i = 0; i < 100000; ++i) {
    const std::string name = "p" + std::to_string(i);
    text += name + "=v\\t" + std::to_string(i) + "\n";
    expected.push_back({name, "v\t" + std::to_string(i)});
  }
  // A value of 1 MiB and more, every line feed, CR and tab in it written as
  // an escape.
  std::string big, bigValue;
  // The loop stops once the unescaped value reaches 1 MiB. `big` holds the escaped form, which is
  // longer.
  for (int i = 0; bigValue.size() < (1 << 20); ++i) {
    big += "chunk " + std::to_string(i) + "\\n\\r\\t&<>\"";
    bigValue += "chunk " + std::to_string(i) + "\n\r\t&<>\"";
  }
  text += "big=" + big + "\n";
  expected.push_back({"big", bigValue});

  std::vector<Parameter> parameters;
  std::string error;
  // The folder is empty because no line names a value file.
  ASSERT_TRUE(morvext::ParseParameters(text, "", FakeFiles, parameters, error)) << error;
  ASSERT_EQ(parameters.size(), expected.size());
  const std::vector<Parameter> back = ParseBack(morvext::ParametersXml(parameters));
  ASSERT_EQ(back.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    // ASSERT stops at the first mismatching index, rather than reporting up to 100001 failures.
    ASSERT_EQ(parameters[i].name, expected[i].name) << i;
    ASSERT_EQ(parameters[i].value, expected[i].value) << i;
    ASSERT_EQ(back[i].name, expected[i].name) << i;
    ASSERT_EQ(back[i].value, expected[i].value) << i;
  }
}

}  // namespace

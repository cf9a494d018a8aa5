// The launcher's Linux platform: property lists, strings tables, locale
// names, listings, UTF-8 files, the bundle of a program, the child process
// and the texts and settings of a bundle on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "platform/launcher/LinuxLaunchPlatform.h"
#include "platform/launcher/PropertyList.h"
#include "platform/launcher/StringsTable.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/SignalsAtStart.h"
#include "testsupport/TempDir.h"

namespace {

using morvb::InfoDictionary;
using morvb::InfoValue;

// Renders a dictionary as one string so that the tests can compare it whole. Text values are
// quoted, list items are quoted back to back, and other values show their type name in angle
// brackets. `L=['-a'''];` is a list holding "-a" and an empty string. The expected strings list
// keys in sorted order, as the dictionary iterates them.
std::string Describe(const InfoDictionary& dictionary) {
  std::string text;
  for (const auto& [key, value] : dictionary) {
    text += key + "=";
    switch (value.kind) {
      case InfoValue::Kind::kText:
        text += "'" + value.text + "'";
        break;
      case InfoValue::Kind::kList:
        text += "[";
        for (const std::string& item : value.list) text += "'" + item + "'";
        text += "]";
        break;
      case InfoValue::Kind::kOther:
        text += "<" + value.typeName + ">";
        break;
    }
    text += ";";
  }
  return text;
}

// Wraps entries in the smallest property list that the reader accepts.
std::string Plist(const std::string& entries) {
  return "<plist><dict>" + entries + "</dict></plist>";
}

TEST(PropertyList, ReadsTextsListsAndKeepsOtherTypes) {
  struct Case {
    const char* name;
    std::string text;
    std::string dictionary;  // Describe() of the result
  };
  // The expectations show how values are read. Spaces inside key and string are kept. `&#xE9;` and
  // a Latin-1 byte E9 both become UTF-8 C3 A9. An array holding an integer is kept with the type
  // name "array of integer". A DTD named by URL is not needed for the parse to succeed.
  const Case cases[] = {
      {"texts and lists",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
       "  <key>A</key>\n  <string>$APPDIR/x</string>\n"
       "  <key>L</key>\n  <array>\n    <string>-a</string>\n    <string></string>\n  </array>\n"
       "</dict>\n</plist>\n",
       "A='$APPDIR/x';L=['-a'''];"},
      {"references and spaces kept", Plist("<key> k </key><string> a &amp; &#xE9; </string>"),
       " k =' a & \xC3\xA9 ';"},
      {"empty forms", Plist("<key>s</key><string/><key>l</key><array/>"), "l=[];s='';"},
      {"other types",
       Plist("<key>i</key><integer>3</integer><key>t</key><true/><key>d</key><dict/>"
             "<key>m</key><array><string>a</string><integer>1</integer></array>"),
       "d=<dict>;i=<integer>;m=<array of integer>;t=<true>;"},
      {"later key wins", Plist("<key>k</key><string>1</string><key>k</key><string>2</string>"),
       "k='2';"},
      {"comments pass", Plist("<!-- c --><key>k</key><!-- c --><string>v</string>"), "k='v';"},
      {"Latin-1 file",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
           Plist("<key>k</key><string>\xE9</string>"),
       "k='\xC3\xA9';"},
      // The DTD named in the document type is not fetched.
      {"outside DTD",
       "<!DOCTYPE plist PUBLIC \"-//x//DTD PLIST 1.0//EN\" \"http://127.0.0.1:9/p.dtd\">" +
           Plist("<key>k</key><string>v</string>"),
       "k='v';"},
      {"empty dictionary", Plist(""), ""},
  };
  for (const Case& c : cases) {
    InfoDictionary dictionary;
    std::string error;
    // ASSERT ends the test at the first refused case, naming the case and the reader's reason.
    ASSERT_TRUE(morvb::ParsePropertyList(c.text, dictionary, error)) << c.name << ": " << error;
    EXPECT_EQ(Describe(dictionary), c.dictionary) << c.name;
  }
}

TEST(PropertyList, RefusesMalformedLists) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // part of the reason
  };
  // An expected reason of "" is found in any error, so for the "empty" case only the later check
  // that the error is not empty tests anything. In the last case each entity repeats the one
  // before ten times, so `&e;` would grow to 100000 characters and must be refused.
  const Case cases[] = {
      {"not XML", "<plist><dict>", "line "},
      {"empty", "", ""},
      {"root", "<dict/>", "the root element is <dict>, not <plist>"},
      {"no dict", "<plist><array/></plist>", "<plist> does not hold one <dict>"},
      {"two dicts", "<plist><dict/><dict/></plist>", "<plist> does not hold one <dict>"},
      {"key without value", Plist("<key>a</key>"), "the key \"a\" has no value"},
      {"value first", Plist("<string>a</string>"), "<string> where a <key> belongs"},
      {"key for value", Plist("<key>a</key><key>b</key>"), "<key> where a value belongs"},
      {"text in dict", Plist("x<key>a</key><string/>"), "text directly inside <dict>"},
      {"element in key", Plist("<key>a<b/></key><string/>"), "an element inside <key>"},
      {"element in string", Plist("<key>a</key><string>x<b/></string>"),
       "an element inside <string>"},
      {"text in array", Plist("<key>a</key><array>x</array>"), "text directly inside <array>"},
      // An outside entity is neither read nor expanded to its file.
      {"outside entity",
       "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" +
           Plist("<key>k</key><string>&x;</string>"),
       "unable to open external entity"},
      {"entity expansion bounded",
       "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d "
       "\"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">"
       "<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">]>" +
           Plist("<key>k</key><string>&e;</string>"),
       "entity expansions"},
  };
  for (const Case& c : cases) {
    // The dictionary is seeded with one entry, so the last check can show that a refused list
    // leaves the caller's dictionary untouched.
    InfoDictionary dictionary = {{"before", InfoValue::Text("x")}};
    std::string error;
    EXPECT_FALSE(morvb::ParsePropertyList(c.text, dictionary, error))
        << c.name << ": " << Describe(dictionary);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_EQ(Describe(dictionary), "before='x';") << c.name;
  }
}

TEST(StringsTable, Entries) {
  struct Case {
    const char* name;
    std::string text;
    std::map<std::string, std::string> table;
  };
  const Case cases[] = {
      {"entries and comments",
       "/* a\n comment */\n\"A\" = \"1\"; // end\n\"B\"=\"two words\";\n",
       {{"A", "1"}, {"B", "two words"}}},
      {"escapes", R"("k" = "q\" b\\ n\n t\t r\r x\y";)", {{"k", "q\" b\\ n\n t\t r\r xy"}}},
      {"units",
       R"("k" = "\U00e9\u20AC\UD83D\UDE00";)",
       {{"k", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"}}},
      {"raw UTF-8", "\"k\" = \"\xC3\xA9\";", {{"k", "\xC3\xA9"}}},
      {"unquoted words", "Key_1 = value.2-x;", {{"Key_1", "value.2-x"}}},
      {"key alone", "\"k\";", {{"k", "k"}}},
      {"byte order mark", "\xEF\xBB\xBF\"k\" = \"v\";", {{"k", "v"}}},
      {"later wins", "\"k\" = \"1\"; \"k\" = \"2\";", {{"k", "2"}}},
      {"empty", " \n/* */\n", {}},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> table;
    std::string error;
    ASSERT_TRUE(morvb::ParseStringsTable(c.text, table, error)) << c.name << ": " << error;
    EXPECT_EQ(table, c.table) << c.name;
  }
}

TEST(StringsTable, Refusals) {
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {"no semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", "line 2: \";\" expected"},
      {"text not closed", "\"a\" = \"b;\n", "line 2: text not closed"},
      {"comment not closed", "\"a\" = \"b\"; /* x", "line 1: comment not closed"},
      {"no value", "\"a\" = ;", "a text expected"},
      {"lone high surrogate", R"("a" = "\UD800x";)", "a lone high surrogate"},
      {"lone low surrogate", R"("a" = "\UDC00";)", "a lone low surrogate"},
      {"short unit", R"("a" = "\U00G0";)", "four hex digits"},
      {"signed unit", R"("a" = "\U-0E9";)", "four hex digits"},
      {"escape at the end", "\"a\" = \"\\", "text not closed"},
  };
  for (const Case& c : cases) {
    // A table seeded with one entry and still of size one after the refusal shows that the table
    // is not replaced on failure.
    std::map<std::string, std::string> table = {{"kept", "1"}};
    std::string error;
    EXPECT_FALSE(morvb::ParseStringsTable(c.text, table, error)) << c.name;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(table.size(), 1u) << c.name;
  }
}

// The name keeps its codeset; the process's own locale is left as it was.
TEST(LinuxPlatform, LocaleNames) {
  struct Case {
    const char* name;
    const char* all;
    const char* ctype;
    const char* lang;
    std::string expected;
  };
  // Each case sets the lower-priority variables to POSIX or leaves them unset, so the expected
  // name shows that LC_ALL outranks LC_CTYPE, which outranks LANG. A locale that is not installed
  // falls back to "C". The C.UTF-8 cases assume that locale exists on the machine.
  const Case cases[] = {
      {"LC_ALL", "C.UTF-8", "POSIX", "POSIX", "C.UTF-8"},
      {"LC_CTYPE over LANG", nullptr, "C.UTF-8", "POSIX", "C.UTF-8"},
      {"LANG", nullptr, nullptr, "C.UTF-8", "C.UTF-8"},
      {"not installed", nullptr, nullptr, "xx_YY.UTF-8", "C"},
      {"nothing", nullptr, nullptr, nullptr, "C"},
  };
  pemb_test::ScopedEnv all("LC_ALL"), ctype("LC_CTYPE"), lang("LANG");
  // The current LC_CTYPE is saved so that each case can check that the lookup restores it.
  const std::string before = std::setlocale(LC_CTYPE, nullptr);
  for (const Case& c : cases) {
    c.all != nullptr ? all.set(c.all) : all.unset();
    c.ctype != nullptr ? ctype.set(c.ctype) : ctype.unset();
    c.lang != nullptr ? lang.set(c.lang) : lang.unset();
    EXPECT_EQ(morvb::CurrentLocaleName(), c.expected) << c.name;
    EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), before) << c.name;
  }
}

TEST(LinuxPlatform, ListingsAndFiles) {
  pemb_test::TempDir dir;
  // Writing "a/x" also makes a directory named a, so the listing must show directories and hidden
  // entries alike.
  for (const char* name : {"b", ".hidden", "B", "a/x"}) dir.writeFile(name, "");
  // The order is bytewise: '.' (0x2E) comes before 'B' (0x42), which comes before 'a' and 'b'.
  EXPECT_EQ(morvb::ListDirectory(dir.path()), (std::vector<std::string>{".hidden", "B", "a", "b"}));
  EXPECT_EQ(morvb::ListDirectory(dir.file("missing")), std::nullopt);
  // A regular file is not a directory, so listing it gives no value, the same as a missing path.
  EXPECT_EQ(morvb::ListDirectory(dir.file("b")), std::nullopt);

  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    bool read;
  };
  // Valid UTF-8, including a zero byte and an empty file, is returned unchanged. A lone Latin-1
  // E9, a sequence cut after C3, and the encoded surrogate ED A0 80 are refused.
  const Case cases[] = {
      {"UTF-8", std::string("TABULOR_PATH=/caf\xC3\xA9/bin\n"), true},
      {"empty", std::string(), true},
      {"zero byte", std::string("a\0b", 3), true},
      {"Latin-1", std::string("caf\xE9"), false},
      {"cut sequence", std::string("\xC3"), false},
      {"surrogate", std::string("\xED\xA0\x80"), false},
      {"missing", std::nullopt, false},
  };
  for (const Case& c : cases) {
    // The path is formed even for "missing", which writes no file there.
    const std::string path = dir.file(std::string("f-") + c.name);
    if (c.bytes) dir.writeFile(std::string("f-") + c.name, *c.bytes);
    const std::optional<std::string> text = morvb::ReadUtf8File(path);
    EXPECT_EQ(text.has_value(), c.read) << c.name;
    if (text && c.bytes) {
      EXPECT_EQ(*text, *c.bytes) << c.name;
    }
  }
}

TEST(LinuxPlatform, BundleIsThreeLevelsAboveTheResolvedProgram) {
  pemb_test::TempDir dir;
  // Expected paths are built from the canonical directory, because the bundle is reported with
  // links resolved.
  const std::string root = std::filesystem::canonical(dir.path()).string();
  dir.writeFile("Real.app/Contents/MacOS/prog", "");
  std::filesystem::create_directories(root + "/Other.app/Contents/MacOS");
  std::filesystem::create_symlink(root + "/Real.app/Contents/MacOS/prog",
                                  root + "/Other.app/Contents/MacOS/prog");
  EXPECT_EQ(morvb::BundleOfExecutable(root + "/Real.app/Contents/MacOS/prog"), root + "/Real.app");
  // The program is reached through a link in Other.app, yet the bundle is found from the resolved
  // program, three levels up in Real.app.
  EXPECT_EQ(morvb::BundleOfExecutable(root + "/Other.app/Contents/MacOS/prog"), root + "/Real.app");
  // A program whose bundle would be the root gives an empty bundle path.
  EXPECT_EQ(morvb::BundleOfExecutable("/Contents/MacOS/prog"), "");
  // The own program path is compared with the canonical form of /proc/self/exe.
  EXPECT_EQ(morvb::OwnExecutablePath(), std::filesystem::canonical("/proc/self/exe").string());
}

TEST(LinuxPlatform, ChildEnds) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    bool started, signalled;
    int code;
  };
  // For a child ended by a signal, code holds the signal number: 15 for TERM and 2 for INT. The
  // "exact environment" case passes only ONLY, so an empty HOME shows that nothing is inherited
  // from the test process.
  const Case cases[] = {
      {"exit 0", "/bin/sh", {"-c", "exit 0"}, true, false, 0},
      {"exit 3", "/bin/sh", {"-c", "exit 3"}, true, false, 3},
      {"exact environment",
       "/bin/sh",
       {"-c", "test \"$ONLY\" = 'a b' && test -z \"$HOME\""},
       true,
       false,
       0},
      {"signal", "/bin/sh", {"-c", "kill -TERM $$"}, true, true, 15},
      // SIGINT has its default action in the child although the parent
      // ignores it while waiting.
      {"interrupt", "/bin/sh", {"-c", "kill -INT $$"}, true, true, 2},
      {"missing program", "/no/such/java", {}, false, false, 0},
  };
  // As a launcher started with them at their default, not as this test was.
  const pemb_test::ScopedSignalActions started({}, {SIGHUP, SIGINT, SIGQUIT, SIGTERM});
  for (const Case& c : cases) {
    const morvb::ChildEnd end = morvb::SpawnAndWait(c.program, c.arguments, {{"ONLY", "a b"}});
    EXPECT_EQ(end.started, c.started) << c.name << ": " << end.failure;
    EXPECT_EQ(end.signalled, c.signalled) << c.name;
    EXPECT_EQ(end.code, c.code) << c.name;
    if (!c.started) {
      // A program that cannot be started reports the system's text for ENOENT.
      EXPECT_EQ(end.failure, "No such file or directory") << c.name;
    }
  }
}

// Texts come from the bundle's table, then built-in English, then the key.
TEST(LinuxPlatform, BundleOnDisk) {
  pemb_test::TempDir dir;
  dir.writeFile("A.app/Contents/MacOS/morvbLauncher", "");
  morvb::LinuxLaunchPlatform bare(dir.file("A.app/Contents/MacOS/morvbLauncher"));
  // With neither Info.plist nor a strings table present, the dictionary is empty and the texts
  // come from the built-in English set.
  EXPECT_TRUE(bare.infoDictionary().empty());
  EXPECT_NE(bare.localizedString("MainClassNameRequired").find("JVMMainClassName"),
            std::string::npos);
  // An unknown key comes back as the key itself.
  EXPECT_EQ(bare.localizedString("Other"), "Other");

  dir.writeFile("A.app/Contents/Resources/en.lproj/Localizable.strings",
                "\"MainClassNameRequired\" = \"Own text\";");
  dir.writeFile("A.app/Contents/Info.plist",
                Plist("<key>k</key><array><string>v</string></array>"));
  // A second platform over the same program sees the table and Info.plist written after the first
  // one was made.
  morvb::LinuxLaunchPlatform full(dir.file("A.app/Contents/MacOS/morvbLauncher"));
  EXPECT_EQ(full.localizedString("MainClassNameRequired"), "Own text");
  EXPECT_EQ(Describe(full.infoDictionary()), "k=['v'];");
  // The bundle path is compared in canonical form, since the temporary directory may be reached
  // through a link.
  EXPECT_EQ(full.bundlePath(), std::filesystem::canonical(dir.file("A.app")).string());
}

TEST(LinuxPlatform, HomeAndEnvironment) {
  pemb_test::ScopedEnv home("HOME");
  // The program path need not exist for home and environment queries.
  morvb::LinuxLaunchPlatform platform("/x/Contents/MacOS/p");
  // HOME is set after the platform is made, so both answers must reflect the variable at the time
  // of the call.
  home.set("/somewhere/home");
  EXPECT_EQ(platform.homeDirectory(), "/somewhere/home");
  EXPECT_EQ(platform.environment().at("HOME"), "/somewhere/home");
  home.unset();
  // Without HOME, the home directory still comes from somewhere, but the child environment carries
  // no HOME entry.
  EXPECT_FALSE(platform.homeDirectory().empty());
  EXPECT_EQ(platform.environment().count("HOME"), 0u);
}

}  // namespace

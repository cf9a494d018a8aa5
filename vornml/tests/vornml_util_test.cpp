// VORNMLUtil (identifiers, tuples, enumeration texts, print helpers) and the
// writer's output buffer VORNMLOutput.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

#include "common/StringUtil.h"
#include "testsupport/ErrorCode.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLOutput.h"
#include "vornml/src/VORNMLUtil.h"
#include "vornml/tests/ElementBuilders.h"

namespace {

using PEMB::ObjectType;
using PEMB::VORNMLOutput;
using PEMB::VORNMLUtil;
using vornml_test::kReplacement;

// ---------------------------------------------------------------- object types

TEST(VORNMLUtilTypes, ElementKindFromText) {
  // Matching ignores case ("CT", "Cv", "CLUSTER" all resolve) but not surrounding space, so "tm "
  // falls back like any unknown text; "doc", "type" and the empty text all give OBJECT_TERM.
  const struct {
    const char* text;
    ObjectType expected;
  } cases[] = {
      {"tm", PEMB::OBJECT_TERM},           {"CT", PEMB::OBJECT_CONCEPT},
      {"Cv", PEMB::OBJECT_CONCEPT_VECTOR}, {"tv", PEMB::OBJECT_TERM_VECTOR},
      {"CLUSTER", PEMB::OBJECT_CLUSTER},   {"category", PEMB::OBJECT_CATEGORY},
      {"doc", PEMB::OBJECT_TERM},          {"", PEMB::OBJECT_TERM},
      {"type", PEMB::OBJECT_TERM},         {"tm ", PEMB::OBJECT_TERM},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VORNMLUtil::elemTypeFromStr(c.text), c.expected) << c.text;
  }
}

// Among these cases only six kinds have element names of their own; every other kind, and the
// out-of-range value, is written as "tm". Prefixes differ from element names: the term vector's
// prefix is "r", and type, document and descriptor container have prefixes while still using the
// "tm" element.
TEST(VORNMLUtilTypes, ElementNamesAndPrefixes) {
  const struct {
    ObjectType type;
    const char* element;
    const char* prefix;
  } cases[] = {
      {PEMB::OBJECT_TERM, "tm", "t"},
      {PEMB::OBJECT_CONCEPT, "ct", "c"},
      {PEMB::OBJECT_TYPE, "tm", "y"},
      {PEMB::OBJECT_CONCEPT_VECTOR, "cv", "cv"},
      {PEMB::OBJECT_TERM_VECTOR, "tv", "r"},
      {PEMB::OBJECT_CLUSTER, "cluster", "clr"},
      {PEMB::OBJECT_CATEGORY, "category", "cat"},
      {PEMB::OBJECT_DOCUMENT, "tm", "d"},
      {PEMB::OBJECT_DESCRIPTOR_CONTAINER, "tm", "desc"},
      {PEMB::OBJECT_SEGMENT, "tm", "tm"},
      {PEMB::OBJECT_FILE, "tm", "tm"},
      {PEMB::OBJECT_LEXGROUP, "tm", "tm"},
      {static_cast<ObjectType>(0x3), "tm", "tm"},
  };
  for (const auto& c : cases) {
    // std::hex makes a failure print the enum value in hexadecimal.
    EXPECT_EQ(VORNMLUtil::elemTypeToStr(c.type), c.element) << std::hex << c.type;
    EXPECT_EQ(VORNMLUtil::objectTypeToPrefix(c.type), c.prefix) << std::hex << c.type;
  }
}

// ---------------------------------------------------------------- identifiers

TEST(VORNMLUtilIds, ReadNarrow) {
  // In the narrow form a whole "-1" is the one text read as negative; otherwise every non-digit is
  // dropped and the remaining digits are joined, so "c1x2" gives 12, "-5" gives 5 and "-1 " gives
  // 1. No digits gives 0, and too many digits saturate at INT_MAX.
  const struct {
    std::string text;
    int expected;
  } cases[] = {
      {"-1", -1},
      {"t-1", 1},
      {"-5", 5},
      {"", 0},
      {"y", 0},
      {"cat07", 7},
      {"t12", 12},
      {"12", 12},
      {"c1x2", 12},
      {" t3 ", 3},
      {"\xb2"
       "4",
       4},  // a superscript two is no digit
      {"-1 ", 1},
      {"t99999999999", INT_MAX},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(VORNMLUtil::getIDFromString(c.text), c.expected) << c.text;
  }
}

// The wide overload has no special case for a whole "-1", so it reads 1 where the narrow form
// reads -1.
TEST(VORNMLUtilIds, ReadWideHasNoMinusOneRule) {
  EXPECT_EQ(VORNMLUtil::getIDFromString(std::wstring(L"-1")), 1);
  EXPECT_EQ(VORNMLUtil::getIDFromString(std::wstring(L"t12")), 12);
  EXPECT_EQ(VORNMLUtil::getIDFromString(std::wstring(L"")), 0);
  // Only ASCII digits count, not other decimal digits.
  EXPECT_EQ(VORNMLUtil::getIDFromString(std::wstring(L"t\u0663\uFF17")), 0);
}

// setIDToString replaces the earlier contents ("old" is gone) with the prefix followed by the
// number, a minus sign included; OBJECT_SEGMENT writes "tm4" because its prefix falls back to
// "tm".
TEST(VORNMLUtilIds, Write) {
  std::string narrow = "old";
  VORNMLUtil::setIDToString(PEMB::OBJECT_TERM, 12, narrow);
  EXPECT_EQ(narrow, "t12");
  VORNMLUtil::setIDToString("c", -3, narrow);
  EXPECT_EQ(narrow, "c-3");
  VORNMLUtil::setIDToString(PEMB::OBJECT_TERM_VECTOR, 0, narrow);
  EXPECT_EQ(narrow, "r0");
  VORNMLUtil::setIDToString(PEMB::OBJECT_SEGMENT, 4, narrow);
  EXPECT_EQ(narrow, "tm4");

  // The wide overload follows the same rules, with either a kind or an explicit prefix.
  std::wstring wide = L"old";
  VORNMLUtil::setIDToString(PEMB::OBJECT_CATEGORY, 3, wide);
  EXPECT_EQ(wide, L"cat3");
  VORNMLUtil::setIDToString("desc", -12, wide);
  EXPECT_EQ(wide, L"desc-12");
}

// With ids true each whitespace-separated token is read as an identifier; with ids false it is
// read as a signed integer, so "x" gives 0, "+7" gives 7 and "12abc" gives 12.
TEST(VORNMLUtilIds, Tuples) {
  const struct {
    bool ids;
    std::string text;
    std::vector<int> expected;
  } cases[] = {
      {true, "t1 t2 t10", {1, 2, 10}},
      {true, "  t1\t\tt2  ", {1, 2}},
      {true, "t1\nt2\r\nt3\v\ft4", {1, 2, 3, 4}},
      {true, "", {}},
      {true, "   ", {}},
      {false, "3 -4 x", {3, -4, 0}},
      {false, "+7 12abc", {7, 12}},
  };
  for (const auto& c : cases) {
    // The 99 seed shows that breakApartTuple appends to the vector rather than clearing it.
    std::vector<int> narrow{99};
    VORNMLUtil::breakApartTuple(narrow, c.ids, c.text);
    std::vector<int> expected{99};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(narrow, expected) << "narrow: " << c.text;

    std::vector<int> wide{99};
    // The wide text is built byte by byte, which is enough because every case text is ASCII.
    VORNMLUtil::breakApartTuple(wide, c.ids, std::wstring(c.text.begin(), c.text.end()));
    EXPECT_EQ(wide, expected) << "wide: " << c.text;
  }

  // Only the narrow form reads a whole "-1" as -1.
  std::vector<int> narrow, wide;
  // Each token goes through the identifier rules separately: narrow reads "-1" as -1 and "t-1" as
  // 1, while wide reads both as 1.
  VORNMLUtil::breakApartTuple(narrow, true, std::string("-1 t-1"));
  VORNMLUtil::breakApartTuple(wide, true, std::wstring(L"-1 t-1"));
  EXPECT_EQ(narrow, (std::vector<int>{-1, 1}));
  EXPECT_EQ(wide, (std::vector<int>{1, 1}));
}

// ---------------------------------------------------------------- enumerations

// Each value's text, that text read back in two cases, and the fallbacks.
template <typename Enum>
void CheckEnumeration(const std::vector<std::string>& texts, int first,
                      Enum (*fromStr)(const std::string&), std::string (*toStr)(Enum),
                      Enum fallbackValue, const std::string& fallbackText) {
  // Enum values are taken as consecutive from first, in the order of texts; toStr must give the
  // exact text and fromStr must accept it both as listed and in lower case.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const Enum value = static_cast<Enum>(first + static_cast<int>(i));
    const std::string lower = xt::StringUtil::tolower(texts[i]);
    EXPECT_EQ(toStr(value), texts[i]);
    EXPECT_EQ(fromStr(texts[i]), value) << texts[i];
    EXPECT_EQ(fromStr(lower), value) << lower;
  }
  // Unknown text, empty text and a listed text with a trailing space all read as the fallback
  // value, so no trimming takes place.
  EXPECT_EQ(fromStr("unlisted"), fallbackValue);
  EXPECT_EQ(fromStr(""), fallbackValue);
  EXPECT_EQ(fromStr(texts[0] + " "), fallbackValue);
  // A value two past the last listed one, and a negative one, both write the fallback text.
  EXPECT_EQ(toStr(static_cast<Enum>(first + static_cast<int>(texts.size()) + 2)), fallbackText);
  EXPECT_EQ(toStr(static_cast<Enum>(-7)), fallbackText);
}

TEST(VORNMLUtilEnums, TextsAndFallbacks) {
  CheckEnumeration<PEMB::BoolQualifier>(
      {"NONE", "MAND", "ABS"}, 0, VORNMLUtil::boolQualifierFromStr, VORNMLUtil::boolQualifierToStr,
      PEMB::BOOLQUAL_NONE, "NONE");
  // The scope fallback is SCOPE_TU, the middle of the listed values rather than the first.
  CheckEnumeration<PEMB::Scope>({"TL", "TU", "CLAUSE"}, 0, VORNMLUtil::scopeFromStr,
                                VORNMLUtil::scopeToStr, PEMB::SCOPE_TU, "TU");
  CheckEnumeration<PEMB::BoolOp>({"OR", "AND", "NOT", "NOR", "NAND", "SEQUENCE", "TL"}, 0,
                                 VORNMLUtil::boolOpFromStr, VORNMLUtil::boolOpToStr,
                                 PEMB::BOOLOP_OR, "OR");
  CheckEnumeration<PEMB::WildcardPos>({"START", "END", "START_AND_END", "NONE"}, 0,
                                      VORNMLUtil::wildcardPosFromStr, VORNMLUtil::wildcardPosToStr,
                                      PEMB::WILDCARD_NONE, "NONE");
  CheckEnumeration<PEMB::BoolStat>({"NONE", "MAND", "SUFF", "NOT"}, 0, VORNMLUtil::boolStatFromStr,
                                   VORNMLUtil::boolStatToStr, PEMB::BOOLSTAT_NONE, "NONE");
  // The anchor fallback is ANCHOR_NONE, which is not among the nine listed values and is written
  // as an empty text.
  CheckEnumeration<PEMB::TypeAnchor>(
      {"A", "S", "E", "S_OR_E", "ENT", "ENT_S", "ENT_E", "ENT_S_OR_E", "ENT_A"}, 0,
      VORNMLUtil::typeAnchorFromStr, VORNMLUtil::typeAnchorToStr, PEMB::ANCHOR_NONE, "");
  CheckEnumeration<PEMB::TextModelRole>({"SUMMARY", "FULL"}, 0, VORNMLUtil::TextModelRoleFromStr,
                                        VORNMLUtil::TextModelRoleToStr, PEMB::TEXTMODEL_SUMMARY,
                                        "SUMMARY");
}

// boolOpFromStr does not know "NONE" and gives BOOLOP_OR; boolOpToStr also writes BOOLOP_NONE as
// "OR". Only boolOpToString writes "NONE", and it still falls back to "OR" for an unlisted value.
TEST(VORNMLUtilEnums, BoolOpNoneIsWrittenOnlyByToString) {
  EXPECT_EQ(VORNMLUtil::boolOpFromStr("NONE"), PEMB::BOOLOP_OR);
  EXPECT_EQ(VORNMLUtil::boolOpFromStr("tl"), PEMB::BOOLOP_TL);
  EXPECT_EQ(VORNMLUtil::boolOpToStr(PEMB::BOOLOP_NONE), "OR");
  EXPECT_EQ(VORNMLUtil::boolOpToString(PEMB::BOOLOP_NONE), "NONE");
  EXPECT_EQ(VORNMLUtil::boolOpToString(PEMB::BOOLOP_SEQUENCE), "SEQUENCE");
  EXPECT_EQ(VORNMLUtil::boolOpToString(static_cast<PEMB::BoolOp>(9)), "OR");
  EXPECT_EQ(VORNMLUtil::typeAnchorToStr(PEMB::ANCHOR_NONE), "");
  EXPECT_EQ(VORNMLUtil::typeAnchorFromStr("X"), PEMB::ANCHOR_NONE);
}

// ---------------------------------------------------------------- small helpers

TEST(VORNMLUtilText, EncodeForXml) {
  // All five XML special characters are escaped, and text that is already escaped is escaped again
  // ("&amp;" becomes "&amp;amp;"); bytes above ASCII pass through unchanged.
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"a\"b&c'd<e>f", "a&quot;b&amp;c&apos;d&lt;e&gt;f"},
      {"&amp;", "&amp;amp;"},
      {"caf\xe9", "caf\xe9"},  // bytes are not transcoded
  };
  for (const auto& c : cases) EXPECT_EQ(VORNMLUtil::encodeForXml(c.text), c.expected);
}

// intToString overwrites the target, with or without a prefix; INT_MIN comes out as its full
// decimal text.
TEST(VORNMLUtilText, IntToString) {
  std::string narrow = "old";
  VORNMLUtil::intToString("t", 12, narrow);
  EXPECT_EQ(narrow, "t12");
  VORNMLUtil::intToString(-7, narrow);
  EXPECT_EQ(narrow, "-7");
  VORNMLUtil::intToString(INT_MIN, narrow);
  EXPECT_EQ(narrow, "-2147483648");
  std::wstring wide = L"old";
  VORNMLUtil::intToString(L"cat", 3, wide);
  EXPECT_EQ(wide, L"cat3");
  VORNMLUtil::intToString(0, wide);
  EXPECT_EQ(wide, L"0");
}

// ---------------------------------------------------------------- print helpers

class PrintHelpers : public ::testing::Test {
 protected:
  // What `print` puts on the stream; the output's buffer must be empty after.
  template <typename Print>
  std::string Printed(Print print) {
    // The print helpers take the output as a void pointer; after every call its buffer must have
    // been drained to the stream.
    std::ostringstream out;
    print(out, static_cast<void*>(&output_));
    EXPECT_EQ(output_.getBufferLength(), 0u);
    return out.str();
  }

  // Bytes given to the helpers are decoded as windows-1252, and the expected results show the
  // stream receiving UTF-8.
  VORNMLOutput output_{"windows-1252"};
};

// printStartElement leaves the tag open for attributes, so the caller finishes it with
// printCloseTag (">\n") or with the nameless printEndElement ("/>\n"); the named form writes a
// closing tag.
TEST_F(PrintHelpers, Tags) {
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printStartElement("tm", o, w); }),
            "<tm");
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printCloseTag(o, w); }), ">\n");
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printEndElement("tm", o, w); }),
            "</tm>\n");
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printEndElement(o, w); }), "/>\n");
}

TEST_F(PrintHelpers, Attributes) {
  // An empty value is left out unless force is set, whatever local is. The non-local path
  // transcodes to UTF-8 through the output, while the local path writes the escaped bytes straight
  // to the stream.
  const struct {
    std::string value;
    bool force;
    bool local;
    std::string expected;
  } cases[] = {
      {"", false, false, ""},
      {"", true, false, " name=\"\""},
      {"", false, true, ""},
      {"", true, true, " name=\"\""},
      {"x", false, false, " name=\"x\""},
      // Escaped either way; only the output path transcodes to UTF-8.
      {"a<b\xe9", false, false, " name=\"a&lt;b\xC3\xA9\""},
      {"a<b\xe9", false, true, " name=\"a&lt;b\xe9\""},
      {"\"&'>", false, false, " name=\"&quot;&amp;&apos;&gt;\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Printed([&](std::ostream& o, void* w) {
                VORNMLUtil::printAttribute("name", c.value, o, w, c.force, c.local);
              }),
              c.expected)
        << c.value << " force=" << c.force << " local=" << c.local;
  }
  // The local form escapes the name too and needs no output.
  std::ostringstream out;
  // The local form works with a null output and escapes the attribute name as well as the value.
  VORNMLUtil::printAttribute("a<b", "v", out, nullptr, false, true);
  EXPECT_EQ(out.str(), " a&lt;b=\"v\"");
}

TEST_F(PrintHelpers, FlagsValuesAndComments) {
  // A bool attribute is written as "1" or "0".
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printAttribute("f", true, o, w); }),
            " f=\"1\"");
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printAttribute("f", false, o, w); }),
            " f=\"0\"");
  // printValue does not escape "<", but it does transcode the high byte to UTF-8.
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printValue("a<b\x80", o, w); }),
            "a<b\xE2\x82\xAC");
  // An empty comment prints nothing at all, not even an empty comment tag.
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printComment("", o, w); }), "");
  EXPECT_EQ(Printed([](std::ostream& o, void* w) { VORNMLUtil::printComment("x", o, w); }),
            "<!--x-->\n");
}

// With a null output the helper raises code 106 before any text reaches the stream.
TEST(VORNMLUtilPrint, NullOutputIsAnError) {
  std::ostringstream out;
  EXPECT_EQ(pemb_test::ErrorCode([&] { VORNMLUtil::printStartElement("tm", out, nullptr); }), 106);
  EXPECT_EQ(out.str(), "");
}

// ---------------------------------------------------------------- the output buffer

std::string Appended(VORNMLOutput& output, const std::string& text, bool escape) {
  // Resetting both before and after means each call sees only its own text and leaves the buffer
  // empty for the next one.
  output.resetBuffer();
  output.writeStringToFormatter(text, escape);
  std::string bytes;
  output.getBufferAsString(bytes);
  output.resetBuffer();
  return bytes;
}

// Both an unknown and an empty encoding name make the constructor throw code 106 from
// VORNMLOutput, and the message quotes the name it was given.
TEST(VORNMLOutputTest, UnknownEncodingThrows106) {
  for (const char* encoding : {"no-such-encoding", ""}) {
    const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { VORNMLOutput output(encoding); });
    EXPECT_EQ(thrown.code, 106) << "\"" << encoding << "\"";
    EXPECT_EQ(thrown.file, "src/VORNMLOutput");
    EXPECT_EQ(thrown.line, 53);
    EXPECT_NE(thrown.message.find(std::string("\"") + encoding + "\""), std::string::npos)
        << thrown.message;
  }
}

// The escape flag alone decides whether the five characters become entities or are copied as they
// are.
TEST(VORNMLOutputTest, EscapesTheFiveCharacters) {
  VORNMLOutput output("windows-1252");
  EXPECT_EQ(Appended(output, "&<>\"'x", true), "&amp;&lt;&gt;&quot;&apos;x");
  EXPECT_EQ(Appended(output, "&<>\"'x", false), "&<>\"'x");
}

// Strings, ints and wide strings can be chained into the same buffer. AVP with an empty string and
// these flags adds nothing, while a wide value is escaped.
TEST(VORNMLOutputTest, ChainingAndAttributes) {
  VORNMLOutput output("windows-1252");
  output << std::string("<a") << 42 << std::wstring(L"b");
  output.AVP("n", 0);
  output.AVP("e", std::string(), true, false);
  output.AVP("w", std::wstring(L"x<y"), true, false);
  output.E(std::wstring(L"&")).S(-3);
  EXPECT_EQ(std::string(output.getBuffer()), "<a42b n=\"0\" w=\"x&lt;y\"&amp;-3");
  // The wide read of the buffer holds the same characters as the narrow one.
  std::wstring wide;
  output.getBufferAsString(wide);
  EXPECT_EQ(wide, L"<a42b n=\"0\" w=\"x&lt;y\"&amp;-3");
  // After resetBuffer the length is zero and getBuffer returns an empty C string.
  output.resetBuffer();
  EXPECT_EQ(output.getBufferLength(), 0u);
  EXPECT_EQ(std::string(output.getBuffer()), "");
}

// transcode returns a new[] array of UTF-16 units ending in a zero unit, which the caller frees
// with delete[]; even an empty input yields the terminator.
TEST(VORNMLOutputTest, TranscodeGivesTerminatedUtf16) {
  VORNMLOutput output("windows-1252");
  XMLCh* units = output.transcode("a\x80\xe9");
  EXPECT_EQ(units[0], u'a');
  EXPECT_EQ(units[1], 0x20AC);
  EXPECT_EQ(units[2], 0xE9);
  EXPECT_EQ(units[3], 0);
  delete[] units;
  units = output.transcode("");
  EXPECT_EQ(units[0], 0);
  delete[] units;
}

// A text that cannot be fully decoded keeps everything around the bad bytes.
TEST(VORNMLOutputTest, UndecodableBytesAreSubstituted) {
  // Each undecodable part becomes kReplacement while the text around it is kept. A lead byte cut
  // off at the end or followed by a non-continuation byte gives one replacement without swallowing
  // the "(" that follows, and the rejected three-byte sequence gives one replacement per byte.
  const struct {
    const char* encoding;
    std::string text;
    std::string expected;
  } cases[] = {
      {"utf-8", "a\xffz", "a" + kReplacement + "z"},
      {"utf-8", "a\xc3", "a" + kReplacement},
      {"utf-8", "a\xc3(z", "a" + kReplacement + "(z"},
      {"utf-8", "a\xed\xa0\x80z", "a" + kReplacement + kReplacement + kReplacement + "z"},
      {"utf-8", "\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {"us-ascii", "a\xe9z", "a" + kReplacement + "z"},
      {"shift_jis", "a\xfdz", "a" + kReplacement + "z"},
      {"shift_jis", "\x83\x65\x83\x4c", "\xE3\x83\x86\xE3\x82\xAD"},
      {"shift_jis", "a\x82", "a" + kReplacement},
      {"windows-1252", std::string("a\0b", 3), "a" + kReplacement + "b"},
  };
  // Each case uses a fresh output so that only its own encoding applies.
  for (const auto& c : cases) {
    VORNMLOutput output(c.encoding);
    EXPECT_EQ(Appended(output, c.text, true), c.expected) << c.encoding << ": " << c.text;
  }
}

// A text that ends inside a character or a shift state must not change the
// next one.
TEST(VORNMLOutputTest, TextsAreIndependent) {
  // Whether the first text ends inside a character or, as in the iso-2022-jp case, in a shifted
  // set, the following "ab" must decode as plain "ab".
  const struct {
    const char* encoding;
    std::string first;
    std::string firstExpected;
  } cases[] = {
      {"shift_jis", "a\x82", "a" + kReplacement},
      {"euc-jp", "a\xa4", "a" + kReplacement},
      {"iso-2022-jp", "\x1b$B$\"", "\xE3\x81\x82"},  // ends in the two-byte set
      {"utf-8", "a\xc3", "a" + kReplacement},
  };
  for (const auto& c : cases) {
    VORNMLOutput output(c.encoding);
    EXPECT_EQ(Appended(output, c.first, false), c.firstExpected) << c.encoding;
    EXPECT_EQ(Appended(output, "ab", false), "ab") << c.encoding;
  }
}

// Long texts go through the transcoder in several blocks.
TEST(VORNMLOutputTest, LongTexts) {
  // The input is 1 + 12000 × 2 bytes; every pair must come out whole, so no block boundary may
  // split a pair.
  std::string sjis = "a";
  std::string sjisExpected = "a";
  for (int i = 0; i < 12000; ++i) {
    sjis += "\x83\x65";
    sjisExpected += "\xE3\x83\x86";
  }
  VORNMLOutput shiftJis("shift_jis");
  EXPECT_EQ(Appended(shiftJis, sjis, false), sjisExpected);

  // A bad byte in the middle and one at the very last position must each be replaced exactly where
  // it stands, across block boundaries.
  for (const char* encoding : {"utf-8", "us-ascii"}) {
    std::string text(20000, 'x');
    std::string expected = text;
    text[9000] = '\xe9';
    expected.replace(9000, 1, kReplacement);
    text[19999] = '\xff';
    expected.replace(expected.size() - 1, 1, kReplacement);
    VORNMLOutput output(encoding);
    EXPECT_EQ(Appended(output, text, false), expected) << encoding;
  }
}

// Outputs and documents initialise and terminate xerces-c in any order.
TEST(VORNMLOutputTest, OutputsAndDocumentsInAnyOrder) {
  // The first output is deleted before the document writes and before the second output is used,
  // so both must still work afterwards.
  auto* first = new VORNMLOutput("windows-1252");
  auto* document = new PEMB::VORNML();
  delete first;
  VORNMLOutput second("utf-8");
  std::string text;
  document->writeToString(text);
  delete document;
  EXPECT_EQ(Appended(second, "\xc3\xa9", false), "\xc3\xa9");
  // The written document contains the opening of its root element.
  EXPECT_NE(text.find("<vornml "), std::string::npos);
}

}  // namespace

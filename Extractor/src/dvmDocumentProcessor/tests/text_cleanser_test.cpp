/*
 * Exercises TextCleanserImp as it decodes HTML and XML references, strips or keeps markup and
 * converts text into the internal encoding. Most tests build a cleanser over a RecordingCallback,
 * run one method on a copy of each row's text and compare the rewritten string. The fixture's
 * default encoding has to be set before the cleanser is built, because the cleanser reads it when
 * it is made. ManagedTagsAndKeys, the encoding tests and CleansAFileByName also check clean()'s
 * return code and what it prints: 0 when text was cleaned or kept, -1 when the rows expect the
 * text left as it came.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Extractor/src/dvmDocumentProcessor/TextCleanser.h"
#include "testsupport/CodePage.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/ZefoFixture.h"

namespace {

using PEMB::TextCleanserImp;
using pemb_test::RecordingCallback;
using pemb_test::ToCodePage;

// Supplies the zefo_ member whose setDefaultEncoding decides the code page a newly built cleanser
// writes references in.
class TextCleanserTest : public pemb_test::ZefoFixture {};

// One row: the raw text, and the exact string replaceHTMLEntities must leave behind. It is a
// std::string so it can hold the bytes that ToCodePage produces.
struct ReferenceCase {
  const char* text;
  std::string expected;
};

// Runs replaceHTMLEntities over each row with a cleanser made now (so it sees
// the default encoding the test has set).
template <size_t N>
void ExpectReferences(const ReferenceCase (&cases)[N], int encoding) {
  RecordingCallback callback;
  TextCleanserImp cleanser(callback);
  for (const ReferenceCase& c : cases) {
    // replaceHTMLEntities rewrites in place, so each row works on its own copy and the table stays
    // untouched.
    std::string text = c.text;
    cleanser.replaceHTMLEntities(text, encoding);
    EXPECT_EQ(c.expected, text) << c.text << " (encoding " << encoding << ")";
  }
}

// Checks the xt_named_entities table itself. Every name is unique and every value fits in one
// byte, from 1 to 255.
TEST(TextCleanserTablesTest, NamedEntitiesAreUniqueAndKeepTheirValues) {
  std::set<std::string> names;
  for (const PEMB::NamedEntity& e : PEMB::xt_named_entities) {
    // set::insert reports false in .second when the name was already present, which catches a
    // duplicate row.
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_GT(e.value, 0) << e.name;
    EXPECT_LT(e.value, 256) << e.name;
  }
  // The Latin-1 names run from 161 to 255 in order.
  EXPECT_STREQ("iexcl", PEMB::xt_named_entities[8].name);
  EXPECT_STREQ("yuml", PEMB::xt_named_entities[102].name);
  // The rows hold consecutive values. For example, row 8 gives 153 + 8 = 161 and row 102 gives 153
  // + 102 = 255, so the 95 rows between them cover 161 through 255 with no gap.
  for (int row = 8; row <= 102; ++row) EXPECT_EQ(153 + row, PEMB::xt_named_entities[row].value);
  EXPECT_STREQ("Scaron", PEMB::xt_named_entities[PEMB::NAMED_ENTITIES_FIRST_LATIN2_ROW].name);
  // Every Latin-2 row is the windows-1250 byte of the letter it names.
  for (int row = PEMB::NAMED_ENTITIES_FIRST_LATIN2_ROW; row < PEMB::NAMED_ENTITIES_COUNT; ++row) {
    const PEMB::NamedEntity& e = PEMB::xt_named_entities[row];
    // Decoding the single byte from windows-1250 to UTF-8 gives a two-byte sequence only for code
    // points from U+0080 to U+07FF. Because of that, a Latin-2 row can never hold an ASCII byte.
    const std::string letter =
        pemb_test::FromCodePage(std::string(1, char(e.value)), "windows-1250");
    EXPECT_EQ(2u, letter.size()) << e.name << " is a letter outside ASCII";
  }
}

TEST_F(TextCleanserTest, ReferencesInAWindows1252Run) {
  // The rows fix these rules. A reference is decoded once per call, so &amp;amp;lt; becomes &lt;.
  // A numeric reference may end without ';', as in &#65 x. A reference the code page cannot write
  // loses only its ';': an unknown name, zero, a surrogate, an uppercase X or a missing number all
  // fall here. An eight-digit number is left whole, and a bare '&' with no ';' is left alone.
  const ReferenceCase cases[] = {
      {"&amp;eacute;", ToCodePage("é")},
      {"a &amp; b", "a & b"},
      {"&amp;", "&"},
      {"&amp;amp;lt;", "&lt;"},
      {"&#150;", "\x96"},
      {"&#x20AC;", "\x80"},
      {"&#X41;", "&#X41"},
      {"&#8364;", "\x80"},
      {"&#352;", "\x8A"},
      {"&#338;", "\x8C"},
      {"&#65 x", "A x"},
      {"&#728;", "&#728"},
      {"&foo;", "&foo"},
      {"&#12345678;", "&#12345678;"},
      {"&nbsp;", " "},
      {"R&D", "R&D"},
      {"R&D is", "R&D is"},
      {"&eacute", "&eacute"},
      {"&lt;b&gt;", "<b>"},
      {"&quot;&apos;", "\"'"},
      {"&bull;&trade;", "\x95\x99"},
      {"&yuml;&iexcl;", "\xFF\xA1"},
      {"&#;", "&#"},
      {"&#x;", "&#x"},
      {"&#0;", "&#0"},
      {"&#xD800;", "&#xD800"},
      {"&#x10FFFF;", "&#x10FFFF"},
      {"&#x#;", "&#x#"},
      // Latin-2 letters exist in windows-1252 only where the code page has them.
      {"&Scaron;&scaron;&Zcaron;", ToCodePage("ŠšŽ")},
      {"&Sacute;", "&Sacute"},
      {"&#346;", "&#346"},
      {"&lstrok;x", "&lstrokx"},
  };
  ExpectReferences(cases, 238);
}

TEST_F(TextCleanserTest, ReferencesInAWindows1250Run) {
  // The default is set before ExpectReferences builds its cleanser. Latin-2 names then resolve
  // while &Aring; does not, and &#150; still yields the same byte as in the windows-1252 run.
  zefo_.setDefaultEncoding("windows-1250");
  const ReferenceCase cases[] = {
      {"&Sacute;&lstrok;", ToCodePage("Śł", "windows-1250")},
      {"&#346;", ToCodePage("Ś", "windows-1250")},
      {"&eacute;", ToCodePage("é", "windows-1250")},
      {"&Aring;", "&Aring"},
      {"&#150;", "\x96"},
  };
  ExpectReferences(cases, 238);
}

// Text left in UTF-8 after a failed conversion keeps its references readable.
TEST_F(TextCleanserTest, ReferencesInUtf8Text) {
  // With encoding 229, references come out as UTF-8 sequences, Latin-2 names included. Rejected
  // references still lose only their ';'.
  const ReferenceCase cases[] = {
      {"&eacute;", "é"}, {"&Sacute;", "Ś"}, {"&#8364;", "€"},  {"&#x20AC;", "€"},
      {"&#150;", "–"},   {"&nbsp;", " "},   {"&foo;", "&foo"}, {"&#0;", "&#0"},
  };
  ExpectReferences(cases, 229);
}

TEST(TextCleanserXmlTest, DecodesTheFiveEscapesOnce) {
  std::string text = "&amp;lt; &lt;&gt;&quot;&apos; &AMP; &x";
  // Static, and it needs no encoding. Only the five lowercase escapes are decoded, in a single
  // pass, so &amp;lt; stays &lt;. The uppercase &AMP; and a bare &x are left as they are.
  TextCleanserImp::replaceXMLSpecialCharacters(text);
  EXPECT_EQ("&lt; <>\"' &AMP; &x", text);
}

TEST_F(TextCleanserTest, StripTags) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // 1 + 1499 + 1 = 1501 bytes counting both brackets, which is one over the length that stripTags
  // still removes.
  const std::string longTag = "<" + std::string(1499, 'x') + ">";
  // 1 + 1498 + 1 = 1500 bytes, the longest tag the rows expect to disappear.
  const std::string limitTag = "<" + std::string(1498, 'x') + ">";
  // Only a bare <p> becomes three line feeds; with an attribute it simply goes. Only <script> or
  // <SCRIPT> opens a block that is dropped, though either case closes it. A comment with no end
  // runs to the end of the text. Erasing one construct can join its neighbours into a new comment
  // or script opener, and the rows expect that new construct removed too.
  const Case cases[] = {
      {"paragraph", "a<p>b<P>c", "a\n\n\nb\n\n\nc"},
      {"paragraph with attribute", "a<p class=x>b", "ab"},
      {"break before break", "a<br>\n\n<BR>b", "a\n\n\n\n.   b"},
      {"break before a tag", "a<br> <b>x", "a  x"},
      {"break before carriage return", "a<br>\r\nb", "a\n\n \r\nb"},
      {"break at the end", "a<br>", "a "},
      {"link", "<a href=x>l</a>", "\n\n\n\nl\n\n\n\n"},
      {"link without '='", "<a href>l", " l"},
      {"list item and headings", "<li>x</h1>y</head>", ".\nx.\ny.\n"},
      {"other block ends", "a</title>b</noscript>c</link>", "a b c "},
      {"unknown tags", "<html><b>x</b></html>", "x"},
      {"1501-byte tag stays", "a" + longTag + "b", "a" + longTag + "b"},
      {"1500-byte tag goes", "a" + limitTag + "b", "ab"},
      {"'<' without '>'", "x < y", "x < y"},
      {"comment", "a<!-- c -->b", "ab"},
      {"shortest comment", "a<!-->b", "ab"},
      {"unclosed comment", "a<!-- c", "a"},
      {"comment made by an erase", "<!<!-- x -->-- y -->z", "z"},
      {"script in capitals closed in small letters", "a<SCRIPT>x</script>b", "ab"},
      {"script opened as <Script>", "a<Script>x</Script>b", "axb"},
      {"unclosed script", "a<script>x", "ax"},
      {"style", "a<style>p{}</STYLE>b<style>q</style>c", "abc"},
      {"script made by removing a comment", "a<<!-- c -->script>x</script>b", "ab"},
      {"0xFF bytes", "a\xFF<p>\xFF", "a\xFF\n\n\n\xFF"},
  };
  RecordingCallback callback;
  TextCleanserImp cleanser(callback);
  for (const Case& c : cases) {
    std::string text = c.text;
    // One cleanser serves every row, so a row can only pass if stripTags leaves no state that
    // changes the next row.
    cleanser.stripTags(text, 20, 238);
    EXPECT_EQ(c.expected, text) << c.name;
  }
}

TEST_F(TextCleanserTest, ManagedTagsAndKeys) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    std::vector<std::string> keys;
    std::string text;
    int result;
    std::string expected;
    std::string printed;
  };
  // A managed tag keeps only the content of its matching elements and returns 0. A registered
  // "<div class=a>" also matches an opening with more attributes after it, but "<title>" does not
  // match "<titlex>". When nothing matches, or the opening or closing is missing, clean returns -1
  // with the text unchanged. A missing close also prints a line. A declaration tag, or a key
  // without '<', leaves clean stripping as if nothing were registered.
  const Case cases[] = {
      {"managed tag", {"<title>"}, {}, "<html><title>A <b>B</b></title>rest", 0, "A  (B)  .\n", ""},
      {"tag with attribute",
       {"<div class=a>"},
       {},
       "<div class=a x>kept</div><div>no</div>",
       0,
       "kept .\n",
       ""},
      {"longer tag name does not match",
       {"<title>"},
       {},
       "<titlex>a</titlex>",
       -1,
       "<titlex>a</titlex>",
       ""},
      {"unclosed managed tag",
       {"<title>"},
       {},
       "<title>a",
       -1,
       "<title>a",
       "Can't find end of tag: </title>\n"},
      {"opening without '>'", {"<title>"}, {}, "<title=x", -1, "<title=x", ""},
      {"nothing kept", {"<title>"}, {}, "<p>text</p>", -1, "<p>text</p>", ""},
      {"xml declaration ignored",
       {"<?xml version=\"1.0\"?>"},
       {},
       "<p>a</p>",
       0,
       "\n\n\na\n\n\n\n",
       ""},
      {"managed key", {}, {"<FROM>"}, "x<FROM>a&amp;b</FROM>y", 0, "\n<FROM>a&b</FROM>\r\n", ""},
      {"unclosed key",
       {},
       {"<FROM>"},
       "<FROM>a",
       -1,
       "<FROM>a",
       "Can't find end of tag: </FROM>\n"},
      {"nothing kept by keys", {}, {"<FROM>"}, "plain", -1, "plain", ""},
      {"key without '<'", {}, {"Subject:"}, "a<p>b", 0, "\na\n\n\nb", ""},
  };
  for (const Case& c : cases) {
    // A fresh callback and cleanser for each row, because addManagedTag and addManagedKey
    // accumulate in the cleanser.
    RecordingCallback callback;
    TextCleanserImp cleanser(callback);
    for (const auto& t : c.tags) cleanser.addManagedTag(t);
    for (const auto& k : c.keys) cleanser.addManagedKey(k);
    std::string text = c.text;
    // Capture starts before clean so the "Can't find end of tag" line can be compared.
    // GetCapturedStdout ends the capture for each row.
    testing::internal::CaptureStdout();
    EXPECT_EQ(c.result, cleanser.clean(text, 2, 238, true)) << c.name;
    EXPECT_EQ(c.printed, testing::internal::GetCapturedStdout()) << c.name;
    EXPECT_EQ(c.expected, text) << c.name;
  }
}

TEST_F(TextCleanserTest, ManagedTagForms) {
  RecordingCallback callback;
  TextCleanserImp cleanser(callback);
  // The same tag added twice shows up once in the map. The "<?XML" declaration is not stored at
  // all, whatever its case. A tag is stored without its final '>', mapped to a closing tag built
  // from its name, while a key keeps its '>'.
  cleanser.addManagedTag("<div class=a>");
  cleanser.addManagedTag("<div class=a>");
  cleanser.addManagedTag("<?XML version=\"1.0\"?>");
  cleanser.addManagedTag("<p");
  cleanser.addManagedKey("<FROM>");
  const std::map<std::string, std::string> tags = {{"<div class=a", "</div>"}, {"<p", "</p>"}};
  EXPECT_EQ(tags, cleanser.getManagedTags());
  const std::map<std::string, std::string> keys = {{"<FROM>", "</FROM>"}};
  EXPECT_EQ(keys, cleanser.getManagedKeys());
}

TEST_F(TextCleanserTest, ConvertsOnceToTheInternalEncoding) {
  struct Case {
    const char* name;
    std::string text;
    int encoding;
    std::string expected;
  };
  // Conversion and reference decoding happen in the same clean call, and a leading blank is
  // dropped from UTF-8 input. A NUL ends the text. A character the target cannot write becomes one
  // blank: "a 日 b" gives "a", three blanks, then "b". Encodings 0 and 213 leave the bytes alone.
  const Case cases[] = {
      {"UTF-8, leading blank dropped", " café &eacute; &#8364;", 229, ToCodePage("café é €")},
      {"ASCII UTF-8, leading blank dropped", "  plain &amp; text", 229, " plain & text"},
      {"ASCII UTF-8 with control bytes", "a\tb\r\n\x7F", 229, "a\tb\r\n\x7F"},
      {"UTF-8 ending in a NUL", std::string("ab\0cd", 5), 229, "ab"},
      {"UTF-8 without a byte", "a 日 b", 229, "a   b"},
      {"ISO 8859-2", ToCodePage("Šárka", "iso-8859-2"), 154, ToCodePage("Šárka")},
      {"already internal", ToCodePage("café"), 238, ToCodePage("café")},
      {"unknown encoding", ToCodePage("café"), 0, ToCodePage("café")},
      {"other encoding left alone", "\x82\xA0", 213, "\x82\xA0"},
  };
  for (const Case& c : cases) {
    RecordingCallback callback;
    TextCleanserImp cleanser(callback);
    std::string text = c.text;
    EXPECT_EQ(0, cleanser.clean(text, 2, c.encoding, false)) << c.name;
    EXPECT_EQ(c.expected, text) << c.name;
    // None of these rows may send a message to the callback, even the one whose character could
    // not be converted.
    EXPECT_TRUE(callback.messages().empty()) << c.name;
  }
}

// Plain ASCII text is converted like any other when the internal encoding
// does not write ASCII as it is.
TEST_F(TextCleanserTest, AsciiTextInAnInternalEncodingThatRewritesIt) {
  struct Case {
    const char* internal;
    std::string expected;
    bool conversionProblem;
  };
  const Case cases[] = {
      {"ibm-037", "\x81\x82\x40\xF1\xF2", false},
      // Converted, it starts with a NUL: a failure that leaves the text.
      {"utf-16be", "ab 12", true},
      {"windows-1250", "ab 12", false},
  };
  for (const Case& c : cases) {
    // The default encoding changes before the cleanser is built, so each row converts into a
    // different internal encoding.
    zefo_.setDefaultEncoding(c.internal);
    RecordingCallback callback;
    TextCleanserImp cleanser(callback);
    std::string text = "ab 12";
    EXPECT_EQ(0, cleanser.clean(text, 2, 229, false)) << c.internal;
    EXPECT_EQ(c.expected, text) << c.internal;
    // Message 1191 is expected exactly in the row marked conversionProblem; the other rows must
    // convert without it.
    EXPECT_EQ(c.conversionProblem, callback.hasMessageId(1191)) << c.internal;
  }
}

TEST_F(TextCleanserTest, CleansAFileByName) {
  pemb_test::TempDir dir;
  RecordingCallback callback;
  TextCleanserImp cleanser(callback);
  std::string text;
  const std::string page = dir.writeFile("page.html", "<p>a&lt;b");
  // The path overload reads the file into text and cleans it just as clean does on a string.
  EXPECT_EQ(0, cleanser.clean(page, text, 2, 238));
  EXPECT_EQ("\n\n\na<b", text);
  testing::internal::CaptureStderr();
  // A file that does not exist gives -1.
  EXPECT_EQ(-1, cleanser.clean(dir.file("missing.html"), text, 2, 238));
  // The capture is only there to keep whatever the failed read writes to stderr out of the test
  // log.
  testing::internal::GetCapturedStderr();
}

}  // namespace

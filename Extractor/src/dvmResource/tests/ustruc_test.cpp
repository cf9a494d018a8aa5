/*
 * Tests UStruc, which reads key definitions such as "TITLE:" or "KEYWORDS:;Keyword2" through
 * initialize and then rewrites a marker-ended text in place through analyze. Each test builds an
 * analyser with Make, runs text through Analyze and compares the text left before the 0xFF marker
 * with the expected string. The phase passed to initialize decides what happens to fields whose
 * key declares a separator. In phase 1 their values are gathered into getItems with a count and a
 * pointer to the key. In phase 2 they are only cleaned. The failure cases check that analyze
 * returns false and leaves the buffer and the length exactly as they were.
 */
#include "Extractor/src/dvmResource/UStruc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/TempDir.h"

namespace {

using PEMB::UStruc;

// End marker of every text handed to analyze; as TextEndsAtFirstMarker shows, the first such byte
// ends the text even if the claimed length runs past it.
const char kEnd = static_cast<char>(0xFF);

// Runs analyze on `text` in a heap buffer of exactly text + marker + `slack`
// bytes (so the sanitizer sees any overrun); returns the text up to the
// marker, or "<failed>".
std::string Analyze(UStruc& analyser, const std::string& text, std::size_t slack = 0) {
  // The buffer size is text.size() + 1 + slack, and that exact size is passed as the capacity, so
  // any write beyond it lands outside the heap block.
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(kEnd);
  buffer.resize(buffer.size() + slack, 'Z');
  // Sentinel that a successful analyze must overwrite; a wrong length would then fail the marker
  // check below.
  std::size_t length = 12345;
  // Third argument is the claimed text length before the marker; fourth is the whole buffer,
  // marker and slack included.
  if (!analyser.analyze(buffer.data(), &length, text.size(), buffer.size())) return "<failed>";
  // After a rewrite the marker must again sit right after the shortened text; at() throws instead
  // of reading past the vector if length is too large.
  EXPECT_EQ(kEnd, buffer.at(length));
  return std::string(buffer.data(), length);
}

// Builds an English analyser; a type name listed in known keeps its trailing digits instead of
// having them split off as number (see KnownNameKeepsItsDigits).
UStruc Make(std::vector<std::string> keys, int phase = 0, const std::set<std::string>& known = {}) {
  UStruc analyser;
  analyser.initialize(PEMB::LANG_ENGLISH, keys, phase, known);
  return analyser;
}

// One rewrite case: name labels the test and its printout, keys are the definitions, text the
// input before the marker, expected what analyze leaves.
struct SplitCase {
  const char* name;
  std::vector<std::string> keys;
  std::string text;
  std::string expected;
};

// gtest finds this PrintTo by argument lookup, so a failing case is printed by its name alone.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class UStrucSplit : public ::testing::TestWithParam<SplitCase> {};

// Default slack 0: each rewritten text has to fit in the space of the original text plus marker.
TEST_P(UStrucSplit, RewritesText) {
  UStruc analyser = Make(GetParam().keys);
  EXPECT_EQ(GetParam().expected, Analyze(analyser, GetParam().text));
}

// In KeysRemoved, "\rTITLE: Big\rAUTHOR: Me" becomes " : Big : Me": each line end turns into a
// blank and a matched tag is dropped while its colon stays. Unknown fields are dropped up to the
// next key or the end. A line not preceded by a line end is not examined. A colon 40 bytes into
// the line makes no key. {{...}} is blanked and single braces kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, UStrucSplit,
    ::testing::Values(
        SplitCase{"KeysRemoved", {"TITLE:", "AUTHOR:"}, "\rTITLE: Big\rAUTHOR: Me", " : Big : Me"},
        SplitCase{"KeysIgnoreCase", {"TITLE:"}, "\rtitle: Big", " : Big"},
        SplitCase{"UnknownFieldDroppedUpToNextKey",
                  {"TITLE:", "AUTHOR:"},
                  "\rTITLE: Big\rNOTE: x\rmore\rAUTHOR: Me",
                  " : Big : Me"},
        SplitCase{"UnknownFieldAtEndDropped", {"TITLE:"}, "\rTITLE: Big\rNOTE: x", " : Big "},
        SplitCase{"FirstLineNotExamined",
                  {"TITLE:", "AUTHOR:"},
                  "TITLE: Big\rAUTHOR: Me",
                  "TITLE: Big : Me"},
        SplitCase{"NoKeyLinesKeepWords",
                  {"TITLE:"},
                  "hello  world\rsecond\nline",
                  "hello world second line"},
        SplitCase{"ColonBeyondFortyBytesIsNoKey",
                  {"TITLE:"},
                  "\r" + std::string(40, 'a') + ": x",
                  " " + std::string(40, 'a') + ": x"},
        SplitCase{"DoubleBracesBlanked", {"TITLE:"}, "\rTITLE: a {{hidden}} b {c}", " : a b {c}"},
        SplitCase{"InnerTagsOfFirstElementBlanked",
                  {"<TITLE>:"},
                  "\r<TITLE>A<B>bold</B>z</TITLE>",
                  " A bold z</TITLE>"}),
    [](const auto& info) { return std::string(info.param.name); });

// "KEYWORDS:;Keyword2" splits into tag KEYWORDS, separator ';' after the colon, type Keyword and
// trailing digits 2 as number; "Keyword" in the known set does not stop the split because the full
// name "Keyword2" is not there.
TEST(UStrucKeys, DefinitionFields) {
  UStruc analyser =
      Make({"KEYWORDS:;Keyword2", "<TITLE>:", "A\\:B:", "N:;T1000000"}, 0, {"Keyword"});
  const auto& keys = analyser.getKeys();
  ASSERT_EQ(4u, keys.size());
  EXPECT_EQ("KEYWORDS", keys[0]->tag);
  EXPECT_EQ(';', keys[0]->separator);
  EXPECT_EQ("Keyword", keys[0]->type);
  EXPECT_EQ(2, keys[0]->number);
  // Eight, the length of "KEYWORDS".
  EXPECT_EQ(8, keys[0]->tagLength);

  // A tag in angle brackets gets an end tag with '/' after '<'; tagLength 6 is one less than the 7
  // characters of "<TITLE>", and with nothing after the colon the separator reads '.'.
  EXPECT_EQ("<TITLE>", keys[1]->tag);
  EXPECT_EQ("</TITLE>", keys[1]->endTag);
  EXPECT_EQ(6, keys[1]->tagLength);
  EXPECT_EQ('.', keys[1]->separator);

  // The C++ literal is A\:B:, so the backslash escapes the first colon and the tag keeps it as
  // "A:B".
  EXPECT_EQ("A:B", keys[2]->tag);
  EXPECT_EQ("T", keys[3]->type);
  EXPECT_EQ(0, keys[3]->number);  // 1000000 or more counts as none

  // A bracketed tag makes '>' the tag end character; with none, it is ':' as in the next test.
  EXPECT_EQ('>', analyser.getTagEndChar());
  EXPECT_TRUE(analyser.hasSeparatorKeys());
}

// With "Keyword2" itself in the known set, the whole name stays the type and number is 0.
TEST(UStrucKeys, KnownNameKeepsItsDigits) {
  UStruc analyser = Make({"KEYWORDS:;Keyword2"}, 0, {"Keyword2"});
  EXPECT_EQ("Keyword2", analyser.getKeys()[0]->type);
  EXPECT_EQ(0, analyser.getKeys()[0]->number);
  EXPECT_EQ(':', analyser.getTagEndChar());
}

// A second ':' only lengthens the tag; the separator and type found after
// the first stay, and so does the separator flag.
TEST(UStrucKeys, SecondColonRedefinesOnlyTheTag) {
  // In "AB:;X:" the first colon sets separator ';' and type "X:", and the second only stretches
  // the tag to "AB;X" of length 4. In "<T>:<U>:" the '<' right after the first colon becomes the
  // separator.
  UStruc analyser = Make({"AB:;X:", "<T>:<U>:"});
  const auto& keys = analyser.getKeys();
  ASSERT_EQ(2u, keys.size());
  EXPECT_EQ("AB;X", keys[0]->tag);
  EXPECT_EQ(4, keys[0]->tagLength);
  EXPECT_EQ(';', keys[0]->separator);
  EXPECT_EQ("X:", keys[0]->type);
  EXPECT_TRUE(analyser.hasSeparatorKeys());

  // tagLength 5 is again one less than the six characters of "<T><U>"; the end tag inserts '/'
  // only after the first '<'.
  EXPECT_EQ("<T><U>", keys[1]->tag);
  EXPECT_EQ(5, keys[1]->tagLength);
  EXPECT_EQ("</T><U>", keys[1]->endTag);
  EXPECT_EQ('<', keys[1]->separator);
  EXPECT_EQ('>', analyser.getTagEndChar());
}

// An empty definition, one without a colon and one with nothing before its colon all add no key,
// so analyze has nothing to match and fails, leaving getFoundField at -1.
TEST(UStrucKeys, DefinitionsWithoutTagDefineNoKey) {
  UStruc analyser = Make({"", "NOCOLON", ":;x"});
  EXPECT_TRUE(analyser.getKeys().empty());
  EXPECT_EQ("<failed>", Analyze(analyser, "\r:x"));
  EXPECT_EQ(-1, analyser.getFoundField());
}

// getTypes appends to names without clearing it and keeps duplicates. "C:" has no type and adds
// nothing. "Org1" loses its digit. For "Kw12" the known name "Kw1" is what is appended, not "Kw".
TEST(UStrucGetTypes, DeclaredNames) {
  std::vector<std::string> definitions = {
      "A:.Person", "B:.Org1", "C:", "D:;X", "E:;Kw12", "F:;Kw12"};
  std::vector<std::string> names = {"kept"};
  UStruc::getTypes(definitions, names, {"Kw1"});
  EXPECT_EQ((std::vector<std::string>{"kept", "Person", "Org", "X", "Kw1", "Kw1"}), names);
}

// getFoundField reflects the latest analyze only: 0 after a text with a key line, back to -1 after
// one without.
TEST(UStrucAnalyze, FoundFieldMarker) {
  UStruc analyser = Make({"TITLE:"});
  Analyze(analyser, "\rTITLE: x");
  EXPECT_EQ(0, analyser.getFoundField());
  Analyze(analyser, "plain text");
  EXPECT_EQ(-1, analyser.getFoundField());
}

// text.size() counts the bytes after the first marker too, yet the rewrite stops at that marker
// and the second TITLE field is never seen.
TEST(UStrucAnalyze, TextEndsAtFirstMarker) {
  UStruc analyser = Make({"TITLE:"});
  std::string text = "\rTITLE: a";
  text += kEnd;
  text += "\rTITLE: b";
  EXPECT_EQ(" : a", Analyze(analyser, text));
}

// Phase 2 blanks the punctuation of a separator field, "a(b),c-d.e" giving "a b c d e". The
// non-separator TITLE keeps "x.y", and no items are gathered.
TEST(UStrucAnalyze, PhaseTwoCleansSeparatorFields) {
  UStruc analyser = Make({"KW:;Kw", "TITLE:"}, 2);
  EXPECT_EQ(" : a b c d e : x.y", Analyze(analyser, "\rKW: a(b),c-d.e\rTITLE: x.y"));
  EXPECT_TRUE(analyser.getItems().empty());
}

// Phase 1 cuts the KEYWORDS value at ';', stores each piece lowered with its punctuation blanked,
// and removes the words from the text.
TEST(UStrucAnalyze, PhaseOneMovesSeparatorValuesIntoItems) {
  UStruc analyser = Make({"KEYWORDS:;Keyword", "TITLE:"}, 1);
  const std::string out = Analyze(analyser, "\rKEYWORDS: Big Data; Cloud (IT).\rTITLE: x");
  // Only the separator and the final '.' of the KEYWORDS value stay in the text.
  EXPECT_EQ(" : ; . : x", out);
  const auto& items = analyser.getItems();
  ASSERT_EQ(2u, items.size());
  ASSERT_EQ(1u, items.count("big data"));
  ASSERT_EQ(1u, items.count("cloud it"));
  EXPECT_EQ(1u, items.at("big data").count);
  ASSERT_TRUE(items.at("big data").key);
  EXPECT_EQ("Keyword", items.at("big data").key->type);

  // Other case and a run of blanks normalise to the same "big data", so the count rises to 2
  // instead of a new entry being made.
  Analyze(analyser, "\rKEYWORDS: big   DATA");
  EXPECT_EQ(2u, analyser.getItems().at("big data").count);
}

// Items gathered before a second initialize still point at a key whose type and number read as
// before, so the old keys stay readable after reinitialising with other definitions.
TEST(UStrucAnalyze, ItemsKeepTheirKeyAfterReinitialize) {
  UStruc analyser = Make({"KEYWORDS:;Keyword3"}, 1);
  Analyze(analyser, "\rKEYWORDS: alpha");
  std::vector<std::string> other = {"OTHER:"};
  analyser.initialize(PEMB::LANG_ENGLISH, other, 1, {});
  const auto& info = analyser.getItems().at("alpha");
  ASSERT_TRUE(info.key);
  EXPECT_EQ("Keyword", info.key->type);
  EXPECT_EQ(3, info.key->number);
}

struct ItemCase {
  const char* name;
  std::string value;
  std::vector<std::string> items;
};

void PrintTo(const ItemCase& c, std::ostream* os) { *os << c.name; }

class UStrucItems : public ::testing::TestWithParam<ItemCase> {};

// The value follows "K:" with no blank, so the whole value is one separator field; items are read
// in the map's own order.
TEST_P(UStrucItems, NormalisesOneItem) {
  UStruc analyser = Make({"K:;T"}, 1);
  Analyze(analyser, "\rK:" + GetParam().value);
  std::vector<std::string> got;
  for (const auto& entry : analyser.getItems()) got.push_back(entry.first);
  EXPECT_EQ(GetParam().items, got);
}

// Builds " w0 w1 ..." with a leading blank that callers strip with substr(1).
std::string Words(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += " w" + std::to_string(i);
  return text;
}

// One item's rules: 300 'x' bytes are cut to 256, and 60 words to 57. A leading '/' or blanks only
// give no item. '|' splits the value into two items. Trailing punctuation goes, and a dash after a
// blank is blanked.
INSTANTIATE_TEST_SUITE_P(
    Cases, UStrucItems,
    ::testing::Values(ItemCase{"Lowered", "Foo  BAR", {"foo bar"}},
                      ItemCase{"SlashDropped", "/path", {}},
                      ItemCase{"BlanksOnlyDropped", "   ", {}},
                      ItemCase{"TrailingPunctuationRemoved", "abc!?", {"abc"}},
                      ItemCase{"ParenthesesBlankedWhenAlnumEnds", "f(x),y", {"f x y"}},
                      ItemCase{"TwoCharRestNeedsAlnumStart", "(a", {}},
                      ItemCase{"DashAfterBlankBlanked", "a -b", {"a b"}},
                      ItemCase{"BarEndsItem", "a|b", {"a", "b"}},
                      ItemCase{"LongItemCut", std::string(300, 'x'), {std::string(256, 'x')}},
                      ItemCase{"ManyWordsCut", Words(60).substr(1), {Words(57).substr(1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// With LANG_JAPANESE the value "/A b(" is stored as it is: no lowering, no dropped slash, no
// blanked parenthesis, unlike the English cases.
TEST(UStrucAnalyze, JapaneseItemsTakenAsTheyAre) {
  UStruc analyser;
  std::vector<std::string> keys = {"K:;T"};
  analyser.initialize(PEMB::LANG_JAPANESE, keys, 1, {});
  Analyze(analyser, "\rK:/A b(");
  ASSERT_EQ(1u, analyser.getItems().size());
  EXPECT_EQ("/A b(", analyser.getItems().begin()->first);
}

// A default-constructed analyser has no keys; analyze fails before touching the text or the
// length.
TEST(UStrucAnalyze, NoKeysLeavesTextAlone) {
  UStruc analyser;
  std::string text = "\rTITLE: a  b";
  text += kEnd;
  std::string before = text;
  std::size_t length = 99;
  // The marker is inside the string here, so the claimed length text.size() - 1 stops right before
  // it.
  EXPECT_FALSE(analyser.analyze(&text[0], &length, text.size() - 1, text.size()));
  EXPECT_EQ(before, text);
  EXPECT_EQ(99u, length);
}

// A text whose split form outgrows the work size: the caller's text stays
// byte for byte as it was, although the first steps rewrite blanks before
// tags and runs of line ends.
TEST(UStrucAnalyze, FailureLeavesInputUntouched) {
  // A thousand "\r<x>" lines after one bracketed key make the split form outgrow the buffer, which
  // holds no slack.
  UStruc analyser = Make({"<T>:"});
  std::string text = "a <b>\r\r";
  for (int i = 0; i < 1000; ++i) text += "\r<x>";
  std::vector<char> buffer(text.begin(), text.end());
  buffer.push_back(kEnd);
  // Copy taken before the call so every byte, marker included, can be compared afterwards.
  const std::vector<char> before = buffer;
  std::size_t length = 7;
  EXPECT_FALSE(analyser.analyze(buffer.data(), &length, text.size(), buffer.size()));
  EXPECT_EQ(before, buffer);
  EXPECT_EQ(7u, length);
}

// The buffer holds 8 bytes and no marker, while the claimed length is 100; analyze fails and
// leaves buffer and length as they were.
TEST(UStrucAnalyze, MarkerOutsideBufferFails) {
  UStruc analyser = Make({"TITLE:"});
  std::vector<char> buffer = {'\r', 'T', 'I', 'T', 'L', 'E', ':', 'x'};
  const std::vector<char> before = buffer;
  std::size_t length = 3;
  // Claims a longer text than the buffer holds, with no marker inside it.
  EXPECT_FALSE(analyser.analyze(buffer.data(), &length, 100, buffer.size()));
  EXPECT_EQ(before, buffer);
  EXPECT_EQ(3u, length);
}

// Slack 0 given explicitly: the buffer is exactly text plus marker, and " : Big : Me" still fits.
TEST(UStrucAnalyze, TightBufferSucceeds) {
  UStruc analyser = Make({"TITLE:", "AUTHOR:"});
  EXPECT_EQ(" : Big : Me", Analyze(analyser, "\rTITLE: Big\rAUTHOR: Me", 0));
}

// The path constructor reads tab-separated lines with the count last: "alpha\tK\t3" gives 3 and
// "beta\t5" gives 5. The empty line, the line without a tab and the line with a non-numeric count
// add nothing. Items read this way have no key.
TEST(UStrucTermInfo, ReadsCounts) {
  pemb_test::TempDir dir;
  const std::string path =
      dir.writeFile("terms.txt", "alpha\tK\t3\r\nbeta\t5\n\nbad line\ngamma\tx\tnotanumber\n");
  UStruc analyser(path);
  const auto& items = analyser.getItems();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(3u, items.at("alpha").count);
  EXPECT_EQ(5u, items.at("beta").count);
  EXPECT_FALSE(items.at("alpha").key);

  // A missing file gives an empty item map rather than a failure.
  UStruc missing(dir.file("absent.txt"));
  EXPECT_TRUE(missing.getItems().empty());
}

}  // namespace

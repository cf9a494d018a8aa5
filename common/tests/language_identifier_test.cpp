/*
 * Tests how LanguageIdentifier finds a text's encoding from byte-order marks, from XML
 * declarations and meta tags, and from Japanese byte patterns, both through each detector and
 * through getTextProperties. Most tests are tables run under SCOPED_TRACE, so a failure names its
 * row. getTextProperties is reached through detect, which starts from encoding 0. The tests fix
 * which language, entry encoding and useTags values let each detector run, that declarations
 * decide before Japanese bytes, and that only the first 100000 bytes are searched for tags. A
 * final test cuts mixed inputs at every length and checks that the byte walk treats the end of
 * text like a NUL.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "common/LanguageIdentifier.h"

namespace {

using PEMB::LanguageIdentifier;

// The language value that lets getTextProperties examine Japanese byte patterns; the gate rows
// show that 12 and 20 do not.
const int kJapaneseModel = 36;

// Bytes as hex, so a failing table row names its input readably.
std::string hex(const std::string& bytes) {
  std::string out;
  // Two hex digits, a space and the NUL that snprintf writes: 0xEF becomes "EF " in exactly four
  // bytes.
  char buf[4];
  // Taken as unsigned char so bytes above 0x7F print as two digits instead of a sign-extended
  // value.
  for (unsigned char c : bytes) {
    std::snprintf(buf, sizeof buf, "%02X ", c);
    out += buf;
  }
  return out;
}

// getTextProperties starting from "not known", as callers use it.
int detect(const std::string& text, int language, bool useTags) {
  LanguageIdentifier identifier;
  // 0 is the entry state in which getTextProperties fills in an encoding; the gate test shows 238
  // and -2 on entry come back unchanged.
  int encoding = 0;
  identifier.getTextProperties(text, language, encoding, useTags);
  return encoding;
}

// One table row: a label for SCOPED_TRACE, the input bytes and the encoding id expected.
struct Case {
  const char* what;
  std::string text;
  int expected;
};

TEST(LanguageIdentifierBom, MarksAtStartOfTextsOfFiveBytesOrMore) {
  // Rows holding zero bytes pass an explicit length, because building a std::string from a C
  // string stops at the first zero. The four-byte row shows that at least five bytes are needed,
  // and FF FE 00 00 gets the same id as FF FE.
  const Case cases[] = {
      {"utf-8", std::string("\xEF\xBB\xBFhello"), 229},
      {"utf-16be", std::string("\xFE\xFF\x00\x41\x00", 5), 223},
      {"utf-16le", std::string("\xFF\xFE\x41\x00\x42", 5), 224},
      {"utf-32le reads as utf-16le", std::string("\xFF\xFE\x00\x00\x41", 5), 224},
      {"ucs-4", std::string("\x00\x00\xFE\xFF\x00", 5), 120},
      {"four bytes are too short", std::string("\xEF\xBB\xBF\x41"), 0},
      {"exactly five bytes suffice", std::string("\xEF\xBB\xBF\x41\x42"), 229},
      {"incomplete utf-8 mark", std::string("\xEF\xBB\x41\x42\x43"), 0},
      {"mark not at start", std::string("a\xEF\xBB\xBF\x41\x42"), 0},
      {"no mark", "hello world", 0},
      {"empty", "", 0},
  };
  LanguageIdentifier identifier;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(identifier.detectBOM(c.text), c.expected);
    // getTextProperties with language 0 and tags on must reach the same id, so it reads the mark
    // as well.
    EXPECT_EQ(detect(c.text, 0, true), c.expected);
  }
}

TEST(LanguageIdentifierTags, DeclaredEncodingThroughGetTextProperties) {
  // The third row reports 229 although the text starts with FF FE, so a declaration is read before
  // the mark, and the fourth shows a declared name also beats a UTF-8 mark. -1 means a name was
  // declared but is unsupported, while 0 means nothing usable was found, as for a one-character
  // charset or a meta tag without its closing bracket.
  const Case cases[] = {
      {"xml declaration, any case", "<?XML version=\"1.0\" Encoding=\"Shift_JIS\"?>\n<a/>", 213},
      {"xml declaration in apostrophes", "<?xml version='1.0' encoding='euc-jp'?><a/>", 40},
      {"declaration without encoding is utf-8, the utf-16le mark unread",
       std::string("\xFF\xFE<?xml version=\"1.0\"?><a/>"), 229},
      {"declared encoding beats the byte-order mark",
       std::string("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"windows-1252\"?>"), 238},
      {"unsupported declared encoding", "<?xml version=\"1.0\" encoding=\"utf-16le\"?><a/>", -1},
      {"declaration wins over a later meta tag",
       "<?xml version=\"1.0\" encoding=\"euc-jp\"?><html><meta charset=\"shift_jis\">", 40},
      {"second meta tag carries the charset",
       "<html><head><meta name=\"author\" content=\"someone\">"
       "<META http-equiv=\"Content-Type\" "
       "content=\"text/html; charset=windows-1252\"></head></html>",
       238},
      {"html5 charset", "<html><meta charset=UTF-8><body>x</body>", 229},
      {"charset of one character is ignored", "<meta charset='x'><p>text</p>", 0},
      {"meta tag without its closing bracket", "<meta charset=\"utf-8\"", 0},
      {"no markup", "plain text without any markup", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(detect(c.text, 0, true), c.expected);
  }
}

TEST(LanguageIdentifierTags, DeclarationsDecideBeforeTheJapaneseBytes) {
  // On their own these two bytes give 213 under kJapaneseModel, so any other result comes from the
  // declaration.
  const std::string sjisBytes = "\x82\xA0";
  // A declared but unsupported name stops detection.
  EXPECT_EQ(
      detect("<?xml version=\"1.0\" encoding=\"utf-16le\"?>" + sjisBytes, kJapaneseModel, true),
      -1);
  // A name outside the table counts as nothing declared.
  EXPECT_EQ(detect("<meta charset=\"no-such-charset\">" + sjisBytes, kJapaneseModel, true), 213);
}

TEST(LanguageIdentifierTags, OnlyTheFirst100000BytesAreSearched) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"shift_jis\"?>";
  // The declaration's last byte sits at index 99999, wholly inside the first 100000 bytes; one
  // more leading space pushes its end past the limit and it is no longer found.
  const std::string endingAtLimit = std::string(100000 - declaration.size(), ' ') + declaration;
  EXPECT_EQ(detect(endingAtLimit, 0, true), 213);
  EXPECT_EQ(detect(" " + endingAtLimit, 0, true), 0);
  // With language 0 the bytes are not examined, so a declaration beyond the limit leaves the
  // result at 0.
  EXPECT_EQ(detect(std::string(200000, 'a') + declaration, 0, true), 0);
}

TEST(LanguageIdentifierTags, DetectEncodingFromTagDirectly) {
  LanguageIdentifier identifier;
  // Called directly, a declaration without encoding still gives 229, and meta tags without a
  // charset are skipped until one carries it.
  EXPECT_EQ(identifier.detectEncodingFromTag("<?xml version=\"1.0\"?>"), 229);
  EXPECT_EQ(identifier.detectEncodingFromTag("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"),
            153);
  EXPECT_EQ(identifier.detectEncodingFromTag("<meta a=\"b\"><meta><meta charset=\"euc-jp\">"), 40);
  EXPECT_EQ(identifier.detectEncodingFromTag("<meta a=\"b\"><meta>"), 0);
  EXPECT_EQ(identifier.detectEncodingFromTag(""), 0);
}

TEST(LanguageIdentifierGates, JapaneseBytesExaminedOnlyWhenAllowed) {
  const std::string sjis = "<p>\x82\xA0</p>";
  const std::string declared = "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\xA4\xA2";
  struct Row {
    const char* what;
    std::string text;
    int language;
    int encodingOnEntry;
    bool useTags;
    int expected;
  };
  // Only kJapaneseModel with entry encoding 0 lets the bytes decide; any nonzero entry, -2
  // included, is returned as it was. With tags off the shift_jis declaration is ignored and the
  // trailing A4 A2 pair gives 40, while with tags on the declaration gives 213.
  const Row rows[] = {
      {"japanese model", sjis, kJapaneseModel, 0, true, 213},
      {"other model", sjis, 20, 0, true, 0},
      {"engine language id of japanese is not the model id", sjis, 12, 0, true, 0},
      {"encoding already known", sjis, kJapaneseModel, 238, true, 238},
      {"auto on entry is not 'not known'", sjis, kJapaneseModel, -2, true, -2},
      {"tags off: declaration ignored, bytes decide", declared, kJapaneseModel, 0, false, 40},
      {"tags off, other model", declared, 0, 0, false, 0},
      {"tags on", declared, kJapaneseModel, 0, true, 213},
  };
  LanguageIdentifier identifier;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    int language = r.language;
    int encoding = r.encodingOnEntry;
    identifier.getTextProperties(r.text, language, encoding, r.useTags);
    EXPECT_EQ(encoding, r.expected);
    // The language argument must come back unchanged in every row.
    EXPECT_EQ(language, r.language);
  }
}

TEST(LanguageIdentifierGetTag, WalksTagsAndFailsToLargestPosition) {
  LanguageIdentifier identifier;
  const std::string text = "<a><meta x=1><b><meta y=2>tail";
  size_t position = 0;
  // position moves just past the tag's '>': "<meta x=1>" spans indices 3 to 12, giving 13, and the
  // second tag spans 16 to 25, giving 26.
  EXPECT_EQ(identifier.getTag(text, "meta", position), "<meta x=1>");
  EXPECT_EQ(position, 13u);
  EXPECT_EQ(identifier.getTag(text, "meta", position), "<meta y=2>");
  EXPECT_EQ(position, 26u);
  // When no further tag exists, the result is empty and position becomes npos.
  EXPECT_EQ(identifier.getTag(text, "meta", position), "");
  EXPECT_EQ(position, std::string::npos);
  // Failure position is sticky: a further call finds nothing.
  EXPECT_EQ(identifier.getTag(text, "meta", position), "");
  EXPECT_EQ(position, std::string::npos);

  struct Row {
    const char* what;
    std::string text;
    size_t start;
  };
  // Start 1 lies past the '<' of the only tag, so that tag is not found; start 7 lies beyond the
  // six-byte text.
  const Row failures[] = {
      {"no such tag", "<a><b>", 0},
      {"no closing bracket", "<a><meta x=1", 0},
      {"start beyond the text", "<meta>", 7},
      {"start past the only tag", "<meta>", 1},
  };
  for (const Row& r : failures) {
    SCOPED_TRACE(r.what);
    size_t p = r.start;
    EXPECT_EQ(identifier.getTag(r.text, "meta", p), "");
    EXPECT_EQ(p, std::string::npos);
  }
}

TEST(LanguageIdentifierGetTagParameter, ValueRules) {
  struct Row {
    const char* tag;
    const char* parameter;
    const char* expected;
  };
  // A value may be quoted either way or left bare, and a space after '=' is skipped. A
  // one-character value gives empty while two characters are kept. When the value holds a further
  // '=', the text after it is returned, or empty when that '=' ends the value. An unclosed tag
  // gives empty.
  const Row rows[] = {
      {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", "encoding=", "utf-8"},
      {"<meta content=\"text/html; charset=iso-8859-1\">", "charset=", "iso-8859-1"},
      {"<meta charset=utf-8>", "charset=", "utf-8"},
      {"<meta charset= \"euc-jp\">", "charset=", "euc-jp"},
      {"<meta charset='x'>", "charset=", ""},
      {"<meta charset=\"ab\">", "charset=", "ab"},
      {"<meta charset=\"\">", "charset=", ""},
      {"<meta content=\"charset=a=shift_jis\">", "charset=", "shift_jis"},
      {"<meta content=\"charset=shift_jis=\">", "charset=", ""},
      {"<meta charset=utf-8", "charset=", ""},
      {"<meta name=\"x\">", "charset=", ""},
  };
  LanguageIdentifier identifier;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.tag);
    EXPECT_EQ(identifier.getTagParameter(r.tag, r.parameter), r.expected);
  }
}

TEST(LanguageIdentifierJapanese, BytePatterns) {
  // Labels name byte ranges in hex. The walk returns the first decisive verdict it meets, whether
  // 213, 40 or 126, so "\x82\xA0" before an escape gives 213. Some pairs are ambiguous and the
  // walk goes on; A4 A2 A4 A4 A4 A6 meets only such pairs and ends with 40. Other pairs, such as
  // 8E FD, leave 0.
  const Case cases[] = {
      {"empty", "", 0},
      {"ascii only", "plain ascii text", 0},
      {"esc $ B", "\x1B$B", 126},
      {"esc $ @", "ab\x1B$@", 126},
      {"esc K",
       "\x1B"
       "K",
       126},
      {"esc ( B is no jis start", "\x1B(B", 0},
      {"bytes after esc $ are skipped", "\x1B$\x82", 0},
      {"sjis-only lead", "abc\x82\xA0", 213},
      {"sjis-only lead 9f", "\x9F", 213},
      {"euc pairs only", "\xA4\xA2\xA4\xA4\xA4\xA6", 40},
      {"8e then a1-df is ambiguous", "\x8E\xA1", 40},
      {"8e then 40-7e", "\x8E\x41", 213},
      {"8e then e0-fc", "\x8E\xE0", 213},
      {"8e then fd leaves undecided", "\x8E\xFD", 0},
      {"a1-df then f0-fe", "\xA4\xF0", 40},
      {"a1-df then below a0", "\xA4\x41", 213},
      {"a1-df then a0 leaves undecided", "\xA4\xA0", 0},
      {"a1-df then ff leaves undecided", "\xA4\xFF", 0},
      {"run after a1-df e0-ef, nothing found", "\xA4\xE0\x41", 40},
      {"run finds sjis lead", "\xA4\xE0\x41\x82", 213},
      {"run finds fd", "\xA4\xE0\x41\xFD", 40},
      {"run swallows a1-df 40-7e pairs", "\xA4\xE0\x41\xA4\x41", 40},
      {"byte below 40 ends the run unexamined", "\xA4\xE0\x1B$B", 40},
      {"after the run the walk resumes", "\xA4\xE0\x20\x82", 213},
      {"f0-fe", "\xF5", 40},
      {"e0-ef then 40-7e", "\xE5\x41", 213},
      {"e0-ef then a0", "\xE5\xA0", 213},
      {"e0-ef then fd", "\xE5\xFD", 40},
      {"e0-ef then a1-fc is ambiguous", "\xE5\xA1", 40},
      {"e0-ef then ff leaves undecided", "\xE5\xFF", 0},
      {"e0-ef then 7f leaves undecided", "\xE5\x7F", 0},
      {"first decisive verdict wins", "\x82\xA0\x1B$B", 213},
      {"jis before sjis", "\x1B$B\x82\xA0", 126},
      {"ambiguous then decided", "\xA4\xA2\x82\xA0", 213},
      {"ambiguous then f0-fe", "\xA4\xA2\xF0", 40},
  };
  LanguageIdentifier identifier;
  for (const Case& c : cases) {
    // The hex dump goes into the trace because the raw bytes would not print readably.
    SCOPED_TRACE(std::string(c.what) + ": " + hex(c.text));
    EXPECT_EQ(identifier.detectJapaneseEncoding(c.text), c.expected);
  }
}

TEST(LanguageIdentifierJapanese, EndOfTextInsideASequence) {
  // A sequence cut off by the end gives 0 unless an ambiguous pair came before it, which leaves
  // 40. A lone A1-DF byte at the end counts as 213 either way.
  const Case cases[] = {
      {"escape at end", "\x1B", 0},
      {"esc $ at end", "\x1B$", 0},
      {"8e at end", "\x8E", 0},
      {"e0-ef at end", "\xE5", 0},
      {"a1-df at end counts as sjis", "\xA4", 213},
      {"ambiguous then e0-ef at end", "\xA4\xA2\xE5", 40},
      {"ambiguous then escape at end", "\xA4\xA2\x1B", 40},
      {"ambiguous then a1-df at end", "\xA4\xA2\xA4", 213},
      {"run reaching the end", "\xA4\xE0", 40},
      // The walk ends at the first NUL as at the end of the text.
      {"nul before sjis bytes", std::string("\0\x82\xA0", 3), 0},
      {"a1-df then nul", std::string("\xA4\0\xF0", 3), 213},
      {"escape then nul", std::string("\x1B\0$B", 4), 0},
      {"run stops at nul", std::string("\xA4\xE0\x41\0\x82", 5), 40},
  };
  LanguageIdentifier identifier;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + hex(c.text));
    EXPECT_EQ(identifier.detectJapaneseEncoding(c.text), c.expected);
    // With tags off and the Japanese model, getTextProperties must agree with the direct call, NUL
    // cases included.
    EXPECT_EQ(detect(c.text, kJapaneseModel, false), c.expected);
  }
}

// Every truncation of mixed inputs: the sanitizer build catches over-reads,
// and the walk must answer as if a NUL followed the truncated text.
TEST(LanguageIdentifierRobustness, EveryTruncation) {
  // A NUL inside the quoted charset value, followed by bytes that start incomplete Japanese
  // sequences.
  const char withNul[] = "<meta charset=\"\0\x8E\xE0\x1B\xA4";
  const std::string inputs[] = {
      "<?xml version=\"1.0\" encoding=\"shift_jis\"?>\x82\xA0\x1B$B\xA4\xE0\x41",
      "\xEF\xBB\xBF<html><meta content=\"text/html; charset=euc-jp\">"
      "\xA4\xA2\xA4\xE0\x41\x8E",
      "abc\x1B$B\xA4\xA2\x1B(B\xE5\x8E\xA1\xDF\xA4\xE0\x41\xFD\x1B$",
      std::string(withNul, sizeof withNul - 1),
  };
  // Starts with a NUL followed by bytes that would decide a verdict if read, so appending it must
  // not change the answer.
  const std::string afterNul = std::string("\0\x82\xA0\x1B$B\xF0", 7);
  // -1 plus every id the tests in this file expect; getTextProperties must return one of them for
  // any cut.
  const int valid[] = {-1, 0, 40, 120, 126, 153, 213, 223, 224, 229, 238};
  LanguageIdentifier identifier;
  for (const std::string& input : inputs) {
    // Lengths run from 0, the empty text, up to the whole input inclusive.
    for (size_t length = 0; length <= input.size(); ++length) {
      // An exact-size copy, so reading past its end leaves the allocation.
      const std::string text(input.data(), length);
      SCOPED_TRACE(hex(text));
      EXPECT_EQ(identifier.detectJapaneseEncoding(text),
                identifier.detectJapaneseEncoding(text + afterNul));
      for (bool useTags : {false, true}) {
        const int found = detect(text, kJapaneseModel, useTags);
        EXPECT_NE(std::find(std::begin(valid), std::end(valid), found), std::end(valid)) << found;
      }
    }
  }
}

}  // namespace

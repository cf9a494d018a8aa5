/*
 * Tests the Shift-JIS lead-byte test, character classification, cutTextSJ and TextSplitterIterator
 * on table-driven cases. Texts are copied into exactly sized heap buffers, so any read past the
 * given length is caught by the address sanitizer. The cases cover each class boundary, each cut
 * rule and the smallest allowed maximum.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/sjis/SJISText.h"
#include "Extractor/src/sjis/tests/sjis_test_util.h"
#include "testsupport/ErrorCode.h"

namespace {

using namespace PEMB;
using pemb_test::sj;

// A heap copy of exactly the given bytes, so that a read past them is caught
// by the address sanitizer.
std::unique_ptr<char[]> exactCopy(const std::string& bytes) {
  // A zero-byte request still allocates one byte so that get() points at memory. Nothing is copied
  // into it, and the length passed on stays 0.
  std::unique_ptr<char[]> copy(new char[bytes.size() == 0 ? 1 : bytes.size()]);
  std::memcpy(copy.get(), bytes.data(), bytes.size());
  return copy;
}

TEST(SJISTextTest, LeadBytes) {
  for (unsigned byte = 0; byte < 0x100; ++byte) {
    const bool expected = (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    EXPECT_EQ(isLeadByte(byte), expected) << std::hex << byte;
  }
}

TEST(SJISTextTest, CharacterInformation) {
  struct Case {
    const char* name;
    std::string bytes;
    int byteCount;
    int flags;
  } cases[] = {
      {"digit", "7", 1, SJ_CLASS_DIGIT},
      {"letter", "q", 1, SJ_CLASS_LETTER},
      {"comma", ",", 1, SJ_CLASS_COMMA},
      {"period", ".", 1, SJ_CLASS_PERIOD},
      {"half-width ideographic comma", "\xA4", 1, SJ_CLASS_CLAUSE_END},
      {"half-width ideographic full stop", "\xA1", 1, SJ_CLASS_SENTENCE_END},
      {"half-width katakana", "\xB1", 1, SJ_CLASS_OTHER},
      {"blank", " ", 1, SJ_CLASS_OTHER},
      {"full-width digit", sj("９"), 2, SJ_CLASS_DIGIT},
      {"full-width capital", sj("Ｚ"), 2, SJ_CLASS_LETTER},
      {"full-width small", sj("ａ"), 2, SJ_CLASS_LETTER},
      {"full-width comma", sj("，"), 2, SJ_CLASS_COMMA},
      {"full-width period", sj("．"), 2, SJ_CLASS_PERIOD},
      {"ideographic comma", sj("、"), 2, SJ_CLASS_CLAUSE_END},
      {"ideographic full stop", sj("。"), 2, SJ_CLASS_SENTENCE_END},
      {"hiragana", sj("あ"), 2, SJ_CLASS_OTHER},
      {"next to the full-width digits", "\x82\x59", 2, SJ_CLASS_OTHER},
      {"between the full-width letter ranges", "\x82\x7A", 2, SJ_CLASS_OTHER},
      {"past the full-width small letters", "\x82\x9B", 2, SJ_CLASS_OTHER},
      {"lead byte at the end", "\x82", 1, SJ_CLASS_OTHER},
      {"empty", "", 0, SJ_CLASS_OTHER},
  };
  for (const Case& c : cases) {
    auto text = exactCopy(c.bytes);
    // Both fields start at -1, so a field that getCharacterInformationSJ leaves unwritten fails
    // the check.
    CharacerInformationTag info = {-1, -1};
    getCharacterInformationSJ(text.get(), c.bytes.size(), &info);
    EXPECT_EQ(info.byteCount, c.byteCount) << c.name;
    EXPECT_EQ(info.flags, c.flags) << c.name;
  }
}

// Traced examples: "あ、ab,cdef" with maximum 7 records a clause end at 4. The comma follows a
// letter and is ignored, and 'c' would end at 8, so the result is 4. In "あ。い。うえ" with maximum 11,
// the full stops end at 4 and 8, and え would end at 12, so the later stop wins with 8.
TEST(SJISTextTest, CutText) {
  struct Case {
    const char* name;
    std::string text;
    size_t maximum;
    size_t expected;
  } cases[] = {
      {"line feed within the maximum", "abc\ndef", 10, 3},
      {"line feed first", "\nabc", 10, 0},
      {"line feed beyond the maximum", "abcdef\ng", 4, 4},
      {"whole text fits", "abc", 10, 3},
      {"text of exactly the maximum", "abcd", 4, 4},
      {"no cut inside a double-byte character", sj("ああああ"), 5, 4},
      {"a double-byte character cannot fit", sj("あ"), 1, 0},
      {"period of a decimal number is no cut", sj("x。y3.14zz"), 7, 3},
      {"full-width decimal number", sj("x。１．５ああ"), 9, 3},
      {"comma after a word is no cut", sj("あ、ab,cdef"), 7, 4},
      {"period after a blank is a cut", "a . bcdef", 6, 3},
      {"clause end", sj("あ、いうえお"), 8, 4},
      {"sentence end before a later clause end", sj("あ。い、う"), 9, 4},
      {"last sentence end", sj("あ。い。うえ"), 11, 8},
      {"half-width ends",
       "ab\xA4"
       "cd\xA1"
       "efgh",
       8, 6},
      {"no end: first character that did not fit", "abcdefgh", 5, 5},
      {"lead byte at the end", "ab\x82", 10, 3},
      {"lead byte at the end, one byte left", "\x82", 1, 1},
      {"empty text", "", 10, 0},
      {"maximum of 0", "abc", 0, 0},
  };
  for (const Case& c : cases) {
    auto text = exactCopy(c.text);
    EXPECT_EQ(cutTextSJ(text.get(), c.text.size(), c.maximum), c.expected) << c.name;
  }
  EXPECT_EQ(cutTextSJ(nullptr, 5, 10), 0u);
}

TEST(SJISTextTest, CutTextReadsNoFurtherThanTheLength) {
  // The second byte of the character lies beyond the given length.
  const std::string bytes = "a" + sj("あ");
  // Only "a" and the lead byte of あ are given. The lone lead byte counts as one byte, so the whole
  // 2 bytes fit without the trail being read.
  auto text = exactCopy(bytes.substr(0, 2));
  EXPECT_EQ(cutTextSJ(text.get(), 2, 10), 2u);
}

TEST(SJISTextTest, SplitterHandsOutThePieces) {
  struct Case {
    const char* name;
    std::string text;
    unsigned maximum;
    std::vector<std::string> pieces;
  } cases[] = {
      {"lines", "abc\ndef\n\nghi", 10, {"abc", "def", "", "ghi"}},
      {"final line feed", "abc\n", 10, {"abc"}},
      {"sentences", sj("あい。うえ。おか"), 8, {sj("あい。"), sj("うえ。"), sj("おか")}},
      {"double-byte characters at the smallest maximum",
       sj("あいう"),
       2,
       {sj("あ"), sj("い"), sj("う")}},
      {"odd maximum", sj("あいう"), 3, {sj("あ"), sj("い"), sj("う")}},
      {"lead byte at the end", "ab\x82", 2, {"ab", "\x82"}},
      {"empty", "", 10, {}},
  };
  for (const Case& c : cases) {
    TextSplitterIterator splitter(c.text.c_str(), LANG_JAPANESE, c.maximum);
    std::vector<std::string> pieces;
    // The size bound stops a splitter that never runs out after one surplus piece, so a fault
    // fails the test instead of looping.
    while (splitter.hasMore() && pieces.size() <= c.pieces.size())
      pieces.push_back(splitter.next());
    EXPECT_EQ(pieces, c.pieces) << c.name;
    EXPECT_FALSE(splitter.hasMore()) << c.name;
    // Once the text is exhausted, next() still returns an empty piece.
    EXPECT_EQ(splitter.next(), "") << c.name;
  }
  TextSplitterIterator none(nullptr, LANG_JAPANESE, 10);
  EXPECT_FALSE(none.hasMore());
}

TEST(SJISTextTest, SplitterRefusesAMaximumBelowTwo) {
  // Both maxima below 2 must throw with code 1003 and a message that names the 2-byte limit.
  for (unsigned maximum : {0u, 1u}) {
    const pemb_test::ThrownError thrown = pemb_test::Thrown(
        [&] { TextSplitterIterator splitter(sj("あ").c_str(), LANG_JAPANESE, maximum); });
    EXPECT_EQ(thrown.code, 1003) << "maximum " << maximum;
    EXPECT_NE(thrown.message.find("fewer than 2 bytes"), std::string::npos) << thrown.message;
  }
}

}  // namespace

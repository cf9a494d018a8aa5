/*
 * Tests for DV::XML. toCharData escapes text as XML character data under flags, and fromCharData
 * decodes it back, tracking CDATA and UTF-8 state. toUTF8 and toASCII re-encode 8-bit text, the
 * last*Byte forms write a single unit, and the windows-1252 mapping of 0x80–0x9F is checked
 * against ICU. The buffer forms are run inside GuardedBuffer: they return the full length needed
 * and write only whole units that fit with a NUL. A round trip over every nonzero byte ties
 * encoding and decoding together.
 */
#include <gtest/gtest.h>
#include <unicode/ucnv.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "common/XMLCharData.h"

namespace {

using DV::XML;

// A caller's buffer with guard bytes on both sides, to catch any write past `size`.
class GuardedBuffer {
 public:
  // kGuard bytes of '~' sit on each side, and data() points just past the leading guard.
  explicit GuardedBuffer(std::size_t size) : bytes_(size + 2 * kGuard, kFill) {}
  char* data() { return bytes_.data() + kGuard; }
  // Reads from data() up to the first NUL, so it relies on the code under test having written one.
  std::string text() const { return std::string(bytes_.data() + kGuard); }
  // size must be the size handed to the tested function; the trailing guard starts that many bytes
  // past data().
  bool guardsIntact(std::size_t size) const {
    for (std::size_t i = 0; i < kGuard; ++i) {
      if (bytes_[i] != kFill || bytes_[kGuard + size + i] != kFill) return false;
    }
    return true;
  }

 private:
  static constexpr std::size_t kGuard = 16;
  static constexpr char kFill = '~';
  std::vector<char> bytes_;
};

// out starts "stale"; the expected results show that the string form of toCharData replaces its
// output.
std::string CharData(const std::string& text, unsigned flags) {
  std::string out = "stale";
  XML::toCharData(out, text.c_str(), flags);
  return out;
}

std::string Decode(const std::string& text, unsigned state = 0) {
  std::string out;
  XML::fromCharData(out, text.c_str(), state);
  return out;
}

struct EncodeCase {
  const char* text;
  unsigned flags;
  const char* expected;
};

TEST(XMLCharData, ToCharDataEscapesByFlags) {
  // With flags 0, markup characters become entities, and bytes of 0x80 or above are read as
  // windows-1252 and written as four-digit references: 0x80 gives &#x20AC; and unassigned 0x81
  // keeps &#x0081;. Tabs and control bytes pass through. kByteReference writes the byte itself in
  // two digits and wins over kKeep8Bit. kCData wraps the raw text in one section, and empty text
  // gives no section.
  const EncodeCase cases[] = {
      {"a<b&\"\xE9\x80", 0, "a&lt;b&amp;&quot;&#x00E9;&#x20AC;"},
      {"'>", 0, "&apos;&gt;"},
      {"\t\x01z", 0, "\t\x01z"},
      {"\x9F\x81\xA0\xFF", 0, "&#x0178;&#x0081;&#x00A0;&#x00FF;"},
      {"\xE9", XML::kByteReference, "&#xE9;"},
      {"\x80", XML::kByteReference, "&#x80;"},
      {"\xE9", XML::kKeep8Bit, "\xE9"},
      {"\xE9", XML::kKeep8BitAlt, "\xE9"},
      {"\xE9<", XML::kKeep8Bit | XML::kByteReference, "&#xE9;&lt;"},
      {"a<&\xE9]]>", XML::kCData, "<![CDATA[a<&\xE9]]>]]>"},
      {"", 0, ""},
      {"", XML::kCData, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharData(c.text, c.flags), c.expected) << c.text << " flags " << c.flags;
  }
}

TEST(XMLCharData, BufferFormsMatchStringFormsWhenRoomSuffices) {
  const char* text = "a<b&\"\xE9\x80";
  // With a buffer of exactly length + 1, each buffer form writes the same text as the string form
  // and returns the length without the NUL.
  for (unsigned flags : {0u, XML::kByteReference, XML::kKeep8Bit, XML::kCData}) {
    std::string expected;
    XML::toCharData(expected, text, flags);
    GuardedBuffer buffer(expected.size() + 1);
    EXPECT_EQ(XML::toCharData(buffer.data(), expected.size() + 1, text, flags), expected.size());
    EXPECT_EQ(buffer.text(), expected);
    EXPECT_TRUE(buffer.guardsIntact(expected.size() + 1));
  }
}

TEST(XMLCharData, SmallBuffersGetWholeUnitsAndNeverOverrun) {
  // The output needs 14 bytes plus a NUL. Size 9 cannot hold "x", the 8-byte reference and the NUL
  // (10 bytes), so only "x" is kept. Size 14 cannot take the final "y" as well. Every call returns
  // 14.
  const char* text = "x\x80<y";  // x &#x20AC; &lt; y: 1 + 8 + 4 + 1 bytes
  const std::string full = "x&#x20AC;&lt;y";
  struct {
    std::size_t size;
    const char* kept;
  } cases[] = {{1, ""}, {2, "x"}, {9, "x"}, {10, "x&#x20AC;"}, {14, "x&#x20AC;&lt;"}};
  for (const auto& c : cases) {
    GuardedBuffer buffer(c.size);
    EXPECT_EQ(XML::toCharData(buffer.data(), c.size, text, 0), full.size());
    EXPECT_EQ(buffer.text(), c.kept) << "size " << c.size;
    EXPECT_TRUE(buffer.guardsIntact(c.size)) << "size " << c.size;
  }

  // Size 0 measures without touching the buffer.
  GuardedBuffer untouched(0);
  EXPECT_EQ(XML::toCharData(untouched.data(), 0, text, 0), full.size());
  EXPECT_EQ(XML::toCharData(nullptr, 0, text, 0), full.size());
  EXPECT_TRUE(untouched.guardsIntact(0));

  // A CDATA section that does not fit is left out whole, not cut.
  GuardedBuffer cdata(8);
  // "<![CDATA[" + "abc" + "]]>" is 15 bytes; with 8 only the NUL is written.
  EXPECT_EQ(XML::toCharData(cdata.data(), 8, "abc", XML::kCData), 15u);
  EXPECT_EQ(cdata.text(), "");
  EXPECT_TRUE(cdata.guardsIntact(8));

  // The other buffer forms follow the same rule.
  GuardedBuffer utf8(3);
  // "a" plus the two-byte UTF-8 form of 0xE9 is 3 bytes, so size 3 leaves room only for "a" and
  // the NUL.
  EXPECT_EQ(XML::toUTF8(utf8.data(), 3, "a\xE9"), 3u);
  EXPECT_EQ(utf8.text(), "a");
  EXPECT_TRUE(utf8.guardsIntact(3));
  GuardedBuffer ascii(7);
  // "a&#xE9;" is 7 bytes; with the NUL only "a" fits.
  EXPECT_EQ(XML::toASCII(ascii.data(), 7, "a\xE9"), 7u);
  EXPECT_EQ(ascii.text(), "a");
  EXPECT_TRUE(ascii.guardsIntact(7));
  GuardedBuffer decoded(3);
  // The decoded "<>&" is 3 bytes, so with size 3 two fit beside the NUL.
  EXPECT_EQ(XML::fromCharData(decoded.data(), 3, "&lt;&gt;&amp;", 0), 3u);
  EXPECT_EQ(decoded.text(), "<>");
  EXPECT_TRUE(decoded.guardsIntact(3));
}

TEST(XMLCharData, ToUTF8WritesFromTheStartOfTheBuffer) {
  GuardedBuffer buffer(4);
  // 0xE9 becomes C3 A9 and 0xFF becomes C3 BF: bytes are taken as Latin-1 code points here, not
  // windows-1252. The string form appends after ">".
  EXPECT_EQ(XML::toUTF8(buffer.data(), 4, "a\xE9"), 3u);
  EXPECT_EQ(0, std::memcmp(buffer.data(), "\x61\xC3\xA9\x00", 4));

  std::string appended = ">";
  XML::toUTF8(appended, "\xFF\x7F");
  EXPECT_EQ(appended, ">\xC3\xBF\x7F");
}

TEST(XMLCharData, ToASCIIUsesByteReferences) {
  // Every byte of 0x80 or above becomes a two-digit byte reference, '<' is left as it is, and the
  // result is appended.
  std::string out = ">";
  XML::toASCII(out, "a\xE9\x80\xFF<");
  EXPECT_EQ(out, ">a&#xE9;&#x80;&#xFF;<");
}

TEST(XMLCharData, SingleUnitFormsReturnTheirLastByteOrNullWhenNoRoom) {
  char out[8] = {};
  // Each single-unit form writes at out and returns a pointer to the unit's last byte, or nullptr
  // when the unit is longer than the size. No NUL is written or counted.
  EXPECT_EQ(XML::lastUTF8Byte(out, 2, '\xE9'), out + 1);
  EXPECT_EQ(std::string(out, 2), "\xC3\xA9");
  EXPECT_EQ(XML::lastUTF8Byte(out, 1, '\xE9'), nullptr);
  EXPECT_EQ(XML::lastUTF8Byte(out, 1, 'a'), out);

  EXPECT_EQ(XML::lastASCIIByte(out, 6, '\xE9'), out + 5);
  EXPECT_EQ(std::string(out, 6), "&#xE9;");
  EXPECT_EQ(XML::lastASCIIByte(out, 5, '\xE9'), nullptr);

  // 0x80 becomes the 8-byte "&#x20AC;", and a null out gives nullptr.
  EXPECT_EQ(XML::lastCharDataByte(out, 8, '\x80', 0), out + 7);
  EXPECT_EQ(std::string(out, 8), "&#x20AC;");
  EXPECT_EQ(XML::lastCharDataByte(out, 7, '\x80', 0), nullptr);
  EXPECT_EQ(XML::lastCharDataByte(nullptr, 8, 'a', 0), nullptr);
}

TEST(XMLCharData, Cp1252TableAgreesWithIcu) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open("windows-1252", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  // Bytes that windows-1252 leaves unassigned map to their own value, and utf8ToCp1252 inverts
  // every mapping in 0x80–0x9F, these included.
  const int unassigned[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
  for (int byte = 0x80; byte <= 0x9F; ++byte) {
    const int codePoint = XML::cp1252toUtf8(static_cast<unsigned char>(byte));
    EXPECT_EQ(XML::utf8ToCp1252(codePoint), byte);
    if (std::find(std::begin(unassigned), std::end(unassigned), byte) != std::end(unassigned)) {
      EXPECT_EQ(codePoint, byte);
      continue;
    }
    const char in = static_cast<char>(byte);
    UChar out[4];
    status = U_ZERO_ERROR;
    // Each assigned byte decodes to one BMP character, so ICU yields exactly one UTF-16 unit to
    // compare with the code point.
    const int32_t n = ucnv_toUChars(converter, out, 4, &in, 1, &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ASSERT_EQ(n, 1);
    EXPECT_EQ(codePoint, out[0]) << std::hex << byte;
  }
  ucnv_close(converter);

  // Bytes outside 0x80–0x9F keep their value.
  EXPECT_EQ(XML::cp1252toUtf8(0x41), 0x41);
  EXPECT_EQ(XML::cp1252toUtf8(0xE9), 0xE9);
  // Code points that are not the image of a byte in 0x80–0x9F give 0. This includes 0x80 and 0x9F
  // themselves, whose bytes map to U+20AC and U+0178.
  for (int codePoint : {0, 0x41, 0x80, 0x9F, 0xE9, 0x20AD, -1}) {
    EXPECT_EQ(XML::utf8ToCp1252(codePoint), 0) << codePoint;
  }
}

struct DecodeCase {
  std::string text;
  unsigned state;
  std::string expected;
};

TEST(XMLCharData, FromCharDataDecodesReferencesEntitiesAndUtf8) {
  // References map back through windows-1252: U+20AC and &#8364; give 0x80, and U+2019 gives 0x92.
  // "&#X" reads no digits, gives a NUL and consumes the 'X'. An unknown entity or a lone '&' stays
  // literal. Valid two-byte UTF-8 becomes single bytes, but the three-byte euro stays raw. The
  // cases with state kStateNotUTF8 and with state 0x01 both leave bytes as they are.
  const DecodeCase cases[] = {
      {"&lt;&#x20AC;&#233;", 0, "\x3C\x80\xE9"},
      {"&#8364;", 0, "\x80"},
      {"&#x2019;&#X41;", 0,
       std::string("\x92\0"
                   "41;",
                   5)},  // upper-case X is no hex marker
      {"&amp;&gt;&quot;&apos;", 0, "&>\"'"},
      {"&nbsp;&", 0, "&nbsp;&"},
      {"&#65x", 0, "A"},  // any character after the digits is consumed
      {"&#x41", 0, "A"},  // digits up to the end: decoding ends there
      {"&#", 0, std::string(1, '\0')},
      {"&#x;b", 0, std::string("\0b", 2)},
      {"&#x100000041;", 0, "A"},  // low byte of an over-long reference
      {"&#99999999999999999999999;z", 0, std::string(1, '\xFF') + "z"},
      {"\xC3\xA9\xC2\xA0", 0, "\xE9\xA0"},
      {"\xE2\x82\xAC", 0, "\xE2\x82\xAC"},
      {"\xE2\xC3\xA9", 0, "\xE2\xC3\xA9"},  // 8-bit from the first non-UTF-8 byte on
      {"\xC3", 0, "\xC3"},
      {"\xC3\xA9", XML::kStateNotUTF8, "\xC3\xA9"},
      {"\xC3\xA9", 0x01, "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.text, c.state), c.expected) << c.text;
  }
}

TEST(XMLCharData, CDataSectionsAreCopiedAndEnd) {
  // A section's content is copied without decoding, its markup is dropped, and decoding resumes
  // after the first "]]>". Adjacent sections join. kStateInCData starts the text inside a section.
  const DecodeCase cases[] = {
      {"<![CDATA[a&lt;\xE9]]>&lt;", 0, "a&lt;\xE9<"},
      {"<![CDATA[x]]><![CDATA[y]]>", 0, "xy"},
      {"<![CDATA[]]>", 0, ""},
      {"<![CDATA[", 0, ""},
      {"<![CDATA[abc", 0, "abc"},     // unterminated: copied to the end
      {"<![CDATA[a]]]]>", 0, "a]]"},  // the first "]]>" ends it
      {"]]>&amp;", 0, "]]>&"},        // outside a section the closing markup is text
      {"a]]>&amp;", XML::kStateInCData, "a&"},
      {"]]>", XML::kStateInCData, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.text, c.state), c.expected) << c.text;
  }
}

TEST(XMLCharData, SingleUnitDecoderAdvancesAndUpdatesState) {
  // After "a" the cursor is at text + 10 (nine markup bytes plus "a"), and the state stays
  // kStateInCData because "]]>" is not yet consumed. The next call skips "]]>", decodes "&amp;"
  // and clears the state.
  const char* text = "<![CDATA[a]]>&amp;";
  const char* cursor = text;
  unsigned state = 0;
  char byte = 0;
  EXPECT_EQ(XML::lastFromCharDataByte(&byte, &cursor, &state), &byte);
  EXPECT_EQ(byte, 'a');
  EXPECT_EQ(cursor, text + 10);
  EXPECT_EQ(state, XML::kStateInCData);
  EXPECT_EQ(XML::lastFromCharDataByte(&byte, &cursor, &state), &byte);
  EXPECT_EQ(byte, '&');
  EXPECT_EQ(*cursor, '\0');
  EXPECT_EQ(state, 0u);

  // Only markup left: nothing decoded, the cursor stops at the NUL.
  const char* markup = "<![CDATA[]]>";
  cursor = markup;
  byte = 'k';
  EXPECT_EQ(XML::lastFromCharDataByte(&byte, &cursor, &state), nullptr);
  EXPECT_EQ(cursor, markup + 12);
  EXPECT_EQ(byte, 'k');

  EXPECT_EQ(XML::lastFromCharDataByte(&byte, nullptr, &state), nullptr);
  EXPECT_EQ(XML::lastFromCharDataByte(&byte, &cursor, nullptr), nullptr);
}

TEST(XMLCharData, EveryByteSurvivesEncodeThenDecode) {
  std::string all;
  // NUL is left out because every text here is NUL-terminated.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  struct {
    unsigned flags;
    unsigned state;
  } modes[] = {
      {0, 0}, {XML::kByteReference, 0}, {XML::kCData, 0}, {XML::kKeep8Bit, XML::kStateNotUTF8}};
  for (const auto& m : modes) {
    EXPECT_EQ(Decode(CharData(all, m.flags), m.state), all) << "flags " << m.flags;
  }
}

TEST(XMLCharData, NullTextsReadAsEmpty) {
  // A null text reads as empty: toCharData replaces out with "", and the forms that append add
  // nothing. The buffer form writes only the NUL and returns 0.
  std::string out = "x";
  XML::toCharData(out, nullptr, 0);
  EXPECT_EQ(out, "");
  XML::fromCharData(out, nullptr, 0);
  XML::toUTF8(out, nullptr);
  XML::toASCII(out, nullptr);
  EXPECT_EQ(out, "");
  char buffer[2] = {'q', 'q'};
  EXPECT_EQ(XML::fromCharData(buffer, 2, nullptr, 0), 0u);
  EXPECT_EQ(buffer[0], '\0');
}

}  // namespace

/*
 * Converts 8-bit text into UTF-8, into ASCII with numeric references, or into escaped XML
 * character data, and decodes character data back into bytes. Each conversion is a per-byte
 * encoder that fills a small unit buffer. EncodeInto passes those units to BoundedOutput, which
 * keeps a prefix of whole units and counts the full length; EncodeAppend appends them to a string
 * instead. Decoding runs one output byte per lastFromCharDataByte call. DecodeEach threads a state
 * word through those calls, so being inside CDATA, or having found non-UTF-8 input, carries over
 * to the rest of the text.
 */
#include "common/XMLCharData.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/StringUtil.h"

namespace DV {

namespace {

// windows-1252 bytes 0x80-0x9F; the five unassigned bytes map to themselves.
constexpr int kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char kCDataOpen[] = "<![CDATA[";
// sizeof counts the literal's NUL, so one is subtracted: "<![CDATA[" gives 9.
constexpr std::size_t kCDataOpenLength = sizeof kCDataOpen - 1;
constexpr char kCDataClose[] = "]]>";
constexpr std::size_t kCDataCloseLength = sizeof kCDataClose - 1;

// Room for the largest unit plus snprintf's NUL.
using UnitBuffer = char[16];

// Input bytes never exceed 0xFF, so the lead byte is always 0xC2 or 0xC3; the decoder relies on
// exactly that pair. Example: 0xE9 gives 0xC0|(0xE9>>6)=0xC3, then 0x80|0x29=0xA9.
std::size_t Utf8Unit(UnitBuffer& unit, char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) {
    unit[0] = c;
    return 1;
  }
  unit[0] = static_cast<char>(0xC0 | (b >> 6));
  unit[1] = static_cast<char>(0x80 | (b & 0x3F));
  return 2;
}

// snprintf returns the length without its NUL. A negative result becomes 0, which makes PlaceUnit
// return null and adds nothing in EncodeInto. Example: 0xE9 with "&#x%X;" gives "&#xE9;", 6 bytes.
std::size_t ByteReference(UnitBuffer& unit, unsigned value, const char* format) {
  const int n = std::snprintf(unit, sizeof unit, format, value);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

std::size_t AsciiUnit(UnitBuffer& unit, char c) {
  const auto b = static_cast<unsigned char>(c);
  if (b < 0x80) {
    unit[0] = c;
    return 1;
  }
  return ByteReference(unit, b, "&#x%X;");
}

// Copies without the NUL; every entity used is far shorter than the 16-byte unit.
std::size_t CopyText(UnitBuffer& unit, const char* text) {
  const std::size_t n = std::strlen(text);
  std::memcpy(unit, text, n);
  return n;
}

// The five markup characters are matched before any high-byte rule, so they become entities
// whatever the flags are.
std::size_t CharDataUnit(UnitBuffer& unit, char c, unsigned flags) {
  const auto b = static_cast<unsigned char>(c);
  switch (c) {
    case '"':
      return CopyText(unit, "&quot;");
    case '&':
      return CopyText(unit, "&amp;");
    case '\'':
      return CopyText(unit, "&apos;");
    case '<':
      return CopyText(unit, "&lt;");
    case '>':
      return CopyText(unit, "&gt;");
    default:
      break;
  }
  if (b < 0x80) {
    unit[0] = c;
    return 1;
  }
  // Tested before the keep flags, which makes kByteReference win when both are set.
  if (flags & XML::kByteReference) return ByteReference(unit, b, "&#x%X;");
  if (flags & (XML::kKeep8Bit | XML::kKeep8BitAlt)) {
    unit[0] = c;
    return 1;
  }
  // Default case: the byte's windows-1252 code point, padded to four hex digits. Example: 0xE9
  // lies outside 0x80-0x9F, maps to itself and gives "&#x00E9;", 8 bytes.
  return ByteReference(unit, static_cast<unsigned>(XML::cp1252toUtf8(b)), "&#x%04X;");
}

// Writes whole units while they fit with a closing NUL; counts all of them.
class BoundedOutput {
 public:
  // A null buffer is treated as size 0, so every unit only counts and nothing is written.
  BoundedOutput(char* out, std::size_t size) : out_(out), size_(out ? size : 0) {}

  void put(const char* unit, std::size_t n) {
    // The strict "<" keeps one byte free for the NUL. Example: with size 8 and 5 bytes written,
    // "&lt;" (4) needs 9, so the output is marked full.
    if (!full_ && written_ + n < size_) {
      std::memcpy(out_ + written_, unit, n);
      written_ += n;
    } else {
      // Later, smaller units must not fill the gap: the output stays a prefix.
      full_ = true;
    }
    // Every unit is counted, written or not, so finish returns the complete length.
    needed_ += n;
  }

  std::size_t finish() {
    // written_ stays below size_, so the NUL always lands inside the buffer.
    if (size_ > 0) out_[written_] = '\0';
    return needed_;
  }

 private:
  char* out_;
  std::size_t size_;
  std::size_t written_ = 0;
  std::size_t needed_ = 0;
  bool full_ = false;
};

// Writes nothing and returns null when the unit does not fit or is empty; on success it returns
// the unit's last byte and writes no NUL.
char* PlaceUnit(char* out, std::size_t size, const UnitBuffer& unit, std::size_t n) {
  if (out == nullptr || n == 0 || size < n) return nullptr;
  std::memcpy(out, unit, n);
  return out + n - 1;
}

template <typename Encode>
std::size_t EncodeInto(char* out, std::size_t size, const char* text, Encode encode) {
  BoundedOutput output(out, size);
  UnitBuffer unit;
  for (const char* p = text ? text : ""; *p != '\0'; ++p) output.put(unit, encode(unit, *p));
  return output.finish();
}

template <typename Encode>
void EncodeAppend(std::string& out, const char* text, Encode encode) {
  UnitBuffer unit;
  // Appends without clearing `out`.
  for (const char* p = text ? text : ""; *p != '\0'; ++p) out.append(unit, encode(unit, *p));
}

int HexDigit(char c) {
  if (xt::StringUtil::isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the digits of "&#..." / "&#x..." starting after the '#'.
unsigned char DecodeNumericReference(const char*& p) {
  // Only a lowercase 'x' selects base 16.
  unsigned base = 10;
  if (*p == 'x') {
    base = 16;
    ++p;
  }
  // Unsigned arithmetic keeps the low byte exact however long the digit run.
  std::uint32_t value = 0;
  bool overflow = false;
  for (;;) {
    const int digit = base == 16 ? HexDigit(*p) : (xt::StringUtil::isDigit(*p) ? *p - '0' : -1);
    if (digit < 0) break;
    // Checked before the multiply; after an overflow the value wraps, but its low byte still
    // matches, since 256 divides 2^32.
    if (value > (UINT32_MAX - static_cast<unsigned>(digit)) / base) overflow = true;
    value = value * base + static_cast<unsigned>(digit);
    ++p;
  }
  if (*p != '\0') ++p;  // the ';' or whatever stands after the digits
  // A code point from the windows-1252 table yields its 0x80-0x9F byte, and any other yields its
  // low byte. Example: "&#233;" gives 0xE9. After an overflow the table is skipped.
  const int mapped = overflow ? 0 : XML::utf8ToCp1252(static_cast<int>(value & 0x7FFFFFFF));
  return static_cast<unsigned char>(mapped != 0 ? mapped : value & 0xFF);
}

struct NamedEntity {
  const char* text;  // after the '&'
  std::size_t length;
  char value;
};

// Each length counts the ';' and is the distance the cursor jumps past the '&'.
constexpr NamedEntity kEntities[] = {
    {"amp;", 4, '&'}, {"lt;", 3, '<'}, {"gt;", 3, '>'}, {"quot;", 5, '"'}, {"apos;", 5, '\''}};

template <typename Put>
void DecodeEach(const char* text, unsigned state, Put put) {
  const char* cursor = text ? text : "";
  char byte;
  // Also stops when lastFromCharDataByte returns null, which happens when only CDATA markup
  // remains.
  while (*cursor != '\0' && XML::lastFromCharDataByte(&byte, &cursor, &state) != nullptr) {
    put(byte);
  }
}

}  // namespace

char* XML::lastUTF8Byte(char* out, std::size_t size, char c) {
  UnitBuffer unit;
  return PlaceUnit(out, size, unit, Utf8Unit(unit, c));
}

std::size_t XML::toUTF8(char* out, std::size_t size, const char* text) {
  return EncodeInto(out, size, text, Utf8Unit);
}

void XML::toUTF8(std::string& out, const char* text) { EncodeAppend(out, text, Utf8Unit); }

char* XML::lastASCIIByte(char* out, std::size_t size, char c) {
  UnitBuffer unit;
  return PlaceUnit(out, size, unit, AsciiUnit(unit, c));
}

std::size_t XML::toASCII(char* out, std::size_t size, const char* text) {
  return EncodeInto(out, size, text, AsciiUnit);
}

void XML::toASCII(std::string& out, const char* text) { EncodeAppend(out, text, AsciiUnit); }

int XML::cp1252toUtf8(unsigned char c) {
  return (c >= 0x80 && c <= 0x9F) ? kCp1252High[c - 0x80] : c;
}

int XML::utf8ToCp1252(int codePoint) {
  // A linear search over the 32 entries. The 0 for "not found" cannot clash with a hit, since hits
  // are 0x80-0x9F.
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == codePoint) return 0x80 + i;
  }
  return 0;
}

char* XML::lastCharDataByte(char* out, std::size_t size, char c, unsigned flags) {
  UnitBuffer unit;
  return PlaceUnit(out, size, unit, CharDataUnit(unit, c, flags));
}

std::size_t XML::toCharData(char* out, std::size_t size, const char* text, unsigned flags) {
  if (text == nullptr) text = "";
  // An empty text falls through to the ordinary path and yields an empty result, not an empty
  // section.
  if ((flags & kCData) && *text != '\0') {
    // One unit: a cut-off section would not be well-formed.
    std::string section;
    toCharData(section, text, flags);
    BoundedOutput output(out, size);
    // Put as one unit, so a buffer too small for the section receives none of it.
    output.put(section.data(), section.size());
    return output.finish();
  }
  return EncodeInto(out, size, text,
                    [flags](UnitBuffer& unit, char c) { return CharDataUnit(unit, c, flags); });
}

void XML::toCharData(std::string& out, const char* text, unsigned flags) {
  out.clear();
  // An empty or null text leaves `out` empty rather than holding bare CDATA markers.
  if (text == nullptr || *text == '\0') return;
  if (flags & kCData) {
    out.append(kCDataOpen).append(text).append(kCDataClose);
    return;
  }
  EncodeAppend(out, text,
               [flags](UnitBuffer& unit, char c) { return CharDataUnit(unit, c, flags); });
}

char* XML::lastFromCharDataByte(char* out, const char** cursor, unsigned* state) {
  if (out == nullptr || cursor == nullptr || *cursor == nullptr || state == nullptr) {
    return nullptr;
  }
  const char* p = *cursor;
  // Markup carries no byte; several sections may follow one another.
  for (;;) {
    if (*state & kStateInCData) {
      if (!xt::StringUtil::startsWith(p, kCDataClose)) break;
      *state &= ~kStateInCData;
      p += kCDataCloseLength;
    } else {
      if (!xt::StringUtil::startsWith(p, kCDataOpen)) break;
      *state |= kStateInCData;
      p += kCDataOpenLength;
    }
  }
  *cursor = p;
  if (*p == '\0') return nullptr;

  const auto b = static_cast<unsigned char>(*p);
  const auto copyByte = [&] {
    *out = *p;
    *cursor = p + 1;
    return out;
  };
  if (*state & kStateInCData) return copyByte();
  if (b >= 0x80) {
    // The first high byte that does not start a C2/C3 pair sets both kStateNotUTF8 bits. Every
    // later high byte of the text is then copied raw.
    if (!(*state & kStateNotUTF8)) {
      const auto next = static_cast<unsigned char>(p[1]);
      // p[1] is readable because *p is not NUL. Example: C3 A9 gives ((0xC3<<6)|0x29)&0xFF = 0xE9.
      if ((b == 0xC2 || b == 0xC3) && (next & 0xC0) == 0x80) {
        *out = static_cast<char>(((b << 6) | (next & 0x3F)) & 0xFF);
        *cursor = p + 2;
        return out;
      }
      *state |= kStateNotUTF8;
    }
    return copyByte();
  }
  if (b != '&') return copyByte();
  if (p[1] == '#') {
    p += 2;
    *out = static_cast<char>(DecodeNumericReference(p));
    *cursor = p;
    return out;
  }
  // For an unknown name such as "&nbsp;", the '&' is copied and the rest decodes as plain text.
  for (const NamedEntity& entity : kEntities) {
    if (xt::StringUtil::startsWith(p + 1, entity.text)) {
      *out = entity.value;
      *cursor = p + 1 + entity.length;
      return out;
    }
  }
  return copyByte();
}

std::size_t XML::fromCharData(char* out, std::size_t size, const char* text, unsigned state) {
  BoundedOutput output(out, size);
  // One put per byte, so truncation works at byte granularity and decoded NULs are stored.
  DecodeEach(text, state, [&output](char byte) { output.put(&byte, 1); });
  return output.finish();
}

void XML::fromCharData(std::string& out, const char* text, unsigned state) {
  DecodeEach(text, state, [&out](char byte) { out.push_back(byte); });
}

}  // namespace DV

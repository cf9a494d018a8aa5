/*
 * Maps Shift-JIS text one character at a time through sorted lookup tables. CharReader splits the
 * input into one- or two-byte codes. mapCharacter passes a code whose MAPTBL properties meet the
 * enabled set through a fixed order of table lookups, and it joins a following sound mark where a
 * kana or half-width kana takes one. Writer stores the results and tracks the room left.
 * enabledProperties turns the caller's SJMAP_* flags into SJMAP_PROP_* bits, with normalisation
 * always among them, and MinLengthOfMapString walks the same characters without mapping them to
 * size the buffer.
 */
#include "Extractor/src/sjis/SJISMap.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "Extractor/src/sjis/SJISMapTables.h"
#include "Extractor/src/sjis/SJISText.h"

namespace {

// Not a MAPTBL property: selects the non-letter full-width table.
const unsigned kUseNonAlphaFullwidth = 0x400;

const unsigned kHiraganaU = 0x82A4;
const unsigned kKatakanaU = 0x8345;
const unsigned kKatakanaVu = 0x8394;
const unsigned kHalfwidthU = 0xB3;
const unsigned kVoicedMark = 0x814A;
const unsigned kSemiVoicedMark = 0x814B;
const unsigned kHalfwidthVoicedMark = 0xDE;
const unsigned kHalfwidthSemiVoicedMark = 0xDF;

// A table is a pointer to its sorted entries together with their count.
struct Table {
  const std::uint32_t* entries;
  std::size_t length;
};

// Entries are source << 16 | target, so searching for code << 16 lands on the lowest entry of that
// source, which is the first of several when a source has more than one. For example, code 0x41 is
// searched as 0x00410000. Returns nullptr when the source is absent.
const std::uint32_t* findFirst(const Table& table, unsigned code) {
  const std::uint32_t* end = table.entries + table.length;
  const std::uint32_t* it = std::lower_bound(table.entries, end, std::uint32_t(code) << 16);
  return it != end && (*it >> 16) == code ? it : nullptr;
}

// Replaces `code` by its target in `table`; false when it has none.
bool mapCode(const Table& table, unsigned& code) {
  const std::uint32_t* entry = findFirst(table, code);
  if (entry == nullptr) return false;
  code = *entry & 0xFFFF;
  return true;
}

// Gives the SJMAP_PROP_* bits of a code from MAPTBL, or 0 when the code has no entry.
unsigned properties(unsigned code) {
  const std::uint32_t* entry = findFirst({MAPTBL, MAPTBL_LENGTH}, code);
  return entry == nullptr ? 0 : *entry & 0xFFFF;
}

// Normalisation is always on. Either full-width flag also turns on kana and half-width-kana
// joining, and hiragana or katakana turn on kana joining. SJMAP_FULLWIDTH_NONALPHA adds
// kUseNonAlphaFullwidth, a bit outside the SJMAP_PROP_* values, to choose its own table later.
unsigned enabledProperties(unsigned flags) {
  unsigned enabled = SJMAP_PROP_NORMALIZE;
  if (flags & SJMAP_LOWERCASE) enabled |= SJMAP_PROP_LOWERCASE;
  if (flags & SJMAP_UPPERCASE) enabled |= SJMAP_PROP_UPPERCASE;
  if (flags & SJMAP_FULLWIDTH_NONALPHA) {
    enabled |= kUseNonAlphaFullwidth | SJMAP_PROP_FULLWIDTH | SJMAP_PROP_NORMALIZE |
               SJMAP_PROP_XKANA | SJMAP_PROP_XFULLWIDTH;
  }
  if (flags & SJMAP_HALFWIDTH) enabled |= SJMAP_PROP_HALFWIDTH;
  if (flags & SJMAP_FULLWIDTH) {
    enabled |=
        SJMAP_PROP_FULLWIDTH | SJMAP_PROP_NORMALIZE | SJMAP_PROP_XKANA | SJMAP_PROP_XFULLWIDTH;
  }
  if (flags & SJMAP_HIRAGANA) enabled |= SJMAP_PROP_HIRAGANA | SJMAP_PROP_XKANA;
  if (flags & SJMAP_KATAKANA) enabled |= SJMAP_PROP_KATAKANA | SJMAP_PROP_XKANA;
  if (flags & SJMAP_MODERN_KANJI) enabled |= SJMAP_PROP_MODERN_KANJI;
  if (flags & SJMAP_TRADITIONAL_KANJI) enabled |= SJMAP_PROP_TRADITIONAL_KANJI;
  return enabled;
}

// True for the full-width and half-width voiced and semi-voiced marks.
bool isSoundMark(unsigned code) {
  return code == kVoicedMark || code == kSemiVoicedMark || code == kHalfwidthVoicedMark ||
         code == kHalfwidthSemiVoicedMark;
}

bool isSemiVoiced(unsigned mark) {
  return mark == kSemiVoicedMark || mark == kHalfwidthSemiVoicedMark;
}

// The double-byte kana `code` joined with `mark`; false when they do not join.
bool joinSoundMark(unsigned& code, unsigned mark) {
  // Only double-byte kana join here; half-width kana go through MAPTBL_XFULLWIDTH instead.
  if (code < 0x100) return false;
  const Table table = {MAPTBL_XKANA, MAPTBL_XKANA_LENGTH};
  const std::uint32_t* entry = findFirst(table, code);
  if (entry == nullptr) return false;
  // The semi-voiced form is the entry after the voiced one for the same source. If the next entry
  // belongs to another source, or there is none, the kana does not join this mark.
  if (isSemiVoiced(mark)) {
    ++entry;
    if (entry == table.entries + table.length || (*entry >> 16) != code) return false;
  }
  code = *entry & 0xFFFF;
  return true;
}

// Reads the characters of a text: a lead byte with nothing after it is a
// character of its own.
class CharReader {
 public:
  // The text is not copied, so it must outlive the reader.
  CharReader(const unsigned char* text, int length) : text_(text), length_(length) {}

  bool atEnd() const { return position_ >= length_; }
  // The code at the current position and its byte count; 0 bytes at the end.
  unsigned peek(int* bytes) const {
    PEMB::CharacerInformationTag info;
    PEMB::getCharacterInformationSJ(reinterpret_cast<const char*>(text_ + position_),
                                    static_cast<std::size_t>(length_ - position_), &info);
    *bytes = info.byteCount;
    if (info.byteCount == 0) return 0;
    // A two-byte code is lead byte * 256 + second byte, as in the tables.
    return info.byteCount == 2 ? (unsigned(text_[position_]) << 8) | text_[position_ + 1]
                               : text_[position_];
  }
  // Advances by the byte count that peek reported.
  unsigned read() {
    int bytes = 0;
    const unsigned code = peek(&bytes);
    position_ += bytes;
    return code;
  }
  // The following character when it is a sound mark, else 0.
  unsigned peekSoundMark() const {
    int bytes = 0;
    const unsigned code = peek(&bytes);
    return bytes != 0 && isSoundMark(code) ? code : 0;
  }

 private:
  const unsigned char* text_;
  int length_;
  int position_ = 0;
};

class Writer {
 public:
  // One byte is held back for the terminating zero, so at most capacity - 1 mapped bytes are
  // written.
  Writer(unsigned char* out, int capacity) : out_(out), room_(capacity - 1) {}

  void put(unsigned code) {
    const int bytes = code < 0x100 ? 1 : 2;
    // After an overflow, later characters are still offered but none are stored, and finish then
    // empties the output.
    if (written_ + bytes > room_) {
      overflow_ = true;
      return;
    }
    if (bytes == 2) out_[written_++] = static_cast<unsigned char>(code >> 8);
    out_[written_++] = static_cast<unsigned char>(code & 0xFF);
  }
  // The result, zero included, or 0 when it did not fit.
  int finish() {
    if (overflow_) {
      // Relies on a capacity of at least 1, which MapString checks before making a Writer.
      out_[0] = 0;
      return 0;
    }
    out_[written_] = 0;
    return written_ + 1;
  }

 private:
  unsigned char* out_;
  int room_;
  int written_ = 0;
  bool overflow_ = false;
};

// The text's length in bytes, or -1 when it cannot be read.
int textLength(const unsigned char* text, int length) {
  // A length of -1 asks for strlen, and any other negative length is refused. A measured length
  // beyond INT_MAX gives -1, so that byte counts fit in an int.
  if (text == nullptr || length < -1) return -1;
  if (length != -1) return length;
  const std::size_t n = std::strlen(reinterpret_cast<const char*>(text));
  return n > static_cast<std::size_t>(INT_MAX) ? -1 : static_cast<int>(n);
}

// Maps one character, `code` already read; consumes a sound mark that it
// joins. `extraMark` receives a second code to write after it, or 0.
unsigned mapCharacter(unsigned code, unsigned enabled, CharReader& reader, unsigned& extraMark) {
  static const Table kNormalize = {MAPTBL_XNORMALIZE, MAPTBL_XNORMALIZE_LENGTH};
  static const Table kFullwidth = {MAPTBL_FULLWIDTH, MAPTBL_FULLWIDTH_LENGTH};
  static const Table kFullwidthNonAlpha = {MAPTBL_FULLWIDTH_NONALPHA,
                                           MAPTBL_FULLWIDTH_NONALPHA_LENGTH};
  static const Table kHalfwidth = {MAPTBL_HALFWIDTH, MAPTBL_HALFWIDTH_LENGTH};
  static const Table kUppercase = {MAPTBL_UPPERCASE, MAPTBL_UPPERCASE_LENGTH};
  static const Table kLowercase = {MAPTBL_LOWERCASE, MAPTBL_LOWERCASE_LENGTH};
  static const Table kHiragana = {MAPTBL_HIRAGANA, MAPTBL_HIRAGANA_LENGTH};
  static const Table kKatakana = {MAPTBL_KATAKANA, MAPTBL_KATAKANA_LENGTH};
  static const Table kModern = {MAPTBL_MODERN_KANJI, MAPTBL_MODERN_KANJI_LENGTH};
  static const Table kTraditional = {MAPTBL_TRADITIONAL_KANJI, MAPTBL_TRADITIONAL_KANJI_LENGTH};
  static const Table kXFullwidth = {MAPTBL_XFULLWIDTH, MAPTBL_XFULLWIDTH_LENGTH};

  extraMark = 0;
  // props holds the enabled mappings that still apply to the current code.
  unsigned props = properties(code) & enabled;
  // A mapping changes the kind of character, so the next step asks anew.
  auto apply = [&](unsigned property, const Table& table) {
    if ((props & property) && mapCode(table, code)) props = properties(code) & enabled;
  };
  auto joinFollowingMark = [&]() {
    const unsigned mark = reader.peekSoundMark();
    if (mark == 0 || !joinSoundMark(code, mark)) return false;
    reader.read();
    props = properties(code) & enabled;
    return true;
  };

  bool joined = false;
  // Normalisation runs first, so the later tables see the normalised character.
  apply(SJMAP_PROP_NORMALIZE, kNormalize);
  // A double-byte kana joins a following full-width or half-width mark.
  if (props & SJMAP_PROP_XKANA) joined = joinFollowingMark();
  if ((props & SJMAP_PROP_XFULLWIDTH) && code < 0x100) {
    const unsigned mark = reader.peekSoundMark();
    // The key is the half-width kana byte * 256 + the mark; for example kHalfwidthU with
    // kHalfwidthVoicedMark gives 0xB3DE. A matching entry replaces the kana and consumes the mark.
    unsigned key = (code << 8) | mark;
    // mark < 0x100 admits only half-width marks, since a double-byte mark would not fit in the
    // 16-bit key.
    if (mark != 0 && mark < 0x100 && mapCode(kXFullwidth, key)) {
      reader.read();
      code = key;
      props = properties(code) & enabled;
      joined = true;
    }
  }
  // The non-letter flag chooses its own full-width table.
  apply(SJMAP_PROP_FULLWIDTH, (enabled & kUseNonAlphaFullwidth) ? kFullwidthNonAlpha : kFullwidth);
  apply(SJMAP_PROP_HALFWIDTH, kHalfwidth);
  apply(SJMAP_PROP_UPPERCASE, kUppercase);
  apply(SJMAP_PROP_LOWERCASE, kLowercase);
  // Checked before the hiragana table, so katakana vu never reaches it; the voiced mark goes out
  // through extraMark.
  if ((props & SJMAP_PROP_HIRAGANA) && code == kKatakanaVu) {
    // No hiragana vu in Shift-JIS: u and the voiced mark stand for it.
    code = kHiraganaU;
    extraMark = kVoicedMark;
    props = properties(code) & enabled;
  } else {
    apply(SJMAP_PROP_HIRAGANA, kHiragana);
  }
  apply(SJMAP_PROP_KATAKANA, kKatakana);
  apply(SJMAP_PROP_MODERN_KANJI, kModern);
  apply(SJMAP_PROP_TRADITIONAL_KANJI, kTraditional);
  // Half width is tried a second time so that a kana produced by the hiragana or katakana step can
  // still be made half width.
  if (enabled & SJMAP_PROP_HALFWIDTH) apply(SJMAP_PROP_HALFWIDTH, kHalfwidth);
  // A character that became a kana only now still takes the mark after it.
  if (!joined && extraMark == 0 && (props & SJMAP_PROP_XKANA)) joinFollowingMark();
  return code;
}

// These are the characters for which MinLengthOfMapString reserves two extra bytes.
bool mayGrowToFour(unsigned code) {
  return code == kHiraganaU || code == kKatakanaU || code == kKatakanaVu || code == kHalfwidthU;
}

}  // namespace

// Starts from n + 1 bytes, or twice that under SJMAP_FULLWIDTH, then adjusts per character: +2 for
// a character named by mayGrowToFour, otherwise -2 for a double-byte character when doubling, and
// +1 for a single byte with an enabled mapping when not doubling. For one double-byte character
// under SJMAP_FULLWIDTH this gives 2 * (2 + 1) = 6, minus 2, so 4.
int MinLengthOfMapString(const unsigned char* text, int length, unsigned flags,
                         unsigned* lastCode) {
  // lastCode is reset first, so an empty or unreadable text leaves it at 0.
  if (lastCode != nullptr) *lastCode = 0;
  const int n = textLength(text, length);
  if (n < 0) return 0;
  const bool doubled = (flags & SJMAP_FULLWIDTH) != 0;
  const unsigned enabled = enabledProperties(flags);
  // The count is kept in 64 bits so that doubling a length near INT_MAX cannot overflow; the
  // result is capped at INT_MAX.
  std::int64_t total = doubled ? 2 * (std::int64_t(n) + 1) : std::int64_t(n) + 1;
  CharReader reader(text, n);
  while (!reader.atEnd()) {
    const unsigned code = reader.read();
    if (lastCode != nullptr) *lastCode = code;
    if (mayGrowToFour(code)) {
      total += 2;
    } else if (doubled && code >= 0x100) {
      total -= 2;
    }
    // Without the doubling a single byte can still widen (a half-width kana
    // normalised, punctuation made full width).
    if (!doubled && code < 0x100 && (properties(code) & enabled) != 0) total += 1;
  }
  return total > INT_MAX ? INT_MAX : static_cast<int>(total);
}

int MapString(unsigned char* out, int capacity, const unsigned char* text, int length,
              unsigned flags, unsigned* lastCode) {
  if (lastCode != nullptr) *lastCode = 0;
  // Without room for the zero nothing can be written, not even an empty string.
  if (out == nullptr || capacity < 1) return 0;
  const int n = textLength(text, length);
  if (n < 0) {
    // Unreadable input gives an empty output.
    out[0] = 0;
    return 0;
  }
  const unsigned enabled = enabledProperties(flags);
  Writer writer(out, capacity);
  CharReader reader(text, n);
  unsigned last = 0;
  while (!reader.atEnd()) {
    unsigned code = reader.read();
    unsigned extraMark = 0;
    // A character with no enabled mapping is copied unchanged, and a sound mark after it is not
    // joined.
    if ((properties(code) & enabled) != 0) code = mapCharacter(code, enabled, reader, extraMark);
    writer.put(code);
    last = code;
    // Katakana vu mapped to hiragana comes out as two codes.
    if (extraMark != 0) {
      writer.put(extraMark);
      last = extraMark;
    }
  }
  const int written = writer.finish();
  // lastCode stays 0 when the output did not fit.
  if (lastCode != nullptr && written != 0) *lastCode = last;
  return written;
}

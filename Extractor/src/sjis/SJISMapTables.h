// The thirteen constant tables behind MapString, generated from ICU's
// Shift_JIS converter and Unicode data (and the Joyo kanji old and new forms)
// by tools/gen_sjis_tables.py; see that script for how each is built.
//
// Each entry holds a source code in its high 16 bits and a target code (in
// MAPTBL, the SJMAP_PROP_* bits of the source) in its low 16 bits; the entries
// are sorted, so a source is found by binary search. A code is one byte, or
// lead byte * 256 + second byte. MAPTBL_XKANA has two entries for a kana
// with both sound marks: the voiced form first, then the semi-voiced one.
// MAPTBL_XFULLWIDTH is keyed by a half-width kana byte * 256 + 0xDE or 0xDF.
#ifndef PEMB_EXTRACTOR_SJIS_SJISMAPTABLES_H_
#define PEMB_EXTRACTOR_SJIS_SJISMAPTABLES_H_

#include <cstddef>
#include <cstdint>

// Property bits of MAPTBL: which mappings have an entry for a character.
enum : unsigned {
  SJMAP_PROP_XFULLWIDTH = 0x01,  // half-width kana joining a half-width mark
  SJMAP_PROP_XKANA = 0x04,       // kana joining a sound mark
  SJMAP_PROP_NORMALIZE = 0x08,
  SJMAP_PROP_FULLWIDTH = 0x10,
  SJMAP_PROP_HALFWIDTH = 0x20,
  SJMAP_PROP_UPPERCASE = 0x40,
  SJMAP_PROP_LOWERCASE = 0x80,
  SJMAP_PROP_HIRAGANA = 0x100,
  SJMAP_PROP_KATAKANA = 0x200,
  SJMAP_PROP_MODERN_KANJI = 0x1000,
  SJMAP_PROP_TRADITIONAL_KANJI = 0x2000,
};

extern const std::uint32_t MAPTBL[];
extern const std::size_t MAPTBL_LENGTH;
extern const std::uint32_t MAPTBL_XNORMALIZE[];
extern const std::size_t MAPTBL_XNORMALIZE_LENGTH;
extern const std::uint32_t MAPTBL_FULLWIDTH_NONALPHA[];
extern const std::size_t MAPTBL_FULLWIDTH_NONALPHA_LENGTH;
extern const std::uint32_t MAPTBL_FULLWIDTH[];
extern const std::size_t MAPTBL_FULLWIDTH_LENGTH;
extern const std::uint32_t MAPTBL_HALFWIDTH[];
extern const std::size_t MAPTBL_HALFWIDTH_LENGTH;
extern const std::uint32_t MAPTBL_UPPERCASE[];
extern const std::size_t MAPTBL_UPPERCASE_LENGTH;
extern const std::uint32_t MAPTBL_LOWERCASE[];
extern const std::size_t MAPTBL_LOWERCASE_LENGTH;
extern const std::uint32_t MAPTBL_HIRAGANA[];
extern const std::size_t MAPTBL_HIRAGANA_LENGTH;
extern const std::uint32_t MAPTBL_KATAKANA[];
extern const std::size_t MAPTBL_KATAKANA_LENGTH;
extern const std::uint32_t MAPTBL_MODERN_KANJI[];
extern const std::size_t MAPTBL_MODERN_KANJI_LENGTH;
extern const std::uint32_t MAPTBL_TRADITIONAL_KANJI[];
extern const std::size_t MAPTBL_TRADITIONAL_KANJI_LENGTH;
extern const std::uint32_t MAPTBL_XKANA[];
extern const std::size_t MAPTBL_XKANA_LENGTH;
extern const std::uint32_t MAPTBL_XFULLWIDTH[];
extern const std::size_t MAPTBL_XFULLWIDTH_LENGTH;

#endif  // PEMB_EXTRACTOR_SJIS_SJISMAPTABLES_H_

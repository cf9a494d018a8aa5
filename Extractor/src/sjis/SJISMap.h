// Table-driven mapping of Shift-JIS strings: normalisation, full and half
// width, upper and lower case, hiragana and katakana, modern and traditional
// kanji, and the joining of a kana with a following sound mark.
//
// Input: Shift-JIS bytes, `length` of them, or up to the terminating zero
// when `length` is -1; a lead byte at the end of the text is one character.
// The caller's flags (SJMAP_*) choose the mappings; normalisation (NFKC within
// Shift-JIS: full-width ASCII to ASCII, half-width katakana to full width)
// always applies.
//
// Ownership: the caller owns both buffers; nothing is kept.
//
// Thread-safety: the tables are constant; any number of calls may run at once.
//
// Limits: MapString writes at most `capacity` bytes, terminating zero
// included; size the buffer with MinLengthOfMapString.
//
// Errors: nothing throws. A null text or output, a length below -1 or a
// result that does not fit gives 0 (and an empty output when capacity
// allows one byte).
#ifndef PEMB_EXTRACTOR_SJIS_SJISMAP_H_
#define PEMB_EXTRACTOR_SJIS_SJISMAP_H_

// Caller flags of MapString and MinLengthOfMapString.
enum : unsigned {
  SJMAP_NORMALIZE_ONLY = 0,
  SJMAP_LOWERCASE = 0x100,
  SJMAP_UPPERCASE = 0x200,
  // Full width for everything but the ASCII letters and digits, and joins
  // kana with their sound marks.
  SJMAP_FULLWIDTH_NONALPHA = 0x400,
  SJMAP_HALFWIDTH = 0x800,
  // Full width, and joins kana with their sound marks.
  SJMAP_FULLWIDTH = 0x1000,
  // To hiragana (katakana vu becomes hiragana u and the voiced mark).
  SJMAP_HIRAGANA = 0x2000,
  SJMAP_KATAKANA = 0x4000,
  SJMAP_MODERN_KANJI = 0x10000,
  SJMAP_TRADITIONAL_KANJI = 0x20000,
};

// The output capacity, terminating zero included, that MapString needs for
// the text under `flags`. `lastCode`, when given, receives the code of the
// last character read (0 for an empty text): one byte, or lead byte * 256 +
// second byte.
int MinLengthOfMapString(const unsigned char* text, int length, unsigned flags,
                         unsigned* lastCode = nullptr);

// Maps the text into `out` and ends it with a zero. Returns the number of
// bytes written, zero included, or 0 when the result does not fit in
// `capacity` bytes. `lastCode`, when given, receives the last code written.
int MapString(unsigned char* out, int capacity, const unsigned char* text, int length,
              unsigned flags, unsigned* lastCode = nullptr);

#endif  // PEMB_EXTRACTOR_SJIS_SJISMAP_H_

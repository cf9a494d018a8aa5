// Word and line helpers of the older code: cutting a line into fixed 240-byte
// cells, counting and comparing words, and the blank after an apostrophe.
//
// All functions are free and keep no state; they may run on several threads
// at once on distinct buffers. Nothing throws except std::bad_alloc; a
// caller's buffer is never written past the size it gives or the cell layout
// allows.
#ifndef PEMB_COMMON_WORDUTIL_H_
#define PEMB_COMMON_WORDUTIL_H_

#include <cstddef>
#include <string>

#include "common/Export.h"

inline constexpr int kAnaCells = 52;
inline constexpr int kAnaCellBytes = 240;  // a piece of at most 239 bytes and its NUL

// The cell table of UDosAnaG.
struct AnaTab {
  int count;                            // cells filled
  int length[kAnaCells];                // length of each cell's text
  char cell[kAnaCells][kAnaCellBytes];  // NUL-terminated pieces
};

// Cuts `line` into pieces at `separator` and at line feeds, one piece per cell,
// without empty pieces. Stops with the cells filled so far when another piece
// would need cell maxCells + 1 (maxCells is capped at kAnaCells), and after a
// piece of 240 bytes or more, which is kept as its first 239 bytes. Returns the
// number of cells filled, also stored in table->count.
PEMB_EXPORT int UDosAnaG(char separator, int maxCells, const char* line, AnaTab* table);

// The same cut into the caller's `cells` and `lengths`, which must hold at
// least maxCells entries each.
PEMB_EXPORT int UDosAnaGlobal(char separator, int maxCells, const char* line,
                              char (*cells)[kAnaCellBytes], int* lengths);

// 1 plus the number of blanks within the first `length` bytes (stopping at the
// NUL) that are followed by a byte other than a blank, the NUL included; 1 when
// length is less than 1.
PEMB_EXPORT int UCompteMot(const char* text, int length);

// True when `c` occurs in the first `length` bytes.
PEMB_EXPORT bool UIsExisteUnChar(const char* buffer, int length, char c);

// Cuts the line into words at blanks and line feeds as UDosAnaG does (at most
// 52 words; the cut ends after a word of 240 bytes or more) and is true when
// the first two words are equal or, with three words or more, the last two
// words kept are equal.
PEMB_EXPORT bool ULigneRedon(const char* line);

// True when two of the first `count` cells hold the same text.
PEMB_EXPORT bool UDoublon(char (*cells)[kAnaCellBytes], int count);

// When the text has apostrophes, `out` becomes the text without the blank
// that directly follows each one and the number of apostrophes is returned;
// otherwise 0, `out` untouched. The char form needs `out` to hold
// strlen(text) + 1 bytes, which the result never exceeds.
PEMB_EXPORT int USupApo(const std::string& text, std::string& out);
PEMB_EXPORT int USupApo(const char* text, char* out);

// When the text has apostrophes, `out` becomes the text with a blank inserted
// after each apostrophe not already followed by one and the number of
// apostrophes is returned; otherwise 0, `out` untouched. The char form returns
// -1, `out` untouched, when the result with its NUL does not fit `outSize`.
PEMB_EXPORT int UAjouApo(const std::string& text, std::string& out);
PEMB_EXPORT int UAjouApo(const char* text, char* out, std::size_t outSize);

// Swaps the two texts.
PEMB_EXPORT void UPermut(std::string& a, std::string& b);
// Swaps two NUL-terminated texts held in buffers of aSize and bSize bytes.
// Returns false, changing nothing, when a text is not terminated within its
// buffer or does not fit the other one.
PEMB_EXPORT bool UPermut(char* a, std::size_t aSize, char* b, std::size_t bSize);

// Blanks out each run of four or more equal bytes of value 0x80 or more within
// the first `length` bytes; the byte after a blanked run is not taken as the
// start of a new run.
PEMB_EXPORT void UPdfC(char* buffer, int length);

#endif  // PEMB_COMMON_WORDUTIL_H_

// Byte folding of pattern words and texts.
//
// A CCharMapping is a 256-entry table through which every byte of a pattern
// word and of a text passes before words are compared: the bytes of a
// separator list become blanks and, as the mode asks, letters are lowered
// (bit 2) and stripped of accents (bit 4). Mode 1 keeps letters as they are.
// Case and accent tables are fixed tables of the code page (windows-1250 when
// the internal encoding is "windows-1250" or "iso-8859-2", windows-1252
// otherwise); the host's locale plays no part.
//
// A table is a value: copies are independent, and a built table may be read
// from any number of threads. Construction reads the installation's
// default-encoding file; nothing throws but std::bad_alloc.
#ifndef PEMB_REXO_CHARMAPPING_H_
#define PEMB_REXO_CHARMAPPING_H_

#include <cstdint>
#include <vector>

namespace REXO {

// The separator set that rexoblanks returns.
extern const char rexo_blanks[];

// The characters that end a token of a sub-expression line.
extern const char rexo_operators[];

enum {
  MAP_EXACT = 1,
  MAP_LOWER = 2,
  MAP_NO_ACCENT = 4,
  CODEPAGE_CENTRAL_EUROPEAN = 236,
  CODEPAGE_WESTERN = 238,
};

// The accent-free form of a byte for code page 236 (always a lower-case base
// letter) or 238 (the base letter in the same case); other bytes unchanged.
unsigned char topoor(unsigned char byte, int codepage);

class CCharMapping {
 public:
  // The code page follows the configured internal encoding.
  CCharMapping(int mode, const char* separators);
  CCharMapping(int mode, const char* separators, int codepage);

  unsigned char operator()(unsigned char byte) const { return table_[byte]; }
  int codepage() const { return codepage_; }

 private:
  std::vector<unsigned char> table_;
  int32_t codepage_;
};

// 236 for an internal encoding named "windows-1250" or "iso-8859-2" (any
// case), else 238.
int currentCodepage();

}  // namespace REXO

#endif  // PEMB_REXO_CHARMAPPING_H_

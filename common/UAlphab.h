// UAlphab: character classes and case mapping of 8-bit text in the internal
// code page.
//
// An object answers, for one byte, whether it is a letter, an upper-case
// letter, a digit, a letter or digit, a vowel, and what its upper-case and
// lower-case forms are. The answers come from fixed 256-entry tables, one set
// for windows-1252 and one for windows-1250. They are the system's own
// classification, derived from the Latin-1 layout, and differ in places from
// the code pages' published character properties; callers rely on them as
// they stand.
//
// Ownership: the tables are constants of the library; an object only points
// at them, so copies are cheap and independent. The process-wide object of
// UAlphabFactory::getAlphab is never freed.
//
// Thread-safety: an object is read-only after construction and may be used
// from any number of threads, and so may getAlphab.
//
// Errors: nothing here throws.
#ifndef PEMB_COMMON_UALPHAB_H_
#define PEMB_COMMON_UALPHAB_H_

#include <cstdint>
#include <string>

#include "common/Export.h"

// The value of a byte of 8-bit text: its index in a 256-entry table.
inline unsigned char byteOf(char c) { return static_cast<unsigned char>(c); }

class PEMB_EXPORT UAlphab {
 public:
  // Encoding ids of the two table sets.
  static constexpr int kWindows1250 = 236;
  static constexpr int kWindows1252 = 238;

  // 238 selects the windows-1252 set; any other value the windows-1250 set.
  explicit UAlphab(int internalEncoding);

  // The encoding id of the selected set: 238 or 236.
  int getInternalEncoding() const { return internalEncoding_; }

  // Class tests: 1 when the byte is a member, 0 otherwise.
  int EstAlphaNum(char c) const { return estAlphaNum_[byteOf(c)]; }
  int EstMajus(char c) const { return estMajus_[byteOf(c)]; }
  int EstAlpha(char c) const { return estAlpha_[byteOf(c)]; }
  int EstNum(char c) const { return estNum_[byteOf(c)]; }
  int EstVoyelle(char c) const { return estVoyelle_[byteOf(c)]; }
  bool isVoyelle(char c) const { return estVoyelle_[byteOf(c)] != 0; }

  // Case mapping; a byte without a partner comes back unchanged.
  char MinusEnMajus(char c) const { return static_cast<char>(minusEnMajus_[byteOf(c)]); }
  char MajusEnMinus(char c) const { return static_cast<char>(majusEnMinus_[byteOf(c)]); }

  // Upper-cases a NUL-terminated text in place; null is ignored.
  void strMinusEnMajus(char* text) const;
  // Lower-cases the first n bytes of `text` in place (the caller guarantees
  // n bytes), or the whole NUL-terminated text when n < 1; null is ignored.
  void strMajusEnMinus(char* text, int n = 0) const;
  void sMinusEnMajus(std::string& text) const;
  void sMajusEnMinus(std::string& text) const;

  // Removes every occurrence of c from a NUL-terminated text in place; null
  // is ignored.
  static void strSupChar(char* text, char c);

  // True when the word ends in 's', 'x' or 'y'; false for an empty or null
  // word.
  static bool isPluriel(const std::string& word);
  static bool isPluriel(const char* word);

  // The accent-removal table of the selected set (256 entries indexed by the
  // byte value): no operation uses it, it is kept as data of the set.
  const int32_t* getDesAccentTable() const { return desAccent_; }

 private:
  int internalEncoding_;
  const int32_t* estAlphaNum_;
  const int32_t* estMajus_;
  const int32_t* estAlpha_;
  const int32_t* estNum_;
  const int32_t* minusEnMajus_;
  const int32_t* majusEnMinus_;
  const int32_t* desAccent_;
  const int32_t* estVoyelle_;
};

// The process-wide UAlphab, chosen once from the configured internal encoding.
class PEMB_EXPORT UAlphabFactory {
 public:
  UAlphabFactory() = delete;

  // Creates the shared object on the first call and returns it on every call.
  // The internal encoding name (ICUEncodingConv::getDefaultInternalEncoding),
  // lower-cased, selects the windows-1250 set when it is "windows-1250" or
  // "iso-8859-2" and the windows-1252 set otherwise. Later changes of the
  // configuration have no effect on the shared object.
  static UAlphab* getAlphab();
};

#endif  // PEMB_COMMON_UALPHAB_H_

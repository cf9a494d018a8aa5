/*
 * Implements the older word and line helpers. The two cell cutters share cutLine, which fills
 * fixed 240-byte cells and tracks the open cell's length, -1 meaning between pieces. ULigneRedon
 * builds on UDosAnaG. The char forms of USupApo and UAjouApo run the string forms and copy back
 * only when apostrophes were found; UPermut and UPdfC change the caller's buffers in place.
 */
#include "common/WordUtil.h"

#include <cstring>

namespace {

// One byte of each cell is kept for the NUL.
constexpr int kMaxCellPieceBytes = kAnaCellBytes - 1;

int cutLine(char separator, int maxCells, const char* line, char (*cells)[kAnaCellBytes],
            int* lengths) {
  // Bad arguments return 0 with nothing written.
  if (line == nullptr || cells == nullptr || lengths == nullptr || maxCells <= 0) return 0;
  int count = 0;
  int length = -1;  // length of the open cell; -1 while between pieces
  // length is at most 239 here, so the NUL stays inside the cell.
  const auto closeCell = [&] {
    cells[count - 1][length] = '\0';
    lengths[count - 1] = length;
    length = -1;
  };
  for (const char* p = line; *p != '\0'; ++p) {
    // Runs of separators or line feeds give no empty cells: "a,,b" cut at ',' gives "a" and "b",
    // count 2.
    if (*p == separator || *p == '\n') {
      if (length >= 0) closeCell();
      continue;
    }
    if (length < 0) {
      // A piece that would need one more cell ends the cut; the filled cells stay.
      if (count == maxCells) return count;
      ++count;
      length = 0;
    }
    // A 240-byte word gives one 239-byte cell and ends the cut, even when more words follow; a
    // word of exactly 239 bytes closes normally at its separator.
    if (length == kMaxCellPieceBytes) {
      // The piece does not fit: keep what the cell holds and end the cut.
      closeCell();
      return count;
    }
    cells[count - 1][length++] = *p;
  }
  // Closes the last piece when the text ends inside it.
  if (length >= 0) closeCell();
  return count;
}

}  // namespace

int UDosAnaG(char separator, int maxCells, const char* line, AnaTab* table) {
  if (table == nullptr) return 0;
  // The table has kAnaCells cells, whatever the caller asks for.
  const int limit = maxCells < kAnaCells ? maxCells : kAnaCells;
  // A limit of 0 or less gives count 0.
  table->count = cutLine(separator, limit, line, table->cell, table->length);
  return table->count;
}

int UDosAnaGlobal(char separator, int maxCells, const char* line, char (*cells)[kAnaCellBytes],
                  int* lengths) {
  // No cap here: the caller's arrays must hold maxCells entries.
  return cutLine(separator, maxCells, line, cells, lengths);
}

int UCompteMot(const char* text, int length) {
  // A null text or a length below 1 counts as one word.
  if (text == nullptr || length < 1) return 1;
  int words = 1;
  // Stopping at the NUL keeps text[i + 1] inside the string.
  for (int i = 0; i < length && text[i] != '\0'; ++i) {
    // Only a blank followed by a non-blank counts: "a  b" gives 2, and "a " gives 2 because the
    // NUL follows the blank.
    if (text[i] == ' ' && text[i + 1] != ' ') ++words;
  }
  return words;
}

bool UIsExisteUnChar(const char* buffer, int length, char c) {
  if (buffer == nullptr || length <= 0) return false;
  return std::memchr(buffer, static_cast<unsigned char>(c), static_cast<std::size_t>(length)) !=
         nullptr;
}

bool ULigneRedon(const char* line) {
  AnaTab words;
  // The table is not cleared; only cells below count are read.
  const int count = UDosAnaG(' ', kAnaCells, line, &words);
  if (count < 2) return false;
  if (std::strcmp(words.cell[0], words.cell[1]) == 0) return true;
  // With exactly two words, only the first check applies.
  return count >= 3 && std::strcmp(words.cell[count - 2], words.cell[count - 1]) == 0;
}

bool UDoublon(char (*cells)[kAnaCellBytes], int count) {
  if (cells == nullptr) return false;
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (std::strncmp(cells[i], cells[j], kAnaCellBytes) == 0) return true;
    }
  }
  return false;
}

int USupApo(const std::string& text, std::string& out) {
  int apostrophes = 0;
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] != '\'') continue;
    ++apostrophes;
    // Only one blank is dropped: "l'  a" becomes "l' a".
    if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
  }
  if (apostrophes > 0) out = result;
  return apostrophes;
}

int USupApo(const char* text, char* out) {
  if (text == nullptr || out == nullptr) return 0;
  // Built apart first, so `out` may be `text` itself.
  std::string result;
  const int apostrophes = USupApo(std::string(text), result);
  // The result is never longer than the text, so it fits where the text did.
  if (apostrophes > 0) std::memcpy(out, result.c_str(), result.size() + 1);
  return apostrophes;
}

int UAjouApo(const std::string& text, std::string& out) {
  int apostrophes = 0;
  std::string result;
  result.reserve(text.size() + 8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    result += text[i];
    if (text[i] != '\'') continue;
    ++apostrophes;
    // A closing apostrophe also gets a blank: "l'" becomes "l' ".
    if (i + 1 >= text.size() || text[i + 1] != ' ') result += ' ';
  }
  if (apostrophes > 0) out = result;
  return apostrophes;
}

int UAjouApo(const char* text, char* out, std::size_t outSize) {
  if (text == nullptr || out == nullptr) return 0;
  std::string result;
  const int apostrophes = UAjouApo(std::string(text), result);
  if (apostrophes == 0) return 0;
  // The size is checked before any write, so `out` is untouched on -1.
  if (result.size() + 1 > outSize) return -1;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return apostrophes;
}

void UPermut(std::string& a, std::string& b) { a.swap(b); }

bool UPermut(char* a, std::size_t aSize, char* b, std::size_t bSize) {
  if (a == nullptr || b == nullptr) return false;
  const std::size_t lengthA = strnlen(a, aSize);
  const std::size_t lengthB = strnlen(b, bSize);
  // A length equal to the buffer size means no NUL within the buffer.
  if (lengthA == aSize || lengthB == bSize) return false;
  if (lengthA + 1 > bSize || lengthB + 1 > aSize) return false;
  // `a` is saved first because the move overwrites it.
  const std::string saved(a, lengthA);
  std::memmove(a, b, lengthB + 1);
  std::memcpy(b, saved.c_str(), lengthA + 1);
  return true;
}

void UPdfC(char* buffer, int length) {
  if (buffer == nullptr) return;
  int i = 0;
  while (i < length) {
    const unsigned char byte = static_cast<unsigned char>(buffer[i]);
    int end = i + 1;
    while (end < length && static_cast<unsigned char>(buffer[end]) == byte) ++end;
    // Four bytes 0xA0 followed by 'x' are blanked, and i moves past the 'x' without examining it.
    if (byte >= 0x80 && end - i >= 4) {
      std::memset(buffer + i, ' ', static_cast<std::size_t>(end - i));
      i = end + 1;
    } else {
      i = end;
    }
  }
}

// The Shift-JIS utilities on arbitrary bytes. The first two bytes pick the
// mapping flags, the third the maximum piece length; the rest is the text.
// Pieces must lie on character boundaries and give the text back; a buffer
// of MinLengthOfMapString bytes must hold the mapping, and a smaller one
// must never be overrun (the buffers are of exact size for the sanitizer).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "Extractor/src/sjis/SJISMap.h"
#include "Extractor/src/sjis/SJISText.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

const unsigned kFlags[] = {SJMAP_LOWERCASE, SJMAP_UPPERCASE,    SJMAP_FULLWIDTH_NONALPHA,
                           SJMAP_HALFWIDTH, SJMAP_FULLWIDTH,    SJMAP_HIRAGANA,
                           SJMAP_KATAKANA,  SJMAP_MODERN_KANJI, SJMAP_TRADITIONAL_KANJI};

bool onCharacterBoundary(const char* text, size_t length, size_t position) {
  size_t at = 0;
  while (at < position) {
    PEMB::CharacerInformationTag info;
    PEMB::getCharacterInformationSJ(text + at, length - at, &info);
    at += info.byteCount;
  }
  return at == position;
}

void checkCut(const char* text, size_t length, size_t maximum) {
  const size_t cut = PEMB::cutTextSJ(text, length, maximum);
  check(cut <= length);
  if (cut < length) check(cut <= maximum);
  check(onCharacterBoundary(text, length, cut));
}

void checkSplitter(const std::string& text, unsigned maximum) {
  PEMB::TextSplitterIterator splitter(text.c_str(), PEMB::LANG_JAPANESE, maximum);
  std::string rebuilt;
  size_t rounds = 0;
  while (splitter.hasMore()) {
    check(++rounds <= text.size() + 1);
    rebuilt += splitter.next();
    if (rebuilt.size() < text.size() && text[rebuilt.size()] == '\n') rebuilt += '\n';
  }
  check(rebuilt == text);
}

void checkMap(const unsigned char* text, int length, unsigned flags) {
  const int need = MinLengthOfMapString(text, length, flags);
  check(need >= 1);
  std::unique_ptr<unsigned char[]> out(new unsigned char[need]);
  const int written = MapString(out.get(), need, text, length, flags);
  check(written >= 1 && written <= need);
  check(out[written - 1] == 0);
  const int small = need / 2;
  if (small > 0) {
    std::unique_ptr<unsigned char[]> less(new unsigned char[small]);
    const int n = MapString(less.get(), small, text, length, flags);
    check(n <= small);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned pick = data[0] | (unsigned(data[1]) << 8);
  unsigned flags = 0;
  for (size_t i = 0; i < sizeof kFlags / sizeof kFlags[0]; ++i) {
    if (pick & (1u << i)) flags |= kFlags[i];
  }
  const size_t maximum = data[2];
  const char* text = reinterpret_cast<const char*>(data + 3);
  const size_t length = size - 3;

  checkCut(text, length, maximum);
  checkMap(data + 3, static_cast<int>(length), flags);
  const std::string zeroTerminated(text, strnlen(text, length));
  checkSplitter(zeroTerminated, maximum < 2 ? 2 : static_cast<unsigned>(maximum));
  return 0;
}

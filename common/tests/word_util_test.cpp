/*
 * Tests for WordUtil: UDosAnaG splits a line into AnaTab cells at a separator and at line feeds,
 * and UDosAnaGlobal does the same into the caller's arrays. The other tests cover word counting,
 * byte search, repeated-word and duplicate-cell checks, apostrophe spacing, text swapping and
 * UPdfC's blanking of high-byte runs. cellsOf reads a table back and checks each stored length,
 * and wordsJoined builds lines long enough to overflow the 52-cell table.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/WordUtil.h"

namespace {

using Words = std::vector<std::string>;

// Reads the first table.count cells, so every test that uses it also checks that each stored
// length equals the cell's strlen.
Words cellsOf(const AnaTab& table) {
  Words words;
  for (int i = 0; i < table.count; ++i) {
    EXPECT_EQ(table.length[i], static_cast<int>(std::strlen(table.cell[i]))) << "cell " << i;
    words.emplace_back(table.cell[i]);
  }
  return words;
}

// Builds "w0 w1 … w(n-1) " with a trailing blank; for example, n = 3 gives "w0 w1 w2 ".
std::string wordsJoined(int n) {
  std::string line;
  for (int i = 0; i < n; ++i) line += "w" + std::to_string(i) + " ";
  return line;
}

TEST(UDosAnaGTest, CutsAtSeparatorAndLineFeeds) {
  struct Case {
    const char* name;
    char separator;
    int maxCells;
    std::string line;
    Words expected;
  };
  // Runs of separators make no empty cells, and '\n' cuts even when the separator is ';'. Blanks
  // stay inside cells under a non-blank separator, maxCells caps the count, and 0 allows none.
  const std::vector<Case> cases = {
      {"three words", ' ', 52, "le petit chat", {"le", "petit", "chat"}},
      {"no empty cells", ' ', 52, "  a   b  ", {"a", "b"}},
      {"line feeds cut too", ';', 52, "a;b\nc;\n;d\n", {"a", "b", "c", "d"}},
      {"blanks kept under another separator", ';', 52, " a b ;c", {" a b ", "c"}},
      {"cell limit", ' ', 2, "a b c d", {"a", "b"}},
      {"no cells allowed", ' ', 0, "a b", {}},
      {"empty line", ' ', 52, "", {}},
      {"only separators", ' ', 52, "   \n ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnaTab table;
    const int count = UDosAnaG(c.separator, c.maxCells, c.line.c_str(), &table);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(table.count, count);
    EXPECT_EQ(cellsOf(table), c.expected);
  }
}

TEST(UDosAnaGTest, APieceOf240BytesOrMoreIsCutInsideItsCellAndEndsTheCut) {
  struct Case {
    std::size_t pieceBytes;
    Words expected;
  };
  // A 239-byte piece fits whole and the cut goes on. At 240 bytes or more the cell keeps only the
  // first 239 and no later cell is made, so "b" is lost.
  const std::vector<Case> cases = {
      {239, {"a", std::string(239, 'x'), "b"}},  // fits: the cut goes on
      {240, {"a", std::string(239, 'x')}},
      {1000, {"a", std::string(239, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pieceBytes);
    auto table = std::make_unique<AnaTab>();
    // Filling the table with '#' lets cell[2][0] show whether anything reached the third cell.
    std::memset(table.get(), '#', sizeof(AnaTab));
    const std::string line = "a " + std::string(c.pieceBytes, 'x') + " b";
    EXPECT_EQ(UDosAnaG(' ', 52, line.c_str(), table.get()), static_cast<int>(c.expected.size()));
    EXPECT_EQ(cellsOf(*table), c.expected);
    EXPECT_EQ(table->cell[2][0], c.expected.size() == 3 ? 'b' : '#')
        << "no spill into the next cell";
  }
}

TEST(UDosAnaGTest, MoreCellsAskedThanTheTableHoldsStopsAt52) {
  AnaTab table;
  // A maxCells of 1000 is held to kAnaCells, so 60 words give 52 cells, the last being "w51".
  EXPECT_EQ(UDosAnaG(' ', 1000, wordsJoined(60).c_str(), &table), kAnaCells);
  EXPECT_STREQ(table.cell[51], "w51");
}

TEST(UDosAnaGlobalTest, FillsTheCallersCells) {
  char cells[3][kAnaCellBytes];
  int lengths[3] = {-1, -1, -1};
  // The empty piece between ",," makes no cell, so the cells are alpha, beta and gamma, and the
  // limit of 3 drops delta. lengths[1] is strlen("beta") = 4, and a null line gives 0.
  EXPECT_EQ(UDosAnaGlobal(',', 3, "alpha,,beta,gamma,delta", cells, lengths), 3);
  EXPECT_STREQ(cells[0], "alpha");
  EXPECT_STREQ(cells[2], "gamma");
  EXPECT_EQ(lengths[1], 4);
  EXPECT_EQ(UDosAnaGlobal(',', 3, nullptr, cells, lengths), 0);
}

TEST(UCompteMotTest, CountsBlanksBeforeNonBlanks) {
  struct Case {
    const char* text;
    int length;
    int expected;
  };
  // A blank at the end of the counted range still adds one: "a b c" with length 2 gives 2. A
  // negative length reads nothing and gives 1, and a length past the NUL stops there.
  const Case cases[] = {
      {"word", 4, 1}, {"two   words", 11, 2}, {"a b c", 5, 3}, {"trailing ", 9, 2}, {"a b c", 2, 2},
      {"", 0, 1},     {"a b", -4, 1},         {"a b", 100, 2},  // stops at the NUL
  };
  for (const Case& c : cases) EXPECT_EQ(UCompteMot(c.text, c.length), c.expected) << c.text;
}

TEST(UIsExisteUnCharTest, LooksOnlyInTheFirstBytes) {
  // The embedded NUL shows that the search goes by the byte count, not by the end of the string.
  const char buffer[] = "ab\0cd";
  EXPECT_TRUE(UIsExisteUnChar(buffer, 5, 'd')) << "past an embedded NUL";
  EXPECT_FALSE(UIsExisteUnChar(buffer, 3, 'd'));
  EXPECT_TRUE(UIsExisteUnChar(buffer, 1, 'a'));
  EXPECT_FALSE(UIsExisteUnChar(buffer, 0, 'a'));
  // High bytes are found like any other char.
  EXPECT_TRUE(UIsExisteUnChar("\xe9t\xe9", 3, '\xe9'));
}

TEST(ULigneRedonTest, FirstOrLastTwoWordsEqual) {
  struct Case {
    std::string line;
    bool expected;
  };
  // Only adjacent equal words count, so "a b a" is false. '\n' separates words, and words compare
  // whole, so "ab abc" is false. Sixty words plus "w59" put the repeat past the 52 kept words, so
  // it is false, while 51 words stay within the table and give true.
  const std::vector<Case> cases = {
      {"the the cat", true},
      {"a cat cat", true},
      {"a b a", false},
      {"word", false},
      {"", false},
      {"x\nx", true},
      {"cat cat", true},
      {"ab abc", false},
      {wordsJoined(60) + "w59", false},  // only the first 52 words are kept
      {wordsJoined(50) + "w49", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ULigneRedon(c.line.c_str()), c.expected) << c.line;
}

TEST(UDoublonTest, FindsTwoEqualCells) {
  // Only the first n cells are compared, so n = 3 misses the second "deux", and n = 0 gives false.
  char cells[4][kAnaCellBytes] = {"un", "deux", "trois", "deux"};
  EXPECT_TRUE(UDoublon(cells, 4));
  EXPECT_FALSE(UDoublon(cells, 3));
  EXPECT_FALSE(UDoublon(cells, 0));
}

TEST(ApostropheTest, RemoveAndAddTheBlank) {
  struct Case {
    const char* text;
    int count;
    const char* removed;  // USupApo
    const char* added;    // UAjouApo
  };
  // Both functions return the number of apostrophes. USupApo drops one blank after each apostrophe
  // ("a'  b" becomes "a' b"), and UAjouApo adds a blank wherever none follows, even at the end
  // ("''" becomes "' ' ").
  const Case cases[] = {
      {"l' homme", 1, "l'homme", "l' homme"},
      {"l'homme", 1, "l'homme", "l' homme"},
      {"aujourd'hui l' eau", 2, "aujourd'hui l'eau", "aujourd' hui l' eau"},
      {"end'", 1, "end'", "end' "},
      {"a'  b", 1, "a' b", "a'  b"},
      {"''", 2, "''", "' ' "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The stale content shows that the string forms replace the output rather than append to it.
    std::string out = "stale";
    EXPECT_EQ(USupApo(std::string(c.text), out), c.count);
    EXPECT_EQ(out, c.removed);
    EXPECT_EQ(UAjouApo(std::string(c.text), out), c.count);
    EXPECT_EQ(out, c.added);

    char buffer[64];
    EXPECT_EQ(USupApo(c.text, buffer), c.count);
    EXPECT_STREQ(buffer, c.removed);
    EXPECT_EQ(UAjouApo(c.text, buffer, sizeof buffer), c.count);
    EXPECT_STREQ(buffer, c.added);
  }
}

TEST(ApostropheTest, NoApostropheLeavesTheOutputAlone) {
  // With no apostrophe both forms return 0 and leave either output as it was.
  std::string out = "as it was";
  EXPECT_EQ(USupApo(std::string("no quote"), out), 0);
  EXPECT_EQ(UAjouApo(std::string("no quote"), out), 0);
  EXPECT_EQ(out, "as it was");
  char buffer[16] = "as it was";
  EXPECT_EQ(USupApo("no quote", buffer), 0);
  EXPECT_EQ(UAjouApo("no quote", buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "as it was");
}

TEST(ApostropheTest, AddingNeverWritesPastTheBuffer) {
  // The buffer is larger than the sizes passed, so the '#' fill exposes any write past them; "l'
  // ami" plus its NUL is exactly 7 bytes.
  char buffer[8 + 4];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(UAjouApo("l'ami", buffer, 7), 1) << "\"l' ami\" and its NUL fit 7 bytes";
  EXPECT_STREQ(buffer, "l' ami");
  std::memset(buffer, '#', sizeof buffer);
  // Too small a size gives -1 and writes nothing at all, as the final loop checks over the whole
  // buffer. "a'b'c'd'" would need 13 bytes.
  EXPECT_EQ(UAjouApo("l'ami", buffer, 6), -1);
  EXPECT_EQ(UAjouApo("a'b'c'd'", buffer, 8), -1);
  for (char c : buffer) EXPECT_EQ(c, '#');
}

TEST(ApostropheTest, RemovingWorksInPlace) {
  // Removing blanks only shortens the text, so the source and destination may be the same buffer.
  char text[] = "l' homme d' affaires";
  EXPECT_EQ(USupApo(text, text), 2);
  EXPECT_STREQ(text, "l'homme d'affaires");
}

TEST(UPermutTest, SwapsTexts) {
  std::string a = "left", b = "right side";
  UPermut(a, b);
  EXPECT_EQ(a, "right side");
  EXPECT_EQ(b, "left");

  char x[16] = "short";
  char y[16] = "a longer text";
  EXPECT_TRUE(UPermut(x, sizeof x, y, sizeof y));
  EXPECT_STREQ(x, "a longer text");
  EXPECT_STREQ(y, "short");
}

TEST(UPermutTest, RefusesTextsThatDoNotFitTheOtherBuffer) {
  // Each text plus its NUL must fit the other buffer, or nothing is swapped. The 18-byte text
  // cannot go into 6 bytes, and a text with no NUL within its size is refused. "12345" needs
  // exactly the 6 bytes of other.
  char small[6] = "tiny";
  char large[32] = "much too long here";
  EXPECT_FALSE(UPermut(small, sizeof small, large, sizeof large));
  EXPECT_STREQ(small, "tiny");
  EXPECT_STREQ(large, "much too long here");
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  EXPECT_FALSE(UPermut(unterminated, sizeof unterminated, large, sizeof large));
  char fits[6] = "12345";
  char other[6] = "ab";
  EXPECT_TRUE(UPermut(fits, sizeof fits, other, sizeof other));
  EXPECT_STREQ(other, "12345");
}

TEST(UPdfCTest, BlanksRunsOfFourEqualHighBytes) {
  struct Case {
    std::string in;
    std::string expected;
  };
  // A run of four or more equal bytes of 0x80 or above is blanked whole: five 0x80 give five
  // blanks. The byte right after a blanked run is not examined, so the first 0xE8 stays, and only
  // four 0xE8 can follow it for another blanked run.
  const std::vector<Case> cases = {
      {"a\xe9\xe9\xe9\xe9z", "a    z"},
      {"a\xe9\xe9\xe9z", "a\xe9\xe9\xe9z"},                      // three only
      {"aaaaaa", "aaaaaa"},                                      // ASCII stays
      {"\xe9\xe9\xe9\xe9\xe8\xe8\xe8\xe8\xe8", "    \xe8    "},  // next byte skipped
      {"\xe9\xe9\xe9\xe9\xe8\xe8\xe8\xe8", "    \xe8\xe8\xe8\xe8"},
      {"\x80\x80\x80\x80\x80", "     "},
  };
  for (const Case& c : cases) {
    // Only the in.size() bytes passed as the length are compared; the two added NULs lie past that
    // length.
    std::string buffer = c.in + std::string(2, '\0');
    UPdfC(buffer.data(), static_cast<int>(c.in.size()));
    EXPECT_EQ(buffer.substr(0, c.in.size()), c.expected);
  }
  char tail[] = "\xe9\xe9\xe9\xe9";
  // Length 3 covers three 0xE9, fewer than four, so nothing changes even though a fourth follows.
  UPdfC(tail, 3);
  EXPECT_STREQ(tail, "\xe9\xe9\xe9\xe9") << "only the first length bytes";
}

}  // namespace

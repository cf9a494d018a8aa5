// The excluded-term list and the forced term types.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DicoSup.h"

namespace {

using namespace PEMB;

// Drains an iterator over the list into a vector, then deletes the iterator.
std::vector<std::string> Entries(DicoSup& list) {
  std::unique_ptr<DicoSupIterator> it(list.createDicoSupIterator());
  std::vector<std::string> entries;
  while (it->hasMore()) entries.push_back(it->next());
  return entries;
}

TEST(DicoSup, KeepsEntriesButTheTwoPatterns) {
  DicoSup list;
  // Both "*'s" entries and the "*-" entries are dropped, while "*'s more" stays, because only
  // whole entries equal to a pattern are removed.
  std::vector<std::string> entries = {"*'s", "*-",       "foo",
                                      "*'s", "*'s more", std::string("*-\0x", 4)};
  EXPECT_EQ(list.init(entries, nullptr), 0);
  // Compared as zero-terminated texts: "*-" followed by a zero byte is "*-".
  EXPECT_EQ(Entries(list), (std::vector<std::string>{"foo", "*'s more"}));
  DicoSup empty;
  std::vector<std::string> none;
  // An empty input still makes a list whose iterator is empty at once.
  empty.init(none, nullptr);
  EXPECT_TRUE(Entries(empty).empty());
}

TEST(GlobalCat, ReadsTermCommaLetterLines) {
  GlobalCat types;
  // The split is at the last comma and the type is the byte after it: "a,b,X" keys "a,b", lines
  // ending in a comma or without one are skipped, ",Z" keys the empty term, and of the two "new
  // york" lines the first stays.
  EXPECT_EQ(types.init(
                {"new york,L", "new york,O", "a,b,X", "ends with,", "no comma", ",Z", "high,\xE9"}),
            0);
  struct Case {
    const char* term;
    bool found;
    int type;
  } const cases[] = {
      {"new york", true, 'L'}, {"a,b", true, 'X'}, {"ends with", false, -7},
      {"no comma", false, -7}, {"", true, 'Z'},    {"high", true, static_cast<signed char>('\xE9')},
      {"absent", false, -7},
  };
  for (const Case& c : cases) {
    // -7 marks a miss: when the term is absent, find leaves the type as it was.
    int type = -7;
    EXPECT_EQ(types.find(c.term, type), c.found) << c.term;
    EXPECT_EQ(type, c.type) << c.term;
  }
  std::unique_ptr<GlobalCatIterator> it(types.createGlobalCatIterator());
  std::vector<std::string> terms;
  for (; it->hasMore(); it->next()) terms.push_back(it->getTerm());
  EXPECT_EQ(terms, (std::vector<std::string>{"", "a,b", "high", "new york"}));

  GlobalCat empty;
  std::unique_ptr<GlobalCatIterator> none(empty.createGlobalCatIterator());
  EXPECT_FALSE(none->hasMore());
}

}  // namespace

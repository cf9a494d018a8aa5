/*
 * Tests the reader of compiled type-term images, first from memory and then from files. Images
 * come from the test writer: a 4-byte header and a count, then records of 5 reserved bytes, a
 * length and the scrambled text. The cases check that a term is cut at 65 bytes and at an embedded
 * zero, and that the count and the lengths bound the reading. They also check truncated headers
 * and that the terms read are added to the caller's set. A missing path or a directory returns -1,
 * while an empty path returns 0.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Extractor/src/dvmExtractComponent/TypeTermFile.h"
#include "Extractor/src/dvmExtractComponent/tests/type_term_writer.h"
#include "testsupport/TempDir.h"

namespace {

using pemb_test::Int32Bytes;
using pemb_test::TypeTermImage;
using pemb_test::TypeTermRecord;

// Only the file header (4 reserved bytes and the count), so a case can claim more or fewer records
// than it supplies.
std::string header(int count) {
  std::string out(4, 'h');
  out += Int32Bytes(count);
  return out;
}

TEST(TypeTermFileTest, Images) {
  const std::string seventy(70, 'x');
  std::string withZero = "ab";
  withZero += '\0';
  withZero += "cd";
  // A record header whose length is -3, with no text after it.
  std::string negative(5, 'r');
  negative += Int32Bytes(-3);
  // A length of 1000 with only 3 bytes behind it.
  std::string overlong(5, 'r');
  overlong += Int32Bytes(1000);
  overlong += "abc";
  struct Case {
    const char* name;
    std::string image;
    std::set<std::string> terms;
  } cases[] = {
      {"a 70-byte text keeps 65 bytes; the next record is 79 bytes on",
       TypeTermImage({seventy, "next"}),
       {std::string(65, 'x'), "next"}},
      {"an embedded zero ends the term", TypeTermImage({withZero}), {"ab"}},
      {"length 0 is the empty term", TypeTermImage({""}), {""}},
      {"count 0", header(0) + TypeTermRecord("unread"), {}},
      {"negative count", header(-1) + TypeTermRecord("unread"), {}},
      {"count beyond the records", header(5) + TypeTermRecord("one"), {"one"}},
      {"negative length stops", header(3) + TypeTermRecord("kept") + negative, {"kept"}},
      {"overlong length stops", header(2) + TypeTermRecord("kept") + overlong, {"kept"}},
      {"truncated record header", header(2) + TypeTermRecord("kept") + "rrr", {"kept"}},
      {"truncated file header", "hhhh\x02", {}},
      {"empty image", "", {}},
  };
  for (const Case& c : cases) {
    std::set<std::string> terms;
    PEMB::readTypeTermImage(c.image.data(), c.image.size(), terms);
    EXPECT_EQ(terms, c.terms) << c.name;
  }
}

TEST(TypeTermFileTest, Files) {
  pemb_test::TempDir dir;
  const std::string path = dir.writeFile("dic/organization.ext", TypeTermImage({"Acme", "Bolt"}));
  // The set starts non-empty to show that reading adds to the set and never replaces it.
  std::set<std::string> terms{"earlier"};
  EXPECT_EQ(PEMB::readTypeTermFile(path, terms), 0);
  EXPECT_EQ(terms, (std::set<std::string>{"earlier", "Acme", "Bolt"}));

  terms.clear();
  EXPECT_EQ(PEMB::readTypeTermFile("", terms), 0);  // no file named: nothing to read
  EXPECT_EQ(PEMB::readTypeTermFile(dir.file("missing.ext"), terms), -1);
  // A directory path fails like a missing file, and neither failure adds anything to the set.
  EXPECT_EQ(PEMB::readTypeTermFile(dir.path(), terms), -1);  // a directory
  EXPECT_TRUE(terms.empty());
}

}  // namespace

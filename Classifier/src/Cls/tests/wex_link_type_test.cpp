/*
 * Compares every link type value, including the nameless 18 to 20 and the out-of-range 21, -1 and
 * 1000, against an independent copy of the rule table, then checks that names not read back raise
 * 2058.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classifier/src/Cls/WexLinkType.h"
#include "testsupport/ErrorCode.h"

namespace {

const int kNoInverse = -1;
const int kNotRead = -1;

TEST(WexLinkTypeTest, EveryTypeFollowsItsRow) {
  struct Case {
    int value;
    const char* name;
    int readAs;  // what toLinkType gives for the name, or kNotRead
    bool bidirectional;
    int inverse;
  } cases[] = {
      {0, "IS_INCLUDED_BY", kNotRead, false, kNoInverse},
      {1, "DERIVES", 1, false, kNoInverse},
      {2, "DERIVED_FROM", 2, false, 1},
      {3, "REPLACES", kNotRead, false, kNoInverse},
      {4, "HAS_BASE", 4, false, 5},
      {5, "HAS_INFL", 5, false, kNoInverse},
      {6, "HAS_HYPONYM", 6, false, kNoInverse},
      {7, "HAS_HYPERNYM", 7, false, kNoInverse},
      {8, "SYN", 8, false, kNoInverse},
      {9, "HAS_SPE", 9, false, 10},
      {10, "HAS_GEN", 10, false, kNoInverse},
      {11, "ASSOC", 11, true, 11},
      {12, "ASSOC_LING", 12, false, kNoInverse},
      {13, "ASSOC_COOC", 13, false, kNoInverse},
      {14, "COOC", 14, true, 14},
      {15, "HAS_NO_RELATION", 15, true, 15},
      {16, "DESCRIBES", 16, false, 17},
      {17, "HAS_DESC", 17, false, kNoInverse},
      {18, "NoSuchLinkType", kNotRead, true, 18},
      {19, "NoSuchLinkType", kNotRead, false, kNoInverse},
      {20, "NoSuchLinkType", kNotRead, true, 20},
      {21, "NoSuchLinkType", kNotRead, false, kNoInverse},
      {-1, "NoSuchLinkType", kNotRead, false, kNoInverse},
      {1000, "NoSuchLinkType", kNotRead, false, kNoInverse},
  };
  for (const Case& c : cases) {
    const WexLinkType type = static_cast<WexLinkType>(c.value);
    EXPECT_EQ(CWexLinkType::to_Wex_String(type), c.name) << c.value;
    EXPECT_EQ(CWexLinkType::isBidirectional(type), c.bidirectional) << c.value;
    // A missing inverse must fail with exactly the code, text, line and file that invType reports,
    // not merely throw.
    if (c.inverse == kNoInverse) {
      const pemb_test::ThrownError thrown = pemb_test::Thrown([&] { CWexLinkType::invType(type); });
      EXPECT_EQ(thrown.code, 2019) << c.value;
      EXPECT_EQ(thrown.message, "Can't provide inverse link type") << c.value;
      EXPECT_EQ(thrown.line, 100) << c.value;
      EXPECT_EQ(thrown.file, "Classifier/src/Cls/WexLinkType.cpp") << c.value;
    } else {
      EXPECT_EQ(CWexLinkType::invType(type), c.inverse) << c.value;
    }
    // Only readable names are fed back here; the names that must be refused are checked by the
    // second test.
    if (c.readAs != kNotRead) {
      EXPECT_EQ(CWexLinkType::toLinkType(c.name), c.readAs) << c.name;
    }
  }
}

TEST(WexLinkTypeTest, UnreadNamesRaise2058WithTheName) {
  // Covers names that are not read, wrong case, a trailing space and the empty string. Each must
  // raise 2058 with the name in brackets, so "" gives "Unknown link name []".
  for (const std::string name :
       {"IS_INCLUDED_BY", "REPLACES", "NoSuchLinkType", "has_desc", "HAS_DESC ", ""}) {
    const pemb_test::ThrownError thrown =
        pemb_test::Thrown([&] { CWexLinkType::toLinkType(name); });
    EXPECT_EQ(thrown.code, 2058) << "\"" << name << "\"";
    EXPECT_EQ(thrown.message, "Unknown link name [" + name + "]") << name;
    EXPECT_EQ(thrown.line, 142) << name;
  }
}

}  // namespace

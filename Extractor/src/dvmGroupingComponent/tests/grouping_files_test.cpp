/*
 * Covers the grouping files. save writes only grouped indexed concepts, and writeToFile lists
 * every concept. load restores leads, makes missing ones as forced terms, and skips unusable
 * lines. Very deep and very wide files are handled, and files that cannot be opened or written
 * raise 1003 or 1289.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "Extractor/src/dvmGroupingComponent/tests/grouping_test_util.h"
#include "testsupport/ErrorCode.h"

namespace {

using pemb_test::ErrorCode;
using pemb_test::GroupingTest;
using pemb_test::kProduct;
using pemb_test::kUnknown;

// "forced one" is added with kUnknown but is expected in the list with type id 4 once it is under
// the Product lead.
TEST_F(GroupingTest, SaveWritesGroupedConceptsOnly) {
  PEMB::DvmConcept* lead = Add("database", kProduct);
  PEMB::DvmConcept* follower = Add("data base", kProduct);
  Add("alone", kUnknown);
  PEMB::DvmConcept* forced = Add("forced one", kUnknown);
  lead->setLeadTerm(lead, false, false);
  follower->setLeadTerm(lead, false, false);
  forced->setMatchType(PEMB::MATCH_FORCED_TERM);
  forced->setLeadTerm(lead, false, true);
  const std::string path = rootDir.file("leads.txt");
  Grouping().save(path);
  EXPECT_EQ(rootDir.readFile("leads.txt"), "data base\tdatabase\n")
      << "a self-lead, a concept without lead and a forced term are not written";

  Grouping().writeToFile(rootDir.file("concepts.txt"));
  const std::string list = rootDir.readFile("concepts.txt");
  EXPECT_NE(list.find("data base\t\t4\n"), std::string::npos) << list;
  EXPECT_NE(list.find("forced one\t\t4\n"), std::string::npos) << list;
}

// After every load, "database" leads itself, since each concept left without lead becomes its own.
// Only the first tab splits a line, so "big\tdata" is one lead. A last line without newline is
// still read.
TEST_F(GroupingTest, LoadRestoresLeadTerms) {
  struct Case {
    const char* name;
    const char* file;
    const char* form;
    const char* lead;
  } const cases[] = {
      {"a known lead", "data base\tdatabase\n", "data base", "database"},
      {"a missing lead is made", "data base\tbig data\n", "data base", "big data"},
      {"three fields: the rest is the lead", "data base\tbig\tdata\n", "data base", "big\tdata"},
      {"an unknown form has no effect", "nothing\tdatabase\n", "data base", "data base"},
      {"a line without tab is skipped", "data base database\n", "data base", "data base"},
      {"an empty file: every concept its own lead", "", "database", "database"},
      {"empty lines are skipped", "\n\ndata base\tdatabase", "data base", "database"},
  };
  for (const Case& c : cases) {
    StartAgain();
    Add("database", kProduct, 2);
    Add("data base", kProduct, 1);
    Grouping().load(rootDir.writeFile("in.txt", c.file));
    EXPECT_EQ(Lead(c.form), c.lead) << c.name;
    EXPECT_EQ(Lead("database"), "database") << c.name;
  }
}

// Lead files come from outside: a chain of 100,000 leads each led in turn,
// and 100,000 followers of one lead, load, save and list without trouble.
TEST_F(GroupingTest, DeepAndWideLeadFiles) {
  constexpr int kCount = 100000;
  struct Case {
    const char* name;
    bool chain;  // each lead the next line's follower; else one lead for all
  } const cases[] = {{"deep", true}, {"wide", false}};
  for (const Case& c : cases) {
    StartAgain();
    std::string file;
    for (int i = 0; i < kCount; ++i) {
      // Only t0 to t99999 are added. In the chain case t100000 exists only because load makes it.
      Add("t" + std::to_string(i), kProduct);
      file +=
          "t" + std::to_string(i) + "\t" + (c.chain ? "t" + std::to_string(i + 1) : "lead") + "\n";
    }
    Grouping().load(rootDir.writeFile("in.txt", file));
    // A lead that is led in turn hands its followers on to its own lead.
    const std::string last = c.chain ? "t" + std::to_string(kCount) : "lead";
    EXPECT_EQ(Lead("t0"), last) << c.name;
    EXPECT_EQ(Lead("t" + std::to_string(kCount - 1)), last) << c.name;
    Grouping().save(rootDir.file("out.txt"));
    const std::string saved = rootDir.readFile("out.txt");
    // Each added concept gives one line. The made lead is forced and leads itself, so it is not
    // written.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), kCount) << c.name;
    EXPECT_EQ(saved.find("t0\t" + last + "\n"), 0u) << c.name << ": written by its last lead";
    Grouping().writeToFile(rootDir.file("concepts.txt"));
  }
}

// The lead made by load has no concept to copy, yet it takes the follower's type, the forced match
// type and itself as lead.
TEST_F(GroupingTest, ALeadMadeByLoadIsForcedAndTypedLikeItsFollower) {
  Add("data base", kProduct);
  Grouping().load(rootDir.writeFile("in.txt", "data base\tbig data\n"));
  PEMB::DvmConcept* made = Find("big data");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getMatchType(), PEMB::MATCH_FORCED_TERM);
  EXPECT_EQ(made->getTypeId(), kProduct);
  EXPECT_TRUE(made->isTermLeader());
}

// Save and list fail with 1003, while a missing file or a directory fails load with 1289. The
// concept still has no lead afterwards.
TEST_F(GroupingTest, FilesThatCannotBeUsedRaiseAndChangeNothing) {
  Add("data base", kProduct);
  const std::string missingDir = rootDir.file("no/such/dir/file.txt");
  struct Case {
    const char* name;
    std::function<void()> call;
    int code;
  } const cases[] = {
      {"save to an unwritable path", [&] { Grouping().save(missingDir); }, 1003},
      {"writeToFile to an unwritable path", [&] { Grouping().writeToFile(missingDir); }, 1003},
      {"load of a missing file", [&] { Grouping().load(missingDir); }, 1289},
      {"load of a directory", [&] { Grouping().load(rootDir.path()); }, 1289},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorCode(c.call), c.code) << c.name;
  EXPECT_EQ(Lead("data base"), "") << "a failed load changes no concept";
}

// /dev/full opens but refuses every write, so the failure shows up while writing, not when
// opening.
TEST_F(GroupingTest, WriteFailureIsReported) {
  Add("data base", kProduct);
  EXPECT_EQ(ErrorCode([&] { Grouping().writeToFile("/dev/full"); }), 1003);
}

}  // namespace

/*
 * Tests the rule-driven grouping steps: synonym rules read from the resource, the pass limit on
 * chained rules, joining hyphen and apostrophe variants to their written-together form, and
 * flattening indirect lead chains. Rules and settings go into the fixture's resource before
 * Grouping() first reads them. Concepts are added with counts, one step runs, and the lead text of
 * each form is compared with the expected one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmGroupingComponent/tests/grouping_test_util.h"

namespace {

using pemb_test::GroupingTest;
using pemb_test::kProduct;
using pemb_test::kUnknown;
using pemb_test::kUrl;

// Each synonym entry is "source<TAB>target". "car" is never added, so applySynoRules creates it.
// The counts record how many concepts were rewritten to each target, not their counters:
// automobile and motorcar give car 2, not 2 + 1 = 3.
TEST_F(GroupingTest, SynonymRulesPutConceptsUnderTheTarget) {
  project.resource.synonyms = {"automobile\tcar", "motorcar\tcar", "laptop\tnotebook"};
  Add("automobile", kProduct, 2);
  Add("motorcar", kProduct, 1);
  Add("laptop", kProduct, 1);
  Add("notebook", kProduct, 1);
  Add("bicycle", kProduct, 4);
  PEMB::RuleTargetCounts counts;
  Grouping().applySynoRules(counts);
  struct Case {
    const char* form;
    const char* lead;
  } const cases[] = {
      {"automobile", "car"},  {"motorcar", "car"},      {"car", "car"},
      {"laptop", "notebook"}, {"notebook", "notebook"}, {"bicycle", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lead(c.form), c.lead) << c.form;
  EXPECT_EQ(counts, (PEMB::RuleTargetCounts{{"car", 2}, {"notebook", 1}}));
  PEMB::DvmConcept* made = Find("car");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->getMatchType(), PEMB::MATCH_FORCED_TERM) << "a missing target is made forced";
  EXPECT_EQ(made->getTypeId(), kProduct) << "typed like the first concept rewritten to it";
  // The term matcher is hyphen sensitive while the rules are applied and is set back afterwards.
  EXPECT_FALSE(dico->getTermMatcher().isHyphenSensitive()) << "hyphens fold again afterwards";
}

// The 13 words yield 12 chained rules, alpha→bravo through lima→mike. Pass k starts from the k-th
// word, so the eleventh pass starts from "kilo tail" and yields "lima tail". The step then stops,
// warns, and keeps that result even though a rule for lima remains.
TEST_F(GroupingTest, RecursiveRulesStopAfterElevenPasses) {
  // Every pass rewrites the first word again; a rule is never applied twice
  // at one place, so the words differ from pass to pass.
  const std::vector<std::string> words = {"alpha",   "bravo", "charlie", "delta", "echo",
                                          "foxtrot", "golf",  "hotel",   "india", "juliet",
                                          "kilo",    "lima",  "mike"};
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    project.resource.synonyms.push_back(words[i] + "\t" + words[i + 1]);
  }
  Add("alpha tail", kUnknown, 1);
  PEMB::RuleTargetCounts counts;
  Grouping().applySynoRules(counts);
  std::vector<std::string> warnings;
  for (const PEMB::CMessage& m : callback.messages()) {
    // Only messages with ID 1304 count as recursion warnings; other progress and info messages are
    // ignored.
    if (m.getMessageID() != 1304) continue;
    warnings.push_back(m.getMessage());
    EXPECT_EQ(m.getMessageLevel(), PEMB::CMessage::MSG_WARNING);
  }
  EXPECT_EQ(warnings,
            std::vector<std::string>{"warning: potential recursive rules detected 'kilo tail'"})
      << "the text the eleventh pass started from";
  EXPECT_EQ(Lead("alpha tail"), "lima tail") << "the concept goes on with the eleventh result";
  EXPECT_EQ(counts, (PEMB::RuleTargetCounts{{"lima tail", 1}}));
}

// Each row adds the variant first with count 1 and the joined form second with count 2. A joined
// form leads only when its variant differs by a hyphen, a possessive 's, or an apostrophe before a
// blank, and only when the type is not url.
TEST_F(GroupingTest, HyphenAndApostropheVariants) {
  struct Case {
    const char* name;
    std::vector<const char*> forms;
    int type;
    const char* variant;
    const char* lead;
  } const cases[] = {
      {"hyphen joins the written-together form", {"e-mail", "email"}, kUnknown, "e-mail", "email"},
      {"possessive 's joins", {"bank's", "bank"}, kUnknown, "bank's", "bank"},
      {"apostrophe before a blank",
       {"banks' loans", "banks loans"},
       kUnknown,
       "banks' loans",
       "banks loans"},
      {"apostrophe before another letter stays", {"o'neil", "oneil"}, kUnknown, "o'neil", ""},
      {"a final apostrophe alone changes nothing", {"banks'", "banks"}, kUnknown, "banks'", ""},
      {"a url is never joined", {"my-site", "mysite"}, kUrl, "my-site", ""},
      {"no joined concept: nothing", {"t-shirt"}, kUnknown, "t-shirt", ""},
  };
  for (const Case& c : cases) {
    StartAgain();
    int count = 1;  // the written-together form counts more and leads
    for (const char* form : c.forms) Add(form, c.type, count++);
    PEMB::RuleTargetCounts counts;
    Grouping().noGroupingIfHyphen(counts);
    EXPECT_EQ(Lead(c.variant), c.lead) << c.name;
  }
}

// Y first leads itself and is then put under Z, so X reaches Z only through Y.
// processIndirectLeadTerm points every member straight at the end of its chain and makes each
// leaderless concept its own lead.
TEST_F(GroupingTest, IndirectLeadTermsEndAtTheLastLead) {
  PEMB::DvmConcept* x = Add("xray");
  PEMB::DvmConcept* y = Add("yankee");
  PEMB::DvmConcept* z = Add("zulu");
  PEMB::DvmConcept* alone = Add("alone");
  x->setLeadTerm(y, false, true);
  y->setLeadTerm(y, false, true);
  y->setLeadTerm(z, true, true);
  z->setLeadTerm(z, false, true);
  Grouping().processIndirectLeadTerm();
  EXPECT_EQ(x->getTermLeader(), z) << "X goes directly under Z";
  EXPECT_EQ(y->getTermLeader(), z);
  EXPECT_EQ(z->getTermLeader(), z);
  EXPECT_EQ(alone->getTermLeader(), alone) << "a concept without lead becomes its own";
}

}  // namespace

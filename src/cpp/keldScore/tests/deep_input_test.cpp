// Long and deep input on a thread with a small stack, as a host may run the
// scorer: rule texts of 100,000 operands or levels, one container of
// 175,000 terms, a string descriptor matching 300,000 lead terms, thousands
// of nested descriptor containers, and category trees deeper than the
// scorer takes. Each ends in a result or the scorer's refusal, never in a
// stack overflow.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/RuleParser.h"
#include "src/cpp/keldScore/src/ScoreManager.h"
#include "src/cpp/keldScore/tests/FakeViews.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/Repeat.h"
#include "testsupport/SmallStack.h"

namespace {

using keld_test::ModelBuilder;
using pemb_test::Repeat;
using pemb_test::RunOnSmallStack;
using namespace PEMB;

// "t<first><joiner>t<first+1>...t<last>", `prefix` before every operand but
// the first.
std::string Chain(int first, int last, const char* joiner, const char* prefix = "") {
  std::string out = "t" + std::to_string(first);
  for (int id = first + 1; id <= last; ++id) {
    out += joiner;
    out += prefix;
    out += "t" + std::to_string(id);
  }
  return out;
}

// How "t1&!t2&...&!t<n>" prints: the parser reduces one operator per
// incoming one, so the chain leans right.
std::string AndNotPrinted(int n) {
  std::string out = "(t1&";
  for (int id = 2; id < n; ++id) out += "(!t" + std::to_string(id) + "&";
  return out + "!t" + std::to_string(n) + Repeat(")", n - 1);
}

// Matched categories as "id:confidence".
std::vector<std::string> MatchTexts(IMatchedCategoriesIterator* categories) {
  std::vector<std::string> out;
  while (categories && categories->hasMore()) {
    IMatchedCategory* c = categories->next();
    out.push_back(std::to_string(c->getCategoryId()) + ":" + std::to_string(c->getConfidence()));
  }
  return out;
}

TEST(DeepInput, RuleTextsOfManyOperandsOrLevels) {
  const int n = 100000;
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
    bool holds;           // with only t1 marked
    std::string printed;  // empty: not checked
  };
  const Case cases[] = {
      {"or chain", Chain(1, n, "|"), true, true, ""},
      {"and chain", Chain(1, n, "&"), true, false, ""},
      {"and-not chain", Chain(1, n, "&", "!"), true, true, AndNotPrinted(n)},
      {"nested parentheses", Repeat("(", n) + "t1" + Repeat(")", n), true, true, "t1"},
      {"nested ors", Repeat("(t1|", n) + "t2" + Repeat(")", n), true, true, ""},
      {"nots", Repeat("!", n) + "t1", true, true, Repeat("!", n) + "t1"},
      {"sequence of many items", "[" + Chain(1, n, "&") + "]", true, false, ""},
      {"sequence of or items", "[" + Chain(1, n, "|") + "]", true, false, ""},
      {"deep sequence", Repeat("[", n) + "t1" + Repeat("]", n), true, false, ""},
      {"unclosed", Repeat("(", n) + "t1", false, false, ""},
      {"dangling operators", Repeat("t1&", n), false, false, ""},
  };
  for (const Case& c : cases) {
    RunOnSmallStack([&c] {
      kscore::TermManager terms;
      kscore::TypeManager types;
      kscore::SequenceManager sequences;
      terms.GetTerm(1)->matched = true;
      kscore::ExpressionPtr rule;
      {
        // The parser shares the tree until it goes.
        kscore::RuleParser parser(terms, types, sequences);
        ASSERT_EQ(parser.Parse(c.text), c.accepted) << c.name;
        if (!c.accepted) return;
        ASSERT_FALSE(parser.Operands().empty()) << c.name;
        rule = parser.Operands().back();
      }
      int weight = 0;
      EXPECT_EQ(rule->Evaluate(weight), c.holds) << c.name;
      std::ostringstream printed;
      rule->Print(printed);
      if (!c.printed.empty()) {
        EXPECT_TRUE(printed.str() == c.printed) << c.name << ": " << printed.str().substr(0, 80);
      }
      std::ostringstream evaluated;
      rule->EvalPrint(evaluated);
      EXPECT_FALSE(evaluated.str().empty()) << c.name;
      // A relation of two slots for the sequences.
      kscore::Slots slots{{1, 0}, {2, 0}};
      for (auto& entry : sequences.sequences) entry.second->Match(slots);
      rule.reset();
      sequences.sequences.clear();
    });
  }
}

// A category whose one container holds `count` term descriptors (ids 1 to
// count, forms "ship<id>"), or one string descriptor when `text` is given.
class LongRule : public ::testing::Test {
 protected:
  void Model(int count, BoolOp op, const char* text = nullptr) {
    lexGroup_& leads = model.LeadTerms(1);
    for (int id = 1; id <= count; ++id) model.Term(leads, id, "ship" + std::to_string(id));
    DescriptorContainer_& container = model.Container(model.Category(1, "Ships"), 100, op);
    if (text) {
      model.Descriptor(container, OBJECT_STRING, 0, text).aStar = WILDCARD_END;
    } else {
      for (int id = 1; id <= count; ++id) model.Descriptor(container, OBJECT_TERM, id);
    }
  }
  // Builds, scores a document of term `termId` and frees on a small stack.
  std::vector<std::string> ScoreOnSmallStack(int termId) {
    std::vector<std::string> result;
    RunOnSmallStack([&] {
      ScoreManager manager(model.Get());
      keld_test::FakeSegment segment;
      segment.terms = {{termId, 1, 1}};
      keld_test::FakeTermIterator terms(segment);
      keld_test::FakeRelationIterator relations(segment);
      result = MatchTexts(manager.Score(terms, relations));
    });
    return result;
  }

  ModelBuilder model;
};

TEST_F(LongRule, OrContainerOf175000Terms) {
  Model(175000, BOOLOP_OR);
  EXPECT_EQ(ScoreOnSmallStack(150000), (std::vector<std::string>{"1:2000"}));
}

TEST_F(LongRule, StringDescriptorMatching300000LeadTerms) {
  Model(300000, BOOLOP_OR, "ship");
  EXPECT_EQ(ScoreOnSmallStack(299999), (std::vector<std::string>{"1:2000"}));
}

TEST_F(LongRule, NorContainerOf100000Terms) {
  Model(100000, BOOLOP_NOR);
  EXPECT_TRUE(ScoreOnSmallStack(5).empty());
  // A term the model lacks leaves every descriptor false: weight 0, counted 1.
  EXPECT_EQ(ScoreOnSmallStack(100001), (std::vector<std::string>{"1:2000"}));
}

// `depth` containers, each nested in the one before: container k holds the
// type descriptor of type 1 and then container k + 1; the innermost holds
// term 1 too.
void NestedContainers(ModelBuilder& model, int depth, BoolOp op) {
  model.Type(1, "Thing");
  model.Term(model.LeadTerms(1), 1, "thing");
  DescriptorContainer_* container = &model.Container(model.Category(1, "Deep"), 100000, op);
  for (int level = 1; level < depth; ++level) {
    model.Descriptor(*container, OBJECT_TYPE, 1);
    container = &model.Nested(*container, 100000 + level, op);
  }
  model.Descriptor(*container, OBJECT_TERM, 1);
}

// The model is made, indexed, scored and freed on the small stack.
TEST(DeepInput, FiveThousandNestedContainersOnASmallStack) {
  const int depth = 5000;
  RunOnSmallStack([&] {
    ModelBuilder model;
    NestedContainers(model, depth, BOOLOP_AND);
    ScoreManager manager(model.Get());
    ASSERT_EQ(manager.Rules().rules.size(), static_cast<size_t>(depth));
    EXPECT_EQ(manager.Rules().rules[1]->subRules.front().get(), manager.Rules().rules[2].get());
    keld_test::FakeSegment segment;
    segment.terms = {{1, 1, 1}};
    keld_test::FakeTermIterator terms(segment);
    keld_test::FakeRelationIterator relations(segment);
    IMatchedCategoriesIterator* categories = manager.Score(terms, relations);
    ASSERT_TRUE(categories->hasMore());
    IMatchedCategory* category = categories->next();
    // The term and type 1 at each of the 4,999 outer levels: weight 5,000.
    EXPECT_EQ(category->getConfidence(), 5000 * 2000);
    std::unique_ptr<IContributorsIterator> contributors(category->createContributorsIterator());
    int count = 0;
    while (contributors->hasMore()) {
      contributors->next();
      ++count;
    }
    EXPECT_EQ(count, 1 + depth);  // the rule's term, then every rule
  });
}

TEST(DeepInput, HundredThousandNestedContainersBuildInLinearTime) {
  RunOnSmallStack([&] {
    ModelBuilder model;
    NestedContainers(model, 100000, BOOLOP_OR);
    ScoreManager manager(model.Get());
    EXPECT_EQ(manager.Rules().rules.size(), 100000u);
  });
}

TEST(DeepInput, CategoryTreesDeeperThanTheLimitAreRefused) {
  struct Case {
    size_t depth;  // levels below the top-level category
    int code;      // -1: taken
  };
  const Case cases[] = {
      {kscore::kMaxCategoryDepth, -1},
      {kscore::kMaxCategoryDepth + 1, kscore::kInvalidModelCode},
      {100000, kscore::kInvalidModelCode},
  };
  for (const Case& c : cases) {
    int code = 0;
    RunOnSmallStack([&] {
      ModelBuilder model;
      model.Term(model.LeadTerms(1), 1, "thing");
      Category_* category = &model.Category(1, "c1");
      for (size_t level = 1; level <= c.depth; ++level) {
        category = &model.Category(static_cast<int>(level) + 1, "c", category);
      }
      model.Descriptor(model.Container(*category, 100), OBJECT_TERM, 1);
      code = pemb_test::ErrorCode([&] {
        ScoreManager manager(model.Get());
        EXPECT_EQ(manager.Categories().GetCategory(1)->rules.size(), 1u);
      });
    });
    EXPECT_EQ(code, c.code) << c.depth;
  }
}

TEST(DeepInput, HundredThousandNestedCategoriesAreWrittenWhole) {
  const int depth = 100000;
  std::string text;
  RunOnSmallStack([&] {
    ModelBuilder model;
    Category_* category = &model.Category(1, "c1");
    for (int level = 2; level <= depth; ++level) {
      category = &model.Category(level, "c" + std::to_string(level), category);
    }
    model.Get().writeToString(text);
  });
  const auto count = [&text](const char* tag) {
    size_t found = 0;
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      ++found;
    }
    return found;
  };
  EXPECT_EQ(count("<category "), static_cast<size_t>(depth));
  EXPECT_EQ(count("</category>"), static_cast<size_t>(depth));
  // The innermost category, closed right after its start tag.
  EXPECT_NE(text.find("name=\"c100000\"", text.rfind("<category ")), std::string::npos);
}

}  // namespace

// The rule language: what the parser accepts and builds, how expressions
// evaluate, and how text-link sequences match the slots of a relation.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/RuleParser.h"
#include "src/cpp/keldScore/src/ScoreManager.h"

namespace {

using PEMB::kscore::ExpressionPtr;
using PEMB::kscore::RuleParser;
using PEMB::kscore::Slots;

class RuleLanguage : public ::testing::Test {
 protected:
  RuleLanguage() : parser(terms, types, sequences) {}

  std::string Printed() {
    if (parser.Operands().empty()) return "<none>";
    std::ostringstream out;
    parser.Operands().back()->Print(out);
    return out.str();
  }

  PEMB::kscore::TermManager terms;
  PEMB::kscore::TypeManager types;
  PEMB::kscore::SequenceManager sequences;
  RuleParser parser;
};

TEST_F(RuleLanguage, ParsesTextsIntoTrees) {
  struct Case {
    const char* text;
    bool accepted;
    const char* tree;  // Print of the top operand, when accepted
    std::vector<int> termIds;
  };
  const Case cases[] = {
      {"(t1|t2)", true, "(t1|t2)", {1, 2}},
      {"t1|t1", true, "(t1|t1)", {1, 1}},
      {"t5", true, "t5", {5}},
      {"t1|t2&t3", true, "(t1|(t2&t3))", {1, 2, 3}},
      {"t1&t2|t3", true, "((t1&t2)|t3)", {1, 2, 3}},
      {"!t1&t2", true, "(!t1&t2)", {1, 2}},
      {"t1&!t2|t3", true, "(t1&(!t2|t3))", {1, 2, 3}},
      {"!!t1", true, "!!t1", {1}},
      // A close applies the pending operator at once.
      {"t1|(t2)&t3", true, "((t1|t2)&t3)", {1, 2, 3}},
      // Side by side: the last operand is on top.
      {"(t3y5)", true, "y5", {3}},
      {"(!(t5t6))", true, "!t6", {5, 6}},
      {"(t1|!y2)", true, "(t1|!y2)", {1}},
      {"t1\t|]t2", true, "(t1|t2)", {1, 2}},
      {"(t7 | t8) & y9", true, "((t7|t8)&y9)", {7, 8}},
      {"t1&[t3&y5]", true, "(t1&s[t3&y5])", {1}},
      {"{t1&[t2]}", true, "s{t1&[t2]}", {}},
      {"[t1&y2", true, "s[t1&y2", {}},
      {"", true, "<none>", {}},
      {"()", true, "<none>", {}},
      {"(t1", false, "", {}},
      {"t1)", false, "", {}},
      {"t1|t2)", false, "", {}},
      // An operator without its operands is refused, never read past.
      {"(()&t5)", false, "", {}},
      {"t1&", false, "", {}},
      {"&t1", false, "", {}},
      {"(t1|)", false, "", {}},
      {"!", false, "", {}},
  };
  for (const Case& c : cases) {
    const bool accepted = parser.Parse(c.text);
    EXPECT_EQ(accepted, c.accepted) << c.text;
    if (!accepted || !c.accepted) continue;
    EXPECT_EQ(Printed(), c.tree) << c.text;
    EXPECT_EQ(parser.TermIds(), c.termIds) << c.text;
  }
}

TEST_F(RuleLanguage, IdsThatAreMissingOrBeyondIntThrow) {
  for (const char* text : {"t", "t1|y", "t2147483648"}) {
    EXPECT_THROW(parser.Parse(text), boost::bad_lexical_cast) << text;
  }
  EXPECT_TRUE(parser.Parse("t2147483647"));
}

TEST_F(RuleLanguage, FailedConversionBecomesCodeOneWithTheCastText) {
  try {
    parser.Parse("t99999999999");
    FAIL() << "no exception";
  } catch (const boost::bad_lexical_cast& error) {
    PEMB::CException converted = PEMB::LexicalCastError(error);
    EXPECT_EQ(converted.getErrorCode(), 1);
    EXPECT_EQ(converted.getFileName(), "src/cpp/keldScore/src/ScoreManager");
    EXPECT_EQ(converted.getLineNumber(), 305);
    EXPECT_EQ(converted.getMessage(), std::string("lexical_cast error converting \nfrom [") +
                                          error.source_type().name() + "]\nto   [" +
                                          error.target_type().name() +
                                          "]\nlexical_cast message : " + error.what() + "\n");
  }
}

TEST_F(RuleLanguage, EvaluationAddsTheWeightOfWhatHolds) {
  struct Case {
    const char* text;
    bool holds;
    int weight;
  };
  // t1 matched (3 for relevance), t2 matched (5), t3 matched (0), t4 not;
  // y5 matched (count 4), y6 not.
  auto term = [&](int id, bool matched, int relevance) {
    terms.GetTerm(id)->matched = matched;
    terms.GetTerm(id)->occurrencesForRelevance = relevance;
  };
  term(1, true, 3);
  term(2, true, 5);
  term(3, true, 0);
  term(4, false, 7);
  types.GetType(5)->matched = true;
  types.GetType(5)->count = 4;
  const Case cases[] = {
      {"t1", true, 3},      {"t3", true, 1},       {"t4", false, 0},      {"(t1|t2)", true, 8},
      {"(t1|t4)", true, 3}, {"(t1&!t4)", true, 3}, {"(t1&t4)", false, 0}, {"!t4", true, 0},
      {"(!t1)", false, 0},  {"y5", true, 4},       {"y6", false, 0},      {"(t1&y5)|t2", true, 12},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parser.Parse(c.text)) << c.text;
    int weight = 0;
    EXPECT_EQ(parser.Operands().back()->Evaluate(weight), c.holds) << c.text;
    EXPECT_EQ(weight, c.weight) << c.text;
  }
}

TEST_F(RuleLanguage, EvalPrintShowsTheLeaves) {
  terms.GetTerm(1)->matched = true;
  ASSERT_TRUE(parser.Parse("(t1|!y2)"));
  std::ostringstream out;
  parser.Operands().back()->EvalPrint(out);
  EXPECT_EQ(out.str(), "(true|!false)");
}

TEST_F(RuleLanguage, TextLinkExpressionsPrintTheirOwnForms) {
  struct Case {
    const char* text;
    const char* printed;
    const char* evalPrinted;
  };
  const Case cases[] = {
      {"t1|y2", "[t1|y2]", "[false|false]"},
      {"t1&y2", "(t1&y2)", "[false&false]"},
      {"!t1", "!t1", "!false"},
  };
  terms.GetTerm(1)->matched = true;
  PEMB::kscore::TLRuleParser links(terms, types, sequences);
  for (const Case& c : cases) {
    ASSERT_TRUE(links.Parse(c.text)) << c.text;
    std::ostringstream printed, evalPrinted;
    links.Operands().back()->Print(printed);
    links.Operands().back()->EvalPrint(evalPrinted);
    EXPECT_EQ(printed.str(), c.printed) << c.text;
    EXPECT_EQ(evalPrinted.str(), c.evalPrinted) << c.text;
  }
}

TEST_F(RuleLanguage, SequencesMatchTheSlotsOfARelation) {
  struct Case {
    const char* text;
    Slots slots;
    bool matches;
  };
  const Slots ab = {{1, 10}, {2, 11}};
  const Slots ba = {{2, 11}, {1, 10}};
  const Case cases[] = {
      {"{t1&t2}", ab, true},
      {"{t1&t2}", ba, false},
      {"{t1&t2}", {{1, 10}, {2, 11}, {3, 12}}, false},
      {"[t1&t2]", ba, true},
      {"[t1&t2]", {{1, 10}, {1, 14}}, false},
      {"[t1&t1]", {{1, 10}, {1, 14}}, true},
      {"[t1&t1]", ab, false},
      {"[t1&!t3]", ab, true},
      {"[t1&!t3]", {{1, 10}, {3, 11}}, false},
      {"[t1&(t2|t3)]", {{1, 10}, {3, 11}}, true},
      {"[y5&y5]", {{1, 5}, {2, 5}}, true},
      {"[y5&y5]", {{1, 5}, {2, 6}}, false},
      {"[t1|(t2&t3)]", {{1, 10}, {2, 11}, {3, 12}}, false},
      // A not over an and holds no bits; beside an or it counts as none.
      {"[t1|!(t2&t3)]", ab, true},
      {"[]", ab, true},
      {"[()]", {}, true},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(parser.Parse(c.text)) << c.text;
    PEMB::kscore::SequencePtr sequence = sequences.GetSequence(c.text);
    Slots slots = c.slots;
    EXPECT_EQ(sequence->Match(slots), c.matches) << c.text;
    EXPECT_EQ(sequence->matched, c.matches) << c.text;
  }
}

TEST_F(RuleLanguage, RulesNamingOneSequenceShareIt) {
  ASSERT_TRUE(parser.Parse("t1&[t3&y5]"));
  const ExpressionPtr first = parser.Operands().back();
  ASSERT_TRUE(parser.Parse("([t3&y5]|t2)"));
  ASSERT_EQ(sequences.sequences.size(), 1u);
  const PEMB::kscore::SequencePtr& sequence = sequences.sequences.begin()->second;
  EXPECT_TRUE(sequence->initialised);
  EXPECT_FALSE(sequence->ordered);
  EXPECT_EQ(sequence->items.size(), 2u);
  EXPECT_EQ(sequence.use_count(), 3);  // the manager and both rules
}

TEST_F(RuleLanguage, RecordedGroupsAreWhatTheirTextParsesToAlone) {
  // Each text is accepted; every group it records must hold what a parse of
  // the group's own text leaves on top, or nothing when that is refused or
  // leaves nothing, with the same term tokens.
  const char* const texts[] = {
      "(t1 t2&(()&t3))",       // the inner group borrows t2: refused alone
      "(t5&(!(t6t7)))",        // two operands left in a group
      "((!(t6t7))|t5)",        // the same, first
      "(t1|(t2&(t3|t4))&t5)",  // the pending operator after a close
      "{t1&t2}|(t3)",          // a sequence token is a group of its own
      "(t1|[t2&(t3)])",        // no group inside a sequence token
      "((t1))",
      "(t1&!(t2|t3))",
      "(t3()|t4)",  // an empty group
  };
  for (const char* text : texts) {
    parser.RecordGroups(true);
    ASSERT_TRUE(parser.Parse(text)) << text;
    const std::vector<RuleParser::Group> groups = parser.Groups();
    const std::vector<int> termIds = parser.TermIds();
    parser.RecordGroups(false);
    std::vector<size_t> begins;
    for (const RuleParser::Group& group : groups) {
      begins.push_back(group.begin);
      // The group's own text: from its bracket to the one that closes it.
      const std::string whole = text;
      const char open = whole[group.begin];
      const char close = open == '(' ? ')' : open == '[' ? ']' : '}';
      size_t end = group.begin;
      for (int depth = 0;; ++end) {
        if (whole[end] == open) ++depth;
        if (whole[end] == close && --depth == 0) break;
      }
      const std::string own = whole.substr(group.begin, end + 1 - group.begin);
      RuleParser alone(terms, types, sequences);
      const bool rule = alone.Parse(own) && !alone.Operands().empty();
      ASSERT_EQ(group.top != nullptr, rule) << text << " at " << group.begin;
      if (!rule) continue;
      std::ostringstream recorded, parsed;
      group.top->Print(recorded);
      alone.Operands().back()->Print(parsed);
      EXPECT_EQ(recorded.str(), parsed.str()) << text << " at " << group.begin;
      EXPECT_EQ(std::vector<int>(termIds.begin() + static_cast<long>(group.firstTermId),
                                 termIds.begin() + static_cast<long>(group.endTermId)),
                alone.TermIds())
          << text << " at " << group.begin;
    }
    EXPECT_TRUE(std::is_sorted(begins.begin(), begins.end())) << text;
  }
}

}  // namespace

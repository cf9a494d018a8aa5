/*
 * Exercises SynoTable, the word trie that holds synonym rules, and Synonymes, which substitutes
 * text with it. A DicoTest fixture builds a dictionary, and FindAt turns a form into a DvmConcept
 * word list. It asks the table for the rule at the start of that list and reports the rule as
 * "source/target" together with the words left after it. The tests cover the codes addTerm
 * returns, the longest match, star patterns, later rules replacing earlier ones and the companion
 * rules a plain rule brings. They also cover listings, a random comparison with a map-based trie,
 * substitution passes with AppliedSyno bookkeeping, and rules made from non-linguistic entities in
 * the dictionary.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DicoSup.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/SynoTable.h"
#include "Extractor/src/dvmExtractComponent/Synonymes.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"

namespace {

using PEMB::SynoTable;

class SynoTableTest : public pemb_test::DicoTest {
 protected:
  void SetUp() override { Make(); }

  // The rule matched at the start of `form` and the words left after it.
  std::string FindAt(const SynoTable& table, const std::string& form, std::string* rest) {
    PEMB::DvmConcept concept(*dico, 0, form, 1);
    std::vector<PEMB::DvmWord> words;
    concept.createWordsList(words, true, true, false);
    SynoTable::WordIterator word = words.begin();
    // find moves word past the words of the rule it returns; when nothing matches, the "old york"
    // case shows that rest still holds the whole form.
    const SynoTable* rule = table.find(concept, word, words.end());
    if (rest != nullptr) {
      rest->clear();
      for (; word != words.end(); ++word) *rest += word->form();
    }
    // The source comes back as the table stores it, so a literal companion's source carries its
    // leading "!".
    return rule == nullptr ? "none" : rule->getSource() + "/" + rule->getTarget();
  }
};

TEST_F(SynoTableTest, RuleLinesAreRejectedOrCounted) {
  // The codes addTerm returns, by row: -1 for any line parseSynoField refuses and for a source
  // that starts with a star ("*ing\tI"). 0 for a rule of plain words, even with a "!" target. 1
  // for a source that starts with "!" or holds a star pattern after a plain word ("x *ing", "x
  // *an*", or "bank*" alone).
  struct Case {
    const char* line;
    int result;
  } cases[] = {
      {"new york NY", -1}, {"*york\tNY", -1},    {"-york\tNY", -1}, {"^\tNY", -1},
      {"york\t$", -1},     {"york\t!", -1},      {"a\tb\tc", -1},   {"new york\tNY", 0},
      {"*ing\tI", -1},     {"!New york\tNY", 1}, {"bank*\tB", 1},   {"x *ing\tI", 1},
      {"x *an*\tA", 1},    {"bank\t!Bank", 0},
  };
  for (const Case& c : cases) {
    // A fresh table for each row keeps the rows independent.
    SynoTable table(*dico);
    EXPECT_EQ(table.addTerm(true, c.line), c.result) << c.line;
  }
}

TEST_F(SynoTableTest, LongestMatchAndIteratorPosition) {
  SynoTable table(*dico);
  table.addTerm(true, "new york\tNY");
  std::string rest;
  // The literal companion took the same path, so its source is the one kept.
  EXPECT_EQ(FindAt(table, "new york city", &rest), "!new york/NY");
  EXPECT_EQ(rest, "city");
  // The longer rule puts a rule at the end of the three-word path, so the longest match now takes
  // the whole form and nothing is left.
  table.addTerm(true, "new york city\tNYC");
  EXPECT_EQ(FindAt(table, "new york city", &rest), "!new york city/NYC");
  EXPECT_EQ(rest, "");
  EXPECT_EQ(FindAt(table, "new y\xF3rk", nullptr), "!new york/NY");  // the accent-poor form
  EXPECT_EQ(FindAt(table, "New York", nullptr), "none");             // case counts
  EXPECT_EQ(FindAt(table, "old york", &rest), "none");
  EXPECT_EQ(rest, "old york");
}

TEST_F(SynoTableTest, PatternsLiteralsAndReplacement) {
  SynoTable table(*dico);
  // A pattern word stands in the path like a plain word. "bank*" takes words that start with
  // "bank", "*ing" words that end with "ing", "*an*" words that contain "an", and "**" any word.
  // "ban" is too short for "bank*", and "plot" has no "an".
  table.addTerm(true, "bank*\tB");
  table.addTerm(true, "x *ing\tI");
  table.addTerm(true, "x *an*\tA");
  table.addTerm(true, "y **\tAny");
  table.addTerm(true, "z\tfirst");
  table.addTerm(true, "z\tsecond");  // the same path: the later target
  struct Case {
    const char* form;
    const char* rule;
  } cases[] = {
      {"banking", "!bank*/B"}, {"bank", "!bank*/B"},    {"ban", "none"},
      {"x sing", "!x *ing/I"}, {"x plan", "!x *an*/A"}, {"x plot", "none"},
      {"y what", "!y **/Any"}, {"z", "!z/second"},
  };
  for (const Case& c : cases) EXPECT_EQ(FindAt(table, c.form, nullptr), c.rule) << c.form;

  std::vector<std::string> prefixes;
  // getCompatiblePrefix lists the stored prefix patterns that the given word starts with; "banker"
  // fits "bank*" only.
  table.getCompatiblePrefix("banker", prefixes);
  EXPECT_EQ(prefixes, (std::vector<std::string>{"bank*"}));
}

TEST_F(SynoTableTest, CompanionRulesAndListing) {
  SynoTable table(*dico);
  // Besides the literal copy of its source, a plain rule gives its target a rule that maps the
  // target to itself, which is why "bank account" is found.
  table.addTerm(true, "bank\tbank account");
  EXPECT_EQ(FindAt(table, "bank account", nullptr), "bank account/bank account");
  EXPECT_EQ(FindAt(table, "bank", nullptr), "!bank/bank account");

  SynoTable literal(*dico);
  literal.addTerm(true, "cash\t!Cash Money");
  std::ostringstream listing;
  // The listing walks the trie depth first. It writes one word per line, indented by its depth in
  // tabs, and writes "->source/target" one tab deeper than the word where the rule ends. The
  // "!Cash Money" target is stored on the path of its words.
  literal.toString(listing, 0);
  EXPECT_EQ(listing.str(),
            "Cash\n"
            "\tMoney\n"
            "\t\t->!Cash Money/Cash Money\n"
            "cash\n"
            "\t->!cash/Cash Money\n");  // the literal copy took the same path
}

TEST_F(SynoTableTest, ExcludedTermsForMatching) {
  PEMB::DicoSup excluded;
  std::vector<std::string> entries{"new york", "'", "*-ish"};
  // excluded gets three entries: a plain phrase, a lone quote and a star pattern.
  excluded.init(entries, nullptr);
  SynoTable table(*dico);
  std::vector<std::string> rejected{"earlier"};
  // rejected is appended to, not cleared, so "earlier" stays first. The plain phrase is listed as
  // rejected yet still lands in the table as a rule that maps it to itself, as the last check
  // shows.
  excluded.loadForMatching(rejected, table);
  // Only patterns and literals count; plain words give 0 and are listed.
  EXPECT_EQ(rejected, (std::vector<std::string>{"earlier", "new york", "'"}));
  EXPECT_EQ(FindAt(table, "new york", nullptr), "new york/new york");
}

// A table of plain-word rules against a map from word paths to rules: the
// search must find the longest path holding a rule, the listing must show the
// paths in key order, across a root with thousands of children.
TEST_F(SynoTableTest, RandomRulesAgreeWithAPathMap) {
  // A map-based trie keyed by whole words; it is the reference the table must agree with, for both
  // the search and the listing.
  struct Node {
    std::string rule;  // "source/target", empty when no rule ends here
    std::map<std::string, Node> children;
  };
  struct Listing {
    // Mirrors the table's listing. A node's rule line comes first at the node's depth, then each
    // child in the map's byte order of words, with the child's subtree one tab deeper.
    static void Write(const Node& node, int depth, std::ostream& out) {
      const std::string tabs(static_cast<std::size_t>(depth), '\t');
      if (!node.rule.empty()) out << tabs << "->" << node.rule << "\n";
      for (const auto& entry : node.children) {
        out << tabs << entry.first << "\n";
        Write(entry.second, depth + 1, out);
      }
    }
  };
  // A fixed seed makes every run draw the same rules and forms.
  std::mt19937 random(27);
  std::vector<std::string> vocabulary;
  for (int i = 0; i < 3000; ++i) vocabulary.push_back("w" + std::to_string(i));
  // Mostly a few words, so that paths share prefixes and many rules replace
  // earlier ones; the rest spread the root's children.
  const auto pick = [&] {
    return vocabulary[random() % 4 == 0 ? random() % vocabulary.size() : random() % 12];
  };
  const auto phrase = [&](int words, const char* blank) {
    std::string out;
    for (int i = 0; i < words; ++i) out += (i > 0 ? blank : "") + pick();
    return out;
  };
  SynoTable table(*dico);
  Node reference;
  // 6000 rules of one to three words over a small shared vocabulary hit many paths more than once.
  // Both the table and the reference keep the last target on a path.
  for (int i = 0; i < 6000; ++i) {
    const std::string source = phrase(1 + static_cast<int>(random() % 3), " ");
    const std::string target = "T" + std::to_string(i);
    // Every generated source is plain words, so addTerm must answer 0.
    ASSERT_EQ(table.addTerm(true, source + "\t" + target), 0) << source;
    Node* node = &reference;
    std::istringstream words(source);
    // Walks the reference one word per level, splitting the source on blanks and creating the
    // missing nodes on the way.
    for (std::string word; words >> word;) node = &node->children[word];
    node->rule = "!" + source + "/" + target;  // the literal companion comes last
  }
  for (int i = 0; i < 3000; ++i) {
    // Doubled blanks too: the search passes over every blank word.
    const std::string form =
        (i % 5 == 0 ? " " : "") + phrase(1 + static_cast<int>(random() % 5), i % 3 ? " " : "  ");
    PEMB::DvmConcept concept(*dico, 0, form, 1);
    std::vector<PEMB::DvmWord> words;
    concept.createWordsList(words, true, true, false);
    // Returns the first index at or after k whose word is not a single blank.
    const auto skipBlanks = [&](std::size_t k) {
      while (k < words.size() && words[k].form() == " ") ++k;
      return k;
    };
    // The expected answer is the deepest node along the form's words that holds a rule, and rest
    // starts at the first non-blank word after that rule. With rules on "w1" and on "w1 w2 w3",
    // the form "w1 w2 w4" stops at w4. It expects the w1 rule, with "w2 w4" left. When no rule is
    // found, rest starts at the first non-blank word.
    std::string expected = "none";
    std::size_t expectedRest = skipBlanks(0);
    const Node* node = &reference;
    for (std::size_t k = skipBlanks(0); k < words.size(); k = skipBlanks(k)) {
      const auto found = node->children.find(words[k].form());
      if (found == node->children.end()) break;
      node = &found->second;
      ++k;
      if (!node->rule.empty()) {
        expected = node->rule;
        expectedRest = skipBlanks(k);
      }
    }
    std::string rest;
    EXPECT_EQ(FindAt(table, form, &rest), expected) << '"' << form << '"';
    std::string expectedRestText;
    for (std::size_t k = expectedRest; k < words.size(); ++k) expectedRestText += words[k].form();
    EXPECT_EQ(rest, expectedRestText) << '"' << form << '"';
  }
  std::ostringstream listing;
  std::ostringstream expectedListing;
  table.toString(listing, 0);
  Listing::Write(reference, 0, expectedListing);
  // The listing must equal the reference's, which also checks that thousands of root children come
  // out in sorted order.
  EXPECT_EQ(listing.str(), expectedListing.str());
}

class SubstitutionTest : public SynoTableTest {
 protected:
  // The Synonymes object needs the dictionary, so init runs only after the base fixture has made
  // it.
  void SetUp() override {
    SynoTableTest::SetUp();
    synonyms.init(*dico);
  }
  PEMB::Synonymes synonyms;
};

TEST_F(SubstitutionTest, Passes) {
  for (const char* line : {"^ new york $\tNYC", "bank\tbank account", "price $\tcost", "big -\tBD",
                           "x\ty", "l'avion\tavion"}) {
    ASSERT_EQ(synonyms.addRule(line), 0) << line;
  }
  // count is the number of substitutions made; fully is compared as subtitute reports it. The
  // anchored rule applies only to a whole form, so "the new york" is left alone. "a price" becomes
  // "a cost" because "price $" is anchored at the end.
  struct Case {
    const char* form;
    const char* out;
    int count;
    bool fully;
  } cases[] = {
      {"new york", "NYC", 1, true},
      {"the new york", "the new york", 0, false},
      {"nothing here, it's fine", "nothing here, it's fine", 0, false},
      {"bank", "bank account", 1, false},
      {"bank account", "bank account", 1, true},  // the target maps to itself
      {"a price", "a cost", 1, false},
      {"price tag $", "price tag $", 0, false},  // the escaped dollar comes back a dollar
      {"big - deal", "big - deal", 0, false},    // a match ending on a lone hyphen
      {"x x", "y x", 1, false},                  // the position does not move past a substitution
      {"l'avion", "avion", 1, false},            // the apostrophe is part of the source
      {"l'avion de ligne", "avion de ligne", 1, false},
  };
  for (const Case& c : cases) {
    // A fresh AppliedSyno for each row means no substitution from an earlier row is remembered.
    PEMB::AppliedSyno applied(*dico);
    bool fully = false;
    std::string out;
    EXPECT_EQ(synonyms.subtitute(c.form, out, applied, &fully, false), c.count) << c.form;
    EXPECT_EQ(out, c.out) << c.form;
    EXPECT_EQ(fully, c.fully) << c.form;
  }
}

TEST_F(SubstitutionTest, ASelfMappingTargetIsSkippedOnTheNextPass) {
  synonyms.addRule("bank\tbank account");
  // The same AppliedSyno is passed to both passes. The target recorded in the first pass is what
  // makes the second pass leave "bank account" unchanged and count nothing.
  PEMB::AppliedSyno applied(*dico);
  bool fully = false;
  std::string first, second;
  EXPECT_EQ(synonyms.subtitute("bank account", first, applied, &fully, false), 1);
  EXPECT_TRUE(fully);
  EXPECT_EQ(synonyms.subtitute(first, second, applied, &fully, false), 0);
  EXPECT_EQ(second, "bank account");
}

TEST_F(SubstitutionTest, AppliedRulesCoverTheirTargetsTokens) {
  PEMB::AppliedSyno applied(*dico);
  applied.add("a", "x - y z", 3);  // three tokens: positions 3 to 5
  applied.add("b", 0, 1);          // no token: nothing recorded
  applied.add("a", 1, 9);
  // After the three adds, "a" is recorded for positions 3 to 5 and for 9, and "b" for nothing. A
  // source that was never added, such as "c", is never reported as applied.
  struct Case {
    const char* source;
    int position;
    bool applied;
  } cases[] = {
      {"a", 2, false}, {"a", 3, true},   {"a", 5, true},  {"a", 6, false},
      {"a", 9, true},  {"a", 10, false}, {"b", 1, false}, {"c", 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(applied.isAlreadyApplied(c.source, c.position), c.applied)
        << c.source << " at " << c.position;
  }
}

// Entity forms normalise to "date:" and the form for the type Date.
class NormalisingProject : public pemb_test::EntityProject {
 public:
  using EntityProject::EntityProject;
  std::string getNonLingNormalizedForm(const std::string& form, int typeId,
                                       std::string& out) override {
    // Any other type gives an empty string. The return value is the same text that was written to
    // out.
    out = typeId == 9 ? "date:" + form : "";
    return out;
  }
};

TEST(EntityRulesTest, OneLiteralRulePerEntityWhenEntitiesAreExtracted) {
  // Runs once with the extraction of non-linguistic entities on and once with it off. With it off,
  // loadNoLingEntities still returns 0 but adds no rule, so the listing is empty.
  for (const char* extract : {"1", "0"}) {
    pemb_test::TempDir root;
    pemb_test::RecordingCallback callback;
    NormalisingProject project(callback);
    std::string rootDir = root.path();
    project.setRootDir(rootDir);
    pemb_test::TextModelBuilder model = pemb_test::StandardModel();
    model.Setting("ExtractionSettings", "ExtractNonLingEntities", extract);
    project.setResourceWithXML(model.Get());
    PEMB::DvmDico dico(project);
    // The two type-9 terms become entity rules, and the type-5 "bank" does not appear in the
    // listing.
    dico.addTerm("12 May", 9, pemb_test::kNext);
    dico.addTerm("5 $", 9, pemb_test::kNext);
    dico.addTerm("bank", 5, pemb_test::kNext);
    PEMB::Synonymes synonyms;
    synonyms.init(dico);
    EXPECT_EQ(synonyms.loadNoLingEntities(dico), 0);
    std::ostringstream listing;
    synonyms.toString(listing);
    if (std::string(extract) == "0") {
      EXPECT_EQ(listing.str(), "");
      continue;
    }
    // Raw keys: the first word keeps its "!", a final dollar its escape.
    EXPECT_EQ(listing.str(),
              "!12\n"
              "\tMay\n"
              "\t\t->!12 May/date:12 May\n"
              "!5\n"
              "\t\\$\n"
              "\t\t->!5 \\$/date:5 $\n");
    PEMB::AppliedSyno applied(dico);
    bool fully = false;
    std::string out;
    // The form is given in its raw key form, "!" included, so that it follows the path the entity
    // rule was stored under.
    EXPECT_EQ(synonyms.subtitute("!12 May", out, applied, &fully, true), 1);
    EXPECT_EQ(out, "date:12 May");
  }
}

}  // namespace

/*
 * Tests the term typer and its types, built from test resources and loaded before use. A typer
 * answers type(form) from forced terms first, then from its types in load order, then through
 * heuristics for predefined names such as Organization, Product, Person and Location. The cases
 * also cover the built-in AntiLink of id 0, counters per thread slot, and iteration and merging
 * over types that share a name. They also cover the comma rule for user terms, keyword anchors,
 * and compiled term files chosen by load policy.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/TermTyper.h"
#include "Extractor/src/dvmExtractComponent/tests/type_term_writer.h"
#include "Extractor/src/dvmExtractComponent/tests/typing_resource.h"
#include "testsupport/TempDir.h"

namespace {

using PEMB::CTermTyper;
using PEMB::CType;
using pemb_test::TypingResource;

// The name of a typer's answer, "null" for none.
std::string nameOf(const CType* type) { return type == nullptr ? "null" : type->getName(); }

// Only the first forced entry of a form counts, an unknown id hands the form to the type walk, and
// id 0 forces AntiLink. Date, an entity type, gets no term list, so its own term stays untyped,
// though a forced form still reaches it.
TEST(TermTyperTest, PolicyZeroTypesByForcedTermsThenTypesInLoadOrder) {
  TypingResource resource;
  resource.addType(5, "Organization", "O").term("acme").keyword("bank", PEMB::ANCHOR_E);
  resource.addType(5, "Second", "S").term("beta");
  resource.addType(7, "Date", "D", false, true).term("never loaded");
  resource.addType(8, "Product", "P").term("acme").term("widget");
  resource.force("widget", 99);  // unknown id: the walk decides
  resource.force("nothing", 0);  // AntiLink
  resource.force("12 May", 7);   // an entity type only this way
  resource.force("acme", 8);
  resource.force("acme", 5);  // the first entry of a form wins

  // Under the user-terms policy, load returns 0 even for a directory that does not exist.
  CTermTyper typer(resource, PEMB::TYPE_LOAD_USER_TERMS);
  ASSERT_EQ(typer.load("/nonexistent"), 0);
  struct Case {
    const char* form;
    const char* type;
  } cases[] = {
      {"beta", "Second"},              // the id table kept the first type of id 5
      {"widget", "Product"},           // forced to an unknown id
      {"nothing", "AntiLink"},         // forced to id 0
      {"12 May", "Date"},              // entity through a forced term
      {"never loaded", "null"},        // entity types get no lists
      {"acme", "Product"},             // forced term before the walk
      {"first bank", "Organization"},  // keyword at the end
      {"bank first", "null"},
      {"bank", "null"},  // one word never matches a keyword
  };
  // Worked: "acme" is a term of both Organization and Product. Its forced entries 8 then 5 resolve
  // to 8, so Product wins, although the walk in load order would meet Organization first.
  for (const Case& c : cases) EXPECT_EQ(nameOf(typer.type(c.form)), c.type) << c.form;

  // Id 5 is counted from slots 0, 0 and 1, which gives 3 occurrences but 2 documents, so a
  // repeated slot adds no document. Id 42 has no entry in the id table and changes neither count.
  typer.incrementCounter(0, 5, 10);
  typer.incrementCounter(0, 5, 10);
  typer.incrementCounter(1, 5, 10);
  typer.incrementCounter(0, 42, 10);  // not in the id table
  const CType* first = typer.getTypeByCode("O");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->getNbOcc(), 3);
  EXPECT_EQ(first->getNbDocs(), 2);  // one per thread slot
}

// Of the two types named Person, only id 3 is listed and found by name, and id 4 maps to 3 for
// merging. Place, which reuses code "P", is also missing from the iteration, yet it gets no merge
// entry. AntiLink is listed with an empty code.
TEST(TermTyperTest, IteratorAndMergeMapPassOverLaterTypesOfAName) {
  TypingResource resource;
  resource.addType(3, "Person", "P");
  resource.addType(4, "Person", "");
  resource.addType(6, "Place", "P");  // a neighbour in name order sharing the code
  resource.addType(9, "Zeta", "Z");
  CTermTyper typer(resource, PEMB::TYPE_LOAD_USER_TERMS);
  typer.load("");

  std::vector<std::string> seen;
  std::unique_ptr<PEMB::CTypeIterator> it(typer.createTypeIterator());
  while (it->hasMore()) {
    const PEMB::IDvmType* type = it->next();
    seen.push_back(type->getName() + "/" + std::to_string(type->getId()) + "/" + type->getCode());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"AntiLink/0/", "Person/3/P", "Zeta/9/Z"}));

  std::map<int, int> merge;
  typer.createTypeMapForMerging(merge);
  EXPECT_EQ(merge, (std::map<int, int>{{4, 3}}));
  EXPECT_EQ(nameOf(typer.getPredefinedTypeByName("Person")), "Person");
  EXPECT_EQ(typer.getPredefinedTypeByName("Person")->getId(), 3);
}

// Even an empty resource yields AntiLink after load, found by the empty code, with colour "0" and
// false from both isUserDefined and isNonLingEntity.
TEST(TermTyperTest, AntiLinkIsBuiltIn) {
  TypingResource resource;
  CTermTyper typer(resource, PEMB::TYPE_LOAD_USER_TERMS);
  typer.load("");
  const CType* antiLink = typer.getTypeByCode("");
  ASSERT_NE(antiLink, nullptr);
  EXPECT_EQ(antiLink->getId(), 0);
  EXPECT_EQ(antiLink->getName(), "AntiLink");
  EXPECT_EQ(antiLink->getColor(), "0");
  EXPECT_FALSE(antiLink->isUserDefined());
  EXPECT_FALSE(antiLink->isNonLingEntity());
}

// A comma followed by exactly one character at the end marks a code. The suffix is dropped when it
// equals the type's code, the whole term is dropped when it differs or the type's code is empty,
// and any other text stays whole. Only the last comma counts, so "a,b,L" with code L gives "a,b".
TEST(CTypeTest, UserTermsFollowTheCodeSuffixRule) {
  struct Case {
    const char* name;
    const char* text;
    const char* code;
    std::set<std::string> terms;
  } cases[] = {
      {"own code", "paris,L", "L", {"paris"}},
      {"other code", "paris,L", "P", {}},
      {"empty code", "paris,L", "", {}},
      {"two letters after comma", "paris,LO", "L", {"paris,LO"}},
      {"ending in comma", "paris,", "L", {"paris,"}},
      {"only the last comma counts", "a,b,L", "L", {"a,b"}},
      {"empty term", ",L", "L", {""}},
      {"no comma", "paris", "L", {"paris"}},
  };
  for (const Case& c : cases) {
    pemb_test::ListedType source(1, "T", c.code);
    source.term(c.text);
    CType type(1, 1, PEMB::LANG_ENGLISH, "T", c.code, "", "", false, false);
    type.loadUserTerms(source);
    EXPECT_EQ(type.getTerms(), c.terms) << c.name;
  }
}

// S wants the keyword as the first word, E as the last, S_OR_E either, and A any word. A one-word
// form never matches, and an apostrophe splits words. In these cases the ENT_ anchors answer like
// their plain ones, the cast value 12 matches an inner word, and NONE does not.
TEST(CTypeTest, KeywordAnchors) {
  struct Case {
    PEMB::TypeAnchor anchor;
    const char* form;
    bool match;
  } cases[] = {
      {PEMB::ANCHOR_S, "key one two", true},   {PEMB::ANCHOR_S, "one key", false},
      {PEMB::ANCHOR_E, "one key", true},       {PEMB::ANCHOR_E, "key one two", false},
      {PEMB::ANCHOR_S_OR_E, "key one", true},  {PEMB::ANCHOR_S_OR_E, "one key", true},
      {PEMB::ANCHOR_S_OR_E, "a key b", false}, {PEMB::ANCHOR_A, "a key b", true},
      {PEMB::ANCHOR_ENT_S, "one key", false},  {PEMB::ANCHOR_ENT_E, "one key", true},
      {PEMB::ANCHOR_ENT_A, "a key b", true},   {static_cast<PEMB::TypeAnchor>(12), "a key b", true},
      {PEMB::ANCHOR_NONE, "a key b", false},   {PEMB::ANCHOR_A, "key", false},
      {PEMB::ANCHOR_A, "one'key", true},  // the apostrophe cuts words
  };
  for (const Case& c : cases) {
    pemb_test::ListedType source(1, "T", "T");
    source.keyword("key", c.anchor);
    CType type(1, 1, PEMB::LANG_ENGLISH, "T", "T", "", "", false, false);
    type.loadKeyWords(source);
    EXPECT_EQ(type.matchKeyWordsWithMatchPosition(c.form), c.match)
        << c.form << " anchor " << c.anchor;
  }
}

// A keyword given twice keeps its first anchor, so "bank" stays E over the later A, and "banks",
// given first with S, keeps S.
TEST(CTypeTest, AKeywordKeepsItsFirstAnchorAlsoAgainstItsVariants) {
  pemb_test::ListedType source(1, "T", "T");
  source.keyword("banks", PEMB::ANCHOR_S)
      .keyword("bank", PEMB::ANCHOR_E, 1)
      .keyword("bank", PEMB::ANCHOR_A);
  CType type(1, 1, PEMB::LANG_ENGLISH, "T", "T", "", "", false, false);
  type.loadKeyWords(source);
  EXPECT_EQ(type.getKeyWords().at("bank"), PEMB::ANCHOR_E);
  EXPECT_EQ(type.getKeyWords().at("banks"), PEMB::ANCHOR_S);  // the variant came later
}

// Compiled type-term files are found below the root directory by type name.
TEST(TermTyperTest, CompiledTermsByPolicy) {
  pemb_test::TempDir root;
  // File names are the lowercased type names, except Person, which reads name.ext. mine.ext
  // belongs to the user-defined type Mine.
  root.writeFile("dic/organization.ext", pemb_test::TypeTermImage({"Acme Corp"}));
  root.writeFile("dic/name.ext", pemb_test::TypeTermImage({"John"}));
  root.writeFile("dic/mine.ext", pemb_test::TypeTermImage({"user defined"}));
  struct Case {
    PEMB::TYPE_LOAD_POLICY policy;
    const char* form;
    const char* type;
  } cases[] = {
      {PEMB::TYPE_LOAD_COMPILED, "Acme Corp", "Organization"},
      {PEMB::TYPE_LOAD_COMPILED, "John Smith", "Person"},  // "person" reads "name"
      {PEMB::TYPE_LOAD_COMPILED, "user list", "null"},
      {PEMB::TYPE_LOAD_COMPILED_AND_USER, "user list", "Organization"},
      {PEMB::TYPE_LOAD_USER_TERMS, "Acme Corp", "null"},
      {PEMB::TYPE_LOAD_USER_TERMS, "user list", "Organization"},
  };
  for (const Case& c : cases) {
    TypingResource resource;
    resource.addType(2, "Organization", "O").term("user list");
    resource.addType(3, "Person", "P");
    resource.addType(4, "Mine", "M", true).term("x");
    CTermTyper typer(resource, c.policy);
    typer.load(root.path());
    EXPECT_EQ(nameOf(typer.type(c.form)), c.type) << c.form << " policy " << c.policy;
    // Whatever the policy, user-defined Mine gets no compiled file, and "user defined" from
    // mine.ext never joins its terms.
    EXPECT_TRUE(typer.getTypeByCode("M")->getCompiledTermFile().empty());
    EXPECT_FALSE(typer.getTypeByCode("M")->getTerms().count("user defined"));
  }
}

TEST(TermTyperTest, PredefinedTypeHeuristics) {
  struct Case {
    const char* form;
    const char* type;
  } cases[] = {
      {"www.acme.com", "Organization"},  // no list needed
      {"www.acme.com/x", "null"},
      {"www.acme.com/(tm)", "Product"},
      {"Widget(tm)", "Product"},
      {"(tm)", "null"},  // that ending needs 5 bytes
      {"Widget(TM)", "null"},
      {"Widget(r)", "Product"},
      {"Widget(c)", "Product"},
      {"Widget[tm]", "Product"},
      {"Widget[r]", "Product"},
      {"Widget[c]", "Product"},
      {"Widget\x99", "Product"},
      {"Widget\xA9", "Product"},
      {"\xAE", "Product"},
      {"\x99", "null"},
      {"Widget&#8482;", "Product"},
      {"&#8482;", "null"},
      {"acme", "Organization"},        // one word in the term list
      {"first bank", "Organization"},  // keywords
      {"bank", "null"},                // keywords never type one word
      {"John Smith", "Person"},        // first word in the Person list
      {"John's car", "null"},          // "'s" is never a Person
      {"new-york", "Location"},        // hyphens read as blanks
      {"lake lake-side", "Location"},  // keyword on the copy
      {"lake", "null"},
  };
  TypingResource resource;
  resource.addType(2, "Organization", "O").term("acme").keyword("bank", PEMB::ANCHOR_E);
  resource.addType(3, "Product", "R");
  resource.addType(4, "Person", "P").term("John");
  resource.addType(5, "Location", "L").term("new york").keyword("side", PEMB::ANCHOR_E);
  CTermTyper typer(resource, PEMB::TYPE_LOAD_COMPILED_AND_USER);
  typer.load("");
  for (const Case& c : cases) EXPECT_EQ(nameOf(typer.type(c.form)), c.type) << c.form;
}

// The trademark rule finds no predefined Product here, and Organization's own term "Widget(tm)"
// does not rescue the form.
TEST(TermTyperTest, HeuristicsWithoutUsableTypes) {
  TypingResource resource;
  resource.addType(3, "Product", "R", true).term("Widget(tm)");  // user-defined: not predefined
  resource.addType(2, "Organization", "O").term("Widget(tm)");
  resource.addType(4, "Person", "P").term("John");
  CTermTyper typer(resource, PEMB::TYPE_LOAD_COMPILED_AND_USER);
  typer.load("");
  // A.2 decides, and its answer stands even when null.
  EXPECT_EQ(nameOf(typer.type("Widget(tm)")), "null");
  EXPECT_EQ(nameOf(typer.type("John Smith")), "Person");
  // Without "Location" nothing follows the Person rule.
  EXPECT_EQ(nameOf(typer.type("nowhere")), "null");
}

}  // namespace

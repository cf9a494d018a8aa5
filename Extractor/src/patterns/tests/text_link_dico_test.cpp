// The concept dictionary's text-link step: set-up from a text model, one
// sentence matched into relations, the rules for recording a relation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/patterns/PtnMatch.h"
#include "Extractor/src/patterns/Sentence.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "common/CException.h"

namespace {

using PEMB::CException;
using PEMB::Document;
using PEMB::DvmIndexedRelation;
using pemb_test::TlaSet;

using pemb_test::kOrg;
using pemb_test::kPerson;

// Builds the link model and adds English text links: an empty first list, one word-list variable
// "Company" with the entries "Initech" and "Globex Corp", and the given sets.
pemb_test::TextModelBuilder LinkModelWith(const std::vector<TlaSet>& sets) {
  pemb_test::TextModelBuilder model = pemb_test::LinkModel();
  pemb_test::AddTextLinks(model.Get(), PEMB::LANG_ENGLISH, {},
                          {{"Company", {"Initech|Globex Corp"}, {}}}, sets);
  return model;
}

// Two sets of one pattern each. In an output template $n gives the text of the pattern's nth item
// and #n its type, so for "$Person works for $Organization" the person is item 1 and the
// organisation item 4. The second template puts the literal "Company" where a type would go.
const std::vector<TlaSet> kSets = {
    {"employment", {{"works", "1", "$Person works for $Organization", {"$1\t#1\t$4\t#4"}, {}}}},
    {"startups", {{"joined", "1", "$Person joined $Company", {"$1\t#1\t$3\tCompany"}, {}}}},
};

class TextLinkDicoTest : public pemb_test::DicoTest {
 protected:
  // Terms must be in the dictionary before initialise builds the matcher. What initialise prints
  // is captured and dropped, and the document is made ready to receive what matching records.
  void MakeLinks(const std::vector<TlaSet>& sets) {
    Make(LinkModelWith(sets));
    dico->addTerm("john", kPerson, 100);
    dico->addTerm("acme", kOrg, 200);
    // An indexed concept typed "AntiLink" (0) afterwards.
    dico->addTerm("excluded", kOrg, 300)->setTypeId(0);
    testing::internal::CaptureStdout();
    dico->initialise();
    testing::internal::GetCapturedStdout();
    document.init(1, "", 0, "", "", 0);
  }

  // Token offsets step by five whatever the word length, and -1 marks an untyped word. Each call
  // matches one sentence and records its relations in the dictionary, so successive calls add up.
  void Sentence(const std::vector<std::pair<const char*, int>>& words) {
    PEMB::Sentence sentence;
    int offset = 0;
    for (const auto& word : words) {
      sentence.addToken(word.first, offset, word.second, "");
      offset += 5;
    }
    dico->doPtnMatching(document, sentence, 0);
  }

  // Returns nullptr when no relation has that key.
  DvmIndexedRelation* Relation(const std::string& key) {
    auto it = dico->getRelations().find(key);
    return it == dico->getRelations().end() ? nullptr : it->second;
  }

  Document document;
};

TEST_F(TextLinkDicoTest, HitsBecomeRelations) {
  MakeLinks(kSets);
  Sentence({{"John", kPerson}, {"works", -1}, {"for", -1}, {"Acme", kOrg}});
  // The same sentence again adds an occurrence to the first relation instead of making a second
  // one.
  Sentence({{"John", kPerson}, {"works", -1}, {"for", -1}, {"Acme", kOrg}});
  // "Globex" and "Corp" arrive as two untyped tokens, yet together they match the single Company
  // word "Globex Corp".
  Sentence({{"John", kPerson}, {"joined", -1}, {"Globex", -1}, {"Corp", -1}});
  ASSERT_EQ(2u, dico->getRelations().size());

  // A key is "tt_" followed by six element slots joined by underscores: the elements lower-cased
  // with spaces turned into underscores, and each unused slot written as Null.
  DvmIndexedRelation* works = Relation("tt_john_acme_Null_Null_Null_Null");
  ASSERT_NE(nullptr, works);
  EXPECT_EQ("works", works->getGrpName());
  EXPECT_EQ(2, works->getNbOcc());
  std::vector<std::pair<int, int>> pairs;
  works->getElsPairs(pairs);
  // Element pairs are (term id, type); 100 and 200 are the ids given in MakeLinks.
  EXPECT_EQ((std::vector<std::pair<int, int>>{{100, kPerson}, {200, kOrg}}), pairs);

  DvmIndexedRelation* joined = Relation("tt_john_globex_corp_Null_Null_Null_Null");
  ASSERT_NE(nullptr, joined);
  pairs.clear();
  joined->getPseudoElsPairs(pairs);
  ASSERT_EQ(1u, pairs.size()) << "the company is no concept: a pseudo term";
  EXPECT_NE(nullptr, dico->findPseudoTermByKey("globex corp"));
  // Matching also records at least one segment in the document.
  EXPECT_GE(document.getNbSegments(), 1u);
}

TEST_F(TextLinkDicoTest, KnownTermsRenderAsLeadTermsOrLowerCased) {
  MakeLinks(kSets);
  // A follow term typed apart from its lead, which leads itself.
  PEMB::DvmConcept* lead = dico->findConcept("acme");
  lead->setLeadTerm(lead, true, true);
  PEMB::DvmConcept* follow = dico->addTerm("acme corp", kOrg, 201);
  follow->setLeadTerm(lead, true, true);
  // The follow term is retyped after its lead is set, so its two renderings differ in type as well
  // as in text.
  follow->setTypeId(kPerson);
  PEMB::Sentence sentence;
  sentence.addToken("John", 0, kPerson, "");
  sentence.addToken("works", 5, -1, "");
  sentence.addToken("for", 11, -1, "");
  // These offsets are the real positions in "John works for Acme Corp", and the last token is one
  // multi-word term.
  sentence.addToken("Acme Corp", 15, kOrg, "");
  PEMB::SentenceForPtnmatching prepared;
  // The sentence is prepared and matched by hand, without recording any relation, so the match's
  // output can be formatted directly.
  dico->getPtnMatcher().prepareSentence(sentence, prepared, 0);
  std::list<PEMB::PtnMatch> hits;
  ASSERT_EQ(1, dico->getPtnMatcher().getMatches(prepared, hits, 0));
  PEMB::PtnOutputFmt format("$4\t#4\t");
  std::string out;
  struct Case {
    PEMB::PTNMATCH_FMT form;
    const char* expected;
  } cases[] = {
      {PEMB::PTNMATCH_FMT_LEADTERM, "acme\t5\t"},   // the lead, typed by the lead
      {PEMB::PTNMATCH_FMT_ORIG, "acme corp\t3\t"},  // lower-cased, typed by itself
  };
  // The 3 and 5 in the expected text are the type ids of kPerson and kOrg: acme was added as kOrg,
  // and the follow term was retyped kPerson.
  for (const Case& c : cases) {
    hits.front().getOutput(format, out, c.form, false);
    // Only the leading characters are compared, so anything getOutput writes after the formatted
    // fields does not matter.
    EXPECT_EQ(c.expected, out.substr(0, std::string(c.expected).size())) << c.form;
  }
}

TEST_F(TextLinkDicoTest, LinesThatRecordNothing) {
  MakeLinks(kSets);
  struct Case {
    const char* name;
    const char* line;
  } cases[] = {
      {"six Null slots", "Null\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"excluded concept", "john\t3\texcluded\t0\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"empty field after the first slot",
       "john\t\tacme\t5\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
      {"empty first slot", "\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull\tNull"},
  };
  // Each line holds six (term, type) slots in twelve tab-separated fields. "excluded" is the
  // concept that MakeLinks retyped to 0. The map must still be empty after every case.
  for (const Case& c : cases) {
    std::string text;
    std::string matching;
    std::string plain = c.line;
    dico->addRelation(document, c.line, nullptr, text, matching, nullptr, plain);
    EXPECT_TRUE(dico->getRelations().empty()) << c.name;
  }
  std::string text;
  std::string plain = "x";
  // Four fields, two filled slots, are enough to be recorded. With no match passed in, the key
  // carries no Null padding.
  dico->addRelation(document, "john\t3\tacme\t5", nullptr, text, text, nullptr, plain);
  ASSERT_NE(nullptr, Relation("tt_john_acme"));
  EXPECT_EQ("tt_john_acme", Relation("tt_john_acme")->getGrpName()) << "no hit: named by its key";
}

// Relations are found by key through an index beside the map the
// dictionary hands out: changes made to that map must be seen.
TEST_F(TextLinkDicoTest, RelationsChangedThroughTheMapAreSeen) {
  MakeLinks(kSets);
  std::string text;
  std::string plain = "x";
  auto record = [&](const char* line) {
    dico->addRelation(document, line, nullptr, text, text, nullptr, plain);
  };
  // The first record creates tt_john_acme with one occurrence.
  record("john\t3\tacme\t5");
  // One relation replaced by another: the count of relations stays.
  auto& relations = dico->getRelations();
  // The test frees the relation itself before dropping its entry from the map.
  delete relations["tt_john_acme"];
  relations.erase("tt_john_acme");
  // A relation made directly starts with no occurrences, as the count of one expected later shows.
  auto* mary = new DvmIndexedRelation(*dico, dico->nextRelationId(), "tt_mary_acme", "");
  relations["tt_mary_acme"] = mary;
  // The erased key is gone from the map, so these two records make a fresh relation whose count
  // starts again: 2, not 3.
  record("john\t3\tacme\t5");
  record("john\t3\tacme\t5");
  record("mary\t3\tacme\t5");
  EXPECT_EQ(1, mary->getNbOcc()) << "the relation added through the map is counted";
  ASSERT_NE(nullptr, Relation("tt_john_acme"));
  EXPECT_EQ(2, Relation("tt_john_acme")->getNbOcc()) << "the erased one is made again";
  EXPECT_EQ(2u, dico->getRelations().size());
}

TEST_F(TextLinkDicoTest, RefusedSetsRaise) {
  struct Case {
    const char* name;
    std::vector<TlaSet> sets;
    int code;
  } cases[] = {
      {"refused pattern", {{"s", {{"p", "1", "a ( b", {}, {}}}}}, 1115},
      {"too many sub-expressions", {}, 1116},
  };
  // The second case's set is filled here: 1100 one-word patterns with distinct ids counting up
  // from 10000.
  cases[1].sets.push_back({"big", {}});
  for (int i = 0; i < 1100; ++i) {
    cases[1].sets[0].patterns.push_back(
        {"p", std::to_string(10000 + i), "w" + std::to_string(i), {}, {}});
  }
  for (const Case& c : cases) {
    // Each case builds a fresh dictionary from its own model. initialise must throw, and returning
    // normally fails the case.
    Make(LinkModelWith(c.sets));
    testing::internal::CaptureStdout();
    try {
      dico->initialise();
      ADD_FAILURE() << c.name;
    } catch (const CException& e) {
      EXPECT_EQ(c.code, e.getErrorCode()) << c.name;
    }
    testing::internal::GetCapturedStdout();
    // Check mode reports instead of raising.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(dico->checkTLARules()) << c.name;
    testing::internal::GetCapturedStdout();
  }
}

}  // namespace

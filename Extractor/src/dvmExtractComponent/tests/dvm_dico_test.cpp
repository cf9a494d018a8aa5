// The concept dictionary: built-ins, adding terms, ids, lookups, pseudo
// terms, typing, corpus registration and initialisation.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "common/CException.h"
#include "common/UAlphab.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// Make creates twelve separator concepts before any term. They take ids 1 to 12 in the order
// listed, each with type -1 and a paragraph or sentence-end kind. The first term added therefore
// gets 13.
TEST_F(DicoTest, BuiltInsTakeIdsOneToTwelveAndTheFirstTermThirteen) {
  Make();
  struct Case {
    const char* form;
    MATCH_TYPE kind;
  } const cases[] = {
      {"\r\n\r\n", MATCH_PARAGRAPH}, {"\r\r", MATCH_PARAGRAPH},  {"\n\n", MATCH_PARAGRAPH},
      {"\r\n", MATCH_SENTENCE_END},  {"\r", MATCH_SENTENCE_END}, {"\n", MATCH_SENTENCE_END},
      {"..", MATCH_SENTENCE_END},    {".", MATCH_SENTENCE_END},  {" - ", MATCH_SENTENCE_END},
      {":", MATCH_SENTENCE_END},     {";", MATCH_SENTENCE_END},  {"|", MATCH_SENTENCE_END},
  };
  // Ids are checked in sequence, so the table order is the id order.
  int id = 1;
  for (const Case& c : cases) {
    DvmConcept* builtIn = dico->getConceptById(id);
    ASSERT_NE(builtIn, nullptr) << "id " << id;
    EXPECT_STREQ(builtIn->getForm(), c.form) << "id " << id;
    EXPECT_EQ(builtIn->getMatchType(), c.kind) << "id " << id;
    EXPECT_EQ(builtIn->getTypeId(), -1) << "id " << id;
    ++id;
  }
  EXPECT_EQ(dico->addTerm("first", 5, kNext)->getId(), 13u);
}

// Steps run in order on one dictionary and re-add "x". Type 0 makes it excluded. A later real type
// retypes it, makes it indexed and keeps id 13. Types 1 and -1 leave its type alone. Adding the
// built-in "." returns separator 8 with its type and kind unchanged.
TEST_F(DicoTest, AddTermSetsKindAndTypeAndKeepsSeparatorsKind) {
  Make();
  struct Step {
    const char* name;
    const char* form;
    int typeId;
    unsigned expectedId;  // 0: do not check
    int expectedType;
    MATCH_TYPE expectedKind;
  } const steps[] = {
      {"type 0 is excluded", "x", 0, 13, 0, MATCH_EXCLUDED_TERM},
      {"a later type makes it indexed", "x", 7, 13, 7, MATCH_INDEXED_TERM},
      {"type 1 leaves the type", "x", 1, 13, 7, MATCH_INDEXED_TERM},
      {"type -1 leaves the type", "x", -1, 13, 7, MATCH_INDEXED_TERM},
      {"a separator keeps its kind", ".", 7, 8, -1, MATCH_SENTENCE_END},
      {"a new indexed term", "y", 5, 0, 5, MATCH_INDEXED_TERM},
  };
  for (const Step& s : steps) {
    DvmConcept* concept = dico->addTerm(s.form, s.typeId, kNext);
    ASSERT_NE(concept, nullptr) << s.name;
    if (s.expectedId != 0) {
      EXPECT_EQ(concept->getId(), s.expectedId) << s.name;
    }
    EXPECT_EQ(concept->getTypeId(), s.expectedType) << s.name;
    EXPECT_EQ(concept->getMatchType(), s.expectedKind) << s.name;
  }
  // An empty form, or one whose first byte is NUL, is refused with a null result.
  EXPECT_EQ(dico->addTerm("", 5, kNext), nullptr);
  EXPECT_EQ(dico->addTerm(std::string("\0x", 2), 5, kNext), nullptr) << "empty up to its NUL";
}

// A pseudo term made while indexing must never take the id of a term a model
// gave: the relation would be credited to the model's term.
TEST_F(DicoTest, ExplicitIdMovesTheAutomaticCounterPastIt) {
  // An explicit id above the automatic counter moves the counter past it: 500 makes the next ids
  // 501, then 502 for a pseudo term. The lower explicit 20 does not pull it back, so the next id
  // is 503.
  Make();
  DvmConcept* fromModel = dico->addTerm("model term", 5, 500);
  EXPECT_EQ(fromModel->getId(), 500u);
  EXPECT_EQ(dico->addTerm("new term", 5, kNext)->getId(), 501u);
  EXPECT_EQ(dico->addPseudoTerm("pseudo", 5, kNext)->getId(), 502u);
  // A lower explicit id leaves the counter alone.
  dico->addTerm("low", 5, 20);
  EXPECT_EQ(dico->addTerm("after low", 5, kNext)->getId(), 503u);
  EXPECT_EQ(dico->getConceptById(500), fromModel);
}

// Thousands of explicit ids, scattered and some above 2^31, each answer
// with its concept; a later concept given an id that is taken leaves it to
// the first.
TEST_F(DicoTest, IdsAnswerWithTheFirstConceptGivenThem) {
  // Every third term has an id above 0x90000000, and the rest start at 100. All ids are spaced by
  // 7919 so they scatter: i = 1 gives 8019 and i = 3 gives 0x90000000 + 23757.
  Make();
  std::vector<std::pair<unsigned, DvmConcept*>> added;
  for (unsigned i = 0; i < 5000; ++i) {
    const unsigned id = i % 3 == 0 ? 0x90000000u + i * 7919u : 100u + i * 7919u;
    added.emplace_back(id, dico->addTerm("term " + std::to_string(i), 5, id));
  }
  // Term 10 has id 100 + 10 × 7919 = 79290. A second concept is created with that id but a new
  // form; it is added, yet the id still answers with term 10.
  DvmConcept* first = added[10].second;
  DvmConcept* second = dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, "other form",
                                                            5, added[10].first);
  EXPECT_EQ(dico->addTerm(*second), second) << "a new form";
  for (const auto& [id, concept] : added) {
    ASSERT_NE(concept, nullptr) << id;
    // getConceptById takes an int, so the high ids reach it through this cast.
    EXPECT_EQ(dico->getConceptById(static_cast<int>(id)), concept) << id;
  }
  EXPECT_EQ(dico->getConceptById(static_cast<int>(added[10].first)), first);
  EXPECT_EQ(dico->getConceptById(99), nullptr);
}

// Long forms sharing the node levels end in one leaf, which keeps a short
// head of each form beside the whole copy: forms that differ just before,
// at and after the head's end, and one that changes its surface, are found
// whole and inside a text, a cut one is not.
TEST_F(DicoTest, LongFormsOfOneLeafFoundAcrossTheirCopiedHead) {
  // Eleven forms share a stem longer than the node levels. Ten differ from it by one letter at
  // offsets 6, 18, 19, 20 or 21 and end in " tail". The eleventh is the stem itself, later given
  // the surface stem + " end".
  Make();
  const std::string stem = "abcde fghij klmno pqrs";  // past the five node levels and the head
  std::vector<std::string> forms;
  for (size_t at : {6u, 18u, 19u, 20u, 21u}) {
    for (char c : {'x', 'y'}) {
      std::string form = stem;
      form[at] = c;
      forms.push_back(form + " tail");
    }
  }
  forms.push_back(stem);
  std::vector<DvmConcept*> concepts;
  for (const std::string& form : forms) concepts.push_back(dico->addTerm(form, 5, kNext));
  // Only the last concept changes surface, and its lookups then use the new form, so both lookups
  // must follow the surface.
  concepts.back()->setSurface(stem + " end");
  forms.back() = stem + " end";
  for (size_t i = 0; i < forms.size(); ++i) {
    EXPECT_EQ(dico->findConcept(forms[i]), concepts[i]) << forms[i];
    // The text continues with ". next", so the match must stop at the form's end. The form less
    // its last two characters must find nothing.
    const std::string text = forms[i] + ". next";
    std::string::const_iterator position = text.begin();
    std::string::const_iterator end = text.end();
    MatchResult result;
    dico->findMatch(position, end, result, MatchTypeSet(1023));
    EXPECT_EQ(result.getElem(), concepts[i]) << "in a text: " << forms[i];
    EXPECT_EQ(dico->findConcept(forms[i].substr(0, forms[i].size() - 2)), nullptr)
        << "cut: " << forms[i];
  }
}

// Each lookup accepts only some kinds of concept. An excluded (type 0) term is found by
// findConceptSup and findConceptIndexAndSup but not by findConceptIndexAndForced. An indexed one
// is found by findConceptIndex but not by findConceptSup. Every lookup needs the whole stored
// form, neither a prefix nor a longer text.
TEST_F(DicoTest, WholeFormLookups) {
  Make();
  dico->addTerm("the cat sat", 5, kNext);
  dico->addTerm("dog", 0, kNext);
  struct Case {
    const char* name;
    const char* form;
    DvmConcept* (DvmDico::*lookup)(const std::string&);
    const char* expected;  // null: no concept
  } const cases[] = {
      {"prefix of a stored form", "the cat", &DvmDico::findConceptIndexAndForced, nullptr},
      {"whole stored form", "the cat sat", &DvmDico::findConceptIndexAndForced, "the cat sat"},
      {"longer than the stored form", "the cat sat down", &DvmDico::findConceptIndexAndForced,
       nullptr},
      {"empty form", "", &DvmDico::findConceptAll, nullptr},
      {"excluded outside {6,7}", "dog", &DvmDico::findConceptIndexAndForced, nullptr},
      {"excluded in {5}", "dog", &DvmDico::findConceptSup, "dog"},
      {"excluded in {5,6,7}", "dog", &DvmDico::findConceptIndexAndSup, "dog"},
      {"indexed in {6}", "the cat sat", &DvmDico::findConceptIndex, "the cat sat"},
      {"indexed outside {5}", "the cat sat", &DvmDico::findConceptSup, nullptr},
      {"separator in all", ";", &DvmDico::findConceptAll, ";"},
  };
  for (const Case& c : cases) {
    // Calls the chosen member lookup on the dictionary.
    DvmConcept* found = ((*dico).*c.lookup)(c.form);
    if (c.expected == nullptr) {
      EXPECT_EQ(found, nullptr) << c.name;
    } else {
      ASSERT_NE(found, nullptr) << c.name;
      EXPECT_STREQ(found->getForm(), c.expected) << c.name;
    }
  }
  // findConceptByForm gives the stored concept with the type it was added with.
  EXPECT_EQ(dico->findConceptByForm("the cat sat")->getTypeId(), 5);
}

// findMatch moves the iterator past what it matched. At 0 the longer "the cat sat" wins over "the
// cat". At 11 it matches the "." separator. At 13 only "the cat" fits, since "ran" follows. The
// iterator ends at start plus surface length, e.g. 13 + 7 = 20.
TEST_F(DicoTest, FindMatchTakesTheLongestEntryAtThePosition) {
  Make();
  dico->addTerm("the cat", 5, kNext);
  dico->addTerm("the cat sat", 6, kNext);
  const std::string text = "the cat sat. the cat ran";
  struct Case {
    size_t start;
    const char* surface;
    MATCH_TYPE kind;
  } const cases[] = {
      {0, "the cat sat", MATCH_INDEXED_TERM},
      {11, ".", MATCH_SENTENCE_END},
      {13, "the cat", MATCH_INDEXED_TERM},
  };
  for (const Case& c : cases) {
    std::string::const_iterator position = text.begin() + static_cast<long>(c.start);
    std::string::const_iterator end = text.end();
    MatchResult result;
    dico->findMatch(position, end, result, MatchTypeSet(1023));
    ASSERT_TRUE(result.isValidMatch()) << c.start;
    EXPECT_EQ(result.getSurface(), c.surface) << c.start;
    EXPECT_EQ(result.getMatchType(), c.kind) << c.start;
    EXPECT_EQ(position - text.begin(), static_cast<long>(c.start + std::strlen(c.surface)))
        << c.start;
  }
}

// Forms with capitals past the trie's node levels (the first five
// characters) are found in any case, alone and at the start of a text, as
// forms whose capitals lie within those levels are.
TEST_F(DicoTest, FormsWithCapitalsFoundInAnyCase) {
  // Each form is tried as written, lower-cased and upper-cased by the platform alphabet. Every
  // version goes to findConcept and to findMatch, both alone and followed by " said.".
  Make();
  struct Case {
    const char* form;
    const char* name;
  } const cases[] = {
      {"Acme Corp", "capitals in both words, first word of four letters"},
      {"Blue Sky", "capitals in both words, first word of four letters"},
      {"Acme Inc", "sharing the first word"},
      {"Acmf Corp", "first word of four letters"},
      {"dark Moon", "capital in the second word only"},
      {"Bcde corp", "capital in the first word only"},
      {"A Team", "first word of one letter"},
      {"Ab Ltd", "first word of two letters"},
      {"Abc Corp", "first word of three letters"},
      {"Acm Corp", "first word of three letters"},
      {"Red Sun", "first word of three letters"},
      {"Acmeo Corp", "first word of five letters"},
      {"Acmeco Corp", "first word of six letters"},
      {"Abcdefg Hij", "capital past the first word's end"},
      {"Acme Corp Group", "three words"},
      {"gold coast Line", "capital in the third word only"},
      {"Acme-Tec Lab", "hyphen"},
      {"Beta-Max", "hyphen, one word"},
      {"Abcd x", "lower-case second word"},
      {"new york", "lower case"},
      {"Abcdefg", "one word"},
      {"Abcdxyz y", "lower-case second word past the node levels"},
  };
  std::vector<DvmConcept*> stored;
  // All forms go in before any lookup, so forms sharing a first word ("Acme ...") must not shadow
  // one another.
  for (const Case& c : cases) stored.push_back(dico->addTerm(c.form, 5, kNext));
  const UAlphab& alphabet = *UAlphabFactory::getAlphab();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    ASSERT_NE(stored[i], nullptr) << c.form;
    std::string lower = c.form;
    alphabet.sMajusEnMinus(lower);
    std::string upper = c.form;
    alphabet.sMinusEnMajus(upper);
    for (const std::string& text : {std::string(c.form), lower, upper}) {
      const std::string what = std::string(c.name) + ": \"" + text + "\"";
      EXPECT_EQ(dico->findConcept(text), stored[i]) << what;
      for (const std::string& walked : {text, text + " said."}) {
        std::string::const_iterator position = walked.begin();
        std::string::const_iterator end = walked.end();
        MatchResult result;
        dico->findMatch(position, end, result, MatchTypeSet(192));
        EXPECT_TRUE(result.isValidMatch()) << what << " in \"" << walked << "\"";
        EXPECT_EQ(result.getElem(), stored[i]) << what << " in \"" << walked << "\"";
        EXPECT_EQ(result.getSurface(), text) << what << " in \"" << walked << "\"";
        // The match covers exactly the text's length, and its surface is the text in the case that
        // was searched.
        EXPECT_EQ(position - walked.begin(), static_cast<long>(text.size())) << what;
      }
    }
  }
}

// A stored concept that takes another surface keeps its key on the trie's
// node levels while its leaf reads the new form: whole-form lookups give
// what the walk of the trie gives.
TEST_F(DicoTest, WholeFormLookupsAfterANewSurface) {
  // Each case rebuilds the dictionary, so one surface change does not carry into the next case.
  // The answer of a valid, full findMatch from the text start is the reference, null otherwise,
  // and findConcept must agree with it.
  struct Case {
    const char* stored;
    const char* surface;
    const char* text;
  } const cases[] = {
      {"e mail", "e-mail", "e mail"},
      {"e mail", "e-mail", "e-mail"},
      {"apple", "Apple", "apple"},
      {"kiwi", "kiwis", "kiwi"},
      {"long form", "long Form", "long form"},
      {"long form", "long Form", "long Form"},
  };
  for (const Case& c : cases) {
    Make();
    dico->addTerm(c.stored, 5, kNext)->setSurface(c.surface);
    const std::string text = c.text;
    std::string::const_iterator position = text.begin();
    std::string::const_iterator end = text.end();
    MatchResult result;
    dico->findMatch(position, end, result, MatchTypeSet(192));
    DvmConcept* walked = result.isValidMatch() && result.isFullMatch()
                             ? static_cast<DvmConcept*>(result.getElem())
                             : nullptr;
    EXPECT_EQ(dico->findConcept(text), walked) << c.stored << " -> " << c.surface << ": " << text;
  }
}

// A candidate registered only with the extracted-concepts manager is found when the second
// argument is true, but not by the plain lookup. clear empties the candidates as well.
TEST_F(DicoTest, CaseSensitiveLookupFallsBackToTheCandidates) {
  Make();
  DvmConcept candidate("wolf", 5, false, MATCH_INDEXED_TERM);
  dico->getExtractedConcepts().add("wolf", &candidate);
  EXPECT_EQ(dico->findConcept("wolf", true), &candidate);
  EXPECT_EQ(dico->findConcept("wolf"), nullptr);
  dico->clear();
  EXPECT_EQ(dico->findConcept("wolf", true), nullptr);
}

// The candidate map against an ordered map of the forms it was given: the
// same answers and the same byte order, whatever the forms look like later.
TEST_F(DicoTest, CandidatesAnswerAsAnOrderedMapOfTheirForms) {
  // Compares the candidate manager with a std::map fed the same forms. After each phase it checks
  // size, listing order (the map's byte order) and lookups of 2000 random forms, hits and misses
  // alike. The seed is fixed at 3 so runs repeat.
  Make();
  ExtractedConceptsManager& candidates = dico->getExtractedConcepts();
  std::map<std::string, DvmConcept*> expected;
  std::mt19937 random(3);
  // Few letters: prefixes and repeats; bytes above 127, a blank and a zero
  // byte order as unsigned bytes.
  const std::string letters("ab \xe9\xff\0", 6);
  // Forms are 0 to 4 random letters, preceded one time in four by 28 to 36 'a's; the empty form
  // can occur.
  auto randomForm = [&] {
    // Now and then a long run of one letter first: forms that differ only
    // far in.
    std::string form(std::uniform_int_distribution<int>(0, 3)(random) == 0
                         ? std::uniform_int_distribution<size_t>(28, 36)(random)
                         : 0,
                     'a');
    for (int n = std::uniform_int_distribution<int>(0, 4)(random); n > 0; --n) {
      form += letters[std::uniform_int_distribution<size_t>(0, letters.size() - 1)(random)];
    }
    return form;
  };
  auto check = [&](const char* step) {
    ASSERT_EQ(candidates.size(), expected.size()) << step;
    const std::vector<ExtractedConceptsManager::Entry> listed = candidates.getConcepts();
    ASSERT_EQ(listed.size(), expected.size()) << step;
    auto want = expected.begin();
    for (const ExtractedConceptsManager::Entry& entry : listed) {
      EXPECT_EQ(std::string(entry.first), want->first) << step;
      EXPECT_EQ(entry.second, want->second) << step << ": " << want->first;
      ++want;
    }
    // Random probes mix forms that were added with ones that were not, so misses are checked too.
    for (int i = 0; i < 2000; ++i) {
      const std::string form = randomForm();
      auto found = expected.find(form);
      EXPECT_EQ(candidates.findConceptByForm(form),
                found == expected.end() ? nullptr : found->second)
          << step << ": " << form;
    }
  };
  // Past the first growth of the slots.
  for (int i = 0; i < 3000; ++i) {
    const std::string form = randomForm();
    // Each concept's own form carries a "#", so it never equals the key it is registered under.
    DvmConcept* concept =
        dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, form + "#", 5);
    // emplace keeps the first concept for a repeated form, and add must return that first concept
    // rather than the new one.
    DvmConcept* registered = expected.emplace(form, concept).first->second;
    ASSERT_EQ(candidates.add(form, concept), registered) << form;
  }
  check("added");
  // The copy may change a candidate's form: it stays under the form it came with.
  for (auto& entry : expected) entry.second->setSurface("changed " + entry.first);
  check("forms changed");
  // After erase the manager must list nothing, find nothing and still accept adds.
  candidates.erase();
  expected.clear();
  check("erased");
  DvmConcept* again = dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, "b", 5);
  expected.emplace("b", again);
  EXPECT_EQ(candidates.add("b", again), again);
  check("added after erasing");
  // Growths past 2 MB of slots move them to large-page memory and back.
  for (int i = 0; i < 40000; ++i) {
    // Forms n0 to n39999 are distinct, so each add returns its own concept.
    const std::string form = "n" + std::to_string(i);
    DvmConcept* concept = dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, form, 5);
    expected.emplace(form, concept);
    ASSERT_EQ(candidates.add(form, concept), concept) << form;
  }
  check("large");
  candidates.erase();
  expected.clear();
  check("large erased");
}

// Adding a made concept whose form is already stored returns the stored one and copies the made
// type 6 into it. The made concept's id still answers with the made object. A new form is stored
// as the made object itself.
TEST_F(DicoTest, AddMadeConceptUpdatesTheStoredOne) {
  Make();
  DvmConcept* stored = dico->addTerm("river", 5, kNext);
  DvmConcept* made = dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, "river", 6);
  EXPECT_EQ(dico->addTerm(*made), stored);
  EXPECT_EQ(stored->getTypeId(), 6);
  EXPECT_EQ(dico->getConceptById(made->getId()), made);
  DvmConcept* fresh = dico->getConceptFactory().createTerm(MATCH_INDEXED_TERM, *dico, "lake", 6);
  EXPECT_EQ(dico->addTerm(*fresh), fresh);
  EXPECT_EQ(dico->findConcept("lake"), fresh);
}

// With two-pass parsing and CreateMinimalModel off, a pseudo term is a leader kept out of the
// trie. findConceptAll misses it, while the id and key lookups reach it.
TEST_F(DicoTest, PseudoTermsOutsideTheTrieWithTwoPassParsing) {
  Make(pemb_test::StandardModel()
           .Setting("ExtractionSettings", "ParseSolution", "2pass")
           .Setting("ExtractionSettings", "CreateMinimalModel", "0"));
  DvmConcept* pseudo = dico->addPseudoTerm("acme", 5, kNext);
  EXPECT_EQ(pseudo->getMatchType(), MATCH_PSEUDO_TERM);
  EXPECT_TRUE(pseudo->isTermLeader());
  EXPECT_EQ(dico->findConceptAll("acme"), nullptr);
  EXPECT_EQ(dico->getConceptById(static_cast<int>(pseudo->getId())), pseudo);
  EXPECT_EQ(dico->findPseudoTermByKey("acme"), pseudo);
  EXPECT_EQ(dico->findPseudoTermById(static_cast<int>(pseudo->getId())), pseudo);
  EXPECT_EQ(dico->findPseudoTermByKey("none"), nullptr);
}

TEST_F(DicoTest, PseudoTermsInTheTrieWithOnePassParsing) {
  Make(pemb_test::StandardModel().Setting("ExtractionSettings", "ParseSolution", "1pass"));
  // With one-pass parsing the pseudo term goes into the trie, where findConceptAll finds it.
  DvmConcept* pseudo = dico->addPseudoTerm("acme", 5, kNext);
  EXPECT_EQ(dico->findConceptAll("acme"), pseudo);
  // Pseudo terms are outside {6, 7}.
  EXPECT_EQ(dico->findConcept("acme"), nullptr);
}

// forceTypeConcept leaves a typed concept alone and gives an untyped one (-1) type 1.
TEST_F(DicoTest, ForceTypeOnlyTypesUntypedConcepts) {
  Make();
  DvmConcept* typed = dico->addTerm("typed", 5, kNext);
  DvmConcept* untyped = dico->addTerm("untyped", -1, kNext);
  dico->forceTypeConcept(typed);
  dico->forceTypeConcept(untyped);
  EXPECT_EQ(typed->getTypeId(), 5);
  EXPECT_EQ(untyped->getTypeId(), 1);
}

// clear drops only the trie. The concept object survives, still reachable by id and with its form
// intact.
TEST_F(DicoTest, ClearEmptiesTheTrieButKeepsIds) {
  Make();
  DvmConcept* concept = dico->addTerm("kept", 5, kNext);
  dico->clear();
  EXPECT_EQ(dico->findConcept("kept"), nullptr);
  EXPECT_EQ(dico->getConceptById(static_cast<int>(concept->getId())), concept);
  EXPECT_STREQ(concept->getForm(), "kept");
}

// Registering an empty file path or buffer returns 0. It zeroes the extraction counter unless
// keepCounters is set. The counter is reset to 3 before each case so every case starts alike.
TEST_F(DicoTest, RegisteringACorpusResetsCountersUnlessKept) {
  Make();
  DvmConcept* concept = dico->addTerm("counted", 5, kNext);
  struct Case {
    const char* name;
    bool file;
    bool keepCounters;
    int expectedCounter;
  } const cases[] = {
      {"file, counters kept", true, true, 3},
      {"file, counters reset", true, false, 0},
      {"text, counters kept", false, true, 3},
      {"text, counters reset", false, false, 0},
  };
  for (const Case& c : cases) {
    concept->setXtrCounter(3);
    std::string empty;
    const int result =
        c.file ? dico->addFile(empty, EXTRACT_CORPUS_DIRECTORY_OR_FILE, false, c.keepCounters)
               : dico->addBuffer(empty, false, c.keepCounters, false);
    EXPECT_EQ(result, 0) << c.name;
    EXPECT_EQ(concept->getXtrCounter(), c.expectedCounter) << c.name;
  }
  // A real text and a fixture file also register with result 0; the file goes through the overload
  // that takes the callback.
  std::string text = "A short text.";
  EXPECT_EQ(dico->addBuffer(text, false, true, false), 0);
  std::string path = rootDir.file("corpus.txt");
  EXPECT_EQ(dico->addFile(path, callback, true), 0);
}

// Three builds are tried. The default initialises, and so does one with text links on but no
// pattern sets. One writing xml to a path above the output directory must throw code 1003 with the
// path in its message.
TEST_F(DicoTest, InitialiseWithTextLinks) {
  Make();
  EXPECT_NO_THROW(dico->initialise());
  EXPECT_TRUE(dico->checkTLARules());

  // Text links without pattern sets: nothing to compile, nothing refused.
  Make(pemb_test::StandardModel().Setting("IndexationSettings", "ApplyTLA", "1"));
  EXPECT_NO_THROW(dico->initialise());
  EXPECT_TRUE(dico->checkTLARules());

  // A match output file outside the output directory is refused.
  Make(pemb_test::StandardModel()
           .Setting("IndexationSettings", "ApplyTLA", "1")
           .Setting("IndexationSettings", "TLAOutputMode", "xml")
           .Setting("IndexationSettings", "TLAOutputFile", "../links.txt"));
  try {
    dico->initialise();
    FAIL() << "a file outside the output directory";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 1003);
    EXPECT_NE(e.getMessage().find("../links.txt"), std::string::npos) << e.getMessage();
  }
  // After the refusal the match output stays uninitialised.
  EXPECT_FALSE(dico->getMatchOutput().isInitialised());
}

// A dictionary built on a bare project with no resource throws code 1211, the same code the
// free-standing concept calls raise.
TEST(DicoWithoutResource, RaisesProblemInitializingExtractor) {
  pemb_test::RecordingCallback callback;
  DvmProjectImp0 project(callback);
  try {
    DvmDico dico(project);
    FAIL() << "a dictionary needs the project's resource";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 1211);
  }
}

}  // namespace

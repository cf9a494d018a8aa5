// The driver's steps after the corpus loop: which candidates reach the
// concept trie and under which form, the forcing and typing steps and their
// messages, and the listing of the extracted concepts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/tests/extraction_test_util.h"
#include "common/CException.h"
#include "common/StringUtil.h"
#include "testsupport/ErrorCode.h"

namespace {

using namespace PEMB;
using pemb_test::ExtractionRun;
using pemb_test::StandardModel;

// A candidate as extraction leaves it in the map.
DvmConcept* AddCandidate(ExtractionRun& run, const std::string& form, int typeId, int count = 1) {
  // Type 0 makes an excluded-term match type; every other type makes an indexed term.
  DvmConcept* concept = run.dico->getConceptFactory().createTerm(
      typeId == 0 ? MATCH_EXCLUDED_TERM : MATCH_INDEXED_TERM, *run.dico, form, typeId);
  concept->incrementXtrCounter(count);
  return run.dico->getExtractedConcepts().add(form, concept);
}

TEST(CandidateCopy, ControlsDecideWhichCandidatesReachTheTrie) {
  // The form is longer than any work buffer, and it must still reach the trie unchanged.
  const std::string longWord(300, 'x');
  struct Case {
    const char* name;
    const char* language;
    std::vector<std::string> keywords;
    int maxWords;
    std::string form;
    int typeId;
    const char* copiedAs;  // null: refused
  } const cases[] = {
      {"typed: no control", "en", {}, 10, "acme (corp", 3, "acme (corp"},
      {"unclosed parenthesis", "en", {}, 10, "acme (corp", -1, nullptr},
      {"matching parentheses", "en", {}, 10, "acme (corp)", -1, "acme (corp)"},
      {"unbalanced brackets", "en", {}, 10, "acme [corp", -1, nullptr},
      {"unbalanced braces", "en", {}, 10, "acme {corp", -1, nullptr},
      {"type 0 goes through the controls", "en", {}, 10, "acme (corp", 0, nullptr},
      {"colon", "en", {}, 10, "ratio: high", -1, nullptr},
      {"possessive in English", "en", {}, 10, "john's", -1, nullptr},
      {"possessive in Dutch", "nl", {}, 10, "john's", -1, "john's"},
      {"the keyword alone", "en", {"inc"}, 10, "inc", -1, nullptr},
      {"the keyword twice", "en", {"inc"}, 10, "inc inc", -1, nullptr},
      {"keyword and a word", "en", {"inc"}, 10, "inc bank", -1, "inc bank"},
      {"keywords compare case", "en", {"inc"}, 10, "Inc", -1, "Inc"},
      {"four words over three", "en", {}, 3, "big red bank loan", -1, nullptr},
      {"three words", "en", {}, 3, "big red bank", -1, "big red bank"},
      {"French apostrophe joined", "fr", {}, 10, "l' avion", -1, "l'avion"},
      {"English apostrophe kept", "en", {}, 10, "l' avion", -1, "l' avion"},
      {"French at-sign word with apostrophe",
       "fr",
       {},
       10,
       "contact o'neil@x.com",
       -1,
       "o'neil@x.com"},
      {"English at-sign word kept whole",
       "en",
       {},
       10,
       "contact o'neil@x.com",
       -1,
       "contact o'neil@x.com"},
      {"French at-sign word without apostrophe",
       "fr",
       {},
       10,
       "contact neil@x.com",
       -1,
       "contact neil@x.com"},
      {"a form longer than any work buffer", "en", {}, 10, longWord, -1, longWord.c_str()},
  };
  // Each case gets a fresh run, so the keywords, the word limit and the language of one case
  // cannot affect the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtractionRun run(StandardModel()
                          .Setting("DocumentSettings", "Language", c.language)
                          .Setting("DocumentSettings", "MainLanguage", c.language));
    // The resource is set before initialise so the copy step sees these controls.
    run.resource().substKeywords = c.keywords;
    run.resource().maxWords = c.maxWords;
    run.driver().initialise();
    AddCandidate(run, c.form, c.typeId);
    run.driver().copyConceptsToTreeContainer();
    // After the copy the driver is no longer initialised, whatever happened to the candidate.
    EXPECT_FALSE(run.driver().isInitialised()) << "the copy ends the run's data";
    if (c.copiedAs == nullptr) {
      // A refused candidate must not be findable in the trie under its own form.
      EXPECT_EQ(run.dico->findConceptIndexAndSup(c.form), nullptr);
    } else {
      DvmConcept* copied = run.dico->findConceptIndexAndSup(c.copiedAs);
      ASSERT_NE(copied, nullptr);
      EXPECT_EQ(std::string(copied->getForm()), c.copiedAs);
    }
    // Refusal and rewriting change only the trie; the candidate map still holds the original form.
    EXPECT_NE(run.candidate(c.form), nullptr) << "the map keeps every candidate";
  }
}

TEST(CandidateCopy, TheMoreFrequentFormBecomesTheSurface) {
  // "Bank" is counted twice, and "bank" once or three times: it becomes the surface only when it
  // is counted more often.
  for (int later : {1, 3}) {
    ExtractionRun run;
    run.driver().initialise();
    AddCandidate(run, "Bank", 5, 2);
    AddCandidate(run, "bank", 5, later);
    run.driver().copyConceptsToTreeContainer();
    DvmConcept* concept = run.dico->findConceptIndexAndSup("bank");
    ASSERT_NE(concept, nullptr);
    EXPECT_EQ(std::string(concept->getForm()), later > 2 ? "bank" : "Bank") << later;
  }
}

TEST(CandidateCopy, TypeZeroConceptTakesTheCandidatesType) {
  ExtractionRun run;
  run.driver().initialise();
  // An existing concept of type 0 takes type 5 from the candidate when the copy merges them.
  run.dico->addTerm("bank", 0, pemb_test::kNext);
  AddCandidate(run, "bank", 5);
  run.driver().copyConceptsToTreeContainer();
  EXPECT_EQ(run.dico->findConceptIndexAndSup("bank")->getTypeId(), 5);
}

TEST(ForcingAndTyping, StepsAndTheirMessages) {
  struct Case {
    const char* name;
    const char* language;
    bool forcing;
    std::vector<int> codes;  // the messages sent, in order
  } const cases[] = {
      {"forcing", "en", true, {1903, 1293, 1294, 1903}},
      {"forcing in language 12", "jp", true, {}},
      {"typing", "en", false, {}},
      {"typing in language 12", "jp", false, {1904, 1904}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExtractionRun run(StandardModel()
                          .Setting("DocumentSettings", "Language", c.language)
                          .Setting("DocumentSettings", "MainLanguage", c.language));
    run.resource().extractForced = {"credit line"};
    // This call only builds the driver; it is not initialised before forcing or typing.
    run.driver();
    if (c.forcing) {
      run.driver().doTermForcing();
    } else {
      run.driver().doTermTyping();
    }
    std::vector<int> sent;
    for (const CMessage& m : run.callback.messages()) sent.push_back(m.getMessageID());
    // The message codes are compared as a sequence, so both their order and their repeats matter.
    EXPECT_EQ(sent, c.codes);
    // The forced concept is checked only where forcing sent its messages; it must carry the forced
    // flag and type 1.
    if (c.forcing && !c.codes.empty()) {
      DvmConcept* forced = run.dico->findConcept("credit line");
      ASSERT_NE(forced, nullptr);
      EXPECT_TRUE(forced->isForcedTerm());
      EXPECT_EQ(forced->getTypeId(), 1);
    }
  }
}

TEST(ForcingAndTyping, CancellationStopsForcingBeforeAnyWork) {
  ExtractionRun run;
  run.resource().extractForced = {"credit line"};
  run.driver();
  // The cancellation is requested before forcing starts, so the call ends with code 0 and no
  // forced concept appears.
  run.callback.requestCancel();
  EXPECT_EQ(pemb_test::ErrorCode([&] { run.driver().doTermForcing(); }), 0);
  EXPECT_EQ(run.dico->findConcept("credit line"), nullptr);
}

TEST(ForcingAndTyping, ForceTypeAndTypeGiveConceptsTheirTypes) {
  ExtractionRun run;
  run.driver();
  DvmConcept* loan = run.dico->addTerm("loan", -1, pemb_test::kNext);
  run.driver().forceType();
  EXPECT_EQ(run.texts(1295), std::vector<std::string>{"Typing: force types"});
  // With no forced type naming "loan", forceType sends only its step message and leaves the type
  // at -1.
  EXPECT_EQ(loan->getTypeId(), -1) << "no forced type names it";
}

TEST(SaveConcepts, ListsSurfaceTypeCountsAndForcedFlag) {
  ExtractionRun run;
  run.driver();
  DvmConcept* bank = run.dico->addTerm("bank", 5, pemb_test::kNext);
  bank->incrementXtrCounter(3);
  bank->setForcedTerm(true);
  DvmConcept* loan = run.dico->addTerm("loan", 6, pemb_test::kNext);
  loan->incrementXtrCounter(2);
  const std::string path = run.rootDir.file("concepts.txt");
  run.driver().save(path);
  std::string content;
  xt::StringUtil::readFileToString(path, content);
  // Each line gives the surface, the type name, the count, 0 and the forced flag; in this model
  // types 5 and 6 are named Organization and Location.
  EXPECT_EQ(content, "bank,Organization,3,0,1\nloan,Location,2,0,0\n");
}

TEST(SaveConcepts, AFileThatCannotBeWrittenRaisesNamingIt) {
  ExtractionRun run;
  run.driver();
  run.dico->addTerm("bank", 5, pemb_test::kNext);
  // One path has a missing directory and the other is a device on which writes fail, so the
  // failure comes once from opening and once from writing.
  for (const std::string& path :
       {run.rootDir.file("missing/dir/concepts.txt"), std::string("/dev/full")}) {
    try {
      run.driver().save(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const CException& error) {
      // Both failures must raise code 1003 with a message that names the path.
      EXPECT_EQ(error.getErrorCode(), 1003) << path;
      EXPECT_NE(error.getMessage().find(path), std::string::npos) << error.getMessage();
    }
  }
}

}  // namespace

// The extraction road: one document's walk into candidates, the driver's
// corpus loop with its messages, converter and failures, the run's
// documents iterator, and the loading of the run's language data.
#include <gtest/gtest.h>

#include <ctime>
#include <iterator>
#include <list>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/tests/CountingConverter.h"
#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryParser.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "Extractor/src/dvmExtractComponent/tests/extraction_test_util.h"
#include "Extractor/src/patterns/Sentence.h"
#include "common/CException.h"
#include "testsupport/ErrorCode.h"

namespace {

using namespace PEMB;
using pemb_test::CountingConverter;
using pemb_test::ExtractionRun;
using pemb_test::StandardModel;

using Counts = std::vector<std::pair<std::string, int>>;

// A run whose dictionary knows a few nouns and one multi-word entry that no
// pattern covers.
void KnowSomeTerms(ExtractionRun& run) {
  // Each entry is a form and a code separated by a tab; the only pattern, "nn", covers two nouns,
  // and the code "x" of "credit card" is in no pattern.
  run.resource().userAdded = {"bank\tn", "loan\tn", "credit card\tx"};
  run.resource().patterns = {"nn"};
  run.resource().uniterms = false;
}

// A processor clock that runs 10 s at each reading, so every progress
// update asks about cancelling.
std::clock_t racingClock() {
  // The static reading carries over between calls and between tests in the same process.
  static std::clock_t now = 0;
  return now += 10 * CLOCKS_PER_SEC;
}

TEST(ExtractOneDoc, WalksRunsIntoCandidates) {
  // "bank loan" has 9 characters: a minimum of 10 keeps it out of the progress, 9 counts it but
  // does not walk it, and 8 walks it, so walking needs a length strictly above the minimum.
  struct Case {
    const char* name;
    const char* language;
    std::string text;
    int minChars;
    bool oneParse;
    uint64_t started;   // documents counted in the progress
    size_t segments;    // of the document afterwards
    Counts candidates;  // form and occurrence counter; -1: no candidate
  } const cases[] = {
      {"shorter than the minimum", "en", "bank loan", 10, true, 0, 0, {{"bank loan", -1}}},
      {"exactly the minimum: counted, not walked",
       "en",
       "bank loan",
       9,
       true,
       1,
       0,
       {{"bank loan", -1}}},
      {"one byte over the minimum", "en", "bank loan", 8, true, 1, 1, {{"bank loan", 1}}},
      {"a negative minimum stops every text",
       "en",
       "bank loan",
       -1,
       true,
       0,
       0,
       {{"bank loan", -1}}},
      {"language 12: counted, not walked", "jp", "bank loan", 0, true, 1, 0, {{"bank loan", -1}}},
      {"two paragraph breaks start one segment",
       "en",
       "bank loan\n\n\n\nloan bank",
       0,
       true,
       1,
       2,
       {{"bank loan", 1}, {"loan bank", 1}}},
      {"a break with no run before it starts none",
       "en",
       "\n\nbank loan",
       0,
       true,
       1,
       1,
       {{"bank loan", 1}}},
      {"one form twice is one candidate",
       "en",
       "bank loan. bank loan",
       0,
       true,
       1,
       1,
       {{"bank loan", 2}}},
      {"one-pass off: counted in the concept only",
       "en",
       "bank loan",
       0,
       false,
       1,
       0,
       {{"bank loan", 1}}},
      {"a multi-word entry no pattern covers: type 0, never counted",
       "en",
       "credit card.",
       0,
       true,
       1,
       0,
       {{"credit card", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Language and main language are set together for each case.
    ExtractionRun run(StandardModel()
                          .Setting("DocumentSettings", "Language", c.language)
                          .Setting("DocumentSettings", "MainLanguage", c.language));
    KnowSomeTerms(run);
    // Language 12 loads nothing; the walk is then given an English
    // driver's data, as the facade never reaches it otherwise.
    ExtractionRun english;
    KnowSomeTerms(english);
    english.driver().initialise();
    run.driver();
    std::unique_ptr<LanguageDictionnaryParser> parser(
        english.driver().createLanguageDictionnaryParser(64));
    DocumentProcessorItemUser item;
    item.setText(c.text.c_str());
    Document document;
    ParseProgress& progress = run.driver().getProgress();
    // The progress counter only grows, so the case checks the difference made by this one
    // document.
    const uint64_t before = progress.startedDocuments;
    // The English parser and patterns are passed even when the run's own language is "jp".
    document.extractOneDoc(*run.dico, progress, 0, item, parser.get(),
                           english.driver().getPatterns(), c.minChars, c.oneParse, false);
    EXPECT_EQ(progress.startedDocuments - before, c.started);
    EXPECT_EQ(document.getNbSegments(), c.segments);
    for (const auto& expected : c.candidates) {
      DvmConcept* concept = run.candidate(expected.first);
      // A negative expected counter means the form must not be a candidate at all.
      if (expected.second < 0) {
        EXPECT_EQ(concept, nullptr) << expected.first;
        continue;
      }
      ASSERT_NE(concept, nullptr) << expected.first;
      EXPECT_EQ(concept->getXtrCounter(), expected.second) << expected.first;
      // A counter of 0 marks the excluded multi-word entry, typed 0.
      if (expected.second == 0) {
        EXPECT_EQ(concept->getTypeId(), 0);
        EXPECT_EQ(concept->getMatchType(), MATCH_EXCLUDED_TERM);
      } else {
        // Other candidates are given a type when made and never keep the untyped value -1.
        EXPECT_NE(concept->getTypeId(), -1) << "typed when made";
      }
    }
  }
}

// The plain reading of a run's handling: the whole cut first, then each
// candidate found, typed, counted and added to the sentence in turn.
void HandleRunPlainly(DvmDico& dico, Document& document, PoSManager& patterns,
                      std::list<LanguageDictionnaryTerm>& run, bool count, Sentence& sentence) {
  // The whole run is cut into candidates in one go before any of them is looked up.
  std::vector<DvmConcept> candidates = patterns.flush(run);
  for (const DvmConcept& candidate : candidates) {
    // Unknown words go into the sentence with type -1 and get no dictionary entry.
    if (candidate.getMatchType() == MATCH_UNKNOWN_WORD) {
      sentence.addToken(candidate.getForm(), 0, -1, nullptr);
      sentence.setValid();
      continue;
    }
    // Finds or makes the extracted concept for the form; a null result adds nothing to the
    // sentence.
    DvmConcept* concept = dico.getExtractedConcepts().addMatch(
        dico, candidate.getForm(), candidate.getTypeId(), candidate.isInflectedTerm());
    if (concept == nullptr) continue;
    // An untyped concept is typed by the dictionary before it is counted.
    if (concept->getTypeId() == -1) dico.forceTypeConcept(concept);
    // Type 0 concepts are never counted but still enter the sentence.
    if (concept->getTypeId() != 0) {
      // With counting on, the count goes through the dictionary with the document; otherwise only
      // the concept's own counter moves.
      if (count) {
        dico.incrementCounterWithoutGrpDoc(document, *concept);
      } else {
        concept->incrementXtrCounter(1);
      }
    }
    sentence.addToken(concept->getForm(), 0, concept->getTypeId(), nullptr);
    sentence.setValid();
  }
}

std::vector<std::string> TokensOf(const Sentence& sentence) {
  std::vector<std::string> tokens;
  // Each token is written as type|value|tag, so two sentences compare as plain string lists.
  for (unsigned n = 0; n < sentence.getNbToken(kAnyTokenType); ++n) {
    const Token* token = sentence.getNthToken(n, kAnyTokenType);
    tokens.push_back(std::to_string(token->getType()) + "|" + token->getValue() + "|" +
                     std::to_string(token->getTag()));
  }
  return tokens;
}

// Every candidate with its id, type, counter and kind, in form order.
std::vector<std::string> CandidatesOf(DvmDico& dico) {
  std::vector<std::string> out;
  for (const auto& entry : dico.getExtractedConcepts().getConcepts()) {
    const DvmConcept& concept = *entry.second;
    // One line per concept: form, id, type, counter and match type.
    out.push_back(std::string(entry.first) + "|" + std::to_string(concept.getId()) + "|" +
                  std::to_string(concept.getTypeId()) + "|" +
                  std::to_string(concept.getXtrCounter()) + "|" +
                  std::to_string(concept.getMatchType()));
  }
  return out;
}

// Random runs, some of many candidates, handled by manageExtractedTerms and
// by the plain reading in two equal runs: the same concepts (ids, types,
// counters), segment counts, sentence tokens and traces.
TEST(ManageExtractedTerms, RandomRunsAsThePlainReading) {
  // Both runs are built the same way, so equal handling gives equal ids.
  ExtractionRun fast;
  ExtractionRun plain;
  for (ExtractionRun* run : {&fast, &plain}) {
    run->resource().patterns = {"nn", "an", "ann", "aan", "Z"};
    // With details on, the trace messages compared at the end are sent.
    run->callback.sendDetails = true;
    run->driver().initialise();
  }
  const char* const forms[] = {"bank",  "loan", "rate",   "fund",        "cash",
                               "bank'", "o'",   "risk's", "credit card", "tax law"};
  const char* const codes[] = {"n", "a", "u", "an", "na", "x", "Z", "nZ", "uZ"};
  const int forcedTypes[] = {-1, 0, 1, 2};
  // A fixed seed keeps every round the same from one test run to the next.
  std::mt19937 random(7);
  Document fastDocument;
  Document plainDocument;
  fastDocument.init(1, "", 0, "", "", 0);
  plainDocument.init(1, "", 0, "", "", 0);
  Sentence fastSentence;
  Sentence plainSentence;
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::list<LanguageDictionnaryTerm> run;
    // Runs are 1 to 45 terms long.
    const int length = 1 + static_cast<int>(random() % 45);
    for (int i = 0; i < length; ++i) {
      // Drawn one after the other: the order of a call's arguments is the
      // compiler's.
      const char* const form = forms[random() % std::size(forms)];
      LanguageDictionnaryTerm term(form, codes[random() % std::size(codes)]);
      // About one term in eight is forced, with a type drawn from -1, 0, 1 and 2.
      if (random() % 8 == 0) {
        term.setForced(true);
        term.setTypeId(forcedTypes[random() % std::size(forcedTypes)]);
      }
      term.setInflected(random() % 2 == 0);
      run.push_back(term);
    }
    // The copy feeds the plain reading, as manageExtractedTerms empties the list it is given.
    std::list<LanguageDictionnaryTerm> copy = run;
    // Counting is off in about a quarter of the rounds.
    const bool count = random() % 4 != 0;
    // About one round in five opens a new segment in both documents.
    if (random() % 5 == 0) {
      fast.dico->addSegment(fastDocument);
      plain.dico->addSegment(plainDocument);
    }
    bool links = true;
    int reserved = 0;
    int offset = 0;
    // Each round starts both sentences empty.
    fastSentence.init();
    plainSentence.init();
    fastDocument.manageExtractedTerms(*fast.dico, run, fast.driver().getPatterns(), count, links,
                                      fastSentence, reserved, offset);
    HandleRunPlainly(*plain.dico, plainDocument, plain.driver().getPatterns(), copy, count,
                     plainSentence);
    // The handled run is consumed.
    EXPECT_TRUE(run.empty());
    ASSERT_EQ(TokensOf(fastSentence), TokensOf(plainSentence));
    ASSERT_EQ(fastSentence.isValid(), plainSentence.isValid());
  }
  // The current segment is closed before the segment counts are compared.
  fastDocument.endCurrentSegment();
  plainDocument.endCurrentSegment();
  EXPECT_EQ(CandidatesOf(*fast.dico), CandidatesOf(*plain.dico));
  EXPECT_EQ(pemb_test::SegmentCounts(fastDocument), pemb_test::SegmentCounts(plainDocument));
  EXPECT_EQ(fast.texts(1216), plain.texts(1216));
  EXPECT_EQ(fast.texts(1215), plain.texts(1215));
  // The trace with code 1215 must be non-empty, so its comparison above checks something.
  EXPECT_FALSE(fast.texts(1215).empty());
}

// The walk of extractOneDoc read plainly: each run handled at its end by
// manageExtractedTerms, a paragraph break after a run opening a segment.
void WalkRunByRun(DvmDico& dico, Document& document, LanguageDictionnaryParser& parser,
                  PoSManager& patterns, const std::string& text) {
  std::list<LanguageDictionnaryTerm> run;
  Sentence sentence;
  bool links = false;
  int reserved = 0;
  int offset = 0;
  // The term factory is reset before the text is parsed and again after each handled run.
  parser.getTermFactory().reset();
  parser.setText(text.begin(), text.end());
  while (parser.hasMore()) {
    MatchedElem* term = parser.next();
    const MATCH_TYPE kind = term->getMatchType();
    // Everything but punctuation, paragraph breaks and sentence ends adds to the run.
    if (kind != MATCH_PUNCTUATION && kind != MATCH_PARAGRAPH && kind != MATCH_SENTENCE_END) {
      run.push_back(*static_cast<LanguageDictionnaryTerm*>(term));
      continue;
    }
    // A break with no run before it handles nothing and opens no segment.
    if (run.empty()) continue;
    document.manageExtractedTerms(dico, run, patterns, true, links, sentence, reserved, offset);
    // Only a paragraph break that ends a run opens a new segment.
    if (kind == MATCH_PARAGRAPH) dico.addSegment(document);
    parser.getTermFactory().reset();
  }
  // A trailing run with no break after it is still handled.
  if (!run.empty()) {
    document.manageExtractedTerms(dico, run, patterns, true, links, sentence, reserved, offset);
  }
  document.endCurrentSegment();
}

// extractOneDoc finds and counts each run's candidates a few runs after
// cutting it; random texts of runs and paragraphs of every length give the
// same concepts (ids, types, counters) and segment counts as the plain walk.
TEST(ExtractOneDoc, LaggedLookupsAsTheRunByRunWalk) {
  ExtractionRun lagged;
  ExtractionRun plain;
  for (ExtractionRun* run : {&lagged, &plain}) {
    // Both runs get the same terms and patterns, so their ids stay in step.
    run->resource().userAdded = {"bank\tn", "loan\tn", "rate\ta", "fund\tn", "credit card\tx"};
    run->resource().patterns = {"n", "nn", "an", "ann"};
    run->driver().initialise();
  }
  // "zqx" is in no dictionary and stands as an unknown word.
  const char* const words[] = {"bank", "loan", "rate", "fund", "credit card", "zqx"};
  // Spaces make half the breaks, so runs often grow long.
  const char* const breaks[] = {" ", " ", " ", ", ", ". ", "\n\n"};
  std::unique_ptr<LanguageDictionnaryParser> laggedParser(
      lagged.driver().createLanguageDictionnaryParser(64));
  std::unique_ptr<LanguageDictionnaryParser> plainParser(
      plain.driver().createLanguageDictionnaryParser(64));
  std::mt19937 random(3);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::string text;
    // The count falls from a random value below 300 down to 0, giving 1 to 300 words.
    for (int n = static_cast<int>(random() % 300); n >= 0; --n) {
      text += words[random() % 6];
      text += breaks[random() % 6];
    }
    DocumentProcessorItemUser item;
    item.setText(text.c_str());
    Document laggedDocument;
    Document plainDocument;
    // Both documents get the same id each round.
    laggedDocument.init(round, "", 0, "", "", 0);
    plainDocument.init(round, "", 0, "", "", 0);
    laggedDocument.extractOneDoc(*lagged.dico, lagged.driver().getProgress(), 0, item,
                                 laggedParser.get(), lagged.driver().getPatterns(), 0, true, false);
    WalkRunByRun(*plain.dico, plainDocument, *plainParser, plain.driver().getPatterns(), text);
    // The dictionaries keep growing over the rounds, so every round compares everything counted so
    // far.
    ASSERT_EQ(pemb_test::SegmentCounts(laggedDocument), pemb_test::SegmentCounts(plainDocument));
    ASSERT_EQ(CandidatesOf(*lagged.dico), CandidatesOf(*plain.dico));
  }
}

// A walk that fails after a run (here cancelled at the progress update that
// follows it) has still counted that run, as it would without the lag.
TEST(ExtractOneDoc, AFailureStillCountsTheRunsBeforeIt) {
  ExtractionRun run;
  KnowSomeTerms(run);
  run.driver().initialise();
  std::unique_ptr<LanguageDictionnaryParser> parser(
      run.driver().createLanguageDictionnaryParser(64));
  ParseProgress& progress = run.driver().getProgress();
  // Each reading moves the clock 10 s ahead, so every progress update asks about cancelling, and
  // the callback cancels at the first question.
  progress.clock = &racingClock;
  run.callback.cancelAfter(0);
  DocumentProcessorItemUser item;
  item.setText("bank loan, loan bank.");
  Document document;
  document.init(1, "", 0, "", "", 0);
  // ErrorCode reports the cancellation as code 0.
  EXPECT_EQ(pemb_test::ErrorCode([&] {
              document.extractOneDoc(*run.dico, progress, 0, item, parser.get(),
                                     run.driver().getPatterns(), 0, true, false);
            }),
            0);
  ASSERT_NE(run.candidate("bank loan"), nullptr);
  // The run before the comma was counted once before the cancelling update.
  EXPECT_EQ(run.candidate("bank loan")->getXtrCounter(), 1);
  EXPECT_EQ(run.candidate("loan bank"), nullptr) << "the walk stopped before it";
}

TEST(ExtractionDriver, Language12FailsWith1305) {
  ExtractionRun run(StandardModel()
                        .Setting("DocumentSettings", "Language", "jp")
                        .Setting("DocumentSettings", "MainLanguage", "jp"));
  std::string corpus;
  // Round 0 tries initialise and round 1 tries extract, and each must throw the same error.
  for (int round = 0; round < 2; ++round) {
    try {
      if (round == 0) {
        run.driver().initialise();
      } else {
        run.driver().extract(corpus, EXTRACT_CORPUS_REPOSITORY);
      }
      // Reached only when the call in that round did not throw.
      ADD_FAILURE() << "no error in round " << round;
    } catch (const CException& error) {
      EXPECT_EQ(error.getErrorCode(), 1305);
      EXPECT_EQ(error.getMessage(), "No Japanese Analyzer available in this environment");
    }
  }
}

TEST(ExtractionDriver, ExtractsTheCorpusAndReports) {
  struct Case {
    const char* name;
    std::vector<std::string> records;
    int kept, skipped;
    int conversions;
    Counts candidates;
  } const cases[] = {
      {"empty corpus: no converter, the copy still runs", {}, 0, 0, 0, {}},
      {"kept and skipped records", {"the bank loan is due.", "x"}, 1, 1, 1, {{"bank loan", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingConverter converter;
    ExtractionRun run;
    KnowSomeTerms(run);
    // Records shorter than 5 characters are skipped, so "x" is skipped and the sentence is kept.
    run.resource().minChars = 5;
    for (const std::string& record : c.records) run.addRecord(record);
    std::string corpus;
    EXPECT_EQ(run.driver().extract(corpus, EXTRACT_CORPUS_REPOSITORY), 0);
    // The converter is set up once when there are records and not at all for an empty corpus; zero
    // open converters means each was closed.
    EXPECT_EQ(CountingConverter::initialised(), c.conversions);
    EXPECT_EQ(CountingConverter::open(), 0);
    EXPECT_EQ(CountingConverter::wrongTokens(), 0);
    // Exactly one summary message, code 1190, with the kept and skipped counts.
    EXPECT_EQ(run.texts(1190),
              std::vector<std::string>{"Preprocessing results: " + std::to_string(c.kept) +
                                       " documents kept - " + std::to_string(c.skipped) +
                                       " documents skipped"});
    // One warning, code 1188, for each skipped record.
    const std::vector<std::string> warnings = run.texts(1188);
    EXPECT_EQ(warnings.size(), static_cast<size_t>(c.skipped));
    for (const std::string& warning : warnings) {
      EXPECT_EQ(warning.rfind("Skipped document: ", 0), 0u) << warning;
    }
    EXPECT_FALSE(run.driver().isInitialised()) << "the copy ends the run's data";
    for (const auto& expected : c.candidates) {
      // The candidate is looked up in the dictionary the run was copied into, with its counter.
      DvmConcept* copied = run.dico->findConceptIndexAndSup(expected.first);
      ASSERT_NE(copied, nullptr) << expected.first;
      EXPECT_EQ(copied->getXtrCounter(), expected.second);
    }
  }
}

TEST(ExtractionDriver, CancellationReleasesTheConverterAndStops) {
  struct Case {
    const char* name;
    int pollsBeforeCancel;  // -1: asked before extract
    int conversions;
  } const cases[] = {
      {"asked before: nothing read", -1, 0},
      {"during the loop: the converter is released first", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingConverter converter;
    ExtractionRun run;
    KnowSomeTerms(run);
    run.addRecord("the bank loan is due.");
    run.addRecord("the loan bank is open.");
    run.driver().getProgress().clock = &racingClock;
    if (c.pollsBeforeCancel < 0) {
      // Cancelling before extract: no record is read and no converter is set up.
      run.callback.requestCancel();
    } else {
      // Cancelling at the second question about cancelling, after the converter is set up for the
      // loop.
      run.callback.cancelAfter(c.pollsBeforeCancel);
    }
    std::string corpus;
    EXPECT_EQ(
        pemb_test::ErrorCode([&] { run.driver().extract(corpus, EXTRACT_CORPUS_REPOSITORY); }), 0);
    EXPECT_EQ(CountingConverter::initialised(), c.conversions);
    EXPECT_EQ(CountingConverter::open(), 0);
    // A cancelled extract sends no summary message.
    EXPECT_TRUE(run.texts(1190).empty()) << "no summary after a failure";
  }
}

TEST(ExtractionDriver, LanguageUserTermsBringTheirInflections) {
  struct Case {
    const char* line;
    bool inflected;
  } const cases[] = {
      {"credit card\ts\t1", true},
      {"credit card\ts\t0", false},
      {"credit card\tu\t1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ExtractionRun run;
    // Each line gives form, code and a flag; the case says whether the plural form is added to the
    // language dictionary.
    run.resource().languageUserAdded = {c.line};
    run.driver().initialise();
    LanguageDictionnaryManager& dictionary = run.driver().getLanguageDictionary();
    ASSERT_NE(dictionary.findTerm("credit card"), nullptr);
    LanguageDictionnaryTerm* plural = dictionary.findTerm("credit cards");
    // Only code "s" with flag 1 brings in "credit cards", which keeps the code "s".
    EXPECT_EQ(plural != nullptr, c.inflected);
    if (plural != nullptr) {
      EXPECT_EQ(plural->getPoSText(), "s");
    }
  }
}

TEST(ExtractionDriver, SecondInitialiseChangesNothingAndUninitialiseFrees) {
  ExtractionRun run;
  run.resource().userAdded = {"bank\tn"};
  run.driver().initialise();
  run.resource().userAdded = {"loan\tn"};
  // A second initialise ignores the changed resource: "bank" stays and "loan" never arrives.
  run.driver().initialise();
  EXPECT_NE(run.driver().getLanguageDictionary().findTerm("bank"), nullptr);
  EXPECT_EQ(run.driver().getLanguageDictionary().findTerm("loan"), nullptr);
  EXPECT_NE(run.dico->getTermTyper(0), nullptr);
  // Uninitialising drops the term typer and empties the language dictionary.
  run.driver().uninitialise();
  EXPECT_EQ(run.dico->getTermTyper(0), nullptr);
  EXPECT_EQ(run.driver().getLanguageDictionary().findTerm("bank"), nullptr);
  run.driver().initialise();
  // The paragraph separator is found again after a new initialise.
  EXPECT_NE(run.driver().getLanguageDictionary().findTerm("\n\n"), nullptr)
      << "the separators come back for the next language";
}

// An item with a source text of its own.
class SourceItem : public DocumentProcessorItemUser {
 public:
  // Returns this item's own source text in place of the base class's.
  const char* getOriginalText() override { return source.c_str(); }
  std::string source;
};

// The warning reads "Skipped document: " then the path, the extraction id in brackets when there
// is one, and "- Bad filtering" for code 1200; for the ".db" path the source is put in brackets,
// cut to 100 characters with "..." when longer.
TEST(ExtractionDriver, SkippedDocumentWarningText) {
  const std::string hundred(100, 'a');
  const std::string longer = hundred + std::string(50, 'b');
  struct Case {
    const char* name;
    std::string path, extractId, source;
    std::string expected;
  } const cases[] = {
      {"with an extraction id", "a.txt", "e7", "", "Skipped document: a.txt[e7]- Bad filtering"},
      {"without: the path alone", "a.txt", "", "", "Skipped document: a.txt- Bad filtering"},
      {"db: the source cut at 100", "t.db", "", longer,
       "Skipped document: t.db[" + hundred + "...]- Bad filtering"},
      {"db: 100 characters whole", "t.db", "", hundred,
       "Skipped document: t.db[" + hundred + "]- Bad filtering"},
  };
  for (const Case& c : cases) {
    SourceItem item;
    item.setPath(c.path.c_str());
    item.setExtractId(c.extractId.c_str());
    item.source = c.source;
    item.setSkippedErrorCode(1200);
    EXPECT_EQ(skippedDocumentText(item), c.expected) << c.name;
  }
}

TEST(ExtractionRunDocuments, MiddleDocumentSkippedGivesOneEmptyView) {
  ExtractionRun run;
  KnowSomeTerms(run);
  run.resource().minChars = 5;
  run.addRecord("the bank loan is due.");
  run.addRecord("x");
  run.addRecord("the loan bank, the bank loan.");
  run.driver().initialise();
  // The iterator gives one view per record, in record order.
  std::unique_ptr<IDvmDocumentIterator> documents(run.driver().createDocumentIterator());
  std::vector<std::pair<bool, uint64_t>> views;  // segment present, distinct terms
  while (documents->hasMore()) {
    IDvmDocument* view = documents->next();
    // A skipped record still gives a view, with segment id 0 and no terms.
    views.emplace_back(view->getSegmentId() != 0, view->getNbTerms());
  }
  // Distinct terms: the first record has "bank loan"; the third has "loan bank" and "bank loan".
  EXPECT_EQ(views, (std::vector<std::pair<bool, uint64_t>>{{true, 1}, {false, 0}, {true, 2}}));
}

TEST(ExtractionRunDocuments, CancellationAskedBeforeStopsCreation) {
  ExtractionRun run;
  run.driver().initialise();
  run.callback.requestCancel();
  // Creating the iterator after a cancel request is reported with code 0, and there is nothing to
  // delete.
  EXPECT_EQ(pemb_test::ErrorCode([&] { delete run.driver().createDocumentIterator(); }), 0);
}

}  // namespace

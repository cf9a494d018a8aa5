// The facade's batch road: preprocessing, extraction per language, forcing,
// typing, grouping, indexing, the result iterators and the final save.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmDocumentProcessor/tests/CountingConverter.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/IDvmExtract.h"
#include "Extractor/src/dvmExtractComponent/IDvmType.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "Extractor/src/patterns/tests/TlaModel.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using namespace PEMB;
using pemb_test::CountingConverter;
using pemb_test::ErrorCode;
using pemb_test::kOrg;
using pemb_test::kPerson;
using pemb_test::RecordingCallback;
using pemb_test::TempDir;
using pemb_test::TextModelBuilder;

// Fixture giving each test a scratch directory, a recording callback and a factory-made facade
// bound to that callback; the facade member is declared last so it is destroyed first, while the
// callback it holds by reference still exists.
class BatchRoad : public ::testing::Test {
 protected:
  // Roots the project in the scratch directory, which makes the project at this first call, adds
  // types 5 and 6 to the model and only then builds the resource from it, so the types are part of
  // the resource.
  void Install(TextModelBuilder& model) {
    std::string root = scratch.path();
    facade->setRootDir(root);
    model.Type(5, "Organization", "O").Type(6, "Location", "L");
    facade->setResourceWithXML(model.Get());
  }
  // A new facade on the scratch directory, its callback emptied.
  void Fresh(TextModelBuilder& model) {
    // The old facade is deleted before the callback it references is reassigned; the new facade
    // binds to the same callback member, which now starts with no records.
    facade.reset();
    callback = RecordingCallback();
    facade.reset(DvorexFactory::createDvorex(callback, 0));
    Install(model);
  }
  // Each call adds `count` separate documents; the copy is needed because addDocumentBuffer takes
  // a non-const reference.
  void Records(int count, const std::string& text) {
    for (int i = 0; i < count; ++i) {
      std::string record = text;
      facade->addDocumentBuffer(record);
    }
  }
  // What the callback recorded under one message code, in the order it was sent.
  std::vector<int> Percentages(int code) const { return callback.percentages(code); }
  std::vector<std::string> Texts(int code) const { return callback.texts(code); }
  // The road's steps from extraction to the concepts' post-processing.
  void ExtractForceTypeGroup() {
    // The order matters: concepts must exist before they are copied, forced, typed, grouped and
    // post-processed.
    facade->extractDocuments();
    facade->copyConceptsToTreeContainer();
    facade->doTermForcing();
    facade->doTermTyping();
    facade->doTermGrouping();
    facade->postProcessConcepts();
  }
  // A stored document of a detected language, as a result repository gives it.
  void StoredDocument(int id, const std::string& text, eLang language) {
    // Writes the text to doc<id>.txt and registers it with the document processor as already
    // processed, spanning the whole text in the given language, so extraction sees a detected
    // language per document.
    const std::string path = scratch.writeFile("doc" + std::to_string(id) + ".txt", text);
    facade->getProject()->getDocumentProcessor()->addProcessedDocument(
        path.c_str(), id, 0, 0, static_cast<int>(text.size()), "", language, 238, 0);
  }

  TempDir scratch;
  RecordingCallback callback;
  std::unique_ptr<IDvorex> facade{DvorexFactory::createDvorex(callback, 0)};
};

TEST_F(BatchRoad, PreprocessingReportsEveryIntervalOnce) {
  // Cancelling at the second interval shows where the intervals fall: the
  // share sent there is that of 2 x interval records.
  struct Case {
    const char* name;
    int records;
    // The last share is two intervals over the record count, as a whole percentage with the
    // fraction dropped: 20 of 50 gives 40, 2 of 150 gives 1 (1.33), 4 of 250 gives 1 (1.6), 50 of
    // 2,500 gives 2.
    int lastPercentage;
  } const cases[] = {
      {"50 records: every 10", 50, 40},
      {"150 records: every record", 150, 1},
      {"250 records: every 2", 250, 1},
      {"2,500 records: every 25", 2500, 2},
  };
  for (const Case& c : cases) {
    TextModelBuilder model;
    Fresh(model);
    Records(c.records, "word");
    CountingConverter converter;
    // The callback asks to cancel at its second percentage report, so the last value recorded is
    // the second interval's share.
    callback.cancelAfter(2);
    // A cancelled preprocessing is not an error: no exception leaves the facade.
    EXPECT_EQ(ErrorCode([&] { facade->preprocessDocuments(); }), 0) << c.name;
    const std::vector<int> sent = Percentages(1901);
    ASSERT_FALSE(sent.empty()) << c.name;
    EXPECT_EQ(sent.front(), 0) << c.name;
    EXPECT_EQ(sent.back(), c.lastPercentage) << c.name;
    // Even when cancelled, every converter that was opened has been closed again.
    EXPECT_EQ(CountingConverter::open(), 0) << c.name << ": the converter is released";
  }
}

TEST_F(BatchRoad, PreprocessingCountsKeptAndSkipped) {
  TextModelBuilder model;
  Install(model);
  struct Case {
    const char* name;
    int kept;
    int empty;
    std::vector<int> percentages;
  } const cases[] = {
      {"nothing to read: 0 then 100", 0, 0, {0, 100}},
      {"sized corpus", 20, 0, {0, 50, 100, 100}},
      {"size 0: the share of records read, each skip reported", 0, 20, {0, 50, 100, 100}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty callback and an emptied corpus on the same facade and
    // resource.
    callback = RecordingCallback();
    facade->clearDocuments();
    Records(c.kept, "some words");
    Records(c.empty, "");
    CountingConverter converter;
    // The result is the number of documents kept; empty records are skipped, not counted.
    EXPECT_EQ(facade->preprocessDocuments(), c.kept) << c.name;
    EXPECT_EQ(Percentages(1901), c.percentages) << c.name;
    EXPECT_EQ(Texts(1190), std::vector<std::string>{"Preprocessing results: " +
                                                    std::to_string(c.kept) + " documents kept - " +
                                                    std::to_string(c.empty) + " documents skipped"})
        << c.name;
    // One skip message per empty record; the document name part is empty because a buffer has no
    // path.
    EXPECT_EQ(Texts(1188), std::vector<std::string>(c.empty, "Skipped document: - file too short"))
        << c.name << ": a record is named by its path, here none";
    // The converter is initialised once per preprocessing run, whatever the record count.
    EXPECT_EQ(CountingConverter::initialised(), 1) << c.name;
    EXPECT_EQ(CountingConverter::open(), 0) << c.name;
  }
  // A cancel requested before the call also ends preprocessing without an error code.
  callback.requestCancel();
  EXPECT_EQ(ErrorCode([&] { facade->preprocessDocuments(); }), 0) << "cancelled at the start";
}

TEST_F(BatchRoad, IntakeWithoutResourceAndIdentification) {
  struct Case {
    const char* name;
    std::function<void()> call;
  } const withoutResource[] = {
      {"preprocessing", [&] { facade->preprocessDocuments(); }},
      {"processed documents", [&] { delete facade->getProcessedDocuments(); }},
      {"item", [&] { delete facade->createDocumentProcessorItem(); }},
      {"language of a path",
       [&] {
         std::string path = scratch.path();
         facade->identifyLanguages(path);
       }},
      {"language of a text", [&] { facade->identifyBufferLanguages("text"); }},
      {"extraction", [&] { facade->extractDocuments(); }},
      {"types", [&] { delete facade->createTypeIterator(); }},
      {"post-processing", [&] { facade->postProcessConcepts(); }},
      {"indexing", [&] { facade->indexDocuments(false); }},
  };
  // Before any resource is set there is no project behind these operations, so each one throws
  // 1211.
  for (const Case& c : withoutResource) EXPECT_EQ(ErrorCode(c.call), 1211) << c.name;

  TextModelBuilder model;
  Install(model);
  std::string emptyDirectory = scratch.file("empty");
  // An existing directory that holds no document.
  ASSERT_EQ(system(("mkdir -p " + emptyDirectory).c_str()), 0);
  // With nothing to read, identification answers -1 rather than a language.
  EXPECT_EQ(facade->identifyLanguages(emptyDirectory), -1) << "no document";
  EXPECT_EQ(facade->identifyBufferLanguages(""), -1) << "a skipped text";
  // The text is identified as one document even when it contains path markup, so the answer is the
  // resource's user language.
  EXPECT_EQ(facade->identifyBufferLanguages("<path>/etc/passwd</path> words"),
            facade->getResource()->getUserLanguage())
      << "a text is one document, never a path";
  std::string file =
      scratch.writeFile("one.txt", "Some words of a document long enough to be read as one.");
  EXPECT_EQ(facade->identifyLanguages(file), -1) << "a file type the model does not allow";
  std::unique_ptr<IDocumentProcessorItemIterator> processed(facade->getProcessedDocuments());
  // Identification reads its input on its own; the project's corpus stays empty.
  EXPECT_FALSE(processed->hasMore()) << "identification leaves the project's corpus alone";
}

// Per-language extraction: each detected language is extracted in turn and
// the resource ends on the language with most documents.
TEST_F(BatchRoad, ExtractionPerDetectedLanguage) {
  struct Case {
    const char* name;
    std::vector<eLang> documents;
    eLang endsOn;
    // One extraction per distinct detected language: two for French and English, one for German
    // alone.
    int extractions;
  } const cases[] = {
      {"two English, one French", {LANG_FRENCH, LANG_ENGLISH, LANG_ENGLISH}, LANG_ENGLISH, 2},
      {"two French, one English", {LANG_FRENCH, LANG_ENGLISH, LANG_FRENCH}, LANG_FRENCH, 2},
      {"one language", {LANG_GERMAN}, LANG_GERMAN, 1},
  };
  for (const Case& c : cases) {
    TextModelBuilder model;
    // Setting the language to all makes the user language LANG_ALL, which sends extractDocuments
    // down the preprocess-then-per-language path.
    model.Setting("DocumentSettings", "Language", "all");
    Fresh(model);
    ASSERT_EQ(facade->getResource()->getUserLanguage(), LANG_ALL);
    int id = 1;
    for (eLang language : c.documents) {
      StoredDocument(id++, "The central bank of Paris and the central bank of Rome.", language);
    }
    facade->extractDocuments();
    const std::vector<int> sent = Percentages(1902);
    // Each extraction sends 0 twice on code 1902, so two extractions give four zeros.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0), 2 * c.extractions)
        << c.name << ": each extraction announces its start, then its corpus at 0";
    EXPECT_TRUE(callback.hasMessageId(1901)) << c.name << ": preprocessed first";
    // The resource is left on the language with most documents: French, English, English ends on
    // English.
    EXPECT_EQ(facade->getResource()->getLanguage(), c.endsOn) << c.name;
    std::unique_ptr<IDvmConceptIterator> concepts(facade->createConceptIterator(true));
    EXPECT_TRUE(concepts->hasMore()) << c.name << ": candidates were kept";
  }
}

TEST_F(BatchRoad, ExtractionWithAUserLanguageSkipsPreprocessing) {
  TextModelBuilder model;
  Install(model);
  // With a fixed user language the corpus is extracted once, without preprocessing.
  ASSERT_NE(facade->getResource()->getUserLanguage(), LANG_ALL);
  Records(1, "The central bank lends to the central bank.");
  facade->extractDocuments();
  EXPECT_FALSE(callback.hasMessageId(1901));
  std::string form = "bank";
  ASSERT_NE(facade->findConceptByForm(form), nullptr);
  // Clearing the extraction empties the concept dictionary, so earlier lookups find nothing.
  facade->clearExtraction();
  EXPECT_EQ(facade->findConceptByForm(form), nullptr) << "cleared";
  std::unique_ptr<IDvmConceptIterator> concepts(facade->createConceptIterator(false));
  EXPECT_FALSE(concepts->hasMore());
  EXPECT_EQ(facade->extractDocuments(), 0)
      << "again over the corpus; nothing saved in a repository";
}

TEST_F(BatchRoad, TheWholeRoadWithResultsNotSaved) {
  TextModelBuilder model;
  model.Setting("DocumentSettings", "Language", "all")
      .Setting("ExtractionSettings", "SaveResultInRepository", "0");
  // With results not saved in a repository, the save operations later on the road do nothing and
  // need no output repository.
  Install(model);
  StoredDocument(1, "The central bank of Paris met the central bank of Rome.", LANG_FRENCH);
  StoredDocument(2, "The central bank of Paris raised rates.", LANG_ENGLISH);
  StoredDocument(3, "A central bank in Paris.", LANG_ENGLISH);
  ExtractForceTypeGroup();
  // Two of the three stored documents are English, so the resource ends on English.
  EXPECT_EQ(facade->getResource()->getLanguage(), LANG_ENGLISH);

  // Two indexing passes must give the same lead terms forward and reversed.
  for (int pass = 0; pass < 2; ++pass) {
    facade->indexDocuments(false);
    std::unique_ptr<IDvmConceptIterator> leads(facade->createLeadTermIterator());
    int leadCount = 0;
    while (leads->hasMore()) {
      leads->next();
      ++leadCount;
    }
    std::unique_ptr<IDvmConceptIterator> reverse(facade->createLeadTermReverseOrderIterator());
    int reverseCount = 0;
    while (reverse->hasMore()) {
      reverse->next();
      ++reverseCount;
    }
    EXPECT_EQ(leadCount, reverseCount) << "pass " << pass;
    std::unique_ptr<IDvmIndexedRelationsIterator> relations(
        facade->createIndexedRelationsIterator());
    EXPECT_FALSE(relations->hasMore()) << "no text links";
    std::unique_ptr<IDvmPseudoTermsIterator> pseudoTerms(facade->createPseudoTermsIterator());
    std::unique_ptr<IDvmPseudoTypesIterator> pseudoTypes(facade->createPseudoTypesIterator());
  }
  std::string form = "bank";
  DvmConcept* bank = facade->findConceptByForm(form);
  ASSERT_NE(bank, nullptr);
  // Taken after two passes; if counts accumulated, a third pass would raise it.
  const int afterTwoPasses = bank->getXtrCounter();
  facade->indexDocuments(false);
  EXPECT_EQ(bank->getXtrCounter(), afterTwoPasses) << "each indexing counts from zero";
  facade->postProcessRelations();

  int skipped = 0;
  int total = 0;
  // The counters are added to, not set: total counts at least the three stored documents.
  facade->finaliseRepository(7, &skipped, &total);
  EXPECT_GE(total, 3) << "every document is walked";
  const int once = total;
  const int skippedOnce = skipped;
  facade->saveDocuments(&skipped, &total);
  EXPECT_EQ(total, 2 * once) << "the counters are not reset";
  EXPECT_EQ(skipped, 2 * skippedOnce);
  // Null counters are accepted.
  EXPECT_NO_THROW(facade->finaliseRepository(7, nullptr, nullptr));
  facade->clearIndex();
  // Clearing the index sets the concept's count back to 0.
  EXPECT_EQ(bank->getXtrCounter(), 0);
}

// Text links on, matches written in text form: the road writes a line per
// hit, and deleting the facade rewrites the file with lead terms and the
// concepts' type names, keeping the written file as ".old". The hit's
// rendering already names lead terms, so the rewrite leaves the lines alone.
TEST_F(BatchRoad, TheWholeRoadWritesAndRewritesTextLinkMatches) {
  TextModelBuilder model;
  // Text links on with output in text form to links.txt in the output repository, which the facade
  // rewrites when it is destroyed.
  model.Setting("DocumentSettings", "Language", "all")
      .Setting("ExtractionSettings", "SaveResultInRepository", "0")
      .Setting("IndexationSettings", "ApplyTLA", "1")
      .Setting("IndexationSettings", "TLAOutputMode", "T")
      .Setting("IndexationSettings", "TLAOutputFile", "links.txt")
      .Setting("IndexationSettings", "OptimiseSpeed", "0")
      .Type(kPerson, "Person", "P")
      .LeadTerm(kPerson, 100, "john smith")
      .LeadTerm(kOrg, 200, "acme")
      .FollowTerm(kOrg, 201, "acme corp", 200);
  pemb_test::AddTextLinks(
      model.Get(), LANG_ENGLISH, {}, {},
      {{"employment",
        {{"works", "1", "$Person works for $Organization", {"$1\t#1\t$4\t#4"}, {}}}}});
  Install(model);
  std::string output = scratch.file("out");
  ASSERT_EQ(system(("mkdir -p " + output).c_str()), 0);
  facade->setOutputRepositoryDir(output);
  // The model also serves as the input repository; loading its terms puts "john smith" and "acme"
  // with its follow term "acme corp" into the dictionary before extraction.
  facade->setInputRepositoryWithXML(model.Get());
  facade->loadTerms(0, 0);
  StoredDocument(1, "John Smith works for Acme Corp. The central bank of Paris.", LANG_ENGLISH);
  // Indexing runs in the language of most documents: its patterns serve all.
  StoredDocument(2, "La banque centrale de Paris. John Smith works for Acme Corp.", LANG_FRENCH);
  StoredDocument(3, "The central bank of Rome.", LANG_ENGLISH);
  // The road's standard output is captured and thrown away.
  testing::internal::CaptureStdout();
  ExtractForceTypeGroup();
  facade->indexDocuments(false);
  facade->postProcessRelations();
  // Destroying the facade rewrites links.txt, keeping the file as written under links.txt.old.
  facade.reset();
  testing::internal::GetCapturedStdout();

  // The matched "Acme Corp" is a follow term: its lead "acme" is written.
  std::string expected;
  // Documents 1 and 2 each hold one "works for" hit; document 3 holds none, so it adds no line.
  for (int id : {1, 2}) {
    expected +=
        "john smith\tPerson\tacme\tOrganization\tNull\tNull\tNull\tNull\tNull\tNull\tNull"
        "\tNull\temployment/works\t" +
        scratch.file("doc" + std::to_string(id) + ".txt") +
        "\t<*John Smith*> works for <*Acme Corp*>\n";
  }
  EXPECT_EQ(scratch.readFile("out/links.txt.old"), expected)
      << "as written: a line per hit, in document order";
  EXPECT_EQ(scratch.readFile("out/links.txt"), expected) << "rewritten";
  // The rewrite goes to links.txt itself; no new_links.txt is left.
  EXPECT_FALSE(std::ifstream(scratch.file("out/new_links.txt")).is_open());
}

TEST_F(BatchRoad, SavingWithoutOutputRepositoryStopsAtTheFirstSave) {
  TextModelBuilder model;
  // Results are saved in the repository, but no output repository is ever set.
  model.Setting("ExtractionSettings", "SaveResultInRepository", "1");
  Install(model);
  Records(2, "The central bank.");
  int skipped = 0;
  int total = 0;
  EXPECT_EQ(ErrorCode([&] { facade->finaliseRepository(0, &skipped, &total); }), 1217);
  EXPECT_EQ(total, 0) << "before any document is counted";
  std::vector<int> summary{1, 2, 3};
  EXPECT_EQ(ErrorCode([&] { facade->saveSummary(summary); }), 1217);
  // Every save operation meets the same check and throws 1217.
  EXPECT_EQ(ErrorCode([&] { facade->saveLang(LANG_ENGLISH); }), 1217);
}

TEST_F(BatchRoad, OneParseSolutionIndexesNothing) {
  TextModelBuilder model;
  // A minimal model may give a single parse solution; the test runs only when it does.
  model.Setting("ExtractionSettings", "CreateMinimalModel", "1");
  Install(model);
  if (!facade->getResource()->isOneParseSolution()) GTEST_SKIP() << "model not minimal";
  Records(1, "The central bank.");
  // With a single parse solution, indexing reports zero.
  EXPECT_EQ(facade->indexDocuments(false), 0);
}

}  // namespace

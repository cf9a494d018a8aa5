// The scorer facade through the scripted engine: what the scorer hands the
// engine, how it loads models, and what it answers for scored documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/CException.h"
#include "src/cpp/keldScore/src/ModelScorer.h"
#include "src/cpp/keldScore/tests/FakeEngine.h"
#include "src/cpp/keldScore/tests/ModelBuilder.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace {

using keld_test::Engine;
using keld_test::FakeSegment;
using keld_test::ModelBuilder;
using namespace PEMB;

// Each test compares the whole list of recorded engine calls, so both which calls are made and
// their order are checked.
typedef std::vector<std::string> Calls;

// Term 1's form in Japanese models, kept as raw bytes; the loading test compares it byte for byte
// after the model has been written and parsed again.
const char kTokyoSjis[] = "\x93\x8C\x8B\x9E";

// Terms 1 and 2; category 1 "Top" (rule t1) with sub-category 2 "Sub"
// (rule t2); category 3 "Other" (rule t3).
std::string ModelText(eLang language = LANG_ENGLISH) {
  ModelBuilder model;
  model.document.lang = language;
  // With "lang" as a root attribute the written text carries the language, and the loading test
  // reads it back from the parsed model as model.lang.
  model.document.markRootAttribute("lang");
  // Only Japanese models name an encoding; the loading test still expects English models to come
  // back with windows-1252.
  if (language == LANG_JAPANESE) model.document.encoding = "shift_jis";
  lexGroup_& leads = model.LeadTerms(3);
  model.Term(leads, 1, language == LANG_JAPANESE ? kTokyoSjis : "one");
  model.Term(leads, 2, "two");
  model.Term(leads, 3, "three");
  Category_& top = model.Category(1, "Top");
  // Each category has one container (ids 100, 200, 300) holding a single term descriptor, so term
  // N alone matches category N.
  model.Descriptor(model.Container(top, 100), OBJECT_TERM, 1);
  // Sub's parent is Top, so a match on Sub is also reported for Top: a segment holding only term 2
  // yields categories {1, 2}.
  Category_& sub = model.Category(2, "Sub", &top);
  model.Descriptor(model.Container(sub, 200), OBJECT_TERM, 2);
  model.Descriptor(model.Container(model.Category(3, "Other"), 300), OBJECT_TERM, 3);
  std::string text;
  model.Get().writeToString(text);
  return text;
}

FakeSegment Segment(const std::string& path, int docId, int64_t segmentId,
                    std::vector<keld_test::FakeTerm> terms) {
  FakeSegment segment;
  segment.path = path;
  segment.docId = docId;
  segment.segmentId = segmentId;
  // The extracId is derived from the document id, so doc 5 gives "x5", which the scored-document
  // test checks.
  segment.extracId = "x" + std::to_string(docId);
  segment.terms = terms;
  return segment;
}

std::vector<int> MatchedIds(IScoredDocument& document) {
  std::vector<int> ids;
  // A null iterator is treated like an exhausted one, so a document without categories gives an
  // empty list.
  IMatchedCategoriesIterator* categories = document.getMatchedCategoriesIterator();
  while (categories && categories->hasMore()) ids.push_back(categories->next()->getCategoryId());
  return ids;
}

// The "index" element of a written model, "" when there is none.
std::string IndexOf(const std::string& xml) {
  const size_t begin = xml.find("<index");
  if (begin == std::string::npos) return std::string();
  const size_t end = xml.find("</index>", begin);
  // 8 is the length of "</index>", so the closing tag is kept. An opening tag that is never closed
  // returns the rest of the text.
  return end == std::string::npos ? xml.substr(begin) : xml.substr(begin, end + 8 - begin);
}

class Facade : public ::testing::Test {
 protected:
  void SetUp() override {
    // Engine() is one shared script, so it is reset before the scorer is built; otherwise calls,
    // segments and resources would carry over from the previous test.
    Engine() = keld_test::EngineScript();
    scorer.reset(ModelScorerFactory::createModelScorer(callback));
    // This drops the calls made while the scorer is created ("createDvorex 0" in FacadeLife), so
    // each test sees only the calls its own steps cause.
    Engine().calls.clear();
  }
  // Returns one list of matched category ids per scored document, in iterator order. searchAll is
  // passed as the iterator's second argument, and the unique_ptr owns the iterator.
  std::vector<std::vector<int>> ScoreAll(bool searchAll = true) {
    std::vector<std::vector<int>> result;
    std::unique_ptr<IDvmScoredDocumentIterator> documents(
        scorer->createScoredDocumentsIterator(SCORING_MODE_DEFAULT, searchAll));
    while (documents->hasMore()) result.push_back(MatchedIds(*documents->next()));
    return result;
  }

  pemb_test::RecordingCallback callback;
  std::unique_ptr<IModelScorer> scorer;
};

// This test does not use the fixture, because it checks the creation call itself and needs to
// delete the scorer to see the engine count drop back to 0.
TEST(FacadeLife, OneEngineAroundTheCallbackDeletedWithTheScorer) {
  Engine() = keld_test::EngineScript();
  pemb_test::RecordingCallback callback;
  IModelScorer* scorer = ModelScorerFactory::createModelScorer(callback);
  EXPECT_EQ(Engine().callback, &callback);
  EXPECT_EQ(Engine().liveEngines, 1);
  // The debug directory is kept by the scorer alone: the expected calls below include only the
  // create and the delete.
  scorer->setDebugDir("/tmp/debug");
  EXPECT_EQ(scorer->getDebugDir(), "/tmp/debug");
  delete scorer;
  EXPECT_EQ(Engine().liveEngines, 0);
  EXPECT_EQ(Engine().calls, (Calls{"createDvorex 0", "delete"}));
}

TEST_F(Facade, DirectoriesAndDocumentsGoToTheEngine) {
  std::string path = "/data/a.txt";
  std::string list = "/data/list.txt";
  std::string text = "some text";
  scorer->setRootDir("/install");
  scorer->setOutputRepositoryDir("/out");
  scorer->setLogDir("/log");
  scorer->addDocumentFile(path);
  // The meta-file is forwarded with an extra 0 argument, as the expected "addDocumentMetaFile
  // /data/list.txt 0" shows.
  scorer->addDocumentMetaFile(list);
  scorer->addDocumentBuffer(text);
  scorer->clearDocuments();
  EXPECT_EQ(Engine().calls,
            (Calls{"setRootDir /install", "setOutputRepositoryDir /out", "setLogDir /log",
                   "addDocumentFile /data/a.txt", "addDocumentMetaFile /data/list.txt 0",
                   "addDocumentBuffer some text", "clearDocuments"}));
}

TEST_F(Facade, LoadingAModelHandsTheScorersCopyToTheEngine) {
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  EXPECT_EQ(Engine().calls,
            (Calls{"setResourceWithXML", "setInputRepositoryWithXML", "loadTerms 0 0"}));
  // Loading a buffer gives the engine the scorer's parsed copy, used both as the resource and as
  // the input repository.
  ASSERT_NE(Engine().resource, nullptr);
  EXPECT_EQ(Engine().resource, Engine().repository);
  ASSERT_TRUE(Engine().resource->textModel);
  EXPECT_EQ(Engine().resource->textModel->lexGroups.size(), 2u);

  // A document object of the caller's is handed on as it is.
  VORNML own;
  // An already built document is not copied: the engine receives the caller's own address.
  scorer->setResourceWithXML(own);
  EXPECT_EQ(Engine().resource, &own);
}

TEST_F(Facade, JapaneseModelsAreParsedAgainAsShiftJis) {
  struct Case {
    const char* name;
    eLang language;
    bool fromFile;
    const char* encoding;
    std::string form;
  };
  // Each case loads its model through the fixture's scorer, once from text and once from a file,
  // so each later load replaces the earlier one.
  const Case cases[] = {
      {"japanese text", LANG_JAPANESE, false, "shift_jis", kTokyoSjis},
      {"japanese file", LANG_JAPANESE, true, "shift_jis", kTokyoSjis},
      {"english text", LANG_ENGLISH, false, "windows-1252", "one"},
      {"english file", LANG_ENGLISH, true, "windows-1252", "one"},
  };
  pemb_test::TempDir dir;
  for (const Case& c : cases) {
    std::string text = ModelText(c.language);
    if (c.fromFile) {
      std::string path = dir.writeFile("model.xml", text);
      scorer->setResourceWithXML(path);
    } else {
      scorer->setResourceWithXMLBuffer(text);
    }
    // Engine().resource always points at the model from the latest load in this loop.
    VORNML& model = *Engine().resource;
    EXPECT_EQ(model.lang, c.language) << c.name;
    EXPECT_EQ(model.encoding, c.encoding) << c.name;
    ASSERT_TRUE(model.textModel) << c.name;
    // This relies on ModelText placing term 1 first in the first lexical group: Japanese cases
    // expect kTokyoSjis there, English ones expect "one".
    const auto& term = static_cast<const Term_&>(*model.textModel->lexGroups[0]->elements[0]);
    EXPECT_EQ(term.form, c.form) << c.name;
  }
}

TEST_F(Facade, EmptyTextOrPathGivesAnEmptyModel) {
  std::string empty;
  scorer->setResourceWithXMLBuffer(empty);
  // Empty text and an empty path do not throw. Both give a document with no text model.
  ASSERT_NE(Engine().resource, nullptr);
  EXPECT_FALSE(Engine().resource->textModel);
  scorer->setResourceWithXML(empty);
  EXPECT_FALSE(Engine().resource->textModel);
}

TEST_F(Facade, ModelThatDoesNotParseLeavesTheLoadedOne) {
  std::string good = ModelText();
  scorer->setResourceWithXMLBuffer(good);
  // The call count is remembered so the test can show that a failed parse reaches no engine
  // method.
  const size_t calls = Engine().calls.size();
  std::string bad = "<vornml><textModel>";
  EXPECT_THROW(scorer->setResourceWithXMLBuffer(bad), CException);
  EXPECT_EQ(Engine().calls.size(), calls);
  // The earlier good model (with its two lexical groups) stays loaded after the failed parse.
  ASSERT_TRUE(Engine().resource->textModel);
  EXPECT_EQ(Engine().resource->textModel->lexGroups.size(), 2u);
  std::string missing = "/no/such/model.xml";
  EXPECT_THROW(scorer->setResourceWithXML(missing), CException);
}

TEST_F(Facade, ScoredDocumentsShowTheirSegmentAndMatches) {
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  // Expected matches: segment 11 holds term 2, so {1, 2}; segment 12 has no terms, so {}; segment
  // 13 holds terms 1 and 3, so {1, 3}.
  Engine().segments = {Segment("a.txt", 4, 11, {{2, 3, 1}}), Segment("a.txt", 4, 12, {}),
                       Segment("b.txt", 5, 13, {{1, 3, 1}, {3, 3, 2}})};
  Engine().segments[2].language = LANG_FRENCH;
  Engine().segments[2].encoding = 238;
  // Calls from loading the model are dropped, so only the calls made by creating the iterator are
  // compared.
  Engine().calls.clear();
  std::unique_ptr<IDvmScoredDocumentIterator> documents(
      scorer->createScoredDocumentsIterator(SCORING_MODE_DEFAULT, true));
  // Creating the iterator sets the language, then passes setKeepDocItems 0, and only then creates
  // the indexed iterator.
  EXPECT_EQ(Engine().calls,
            (Calls{"setLanguage 2", "setKeepDocItems 0", "createIndexedDocumentIterator"}));
  std::vector<std::vector<int>> matches;
  IScoredDocument* last = nullptr;
  while (documents->hasMore()) {
    IScoredDocument* document = documents->next();
    // next() refills and returns the same view object, so a pointer kept from an earlier call
    // shows the latest segment. That is why the checks on last describe b.txt.
    EXPECT_TRUE(last == nullptr || last == document);  // one view, refilled
    last = document;
    matches.push_back(MatchedIds(*document));
  }
  EXPECT_EQ(matches, (std::vector<std::vector<int>>{{1, 2}, {}, {1, 3}}));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->getDocumentPath(), "b.txt");
  EXPECT_EQ(last->getDocId(), 5);
  EXPECT_EQ(last->getSegmentId(), 13);
  EXPECT_EQ(last->getExtracId(), "x5");
  EXPECT_EQ(last->getLanguage(), LANG_FRENCH);
  EXPECT_EQ(last->getEncoding(), 238);
  // getNbTerms counts the segment's terms, here terms 1 and 3.
  EXPECT_EQ(last->getNbTerms(), 2);
}

TEST_F(Facade, AUserLanguageIsKept) {
  // With a user language set on the engine, the iterator sends no setLanguage. Compare the
  // expected calls with those of ScoredDocumentsShowTheirSegmentAndMatches.
  Engine().userLanguage = LANG_GERMAN;
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  Engine().calls.clear();
  ScoreAll(false);
  EXPECT_EQ(Engine().calls, (Calls{"setKeepDocItems 0", "createIndexedDocumentIterator"}));
}

TEST_F(Facade, RulesAreCompiledFromTheModelOfTheFirstRequest) {
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  // The first scoring request compiles the rules: term 3 matches category 3.
  Engine().segments = {Segment("a.txt", 1, 1, {{3, 3, 1}})};
  EXPECT_EQ(ScoreAll(), (std::vector<std::vector<int>>{{3}}));
  std::string empty;
  // Loading an empty model after that does not change the compiled rules, which still give {3}.
  scorer->setResourceWithXMLBuffer(empty);
  EXPECT_EQ(ScoreAll(false), (std::vector<std::vector<int>>{{3}}));
}

TEST_F(Facade, ARequestBeforeAnyModelLeavesTheScorerWithoutCategories) {
  // A request with no model loaded fixes an empty rule set, so a model loaded later adds no
  // categories.
  Engine().segments = {Segment("a.txt", 1, 1, {{3, 3, 1}})};
  EXPECT_EQ(ScoreAll(), (std::vector<std::vector<int>>{{}}));
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  EXPECT_EQ(ScoreAll(), (std::vector<std::vector<int>>{{}}));
}

TEST_F(Facade, DoScoringWritesTheResultsAsTheModelsIndex) {
  std::string text = ModelText();
  scorer->setResourceWithXMLBuffer(text);
  std::string out;
  // With no segments the written index is empty but still present.
  scorer->doScoring(SCORING_MODE_DEFAULT, out, true);
  EXPECT_EQ(IndexOf(out), "<index>\n</index>");

  // A document of two segments, the first matching, then a document
  // without segments (two views of segment id 0) and without matches.
  Engine().segments = {Segment("a.txt", 4, 11, {{2, 3, 1}}), Segment("a.txt", 4, 12, {}),
                       Segment("b.txt", 5, 0, {}), Segment("b.txt", 5, 0, {})};
  // Both views of b.txt have segment id 0. They are written as one seg, so nbSegsSeen is 3: two
  // for a.txt and one for b.txt.
  Engine().segments[2].language = LANG_FRENCH;
  Engine().segments[3].language = LANG_FRENCH;
  scorer->doScoring(SCORING_MODE_DEFAULT, out, true);
  // The match on term 2 is written for cat1 and cat2, because Sub reports its parent Top as well.
  // The French segments add lang and srcLang to b.txt's doc element.
  EXPECT_EQ(IndexOf(out),
            "<index nbFiles=\"2\" nbDocsSeen=\"2\" nbSegsSeen=\"3\">\n"
            "<file path=\"a.txt\" enc=\"utf-8\">\n"
            "<doc id=\"d4\" extracId=\"x4\">\n"
            "<seg>\n"
            "<match conf=\"2000\" m=\"cat1\">\n"
            "<t t=\"t2\" w=\"0\"/>\n"
            "</match>\n"
            "<match conf=\"2000\" m=\"cat2\">\n"
            "<t t=\"t2\" w=\"0\"/>\n"
            "</match>\n"
            "</seg>\n"
            "<seg>\n"
            "</seg>\n"
            "</doc>\n"
            "</file>\n"
            "<file path=\"b.txt\" enc=\"utf-8\">\n"
            "<doc id=\"d5\" extracId=\"x5\" lang=\"fr\" srcLang=\"fr\">\n"
            "<seg>\n"
            "</seg>\n"
            "</doc>\n"
            "</file>\n"
            "</index>");
  // The first run's index is not kept: after the second run the output holds exactly one index
  // element.
  EXPECT_EQ(out.find("<index"), out.rfind("<index"));  // one index: the last run's
  // The output is the whole model, with the index written after the lexical groups.
  EXPECT_LT(out.find("<lexGroup"), out.find("<index"));
}

TEST_F(Facade, DoScoringWithoutATextModelWritesTheDocumentAsItIs) {
  Engine().segments = {Segment("a.txt", 1, 1, {{3, 3, 1}})};
  std::string out;
  // With no text model loaded, doScoring writes the document unchanged and adds no index.
  scorer->doScoring(SCORING_MODE_DEFAULT, out, true);
  EXPECT_NE(out.find("<vornml"), std::string::npos);
  EXPECT_EQ(IndexOf(out), "");
  // No engine call is made, so no documents are scored.
  EXPECT_TRUE(Engine().calls.empty());
}

TEST_F(Facade, DoScoringOfAJapaneseModelWritesItsTextsFromShiftJis) {
  // The model holds its term in Shift-JIS. The written output is searched for the converted UTF-8
  // bytes, not for kTokyoSjis.
  std::string text = ModelText(LANG_JAPANESE);
  scorer->setResourceWithXMLBuffer(text);
  std::string out;
  scorer->doScoring(SCORING_MODE_DEFAULT, out, true);
  EXPECT_NE(out.find("\xE6\x9D\xB1\xE4\xBA\xAC"), std::string::npos);  // UTF-8 of the term
}

}  // namespace

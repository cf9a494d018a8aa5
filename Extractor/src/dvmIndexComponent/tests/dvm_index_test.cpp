// The indexer: loading a stored model's terms, the on-demand iterator over
// the corpus, the dictionary files.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "common/CException.h"
#include "vornml/src/VORNML.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;

// Adds an indexer and a stored text model to DicoTest, whose Make builds the project and
// dictionary used here.
class IndexTest : public DicoTest {
 protected:
  // TextualUnity "1" gives one view per record; "0" splits a record at blank lines, as the segment
  // test shows.
  void MakeIndexer(const char* textualUnity = "1") {
    Make(pemb_test::StandardModel().Setting("DocumentSettings", "TextualUnity", textualUnity));
    indexer.reset(DvmIndexFactory::createDvmIndex(*dico, 0));
  }
  // Wraps the groups in a vornml textModel, makes it the input repository and loads with both
  // minimums at 0, so any grouped count reaches them.
  void LoadModel(const std::string& groups) {
    model.parseFromString("<vornml><textModel>" + groups + "</textModel></vornml>", 238);
    project.setInputRepositoryWithXML(model);
    indexer->load(0, 0);
  }
  void AddRecord(const std::string& text) {
    project.getDocumentProcessor()->addCorpusString(text.c_str(), true, false);
  }

  VORNML model;
  std::unique_ptr<DvmIndexImp0> indexer;
};

TEST_F(IndexTest, LoadTakesTermsWithTheirLeads) {
  MakeIndexer();
  dico->addTerm("present", 5, kNext);
  // "banks" follows its lead "bank" in the same block; "present" is a non-index term already
  // known; "fresh" is a new non-index term; "orphan" names a lead, t999, that is not the current
  // one.
  LoadModel(
      "<lexGroup role=\"XT_LEAD_TERMS\" type=\"y5\">"
      "<tm id=\"t100\" f=\"bank\"/><tm id=\"t101\" f=\"banks\" l=\"t100\"/>"
      "<tm id=\"t102\" f=\"present\" idx=\"0\"/><tm id=\"t103\" f=\"fresh\" idx=\"0\"/>"
      "<tm id=\"t104\" f=\"orphan\" l=\"t999\"/></lexGroup>");
  struct Case {
    const char* form;
    int id;  // 0: not loaded under that id
    int matchType;
    int leadId;  // 0: no lead
  } const cases[] = {
      {"bank", 100, MATCH_INDEXED_TERM, 100}, {"banks", 101, MATCH_INDEXED_TERM, 100},
      {"present", 0, MATCH_INDEXED_TERM, 0},  // a non-index term already there is kept out
      {"fresh", 103, MATCH_FORCED_TERM, 103}, {"orphan", 104, MATCH_INDEXED_TERM, 0},
  };
  for (const Case& c : cases) {
    DvmConcept* concept = dico->findConceptAll(c.form);
    ASSERT_NE(concept, nullptr) << c.form;
    // When the table gives 0, the concept keeps whatever id it had, and only the check that it
    // never took 102 applies.
    const unsigned expectedId = c.id != 0 ? static_cast<unsigned>(c.id) : concept->getId();
    EXPECT_EQ(concept->getId(), expectedId) << c.form;
    EXPECT_NE(concept->getId(), 102u) << c.form;
    EXPECT_EQ(concept->getMatchType(), c.matchType) << c.form;
    EXPECT_EQ(concept->getLeadTermId(), static_cast<unsigned>(c.leadId)) << c.form;
  }
  // The dictionary must record that its concepts came from the stored model.
  EXPECT_TRUE(dico->isConceptsLoadedFromVORNML());
  bool warned = false;
  for (const CMessage& m : callback.messages()) {
    warned |= m.getMessage().find("impossible to set lead term for: orphan") != std::string::npos;
  }
  EXPECT_TRUE(warned) << "a follow term out of its lead's block is loaded without lead";
}

TEST_F(IndexTest, UnreadableModelPassesTheReadersError) {
  MakeIndexer();
  // The path names a file that was never written, so the reader fails and its nonzero code must
  // reach the caller.
  std::string missing = rootDir.file("missing.xml");
  project.setInputRepositoryWithXML(missing);
  try {
    indexer->load(0, 0);
    FAIL() << "no error";
  } catch (const CException& e) {
    EXPECT_NE(e.getErrorCode(), 0);
  }
}

TEST_F(IndexTest, OneViewPerSegmentAndOneForADocumentWithout) {
  MakeIndexer("0");
  dico->addTerm("bank", 5, kNext);
  dico->addTerm("loan", 5, kNext);
  // The blank line gives two segments: "bank x" with one term and "loan bank" with two.
  AddRecord("bank x\n\nloan bank");  // 2 segments
  AddRecord("nothing here");         // none
  AddRecord("loan");                 // 1
  std::unique_ptr<IDvmDocumentIterator> documents(indexer->createIndexedDocumentIterator());
  std::vector<std::vector<int>> seen;  // per view: doc id, segment id != 0, term count
  while (documents->hasMore()) {
    IDvmDocument* view = documents->next();
    seen.push_back({view->getDocId(), view->getSegmentId() != 0 ? 1 : 0,
                    static_cast<int>(view->getNbTerms())});
    std::unique_ptr<IDvmDocumentTermIterator> terms(view->createDocumentTermIterator(true));
    int freq = 0;
    while (terms->hasMore()) freq += terms->next()->getTermFreq();
    // The fourth entry of a view is the summed frequency of its lead terms.
    seen.back().push_back(freq);
  }
  ASSERT_EQ(seen.size(), 4u);
  // Both segment views must carry the same document id, the first record's.
  EXPECT_EQ(seen[0], (std::vector<int>{seen[0][0], 1, 1, 1}));
  EXPECT_EQ(seen[1], (std::vector<int>{seen[0][0], 1, 2, 2}));
  EXPECT_EQ(seen[2], (std::vector<int>{seen[2][0], 0, 0, 0})) << "no segment, no counts";
  EXPECT_EQ(seen[3], (std::vector<int>{seen[3][0], 1, 1, 1}));
  // Different records get different document ids.
  EXPECT_NE(seen[0][0], seen[2][0]);
}

// A scorer makes one iterator per record, each walking in the document the
// one before gave back: nothing of an earlier record may show in a later
// one, whatever their sizes.
TEST_F(IndexTest, EachRecordsIteratorSeesOnlyItsRecord) {
  MakeIndexer();
  dico->addTerm("bank", 5, kNext);
  dico->addTerm("loan", 5, kNext);
  std::string large;
  // The expected counts take each blank as a word: "bank loan bank" is 3 words and 2 blanks, 5 in
  // all, and 40000 "x " plus "bank" give 80001.
  for (int i = 0; i < 40000; ++i) large += "x ";
  struct Case {
    const char* name;
    std::string text;
    int words;
    int views;
    int freq;  // of the lead terms, all views
  } const cases[] = {
      {"two concepts", "bank loan bank", 5, 1, 3},
      {"a shorter one", "loan", 1, 1, 1},
      {"none", "x y", 3, 1, 0},
      {"a large text", large + "bank", 80001, 1, 1},
      {"after the large one", "bank", 1, 1, 1},
      {"empty", "", 0, 1, 0},
      {"again", "loan bank", 3, 1, 2},
  };
  for (const Case& c : cases) {
    // Empties the corpus so that each new iterator reads only the record just added.
    project.getDocumentProcessor()->cleanDocuments();
    AddRecord(c.text);
    std::unique_ptr<IDvmDocumentIterator> documents(indexer->createDocumentIterator());
    int views = 0;
    int freq = 0;
    while (documents->hasMore()) {
      IDvmDocument* view = documents->next();
      ++views;
      EXPECT_EQ(view->getNbWords(), c.words) << c.name;
      std::unique_ptr<IDvmDocumentTermIterator> terms(view->createDocumentTermIterator(true));
      while (terms->hasMore()) freq += terms->next()->getTermFreq();
    }
    EXPECT_EQ(views, c.views) << c.name;
    EXPECT_EQ(freq, c.freq) << c.name;
  }
}

// Each iterator reads into the item and walks in the document that the one
// before gave back. Record after record through one indexer, in both orders
// and with the settings changed between records, every view must equal
// what a new indexer shows for the record alone.
TEST_F(IndexTest, KeptItemAndDocumentActAsNew) {
  Make(pemb_test::StandardModel()
           .Setting("DocumentSettings", "TextualUnity", "1")
           .Setting("DocumentSettings", "TextEncoding", "auto"));
  dico->addTerm("bank", 5, kNext);
  dico->addTerm("loan", 5, kNext);
  // The cast gives write access to the parameters, so encoding and unity can change between
  // records without rebuilding the project.
  auto* resource = dynamic_cast<DvmVORNMLResource*>(project.getResource());
  ASSERT_NE(resource, nullptr);
  std::string large;
  for (int i = 0; i < 20000; ++i) large += "x ";
  struct Case {
    const char* name;
    std::string text;
    const char* encoding;
    const char* unity;
  } const cases[] = {
      {"two concepts", "bank loan bank", "auto", "1"},
      {"utf-8 letters", "caf\xC3\xA9 bank", "auto", "1"},
      {"windows-1252 letters", "caf\xE9 loan", "auto", "1"},
      {"encoding set", "bank caf\xE9", "windows-1252", "1"},
      {"two paragraphs", "bank x\n\nloan bank", "auto", "0"},
      {"empty", "", "auto", "1"},
      {"large", large + "loan", "auto", "0"},
      {"short after large", "loan", "utf-8", "1"},
  };
  const auto run = [&](DvmIndexImp0& indexer, const Case& c) {
    resource->getParam("DocumentSettings", "TextEncoding")->values.front() = c.encoding;
    resource->getParam("DocumentSettings", "TextualUnity")->values.front() = c.unity;
    project.getDocumentProcessor()->cleanDocuments();
    AddRecord(c.text);
    std::vector<std::string> views;
    std::unique_ptr<IDvmDocumentIterator> documents(indexer.createDocumentIterator());
    while (documents->hasMore()) {
      IDvmDocument* view = documents->next();
      // Joins every property of the view that a kept item or document could carry over, ending
      // with the term and word counts.
      std::string seen =
          std::to_string(view->getLanguage()) + "|" + std::to_string(view->getPathId()) + "|" +
          std::to_string(view->isFiltered()) + "|" + view->getFilteredPath() + "|" +
          std::to_string(view->getEncoding()) + "|" + view->getDocumentPath() + "|" +
          view->getUserId() + "|" + view->getExtracId() + "|" +
          std::to_string(view->getSegmentId() != 0) + "|" + std::to_string(view->getNbTerms()) +
          "|" + std::to_string(view->getNbWords());
      std::vector<std::string> terms;
      std::unique_ptr<IDvmDocumentTermIterator> leads(view->createDocumentTermIterator(true));
      while (leads->hasMore()) {
        IDvmDocumentTerm* term = leads->next();
        terms.push_back(term->getTermForm() + "=" + std::to_string(term->getTermFreq()));
      }
      // Sorting makes the comparison independent of the order in which the terms are iterated.
      std::sort(terms.begin(), terms.end());
      for (const std::string& term : terms) seen += "|" + term;
      views.push_back(seen);
    }
    return views;
  };
  std::vector<std::vector<std::string>> expected;
  for (const Case& c : cases) {
    // A new indexer per case gives the reference views for that record alone.
    std::unique_ptr<DvmIndexImp0> fresh(DvmIndexFactory::createDvmIndex(*dico, 0));
    expected.push_back(run(*fresh, c));
  }
  EXPECT_EQ(expected[4].size(), 2u) << "the table must hold a record of two views";
  // A single indexer then runs all the cases, so each one uses the item and document that the run
  // before gave back.
  indexer.reset(DvmIndexFactory::createDvmIndex(*dico, 0));
  const size_t n = sizeof(cases) / sizeof(cases[0]);
  // Running the cases backwards too puts each record after other neighbours, both larger and
  // smaller, and after other settings.
  for (const bool backwards : {false, true}) {
    for (size_t k = 0; k < n; ++k) {
      const size_t i = backwards ? n - 1 - k : k;
      EXPECT_EQ(expected[i], run(*indexer, cases[i]))
          << cases[i].name << (backwards ? " (backwards)" : "");
    }
  }
}

TEST_F(IndexTest, EmptyCorpusEndsAtOnceWithBothProgressMessages) {
  MakeIndexer();
  const size_t before = callback.messages().size();
  {
    std::unique_ptr<IDvmDocumentIterator> documents(indexer->createDocumentIterator());
    EXPECT_FALSE(documents->hasMore());
    // Creating the iterator restarts the progress, which reports 0 % at once.
    EXPECT_EQ(callback.messages().size(), before + 1) << "0 % at creation";
  }
  // Deleting the iterator ends the progress with 100 %, even though no document was read.
  EXPECT_EQ(callback.messages().size(), before + 2) << "100 % at deletion";
  EXPECT_TRUE(callback.hasMessageId(1906));
}

TEST_F(IndexTest, DictionaryFilesAreCreatedEmpty) {
  MakeIndexer();
  std::string subs = rootDir.file("subs.dat");
  std::string dicoFile = rootDir.file("dico.dat");
  indexer->saveDicoAndSubsFiles(dicoFile, subs);
  EXPECT_TRUE(std::ifstream(subs).good());
  EXPECT_TRUE(std::ifstream(dicoFile).good());
  // A plain file stands where a directory would have to be, so no file can be created under it.
  std::string impossible = rootDir.writeFile("plain", "x") + "/sub.dat";
  struct Case {
    std::string dico, subs;
    int code;
  } const cases[] = {{"", impossible, 1124}, {impossible, "", 1125}};
  for (const Case& c : cases) {
    try {
      indexer->saveDicoAndSubsFiles(c.dico, c.subs);
      ADD_FAILURE() << c.code;
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), c.code);
    }
  }
}

TEST_F(IndexTest, FailedInitialisationIsTriedAgain) {
  // A match output file outside the output directory fails each time.
  Make(pemb_test::StandardModel()
           .Setting("IndexationSettings", "ApplyTLA", "1")
           .Setting("IndexationSettings", "TLAOutputMode", "xml")
           .Setting("IndexationSettings", "TLAOutputFile", "../links.txt"));
  indexer.reset(DvmIndexFactory::createDvmIndex(*dico, 0));
  // Both attempts must fail the same way, because a failed initialise leaves the indexer
  // uninitialised.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      indexer->initialise();
      ADD_FAILURE() << "attempt " << attempt;
    } catch (const CException& e) {
      EXPECT_EQ(e.getErrorCode(), 1003) << "attempt " << attempt;
    }
  }
  std::string dicoFile = rootDir.file("dico.dat");
  std::string none;
  // saveDicoAndSubsFiles initialises first, so it runs into the same failure.
  EXPECT_THROW(indexer->saveDicoAndSubsFiles(dicoFile, none), CException)
      << "a later use initialises first";
}

TEST_F(IndexTest, JapaneseIsRefusedOnce) {
  MakeIndexer();
  // Language 12 is set on the resource after Make, so only initialise sees it.
  project.getResource()->setLanguage(static_cast<eLang>(12));
  try {
    indexer->initialise();
    ADD_FAILURE() << "no error";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 1305);
    EXPECT_NE(e.getMessage().find("No Japanese Analyzer available in this environment"),
              std::string::npos)
        << e.getMessage();
  }
  std::string none;
  // After the 1305 refusal, a later use raises nothing.
  EXPECT_NO_THROW(indexer->saveDicoAndSubsFiles(none, none)) << "the check is not repeated";
}

}  // namespace

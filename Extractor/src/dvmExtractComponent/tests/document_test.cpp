// A document's segments and counts, and the indexing walk over one text.
#include "Extractor/src/dvmExtractComponent/Document.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/DocumentProcessorItem.h"
#include "Extractor/src/dvmDocumentProcessor/ParseProgress.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "common/CException.h"
#include "testsupport/RecordingCallback.h"

namespace {

using namespace PEMB;
using pemb_test::DicoTest;
using pemb_test::kNext;
using pemb_test::SegmentCounts;

std::vector<int> SegmentIds(const Document& document) {
  std::vector<int> ids;
  std::unique_ptr<IIndexedSegmentIterator> segments(document.getSegments());
  while (segments->hasMore()) ids.push_back(segments->next()->getId());
  return ids;
}

using Segments = std::vector<std::vector<std::string>>;

TEST_F(DicoTest, SegmentsTakeThePendingCountsWhenClosed) {
  Make();
  DvmConcept* a = dico->addTerm("alpha", 5, kNext);
  DvmConcept* b = dico->addTerm("beta", 5, kNext);
  Document document;
  document.init(3, "", 0, "", "", 0);

  // Closing without segment keeps the counts for the next segment.
  document.addConceptInCurrentSegment(*a);
  document.endCurrentSegment();
  EXPECT_EQ(document.getNbSegments(), 0u);
  for (int i = 0; i < 2; ++i) dico->incrementCounter(0, document, *a);
  dico->incrementCounterWithoutGrpDoc(document, *b);
  dico->addSegment(document);  // closes the first, opens the second
  dico->incrementCounter(0, document, *a);
  dico->addSegment(document);    // the second closes with one count
  document.endCurrentSegment();  // the third closes empty
  EXPECT_EQ(SegmentCounts(document), (Segments{{"alpha=3", "beta=1"}, {"alpha=1"}, {}}));
  EXPECT_EQ(a->getXtrCounter(), 3) << "only the dictionary's counting moves the concept's counter";
  EXPECT_EQ(SegmentIds(document), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(document.getLastSegment()->getNbRelations(), 0u);

  // A new document: segments gone, ids run on.
  document.init(4, "", 0, "", "", 0);
  EXPECT_EQ(document.getNbSegments(), 0u);
  EXPECT_EQ(document.getCurrentSegmentId(), 0);
  dico->incrementCounter(0, document, *b);
  document.endCurrentSegment();
  EXPECT_EQ(SegmentIds(document), (std::vector<int>{4}));
  EXPECT_EQ(SegmentCounts(document), (Segments{{"beta=1"}}));
}

// The counts against a plain reading: an ordered map of concept addresses
// per open segment, handed to the last segment when it closes (unless
// empty), kept when there is no segment. Long segments merge their pending
// occurrences on the way.
TEST_F(DicoTest, SegmentCountsAreThoseOfAnAddressOrderedMap) {
  Make();
  std::vector<DvmConcept*> concepts;
  for (int i = 0; i < 300; ++i) {
    concepts.push_back(dico->addTerm("c" + std::to_string(i), 5, kNext));
  }
  using Counts = std::vector<std::pair<DvmConcept*, int>>;
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    Document document;
    document.init(round, "", 0, "", "", 0);
    std::map<DvmConcept*, int> pending;
    std::vector<Counts> expected;
    auto closeSegment = [&] {
      if (expected.empty()) return;  // no segment yet: the counts are kept
      if (!pending.empty()) expected.back().assign(pending.begin(), pending.end());
      pending.clear();
    };
    // Each step: closing without opening, opening a segment, or a run of
    // occurrences (now and then one long enough to merge several times).
    for (int step = 0; step < 60; ++step) {
      const int dice = std::uniform_int_distribution<int>(0, 9)(random);
      if (dice == 0 || dice == 1) {
        closeSegment();
        if (dice == 0) {
          document.endCurrentSegment();
        } else {
          dico->addSegment(document);
          expected.emplace_back();
        }
        continue;
      }
      const int occurrences = dice == 9 ? 20000 : std::uniform_int_distribution<int>(0, 80)(random);
      const size_t distinct = std::uniform_int_distribution<size_t>(1, concepts.size())(random);
      for (int n = 0; n < occurrences; ++n) {
        DvmConcept* concept =
            concepts[std::uniform_int_distribution<size_t>(0, distinct - 1)(random)];
        ++pending[concept];
        document.addConceptInCurrentSegment(*concept);
      }
    }
    closeSegment();
    document.endCurrentSegment();

    std::vector<Counts> counted;
    std::unique_ptr<IIndexedSegmentIterator> segments(document.getSegments());
    while (segments->hasMore()) {
      IndexedSegment* segment = segments->next();
      // Either reader may come first.
      const uint64_t size = round % 2 == 0 ? segment->getNbTerms() : 0;
      counted.emplace_back();
      std::unique_ptr<IIndexedSegmentTermsIterator> terms(segment->getSegmentTerms());
      while (terms->hasMore()) {
        IndexedSegmentTerm* term = terms->next();
        counted.back().emplace_back(term->getTerm(), term->getCounter());
      }
      EXPECT_EQ(round % 2 == 0 ? size : segment->getNbTerms(), counted.back().size())
          << "round " << round;
    }
    EXPECT_EQ(counted, expected) << "round " << round;
  }
}

// The pending counts are hashed: a segment still lists its relations in key
// order, whatever order they were counted in, and a key shared by two
// relation objects is one count, kept by the first one counted.
TEST_F(DicoTest, SegmentRelationsShareACountByKeyInKeyOrder) {
  Make();
  DvmIndexedRelation ab(*dico, 1, "tt_a_b", "p1");
  DvmIndexedRelation alsoAb(*dico, 2, "tt_a_b", "p2");
  DvmIndexedRelation ac(*dico, 3, "tt_a_c", "p1");
  DvmIndexedRelation b(*dico, 4, "tt_b", "p");
  DvmIndexedRelation a(*dico, 5, "tt_a", "p");
  DvmIndexedRelation c(*dico, 6, "tt_c", "p");
  DvmIndexedRelation alsoB(*dico, 7, "tt_b", "p");
  using Counts = std::vector<std::pair<const DvmIndexedRelation*, int>>;
  struct Case {
    const char* name;
    std::vector<DvmIndexedRelation*> counted;
    Counts expected;
  } const cases[] = {
      {"counted in key order", {&ab, &alsoAb, &ac}, {{&ab, 2}, {&ac, 1}}},
      {"counted out of order", {&c, &alsoB, &a, &b, &c, &alsoB}, {{&a, 1}, {&alsoB, 3}, {&c, 2}}},
  };
  for (const Case& test : cases) {
    Document document;
    document.init(1, "", 0, "", "", 0);
    dico->addSegment(document);
    std::string text, matching;
    for (DvmIndexedRelation* r : test.counted) {
      document.addRelationInCurrentSegment(*r, nullptr, text, matching, "");
    }
    document.endCurrentSegment();
    Counts counted;
    std::unique_ptr<IIndexedSegmentRelationsIterator> relations(
        document.getLastSegment()->getSegmentRelations());
    while (relations->hasMore()) {
      const IndexedSegmentRelation* count = relations->next();
      counted.emplace_back(count->getRelation(), count->getCounter());
    }
    EXPECT_EQ(test.expected, counted) << test.name;
  }
}

TEST_F(DicoTest, DocumentIdentifiers) {
  Make();
  struct Case {
    const char* name;
    const char* userId;
    const char* path;
    const char* extracId;
    int segments;
    const char* expected;
  } const cases[] = {
      {"extraction id first", "u", "p", "x", 1, "x"},
      {"then the path", "u", "p", "", 1, "p"},
      {"then the user id", "u", "", "", 1, "u"},
      {"one segment: document id", "", "", "", 1, "12"},
      {"no segment", "", "", "", 0, "0"},
  };
  for (const Case& c : cases) {
    Document document;
    document.init(12, c.userId, 4, c.path, c.extracId, 7);
    for (int i = 0; i < c.segments; ++i) dico->addSegment(document);
    std::string out;
    EXPECT_EQ(document.getCurrentDocIdForOutput(out), c.expected) << c.name;
  }
  Document document;
  document.init(12, "", 4, "", "", 7);
  for (int i = 0; i < 3; ++i) dico->addSegment(document);
  std::string out;
  EXPECT_EQ(document.getCurrentDocIdForOutput(out), std::to_string(document.getCurrentSegmentId()))
      << "three segments: the last one's id";
  EXPECT_EQ(document.getXmlDocId(out), "d12");
  EXPECT_EQ(document.getXmlPathId(out), "f4");
  EXPECT_EQ(IndexedSegment(document, 3).getXmlId(out), "s3");
  EXPECT_EQ(document.getErrorCode(), 7);
  document.incrementNbConcepts(2);
  document.incrementNbConcepts(3);
  EXPECT_EQ(document.getNbConcepts(), 5);
}

class IndexWalkTest : public DicoTest {
 protected:
  void MakeWith(const char* textualUnity) {
    Make(pemb_test::StandardModel().Setting("DocumentSettings", "TextualUnity", textualUnity));
    dico->addTerm("bank", 5, kNext);
    dico->addTerm("loan", 5, kNext);
  }
  // Indexes `text` into a fresh document.
  void Walk(const std::string& text) {
    text_ = text;
    item.setText(text_.c_str());
    document.init(1, "", 0, "", "", 0);
    document.indexOneDoc(*dico, progress, 0, item, false);
  }

  std::string text_;
  DocumentProcessorItemImp item;
  ParseProgress progress{};
  Document document;
};

TEST_F(IndexWalkTest, CountsAndSegments) {
  struct Case {
    const char* name;
    const char* unity;
    std::string text;
    int words;
    Segments segments;
  } const cases[] = {
      {"two words, a blank, a break", "1", "a b.", 4, {}},
      {"empty text", "1", "", 0, {}},
      {"no concept: no segment", "0", "x y", 3, {}},
      {"document unity keeps one segment", "1", "bank x\n\nloan bank", 7, {{"bank=2", "loan=1"}}},
      {"paragraphs cut", "0", "bank x\n\nloan bank", 7, {{"bank=1"}, {"bank=1", "loan=1"}}},
      {"leading break opens at once", "0", "\n\nbank", 2, {{"bank=1"}}},
  };
  for (const Case& c : cases) {
    MakeWith(c.unity);
    Walk(c.text);
    EXPECT_EQ(document.getNbWords(), c.words) << c.name;
    EXPECT_EQ(SegmentCounts(document), c.segments) << c.name;
  }
}

// One document walks item after item keeping room from the last: each item
// must count as in a new document, in whatever order they come.
TEST_F(IndexWalkTest, AKeptDocumentCountsAsANewOne) {
  MakeWith("0");
  dico->addTerm("fee", 5, kNext);
  std::string many;
  for (int i = 0; i < 40; ++i) many += i % 3 == 0 ? "loan fee " : "bank ";
  const std::vector<std::string> texts = {
      "bank", many, "loan bank\n\nfee", "", "x y", many + "\n\nloan", "fee fee loan", "bank",
  };
  std::vector<Segments> fresh;
  for (const std::string& text : texts) {
    Document alone;
    text_ = text;
    item.setText(text_.c_str());
    alone.init(1, "", 0, "", "", 0);
    alone.indexOneDoc(*dico, progress, 0, item, false);
    fresh.push_back(SegmentCounts(alone));
  }
  for (bool reversed : {false, true}) {
    for (size_t n = 0; n < texts.size(); ++n) {
      const size_t i = reversed ? texts.size() - 1 - n : n;
      Walk(texts[i]);
      EXPECT_EQ(SegmentCounts(document), fresh[i])
          << "text " << i << (reversed ? ", reversed" : "");
    }
  }
}

TEST_F(IndexWalkTest, SuppressedConceptsAreNotCounted) {
  MakeWith("1");
  dico->addTerm("void", 5, kNext)->setMatchType(MATCH_EXCLUDED_TERM);
  Walk("void bank");
  EXPECT_EQ(SegmentCounts(document), (Segments{{"bank=1"}}));
}

TEST_F(IndexWalkTest, ProgressOfEachDocument) {
  MakeWith("1");
  Walk("");
  Walk("bank");
  EXPECT_EQ(progress.startedDocuments, 2u);
  EXPECT_EQ(progress.done, static_cast<uint64_t>(item.getOriginalSize()) * 2);
}

// Reads of the processor clock stand for progress updates: an injected clock
// is read at every one.
int gClockReads = 0;
std::clock_t CountingClock() {
  ++gClockReads;
  return static_cast<std::clock_t>(gClockReads) * 2 * CLOCKS_PER_SEC;
}

// "x " n times, and one more "x" when `odd`: 2n (+1) matches.
std::string Matches(int n, bool odd) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "x ";
  return odd ? text + "x" : text;
}

// One long document reports every 1002 matches (and once more at its end);
// each report may end the walk on the caller's cancel.
TEST_F(IndexWalkTest, LongDocumentReportsEvery1002Matches) {
  struct Case {
    const char* name;
    std::string text;
    int reports;  // within the walk
  } const cases[] = {
      {"1001 matches", Matches(500, true), 0},
      {"1002 matches", Matches(501, false), 1},
      {"2003 matches", Matches(1001, true), 1},
      {"2004 matches", Matches(1002, false), 2},
  };
  MakeWith("1");
  progress.clock = &CountingClock;
  for (const Case& c : cases) {
    gClockReads = 0;
    Walk(c.text);
    EXPECT_EQ(gClockReads, c.reports + 1) << c.name;
  }

  pemb_test::RecordingCallback callback;
  callback.requestCancel();
  progress.callback = &callback;
  progress.lastCheck = 0;
  item.setText(text_.c_str());
  document.init(1, "", 0, "", "", 0);
  try {
    document.indexOneDoc(*dico, progress, 0, item, false);
    ADD_FAILURE() << "not cancelled";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 0);
  }
  EXPECT_EQ(document.getNbWords(), 1002) << "cancelled at the first report";
}

// Until the dictionary can match sentences its text-link step refuses
// every sentence (1003), so where a walk hands one over shows in the counts
// taken up to the refusal.
TEST_F(IndexWalkTest, SentencesHandedToTheTextLinkStep) {
  struct Case {
    const char* name;
    const char* unity;
    std::string text;
    bool matched;
    int wordsAtMatch;  // -1: after the walk
    unsigned segmentsAtMatch;
  } const cases[] = {
      {"blanks and punctuation open no sentence", "1", " .. , ;\n! ?", false, 0, 0},
      {"nor do paragraph breaks", "0", " .\n\n; \n\n", false, 0, 2},
      {"a word's sentence is matched at its break", "1", "x. y", true, 2, 0},
      {"the last sentence without a break after the walk", "1", "x y", true, -1, 0},
      {"a concept opens one", "1", "bank", true, -1, 1},
      {"a suppressed concept opens one as a word", "1", "void .", true, 3, 0},
      {"a paragraph break opens the next segment first", "0", "bank\n\nloan", true, 2, 2},
  };
  for (const Case& c : cases) {
    MakeWith(c.unity);
    dico->addTerm("void", 5, kNext)->setMatchType(MATCH_EXCLUDED_TERM);
    Walk(c.text);
    const int allWords = document.getNbWords();
    const Segments withoutLinks = SegmentCounts(document);

    document.init(1, "", 0, "", "", 0);
    bool matched = false;
    try {
      document.indexOneDoc(*dico, progress, 0, item, true);
    } catch (const CException& e) {
      matched = true;
      EXPECT_EQ(e.getErrorCode(), 1003) << c.name;
      EXPECT_NE(e.getMessage().find("sentence matching"), std::string::npos) << e.getMessage();
    }
    EXPECT_EQ(matched, c.matched) << c.name;
    if (!matched) {
      EXPECT_EQ(document.getNbWords(), allWords) << c.name;
      EXPECT_EQ(SegmentCounts(document), withoutLinks) << c.name << ": the same walk";
      EXPECT_EQ(document.getNbSegments(), c.segmentsAtMatch) << c.name;
      continue;
    }
    EXPECT_EQ(document.getNbWords(), c.wordsAtMatch < 0 ? allWords : c.wordsAtMatch) << c.name;
    EXPECT_EQ(document.getNbSegments(), c.segmentsAtMatch) << c.name;
  }
}

// Where an apostrophe continues a word, a word whose token would end on the
// blank after it gives no match: the walk steps on one byte at a time, and
// each of those lookups is an unknown word that opens a sentence, whatever
// token came before it.
TEST_F(IndexWalkTest, LookupsWithoutMatchOpenASentence) {
  struct Case {
    const char* name;
    const char* text;
    int wordsAtMatch;  // -1: no sentence matched
  } const cases[] = {
      {"after a blank", " rock' .", 8},
      {"after punctuation", ", rock' .", 9},
      {"after a concept", "bank rock' .", 9},
      {"after a break", "x. rock' .", 2},
      {"punctuation and blanks alone", " ' .", -1},
  };
  for (const Case& c : cases) {
    Make(pemb_test::StandardModel()
             .Setting("DocumentSettings", "MainLanguage", "all")
             .Setting("DocumentSettings", "TextualUnity", "1"));
    dico->addTerm("bank", 5, kNext);
    // The same document twice: what one walk leaves changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
      text_ = c.text;
      item.setText(text_.c_str());
      document.init(1, "", 0, "", "", 0);
      int wordsAtMatch = -1;
      try {
        document.indexOneDoc(*dico, progress, 0, item, true);
      } catch (const CException& e) {
        EXPECT_EQ(e.getErrorCode(), 1003) << c.name;
        wordsAtMatch = document.getNbWords();
      }
      EXPECT_EQ(wordsAtMatch, c.wordsAtMatch) << c.name << ", pass " << pass;
    }
  }
}

}  // namespace

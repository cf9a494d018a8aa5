// The indexer's batch pass over the whole corpus: what it counts, the
// converter prepared around its loop, its progress, and its failures.
#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmDocumentProcessor/tests/CountingConverter.h"
#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/dvmIndexComponent/DvmIndexImp0.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "common/CException.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using namespace PEMB;
using pemb_test::CountingConverter;
using pemb_test::TextModelBuilder;

// A project, dictionary and indexer knowing "bank" and "loan", with a corpus
// of records.
struct IndexRun {
  IndexRun(TextModelBuilder model, const std::vector<std::string>& records) {
    std::string root = rootDir.path();
    project.setRootDir(root);
    project.setResourceWithXML(model.Get());
    dico.reset(new DvmDico(project));
    dico->addTerm("bank", 5, pemb_test::kNext);
    dico->addTerm("loan", 5, pemb_test::kNext);
    indexer.reset(DvmIndexFactory::createDvmIndex(*dico, 0));
    for (const std::string& record : records) {
      project.getDocumentProcessor()->addCorpusString(record.c_str(), true, false);
    }
  }
  // Dereferences the lookup unchecked, so call it only with "bank" or "loan", which the
  // constructor added.
  int count(const char* form) { return dico->findConceptAll(form)->getXtrCounter(); }
  // The percentages the indexing step reported.
  std::vector<int> progress() const { return callback.percentages(1906); }

  // Members are declared in this order so that the callback exists before the project that takes
  // it, and so that destruction runs in reverse: the indexer goes before the dictionary and both
  // go before the project.
  pemb_test::TempDir rootDir;
  pemb_test::RecordingCallback callback;
  DvmProjectImp0 project{callback};
  std::unique_ptr<DvmDico> dico;
  std::unique_ptr<DvmIndexImp0> indexer;
};

TEST(BatchIndex, CountsTheCorpusWithTheConverterPreparedOnce) {
  struct Case {
    const char* name;
    TextModelBuilder model;
    std::vector<std::string> records;
    int bank, loan;   // counts after the pass
    int conversions;  // converter preparations
  } const cases[] = {
      {"empty corpus: the converter still prepared once", pemb_test::StandardModel(), {}, 0, 0, 1},
      {"two records", pemb_test::StandardModel(), {"bank and loan.", "the bank"}, 2, 1, 1},
      {"language 12: reset, never counted",
       pemb_test::StandardModel()
           .Setting("DocumentSettings", "Language", "jp")
           .Setting("DocumentSettings", "MainLanguage", "en"),
       {"bank and loan.", "bank"},
       0,
       0,
       1},
      {"skipped items are not counted",
       pemb_test::StandardModel().Setting("DocumentSettings", "MinCharPerExtract", "8"),
       {"bank", "bank and loan", "loan"},
       1,
       1,
       1},
  };
  // Each case builds its own counting converter and run, so the converter and progress checks
  // below concern that case's pass alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingConverter converter;
    IndexRun run(c.model, c.records);
    // The resource here saves nothing in a repository, so the sum of the per-document results
    // stays 0.
    EXPECT_EQ(run.indexer->index(run.callback, false), 0u) << "nothing saved in a repository";
    EXPECT_EQ(run.count("bank"), c.bank);
    EXPECT_EQ(run.count("loan"), c.loan);
    EXPECT_EQ(CountingConverter::initialised(), c.conversions);
    // No converter is left open once index returns.
    EXPECT_EQ(CountingConverter::open(), 0);
    EXPECT_EQ(CountingConverter::wrongTokens(), 0);
    const std::vector<int> sent = run.progress();
    // A pass that ends normally reports at least 0 % at its start and 100 % at its end.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent.front(), 0);
    EXPECT_EQ(sent.back(), 100);
  }
}

// OptimiseSpeed "1" must make the term container hyphen sensitive and "0" must not; the one record
// keeps the corpus non-empty.
TEST(BatchIndex, SpeedSettingMakesTheTermContainerHyphenSensitive) {
  for (const char* speed : {"0", "1"}) {
    CountingConverter converter;
    IndexRun run(pemb_test::StandardModel().Setting("IndexationSettings", "OptimiseSpeed", speed),
                 {"x"});
    run.indexer->index(run.callback, false);
    EXPECT_EQ(run.dico->getTermMatcher().isHyphenSensitive(), *speed == '1') << speed;
  }
}

// Armed by a test: the clock fails to allocate once the converter is
// prepared.
bool failAllocation = false;

// A processor clock that runs 10 s at each reading, so every progress
// update asks about cancelling.
std::clock_t racingClock() {
  // Shared by every run and never reset, so each reading is 10 s later than the one before.
  static std::clock_t now = 0;
  // Throws only while a converter is open, that is inside the indexing loop, so readings taken
  // during set-up are unaffected.
  if (failAllocation && CountingConverter::open() > 0) throw std::bad_alloc();
  return now += 10 * CLOCKS_PER_SEC;
}

TEST(BatchIndex, FailureStopsTheLoopAndReleasesTheConverter) {
  struct Case {
    const char* name;
    bool cancel;
    bool allocationFails;
  } const cases[] = {
      {"cancelled: code 0 passes on", true, false},
      {"allocation failure passes unchanged", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountingConverter converter;
    IndexRun run(pemb_test::StandardModel(), {"bank", "loan"});
    run.indexer->getProgress().clock = &racingClock;
    // The cancel is already pending when the first progress update asks, so the pass stops with
    // code 0.
    if (c.cancel) run.callback.requestCancel();
    failAllocation = c.allocationFails;
    try {
      run.indexer->index(run.callback, false);
      ADD_FAILURE() << "no failure";
    } catch (const CException& e) {
      EXPECT_TRUE(c.cancel);
      EXPECT_EQ(e.getErrorCode(), 0);
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(c.allocationFails);
    }
    // Disarmed here so that later cases and tests read the clock normally.
    failAllocation = false;
    // The converter is prepared once and released even when the loop stops on an error.
    EXPECT_EQ(CountingConverter::initialised(), 1);
    EXPECT_EQ(CountingConverter::open(), 0);
    EXPECT_EQ(run.count("loan"), 0) << "no further document is read";
    const std::vector<int> sent = run.progress();
    ASSERT_FALSE(sent.empty());
    EXPECT_NE(sent.back(), 100) << "no end of progress";
  }
}

// Unlike the batch pass, which lets std::bad_alloc through, the on-demand iterator turns it into a
// CException with code 1.
TEST(OnDemandIndex, AllocationFailureBecomesCodeOne) {
  IndexRun run(pemb_test::StandardModel(), {"bank", "loan"});
  std::unique_ptr<IDvmDocumentIterator> documents(run.indexer->createDocumentIterator());
  run.indexer->getProgress().clock = []() -> std::clock_t { throw std::bad_alloc(); };
  try {
    documents->hasMore();
    ADD_FAILURE() << "no failure";
  } catch (const CException& e) {
    EXPECT_EQ(e.getErrorCode(), 1);
    EXPECT_NE(e.getMessage().find("A 'new' call did fail"), std::string::npos) << e.getMessage();
  }
  // With the real clock back, the same iterator must keep working: the next hasMore goes on and
  // "loan" is counted once.
  run.indexer->getProgress().clock = &std::clock;
  ASSERT_TRUE(documents->hasMore()) << "the next document is read";
  EXPECT_EQ(run.count("loan"), 1);
}

}  // namespace

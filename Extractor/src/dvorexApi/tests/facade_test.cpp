// The engine facade: the scoring road a category scorer drives, the
// components it makes, the repositories it refuses and its error rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/IDvmDocument.h"
#include "Extractor/src/dvmProjectComponent/IDvmProject.h"
#include "Extractor/src/dvmResource/IDvmResource.h"
#include "Extractor/src/dvorexApi/DvorexImp0.h"
#include "common/CException.h"
#include "common/CMessage.h"
#include "testsupport/ErrorCode.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using namespace PEMB;
using pemb_test::ErrorCode;
using pemb_test::RecordingCallback;
using pemb_test::TempDir;
using pemb_test::TextModelBuilder;

// One lead term per model term: "id type freq".
std::vector<std::string> LeadTerms(IDvmDocument& view) {
  std::vector<std::string> terms;
  // The iterator is owned by this unique_ptr and deleted on return; the term pointers it hands out
  // are only read and never deleted here.
  std::unique_ptr<IDvmDocumentTermIterator> it(view.createDocumentTermIterator(true));
  while (it->hasMore()) {
    IDvmDocumentTerm* term = it->next();
    // Each term becomes one "id type freq" string, so lead 100 of type 5 seen three times gives
    // "100 5 3", which keeps whole views comparable as plain string vectors.
    terms.push_back(std::to_string(term->getTermId()) + " " +
                    std::to_string(term->getTermTypeId()) + " " +
                    std::to_string(term->getTermFreq()));
    // clearIndex is called on every term before its counter is read, and the counter is then
    // expected to be 0.
    term->clearIndex();
    EXPECT_EQ(term->getXtrCounter(), 0);
  }
  // Sorting removes any dependence on the iterator's order, so expected lists are written in
  // string order, with "100 …" before "200 …".
  std::sort(terms.begin(), terms.end());
  return terms;
}

class FacadeTest : public ::testing::Test {
 protected:
  // The order matters: directories first, then the resource and the input repository from the same
  // model text, then loadTerms; WithoutResource shows that loadTerms fails with 1211 when no
  // resource is set.
  void SetUpRoad() {
    std::string root = scratch.path();
    // The output path is nested ("out/a/b") under the scratch directory.
    std::string out = scratch.file("out/a/b");
    std::string log = scratch.file("log");
    facade->setRootDir(root);
    facade->setOutputRepositoryDir(out);
    facade->setLogDir(log);
    // Two types with lead terms "bank" (100, type 5) and "paris" (200, type 6), plus "banks" as
    // follow term 101 of lead 100, so its hits are counted under 100.
    model.Type(5, "Organization", "O")
        .Type(6, "Location", "L")
        .LeadTerm(5, 100, "bank")
        .FollowTerm(5, 101, "banks", 100)
        .LeadTerm(6, 200, "paris");
    facade->setResourceWithXML(model.Get());
    facade->setInputRepositoryWithXML(model.Get());
    facade->loadTerms(0, 0);
  }
  // The lead terms of every view of one record.
  std::vector<std::vector<std::string>> Score(const std::string& record) {
    // Documents are cleared first so each call scores only this record; the loaded terms are not
    // cleared and serve later calls too.
    facade->clearDocuments();
    // addDocumentBuffer takes a non-const std::string&, so the const record is copied into a local
    // first.
    std::string text = record;
    facade->addDocumentBuffer(text);
    // One inner vector is pushed per view the iterator yields, so a record with no known words
    // still gives one empty view rather than none.
    std::unique_ptr<IDvmDocumentIterator> documents(facade->createIndexedDocumentIterator());
    std::vector<std::vector<std::string>> views;
    while (documents->hasMore()) views.push_back(LeadTerms(*documents->next()));
    return views;
  }

  TempDir scratch;
  RecordingCallback callback;
  TextModelBuilder model;
  std::unique_ptr<IDvorex> facade{DvorexFactory::createDvorex(callback, 0)};
};

using Views = std::vector<std::vector<std::string>>;

TEST_F(FacadeTest, ScoringRoadGivesTheModelsLeadTerms) {
  SetUpRoad();
  // Trace: "bank" once plus "banks" twice give lead 100 a frequency of 3, "Paris" once gives 200 a
  // frequency of 1, and the other words are not in the model.
  EXPECT_EQ(Score("The bank and the banks of Paris: banks."), (Views{{"100 5 3", "200 6 1"}}))
      << "follow terms count under their lead; case does not matter";
  EXPECT_EQ(Score("paris paris"), (Views{{"200 6 2"}})) << "the loaded terms stay for a record";
  EXPECT_EQ(Score("nothing known"), (Views{{}})) << "one view without terms";
}

TEST_F(FacadeTest, RecordsAreTextNeverPathsOrAddresses) {
  SetUpRoad();
  // The file holds three "bank"s; if it were read, the view would contain "100 5 3".
  const std::string file = scratch.writeFile("secret.txt", "bank bank bank");
  // The path and the address sit inside the record text; only "paris" from the address is expected
  // to count.
  const Views views = Score("<id>1</id><path>" + file + "</path> http://127.0.0.1:9/paris");
  ASSERT_EQ(views.size(), 1u);
  EXPECT_EQ(views[0], (std::vector<std::string>{"200 6 1"}))
      << "the address is read as words, the file is not read";
}

TEST_F(FacadeTest, WithoutResource) {
  // Without SetUpRoad, the root dir reads as empty, yet getProject is still non-null.
  EXPECT_EQ(facade->getRootDir(), "") << "a new facade makes the project";
  EXPECT_EQ(ErrorCode([&] { facade->loadTerms(0, 0); }), 1211);
  EXPECT_EQ(ErrorCode([&] { facade->getResource(); }), 1211);
  std::string empty;
  // An empty file path is expected to return -1 rather than throw.
  EXPECT_EQ(facade->addDocumentFile(empty), -1);
  EXPECT_NE(facade->getProject(), nullptr);
}

TEST_F(FacadeTest, MissingRepositoriesSaySo) {
  SetUpRoad();
  std::string path = scratch.file("repo");
  struct Case {
    const char* name;
    std::function<void()> call;
  } const cases[] = {
      {"XML text input", [&] { facade->setInputRepositoryWithXMLBuffer(L"<vornml/>"); }},
      {"stored input", [&] { facade->setInputRepository(path); }},
      {"output repository (results saved in it)", [&] { facade->setOutputRepository(path); }},
  };
  // Each repository setter is expected to fail with 1003, even after a full SetUpRoad.
  for (const Case& c : cases) EXPECT_EQ(ErrorCode(c.call), 1003) << c.name;
  EXPECT_EQ(facade->getOutputRepository(), nullptr);
  // Although setOutputRepository failed, the directory it was given is still recorded on the
  // project, and no repository object exists.
  EXPECT_EQ(facade->getProject()->getOutputRepositoryDir(), path) << "the directory is set";
  DvorexVersion version;
  EXPECT_NO_THROW(facade->getVersionInfos(version));
}

TEST_F(FacadeTest, ExtractionWithAUserLanguageRunsOnceOverTheCorpus) {
  SetUpRoad();
  // The test only makes sense when the loaded resource has a non-zero user language, so it stops
  // here otherwise.
  ASSERT_NE(facade->getResource()->getUserLanguage(), 0);
  std::string text = "The bank of Paris lends to the bank.";
  facade->addDocumentBuffer(text);
  EXPECT_EQ(facade->extractDocuments(), 0) << "nothing saved in a repository";
  std::string form = "bank";
  // After extraction, "bank" is expected to be found as a form but not as a pattern.
  EXPECT_NE(facade->findConceptByForm(form), nullptr);
  // Message 1190 must have reached the callback during the run.
  EXPECT_TRUE(callback.hasMessageId(1190)) << "the run's summary";
  EXPECT_EQ(facade->findConceptByPattern(form), nullptr);
}

TEST_F(FacadeTest, ResultsNotSavedInARepositoryOnlySetTheDirectory) {
  std::string root = scratch.path();
  facade->setRootDir(root);
  // SaveResultInRepository is set to "0"; with that setting, setOutputRepository only records the
  // directory.
  facade->setResourceWithXML(
      TextModelBuilder().Setting("ExtractionSettings", "SaveResultInRepository", "0").Get());
  ASSERT_FALSE(facade->getResource()->getSaveResultInRepository());
  std::string path = scratch.file("repo/x");
  facade->setOutputRepository(path);
  EXPECT_EQ(facade->getOutputRepository(), nullptr);
  EXPECT_EQ(facade->getProject()->getOutputRepositoryDir(), path);
  // Closing and indexing are expected not to throw even though no output repository was created.
  EXPECT_NO_THROW(facade->closeRepository());
  EXPECT_NO_THROW(facade->createIndexesOutputRepository());
}

// Records when each component is made and released.
class WatchedComponents : public DvorexComponents {
 public:
  // Each make override logs an event and then delegates to the base, so the facade still gets
  // working components.
  IDvmProject* makeProject(ICallback& callback) override {
    events.push_back("make project");
    return DvorexComponents::makeProject(callback);
  }
  DvmDico* makeDictionary(IDvmProject& project) override {
    events.push_back("make dictionary");
    return DvorexComponents::makeDictionary(project);
  }
  DvmIndexImp0* makeIndex(DvmDico& dictionary) override {
    events.push_back("make index");
    return DvorexComponents::makeIndex(dictionary);
  }
  IDvmGrouping* makeGrouping(DvmDico& dictionary) override {
    events.push_back("make grouping");
    return DvorexComponents::makeGrouping(dictionary);
  }
  DvmExtractImp0* makeExtract(DvmDico& dictionary) override {
    events.push_back("make extraction");
    return DvorexComponents::makeExtract(dictionary);
  }
  void release(DvmExtractImp0* extract) override {
    // Only non-null releases are logged, so the log lists releases only for components that were
    // actually made.
    if (extract != nullptr) events.push_back("release extraction");
    DvorexComponents::release(extract);
  }
  void release(IDvmGrouping* grouping) override {
    if (grouping != nullptr) events.push_back("release grouping");
    DvorexComponents::release(grouping);
  }
  void release(DvmIndexImp0* index) override {
    if (index != nullptr) events.push_back("release index");
    DvorexComponents::release(index);
  }
  void release(DvmDico* dictionary) override {
    if (dictionary != nullptr) events.push_back("release dictionary");
    DvorexComponents::release(dictionary);
  }
  void release(IDvmProject* project) override {
    if (project != nullptr) events.push_back("release project");
    DvorexComponents::release(project);
  }

  std::vector<std::string> events;
};

using Events = std::vector<std::string>;

TEST(FacadeComponents, MadeOnDemandReleasedExtractionGroupingIndexDictionaryProject) {
  TempDir scratch;
  RecordingCallback callback;
  // The components are declared outside the inner scope, so they outlive the facade and can log
  // its releases in the destructor.
  WatchedComponents components;
  TextModelBuilder model;
  model.Type(5, "Organization", "O").LeadTerm(5, 100, "bank");
  {
    DvorexImp0 facade(callback, components);
    // The facade is expected to make nothing until the first step.
    EXPECT_EQ(components.events, Events{}) << "a new facade makes nothing";
    std::string root = scratch.path();
    struct Step {
      const char* name;
      std::function<void()> call;
      Events made;
    } const steps[] = {
        {"directory", [&] { facade.setRootDir(root); }, {"make project"}},
        {"resource and model",
         [&] {
           facade.setResourceWithXML(model.Get());
           facade.setInputRepositoryWithXML(model.Get());
         },
         {}},
        {"loading the terms", [&] { facade.loadTerms(0, 0); }, {"make dictionary", "make index"}},
        {"a record",
         [&] {
           facade.clearDocuments();
           std::string text = "the bank";
           facade.addDocumentBuffer(text);
           std::unique_ptr<IDvmDocumentIterator> views(facade.createIndexedDocumentIterator());
           while (views->hasMore()) views->next();
         },
         {}},
        {"grouping", [&] { facade.doTermGrouping(); }, {"make grouping"}},
        {"a lookup through the extraction driver",
         [&] {
           std::string form = "bank";
           EXPECT_NE(facade.findConceptByForm(form), nullptr);
         },
         {"make extraction"}},
        {"forcing", [&] { facade.doTermForcing(); }, {}},
    };
    for (const Step& step : steps) {
      // Events logged before the step are skipped, so each step is compared with only what it made
      // itself.
      const size_t before = components.events.size();
      step.call();
      EXPECT_EQ(
          Events(components.events.begin() + static_cast<long>(before), components.events.end()),
          step.made)
          << step.name;
    }
    // The log is cleared before the facade leaves scope, so only the destructor's releases remain.
    components.events.clear();
  }
  // Releases come in reverse dependency order: extraction, grouping, index and dictionary, and the
  // project last.
  EXPECT_EQ(components.events, (Events{"release extraction", "release grouping", "release index",
                                       "release dictionary", "release project"}));

  components.events.clear();
  {
    DvorexImp0 facade(callback, components);
    // A single getter is enough to make the project, and only the project is then released.
    facade.getRootDir();
  }
  EXPECT_EQ(components.events, (Events{"make project", "release project"}))
      << "only what was made is released";
}

// Reports by throwing what it is told to.
class ThrowingCallback : public RecordingCallback {
 public:
  // Every reported message runs thrower, so the test decides what escapes from the callback into
  // the facade.
  void reportMessage(const CMessage&) override { thrower(); }
  std::function<void()> thrower;
};

TEST(FacadeErrors, OnlyCExceptionLeaves) {
  TempDir scratch;
  ThrowingCallback callback;
  std::unique_ptr<IDvorex> facade(DvorexFactory::createDvorex(callback, 7));
  // The second argument to createDvorex is expected to make no difference: the facade is still a
  // DvorexImp0.
  EXPECT_NE(dynamic_cast<DvorexImp0*>(facade.get()), nullptr) << "the int changes nothing";
  // An output directory that cannot be made is reported through the callback.
  std::string impossible = scratch.writeFile("plain", "x") + "/sub";
  struct Case {
    const char* name;
    std::function<void()> thrower;
    int code;
  } const cases[] = {
      {"allocation failure", [] { throw std::bad_alloc(); }, 1},
      {"other exception", [] { throw std::runtime_error("boom"); }, 1003},
      {"anything else", [] { throw 42; }, 1003},
      {"CException unchanged", [] { throw CException(1234, "own", "f", 1); }, 1234},
  };
  for (const Case& c : cases) {
    callback.thrower = c.thrower;
    EXPECT_EQ(ErrorCode([&] { facade->setOutputRepositoryDir(impossible); }), c.code) << c.name;
  }
  callback.thrower = [] { throw std::bad_alloc(); };
  try {
    facade->setOutputRepositoryDir(impossible);
    ADD_FAILURE() << "no failure";
  } catch (const CException& e) {
    // On bad_alloc the CException that comes out carries this fixed message text.
    EXPECT_EQ(e.getMessage(), "A 'new' call did fail");
  }
}

}  // namespace

// A concept dictionary over a text-model resource whose grouping settings
// and lists a test sets, and the grouping component made over it.
#ifndef PEMB_EXTRACTOR_TESTS_GROUPING_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_GROUPING_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"

namespace pemb_test {

constexpr int kUnknown = 1;
constexpr int kPerson = 3;
constexpr int kProduct = 4;
constexpr int kUrl = 10;

class GroupingResource : public PEMB::DvmVORNMLResource {
 public:
  explicit GroupingResource(PEMB::ICallback& callback) : DvmVORNMLResource(callback) {}
  PEMB::eLang getLanguage() override { return language; }
  int getNbThreads() override { return threads; }
  int getExtractFrequency() override { return frequency; }
  bool getFuzzyGrouping() override { return fuzzy; }
  bool getPersonGrouping() override { return persons; }
  int getFuzzyGroupingMinChar() override { return 5; }
  void getUserSynonyms(std::vector<std::string>& out) override { out = synonyms; }
  void getExtractExcludedTerms(std::vector<std::string>& out) override { out = excluded; }

  PEMB::eLang language = PEMB::LANG_ENGLISH;
  int threads = 1;
  int frequency = 0;
  bool fuzzy = false;
  bool persons = false;
  std::vector<std::string> synonyms;
  std::vector<std::string> excluded;
};

class GroupingProject : public EntityProject {
 public:
  explicit GroupingProject(PEMB::ICallback& callback) : EntityProject(callback) {}
  PEMB::IDvmResource* getResource() override { return &resource; }
  GroupingResource resource{getProcessCallback()};
};

class GroupingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TextModelBuilder model = StandardModel();
    model.Type(kPerson, "Person", "P").Type(kProduct, "Product", "T").Type(kUrl, "url", "R");
    std::string root = rootDir.path();
    project.setRootDir(root);
    project.resource.setResourceWithXML(model.Get(), root);
    dico.reset(new PEMB::DvmDico(project));
  }

  // A new dictionary and no grouping yet, for the next row of a table; the
  // resource's settings stay as the test left them.
  void StartAgain() {
    grouping.reset();  // before the dictionary it borrows
    SetUp();
  }
  PEMB::DvmConcept* Add(const std::string& form, int type = kUnknown, int count = 1) {
    PEMB::DvmConcept* concept = dico->addTerm(form, type, kNext);
    concept->setXtrCounter(count);
    return concept;
  }
  PEMB::DvmConcept* Find(const std::string& form) { return dico->findConceptAll(form); }
  // The lead-term text of the concept of `form`, "" when it has none.
  std::string Lead(const std::string& form) {
    PEMB::DvmConcept* concept = Find(form);
    if (concept == nullptr) return "(missing)";
    const char* lead = concept->getLeadTerm();
    return lead ? lead : "";
  }
  PEMB::DvmGroupingImp0& Grouping() {
    if (!grouping) grouping.reset(new PEMB::DvmGroupingImp0(*dico));
    return *grouping;
  }
  // The percentages of the grouping's progress messages.
  std::vector<int> Progress() const { return callback.percentages(1905); }

  TempDir rootDir;
  RecordingCallback callback;
  GroupingProject project{callback};
  std::unique_ptr<PEMB::DvmDico> dico;
  std::unique_ptr<PEMB::DvmGroupingImp0> grouping;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_GROUPING_TEST_UTIL_H_

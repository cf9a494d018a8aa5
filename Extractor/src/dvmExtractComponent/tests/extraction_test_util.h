// A project for the extraction tests: a text-model resource whose term and
// pattern lists and a few extraction settings come from public fields, a
// concept dictionary and an extraction driver over it, and a corpus of
// records.
#ifndef PEMB_EXTRACTOR_TESTS_EXTRACTION_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_EXTRACTION_TEST_UTIL_H_

#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmDocumentProcessor/documentProcessor.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmExtractComponent/DvmExtractImp0.h"
#include "Extractor/src/dvmExtractComponent/tests/dico_test_util.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace pemb_test {

// The text-model resource with the extraction lists and settings of its
// fields.
class ListedResource : public PEMB::DvmVORNMLResource {
 public:
  explicit ListedResource(PEMB::ICallback& callback) : DvmVORNMLResource(callback) {}

  std::vector<std::string> userAdded;          // "form\tcodes[\tflag]"
  std::vector<std::string> languageUserAdded;  // the same
  std::vector<std::string> patterns;
  std::vector<std::string> substKeywords;
  std::vector<std::string> abbreviations;
  std::vector<std::string> extractForced;
  int maxWords = 10;
  int minChars = 0;
  bool uniterms = true;
  bool upperCase = false;

  void getUserAddedTerms(std::vector<std::string>& out) override { out = userAdded; }
  void getLanguageUserAddedTerms(std::vector<std::string>& out) override {
    out = languageUserAdded;
  }
  void getLanguageDynamicPatterns(std::vector<std::string>& out) override { out = patterns; }
  void getSubstKeywords(std::vector<std::string>& out) override { out = substKeywords; }
  void getAbbreviationTerms(std::vector<std::string>& out) override { out = abbreviations; }
  void getExtractForcedTerms(std::vector<std::string>& out) override { out = extractForced; }
  int getExtractMaxWords() override { return maxWords; }
  int getNumberOfCharPerExtractMin() override { return minChars; }
  bool getUnitermExtraction() override { return uniterms; }
  bool getUpperCaseAlgorithm() override { return upperCase; }
};

// A project that hands out the listed resource; its own resource, read from
// the same model, serves what the project builds internally.
class ExtractionProject : public EntityProject {
 public:
  explicit ExtractionProject(PEMB::ICallback& callback)
      : EntityProject(callback), listed(callback) {}
  void install(const std::string& root, TextModelBuilder& model) {
    std::string directory = root;
    setRootDir(directory);
    setResourceWithXML(model.Get());
    listed.setResourceWithXML(model.Get(), directory);
  }
  PEMB::IDvmResource* getResource() override { return &listed; }

  ListedResource listed;
};

// A dictionary and a driver over a project of the standard model.
struct ExtractionRun {
  explicit ExtractionRun(TextModelBuilder builder = StandardModel()) : model(std::move(builder)) {
    project.install(rootDir.path(), model);
    resource().patterns = {"u", "uu", "nu"};
  }
  // Makes the dictionary and the driver once the resource is as wanted.
  PEMB::DvmExtractImp0& driver() {
    if (!extract) {
      dico.reset(new PEMB::DvmDico(project));
      extract.reset(PEMB::DvmExtractFactory::createDvmExtract(*dico, 0));
    }
    return *extract;
  }
  ListedResource& resource() { return project.listed; }
  void addRecord(const std::string& text) {
    project.getDocumentProcessor()->addCorpusString(text.c_str(), true, false);
  }
  // The candidate of `form`, null when none.
  PEMB::DvmConcept* candidate(const std::string& form) {
    return dico->getExtractedConcepts().findConceptByForm(form);
  }
  // The texts of the messages of `code`, in the order sent.
  std::vector<std::string> texts(int code) const { return callback.texts(code); }

  TempDir rootDir;
  RecordingCallback callback;
  TextModelBuilder model;
  ExtractionProject project{callback};
  std::unique_ptr<PEMB::DvmDico> dico;
  std::unique_ptr<PEMB::DvmExtractImp0> extract;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_EXTRACTION_TEST_UTIL_H_

// A project over a tiny text model and a dictionary made over it, for the
// concept dictionary's tests.
#ifndef PEMB_EXTRACTOR_TESTS_DICO_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_DICO_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/Document.h"
#include "Extractor/src/dvmExtractComponent/DvmConcept.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"

namespace pemb_test {

constexpr unsigned kNext = 0xFFFFFFFF;

// Types of the model every dictionary test uses.
inline TextModelBuilder StandardModel() {
  TextModelBuilder model;
  model.Type(5, "Organization", "O")
      .Type(6, "Location", "L")
      .Type(7, "Weights-Measures", "W")
      .Type(9, "Date", "D");
  return model;
}

// A project whose entity types are set by the test.
class EntityProject : public PEMB::DvmProjectImp0 {
 public:
  explicit EntityProject(PEMB::ICallback& callback) : DvmProjectImp0(callback) {}
  bool isNonLingEntity(int typeId) override {
    for (int id : entityTypes) {
      if (id == typeId) return true;
    }
    return false;
  }
  std::vector<int> entityTypes;
};

// (concept form, counter) of each segment of `document`, in segment order;
// forms sorted so that no expectation depends on concept addresses.
inline std::vector<std::vector<std::string>> SegmentCounts(const PEMB::Document& document) {
  std::vector<std::vector<std::string>> result;
  std::unique_ptr<PEMB::IIndexedSegmentIterator> segments(document.getSegments());
  while (segments->hasMore()) {
    std::vector<std::string> counts;
    std::unique_ptr<PEMB::IIndexedSegmentTermsIterator> terms(segments->next()->getSegmentTerms());
    while (terms->hasMore()) {
      PEMB::IndexedSegmentTerm* term = terms->next();
      counts.push_back(std::string(term->getTerm()->getForm()) + "=" +
                       std::to_string(term->getCounter()));
    }
    std::sort(counts.begin(), counts.end());
    result.push_back(counts);
  }
  return result;
}

class DicoTest : public ::testing::Test {
 protected:
  void Make(TextModelBuilder model) {
    std::string root = rootDir.path();
    project.setRootDir(root);
    project.setResourceWithXML(model.Get());
    dico.reset(new PEMB::DvmDico(project));
  }
  void Make() { Make(StandardModel()); }

  // The forms an iterator hands out; deletes it.
  template <class Iterator>
  static std::vector<std::string> Forms(Iterator* raw) {
    std::unique_ptr<Iterator> it(raw);
    std::vector<std::string> forms;
    while (it->hasMore()) forms.push_back(it->next()->getForm());
    return forms;
  }

  TempDir rootDir;
  RecordingCallback callback;
  EntityProject project{callback};
  std::unique_ptr<PEMB::DvmDico> dico;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_DICO_TEST_UTIL_H_

// Native resources for the entity and normaliser tests, written into a
// scratch directory: the preference file of the fixtures (with the working
// language and the entity switch chosen by the test) plus whatever entity,
// expression and normalisation files the test gives.
#ifndef PEMB_EXTRACTOR_NONLING_TESTS_NONLINGTESTRESOURCES_H_
#define PEMB_EXTRACTOR_NONLING_TESTS_NONLINGTESTRESOURCES_H_

#include <map>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmNativeResource.h"
#include "common/LanguageEncoding.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TempDir.h"

namespace pemb_test {

inline std::string NonLingFixture(const std::string& name) {
  return SourcePath("Extractor/src/nonling/tests/fixtures/" + name);
}

// The fixture preference file with the working language and the entity
// switch replaced.
inline std::string NonLingPreferences(PEMB::eLang language, bool entities = true) {
  std::string text = ReadWholeFile(NonLingFixture("dvmpref.txt"));
  const std::string languageLine = "\n 2              | Language";
  text.replace(text.find(languageLine), languageLine.size(),
               "\n " + std::to_string(language) + "              | Language");
  const std::string entityLine = " 1              | Non-linguistic";
  text.replace(text.find(entityLine), entityLine.size(),
               std::string(" ") + (entities ? "1" : "0") + "              | Non-linguistic");
  return text;
}

// A native resource over a scratch directory.
class ScratchNativeResource {
 public:
  explicit ScratchNativeResource(PEMB::eLang language, bool entities = true)
      : resource_(callback_) {
    dir_.writeFile("dvmpref.txt", NonLingPreferences(language, entities));
  }

  // Writes a file of the resource; call before the resource first reads it.
  ScratchNativeResource& file(const std::string& name, const std::string& content) {
    dir_.writeFile(name, content);
    return *this;
  }
  // "nonlingnorm.ini" with one section per entry.
  ScratchNativeResource& normalizationLines(
      const std::map<std::string, std::vector<std::string>>& sections) {
    std::string text;
    for (const auto& section : sections) {
      text += "[" + section.first + "]\n";
      for (const std::string& line : section.second) text += line + "\n";
    }
    return file("nonlingnorm.ini", text);
  }

  PEMB::DvmNativeResource& get() {
    if (!setUp_) {
      std::string directory = dir_.path();
      std::string project;
      std::string preferences;
      resource_.setResourceWithNativeFiles(directory, project, preferences);
      setUp_ = true;
    }
    return resource_;
  }
  RecordingCallback& callback() { return callback_; }

 private:
  TempDir dir_;
  RecordingCallback callback_;
  PEMB::DvmNativeResource resource_;
  bool setUp_ = false;
};

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_NONLING_TESTS_NONLINGTESTRESOURCES_H_

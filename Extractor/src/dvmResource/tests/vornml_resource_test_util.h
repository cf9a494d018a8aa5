// Helpers for the tests of the text-model resource: the rich fixture, small
// documents built in code, and draining iterators into plain values.
#ifndef PEMB_EXTRACTOR_TESTS_VORNML_RESOURCE_TEST_UTIL_H_
#define PEMB_EXTRACTOR_TESTS_VORNML_RESOURCE_TEST_UTIL_H_

#include <boost/shared_ptr.hpp>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "testsupport/TempDir.h"
#include "testsupport/TextModelBuilder.h"
#include "vornml/src/VORNML.h"

namespace pemb_test {

inline std::string RichModelPath() {
  return SourcePath("Extractor/src/dvmResource/tests/fixtures/vornml/rich_model.xml");
}

inline void LoadRichModel(PEMB::VORNML& document) { document.parseFromFile(RichModelPath(), 238); }

// A document whose first "EXTRACTOR" service holds the given settings.
class SettingsDocument {
 public:
  SettingsDocument() : service_(document_.addTextService("EXTRACTOR")) {}

  // Adds the parameter to the named container (made on first use); an empty
  // `values` list gives a parameter without a value.
  SettingsDocument& set(const std::string& container, const std::string& name,
                        const std::vector<std::string>& values) {
    AddSetting(*service_, container, name, values);
    document_.dropIndexes();
    return *this;
  }
  SettingsDocument& set(const std::string& container, const std::string& name,
                        const std::string& value) {
    return set(container, name, std::vector<std::string>{value});
  }

  PEMB::VORNML& document() { return document_; }
  boost::shared_ptr<PEMB::TextService_> service() { return service_; }

 private:
  PEMB::VORNML document_;
  boost::shared_ptr<PEMB::TextService_> service_;
};

// Sets a resource up from `document` with an empty directory of its own, so
// no default document is found.
inline void SetUpWithoutDefault(PEMB::DvmVORNMLResource& resource, PEMB::VORNML& document) {
  TempDir empty;
  std::string directory = empty.path();
  resource.setResourceWithXML(document, directory);
}

inline void SetUpFromBufferWithoutDefault(PEMB::DvmVORNMLResource& resource,
                                          const std::string& text) {
  TempDir empty;
  std::string directory = empty.path();
  std::string buffer = text;
  resource.setResourceWithXMLBuffer(buffer, directory);
}

template <typename Iterator>
std::unique_ptr<Iterator> Own(Iterator* iterator) {
  return std::unique_ptr<Iterator>(iterator);
}

// Every text a strings iterator hands out; deletes the iterator.
inline std::vector<std::string> DrainStrings(PEMB::IDvmResourceStringsIterator* raw) {
  auto it = Own(raw);
  std::vector<std::string> out;
  while (it->hasMore()) out.push_back(it->next());
  return out;
}

inline std::vector<int> DrainInts(PEMB::IDvmResourceIntsIterator* raw) {
  auto it = Own(raw);
  std::vector<int> out;
  while (it->hasMore()) out.push_back(it->next());
  return out;
}

}  // namespace pemb_test

#endif  // PEMB_EXTRACTOR_TESTS_VORNML_RESOURCE_TEST_UTIL_H_

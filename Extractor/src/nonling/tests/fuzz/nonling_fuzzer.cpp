// Entity search and normalisation on arbitrary text. The first byte picks
// the language and the mode; in line mode the input up to the first NUL is
// a set of normalisation lines given to every normaliser, and the rest the
// text; otherwise the rest is the text searched with the sample entity set
// and normalised by every normaliser. A match must lie inside the searched
// range and begin at its start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmResource/DvmVORNMLResource.h"
#include "Extractor/src/nonling/NonLingEntity.h"
#include "Extractor/src/nonling/nonlingnorm.h"
#include "Extractor/src/nonling/tests/EntitySampleResources.h"
#include "common/ICallback.h"
#include "testsupport/RecordingCallback.h"

namespace {

using pemb_test::QuietCallback;

void check(bool condition) {
  if (!condition) std::abort();
}

const char* const kNormalizers[] = {
    "url",   "PhoneNumber", "SocialSecurityNumber", "Digit", "Currency", "Percent",
    "Delay", "Period",      "Weights-Measures",     "Date",  "Time",     "Units"};

std::unique_ptr<PEMB::DvmVORNMLResource> MakeResource(QuietCallback& callback,
                                                      const std::string& document) {
  std::unique_ptr<PEMB::DvmVORNMLResource> resource(new PEMB::DvmVORNMLResource(callback));
  std::string text = document;
  std::string noDefaults = "/nonexistent-pemb-fuzz-dir";
  resource->setResourceWithXMLBuffer(text, noDefaults);
  return resource;
}

// A resource whose every normaliser reads `lines` (printable ASCII only, so
// the document stays well formed).
std::unique_ptr<PEMB::DvmVORNMLResource> LinesResource(QuietCallback& callback,
                                                       const std::string& lines) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vornml lang=\"en\">\n<textService "
      "name=\"EXTRACTOR\">\n<defGroup role=\"NONLING_NORM\" lang=\"en\">\n";
  std::vector<std::string> values;
  std::string current;
  for (char c : lines) {
    if (c == '\n') {
      values.push_back(current);
      current.clear();
    } else {
      current += (c >= 0x20 && c < 0x7F) ? c : ' ';
    }
  }
  values.push_back(current);
  for (const char* name : kNormalizers) {
    xml += std::string("<def name=\"") + name + "\">\n";
    for (const std::string& v : values) {
      xml += "<val v=\"" + PEMB::VORNMLUtil::encodeForXml(v) + "\"/>\n";
    }
    xml += "</def>\n";
  }
  xml += "</defGroup>\n</textService>\n</vornml>\n";
  return MakeResource(callback, xml);
}

struct Sample {
  QuietCallback callback;
  std::unique_ptr<PEMB::DvmVORNMLResource> resource;
  std::unique_ptr<PEMB::CNonLingEntities> entities;
  explicit Sample(const char* language)
      : resource(MakeResource(callback, pemb_test::SampleTextModel(language))),
        entities(new PEMB::CNonLingEntities(*resource)) {
    entities->initialize();
  }
};

void SearchAndNormalize(PEMB::CNonLingEntities& entities, const std::string& text,
                        PEMB::eLang language) {
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const std::size_t end = std::min(text.size(), pos + PEMB::CNonLingEntities::kMaxSearch);
    PEMB::CNonLingEntity* entity = nullptr;
    std::string matched;
    if (entities.find(text.cbegin() + pos, text.cbegin() + end, matched, entity) >= 0) {
      check(entity != nullptr && matched.size() <= end - pos &&
            text.compare(pos, matched.size(), matched) == 0);
      std::string normal;
      entities.normalize(entity->getTypeId(), matched, normal);
    }
  }
  // The text form over the text up to its first NUL, from a start taken
  // from the text's length.
  PEMB::CNonLingEntity* entity = nullptr;
  std::string matched;
  const int start = static_cast<int>(text.size() % 140);
  if (entities.find(text.c_str(), start, 1000, matched, entity) >= 0) {
    check(static_cast<std::size_t>(start) + matched.size() <=
          std::min(std::strlen(text.c_str()), PEMB::CNonLingEntities::kMaxSearch));
  }
  for (const char* name : kNormalizers) {
    std::string copy = text;
    check(entities.getNormalizers()->normalize(copy, name, language) == 0);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static Sample english("en");
  static Sample french("fr");
  const std::uint8_t mode = data[0];
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  const PEMB::eLang language = (mode & 1) != 0 ? PEMB::LANG_FRENCH : PEMB::LANG_ENGLISH;

  if ((mode & 0x80) == 0) {
    SearchAndNormalize((mode & 1) != 0 ? *french.entities : *english.entities, input, language);
    return 0;
  }
  const std::size_t nul = input.find('\0');
  const std::string lines = input.substr(0, nul);
  const std::string text = nul == std::string::npos ? std::string() : input.substr(nul + 1);
  QuietCallback callback;
  std::unique_ptr<PEMB::DvmVORNMLResource> resource = LinesResource(callback, lines);
  PEMB::NonLingEntityNormalizers registry(*resource);
  for (const char* name : kNormalizers) {
    std::string copy = text;
    check(registry.normalize(copy, name, language) == 0);
  }
  return 0;
}

// Part-of-speech pattern lines and runs of terms: the pattern lines come
// first, one per line, up to the first NUL; each later line is a term, its
// form, a tab and its codes (a first code byte 'F' marks it forced). Loading
// must never fail, and flush must empty the run into at most as many
// candidates as it had terms, each of them from the run's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/LanguageDictionnaryManager.h"
#include "Extractor/src/dvmExtractComponent/PoSManager.h"
#include "Extractor/src/dvmExtractComponent/TokenDelimiter.h"
#include "testsupport/FakeResource.h"
#include "testsupport/RecordingCallback.h"

namespace {

class PatternResource : public pemb_test::FakeResource {
 public:
  std::vector<std::string> lines;
  void getLanguageDynamicPatterns(std::vector<std::string>& out) override { out = lines; }
  bool getUnitermExtraction() override { return true; }
  bool getUpperCaseAlgorithm() override { return true; }
};

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  pemb_test::RecordingCallback callback;
  callback.sendDetails = true;
  PatternResource resource;
  resource.callback = &callback;
  resource.lines = SplitLines(input.substr(0, split));

  PEMB::TokenDelimiter delimiter{2, "", nullptr, nullptr};
  PEMB::LanguageDictionnaryManager dictionary;
  dictionary.setTokenDelimiter(&delimiter);
  PEMB::PoSManager manager;
  manager.loadPatterns(resource, dictionary);
  if (split == std::string::npos) return 0;

  PEMB::PoSNode::Run run;
  std::string text;
  for (const std::string& line : SplitLines(input.substr(split + 1))) {
    const size_t tab = line.find('\t');
    std::string codes = tab == std::string::npos ? std::string() : line.substr(tab + 1);
    run.emplace_back(line.substr(0, tab), codes);
    if (!codes.empty() && codes[0] == 'F') run.back().setForced(true);
    text += run.back().getFormText();
  }
  const size_t terms = run.size();
  std::vector<PEMB::DvmConcept> candidates = manager.flush(run);
  if (!run.empty() || candidates.size() > terms || (terms > 0 && candidates.empty())) abort();
  size_t formBytes = 0;
  for (const PEMB::DvmConcept& candidate : candidates) formBytes += candidate.getLength();
  // Joins add at most one blank per term.
  if (formBytes > text.size() + terms) abort();
  manager.erase();
  return 0;
}

// Arbitrary bytes as a text-link output line (read into a relation's
// elements, its type fields typed, pseudo terms and types made) and as
// forced-type lines.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Extractor/src/dvmExtractComponent/DicoSup.h"
#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using pemb_test::QuietCallback;

// Built on the first call and never deleted, so every input reuses one project whose model has
// types 5 and 6; only the dictionary and the relation are made anew for each input.
PEMB::DvmProjectImp0& project() {
  static QuietCallback callback;
  static PEMB::DvmProjectImp0* hub = [] {
    PEMB::DvmProjectImp0* made = new PEMB::DvmProjectImp0(callback);
    made->setResourceWithXML(
        pemb_test::TextModelBuilder().Type(5, "Organization", "O").Type(6, "Location").Get());
    return made;
  }();
  return *hub;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  PEMB::DvmDico dico(project());
  // A known form of type 5, so a line that names "acme" finds a term in this fresh dictionary.
  dico.addTerm("acme", 5, 0xFFFFFFFF);
  PEMB::DvmIndexedRelation relation(dico, 0, "tt", "");
  // The same bytes are read twice into one relation, with different arguments each time, and then
  // its element pairs are turned into a string.
  relation.createEls(line, nullptr, 1, "", 6);
  relation.createEls(line, nullptr, 2, "", 3);
  relation.getElsPairsString();

  std::vector<std::string> lines;
  size_t start = 0;
  // Splits at each newline; running up to i == size keeps the last piece, so "a\nb\n" gives "a",
  // "b" and an empty line.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == '\n') {
      lines.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  PEMB::GlobalCat types;
  types.init(lines);
  int type = 0;
  // Each line is also looked up as a term, and the answer is ignored.
  for (const std::string& term : lines) types.find(term.c_str(), type);
  return 0;
}

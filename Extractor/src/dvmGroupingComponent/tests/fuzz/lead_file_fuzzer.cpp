// Arbitrary bytes as a lead-term file: loaded over a small dictionary, then
// saved and listed again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Extractor/src/dvmExtractComponent/DvmDico.h"
#include "Extractor/src/dvmGroupingComponent/DvmGroupingImp0.h"
#include "Extractor/src/dvmProjectComponent/DvmProjectImp0.h"
#include "testsupport/RecordingCallback.h"
#include "testsupport/TextModelBuilder.h"

namespace {

using pemb_test::QuietCallback;

// Built once per process and reused by every input. The project is never deleted, so the
// dictionaries made over it can always borrow it.
PEMB::DvmProjectImp0& project() {
  static QuietCallback callback;
  static PEMB::DvmProjectImp0* hub = [] {
    PEMB::DvmProjectImp0* made = new PEMB::DvmProjectImp0(callback);
    made->setResourceWithXML(pemb_test::TextModelBuilder().Type(4, "Product", "T").Get());
    return made;
  }();
  return *hub;
}

std::string scratchFile(const char* name) {
  // The process id keeps parallel fuzzing processes off each other's scratch files.
  return "/tmp/lead_file_fuzzer." + std::to_string(getpid()) + "." + name;
}

}  // namespace

// Writes the bytes to a scratch file, builds a fresh dictionary of four type-4 forms, loads the
// file, then saves and lists the result to a second file. Both files are removed before returning
// 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string in = scratchFile("in");
  const std::string out = scratchFile("out");
  if (std::FILE* file = std::fopen(in.c_str(), "wb")) {
    std::fwrite(data, 1, size, file);
    std::fclose(file);
  }
  PEMB::DvmDico dico(project());
  for (const char* form : {"database", "data base", "big data", "data"}) {
    dico.addTerm(form, 4, PEMB::DvmConceptFactory::kNextId);
  }
  PEMB::DvmGroupingImp0 grouping(dico);
  grouping.load(in);
  grouping.save(out);
  grouping.writeToFile(out);
  std::remove(in.c_str());
  std::remove(out.c_str());
  return 0;
}

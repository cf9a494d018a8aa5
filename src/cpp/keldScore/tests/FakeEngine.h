// A scripted engine for the scorer facade's tests. The test executable
// defines PEMB::DvorexFactory::createDvorex (FakeEngine.cpp) and exports it,
// so the scorer library takes this fake from the process as it would take
// the engine. The fake serves the scripted resource languages, a project
// with its document processor, and one document view per scripted segment,
// and records the engine operations the scorer calls, in order.
#ifndef PEMB_KELDSCORE_TESTS_FAKEENGINE_H_
#define PEMB_KELDSCORE_TESTS_FAKEENGINE_H_

#include <string>
#include <vector>

#include "common/ICallback.h"
#include "src/cpp/keldScore/tests/FakeViews.h"
#include "vornml/src/VORNML.h"

namespace keld_test {

struct EngineScript {
  // Scripted.
  std::vector<FakeSegment> segments;
  PEMB::eLang userLanguage = PEMB::LANG_ALL;
  PEMB::eLang mainLanguage = PEMB::LANG_ENGLISH;
  // Recorded: "setRootDir /x", "setResourceWithXML", "loadTerms 0 0", ...
  std::vector<std::string> calls;
  PEMB::ICallback* callback = nullptr;
  PEMB::VORNML* resource = nullptr;
  PEMB::VORNML* repository = nullptr;
  int liveEngines = 0;
};

// The one script of the process; tests reset it.
EngineScript& Engine();

}  // namespace keld_test

#endif  // PEMB_KELDSCORE_TESTS_FAKEENGINE_H_

// Any text model: read, compiled into rules (string descriptors included)
// and used to score one small document. A text the document reader refuses
// ends the run; nothing after it may crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/CException.h"
#include "src/cpp/keldScore/src/ScoreManager.h"
#include "src/cpp/keldScore/tests/FakeViews.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PEMB::VORNML document;
  try {
    document.parseFromString(std::string(reinterpret_cast<const char*>(data), size), 238);
  } catch (const PEMB::CException&) {
    return 0;
  }
  // A model the scorer refuses raises CException; nothing else may leave.
  try {
    PEMB::ScoreManager manager(document);
    keld_test::FakeSegment segment;
    segment.terms = {{1, 1, 2}, {2, 4, 1}, {5, 0, 1}};
    segment.relations = {{1, {{1, 1}, {2, 4}}}};
    keld_test::FakeTermIterator terms(segment);
    keld_test::FakeRelationIterator relations(segment);
    PEMB::IMatchedCategoriesIterator* categories = manager.Score(terms, relations);
    while (categories->hasMore()) {
      PEMB::IMatchedCategory* category = categories->next();
      delete category->createContributorsIterator();
    }
  } catch (const PEMB::CException&) {
  }
  return 0;
}

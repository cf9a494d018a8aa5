// A scripted category scorer for the module's tests: the scored documents
// and matches of each record text are set by the test, and what the module
// asked of the scorer is kept for checking.
#ifndef PEMB_RYSCORING_TESTS_FAKESCORER_H_
#define PEMB_RYSCORING_TESTS_FAKESCORER_H_

#include <map>
#include <string>
#include <vector>

#include "src/cpp/keldScore/src/ModelScorer.h"

namespace fake {

struct Contributor {
  int type;
  int occurrences;
};

struct Match {
  std::string path;  // in the model's encoding; the name is its last part
  std::string code;
  std::vector<Contributor> contributors;
  bool noContributorsIterator = false;
};

struct Document {
  int docId = 1;
  long segmentId = 1;
  std::vector<Match> matches;
};

struct Script {
  // Scored documents per record text; any other text gives one document
  // without a match.
  std::map<std::string, std::vector<Document>> byText;

  // What the module did.
  int scorersMade = 0;
  int scorersAlive = 0;
  std::string rootDir;
  std::string resource;
  std::vector<std::string> texts;
  std::vector<bool> searchAll;
};

// The script of the running test; Reset() at the start of each.
Script& TheScript();
void Reset();
PEMB::IModelScorer* MakeScorer(PEMB::ICallback& callback);

}  // namespace fake

#endif  // PEMB_RYSCORING_TESTS_FAKESCORER_H_

/*
 * Gives a scoring setup its default options; copying, assignment and destruction are member-wise.
 */
#include "nodes/PEMBModel/ScoringSetup.h"

namespace PEMB {

// Defaults: flag output fields, one per selected category, concept output, zero confidence limits,
// and text read as windows-1252.
CScoringSetup::CScoringSetup()
    : suffix(false),
      flags(true),
      fieldsMode(true),
      importedModel(false),
      numCategories(1),
      returnContributions(false),
      numContributions(1),
      calcConfidences(false),
      confidence(0),
      minConfSummation(0),
      minConfSingle(0),
      minFrequency(1),
      outputModelType(kOutputConcepts),
      reserved(false),
      readPath(false),
      paragraph(false),
      encoding("windows-1252"),
      categoryCodeMode(kCodeNotUsed),
      categoryPathMode(kPathFull),
      excludedSubcategoriesMode(kExcludedIgnore) {}

CScoringSetup::CScoringSetup(const CScoringSetup& other) = default;
CScoringSetup& CScoringSetup::operator=(const CScoringSetup& other) = default;
CScoringSetup::~CScoringSetup() = default;

}  // namespace PEMB

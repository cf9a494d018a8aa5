// PEMB::CScoringSetup: the scoring options of a scoring node and the output
// fields it adds to each record (names, types, storages).
//
// A plain record. CVORNMLHelper::parseScorerXML fills the one its builder
// holds; the model node copies it (getScoringSetup) and reads the output
// storages when it writes output rows. The constructor sets the defaults
// listed beside each member.
//
// The three output lists run in parallel: entry i of each describes output
// field i. Types are "auto" or "flag", storages "integer" or "string".
//
// Ownership: a value; copies are independent. Thread-safety: none, one
// thread at a time. Errors: nothing here throws but std::bad_alloc.
#ifndef PEMB_NODES_PEMBMODEL_SCORINGSETUP_H_
#define PEMB_NODES_PEMBMODEL_SCORINGSETUP_H_

#include <string>
#include <vector>

namespace PEMB {

class CScoringSetup {
 public:
  CScoringSetup();
  CScoringSetup(const CScoringSetup& other);
  CScoringSetup& operator=(const CScoringSetup& other);
  ~CScoringSetup();

  // Output model types.
  enum { kOutputConcepts = 0, kOutputNone = 2 };  // any other value: categories
  // Category code modes.
  enum { kCodeNotUsed = 0, kCodeFieldNameExtension = 1, kCodePrefixToCategoryName = 2 };
  // Category path modes.
  enum { kPathFull = 0, kPathAbbreviated = 1, kPathBottomLevel = 2 };
  // Excluded subcategories modes.
  enum { kExcludedIgnore = 0, kExcludedRollUpToParent = 1 };

  std::string fieldNameExtension;  // ""
  std::string trueValue;           // "": what a flag field holds for a match
  std::string falseValue;          // ""
  bool suffix;                     // false: extension or code goes after the name
  bool flags;                      // true: the output fields are flags
  bool fieldsMode;                 // true: one output field per selected category
  bool importedModel;              // false
  int numCategories;               // 1
  bool returnContributions;        // false
  int numContributions;            // 1
  bool calcConfidences;            // false
  int confidence;                  // 0
  int minConfSummation;            // 0
  int minConfSingle;               // 0
  int minFrequency;                // 1
  int outputModelType;             // 0
  bool reserved;                   // false; nothing sets it
  bool readPath;                   // false
  bool paragraph;                  // false
  std::string encoding;            // "windows-1252"
  int categoryCodeMode;            // 0
  int categoryPathMode;            // 0
  int excludedSubcategoriesMode;   // 0
  std::vector<std::string> selectedCategories;
  std::vector<std::string> outputFieldNames;
  std::vector<std::string> outputFieldTypes;
  std::vector<std::string> outputFieldStorages;
};

}  // namespace PEMB

#endif  // PEMB_NODES_PEMBMODEL_SCORINGSETUP_H_

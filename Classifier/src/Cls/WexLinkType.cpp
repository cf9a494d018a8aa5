/*
 * Answers every link type query from one table indexed by the enum value, whose rows give the
 * name, whether toLinkType accepts it, whether the type runs both ways, and its inverse.
 * isBidirectional, invType and to_Wex_String look up the row through ruleOf, which maps any value
 * outside the table to a nameless row without an inverse; among them only invType can throw.
 * toLinkType scans the rows in order for an exact, readable name.
 */
#include "Classifier/src/Cls/WexLinkType.h"

#include "Classifier/src/Cls/WexMessage.h"
#include "common/CException.h"

namespace {

const char kWexLinkTypeSourceFile[] = "Classifier/src/Cls/WexLinkType.cpp";
// The lines the classifier has always reported for these errors.
const int kNoInverseLine = 100;
const int kUnknownNameLine = 142;
const int kNoInverseId = 2019;
const int kUnknownNameId = 2058;

const int kNoInverse = -1;

struct LinkTypeRule {
  const char* name;
  bool readByName;
  bool bidirectional;
  int inverse;
};

// Row i must describe enum value i. Only one direction of each pair is stored (2 -> 1 but not 1 ->
// 2), so invType(WEX_DERIVES) throws 2019 rather than returning DERIVED_FROM.
const LinkTypeRule kRules[] = {
    {"IS_INCLUDED_BY", false, false, kNoInverse},  // 0
    {"DERIVES", true, false, kNoInverse},          // 1
    {"DERIVED_FROM", true, false, 1},              // 2
    {"REPLACES", false, false, kNoInverse},        // 3
    {"HAS_BASE", true, false, 5},                  // 4
    {"HAS_INFL", true, false, kNoInverse},         // 5
    {"HAS_HYPONYM", true, false, kNoInverse},      // 6
    {"HAS_HYPERNYM", true, false, kNoInverse},     // 7
    {"SYN", true, false, kNoInverse},              // 8
    {"HAS_SPE", true, false, 10},                  // 9
    {"HAS_GEN", true, false, kNoInverse},          // 10
    {"ASSOC", true, true, 11},                     // 11
    {"ASSOC_LING", true, false, kNoInverse},       // 12
    {"ASSOC_COOC", true, false, kNoInverse},       // 13
    {"COOC", true, true, 14},                      // 14
    {"HAS_NO_RELATION", true, true, 15},           // 15
    {"DESCRIBES", true, false, 17},                // 16
    {"HAS_DESC", true, false, kNoInverse},         // 17
    {"NoSuchLinkType", false, true, 18},           // 18
    {"NoSuchLinkType", false, false, kNoInverse},  // 19
    {"NoSuchLinkType", false, true, 20},           // 20
};
const int kRuleCount = static_cast<int>(sizeof kRules / sizeof kRules[0]);
const LinkTypeRule kUnknownType = {"NoSuchLinkType", false, false, kNoInverse};

const LinkTypeRule& ruleOf(WexLinkType type) {
  const int value = static_cast<int>(type);
  // Both ends are checked because the enum accepts any int: -1 and 21 upward fall back to
  // kUnknownType instead of indexing past kRules.
  return value >= 0 && value < kRuleCount ? kRules[value] : kUnknownType;
}

}  // namespace

bool CWexLinkType::isBidirectional(WexLinkType type) { return ruleOf(type).bidirectional; }

WexLinkType CWexLinkType::invType(WexLinkType type) {
  const int inverse = ruleOf(type).inverse;
  if (inverse == kNoInverse) {
    throw PEMB::CException(kNoInverseId, WexMessage(kNoInverseId).getText(), kWexLinkTypeSourceFile,
                           kNoInverseLine);
  }
  return static_cast<WexLinkType>(inverse);
}

WexLinkType CWexLinkType::toLinkType(const std::string& name) {
  for (int value = 0; value < kRuleCount; ++value) {
    if (kRules[value].readByName && name == kRules[value].name) {
      return static_cast<WexLinkType>(value);
    }
  }
  // Matching is exact, so "has_desc" or "HAS_DESC " fails although HAS_DESC is readable; the name
  // is echoed as in "Unknown link name [has_desc]".
  throw PEMB::CException(kUnknownNameId, WexMessage(kUnknownNameId, name).getText(),
                         kWexLinkTypeSourceFile, kUnknownNameLine);
}

std::string CWexLinkType::to_Wex_String(WexLinkType type) { return ruleOf(type).name; }

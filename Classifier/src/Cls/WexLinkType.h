// The types of links between terms of the term classifier, and their rules:
// the name of each type, which names are read back, which types run both
// ways and which have an inverse.
//
// Plain values and static operations; no state, safe from any thread.
//
// Errors: invType of a type without an inverse raises PEMB::CException 2019,
// toLinkType of a name it does not read raises 2058 (both with the texts of
// WexMessage, and the classifier's historical line numbers 100 and 142).
// Values outside the enumeration are accepted everywhere and behave as a
// type without a name, direction or inverse.
#ifndef PEMB_CLASSIFIER_WEXLINKTYPE_H_
#define PEMB_CLASSIFIER_WEXLINKTYPE_H_

#include <string>

enum WexLinkType : int {
  WEX_IS_INCLUDED_BY = 0,
  WEX_DERIVES = 1,
  WEX_DERIVED_FROM = 2,
  WEX_REPLACES = 3,
  WEX_HAS_BASE = 4,
  WEX_HAS_INFL = 5,
  WEX_HAS_HYPONYM = 6,
  WEX_HAS_HYPERNYM = 7,
  WEX_SYN = 8,
  WEX_HAS_SPE = 9,
  WEX_HAS_GEN = 10,
  WEX_ASSOC = 11,
  WEX_ASSOC_LING = 12,
  WEX_ASSOC_COOC = 13,
  WEX_COOC = 14,
  WEX_HAS_NO_RELATION = 15,
  WEX_DESCRIBES = 16,
  WEX_HAS_DESC = 17,
  // 18 to 20 have no name ("NoSuchLinkType"); 18 and 20 run both ways and
  // are their own inverse.
};

class CWexLinkType {
 public:
  // True for 11, 14, 15, 18 and 20.
  static bool isBidirectional(WexLinkType type);
  // 2 -> 1, 4 -> 5, 9 -> 10, 16 -> 17, and the bidirectional types to
  // themselves; any other type raises 2019.
  static WexLinkType invType(WexLinkType type);
  // The type of a name it reads (1, 2 and 4 to 17; exact and case-sensitive);
  // any other name raises 2058 with the name in the text.
  static WexLinkType toLinkType(const std::string& name);
  // The name of 0 to 17, "NoSuchLinkType" for any other value.
  static std::string to_Wex_String(WexLinkType type);
};

#endif  // PEMB_CLASSIFIER_WEXLINKTYPE_H_

// Object types and enumerations of the text-model format.
//
// All are plain int-valued enumerations stored as 32-bit ints in the element
// classes; their texts and identifier prefixes live in PEMB::VORNMLUtil.
#ifndef PEMB_VORNML_VORNMLTYPES_H_
#define PEMB_VORNML_VORNMLTYPES_H_

namespace PEMB {

// One bit per kind of element; masks of several bits select kinds in lookups.
enum ObjectType : int {
  OBJECT_TERM = 0x1,
  OBJECT_CONCEPT = 0x2,
  OBJECT_TYPE = 0x4,
  OBJECT_STRING = 0x8,  // only as the kind of a string descriptor
  OBJECT_CONCEPT_VECTOR = 0x10,
  OBJECT_TERM_VECTOR = 0x20,
  OBJECT_CLUSTER = 0x40,
  OBJECT_CATEGORY = 0x80,
  OBJECT_SEGMENT = 0x100,
  OBJECT_DOCUMENT = 0x200,
  OBJECT_FILE = 0x400,
  OBJECT_VIEW = 0x800,  // a parameter container that is a text model's view
  OBJECT_LEXGROUP = 0x1000,
  OBJECT_INDEX = 0x2000,
  OBJECT_TEXT_SERVICE = 0x4000,
  OBJECT_TEXT_MODEL = 0x8000,
  OBJECT_TEXT_SCORE = 0x10000,
  OBJECT_PARAMETER = 0x20000,
  OBJECT_REPORT = 0x40000,
  OBJECT_DEF = 0x80000,
  OBJECT_DEFGROUP = 0x100000,
  OBJECT_MATCH = 0x200000,
  OBJECT_DESCRIPTOR = 0x400000,
  OBJECT_PARAMETER_CONTAINER = 0x800000,
  OBJECT_TYPE_CONTAINER = 0x1000000,
  OBJECT_DESCRIPTOR_CONTAINER = 0x2000000,
};

// Qualifier of a match.
enum BoolQualifier : int { BOOLQUAL_NONE = 0, BOOLQUAL_MAND = 1, BOOLQUAL_ABS = 2 };

// Scope of a descriptor container.
enum Scope : int { SCOPE_TL = 0, SCOPE_TU = 1, SCOPE_CLAUSE = 2 };

// How the children of a descriptor container combine; the types operator of a
// defGroup. BOOLOP_NONE is written only by VORNMLUtil::boolOpToString.
enum BoolOp : int {
  BOOLOP_OR = 0,
  BOOLOP_AND = 1,
  BOOLOP_NOT = 2,
  BOOLOP_NOR = 3,
  BOOLOP_NAND = 4,
  BOOLOP_SEQUENCE = 5,
  BOOLOP_TL = 6,
  BOOLOP_NONE = 7,
};

// Wildcard position of a descriptor.
enum WildcardPos : int {
  WILDCARD_START = 0,
  WILDCARD_END = 1,
  WILDCARD_START_AND_END = 2,
  WILDCARD_NONE = 3,
};

// Boolean status of a descriptor.
enum BoolStat : int { BOOLSTAT_NONE = 0, BOOLSTAT_MAND = 1, BOOLSTAT_SUFF = 2, BOOLSTAT_NOT = 3 };

// Position rule of a type keyword, written on terms and types.
enum TypeAnchor : int {
  ANCHOR_NONE = -1,
  ANCHOR_A = 0,
  ANCHOR_S = 1,
  ANCHOR_E = 2,
  ANCHOR_S_OR_E = 3,
  ANCHOR_ENT = 4,
  ANCHOR_ENT_S = 5,
  ANCHOR_ENT_E = 6,
  ANCHOR_ENT_S_OR_E = 7,
  ANCHOR_ENT_A = 8,
};

// Role of a text model.
enum TextModelRole : int { TEXTMODEL_SUMMARY = 0, TEXTMODEL_FULL = 1 };

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNMLTYPES_H_

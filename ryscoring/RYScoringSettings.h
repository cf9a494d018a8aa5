// The setting keys and values of the scoring module, and the vocabulary of
// the output data model it writes.
#ifndef PEMB_RYSCORING_RYSCORINGSETTINGS_H_
#define PEMB_RYSCORING_RYSCORINGSETTINGS_H_

namespace RYScoringSettingXMLTag {

// Keys.
const char* const INPUT_DATA_FIELD_NAME = "text";
// The tests show this comparison is case-sensitive: "records" in lower case still gives one field
// per selected category.
const char* const OUTPUT_AS_FIELDS = "scoring_mode";
const char* const OUTPUT_FIELD_VALUES = "field_values";
// All entries go as Value children of one Setting. An entry "A01::Food/Fruit" carries the code A01
// before "::", while "::Food" and "Food/Meat" carry none.
const char* const INPUT_SELECTED_CATEGORIES = "selected_categories";
// Per the tests, flag fields are stored as integers only when both true_value and false_value are
// digits ("1" and "0"). With only one of them set, the fields stay strings.
const char* const OUTPUT_TRUE_VALUE = "true_value";
const char* const OUTPUT_FALSE_VALUE = "false_value";
const char* const OUTPUT_CATEGORY_PATH = "category_path";
const char* const OUTPUT_CATEGORY_CODES = "category_codes";
const char* const INPUT_FIX_PUNCTUATION = "fix_punctuation";
const char* const INPUT_DEBUG_MODE = "debug_on";
const char* const INPUT_METHOD = "method";
const char* const INPUT_UNITY = "unity";
const char* const INPUT_MODEL_TYPE = "model_type";
// In the tests an absent add_as puts a code or extension before the field name ("A01_Food/Fruit"),
// while "Suffix" or "Other" puts it after ("Food/Fruit_A01").
const char* const OUTPUT_ADD_AS = "add_as";
// The tests use extension_category only with model_type "Categories". With the default model,
// extension_concept is used and extension_category is ignored.
const char* const OUTPUT_FIELD_EXTENSION_CATEGORY = "extension_category";
const char* const OUTPUT_FIELD_EXTENSION_CONCEPT = "extension_concept";
const char* const INPUT_EXCLUDED_DESCRIPTORS = "excluded_subcategories_descriptors";
const char* const INPUT_LANGUAGE = "language";

// Values. "Fields", "Flags", "Suffix" and "Ignore" name the defaults: any
// value other than the one compared with selects the default.
const char* const VAL_SCORING_MODE_FIELDS = "Fields";
const char* const VAL_SCORING_MODE_RECORDS = "Records";
const char* const VAL_FIELD_VALUES_FLAGS = "Flags";
const char* const VAL_FIELD_VALUES_COUNTS = "Counts";
const char* const VAL_CAT_PATH_FULL = "Full";
const char* const VAL_CAT_PATH_ABBR = "Abbreviated";
const char* const VAL_CAT_PATH_BOTTOM = "BottomLevel";
const char* const VAL_CAT_CODES_UNUSED = "NotUsed";
const char* const VAL_CAT_CODES_EXTENSION = "FieldNameExtension";
const char* const VAL_CAT_CODES_PREFIX = "PrefixToCategoryName";
const char* const VAL_READ_PATH = "ReadPath";
// With method "ReadPath", unity "0" adds both "Doc ID" and "Paragraph ID" before the other added
// fields. Unity "1" adds "Doc ID" alone.
const char* const VAL_UNITY_PARAGRAPH = "0";
const char* const VAL_MODEL_TYPE_CATEGORIES = "Categories";
const char* const VAL_PREFIX = "Prefix";
const char* const VAL_SUFFIX = "Suffix";
const char* const VAL_EXCLUDED_SUBCAT_IGNORE = "Ignore";
const char* const VAL_EXCLUDED_SUBCAT_ROLLUP_TO_PARENT = "RollUpToParent";
const char* const VAL_LANGUAGE_ALL_STR = "all";

}  // namespace RYScoringSettingXMLTag

namespace DERudozudAvezModelXMLTag {

// Each added Field gets name and storage, plus measure "unknown". The count on Fields is raised by
// the number of fields added.
const char* const ELEM_FIELDS = "Fields";
const char* const ELEM_FIELD = "Field";
const char* const ATTR_COUNT = "count";
const char* const ATTR_NAME = "name";
const char* const ATTR_STORAGE = "storage";
const char* const ATTR_MEASURE = "measure";
const char* const VAL_UNKNOWN = "unknown";

// Names of the fields the module adds.
const char* const VAL_FIELD_DOC_ID = "Doc ID";
const char* const VAL_FIELD_PARAGRAPH_ID = "Paragraph ID";
// In Records mode the default model adds Concept, Type and Count, while a "Categories" model adds
// Category alone.
const char* const VAL_FIELD_RECORD_CONCEPT = "Concept";
const char* const VAL_FIELD_RECORD_TYPE = "Type";
const char* const VAL_FIELD_RECORD_COUNT = "Count";
const char* const VAL_FIELD_RECORD_CATEGORY = "Category";

}  // namespace DERudozudAvezModelXMLTag

#endif  // PEMB_RYSCORING_RYSCORINGSETTINGS_H_

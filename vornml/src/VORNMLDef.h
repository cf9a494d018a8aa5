// PEMB::VORNMLDef: the fixed words of the text-model format.
//
// Names of text services, parameter containers and parameters, the values of
// enumerated parameters, the roles of type containers, lexGroups, defGroups
// and defs, and the default value of each engine parameter. Builders and
// readers of text-model documents use these instead of literals; the
// identifiers are part of libVORNML's exported interface and other libraries
// bind them by name.
//
// Every value is ASCII and keeps its own letter case; comparing them (exactly
// or ignoring case) is the caller's business. Several identifiers share one
// value on purpose.
//
// Lifetime and threads: the objects are constructed when libVORNML is loaded
// and destroyed when it is unloaded; nothing changes them in between, so any
// thread may read them. Other libraries may use them from their own static
// initialisers (the loader initialises libVORNML first); static initialisers
// inside libVORNML must not, as the order between its units is unspecified.
// Nothing here throws.
#ifndef PEMB_VORNML_VORNMLDEF_H_
#define PEMB_VORNML_VORNMLDEF_H_

#include <string>

#include "common/Export.h"

namespace PEMB {

// All members are static const and the class holds no per-object data, so code reaches every word
// as VORNMLDef::name and never needs an instance.
class PEMB_EXPORT VORNMLDef {
 public:
  // With this deleted, the default constructor can't be called; members are used through the class
  // name alone.
  VORNMLDef() = delete;

  // Names of text services ("textService" elements).
  static const std::string _TEXTSERVICE_NAME_NEWSPULL_STR;
  // Each service name is a std::string, so it can be passed straight to TextService_'s
  // constructor, which stores it as the element's name.
  static const std::string _TEXTSERVICE_NAME_EXTRACTOR_STR;
  static const std::string _TEXTSERVICE_NAME_CATEGORIZE_STR;
  static const std::string _TEXTSERVICE_NAME_CLASSIFIER_STR;

  // Names of parameter containers inside a text service.
  static const std::string _PARAMETERS_NAME_CHANNEL_NUMBER_STR;
  // Each container name can be given directly to ParameterContainer_(containerName), which stores
  // it as the container's name; the container then holds Parameter_ objects named from the list
  // below.
  static const std::string _PARAMETERS_NAME_GENERAL_STR;
  static const std::string _PARAMETERS_NAME_DOCUMENT_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_EXTRACT_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_GROUP_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_INDEX_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_TRANSLATION_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR;
  static const std::string _PARAMETERS_NAME_LANGIDENTIFIERINI_STR;
  static const std::string _PARAMETERS_NAME_LANGIDENTIFIERCONF_STR;
  static const std::string _PARAMETERS_NAME_CTZ_STRATEGY_STR;
  // The six settings containers of the extractor's service, in the order it
  // saves them: a merge keeps their parameters, the text-model resource saves
  // them with a document's context.
  static const std::string* const _SETTINGS_CONTAINER_NAMES[6];

  // Parameter names ("param" elements); some pairs share a value on purpose.
  static const std::string _PARAM_NAME_URL_STR;
  // A name from this list, with a value, makes one Parameter_: the string constructor stores that
  // value as the parameter's single value, and the int constructor first turns the number into
  // text with xt::StringUtil::itos, so 8 becomes one value "8".
  static const std::string _PARAM_NAME_TITLE_STR;
  static const std::string _PARAM_NAME_SHORT_DESC_STR;
  static const std::string _PARAM_NAME_DESCRIPTION_STR;
  static const std::string _PARAM_NAME_AUTHOR_STR;
  static const std::string _PARAM_NAME_CONTRIBUTORS_STR;
  static const std::string _PARAM_NAME_PUBLISHED_DATE_STR;
  static const std::string _PARAM_NAME_MODIFIED_DATE_STR;
  static const std::string _PARAM_NAME_START_RECORD_STR;
  static const std::string _PARAM_NAME_RECENT_ENTRIES_STR;
  static const std::string _PARAM_NAME_MAX_RECORDS_PER_URL_STR;
  static const std::string _PARAM_NAME_RE_USE_WEB_FEEDS_STR;
  static const std::string _PARAM_NAME_RE_USE_WEB_FEEDS_LABEL_STR;
  static const std::string _PARAM_NAME_SESSION_USER_NAME_STR;
  static const std::string _PARAM_NAME_SESSION_ROLE_STR;
  static const std::string _PARAM_NAME_SESSION_DIR_STR;
  // The names from here to _PARAM_NAME_WORDS carry no _STR suffix, and none of them has a
  // _DEFAULT_PARAM_VAL_ counterpart in this class.
  static const std::string _PARAM_NAME_HTML_ALG;
  static const std::string _PARAM_NAME_DISCARD_LINES;
  static const std::string _PARAM_NAME_DISCARD_WORDS;
  static const std::string _PARAM_NAME_DISCARD_SCW;
  static const std::string _PARAM_NAME_MIN_WORDS;
  static const std::string _PARAM_NAME_MIN_AVG_LEN;
  static const std::string _PARAM_NAME_MAX_SCW;
  static const std::string _PARAM_NAME_DISCARD_TAGS;
  static const std::string _PARAM_NAME_DISCARD_SPEC_WORDS;
  static const std::string _PARAM_NAME_TAGS;
  static const std::string _PARAM_NAME_WORDS;
  static const std::string _PARAM_NAME_LANGUAGE_STR;
  // Unlike _PARAM_NAME_LANGUAGE_STR, this name has no default among the _DEFAULT_PARAM_VAL_
  // members.
  static const std::string _PARAM_NAME_MAIN_LANGUAGE_STR;
  static const std::string _PARAM_NAME_MIN_CHAR_PER_EXTRACT_STR;
  static const std::string _PARAM_NAME_MAX_CHAR_PER_EXTRACT_STR;
  static const std::string _PARAM_NAME_TEXTUAL_UNITY_STR;
  static const std::string _PARAM_NAME_DOCUMENT_TYPE_STR;
  static const std::string _PARAM_NAME_TEXT_ENCODING_STR;
  static const std::string _PARAM_NAME_CHECK_VALID_EXTENSION_STR;
  static const std::string _PARAM_NAME_FILTERING_DIR_STR;
  static const std::string _PARAM_NAME_SORT_DATE_STR;
  static const std::string _PARAM_NAME_GERMAN_FILTERING_STR;
  static const std::string _PARAM_NAME_XTR_FREQ_THRESHOLD_STR;
  static const std::string _PARAM_NAME_UPPER_CASE_STR;
  static const std::string _PARAM_NAME_EXTRACT_DIGIT_STR;
  static const std::string _PARAM_NAME_EXTRACT_MAIL_URL_STR;
  static const std::string _PARAM_NAME_EXTRACT_NON_LING_STR;
  static const std::string _PARAM_NAME_EXTRACT_UNITERMS_STR;
  static const std::string _PARAM_NAME_EXTRACTION_PATTERNS_STR;
  static const std::string _PARAM_NAME_NORMALIZATION_STR;
  static const std::string _PARAM_NAME_MAX_WORD_LENGTH_STR;
  static const std::string _PARAM_NAME_NB_THREADS_STR;
  // Takes one of the three _PARSE_SOLUTION_ values declared below; this class declares no default
  // for it.
  static const std::string _PARAM_NAME_PARSE_SOLUTION_STR;
  static const std::string _PARAM_NAME_CHAR_CODES_STOP_STR;
  static const std::string _PARAM_NAME_LIST_CHAR_CODES_STOP_STR;
  static const std::string _PARAM_NAME_SAVE_RESULT_IN_REPOSITORY;
  static const std::string _PARAM_NAME_SAVE_MATCH_IN_REPOSITORY;
  static const std::string _PARAM_NAME_TERM_CONTAINER_DEPTH;
  static const std::string _PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_STR;
  static const std::string _PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR;
  static const std::string _PARAM_NAME_CREATE_MINIMAL_MODEL_STR;
  static const std::string _PARAM_NAME_FUZZY_GROUPING_STR;
  static const std::string _PARAM_NAME_PERSON_GROUPING_STR;
  static const std::string _PARAM_NAME_FUZZY_GROUPING_MIN_CHAR_STR;
  static const std::string _PARAM_NAME_NB_PLAIN_PERMUTED_WORDS_STR;
  static const std::string _PARAM_NAME_GROUP_JAPANESE_ALGORITHMS_STR;
  static const std::string _PARAM_NAME_IDX_FREQ_THRESHOLD_STR;
  static const std::string _PARAM_NAME_APPLY_TLA;
  static const std::string _PARAM_NAME_APPLY_TLA_SETNAME;
  static const std::string _PARAM_NAME_TLA_OUTPUT_MODE;
  static const std::string _PARAM_NAME_TLA_OUTPUT_FILE;
  static const std::string _PARAM_NAME_TLA_HIT_ONLY;
  static const std::string _PARAM_NAME_TLA_MANAGE_DBL;
  // Takes one of the three _TLA_JAPANESE_ALGORITHMS_ values below; only the sense mode on the next
  // line has a default here, _DEFAULT_PARAM_VAL_TLA_JAPANESE_SENSE_MODE_STR.
  static const std::string _PARAM_NAME_TLA_JAPANESE_ALGORITHMS_STR;
  // Takes one of the three _TLA_JAPANESE_SENSE_MODE_ values declared below.
  static const std::string _PARAM_NAME_TLA_JAPANESE_SENSE_MODE_STR;
  static const std::string _PARAM_NAME_OPTIMISE_SPEED_STR;
  static const std::string _PARAM_NAME_TRANSLATOR_HOSTNAME_STR;
  static const std::string _PARAM_NAME_TRANSLATOR_PORT_STR;
  static const std::string _PARAM_NAME_TRANSLATOR_SOURCE_LANGUAGE_STR;
  static const std::string _PARAM_NAME_TRANSLATOR_TARGET_LANGUAGE_STR;
  static const std::string _PARAM_NAME_TRANSLATION_ACCURACY_STR;
  static const std::string _PARAM_NAME_TRANSLATION_DIRECTORY_STR;
  static const std::string _PARAM_NAME_RE_USE_TRANSLATION_STR;
  static const std::string _PARAM_NAME_SUSPEND_INVALID_CHAR_STR;
  static const std::string _PARAM_NAME_LINK_TYPE_STR;
  static const std::string _PARAM_NAME_FILE_EXTENSIONS_STR;
  static const std::string _PARAM_NAME_EXCLUDED_DIRECTORIES_STR;
  static const std::string _PARAM_NAME_TAGS_STR;
  static const std::string _PARAM_NAME_DOCID_TAGS_STR;
  static const std::string _PARAM_NAME_KEYS_STR;
  static const std::string _PARAM_NAME_NUM_CHARS_STR;
  static const std::string _PARAM_NAME_USE_FIRST_SUPPORTED_LANGUAGE_STR;
  static const std::string _PARAM_NAME_FALLBACK_LANGUAGE_STR;
  static const std::string _PARAM_NAME_VERBOSE_STR;
  static const std::string _PARAM_NAME_LOGFILE_STR;
  // None of the names from here to _PARAM_NAME_DOC_START_RANK has a _DEFAULT_PARAM_VAL_
  // counterpart in this class, so a reader that needs a fallback for one of them can't find it
  // here.
  static const std::string _PARAM_NAME_E_EXCLUDE_TYPE_NAMES_STR;
  static const std::string _PARAM_NAME_I_CORPUS_LEVEL_STR;
  static const std::string _PARAM_NAME_I_MIN_NO_OF_DOC_STR;
  static const std::string _PARAM_NAME_B_WANT_CLUSTERS_IN_OUTPUT_STR;
  static const std::string _PARAM_NAME_I_MAX_CLUSTERS_STR;
  static const std::string _PARAM_NAME_I_MAX_CLUSTERS_ELTS_STR;
  static const std::string _PARAM_NAME_I_MIN_CLUSTERS_ELTS_STR;
  static const std::string _PARAM_NAME_I_MAX_INT_LINKS_STR;
  static const std::string _PARAM_NAME_I_MAX_EXT_LINKS_STR;
  static const std::string _PARAM_NAME_I_MIN_LINK_VALUE_STR;
  static const std::string _PARAM_NAME_B_WANT_TAXO_IN_OUTPUT_STR;
  static const std::string _PARAM_NAME_B_MERGE_CATEGORIES_STR;
  static const std::string _PARAM_NAME_B_WANT_NON_CLASSIFIER_STR;
  // This and the next two names take the _VAL_E_ values declared below: three for creating
  // categories, two for the kind of descriptor and five for creating links.
  static const std::string _PARAM_NAME_E_CREATE_CATEGORIES_BY_STR;
  static const std::string _PARAM_NAME_E_KIND_OF_DESCRIPTOR_STR;
  static const std::string _PARAM_NAME_E_CREATE_LINK_BY_STR;
  static const std::string _PARAM_NAME_I_MAX_TOP_LEVEL_CATS_STR;
  static const std::string _PARAM_NAME_I_MAX_TAXONOMY_CATS_STR;
  static const std::string _PARAM_NAME_I_MAX_CATS_CHILDREN_STR;
  static const std::string _PARAM_NAME_I_MAX_CAT_FOR_A_CONCEPT_STR;
  static const std::string _PARAM_NAME_I_MAX_DESCRIPTOR_PER_FLAT_CAT_STR;
  static const std::string _PARAM_NAME_I_MIN_DESCRIPTOR_PER_FLAG_CAT_STR;
  static const std::string _PARAM_NAME_I_MAX_DESCRIPTOR_PER_COOC_RULE_STR;
  static const std::string _PARAM_NAME_I_MIN_LINK_VALUE_SEMANTICS_STR;
  static const std::string _PARAM_NAME_I_MAX_STEPS_SEMANTICS_STR;
  static const std::string _PARAM_NAME_B_WANT_ONTOLOGY_IN_OUTPUT_STR;
  static const std::string _PARAM_NAME_I_MAX_TAXONOMY_DEPTH_STR;
  static const std::string _PARAM_NAME_I_MAX_CAT_CHILDREN_STR;
  static const std::string _PARAM_NAME_B_COMPUTE_AND_SAVE_LINKS_IN_REPOSITORY;
  static const std::string _PARAM_NAME_I_MIN_COOC_LINKS_BY_CONCEPT;
  static const std::string _PARAM_NAME_I_MAX_COOC_LINKS_BY_CONCEPT;
  static const std::string _PARAM_NAME_I_MAX_LING_LINKS_BY_CONCEPT;
  static const std::string _PARAM_NAME_I_MAX_COOC_LINKS_FOR_THIS_CORPUS;
  static const std::string _PARAM_NAME_I_MAX_LING_LINKS_FOR_THIS_CORPUS;
  static const std::string _PARAM_NAME_E_TYPE_NAME_COMBINATION;
  static const std::string _PARAM_NAME_MIN_OCC_FILTER;
  static const std::string _PARAM_NAME_MIN_OCC;
  static const std::string _PARAM_NAME_MAX_TERMS;
  static const std::string _PARAM_NAME_TERM_START_RANK;
  static const std::string _PARAM_NAME_START_WITH;
  static const std::string _PARAM_NAME_TYPE_NAMES;
  static const std::string _PARAM_NAME_ASCENDING;
  static const std::string _PARAM_NAME_SORT_ON;
  static const std::string _PARAM_NAME_SHOW_INDEX;
  static const std::string _PARAM_NAME_MAX_DOCUMENTS;
  static const std::string _PARAM_NAME_DOC_START_RANK;

  // Values of "ParseSolution".
  static const std::string _PARSE_SOLUTION_AUTO_STR;
  // A value of this group is meant for _PARAM_NAME_PARSE_SOLUTION_STR; the other enumerated groups
  // follow the same pattern, each listed next to the comment that names its parameter.
  static const std::string _PARSE_SOLUTION_1PASS_STR;
  static const std::string _PARSE_SOLUTION_2PASS_STR;

  // Values of "TLAJapaneseAlgorithms" and "TLAJapaneseSenseMode".
  static const std::string _TLA_JAPANESE_ALGORITHMS_SENSE;
  static const std::string _TLA_JAPANESE_ALGORITHMS_DEPEND;
  static const std::string _TLA_JAPANESE_ALGORITHMS_NONE;
  static const std::string _TLA_JAPANESE_SENSE_MODE_HATSUGEN;
  static const std::string _TLA_JAPANESE_SENSE_MODE_TANBUN;
  static const std::string _TLA_JAPANESE_SENSE_MODE_ALL;

  // Values of "eCreateCategoriesBy", "eKindOfDescriptor" and "eCreateLinksBy".
  static const std::string _VAL_E_CREATE_CATEGORIES_BY_links_STR;
  static const std::string _VAL_E_CREATE_CATEGORIES_BY_docFrequency_STR;
  static const std::string _VAL_E_CREATE_CATEGORIES_BY_occFrequency_STR;
  static const std::string _VAL_E_KIND_OF_DESCRIPTOR_term_STR;
  static const std::string _VAL_E_KIND_OF_DESCRIPTOR_type_STR;
  static const std::string _VAL_E_CREATE_LINK_BY_Equivalence_STR;
  static const std::string _VAL_E_CREATE_LINK_BY_Inclusion_STR;
  static const std::string _VAL_E_CREATE_LINK_BY_Derivation_STR;
  static const std::string _VAL_E_CREATE_LINK_BY_Semantics_STR;
  static const std::string _VAL_E_CREATE_LINK_BY_Cooccurrence_STR;

  // Role of the type container of non-linguistic entity types.
  static const std::string _PARAM_TYPE_ROLE_NONLING;

  // Roles of lexGroups.
  static const std::string _PARAM_LEXGROUP_ROLE_TYPE_TERM;
  static const std::string _PARAM_LEXGROUP_ROLE_ABBREVIATION;
  static const std::string _PARAM_LEXGROUP_ROLE_NONLING_NORM;
  static const std::string _PARAM_LEXGROUP_ROLE_SYNONYM_TERMS;
  static const std::string _PARAM_LEXGROUP_ROLE_EXCLUDED_EXTRACT_TERM;
  static const std::string _PARAM_LEXGROUP_ROLE_FORCED_EXTRACT_TERM;
  static const std::string _PARAM_LEXGROUP_ROLE_SUBSTITUTION_KEYWORD;
  static const std::string _PARAM_LEXGROUP_ROLE_FORCED_TYPE_TERM;
  static const std::string _PARAM_LEXGROUP_ROLE_FUZZY_EXCLUDE_TERMS;
  static const std::string _PARAM_LEXGROUP_ROLE_LANG_USER_ADDED_TERMS;
  static const std::string _PARAM_LEXGROUP_ROLE_USER_ADDED_TERMS;
  static const std::string _PARAM_LEXGROUP_ROLE_NORMALIZATION_TERM;

  // Roles of defGroups; the enclosing group tells the two "MACRO" roles apart.
  static const std::string _PARAM_DEFGROUP_ROLE_DYNAMIC_POS_PATTERNS_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_NONLINGUISTIC_ENTITIES_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_NONLINGUISTIC_REGEXP_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_NONLINGUISTIC_MACRO_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_TLA_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_PATTERN_SETS_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_PATTERN_SET_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_PATTERN_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_TLA_VARIABLE_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_TLA_MACRO_STR;
  static const std::string _PARAM_DEFGROUP_ROLE_JMA_STR;

  // Roles of the defs of a text-link pattern.
  static const std::string _PARAM_DEF_ROLE_PATTERN_ORDER_STR;
  static const std::string _PARAM_DEF_ROLE_PATTERN_VALUE_STR;
  static const std::string _PARAM_DEF_ROLE_PATTERN_OUTPUT_STR;
  static const std::string _PARAM_DEF_ROLE_PATTERN_OUTPUTDIC_STR;

  // Defaults of the parameters with the same key, used when a setting is absent or has no value.
  static const std::string _DEFAULT_PARAM_VAL_LANGUAGE_STR;
  // To find a default's parameter, drop the _DEFAULT_PARAM_VAL_ or _PARAM_NAME_ prefix and any
  // _STR suffix and match the rest. For example, _DEFAULT_PARAM_VAL_SAVE_RESULT_IN_REPOSITORY_STR
  // goes with _PARAM_NAME_SAVE_RESULT_IN_REPOSITORY, although only one of the two ends in _STR.
  static const std::string _DEFAULT_PARAM_VAL_MIN_CHAR_PER_EXTRACT_STR;
  static const std::string _DEFAULT_PARAM_VAL_MAX_CHAR_PER_EXTRACT_STR;
  static const std::string _DEFAULT_PARAM_VAL_TEXTUAL_UNITY_STR;
  static const std::string _DEFAULT_PARAM_VAL_DOCUMENT_TYPE_STR;
  static const std::string _DEFAULT_PARAM_VAL_TEXT_ENCODING_STR;
  static const std::string _DEFAULT_PARAM_VAL_CHECK_VALID_EXTENSION_STR;
  static const std::string _DEFAULT_PARAM_VAL_FILTERING_DIR_STR;
  static const std::string _DEFAULT_PARAM_VAL_SORT_DATE_STR;
  static const std::string _DEFAULT_PARAM_VAL_GERMAN_FILTERING_STR;
  static const std::string _DEFAULT_PARAM_VAL_XTR_FREQ_THRESHOLD_STR;
  static const std::string _DEFAULT_PARAM_VAL_UPPER_CASE_STR;
  static const std::string _DEFAULT_PARAM_VAL_EXTRACT_DIGIT_STR;
  static const std::string _DEFAULT_PARAM_VAL_EXTRACT_MAIL_URL_STR;
  static const std::string _DEFAULT_PARAM_VAL_EXTRACT_NON_LING_STR;
  static const std::string _DEFAULT_PARAM_VAL_EXTRACT_UNITERMS_STR;
  static const std::string _DEFAULT_PARAM_VAL_EXTRACTION_PATTERNS_STR;
  static const std::string _DEFAULT_PARAM_VAL_NORMALIZATION_STR;
  static const std::string _DEFAULT_PARAM_VAL_MAX_WORD_LENGTH_STR;
  static const std::string _DEFAULT_PARAM_VAL_NB_THREADS_STR;
  // This default and the next one go with _PARAM_NAME_CHAR_CODES_STOP_STR and
  // _PARAM_NAME_LIST_CHAR_CODES_STOP_STR, two separate parameters that each have their own
  // fallback.
  static const std::string _DEFAULT_PARAM_VAL_CHAR_CODES_STOP_STR;
  static const std::string _DEFAULT_PARAM_VAL_LIST_CHAR_CODES_STOP_STR;
  static const std::string _DEFAULT_PARAM_VAL_SAVE_RESULT_IN_REPOSITORY_STR;
  static const std::string _DEFAULT_PARAM_VAL_SAVE_MATCH_IN_REPOSITORY_STR;
  static const std::string _DEFAULT_PARAM_VAL_TERM_CONTAINER_DEPTH_STR;
  static const std::string _DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_STR;
  static const std::string _DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR;
  static const std::string _DEFAULT_PARAM_VAL_CREATE_MINIMAL_MODEL_STR;
  static const std::string _DEFAULT_PARAM_VAL_FUZZY_GROUPING_STR;
  static const std::string _DEFAULT_PARAM_VAL_PERSON_GROUPING_STR;
  static const std::string _DEFAULT_PARAM_VAL_FUZZY_GROUPING_MIN_CHAR_STR;
  static const std::string _DEFAULT_PARAM_VAL_NB_PLAIN_PERMUTED_WORDS_STR;
  static const std::string _DEFAULT_PARAM_VAL_IDX_FREQ_THRESHOLD_STR;
  // These six defaults, like their parameter names _PARAM_NAME_APPLY_TLA to
  // _PARAM_NAME_TLA_MANAGE_DBL, have no _STR suffix, so the key match above works on the bare
  // remainder.
  static const std::string _DEFAULT_PARAM_VAL_APPLY_TLA;
  static const std::string _DEFAULT_PARAM_VAL_APPLY_TLA_SETNAME;
  static const std::string _DEFAULT_PARAM_VAL_TLA_OUTPUT_MODE;
  static const std::string _DEFAULT_PARAM_VAL_TLA_OUTPUT_FILE;
  static const std::string _DEFAULT_PARAM_VAL_TLA_HIT_ONLY;
  static const std::string _DEFAULT_PARAM_VAL_TLA_MANAGE_DBL;
  // Among the TLA Japanese settings, only the sense mode has a default here;
  // _PARAM_NAME_TLA_JAPANESE_ALGORITHMS_STR has none.
  static const std::string _DEFAULT_PARAM_VAL_TLA_JAPANESE_SENSE_MODE_STR;
  static const std::string _DEFAULT_PARAM_VAL_OPTIMISE_SPEED_STR;
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATOR_HOSTNAME_STR;
  // Numeric defaults such as this port are held as text, like every value of a Parameter_, whose
  // int constructor also stores its number as a string.
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATOR_PORT_STR;
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATOR_SOURCE_LANGUAGE_STR;
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATOR_TARGET_LANGUAGE_STR;
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATION_ACCURACY_STR;
  static const std::string _DEFAULT_PARAM_VAL_TRANSLATION_DIRECTORY_STR;
  static const std::string _DEFAULT_PARAM_VAL_RE_USE_TRANSLATION_STR;
  static const std::string _DEFAULT_PARAM_VAL_SUSPEND_INVALID_CHAR_STR;
  static const std::string _DEFAULT_PARAM_VAL_LINK_TYPE_STR;
  static const std::string _DEFAULT_PARAM_VAL_NUM_CHARS_STR;
  static const std::string _DEFAULT_PARAM_VAL_USE_FIRST_SUPPORTED_LANGUAGE_STR;
  static const std::string _DEFAULT_PARAM_VAL_FALLBACK_LANGUAGE_STR;
  static const std::string _DEFAULT_PARAM_VAL_VERBOSE_STR;
  // This is the last default; any parameter name above without a matching _DEFAULT_PARAM_VAL_
  // member has no default in this class.
  static const std::string _DEFAULT_PARAM_VAL_LOGFILE_STR;
};

}  // namespace PEMB

#endif  // PEMB_VORNML_VORNMLDEF_H_

/*
 * Defines the fixed texts the text-model code shares: text-service names, parameter-container and
 * parameter names, the texts of several parameter values, lexGroup, defGroup and def roles, and
 * default parameter values. Each is a const std::string static member of VORNMLDef, built during
 * static initialisation in the order written here. Code in other files must not read them from its
 * own static initialisers, because C++ leaves the order between files unspecified. The document's
 * lookups compare names and roles as exact byte strings, so each text must match what documents
 * carry byte for byte, case included. Where two members hold the same text, a lookup by either
 * finds the same objects.
 */
#include "vornml/src/VORNMLDef.h"

namespace PEMB {

// Text-service names. addTextService appends a new service without looking for one of the same
// name, so passing one of these names twice yields two services with that name.
const std::string VORNMLDef::_TEXTSERVICE_NAME_NEWSPULL_STR = "NEWSPULL";
// A forced merge empties the lists of the services carrying exactly this name. It also empties the
// parameters of their containers, except the six whose names are gathered in
// _SETTINGS_CONTAINER_NAMES.
const std::string VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR = "EXTRACTOR";
// The member name and its text differ. Name comparisons see only the text "CATEGORIZER", so that
// is what a document must carry.
const std::string VORNMLDef::_TEXTSERVICE_NAME_CATEGORIZE_STR = "CATEGORIZER";
const std::string VORNMLDef::_TEXTSERVICE_NAME_CLASSIFIER_STR = "CLASSIFIER";

// Parameter-container names. Like every name here they compare exactly, so "General" and "general"
// would be two different containers.
const std::string VORNMLDef::_PARAMETERS_NAME_CHANNEL_NUMBER_STR = "Channel";
const std::string VORNMLDef::_PARAMETERS_NAME_GENERAL_STR = "General";
// The first of the six settings containers collected in _SETTINGS_CONTAINER_NAMES. In a forced
// merge, the containers of "EXTRACTOR" services named by these six keep their parameters.
const std::string VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR = "DocumentSettings";
const std::string VORNMLDef::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR = "ExtractionSettings";
const std::string VORNMLDef::_PARAMETERS_NAME_GROUP_SETTINGS_STR = "GroupingSettings";
const std::string VORNMLDef::_PARAMETERS_NAME_INDEX_SETTINGS_STR = "IndexationSettings";
const std::string VORNMLDef::_PARAMETERS_NAME_TRANSLATION_SETTINGS_STR = "TranslationSettings";
// The sixth settings container. Unlike the other five, its text begins in lower case, and it is
// matched only as written.
const std::string VORNMLDef::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR = "documentProcessor";
// Neither this name nor the next belongs to _SETTINGS_CONTAINER_NAMES. In a forced merge,
// containers with these names inside "EXTRACTOR" services therefore lose their parameters.
const std::string VORNMLDef::_PARAMETERS_NAME_LANGIDENTIFIERINI_STR = "languageIdentifierIni";
const std::string VORNMLDef::_PARAMETERS_NAME_LANGIDENTIFIERCONF_STR = "languageIdentifierConf";
// This name is also absent from _SETTINGS_CONTAINER_NAMES, so a forced merge empties such a
// container in an "EXTRACTOR" service.
const std::string VORNMLDef::_PARAMETERS_NAME_CTZ_STRATEGY_STR = "CategorizationStrategy";
// Holds the addresses of the six strings above rather than copies. Addresses of static objects are
// constant expressions, so the array itself is ready before any dynamic initialisation runs. The
// strings it points to are built only in this file's own order, so an element must not be
// dereferenced from another file's static initialiser. The bound 6 is written into the definition,
// so any new settings container needs both a new entry and a larger bound.
const std::string* const VORNMLDef::_SETTINGS_CONTAINER_NAMES[6] = {
    &_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR,    &_PARAMETERS_NAME_EXTRACT_SETTINGS_STR,
    &_PARAMETERS_NAME_GROUP_SETTINGS_STR,       &_PARAMETERS_NAME_INDEX_SETTINGS_STR,
    &_PARAMETERS_NAME_TRANSLATION_SETTINGS_STR, &_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR,
};

// Parameter names. findObjectsByName compares them as exact byte strings. getParamValues appends
// every value of every parameter with the given name, from both the text services and the view.
const std::string VORNMLDef::_PARAM_NAME_URL_STR = "Url";
const std::string VORNMLDef::_PARAM_NAME_TITLE_STR = "Title";
const std::string VORNMLDef::_PARAM_NAME_SHORT_DESC_STR = "ShortDescription";
const std::string VORNMLDef::_PARAM_NAME_DESCRIPTION_STR = "Description";
const std::string VORNMLDef::_PARAM_NAME_AUTHOR_STR = "Author";
const std::string VORNMLDef::_PARAM_NAME_CONTRIBUTORS_STR = "Contributor";
const std::string VORNMLDef::_PARAM_NAME_PUBLISHED_DATE_STR = "PublishedDate";
const std::string VORNMLDef::_PARAM_NAME_MODIFIED_DATE_STR = "ModifiedDate";
const std::string VORNMLDef::_PARAM_NAME_START_RECORD_STR = "StartRecord";
const std::string VORNMLDef::_PARAM_NAME_RECENT_ENTRIES_STR = "RecentEntries";
const std::string VORNMLDef::_PARAM_NAME_MAX_RECORDS_PER_URL_STR = "MaxRecordsPerURL";
const std::string VORNMLDef::_PARAM_NAME_RE_USE_WEB_FEEDS_STR = "ReUseNewsPulls";
const std::string VORNMLDef::_PARAM_NAME_RE_USE_WEB_FEEDS_LABEL_STR = "ReUseNewsPullsLabel";
const std::string VORNMLDef::_PARAM_NAME_SESSION_USER_NAME_STR = "SessionUserName";
const std::string VORNMLDef::_PARAM_NAME_SESSION_ROLE_STR = "SessionRole";
const std::string VORNMLDef::_PARAM_NAME_SESSION_DIR_STR = "SessionDir";
// From here on several members lack the _STR suffix. The suffix carries no meaning: each member is
// a const std::string either way, and only its text counts.
const std::string VORNMLDef::_PARAM_NAME_HTML_ALG = "HtmlAlg";
const std::string VORNMLDef::_PARAM_NAME_DISCARD_LINES = "DiscardLines";
const std::string VORNMLDef::_PARAM_NAME_DISCARD_WORDS = "DiscardWords";
const std::string VORNMLDef::_PARAM_NAME_DISCARD_SCW = "DiscardScw";
const std::string VORNMLDef::_PARAM_NAME_MIN_WORDS = "MinWords";
const std::string VORNMLDef::_PARAM_NAME_MIN_AVG_LEN = "MinAvgLen";
const std::string VORNMLDef::_PARAM_NAME_MAX_SCW = "MaxScw";
const std::string VORNMLDef::_PARAM_NAME_DISCARD_TAGS = "DiscardTags";
const std::string VORNMLDef::_PARAM_NAME_DISCARD_SPEC_WORDS = "DiscardSpecWords";
// Differs only in case from _PARAM_NAME_TAGS_STR, whose text is "tags". Because comparisons are
// exact, these are two distinct parameter names and neither lookup finds the other's parameters.
const std::string VORNMLDef::_PARAM_NAME_TAGS = "Tags";
const std::string VORNMLDef::_PARAM_NAME_WORDS = "Words";
// checkForTLAPatterns reports true when a parameter with this exact name holds the value "jp". The
// default value for this parameter is the text of _DEFAULT_PARAM_VAL_LANGUAGE_STR, "en".
const std::string VORNMLDef::_PARAM_NAME_LANGUAGE_STR = "Language";
const std::string VORNMLDef::_PARAM_NAME_MAIN_LANGUAGE_STR = "MainLanguage";
const std::string VORNMLDef::_PARAM_NAME_MIN_CHAR_PER_EXTRACT_STR = "MinCharPerExtract";
const std::string VORNMLDef::_PARAM_NAME_MAX_CHAR_PER_EXTRACT_STR = "MaxCharPerExtract";
const std::string VORNMLDef::_PARAM_NAME_TEXTUAL_UNITY_STR = "TextualUnity";
const std::string VORNMLDef::_PARAM_NAME_DOCUMENT_TYPE_STR = "DocumentType";
const std::string VORNMLDef::_PARAM_NAME_TEXT_ENCODING_STR = "TextEncoding";
const std::string VORNMLDef::_PARAM_NAME_CHECK_VALID_EXTENSION_STR = "CheckForValidFileExtensions";
const std::string VORNMLDef::_PARAM_NAME_FILTERING_DIR_STR = "FilteringDirectory";
const std::string VORNMLDef::_PARAM_NAME_SORT_DATE_STR = "SortDate";
const std::string VORNMLDef::_PARAM_NAME_GERMAN_FILTERING_STR = "GermanFiltering";
// Holds the same text as _PARAM_NAME_IDX_FREQ_THRESHOLD_STR. A name lookup cannot tell the two
// members apart: getParamValues returns the values of every parameter with this name, wherever it
// sits. The capital H in the middle must be matched as written.
const std::string VORNMLDef::_PARAM_NAME_XTR_FREQ_THRESHOLD_STR = "FrequencyThresHold";
const std::string VORNMLDef::_PARAM_NAME_UPPER_CASE_STR = "UpperCase";
const std::string VORNMLDef::_PARAM_NAME_EXTRACT_DIGIT_STR = "ExtractDigitAsAdjectives";
const std::string VORNMLDef::_PARAM_NAME_EXTRACT_MAIL_URL_STR = "ExtractEmailURLs";
const std::string VORNMLDef::_PARAM_NAME_EXTRACT_NON_LING_STR = "ExtractNonLingEntities";
const std::string VORNMLDef::_PARAM_NAME_EXTRACT_UNITERMS_STR = "ExtractUniterms";
const std::string VORNMLDef::_PARAM_NAME_EXTRACTION_PATTERNS_STR = "ExtractPatterns";
const std::string VORNMLDef::_PARAM_NAME_NORMALIZATION_STR = "Normalization";
const std::string VORNMLDef::_PARAM_NAME_MAX_WORD_LENGTH_STR = "MaxWordLength";
const std::string VORNMLDef::_PARAM_NAME_NB_THREADS_STR = "NbThreads";
// The values compared for this parameter are among the _PARSE_SOLUTION_* texts further down. Each
// is a plain lower-case word or digit-led text.
const std::string VORNMLDef::_PARAM_NAME_PARSE_SOLUTION_STR = "ParseSolution";
const std::string VORNMLDef::_PARAM_NAME_CHAR_CODES_STOP_STR = "EnableCharacterCodesAsStopWords";
const std::string VORNMLDef::_PARAM_NAME_LIST_CHAR_CODES_STOP_STR =
    "ListOfCharacterCodesAsStopWords";
const std::string VORNMLDef::_PARAM_NAME_SAVE_RESULT_IN_REPOSITORY = "SaveResultInRepository";
const std::string VORNMLDef::_PARAM_NAME_SAVE_MATCH_IN_REPOSITORY = "SaveMatchInRepository";
const std::string VORNMLDef::_PARAM_NAME_TERM_CONTAINER_DEPTH = "TermContainerDepth";
const std::string VORNMLDef::_PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_STR =
    "ShowJapaneseNativeResult";
// Matched byte for byte as written. Its default file name is the text of
// _DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR.
const std::string VORNMLDef::_PARAM_NAME_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR =
    "ShowJapaneseNativeResultOuputFile";
const std::string VORNMLDef::_PARAM_NAME_CREATE_MINIMAL_MODEL_STR = "CreateMinimalModel";
const std::string VORNMLDef::_PARAM_NAME_FUZZY_GROUPING_STR = "FuzzyGrouping";
const std::string VORNMLDef::_PARAM_NAME_PERSON_GROUPING_STR = "PersonGrouping";
const std::string VORNMLDef::_PARAM_NAME_FUZZY_GROUPING_MIN_CHAR_STR = "FuzzyGroupingMinChar";
const std::string VORNMLDef::_PARAM_NAME_NB_PLAIN_PERMUTED_WORDS_STR = "NumberOfPlainPermutedWords";
const std::string VORNMLDef::_PARAM_NAME_GROUP_JAPANESE_ALGORITHMS_STR = "GroupJapaneseAlgorithms";
// Shares its text with _PARAM_NAME_XTR_FREQ_THRESHOLD_STR. Both members also have the same
// default, "1", in their _DEFAULT_PARAM_VAL_ counterparts.
const std::string VORNMLDef::_PARAM_NAME_IDX_FREQ_THRESHOLD_STR = "FrequencyThresHold";
const std::string VORNMLDef::_PARAM_NAME_APPLY_TLA = "ApplyTLA";
const std::string VORNMLDef::_PARAM_NAME_APPLY_TLA_SETNAME = "ApplyTLASetName";
const std::string VORNMLDef::_PARAM_NAME_TLA_OUTPUT_MODE = "TLAOutputMode";
const std::string VORNMLDef::_PARAM_NAME_TLA_OUTPUT_FILE = "TLAOutputFile";
const std::string VORNMLDef::_PARAM_NAME_TLA_HIT_ONLY = "TLAHitOnly";
const std::string VORNMLDef::_PARAM_NAME_TLA_MANAGE_DBL = "TLAManageDBL";
const std::string VORNMLDef::_PARAM_NAME_TLA_JAPANESE_ALGORITHMS_STR = "TLAJapaneseAlgorithms";
const std::string VORNMLDef::_PARAM_NAME_TLA_JAPANESE_SENSE_MODE_STR = "TLAJapaneseSenseMode";
const std::string VORNMLDef::_PARAM_NAME_OPTIMISE_SPEED_STR = "OptimiseSpeed";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATOR_HOSTNAME_STR = "TranslatorHostName";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATOR_PORT_STR = "TranslatorPort";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATOR_SOURCE_LANGUAGE_STR =
    "TranslatorSourceLanguage";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATOR_TARGET_LANGUAGE_STR =
    "TranslatorTargetLanguage";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATION_ACCURACY_STR = "TranslationAccuracy";
const std::string VORNMLDef::_PARAM_NAME_TRANSLATION_DIRECTORY_STR = "TranslationDirectory";
const std::string VORNMLDef::_PARAM_NAME_RE_USE_TRANSLATION_STR = "ReUseTranslation";
const std::string VORNMLDef::_PARAM_NAME_SUSPEND_INVALID_CHAR_STR =
    "SuspendInvalidCharactersFilter";
const std::string VORNMLDef::_PARAM_NAME_LINK_TYPE_STR = "LinkType";
const std::string VORNMLDef::_PARAM_NAME_FILE_EXTENSIONS_STR = "fileExtensions";
const std::string VORNMLDef::_PARAM_NAME_EXCLUDED_DIRECTORIES_STR = "excludedDirectories";
const std::string VORNMLDef::_PARAM_NAME_TAGS_STR = "tags";
const std::string VORNMLDef::_PARAM_NAME_DOCID_TAGS_STR = "docIdTag";
const std::string VORNMLDef::_PARAM_NAME_KEYS_STR = "textFields";
const std::string VORNMLDef::_PARAM_NAME_NUM_CHARS_STR = "NUM_CHARS";
const std::string VORNMLDef::_PARAM_NAME_USE_FIRST_SUPPORTED_LANGUAGE_STR =
    "USE_FIRST_SUPPORTED_LANGUAGE";
const std::string VORNMLDef::_PARAM_NAME_FALLBACK_LANGUAGE_STR = "FALLBACK_LANGUAGE";
const std::string VORNMLDef::_PARAM_NAME_VERBOSE_STR = "VERBOSE";
const std::string VORNMLDef::_PARAM_NAME_LOGFILE_STR = "LOGFILE";
// The names from here on begin with a lower-case letter followed by capitals. That prefix is part
// of the text and must be matched exactly.
const std::string VORNMLDef::_PARAM_NAME_E_EXCLUDE_TYPE_NAMES_STR = "eExcludedTypeNames";
const std::string VORNMLDef::_PARAM_NAME_I_CORPUS_LEVEL_STR = "iCorpusLevel";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_NO_OF_DOC_STR = "iMinNbD";
const std::string VORNMLDef::_PARAM_NAME_B_WANT_CLUSTERS_IN_OUTPUT_STR = "bWantClustersInOutput";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_CLUSTERS_STR = "iMaxClusters";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_CLUSTERS_ELTS_STR = "iMaxClusterElts";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_CLUSTERS_ELTS_STR = "iMinClusterElts";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_INT_LINKS_STR = "iMaxInternalLinks";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_EXT_LINKS_STR = "iMaxExternalLinks";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_LINK_VALUE_STR = "iMinLinkValue";
const std::string VORNMLDef::_PARAM_NAME_B_WANT_TAXO_IN_OUTPUT_STR = "bWantTaxonomyInOutput";
const std::string VORNMLDef::_PARAM_NAME_B_MERGE_CATEGORIES_STR = "bMergeCategories";
const std::string VORNMLDef::_PARAM_NAME_B_WANT_NON_CLASSIFIER_STR = "bWantNonClassifiedInOutput";
const std::string VORNMLDef::_PARAM_NAME_E_CREATE_CATEGORIES_BY_STR = "eCreateCategoriesBy";
const std::string VORNMLDef::_PARAM_NAME_E_KIND_OF_DESCRIPTOR_STR = "eKindOfDescriptor";
const std::string VORNMLDef::_PARAM_NAME_E_CREATE_LINK_BY_STR = "eCreateLinksBy";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_TOP_LEVEL_CATS_STR = "iMaxTopLevelCats";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_TAXONOMY_CATS_STR = "iMaxTaxonomyCats";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_CATS_CHILDREN_STR = "iMaxCatChildren";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_CAT_FOR_A_CONCEPT_STR = "iMaxCatForAConcept";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_DESCRIPTOR_PER_FLAT_CAT_STR =
    "iMaxDescriptorsPerFlatCat";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_DESCRIPTOR_PER_FLAG_CAT_STR =
    "iMinDescriptorsPerFlatCat";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_DESCRIPTOR_PER_COOC_RULE_STR =
    "iMaxDescriptorsPerCoocRule";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_LINK_VALUE_SEMANTICS_STR = "iMinLinkValueSemantics";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_STEPS_SEMANTICS_STR = "iMaxStepsSemantics";
const std::string VORNMLDef::_PARAM_NAME_B_WANT_ONTOLOGY_IN_OUTPUT_STR = "bWantOntologyInOutput";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_TAXONOMY_DEPTH_STR = "iMaxTaxonomyDepth";
// Same text as _PARAM_NAME_I_MAX_CATS_CHILDREN_STR, so either member used in a lookup finds the
// same parameters.
const std::string VORNMLDef::_PARAM_NAME_I_MAX_CAT_CHILDREN_STR = "iMaxCatChildren";
const std::string VORNMLDef::_PARAM_NAME_B_COMPUTE_AND_SAVE_LINKS_IN_REPOSITORY =
    "bComputeAndSaveLinksInRepository";
const std::string VORNMLDef::_PARAM_NAME_I_MIN_COOC_LINKS_BY_CONCEPT = "iMinCoocLinksByConcept";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_COOC_LINKS_BY_CONCEPT = "iMaxCoocLinksByConcept";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_LING_LINKS_BY_CONCEPT = "iMaxLingLinksByConcept";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_COOC_LINKS_FOR_THIS_CORPUS =
    "iMaxCoocLinksForThisCorpus";
const std::string VORNMLDef::_PARAM_NAME_I_MAX_LING_LINKS_FOR_THIS_CORPUS =
    "iMaxLingLinksForThisCorpus";
const std::string VORNMLDef::_PARAM_NAME_E_TYPE_NAME_COMBINATION = "eTypeNameCombination";
const std::string VORNMLDef::_PARAM_NAME_MIN_OCC_FILTER = "eMinOccFilte";
const std::string VORNMLDef::_PARAM_NAME_MIN_OCC = "iMinOcc";
const std::string VORNMLDef::_PARAM_NAME_MAX_TERMS = "iMaxTerms";
const std::string VORNMLDef::_PARAM_NAME_TERM_START_RANK = "iTermStartRank";
const std::string VORNMLDef::_PARAM_NAME_START_WITH = "sStartWith";
const std::string VORNMLDef::_PARAM_NAME_TYPE_NAMES = "lTypeNames";
const std::string VORNMLDef::_PARAM_NAME_ASCENDING = "bAscending";
const std::string VORNMLDef::_PARAM_NAME_SORT_ON = "eSortOn";
const std::string VORNMLDef::_PARAM_NAME_SHOW_INDEX = "bShowIndex";
const std::string VORNMLDef::_PARAM_NAME_MAX_DOCUMENTS = "iMaxDocuments";
const std::string VORNMLDef::_PARAM_NAME_DOC_START_RANK = "iDocumentStartRank";

// Compared as exact text, so "1pass" and "1Pass" are different values. "auto" here is a separate
// object from _DEFAULT_PARAM_VAL_TEXT_ENCODING_STR, even though both hold "auto".
const std::string VORNMLDef::_PARSE_SOLUTION_AUTO_STR = "auto";
const std::string VORNMLDef::_PARSE_SOLUTION_1PASS_STR = "1pass";
const std::string VORNMLDef::_PARSE_SOLUTION_2PASS_STR = "2pass";

// Mixed-case value texts, matched exactly. "None" here is a value text like the other two; it is
// not an empty string.
const std::string VORNMLDef::_TLA_JAPANESE_ALGORITHMS_SENSE = "Sense";
const std::string VORNMLDef::_TLA_JAPANESE_ALGORITHMS_DEPEND = "Depend";
const std::string VORNMLDef::_TLA_JAPANESE_ALGORITHMS_NONE = "None";
// Sense-mode texts in upper case with underscores. The default sense mode further down holds one
// of these texts.
const std::string VORNMLDef::_TLA_JAPANESE_SENSE_MODE_HATSUGEN = "SENSE_MODE_HATSUGEN";
const std::string VORNMLDef::_TLA_JAPANESE_SENSE_MODE_TANBUN = "SENSE_MODE_TANBUN";
const std::string VORNMLDef::_TLA_JAPANESE_SENSE_MODE_ALL = "SENSE_MODE_ALL";

// Each member carries its value in its own name, e.g. _VAL_E_CREATE_CATEGORIES_BY_links_STR holds
// "links". The values keep their mixed case: "docFrequency" starts lower case, while the link
// values start upper case.
const std::string VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_links_STR = "links";
const std::string VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_docFrequency_STR = "docFrequency";
const std::string VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_occFrequency_STR = "occFrequency";
const std::string VORNMLDef::_VAL_E_KIND_OF_DESCRIPTOR_term_STR = "term";
const std::string VORNMLDef::_VAL_E_KIND_OF_DESCRIPTOR_type_STR = "type";
const std::string VORNMLDef::_VAL_E_CREATE_LINK_BY_Equivalence_STR = "Equivalence";
const std::string VORNMLDef::_VAL_E_CREATE_LINK_BY_Inclusion_STR = "Inclusion";
const std::string VORNMLDef::_VAL_E_CREATE_LINK_BY_Derivation_STR = "Derivation";
const std::string VORNMLDef::_VAL_E_CREATE_LINK_BY_Semantics_STR = "Semantics";
const std::string VORNMLDef::_VAL_E_CREATE_LINK_BY_Cooccurrence_STR = "Cooccurrence";

// A type role text, compared exactly like the lexGroup and defGroup roles below.
const std::string VORNMLDef::_PARAM_TYPE_ROLE_NONLING = "NONLING";

// LexGroup roles. findObjectsByRole compares them as exact byte strings. The only role checks that
// ignore ASCII case are the "GETVIEW" and "TAXONOMY" category-group checks of
// checkForTLADescriptors.
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_TYPE_TERM = "TYPE_TERM";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_ABBREVIATION = "ABBREVIATION";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_NONLING_NORM = "NONLING_NORM";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_SYNONYM_TERMS = "SYNONYM_TERMS";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_EXCLUDED_EXTRACT_TERM = "EXCLUDED_EXTRACT_TERM";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_FORCED_EXTRACT_TERM = "FORCED_EXTRACT_TERM";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_SUBSTITUTION_KEYWORD = "SUBSTITUTION_KEYWORD";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_FORCED_TYPE_TERM = "FORCED_TYPE_TERM";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_FUZZY_EXCLUDE_TERMS = "FUZZY_EXCLUDE_TERMS";
// Mixed case, unlike the other lexGroup roles, and its text does not follow the member name. Role
// lookups need "PoS" exactly.
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_LANG_USER_ADDED_TERMS = "PoS";
// The text "POSITIVE_TERMS" is what documents carry for this member, whatever the member name
// suggests.
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_USER_ADDED_TERMS = "POSITIVE_TERMS";
const std::string VORNMLDef::_PARAM_LEXGROUP_ROLE_NORMALIZATION_TERM = "NORMALIZATION_TERM";

// DefGroup roles, compared as exact byte strings by findObjectsByRole.
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_DYNAMIC_POS_PATTERNS_STR = "DYNAMIC_POS_PATTERNS";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_ENTITIES_STR =
    "NONLINGUISTIC_ENTITIES";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_REGEXP_STR = "REGEX";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_NONLINGUISTIC_MACRO_STR = "MACRO";
// checkForTLAPatterns reports true for any document holding a defGroup with exactly this role.
// This is independent of the language and the "Language" parameter test.
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_TLA_STR = "TLA";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_PATTERN_SETS_STR = "PATTERN_SETS";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_PATTERN_SET_STR = "PATTERN_SET";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_PATTERN_STR = "PATTERN";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_TLA_VARIABLE_STR = "VARIABLE";
// Same text as _PARAM_DEFGROUP_ROLE_NONLINGUISTIC_MACRO_STR. A role lookup for "MACRO" returns
// defGroups reached through either member together, in collection order.
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_TLA_MACRO_STR = "MACRO";
const std::string VORNMLDef::_PARAM_DEFGROUP_ROLE_JMA_STR = "JMA";

// Def roles. They are all lower case and match only in lower case.
const std::string VORNMLDef::_PARAM_DEF_ROLE_PATTERN_ORDER_STR = "order";
const std::string VORNMLDef::_PARAM_DEF_ROLE_PATTERN_VALUE_STR = "value";
const std::string VORNMLDef::_PARAM_DEF_ROLE_PATTERN_OUTPUT_STR = "output";
const std::string VORNMLDef::_PARAM_DEF_ROLE_PATTERN_OUTPUTDIC_STR = "outputdic";

// Default parameter values, paired by name with the _PARAM_NAME_ members above. All are stored as
// text: numeric defaults are decimal text, e.g. "800" for MaxCharPerExtract, and the code that
// reads them converts them.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_LANGUAGE_STR = "en";
// Together with the next line these give "1" and "800" as the MinCharPerExtract and
// MaxCharPerExtract defaults.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_MIN_CHAR_PER_EXTRACT_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_MAX_CHAR_PER_EXTRACT_STR = "800";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TEXTUAL_UNITY_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_DOCUMENT_TYPE_STR = "0";
// Holds "auto", the same text as _PARSE_SOLUTION_AUTO_STR, but as a separate object for a
// different parameter. Compare texts, not addresses.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TEXT_ENCODING_STR = "auto";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_CHECK_VALID_EXTENSION_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_FILTERING_DIR_STR = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SORT_DATE_STR = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_GERMAN_FILTERING_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_XTR_FREQ_THRESHOLD_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_UPPER_CASE_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACT_DIGIT_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACT_MAIL_URL_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACT_NON_LING_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACT_UNITERMS_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_EXTRACTION_PATTERNS_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_NORMALIZATION_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_MAX_WORD_LENGTH_STR = "25";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_NB_THREADS_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_CHAR_CODES_STOP_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_LIST_CHAR_CODES_STOP_STR = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SAVE_RESULT_IN_REPOSITORY_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SAVE_MATCH_IN_REPOSITORY_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TERM_CONTAINER_DEPTH_STR = "5";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SHOW_JAPANESE_NATIVE_RESULT_OUTPUT_FILE_STR =
    "JapaneseNativeResult.txt";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_CREATE_MINIMAL_MODEL_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_FUZZY_GROUPING_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_PERSON_GROUPING_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_FUZZY_GROUPING_MIN_CHAR_STR = "5";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_NB_PLAIN_PERMUTED_WORDS_STR = "3";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_IDX_FREQ_THRESHOLD_STR = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_APPLY_TLA = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_APPLY_TLA_SETNAME = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TLA_OUTPUT_MODE = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TLA_OUTPUT_FILE = "ptnmatcher.txt";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TLA_HIT_ONLY = "1";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TLA_MANAGE_DBL = "0";
// Same text as _TLA_JAPANESE_SENSE_MODE_ALL, but a separate object. Code comparing the default
// with a mode must compare text, not addresses.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TLA_JAPANESE_SENSE_MODE_STR = "SENSE_MODE_ALL";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_OPTIMISE_SPEED_STR = "1";
// Inert on purpose: a model that names no translation server reaches nothing remote.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATOR_HOSTNAME_STR = "localhost";
// A port number kept as decimal text, to be converted by whoever reads it.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATOR_PORT_STR = "9999";
// Three-letter language codes, unlike the two-letter "en" of _DEFAULT_PARAM_VAL_LANGUAGE_STR. The
// two kinds of default therefore use codes of different lengths.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATOR_SOURCE_LANGUAGE_STR = "ara";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATOR_TARGET_LANGUAGE_STR = "eng";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATION_ACCURACY_STR = "2";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_TRANSLATION_DIRECTORY_STR = "";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_RE_USE_TRANSLATION_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_SUSPEND_INVALID_CHAR_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_LINK_TYPE_STR = "1";
// "10000", decimal text like the other numeric defaults.
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_NUM_CHARS_STR = "10000";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_USE_FIRST_SUPPORTED_LANGUAGE_STR = "1";
// A word value, not a language code: it is compared as the exact text "ignore".
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_FALLBACK_LANGUAGE_STR = "ignore";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_VERBOSE_STR = "0";
const std::string VORNMLDef::_DEFAULT_PARAM_VAL_LOGFILE_STR = "LangIdentifier.log";

}  // namespace PEMB

/*
 * Turns a list of name/value parameter elements into a VORNML request document, in one of two
 * ways. parseBuilderXML assembles an EXTRACTOR and CLASSIFIER setup in a separate document and
 * merges it into a template taken from the template_data parameter. parseScorerXML builds the
 * EXTRACTOR directly into a fresh document and fills scoringSetup_, including its output field
 * layout. Both readers walk the elements once. Some settings are written into parameter containers
 * as they are met (WriteAtOnce); others are kept in a Kept struct for the Write* helpers after the
 * loop, because they depend on each other, such as the field list depending on the document type.
 * Each reader replaces document_, so setSSLEnabled and setSessionId only take effect when called
 * after it, and getVORNMLString serializes whatever document_ then holds.
 */
#include "nodes/PEMBModel/VORNMLHelper.h"

#include <boost/make_shared.hpp>
#include <cctype>
#include <map>
#include <vector>

#include "common/CException.h"
#include "common/LanguageEncoding.h"
#include "common/StringUtil.h"
#include "nodes/helper/HostVocabulary.h"
#include "vornml/src/VORNML.h"
#include "vornml/src/VORNMLDef.h"
#include "vornml/src/VORNMLElements.h"

namespace PEMB {

const std::string BOOL_STRING_TRUE = "true";
// Textual unity value that means paragraphs. With it, WriteDocumentSettings adds the per-extract
// character bounds and reports the paragraph case, and WriteCategorySettings picks corpus level 3
// instead of 2.
const std::string UNITY_PARAGRAPH = "0";
const std::string noComment;

// Names carried in the name attribute of each parameter element. The readers compare them exactly,
// so a difference in case leaves a setting unrecognised.
const std::string PARAM_DEBUG_MODE = "debug_on";
const std::string PARAM_TEXT = "text";
const std::string PARAM_METHOD = "method";
const std::string PARAM_MODEL_OUT_TYPE = "model_output_type";
const std::string PARAM_REUSE_EXTRACTION_RESULTS = "reuse_extraction_results";
const std::string PARAM_REUSE_EXTRACTION_RESULTS_SESSIONID = "reuse_extraction_results_sessionid";
const std::string PARAM_LANGUAGE = "language";
const std::string PARAM_TRANSLATOR_SOURCE_LANGUAGE = "translate_from_language";
const std::string PARAM_USE_MINIMAL_MODEL = "use_minimal_model";
const std::string PARAM_JP_ALGORITHM = "jp_algorithm";
const std::string PARAM_JP_ALGORITHM_SENSE_MODE = "jp_algorithm_sense_mode";
const std::string PARAM_CONCEPT_COUNT_LIMIT = "concept_count_limit";
const std::string PARAM_FIX_PUNCTUATION = "fix_punctuation";
const std::string PARAM_FIX_SPELLING = "fix_spelling";
const std::string PARAM_EXTRACT_UNITERM = "extract_uniterm";
const std::string PARAM_EXTRACT_NONLING = "extract_nonlinguistic";
const std::string PARAM_UPPER_CASE = "upper_case";
const std::string PARAM_GROUP_NAMES = "group_names";
const std::string PARAM_PERMUTATION = "permutation";
const std::string PARAM_DOCTYPE = "docType";
const std::string PARAM_UNITY = "unity";
const std::string PARAM_PARA_MIN = "para_min";
const std::string PARAM_PARA_MAX = "para_max";
const std::string PARAM_ENCODING = "encoding";
const std::string PARAM_USE_INTRAC_INFO = "use_interactive_info";
const std::string PARAM_INTERAC_VIEW = "interactive_view";
const std::string PARAM_MODEL_TYPE = "model_type";
const std::string PARAM_EXTRACT_TOP = "extract_top";
const std::string PARAM_TEMPLATE_DATA = "template_data";
const std::string PARAM_CREATE_CAT_TECH_TYPE = "create_categories_technique_type";
const std::string PARAM_CONCEPT_DERIVATION = "concept_derivation";
const std::string PARAM_CONCEPT_INCLUSION = "concept_inclusion";
const std::string PARAM_SEMANTIC_NETWORK = "semantic_network";
const std::string PARAM_CO_OCCURRENCE_RULES = "cooccurrence_rules";
const std::string PARAM_SEMANTIC_NETW_PROFILE = "semantic_network_profile";
const std::string PARAM_CO_OCCURRENCE_DOC_LIMIT = "cooccurrence_doc_limit";
const std::string PARAM_CO_OCCURRENCE_DOC_LIMIT_N = "cooccurrence_doc_limit_n";
const std::string PARAM_TYPE_FREQ_N = "type_frequency_n";
const std::string PARAM_MAX_CATEGORY_N = "maximum_category_n";
const std::string PARAM_APPLY_TECHNIQUES = "apply_techniques";
const std::string PARAM_TOP_CONCEPT_N = "top_concept_n";
const std::string PARAM_TOP_PERCENTAGE_N = "top_percentage_n";
const std::string PARAM_MAX_CATEGORY_PER_CONCEPT = "maximum_categories_per_concept";
const std::string PARAM_MIN_CONCEPTS_PER_CATEGORY = "minimum_concepts_per_category";
const std::string PARAM_MAX_CONCEPTS_PER_CATEGORY = "maximum_concepts_per_category";
const std::string PARAM_MAX_NO_CONCPT_PER_CO_OCCUR = "maximum_number_concept_per_cooccurrence";
const std::string PARAM_MIN_LINK_VALUE_PERCENT = "minimum_link_value_percent";
const std::string PARAM_TRANSLATOR_TARGET_LANGUAGE = "translate_to_language";
const std::string PARAM_TRANSLATION_ACC = "translation_accuracy";
const std::string PARAM_LW_HOSTNAME = "lw_hostname";
const std::string PARAM_LW_PORT = "lw_port";
const std::string PARAM_SPELLING_LMT = "spelling_limit";
const std::string PARAM_DOC_PROCESSOR_STRUCTURED = "mclef";
const std::string PARAM_DOC_PROCESSOR_XML = "mtag";
const std::string PARAM_CHECK_TOP = "check_top";
const std::string PARAM_UNCHECK_TOP = "uncheck_top";
const std::string PARAM_USE_CHECK_TOP = "use_check_top";
const std::string PARAM_USE_UNCHECK_TOP = "use_uncheck_top";
const std::string PARAM_ALLOW_UNRECOGNGIZED_CHARS = "allow_unrecognized_characters";
const std::string PARAM_USE_PREV_TRANS = "use_previous_translation";
const std::string PARAM_TEMPLATE_NAME = "template_name";
const std::string PARAM_TRANSLATION_LABEL = "use_previous_translation_label";

// Names only parseScorerXML reads. The builder hands them to ReadBuilderKept, which has no row for
// them, so they change nothing there.
const std::string PARAM_OUTPUT_MODEL_TYPE = "output_model_type";
const std::string PARAM_SCORING_MODE = "scoring_mode";
const std::string PARAM_FIELD_VALUES = "field_values";
const std::string PARAM_TRUE_VALUE = "true_value";
const std::string PARAM_FALSE_VALUE = "false_value";
const std::string PARAM_FIELD_EXTENSION_CONCEPT = "extension_concept";
const std::string PARAM_FIELD_EXTENSION_CATEGORY = "extension_category";
const std::string PARAM_ADD_AS = "add_as";
const std::string PARAM_CATEGORY_CODES = "category_codes";
const std::string PARAM_CATEGORY_PATH = "category_path";
const std::string PARAM_EXCLUDED_SUBCATEGORIES_DESCRIPTORS = "excluded_subcategories_descriptors";
const std::string PARAM_SELECTED_CATEGORIES = "selected_categories";
const std::string PARAM_IMPORTED_MODEL = "imported_model";
const std::string PARAM_NUM_CATEGORIES = "num_categories";
const std::string PARAM_RETURN_CONTRIBUTIONS = "return_contributions";
const std::string PARAM_NUM_CONTRIBUTIONS = "num_contributions";
const std::string PARAM_CALC_CONFIDENCES = "calc_confidences";
const std::string PARAM_CONFIDENCE = "confidence";
const std::string PARAM_MIN_CONF_SUMMATION = "min_confidence_summation";
const std::string PARAM_MIN_CONF_SINGLE = "min_confidence_single";
const std::string PARAM_MIN_FREQUENCY = "min_frequency";

// Setting values the readers compare against. Each comparison is exact, and a value that matches
// no choice leaves the setting as it was.
const std::string VAL_METHOD_READ_PATH = "ReadPath";
const std::string VAL_MODEL_OUT_INTERAC = "Interactive";
// Document types that need a list: "1" takes the structured field list (mclef) and "2" the XML tag
// list (mtag). WriteDocumentSettings adds no list for any other type.
const std::string VAL_DOCTYPE_STRUCTURED = "1";
const std::string VAL_DOCTYPE_XML = "2";
const std::string VAL_INTERAC_VIEW_TLA = "TLA";
const std::string VAL_MODEL_TYPE_CONCPT = "Concept";
const std::string VAL_MODEL_TYPE_CAT = "Categories";
const std::string VAL_CRE_CAT_TECH_TYPE_GRP = "ConceptGrouping";
const std::string VAL_CRE_CAT_TECH_TYPE_FREQ = "Frequency";
const std::string VAL_SEMANTIC_NETW_PROFILE_WIDER = "Wider";
const std::string VAL_SEMANTIC_NETW_PROFILE_NARROW = "Narrow";
const std::string VAL_APPLY_TECHNIQUES_PERCENTAGE = "Percentage";
const std::string VAL_APPLY_TECHNIQUES_ALL = "All";
// With language "all" the scorer writes no language parameter and keeps its encoding. With "lw"
// both readers write the translation settings.
const std::string VAL_LANGUAGE_ALL = "all";
const std::string VAL_LANGUAGE_LW = "lw";
const std::string VAL_SCORING_MODE_FIELDS = "Fields";
const std::string VAL_FIELD_VALUES_FLAGS = "Flags";
const std::string VAL_ADD_AS_SUFFIX = "Suffix";
const std::string VAL_CAT_CODE_NOT_USED = "NotUsed";
const std::string VAL_CAT_CODE_FIELD_NAME_EXTENSION = "FieldNameExtension";
const std::string VAL_CAT_CODE_PREFIX_TO_CATEGORY_NAME = "PrefixToCategoryName";
const std::string VAL_PATH_FULL = "Full";
const std::string VAL_PATH_ABBREVIATED = "Abbreviated";
const std::string VAL_PATH_BOTTOM_LEVEL = "BottomLevel";
const std::string VAL_EXCLUDED_SUBCAT_IGNORE = "Ignore";
const std::string VAL_EXCLUDED_SUBCAT_ROLL_UP_TO_PARENT = "RollUpToParent";
// Names of the scorer's output fields. VAL_FIELD_RECORD_CONCEPT also serves the builder as the
// apply_techniques value that selects top_concept_n.
const std::string VAL_FIELD_DOC_ID = "Doc ID";
const std::string VAL_FIELD_PARAGRAPH_ID = "Paragraph ID";
const std::string VAL_FIELD_RECORD_CONCEPT = "Concept";
const std::string VAL_FIELD_RECORD_TYPE = "Type";
const std::string VAL_FIELD_RECORD_COUNT = "Count";
const std::string VAL_FIELD_RECORD_CATEGORY = "Category";

namespace {

using ContainerPtr = boost::shared_ptr<ParameterContainer_>;
using MorvextCppHelper::XMLElement;
using MorvextCppHelper::XMLElementIterator;
namespace Entities = MorvextCppHelper::XMLEntities;

// Attributes of a parameter element. The builder skips an element lacking either one; the scorer
// needs only name and reads a value-less element as a list.
const char kNameAttribute[] = "name";
const char kValueAttribute[] = "value";
// Element names of the list form used by selected_categories: a ListValue child holding Value
// children, each with a value attribute.
const char kListValue[] = "ListValue";
const char kValue[] = "Value";
// Separates a category code from its name, as in "A01::Sports". parseScorerXML skips its two
// characters when it takes the name.
const char kCodeSeparator[] = "::";

// Names and values of the view; the engine reads them from the view only.
const char kViewAscending[] = "bAscending";
const char kViewTotalCount[] = "bTotalCount";
const char kViewSortOn[] = "eSortOn";
// The two eSortOn values: the concept model sorts on occurrences, the category model on document
// counts.
const char kSortOnOccurrences[] = "occ";
const char kSortOnDocuments[] = "nbdocs";
const char kViewMaxTerms[] = "iMaxTerms";
const char kViewMaxTermsMode[] = "eMaxTermsMode";
// eMaxTermsMode value that makes iMaxTerms a percentage rather than a count.
const char kMaxTermsPercent[] = "percent";
const char kViewShowIndex[] = "bShowIndex";
const char kViewMaxDocuments[] = "iMaxDocuments";
// "All" asks for every term.
const int kAllTerms = -1;
// iMaxDocuments value written when co-occurrence rules are on but cooccurrence_doc_limit is not.
const int kNoDocumentLimit = -1;

// Text encoding the scorer writes when its text does not come from paths; it is used in place of
// the encoding setting.
const char kTextEncodingUtf8[] = "utf-8";

// A number setting as StringUtil::parseInt reads it: the leading number,
// saturated to the int range, so a huge limit stays a huge limit instead of
// wrapping (the low 32 bits of 4294967295 are -1, which the view reads as
// "every term"); `out` is untouched when the text starts with none.
bool ReadNumber(const std::string& value, int& out) {
  // The table readers ignore this bool, so a value with no leading number keeps the field's
  // earlier number.
  return xt::StringUtil::parseInt(value.c_str(), out);
}

// A number that is not one counts as 0.
int NumberOrZero(const std::string& value) { return xt::StringUtil::toInt(value); }

// Only the exact lower-case text "true" counts as true; "True", "1" or an empty value give false.
bool IsTrue(const std::string& text) { return text == BOOL_STRING_TRUE; }

// The settings a call keeps for the steps after its loop; all start empty,
// false or 0 at each call.
struct Kept {
  // docType and unity are compared with VAL_DOCTYPE_* and UNITY_PARAGRAPH after the loop. A
  // setting that never arrives stays empty and matches neither.
  std::string docType;
  std::string unity;
  int paraMin = 0;
  int paraMax = 0;
  std::string encoding;
  bool useInteractiveInfo = false;
  std::string interactiveView;
  std::string modelType;
  int extractTop = 0;
  std::string templateData;
  std::string technique;
  // The four link flags choose which link kinds WriteConceptGrouping lists. With all four false it
  // writes no link parameter at all.
  bool conceptDerivation = false;
  bool conceptInclusion = false;
  bool semanticNetwork = false;
  bool cooccurrenceRules = false;
  std::string semanticProfile;
  // When false, the co-occurrence view takes every document and cooccurrenceDocLimitN is not
  // written.
  bool cooccurrenceDocLimit = false;
  int cooccurrenceDocLimitN = 0;
  int typeFrequencyN = 0;
  int maxCategoryN = 0;
  std::string applyTechniques;
  int topConceptN = 0;
  int topPercentageN = 0;
  int maxCategoriesPerConcept = 0;
  int minConceptsPerCategory = 0;
  int maxConceptsPerCategory = 0;
  int maxConceptsPerCooccurrence = 0;
  int minLinkValuePercent = 0;
  std::string targetLanguage;
  int translationAccuracy = 0;
  std::string lwHostname;
  int lwPort = 0;
  int spellingLimit = 0;
  // Set in parseBuilderXML's at-once branch, because fix_spelling matches kAtOnceFlags before the
  // kept tables are searched. It gates the writing of spellingLimit.
  bool fixSpelling = false;
  // The mclef field list and the mtag tag list. Only the one that matches docType is used.
  std::string fieldList;
  std::string tagList;
};

// Table rows pair a parameter name with the Kept member it fills. Through the member pointer, one
// lookup serves every field of a kind, so a new setting needs only a row and a field.
struct KeptText {
  const std::string* key;
  std::string Kept::*field;
};
struct KeptFlag {
  const std::string* key;
  bool Kept::*field;
};
struct KeptNumber {
  const std::string* key;
  int Kept::*field;
};

// What both readers keep for the document settings and translation steps.
const KeptText kSharedTexts[] = {
    {&PARAM_DOCTYPE, &Kept::docType},
    {&PARAM_UNITY, &Kept::unity},
    {&PARAM_ENCODING, &Kept::encoding},
    {&PARAM_DOC_PROCESSOR_STRUCTURED, &Kept::fieldList},
    {&PARAM_DOC_PROCESSOR_XML, &Kept::tagList},
    {&PARAM_TRANSLATOR_TARGET_LANGUAGE, &Kept::targetLanguage},
    {&PARAM_LW_HOSTNAME, &Kept::lwHostname},
};
// Number settings are read through ReadNumber, so a value without a leading number leaves the
// field at 0.
const KeptNumber kSharedNumbers[] = {
    {&PARAM_PARA_MIN, &Kept::paraMin},
    {&PARAM_PARA_MAX, &Kept::paraMax},
    {&PARAM_TRANSLATION_ACC, &Kept::translationAccuracy},
    {&PARAM_LW_PORT, &Kept::lwPort},
};

// What only the model builder keeps.
const KeptText kBuilderTexts[] = {
    {&PARAM_INTERAC_VIEW, &Kept::interactiveView},
    {&PARAM_MODEL_TYPE, &Kept::modelType},
    {&PARAM_TEMPLATE_DATA, &Kept::templateData},
    {&PARAM_CREATE_CAT_TECH_TYPE, &Kept::technique},
    {&PARAM_SEMANTIC_NETW_PROFILE, &Kept::semanticProfile},
    {&PARAM_APPLY_TECHNIQUES, &Kept::applyTechniques},
};
// A flag keeps IsTrue of its value, so any text but "true" clears a flag set by an earlier element
// of the same name.
const KeptFlag kBuilderFlags[] = {
    {&PARAM_USE_INTRAC_INFO, &Kept::useInteractiveInfo},
    {&PARAM_CONCEPT_DERIVATION, &Kept::conceptDerivation},
    {&PARAM_CONCEPT_INCLUSION, &Kept::conceptInclusion},
    {&PARAM_SEMANTIC_NETWORK, &Kept::semanticNetwork},
    {&PARAM_CO_OCCURRENCE_RULES, &Kept::cooccurrenceRules},
    {&PARAM_CO_OCCURRENCE_DOC_LIMIT, &Kept::cooccurrenceDocLimit},
};
// spelling_limit is in this builder-only table, so the scorer ignores it.
const KeptNumber kBuilderNumbers[] = {
    {&PARAM_EXTRACT_TOP, &Kept::extractTop},
    {&PARAM_CO_OCCURRENCE_DOC_LIMIT_N, &Kept::cooccurrenceDocLimitN},
    {&PARAM_TYPE_FREQ_N, &Kept::typeFrequencyN},
    {&PARAM_MAX_CATEGORY_N, &Kept::maxCategoryN},
    {&PARAM_TOP_CONCEPT_N, &Kept::topConceptN},
    {&PARAM_TOP_PERCENTAGE_N, &Kept::topPercentageN},
    {&PARAM_MAX_CATEGORY_PER_CONCEPT, &Kept::maxCategoriesPerConcept},
    {&PARAM_MIN_CONCEPTS_PER_CATEGORY, &Kept::minConceptsPerCategory},
    {&PARAM_MAX_CONCEPTS_PER_CATEGORY, &Kept::maxConceptsPerCategory},
    {&PARAM_MAX_NO_CONCPT_PER_CO_OCCUR, &Kept::maxConceptsPerCooccurrence},
    {&PARAM_MIN_LINK_VALUE_PERCENT, &Kept::minLinkValuePercent},
    {&PARAM_SPELLING_LMT, &Kept::spellingLimit},
};

// Linear search that returns the first row whose key equals name, or null. The keys within each
// table are distinct, so row order does not change the result.
template <typename Entry, size_t N>
const Entry* Find(const Entry (&table)[N], const std::string& name) {
  for (const Entry& entry : table) {
    if (*entry.key == name) return &entry;
  }
  return nullptr;
}

// Reads a setting kept for the steps after the loop; false when `name` is
// none. The shared tables serve both readers, the others the model builder.
bool ReadSharedKept(const std::string& name, const std::string& value, Kept& kept) {
  // Texts are stored as they come, even when empty, and overwrite an earlier element of the same
  // name.
  if (const KeptText* text = Find(kSharedTexts, name)) {
    kept.*(text->field) = value;
    return true;
  }
  if (const KeptNumber* number = Find(kSharedNumbers, name)) {
    // Returns true even when the value holds no number, so a bad number is still consumed as a
    // known name.
    ReadNumber(value, kept.*(number->field));
    return true;
  }
  return false;
}

// Checks the shared tables first, then the builder texts, flags and numbers. parseBuilderXML
// ignores the result, so an unknown name falls through silently.
bool ReadBuilderKept(const std::string& name, const std::string& value, Kept& kept) {
  if (ReadSharedKept(name, value, kept)) return true;
  if (const KeptText* text = Find(kBuilderTexts, name)) {
    kept.*(text->field) = value;
    return true;
  }
  if (const KeptFlag* flag = Find(kBuilderFlags, name)) {
    kept.*(flag->field) = IsTrue(value);
    return true;
  }
  if (const KeptNumber* number = Find(kBuilderNumbers, name)) {
    ReadNumber(value, kept.*(number->field));
    return true;
  }
  return false;
}

// The containers of the "EXTRACTOR" service a reader writes into.
struct Extractor {
  // service is the EXTRACTOR text service; the containers are parameter groups that AddExtractor
  // adds to it.
  boost::shared_ptr<TextService_> service;
  ContainerPtr document;
  ContainerPtr extraction;
  // Stays null for the scorer, because its AddExtractor call adds no grouping container. Only the
  // builder writes through it.
  ContainerPtr grouping;
  ContainerPtr indexation;
  ContainerPtr translation;
};

// Settings of the extraction written as they are met.
struct AtOnceFlag {
  const std::string* key;
  ContainerPtr Extractor::*container;
  const std::string* parameter;
};

// Flags written as 1 or 0 into their container the moment they are read. fix_spelling goes to
// grouping, every other row to extraction.
const AtOnceFlag kAtOnceFlags[] = {
    {&PARAM_USE_MINIMAL_MODEL, &Extractor::extraction,
     &VORNMLDef::_PARAM_NAME_CREATE_MINIMAL_MODEL_STR},
    {&PARAM_FIX_PUNCTUATION, &Extractor::extraction, &VORNMLDef::_PARAM_NAME_NORMALIZATION_STR},
    {&PARAM_FIX_SPELLING, &Extractor::grouping, &VORNMLDef::_PARAM_NAME_FUZZY_GROUPING_STR},
    {&PARAM_EXTRACT_UNITERM, &Extractor::extraction, &VORNMLDef::_PARAM_NAME_EXTRACT_UNITERMS_STR},
    {&PARAM_EXTRACT_NONLING, &Extractor::extraction, &VORNMLDef::_PARAM_NAME_EXTRACT_NON_LING_STR},
    {&PARAM_UPPER_CASE, &Extractor::extraction, &VORNMLDef::_PARAM_NAME_UPPER_CASE_STR},
    {&PARAM_GROUP_NAMES, &Extractor::extraction, &VORNMLDef::_PARAM_NAME_PERSON_GROUPING_STR},
};

struct AtOnceNumber {
  const std::string* key;
  ContainerPtr Extractor::*container;
  const std::string* parameter;
  // Value texts for 0, 1 and any other number; null: the number itself.
  const std::string* byValue[3];
};

// concept_count_limit and permutation pass their number through unchanged. The two Japanese
// settings map 0, 1 and anything else onto three value names.
const AtOnceNumber kAtOnceNumbers[] = {
    {&PARAM_CONCEPT_COUNT_LIMIT,
     &Extractor::extraction,
     &VORNMLDef::_PARAM_NAME_XTR_FREQ_THRESHOLD_STR,
     {nullptr, nullptr, nullptr}},
    {&PARAM_PERMUTATION,
     &Extractor::grouping,
     &VORNMLDef::_PARAM_NAME_NB_PLAIN_PERMUTED_WORDS_STR,
     {nullptr, nullptr, nullptr}},
    {&PARAM_JP_ALGORITHM,
     &Extractor::indexation,
     &VORNMLDef::_PARAM_NAME_TLA_JAPANESE_ALGORITHMS_STR,
     {&VORNMLDef::_TLA_JAPANESE_ALGORITHMS_SENSE, &VORNMLDef::_TLA_JAPANESE_ALGORITHMS_DEPEND,
      &VORNMLDef::_TLA_JAPANESE_ALGORITHMS_NONE}},
    {&PARAM_JP_ALGORITHM_SENSE_MODE,
     &Extractor::indexation,
     &VORNMLDef::_PARAM_NAME_TLA_JAPANESE_SENSE_MODE_STR,
     {&VORNMLDef::_TLA_JAPANESE_SENSE_MODE_HATSUGEN, &VORNMLDef::_TLA_JAPANESE_SENSE_MODE_TANBUN,
      &VORNMLDef::_TLA_JAPANESE_SENSE_MODE_ALL}},
};

// Writes a setting of the extraction as it is met; false when `name` is none.
bool WriteAtOnce(const std::string& name, const std::string& value, Extractor& extractor) {
  if (const AtOnceFlag* flag = Find(kAtOnceFlags, name)) {
    (extractor.*(flag->container))->addParameter(*flag->parameter, IsTrue(value) ? 1 : 0);
    return true;
  }
  if (const AtOnceNumber* number = Find(kAtOnceNumbers, name)) {
    // A value with no number reads as 0, so for the Japanese rows it selects the first choice.
    const int n = NumberOrZero(value);
    ContainerPtr& container = extractor.*(number->container);
    // A row maps either every number or none, so the first slot alone tells which kind the row is.
    if (number->byValue[0] == nullptr) {
      container->addParameter(*number->parameter, n);
    } else {
      // Example: jp_algorithm "1" writes _TLA_JAPANESE_ALGORITHMS_DEPEND, "4" or "-1" writes
      // _TLA_JAPANESE_ALGORITHMS_NONE, and "x" reads as 0 and writes
      // _TLA_JAPANESE_ALGORITHMS_SENSE.
      container->addParameter(*number->parameter, *number->byValue[n == 0 ? 0 : n == 1 ? 1 : 2]);
    }
    return true;
  }
  return false;
}

// Adds the EXTRACTOR service to document, with one parameter container per settings group. The
// builder's service gets five groups, including grouping. The scorer's gets four, with translation
// added before indexation.
Extractor AddExtractor(VORNML& document, bool withGrouping) {
  Extractor e;
  e.service = document.addTextService(VORNMLDef::_TEXTSERVICE_NAME_EXTRACTOR_STR);
  if (withGrouping) {
    e.document = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR);
    e.extraction = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR);
    e.grouping = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_GROUP_SETTINGS_STR);
    e.indexation = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_INDEX_SETTINGS_STR);
    e.translation = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_TRANSLATION_SETTINGS_STR);
  } else {
    e.document = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_DOCUMENT_SETTINGS_STR);
    e.extraction = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_EXTRACT_SETTINGS_STR);
    e.translation = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_TRANSLATION_SETTINGS_STR);
    e.indexation = e.service->addParameter(VORNMLDef::_PARAMETERS_NAME_INDEX_SETTINGS_STR);
  }
  return e;
}

// Document type, unity and encoding of documents read from paths, with the
// field or tag list of structured and XML documents. 0, 7 or 8.
int WriteDocumentSettings(const Kept& kept, Extractor& extractor, bool* paragraph) {
  // Type, unity and encoding are written even when they are empty.
  const ContainerPtr& settings = extractor.document;
  settings->addParameter(VORNMLDef::_PARAM_NAME_DOCUMENT_TYPE_STR, kept.docType);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TEXTUAL_UNITY_STR, kept.unity);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TEXT_ENCODING_STR, kept.encoding);
  // Only paragraph unity adds the character bounds. The flag is only ever set to true here, never
  // cleared.
  if (kept.unity == UNITY_PARAGRAPH) {
    if (paragraph != nullptr) *paragraph = true;
    settings->addParameter(VORNMLDef::_PARAM_NAME_MIN_CHAR_PER_EXTRACT_STR, kept.paraMin);
    settings->addParameter(VORNMLDef::_PARAM_NAME_MAX_CHAR_PER_EXTRACT_STR, kept.paraMax);
  }
  // These stay null until a list type is chosen; the else branch returns before they are read.
  const std::string* list = nullptr;
  const std::string* parameterName = nullptr;
  int emptyResult = CVORNMLHelper::kResultOk;
  if (kept.docType == VAL_DOCTYPE_STRUCTURED) {
    list = &kept.fieldList;
    parameterName = &VORNMLDef::_PARAM_NAME_KEYS_STR;
    emptyResult = CVORNMLHelper::kResultNoFieldList;
  } else if (kept.docType == VAL_DOCTYPE_XML) {
    list = &kept.tagList;
    parameterName = &VORNMLDef::_PARAM_NAME_TAGS_STR;
    emptyResult = CVORNMLHelper::kResultNoTagList;
  } else {
    return CVORNMLHelper::kResultOk;
  }
  // A structured or XML document with no list stops the caller with the matching error, before the
  // translation and model settings are written.
  if (list->empty()) return emptyResult;
  auto parameter = boost::make_shared<Parameter_>();
  parameter->name = *parameterName;
  // Each name separated by a newline, carriage return or tab becomes one value; for example,
  // "title", a tab, then "body" gives the two values title and body. The list goes into its own
  // DOCPROCESSOR container on the service.
  xt::StringUtil::tokenize(*list, parameter->values, "\n\r\t");
  extractor.service->addParameter(VORNMLDef::_PARAMETERS_NAME_DOCPROCESSOR_SETTINGS_STR)
      ->parameters.push_back(parameter);
  return CVORNMLHelper::kResultOk;
}

// Writes the source language and the four kept translation settings, each one even when empty or
// 0. Both callers do this only when language is "lw".
void WriteTranslationSettings(const std::string& sourceLanguage, const Kept& kept,
                              const ContainerPtr& settings) {
  settings->addParameter(VORNMLDef::_PARAM_NAME_TRANSLATOR_SOURCE_LANGUAGE_STR, sourceLanguage);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TRANSLATOR_TARGET_LANGUAGE_STR,
                         kept.targetLanguage);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TRANSLATION_ACCURACY_STR, kept.translationAccuracy);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TRANSLATOR_HOSTNAME_STR, kept.lwHostname);
  settings->addParameter(VORNMLDef::_PARAM_NAME_TRANSLATOR_PORT_STR, kept.lwPort);
}

// Concept model: sorts the view by occurrences and caps its terms at extract_top. The same number
// caps the top-level categories and the children of each in a new unnamed classifier container.
void WriteConceptSettings(const Kept& kept, const ContainerPtr& view, TextService_& classifier) {
  view->addParameter(kViewSortOn, std::string(kSortOnOccurrences));
  view->addParameter(kViewMaxTerms, kept.extractTop);
  const ContainerPtr settings = classifier.addParameter("");
  settings->addParameter(VORNMLDef::_PARAM_NAME_B_WANT_TAXO_IN_OUTPUT_STR, 1);
  settings->addParameter(VORNMLDef::_PARAM_NAME_E_KIND_OF_DESCRIPTOR_STR,
                         VORNMLDef::_VAL_E_KIND_OF_DESCRIPTOR_term_STR);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_TOP_LEVEL_CATS_STR, kept.extractTop);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_CATS_CHILDREN_STR, kept.extractTop);
  settings->addParameter(VORNMLDef::_PARAM_NAME_E_CREATE_CATEGORIES_BY_STR,
                         VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_occFrequency_STR);
}

// Category model built from concept links. It writes into the container that WriteCategorySettings
// created.
void WriteConceptGrouping(const Kept& kept, const ContainerPtr& view,
                          const ContainerPtr& settings) {
  settings->addParameter(VORNMLDef::_PARAM_NAME_E_CREATE_CATEGORIES_BY_STR,
                         VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_links_STR);
  settings->addParameter(VORNMLDef::_PARAM_NAME_E_KIND_OF_DESCRIPTOR_STR,
                         VORNMLDef::_VAL_E_KIND_OF_DESCRIPTOR_term_STR);
  // Equivalence is listed whenever any other link kind is on, but never alone: with all four flags
  // off, no link parameter exists. Example: derivation and co-occurrence on give Equivalence,
  // Derivation, Cooccurrence.
  if (kept.conceptDerivation || kept.conceptInclusion || kept.semanticNetwork ||
      kept.cooccurrenceRules) {
    auto links = boost::make_shared<Parameter_>();
    links->name = VORNMLDef::_PARAM_NAME_E_CREATE_LINK_BY_STR;
    links->values.push_back(VORNMLDef::_VAL_E_CREATE_LINK_BY_Equivalence_STR);
    if (kept.conceptDerivation) {
      links->values.push_back(VORNMLDef::_VAL_E_CREATE_LINK_BY_Derivation_STR);
    }
    if (kept.conceptInclusion) {
      links->values.push_back(VORNMLDef::_VAL_E_CREATE_LINK_BY_Inclusion_STR);
    }
    if (kept.semanticNetwork) {
      links->values.push_back(VORNMLDef::_VAL_E_CREATE_LINK_BY_Semantics_STR);
    }
    if (kept.cooccurrenceRules) {
      links->values.push_back(VORNMLDef::_VAL_E_CREATE_LINK_BY_Cooccurrence_STR);
    }
    settings->parameters.push_back(links);
  }
  if (kept.semanticNetwork) {
    int minLinkValue = 0;
    int maxSteps = 0;
    // Wider gives a minimum link value of 20 over at most 3 steps, Narrow 30 over 2. Any other
    // profile leaves maxSteps at 0, and neither value is written.
    if (kept.semanticProfile == VAL_SEMANTIC_NETW_PROFILE_WIDER) {
      minLinkValue = 20;
      maxSteps = 3;
    } else if (kept.semanticProfile == VAL_SEMANTIC_NETW_PROFILE_NARROW) {
      minLinkValue = 30;
      maxSteps = 2;
    }
    if (maxSteps != 0) {
      settings->addParameter(VORNMLDef::_PARAM_NAME_I_MIN_LINK_VALUE_SEMANTICS_STR, minLinkValue);
      settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_STEPS_SEMANTICS_STR, maxSteps);
    }
  }
  if (kept.cooccurrenceRules) {
    view->addParameter(kViewShowIndex, 1);
    // Example: with the document limit on and N at 500, 500 is written; with the limit off, -1 is
    // written.
    view->addParameter(kViewMaxDocuments,
                       kept.cooccurrenceDocLimit ? kept.cooccurrenceDocLimitN : kNoDocumentLimit);
  }
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_TOP_LEVEL_CATS_STR, kept.maxCategoryN);
  // apply_techniques "Concept" caps terms by count, "Percentage" caps them by percent, and "All"
  // writes -1. Any other value writes no cap.
  if (kept.applyTechniques == VAL_FIELD_RECORD_CONCEPT) {
    view->addParameter(kViewMaxTerms, kept.topConceptN);
  } else if (kept.applyTechniques == VAL_APPLY_TECHNIQUES_PERCENTAGE) {
    view->addParameter(kViewMaxTerms, kept.topPercentageN);
    view->addParameter(kViewMaxTermsMode, std::string(kMaxTermsPercent));
  } else if (kept.applyTechniques == VAL_APPLY_TECHNIQUES_ALL) {
    view->addParameter(kViewMaxTerms, kAllTerms);
  }
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_CAT_FOR_A_CONCEPT_STR,
                         kept.maxCategoriesPerConcept);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MIN_DESCRIPTOR_PER_FLAG_CAT_STR,
                         kept.minConceptsPerCategory);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_DESCRIPTOR_PER_FLAT_CAT_STR,
                         kept.maxConceptsPerCategory);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_DESCRIPTOR_PER_COOC_RULE_STR,
                         kept.maxConceptsPerCooccurrence);
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_MIN_LINK_VALUE_STR, kept.minLinkValuePercent);
}

// Category model: sorts the view by document count and applies the chosen category technique. A
// technique that matches neither choice leaves only the taxonomy output and the corpus level.
void WriteCategorySettings(const Kept& kept, const ContainerPtr& view, TextService_& classifier) {
  view->addParameter(kViewSortOn, std::string(kSortOnDocuments));
  const ContainerPtr settings = classifier.addParameter("");
  settings->addParameter(VORNMLDef::_PARAM_NAME_B_WANT_TAXO_IN_OUTPUT_STR, 1);
  // Corpus level is 3 for paragraph unity and 2 otherwise.
  settings->addParameter(VORNMLDef::_PARAM_NAME_I_CORPUS_LEVEL_STR,
                         kept.unity == UNITY_PARAGRAPH ? 3 : 2);
  if (kept.technique == VAL_CRE_CAT_TECH_TYPE_GRP) {
    WriteConceptGrouping(kept, view, settings);
  } else if (kept.technique == VAL_CRE_CAT_TECH_TYPE_FREQ) {
    // Frequency technique: categories come from document frequency, with at most type_frequency_n
    // at top level, each needing at least one document and one descriptor.
    settings->addParameter(VORNMLDef::_PARAM_NAME_E_CREATE_CATEGORIES_BY_STR,
                           VORNMLDef::_VAL_E_CREATE_CATEGORIES_BY_docFrequency_STR);
    settings->addParameter(VORNMLDef::_PARAM_NAME_E_KIND_OF_DESCRIPTOR_STR,
                           VORNMLDef::_VAL_E_KIND_OF_DESCRIPTOR_term_STR);
    settings->addParameter(VORNMLDef::_PARAM_NAME_I_MAX_TOP_LEVEL_CATS_STR, kept.typeFrequencyN);
    settings->addParameter(VORNMLDef::_PARAM_NAME_I_MIN_NO_OF_DOC_STR, 1);
    settings->addParameter(VORNMLDef::_PARAM_NAME_I_MIN_DESCRIPTOR_PER_FLAG_CAT_STR, 1);
  }
}

// The root attributes a merge of the assembled document passes on to the
// template; encoding, reference time, SSL flag and copyright stay the
// template's.
const char* const kPassedRootAttributes[] = {
    "applicationName", "applicationVersion", "createdBy",       "lang",        "locale",
    "projectName",     "sessionId",          "debug",           "sessionHost", "sessionPort",
    "statusPort",      "sessionUser",        "sessionPassword", "extracted",
};

// The cast keeps chars above 127 from reaching isdigit as negative values, for which it is
// undefined.
bool StartsWithDigit(const std::string& text) {
  return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

}  // namespace

// The flags start false; the readers set them from method, model_output_type,
// reuse_extraction_results and debug_on.
CVORNMLHelper::CVORNMLHelper()
    : readPath_(false), interactive_(false), reuseExtraction_(false), debug_(false) {}

CVORNMLHelper::~CVORNMLHelper() = default;

// Reads the builder parameters and merges an assembled EXTRACTOR and CLASSIFIER setup into the
// template from template_data. Returns kResultOk or the first error met: no template, a template
// that fails to parse, a TLA view without text-link patterns, or a missing field or tag list.
int CVORNMLHelper::parseBuilderXML(XMLElementIterator& parameters) {
  // Replaced first, so an early return leaves this new document behind, not the one from before.
  document_.reset(new VORNML());

  // Settings go into this separate document because template_data, and so document_'s contents, is
  // only known once the loop ends. The merge at the end joins the two.
  VORNML assembled;
  assembled.textModel = boost::make_shared<TextModel_>();
  const ContainerPtr view = boost::make_shared<ParameterContainer_>();
  assembled.textModel->setView(view);
  const boost::shared_ptr<TextService_> classifier =
      assembled.addTextService(VORNMLDef::_TEXTSERVICE_NAME_CLASSIFIER_STR);
  Extractor extractor = AddExtractor(assembled, true);

  Kept kept;
  while (parameters.hasMore()) {
    const XMLElement element = parameters.next();
    // An element lacking either attribute is skipped without error.
    if (!element.isValid() || !element.hasAttribute(kValueAttribute) ||
        !element.hasAttribute(kNameAttribute)) {
      continue;
    }
    const std::string name = element.getAttribute(kNameAttribute);
    const std::string value = element.getAttribute(kValueAttribute);

    // Names are checked in this fixed order, and the first branch that matches consumes the
    // element, so at-once names never reach the kept tables.
    if (name == PARAM_DEBUG_MODE) {
      debug_ = IsTrue(value);
    } else if (name == PARAM_TEXT) {
      textFieldName_ = value;
    } else if (name == PARAM_METHOD) {
      readPath_ = value == VAL_METHOD_READ_PATH;
    } else if (name == PARAM_MODEL_OUT_TYPE) {
      interactive_ = value == VAL_MODEL_OUT_INTERAC;
    } else if (name == PARAM_REUSE_EXTRACTION_RESULTS) {
      reuseExtraction_ = IsTrue(value);
    } else if (name == PARAM_REUSE_EXTRACTION_RESULTS_SESSIONID) {
      reuseSessionId_ = value;
    } else if (name == PARAM_TRANSLATOR_SOURCE_LANGUAGE) {
      sourceLanguage_ = value;
    } else if (name == PARAM_LANGUAGE) {
      language_ = value;
      // The language is written at once and also kept in language_ for the "lw" check after the
      // loop.
      extractor.document->addParameter(VORNMLDef::_PARAM_NAME_LANGUAGE_STR, value);
      assembled.lang = LanguageIDFromStr(value);
    } else if (WriteAtOnce(name, value, extractor)) {
      // fix_spelling is written at once and also kept, because the spelling limit is added only
      // when it is true.
      if (name == PARAM_FIX_SPELLING) kept.fixSpelling = IsTrue(value);
    } else {
      // Unknown names, and those recognised without effect, change nothing.
      ReadBuilderKept(name, value, kept);
    }
  }

  // Extraction patterns are switched on whatever the parameters say.
  extractor.extraction->addParameter(VORNMLDef::_PARAM_NAME_EXTRACTION_PATTERNS_STR, 1);

  if (kept.templateData.empty()) return kResultNoTemplate;
  try {
    // The header is set after parsing, so its four values replace any the template set. A
    // CException from either call becomes kResultBadTemplate.
    document_->parseFromString(kept.templateData, ENCODING_UTF_8);
    populateVORNMLHeader();
  } catch (const CException&) {
    return kResultBadTemplate;
  }

  // Fails only for an interactive TLA view that does not use interactive info, and only when the
  // template has no TLA patterns.
  if (kept.interactiveView == VAL_INTERAC_VIEW_TLA && !kept.useInteractiveInfo && interactive_ &&
      !document_->checkForTLAPatterns()) {
    return kResultNoTextLinks;
  }

  // Document settings are written only when text is read from paths.
  if (readPath_) {
    const int result = WriteDocumentSettings(kept, extractor, nullptr);
    if (result != kResultOk) return result;
  }

  if (language_ == VAL_LANGUAGE_LW) {
    WriteTranslationSettings(sourceLanguage_, kept, extractor.translation);
  }

  // Example: fix_spelling true with spelling_limit 5 adds a fuzzy-grouping minimum of 5
  // characters. With fix_spelling false, no minimum is written.
  if (kept.fixSpelling) {
    extractor.grouping->addParameter(VORNMLDef::_PARAM_NAME_FUZZY_GROUPING_MIN_CHAR_STR,
                                     kept.spellingLimit);
  }

  // In both model types the view sorts descending and shows total counts.
  view->addParameter(kViewAscending, 0);
  view->addParameter(kViewTotalCount, 1);

  // Interactive output writes no concept or category settings, and neither does an unknown
  // model_type.
  if (!interactive_) {
    if (kept.modelType == VAL_MODEL_TYPE_CONCPT) {
      WriteConceptSettings(kept, view, *classifier);
    } else if (kept.modelType == VAL_MODEL_TYPE_CAT) {
      WriteCategorySettings(kept, view, *classifier);
    }
  }

  if (debug_) assembled.debug = true;
  // Marks the root attributes the merge carries from the assembled document into document_. The
  // debug flag is set just before, so it is in place when the merge runs.
  for (const char* attribute : kPassedRootAttributes) assembled.markRootAttribute(attribute);
  document_->merge(assembled, false);
  return kResultOk;
}

// Reads the scorer parameters into a fresh document_ and into scoringSetup_, then lays out the
// output fields. No template is needed; template_data is only stored in scoringTemplate_. Returns
// kResultOk or the field or tag list error of WriteDocumentSettings.
int CVORNMLHelper::parseScorerXML(XMLElementIterator& parameters) {
  document_.reset(new VORNML());
  // The header and EXTRACTOR service are written straight into document_, since no merge follows.
  populateVORNMLHeader();
  Extractor extractor = AddExtractor(*document_, false);
  // scoringSetup_ persists between calls. A field not named by this call's elements keeps its
  // earlier value, while the output field lists are cleared and rebuilt below.
  CScoringSetup& setup = scoringSetup_;

  Kept kept;
  std::string extensionConcept;
  std::string extensionCategory;
  // insert keeps the first code a category receives; a later "B02::Sports" leaves A01 in place.
  std::map<std::string, std::string> codes;  // category name -> its first code
  while (parameters.hasMore()) {
    const XMLElement element = parameters.next();
    if (!element.isValid() || !element.hasAttribute(kNameAttribute)) continue;
    const std::string name = element.getAttribute(kNameAttribute);

    // A named element without a value is read only as the selected_categories list; any other is
    // skipped.
    if (!element.hasAttribute(kValueAttribute)) {
      if (name != PARAM_SELECTED_CATEGORIES) continue;
      // Each selected_categories element replaces the list, but codes gathered from earlier ones
      // stay in the map.
      setup.selectedCategories.clear();
      XMLElementIterator lists = element.getElements(kListValue);
      // Only the first ListValue child is read.
      if (!lists.hasMore()) continue;
      const XMLElement list = lists.next();
      if (!list.isValid()) continue;
      XMLElementIterator values = list.getElements(kValue);
      while (values.hasMore()) {
        const XMLElement item = values.next();
        if (!item.isValid() || !item.hasAttribute(kValueAttribute)) continue;
        const std::string text = item.getAttribute(kValueAttribute);
        // Example: "A01::Sports" gives category Sports and code A01, while "Sports" alone is a
        // category with no code. The split is at the first separator, so "A::B::C" gives code A
        // and category B::C.
        const std::string::size_type split = text.find(kCodeSeparator);
        if (split == std::string::npos) {
          setup.selectedCategories.push_back(text);
        } else {
          const std::string category = text.substr(split + 2);
          setup.selectedCategories.push_back(category);
          codes.insert({category, text.substr(0, split)});
        }
      }
      continue;
    }

    const std::string value = element.getAttribute(kValueAttribute);
    if (name == PARAM_DEBUG_MODE) {
      debug_ = IsTrue(value);
    } else if (name == PARAM_OUTPUT_MODEL_TYPE) {
      // Text that is not a number reads as 0, here and in the other numeric scorer settings below.
      setup.outputModelType = NumberOrZero(value);
    } else if (name == PARAM_SCORING_MODE) {
      setup.fieldsMode = value == VAL_SCORING_MODE_FIELDS;
    } else if (name == PARAM_FIELD_VALUES) {
      setup.flags = value == VAL_FIELD_VALUES_FLAGS;
    } else if (name == PARAM_TRUE_VALUE) {
      setup.trueValue = value;
    } else if (name == PARAM_FALSE_VALUE) {
      setup.falseValue = value;
    } else if (name == PARAM_FIELD_EXTENSION_CONCEPT) {
      extensionConcept = value;
    } else if (name == PARAM_FIELD_EXTENSION_CATEGORY) {
      extensionCategory = value;
    } else if (name == PARAM_ADD_AS) {
      setup.suffix = value == VAL_ADD_AS_SUFFIX;
    } else if (name == PARAM_FIX_PUNCTUATION) {
      extractor.extraction->addParameter(VORNMLDef::_PARAM_NAME_NORMALIZATION_STR,
                                         IsTrue(value) ? 1 : 0);
    } else if (name == PARAM_CATEGORY_CODES) {
      if (value == VAL_CAT_CODE_NOT_USED) {
        setup.categoryCodeMode = CScoringSetup::kCodeNotUsed;
      } else if (value == VAL_CAT_CODE_FIELD_NAME_EXTENSION) {
        setup.categoryCodeMode = CScoringSetup::kCodeFieldNameExtension;
      } else if (value == VAL_CAT_CODE_PREFIX_TO_CATEGORY_NAME) {
        setup.categoryCodeMode = CScoringSetup::kCodePrefixToCategoryName;
      }
    } else if (name == PARAM_CATEGORY_PATH) {
      if (value == VAL_PATH_FULL) {
        setup.categoryPathMode = CScoringSetup::kPathFull;
      } else if (value == VAL_PATH_ABBREVIATED) {
        setup.categoryPathMode = CScoringSetup::kPathAbbreviated;
      } else if (value == VAL_PATH_BOTTOM_LEVEL) {
        setup.categoryPathMode = CScoringSetup::kPathBottomLevel;
      }
    } else if (name == PARAM_EXCLUDED_SUBCATEGORIES_DESCRIPTORS) {
      if (value == VAL_EXCLUDED_SUBCAT_IGNORE) {
        setup.excludedSubcategoriesMode = CScoringSetup::kExcludedIgnore;
      } else if (value == VAL_EXCLUDED_SUBCAT_ROLL_UP_TO_PARENT) {
        setup.excludedSubcategoriesMode = CScoringSetup::kExcludedRollUpToParent;
      }
    } else if (name == PARAM_TEXT) {
      textFieldName_ = value;
    } else if (name == PARAM_METHOD) {
      readPath_ = value == VAL_METHOD_READ_PATH;
      setup.readPath = readPath_;
    } else if (name == PARAM_LANGUAGE) {
      language_ = value;
      // With "all", neither the language parameter nor setup.encoding is written. Otherwise
      // Japanese picks shift_jis and every other language windows-1252.
      if (value != VAL_LANGUAGE_ALL) {
        extractor.document->addParameter(VORNMLDef::_PARAM_NAME_LANGUAGE_STR, value);
        setup.encoding = LanguageIDFromStr(value) == LANG_JAPANESE ? "shift_jis" : "windows-1252";
      }
    } else if (name == PARAM_TRANSLATOR_SOURCE_LANGUAGE) {
      sourceLanguage_ = value;
    } else if (name == PARAM_IMPORTED_MODEL) {
      setup.importedModel = IsTrue(value);
    } else if (name == PARAM_NUM_CATEGORIES) {
      setup.numCategories = NumberOrZero(value);
    } else if (name == PARAM_RETURN_CONTRIBUTIONS) {
      setup.returnContributions = IsTrue(value);
    } else if (name == PARAM_NUM_CONTRIBUTIONS) {
      setup.numContributions = NumberOrZero(value);
    } else if (name == PARAM_CALC_CONFIDENCES) {
      setup.calcConfidences = IsTrue(value);
    } else if (name == PARAM_CONFIDENCE) {
      setup.confidence = NumberOrZero(value);
    } else if (name == PARAM_MIN_CONF_SUMMATION) {
      setup.minConfSummation = NumberOrZero(value);
    } else if (name == PARAM_MIN_CONF_SINGLE) {
      setup.minConfSingle = NumberOrZero(value);
    } else if (name == PARAM_MIN_FREQUENCY) {
      setup.minFrequency = NumberOrZero(value);
    } else if (name == PARAM_TEMPLATE_DATA) {
      scoringTemplate_ = value;
    } else {
      // Only the shared kept tables apply here, so builder-only names such as extract_top or
      // spelling_limit are ignored.
      ReadSharedKept(name, value, kept);
    }
  }

  // Every output type other than concepts uses the category extension.
  setup.fieldNameExtension = setup.outputModelType != CScoringSetup::kOutputConcepts
                                 ? extensionCategory
                                 : extensionConcept;
  extractor.extraction->addParameter(VORNMLDef::_PARAM_NAME_EXTRACTION_PATTERNS_STR, 1);

  if (readPath_) {
    // The paragraph flag is set only when unity is paragraph and is not cleared otherwise.
    const int result = WriteDocumentSettings(kept, extractor, &setup.paragraph);
    if (result != kResultOk) return result;
  } else {
    // Without paths the encoding setting is ignored and UTF-8 is written.
    extractor.document->addParameter(VORNMLDef::_PARAM_NAME_TEXT_ENCODING_STR,
                                     std::string(kTextEncodingUtf8));
  }

  if (language_ == VAL_LANGUAGE_LW) {
    WriteTranslationSettings(sourceLanguage_, kept, extractor.translation);
  }

  // The three lists stay parallel: addField pushes one entry onto each.
  setup.outputFieldNames.clear();
  setup.outputFieldTypes.clear();
  setup.outputFieldStorages.clear();
  const auto addField = [&setup](const std::string& name, const char* type, const char* storage) {
    setup.outputFieldNames.push_back(name);
    setup.outputFieldTypes.push_back(type);
    setup.outputFieldStorages.push_back(storage);
  };
  // With no output model, no fields are written. Otherwise Doc ID and Paragraph ID come first,
  // followed by the category, record or concept fields.
  if (setup.outputModelType != CScoringSetup::kOutputNone) {
    if (setup.readPath) addField(VAL_FIELD_DOC_ID, Entities::Auto, Entities::Integer);
    if (setup.paragraph) addField(VAL_FIELD_PARAGRAPH_ID, Entities::Auto, Entities::Integer);
    if (setup.fieldsMode) {
      // Flag fields get integer storage only when both the true and the false value start with a
      // digit, such as "1" and "0". "Y" and "0" give string storage.
      const bool numericFlags =
          StartsWithDigit(setup.trueValue) && StartsWithDigit(setup.falseValue);
      for (const std::string& category : setup.selectedCategories) {
        std::string fieldName;
        const auto code = codes.find(category);
        // With codes as name extension, suffix gives Sports_A01 and prefix gives A01_Sports. A
        // category with no code, or an empty one, keeps its bare name.
        if (setup.categoryCodeMode == CScoringSetup::kCodeFieldNameExtension) {
          if (code != codes.end() && !code->second.empty()) {
            fieldName =
                setup.suffix ? category + "_" + code->second : code->second + "_" + category;
          } else {
            fieldName = category;
          }
        } else {
          // Other code modes join the extension text: with extension "_cat", suffix gives
          // Sports_cat and prefix gives _catSports. Only this branch renames a resulting id or
          // msg; for example, category id with an empty extension becomes _id.
          fieldName = setup.suffix ? category + setup.fieldNameExtension
                                   : setup.fieldNameExtension + category;
          // Names the host keeps for itself.
          if (fieldName == "id" || fieldName == "msg") fieldName = "_" + fieldName;
        }
        if (setup.flags) {
          addField(fieldName, Entities::Flag, numericFlags ? Entities::Integer : Entities::String);
        } else {
          addField(fieldName, Entities::Auto, Entities::Integer);
        }
      }
    } else if (setup.outputModelType != CScoringSetup::kOutputConcepts) {
      // Category records have a single Category string field; concept records have Concept, Type
      // and Count.
      addField(VAL_FIELD_RECORD_CATEGORY, Entities::Auto, Entities::String);
    } else {
      addField(VAL_FIELD_RECORD_CONCEPT, Entities::Auto, Entities::String);
      addField(VAL_FIELD_RECORD_TYPE, Entities::Auto, Entities::String);
      addField(VAL_FIELD_RECORD_COUNT, Entities::Auto, Entities::Integer);
    }
  }

  if (debug_) document_->debug = true;
  return kResultOk;
}

// Sets and marks the four fixed root values. It does nothing before a reader has created
// document_.
void CVORNMLHelper::populateVORNMLHeader() {
  if (!document_) return;
  document_->applicationName = "PEMB";
  document_->applicationVersion = "1.0";
  document_->createdBy = "Plix";
  document_->projectName = "PEMB";
  for (const char* attribute :
       {"applicationName", "applicationVersion", "createdBy", "projectName"}) {
    document_->markRootAttribute(attribute);
  }
}

// Leaves text unchanged when no document exists yet.
void CVORNMLHelper::getVORNMLString(std::string& text) {
  if (document_) document_->writeToString(text);
}

// Affects only the current document_. A later parseBuilderXML or parseScorerXML replaces document_
// and drops the setting, so call this after the read.
void CVORNMLHelper::setSSLEnabled(bool enabled) {
  if (!document_) return;
  document_->sslEnabled = enabled;
  document_->markRootAttribute("sslEnabled");
}

// The same order applies as for setSSLEnabled: set the session after the read, or the next reader
// drops it.
void CVORNMLHelper::setSessionId(const std::string& sessionId) {
  if (!document_) return;
  document_->sessionId = sessionId;
  document_->markRootAttribute("sessionId");
}

// False when no document exists; otherwise the document's own check.
bool CVORNMLHelper::checkForTLAPatterns() {
  return document_ ? document_->checkForTLAPatterns() : false;
}

}  // namespace PEMB

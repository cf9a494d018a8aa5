// PEMB::CVORNMLHelper: turns the settings of the text-mining model node into
// its model-building document, a text-model document that tells the engine
// and the classifier how to build the model; it also reads the settings of a
// scoring node into a scoring document and a CScoringSetup.
//
// parseBuilderXML parses the project template (the "template_data" setting),
// stamps its header and merges into it a small document assembled from the
// other settings: a "CLASSIFIER" and an "EXTRACTOR" text service with their
// parameter containers, and a text model whose view holds the display
// settings. parseScorerXML writes straight into a new document and fills the
// scoring setup.
//
// Settings are read as texts: a flag is on only for exactly "true"; a number
// is read as a 64-bit integer and handed on as an int clamped to the int
// range. Names compare exactly; unknown names are ignored.
//
// State: the document is made anew by each parse; the builder's own fields
// (text field name, flags, language, ...) and the scoring setup are only
// overwritten by the settings a call gives, so a later call with fewer
// settings keeps the earlier values.
//
// Ownership: the builder owns its document (null until the first parse);
// getDocument lends it. Not copyable. Thread-safety: none, one thread at a
// time.
//
// Errors: the parse operations answer a result code (kResult...); on a
// failure the document stays as far as it got. Exceptions of the host XML
// wrappers (MorvextCppHelper::XMLException) and std::bad_alloc pass on.
// getVORNMLString lets the writer's PEMB::CException pass on.
#ifndef PEMB_NODES_PEMBMODEL_VORNMLHELPER_H_
#define PEMB_NODES_PEMBMODEL_VORNMLHELPER_H_

#include <memory>
#include <string>

#include "nodes/PEMBModel/ScoringSetup.h"
#include "nodes/helper/MorvextCppHelper.h"

namespace PEMB {

class VORNML;

// Texts the settings are compared with.
extern const std::string BOOL_STRING_TRUE;  // "true"
extern const std::string UNITY_PARAGRAPH;   // "0"
// The empty comment text of the shared text-model header.
extern const std::string noComment;

// Setting keys of the model node.
extern const std::string PARAM_DEBUG_MODE;                          // "debug_on"
extern const std::string PARAM_TEXT;                                // "text"
extern const std::string PARAM_METHOD;                              // "method"
extern const std::string PARAM_MODEL_OUT_TYPE;                      // "model_output_type"
extern const std::string PARAM_REUSE_EXTRACTION_RESULTS;            // "reuse_extraction_results"
extern const std::string PARAM_REUSE_EXTRACTION_RESULTS_SESSIONID;  // "..._sessionid"
extern const std::string PARAM_LANGUAGE;                            // "language"
extern const std::string PARAM_TRANSLATOR_SOURCE_LANGUAGE;          // "translate_from_language"
extern const std::string PARAM_USE_MINIMAL_MODEL;                   // "use_minimal_model"
extern const std::string PARAM_JP_ALGORITHM;                        // "jp_algorithm"
extern const std::string PARAM_JP_ALGORITHM_SENSE_MODE;             // "jp_algorithm_sense_mode"
extern const std::string PARAM_CONCEPT_COUNT_LIMIT;                 // "concept_count_limit"
extern const std::string PARAM_FIX_PUNCTUATION;                     // "fix_punctuation"
extern const std::string PARAM_FIX_SPELLING;                        // "fix_spelling"
extern const std::string PARAM_EXTRACT_UNITERM;                     // "extract_uniterm"
extern const std::string PARAM_EXTRACT_NONLING;                     // "extract_nonlinguistic"
extern const std::string PARAM_UPPER_CASE;                          // "upper_case"
extern const std::string PARAM_GROUP_NAMES;                         // "group_names"
extern const std::string PARAM_PERMUTATION;                         // "permutation"
extern const std::string PARAM_DOCTYPE;                             // "docType"
extern const std::string PARAM_UNITY;                               // "unity"
extern const std::string PARAM_PARA_MIN;                            // "para_min"
extern const std::string PARAM_PARA_MAX;                            // "para_max"
extern const std::string PARAM_ENCODING;                            // "encoding"
extern const std::string PARAM_USE_INTRAC_INFO;                     // "use_interactive_info"
extern const std::string PARAM_INTERAC_VIEW;                        // "interactive_view"
extern const std::string PARAM_MODEL_TYPE;                          // "model_type"
extern const std::string PARAM_EXTRACT_TOP;                         // "extract_top"
extern const std::string PARAM_TEMPLATE_DATA;                       // "template_data"
extern const std::string PARAM_CREATE_CAT_TECH_TYPE;        // "create_categories_technique_type"
extern const std::string PARAM_CONCEPT_DERIVATION;          // "concept_derivation"
extern const std::string PARAM_CONCEPT_INCLUSION;           // "concept_inclusion"
extern const std::string PARAM_SEMANTIC_NETWORK;            // "semantic_network"
extern const std::string PARAM_CO_OCCURRENCE_RULES;         // "cooccurrence_rules"
extern const std::string PARAM_SEMANTIC_NETW_PROFILE;       // "semantic_network_profile"
extern const std::string PARAM_CO_OCCURRENCE_DOC_LIMIT;     // "cooccurrence_doc_limit"
extern const std::string PARAM_CO_OCCURRENCE_DOC_LIMIT_N;   // "cooccurrence_doc_limit_n"
extern const std::string PARAM_TYPE_FREQ_N;                 // "type_frequency_n"
extern const std::string PARAM_MAX_CATEGORY_N;              // "maximum_category_n"
extern const std::string PARAM_APPLY_TECHNIQUES;            // "apply_techniques"
extern const std::string PARAM_TOP_CONCEPT_N;               // "top_concept_n"
extern const std::string PARAM_TOP_PERCENTAGE_N;            // "top_percentage_n"
extern const std::string PARAM_MAX_CATEGORY_PER_CONCEPT;    // "maximum_categories_per_concept"
extern const std::string PARAM_MIN_CONCEPTS_PER_CATEGORY;   // "minimum_concepts_per_category"
extern const std::string PARAM_MAX_CONCEPTS_PER_CATEGORY;   // "maximum_concepts_per_category"
extern const std::string PARAM_MAX_NO_CONCPT_PER_CO_OCCUR;  // "maximum_number_concept_per_..."
extern const std::string PARAM_MIN_LINK_VALUE_PERCENT;      // "minimum_link_value_percent"
extern const std::string PARAM_TRANSLATOR_TARGET_LANGUAGE;  // "translate_to_language"
extern const std::string PARAM_TRANSLATION_ACC;             // "translation_accuracy"
extern const std::string PARAM_LW_HOSTNAME;                 // "lw_hostname"
extern const std::string PARAM_LW_PORT;                     // "lw_port"
extern const std::string PARAM_SPELLING_LMT;                // "spelling_limit"
extern const std::string PARAM_DOC_PROCESSOR_STRUCTURED;    // "mclef"
extern const std::string PARAM_DOC_PROCESSOR_XML;           // "mtag"
// Recognised, without effect.
extern const std::string PARAM_CHECK_TOP;                  // "check_top"
extern const std::string PARAM_UNCHECK_TOP;                // "uncheck_top"
extern const std::string PARAM_USE_CHECK_TOP;              // "use_check_top"
extern const std::string PARAM_USE_UNCHECK_TOP;            // "use_uncheck_top"
extern const std::string PARAM_ALLOW_UNRECOGNGIZED_CHARS;  // "allow_unrecognized_characters"
extern const std::string PARAM_USE_PREV_TRANS;             // "use_previous_translation"
extern const std::string PARAM_TEMPLATE_NAME;              // "template_name"
extern const std::string PARAM_TRANSLATION_LABEL;          // "use_previous_translation_label"

// Setting keys of a scoring node.
extern const std::string PARAM_OUTPUT_MODEL_TYPE;                   // "output_model_type"
extern const std::string PARAM_SCORING_MODE;                        // "scoring_mode"
extern const std::string PARAM_FIELD_VALUES;                        // "field_values"
extern const std::string PARAM_TRUE_VALUE;                          // "true_value"
extern const std::string PARAM_FALSE_VALUE;                         // "false_value"
extern const std::string PARAM_FIELD_EXTENSION_CONCEPT;             // "extension_concept"
extern const std::string PARAM_FIELD_EXTENSION_CATEGORY;            // "extension_category"
extern const std::string PARAM_ADD_AS;                              // "add_as"
extern const std::string PARAM_CATEGORY_CODES;                      // "category_codes"
extern const std::string PARAM_CATEGORY_PATH;                       // "category_path"
extern const std::string PARAM_EXCLUDED_SUBCATEGORIES_DESCRIPTORS;  // "excluded_subcategories_..."
extern const std::string PARAM_SELECTED_CATEGORIES;                 // "selected_categories"
extern const std::string PARAM_IMPORTED_MODEL;                      // "imported_model"
extern const std::string PARAM_NUM_CATEGORIES;                      // "num_categories"
extern const std::string PARAM_RETURN_CONTRIBUTIONS;                // "return_contributions"
extern const std::string PARAM_NUM_CONTRIBUTIONS;                   // "num_contributions"
extern const std::string PARAM_CALC_CONFIDENCES;                    // "calc_confidences"
extern const std::string PARAM_CONFIDENCE;                          // "confidence"
extern const std::string PARAM_MIN_CONF_SUMMATION;                  // "min_confidence_summation"
extern const std::string PARAM_MIN_CONF_SINGLE;                     // "min_confidence_single"
extern const std::string PARAM_MIN_FREQUENCY;                       // "min_frequency"

// Setting values.
extern const std::string VAL_METHOD_READ_PATH;                   // "ReadPath"
extern const std::string VAL_MODEL_OUT_INTERAC;                  // "Interactive"
extern const std::string VAL_DOCTYPE_STRUCTURED;                 // "1"
extern const std::string VAL_DOCTYPE_XML;                        // "2"
extern const std::string VAL_INTERAC_VIEW_TLA;                   // "TLA"
extern const std::string VAL_MODEL_TYPE_CONCPT;                  // "Concept"
extern const std::string VAL_MODEL_TYPE_CAT;                     // "Categories"
extern const std::string VAL_CRE_CAT_TECH_TYPE_GRP;              // "ConceptGrouping"
extern const std::string VAL_CRE_CAT_TECH_TYPE_FREQ;             // "Frequency"
extern const std::string VAL_SEMANTIC_NETW_PROFILE_WIDER;        // "Wider"
extern const std::string VAL_SEMANTIC_NETW_PROFILE_NARROW;       // "Narrow"
extern const std::string VAL_APPLY_TECHNIQUES_PERCENTAGE;        // "Percentage"
extern const std::string VAL_APPLY_TECHNIQUES_ALL;               // "All"
extern const std::string VAL_LANGUAGE_ALL;                       // "all"
extern const std::string VAL_LANGUAGE_LW;                        // "lw"
extern const std::string VAL_SCORING_MODE_FIELDS;                // "Fields"
extern const std::string VAL_FIELD_VALUES_FLAGS;                 // "Flags"
extern const std::string VAL_ADD_AS_SUFFIX;                      // "Suffix"
extern const std::string VAL_CAT_CODE_NOT_USED;                  // "NotUsed"
extern const std::string VAL_CAT_CODE_FIELD_NAME_EXTENSION;      // "FieldNameExtension"
extern const std::string VAL_CAT_CODE_PREFIX_TO_CATEGORY_NAME;   // "PrefixToCategoryName"
extern const std::string VAL_PATH_FULL;                          // "Full"
extern const std::string VAL_PATH_ABBREVIATED;                   // "Abbreviated"
extern const std::string VAL_PATH_BOTTOM_LEVEL;                  // "BottomLevel"
extern const std::string VAL_EXCLUDED_SUBCAT_IGNORE;             // "Ignore"
extern const std::string VAL_EXCLUDED_SUBCAT_ROLL_UP_TO_PARENT;  // "RollUpToParent"
// Names of the output fields a scoring node adds; "Concept" also selects the
// top-concept technique of "apply_techniques".
extern const std::string VAL_FIELD_DOC_ID;           // "Doc ID"
extern const std::string VAL_FIELD_PARAGRAPH_ID;     // "Paragraph ID"
extern const std::string VAL_FIELD_RECORD_CONCEPT;   // "Concept"
extern const std::string VAL_FIELD_RECORD_TYPE;      // "Type"
extern const std::string VAL_FIELD_RECORD_COUNT;     // "Count"
extern const std::string VAL_FIELD_RECORD_CATEGORY;  // "Category"

class CVORNMLHelper {
 public:
  // Results of the parse operations.
  enum {
    kResultOk = 0,
    kResultNoTemplate = 4,   // "template_data" missing or empty
    kResultBadTemplate = 5,  // the template did not parse or stamp
    kResultNoTextLinks = 6,  // interactive text-link view, template without patterns
    kResultNoFieldList = 7,  // structured documents, empty "mclef"
    kResultNoTagList = 8,    // XML documents, empty "mtag"
  };

  CVORNMLHelper();
  ~CVORNMLHelper();
  CVORNMLHelper(const CVORNMLHelper&) = delete;
  CVORNMLHelper& operator=(const CVORNMLHelper&) = delete;

  // Builds the model-building document from the node's "Parameter"
  // elements (each with "name" and "value"), replacing the previous
  // document. Checks run in the order of their results: 4, 5, 6, then 7 or
  // 8; on a failure the document is a new empty one (4), whatever the
  // template parse left (5) or the stamped template (6 to 8).
  int parseBuilderXML(MorvextCppHelper::XMLElementIterator& parameters);
  // Reads a scoring node's "Parameter" elements into a new scoring document
  // and the scoring setup. 0, or 7 / 8 as parseBuilderXML.
  int parseScorerXML(MorvextCppHelper::XMLElementIterator& parameters);

  // Stamps the document's root: application "PEMB" version "1.0", created
  // by "Plix", project "PEMB". Nothing without a document.
  void populateVORNMLHeader();
  // The document as UTF-8 text-model XML; `text` untouched when there is no
  // document.
  void getVORNMLString(std::string& text);
  // Root attributes "sslEnabled" and "sessionId"; nothing without a document.
  void setSSLEnabled(bool enabled);
  void setSessionId(const std::string& sessionId);
  // Whether text-link patterns apply to the document; false without one.
  bool checkForTLAPatterns();

  // The builder's own setup record; copy it to keep it.
  const CScoringSetup& getScoringSetup() const { return scoringSetup_; }

  // The document the last parse left; null before the first.
  const VORNML* getDocument() const { return document_.get(); }

  // Fields kept from the settings.
  bool isReadPath() const { return readPath_; }
  bool isInteractive() const { return interactive_; }
  bool isReuseExtraction() const { return reuseExtraction_; }
  const std::string& getReuseSessionId() const { return reuseSessionId_; }
  const std::string& getTextFieldName() const { return textFieldName_; }
  bool isDebugOn() const { return debug_; }
  const std::string& getLanguage() const { return language_; }
  const std::string& getSourceLanguage() const { return sourceLanguage_; }
  const std::string& getScoringTemplate() const { return scoringTemplate_; }

 private:
  std::unique_ptr<VORNML> document_;
  bool readPath_;
  bool interactive_;
  bool reuseExtraction_;
  std::string reuseSessionId_;
  std::string textFieldName_;
  bool debug_;
  std::string language_;
  std::string sourceLanguage_;
  std::string scoringTemplate_;
  CScoringSetup scoringSetup_;
};

}  // namespace PEMB

#endif  // PEMB_NODES_PEMBMODEL_VORNMLHELPER_H_
